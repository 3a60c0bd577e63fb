/*
 * Reports the handle's count of status-only packets, read from its record through withRecord's
 * handle lookup.
 */
#include "adapterdriver/Receive/QuietPackets.hpp"

#include "adapterdriver/Device/HandleAccess.hpp"

namespace adapterdriver {

AD_STATUS quietPacketsSinceLastByte(AD_HANDLE handle, std::uint64_t& count) {
    return withRecord(handle, [&](DeviceExtension& record) {
        count = record.quietPacketsInARow.load();
        return AD_OK;
    });
}

} // namespace adapterdriver
