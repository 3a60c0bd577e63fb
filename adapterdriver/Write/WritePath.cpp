#include "adapterdriver/Write/WritePath.hpp"

#include <algorithm>
#include <chrono>
#include <shared_mutex>

#include <pthread.h>

#include "adapterdriver/Device/HandleAccess.hpp"

namespace adapterdriver {

namespace {

constexpr std::uint32_t win32TransmitFinished = 0x0004;

// How long one piece of a bulk-out transfer may wait before the transfer
// looks again whether the handle is closing: a write the adapter does not
// take must not hold AD_Close behind it.
constexpr unsigned int bulkOutSliceMilliseconds = 100;

// One bulk-out transfer, made of pieces of at most a slice each until the
// bytes are out, the write time-out has passed (0: none) or the handle
// closes. A time-out is not an error: the caller sees it as fewer bytes
// written than asked. A close cuts the transfer short with "no device".
std::uint32_t bulkOut(DeviceExtension& record, unsigned char* buffer, std::uint32_t count,
                      std::uint32_t& transferred) {
    using SteadyClock = std::chrono::steady_clock;
    transferred = 0;
    std::shared_lock guard(record.usbMutex);
    if (record.closed || !record.usbHandle) {
        return static_cast<std::uint32_t>(LIBUSB_ERROR_NO_DEVICE);
    }
    const std::uint32_t timeout = record.writeTimeout.load();
    const SteadyClock::time_point giveUp = SteadyClock::now() + std::chrono::milliseconds(timeout);
    while (true) {
        unsigned int slice = bulkOutSliceMilliseconds;
        if (timeout != 0) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(giveUp - SteadyClock::now()).count();
            slice = static_cast<unsigned int>(std::clamp<long long>(left, 1, bulkOutSliceMilliseconds));
        }
        int done = 0;
        const SteadyClock::time_point sliceStart = SteadyClock::now();
        const int result =
            record.backend->bulkTransfer(*record.usbHandle, record.bulkOutEndpoint, buffer + transferred,
                                         static_cast<int>(count - transferred), &done, slice);
        transferred += done > 0 ? static_cast<std::uint32_t>(done) : 0u;
        if (result != LIBUSB_ERROR_TIMEOUT || transferred == count) {
            return result == LIBUSB_ERROR_OTHER ? 0 : static_cast<std::uint32_t>(result);
        }
        if (record.stop.load()) {
            return static_cast<std::uint32_t>(LIBUSB_ERROR_NO_DEVICE);
        }
        // A piece that timed out before its slice was over was given up by
        // the USB stack itself, and so is the transfer.
        const SteadyClock::time_point now = SteadyClock::now();
        if (now - sliceStart < std::chrono::milliseconds(slice) || (timeout != 0 && now >= giveUp)) {
            return 0;
        }
    }
}

std::uint32_t writeThroughThread(DeviceExtension& record, unsigned char* buffer, std::uint32_t count,
                                 std::uint32_t* written) {
    record.writeBuffer = buffer;
    record.writeCount = count;
    record.writeWritten = written;
    record.writeRequest.set();
    record.writeDone.wait(0);
    record.writeDone.reset();
    return record.writeResult;
}

} // namespace

void writeThreadMain(DeviceExtension* record) {
    ::pthread_setname_np(::pthread_self(), "adapter-write");
    while (record->writeRunning.load()) {
        record->writeRequest.wait(0);
        record->writeRequest.reset();
        std::uint32_t transferred = 0;
        std::uint32_t result = 0;
        if (record->writeCount != 0) {
            result = bulkOut(*record, record->writeBuffer, record->writeCount, transferred);
        }
        if (record->writeWritten != nullptr) {
            *record->writeWritten = transferred;
        }
        record->writeResult = result;
        record->writeDone.set();
    }
}

void stopWriteThread(DeviceExtension& record) {
    if (!record.writeThread.joinable()) {
        return;
    }
    std::lock_guard guard(record.deviceMutex);
    record.writeCount = 0;
    record.writeWritten = nullptr;
    record.writeRunning = false;
    record.writeRequest.set();
    record.writeThread.join();
}

} // namespace adapterdriver

using namespace adapterdriver;

extern "C" AD_STATUS AD_Write(AD_HANDLE handle, void* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten) {
    return withRecord(handle, [&](DeviceExtension& record) {
        std::lock_guard guard(record.deviceMutex);
        if (buffer == nullptr || bytesWritten == nullptr) {
            return AD_INVALID_PARAMETER;
        }
        if (bytesToWrite == 0) {
            return AD_OK;
        }
        if (record.stop.load()) {
            return AD_IO_ERROR; // closed meanwhile
        }
        *bytesWritten = 0;
        auto* bytes = static_cast<unsigned char*>(buffer);
        std::uint32_t result = 0;
        if (record.useWriteThread) {
            result = writeThroughThread(record, bytes, bytesToWrite, bytesWritten);
        } else {
            std::uint32_t transferred = 0;
            result = bulkOut(record, bytes, bytesToWrite, transferred);
            *bytesWritten = transferred;
        }
        if (*bytesWritten == bytesToWrite) {
            std::lock_guard win32Guard(record.win32Mutex);
            if ((record.win32EventMask & win32TransmitFinished) != 0) {
                if (record.win32EventStatus == 0) {
                    record.win32EventStatus = win32TransmitFinished;
                }
                record.win32Event.set();
            }
        }
        return result == 0 ? AD_OK : AD_IO_ERROR;
    });
}
