/*
 * Wraps an open driver handle with the port's own queue and a wake signal that the driver's
 * receive listener raises. Waits for bytes sleep on that signal through the timing's clock.
 * Closing goes through the queue and reaches the driver at most once.
 */
#include "Dotfield/Instrument/SerialLink/SerialPort.hpp"

#include <utility>

#include "adapterdriver/Receive/ReceiveListener.hpp"

namespace Dotfield {

SerialPort::SerialPort(AD_HANDLE ftdiCommPort, SerialPortTiming timing,
                       std::chrono::nanoseconds characterTime)
    : serialPortCommunicationQueue_("com.veltrane.Dotfield.serialPortCommunicationQueue", QueueRank::serialPort),
      ftdiCommPort_(ftdiCommPort), timing_(std::move(timing)), characterTime_(characterTime) {
    // A handle that is not open has nothing to report; the calls on it fail.
    adapterdriver::setReceiveListener(ftdiCommPort_, [signal = bytesReceived_] { signal->raise(); });
}

bool SerialPort::waitForReceivedBytes(Clock::TimePoint deadline) {
    return timing_.clock->waitUntil(deadline, *bytesReceived_);
}

void SerialPort::closeSerialPort() {
    onPortQueue([&] {
        // exchange returns the earlier flag, so only the first of several closes, even on
        // different threads, calls AD_Close; callDriver then sees the flag set and fails before
        // reaching the handle.
        if (!closed_.exchange(true)) {
            AD_Close(ftdiCommPort_);
        }
    });
}

} // namespace Dotfield
