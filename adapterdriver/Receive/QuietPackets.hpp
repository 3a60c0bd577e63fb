#pragma once
// For a caller that must know the line has gone quiet after a reply: an
// adapter with nothing received from the line sends a packet of its two
// status bytes alone, once per latency period. Such a packet, taken after
// the packet that carried the last byte read, shows that no further byte had
// reached the adapter a whole latency period after it; a byte sent back to
// back with the reply would have come in a packet of its own instead.
//
// Not part of the AD_ interface: the application's serial link uses it
// beside that interface.

#include <cstdint>

#include "adapterdriver/adapterdriver.h"

namespace adapterdriver {

// The number of status-only packets taken on the handle since the last
// packet that carried bytes (since the open, when none has), each counted
// only once every packet before it has reached the receive queue. A caller
// that has read every byte queued so far therefore counts only packets that
// came after them. AD_INVALID_HANDLE for a handle that is not open.
AD_STATUS quietPacketsSinceLastByte(AD_HANDLE handle, std::uint64_t& count);

} // namespace adapterdriver
