#pragma once
// For a caller that must know the line has gone quiet after a reply: an
// adapter with nothing received from the line sends a packet of its two
// status bytes alone, once per latency period. Such a packet, counted after
// the bytes of a reply were read, shows that no further byte had reached the
// adapter a whole latency period after them; bytes sent back to back with the
// reply would have come in a packet of their own before it.
//
// Not part of the AD_ interface: the application's serial link uses it
// beside that interface.

#include <cstdint>

#include "adapterdriver/adapterdriver.h"

namespace adapterdriver {

// The number of status-only packets taken on the handle since it was opened,
// each counted only once every packet before it has reached the receive
// queue. AD_INVALID_HANDLE for a handle that is not open.
AD_STATUS quietPacketCount(AD_HANDLE handle, std::uint64_t& count);

} // namespace adapterdriver
