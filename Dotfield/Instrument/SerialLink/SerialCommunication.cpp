#include "Dotfield/Instrument/SerialLink/SerialCommunication.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Diagnostics/ProgramStop.hpp"
#include "Dotfield/Instrument/SafeState/EnergisedOutputs.hpp"
#include "adapterdriver/Receive/QuietPackets.hpp"

namespace Dotfield {

namespace {

using Diagnostics::logAndReturnError;
using Diagnostics::printWithContext;
using Bytes = std::vector<std::uint8_t>;

std::string describeBytes(const Bytes& bytes) {
    std::string text = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(bytes[i]);
    }
    return text + "]";
}

std::string bytesAsText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// How long the line must stay quiet after bytes were discarded before the
// discarding ends (a few characters' time at the slowest line), and when it
// gives up against a device that never stops.
constexpr std::chrono::milliseconds quietLineAfterDiscard{5};
constexpr std::chrono::milliseconds discardLimit{100};
// After a refused reply the line must stay quiet longer: many characters'
// time at the slowest line (9600 baud, about 1 ms each) and several of the
// adapter's latency ticks, so that the rest of a long reply is not left on
// its way. Settling gives up after this long (half a second), against a
// device that never stops.
constexpr std::chrono::milliseconds settlingTime{20};
constexpr std::chrono::milliseconds settlingLimit{500};
// The adapter's quiet packets (quietPacketsForQuietLine of the line's
// character time) are looked for this often, and given up on after this
// long (a starved machine), when the reply is refused rather than believed.
// The adapter sends them on its own time, so these are the machine's.
constexpr std::chrono::microseconds quietLinePoll{200};
constexpr std::chrono::milliseconds quietLineLimit{500};

std::string describeHandle(AD_HANDLE handle) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", handle);
    return text;
}

// A device that stopped answering (or never will) is the moment to switch the
// dispenser and the UV lamp off, before anyone retries.
void linkFailing() {
    EnergisedOutputs::shared().linkFailed();
}

// The error of a failed exchange, once the energised outputs are on their way off.
CommunicationsError
exchangeFailure(CommunicationsError error,
                const Diagnostics::SourceLocation& location = Diagnostics::SourceLocation::current()) {
    linkFailing();
    return logAndReturnError(std::move(error), location);
}

} // namespace

std::vector<std::uint8_t> genericSerialCommunication(const std::optional<Bytes>& bytesToReadOrWrite,
                                                     std::size_t numberOfBytes, SerialPort& serialPort,
                                                     CommunicationFunction communicationFunction) {
    if (numberOfBytes > std::numeric_limits<std::uint32_t>::max()) {
        Diagnostics::stopProgram("Serial transfer of more than 4294967295 bytes");
    }
    if (bytesToReadOrWrite && numberOfBytes > bytesToReadOrWrite->size()) {
        Diagnostics::stopProgram("Serial write of more bytes than given");
    }
    const auto count = static_cast<std::uint32_t>(numberOfBytes);

    return serialPort.onPortQueue([&]() -> Bytes {
        AD_STATUS status = AD_OK;
        std::uint32_t transferred = 0;
        Bytes received;

        if (bytesToReadOrWrite) {
            // Every question starts on an empty line: whatever waits now
            // answers no question of this one.
            discardWaitingBytes(serialPort);
            Bytes outgoing = *bytesToReadOrWrite;
            status = serialPort.callDriver([&](AD_HANDLE handle) {
                return communicationFunction(handle, outgoing.data(), count, &transferred);
            });
        } else {
            if (count == 0) {
                return {};
            }
            received.resize(count);
            const auto read = [&] {
                return serialPort.callDriver([&](AD_HANDLE handle) {
                    return communicationFunction(handle, received.data(), count, &transferred);
                });
            };
            status = read();
            if (status == AD_OK && transferred == 0) {
                // The driver's read time-out ran out before anything came.
                printWithContext("Read no bytes, attempting to wait for more to be available");
                linkFailing();
                bool bytesArrived = true;
                try {
                    waitForBufferedBytesOnSerialPort(count, serialPort);
                } catch (const CommunicationsError&) {
                    bytesArrived = false;
                }
                if (bytesArrived) {
                    transferred = 0;
                    read();
                }
            }
            received.resize(transferred);
        }

        if (status != AD_OK) {
            printWithContext("Failed status check for bytes: " +
                             (bytesToReadOrWrite ? describeBytes(*bytesToReadOrWrite) : std::string("nil")));
            throw exchangeFailure(CommunicationsError::failedStatusCheck());
        }
        if (transferred == count) {
            return received;
        }
        printWithContext("Bytes from failed read: " + describeBytes(received) + " on port " +
                         describeHandle(serialPort.ftdiCommPort()) + ", " + bytesAsText(received));
        throw exchangeFailure(CommunicationsError::wrongByteCount(count, transferred));
    });
}

void waitForBufferedBytesOnSerialPort(std::size_t byteCount, SerialPort& serialPort) {
    const SerialPortTiming& timing = serialPort.timing();
    const auto start = timing.clock->now();
    // The wait gives up once more than its time has passed.
    const auto giveUp = start + timing.bufferedBytesWait + Clock::Duration(1);
    // A device silent for a whole read time-out has stopped answering: the
    // outputs go off then, not only when the wait gives up.
    const auto silentFrom = start + std::chrono::milliseconds(timing.readTimeoutMilliseconds);
    bool silenceReported = silentFrom >= giveUp;
    std::uint32_t available = 0;
    while (true) {
        available = bytesAvailableOnSerialPort(serialPort);
        const auto now = timing.clock->now();
        if (available >= byteCount || now >= giveUp) {
            break;
        }
        if (!silenceReported && available == 0 && now >= silentFrom) {
            linkFailing();
            silenceReported = true;
        }
        serialPort.waitForReceivedBytes(silenceReported || available > 0 ? giveUp : silentFrom);
    }
    if (available >= byteCount) {
        return;
    }
    if (available == 0) {
        throw exchangeFailure(CommunicationsError::readWriteTimeout());
    }
    const Bytes partial = genericSerialCommunication(std::nullopt, available, serialPort, AD_Read);
    printWithContext("Bytes from failed read: " + describeBytes(partial) + ", " + bytesAsText(partial));
    throw exchangeFailure(CommunicationsError::wrongByteCount(byteCount, available));
}

std::uint32_t bytesAvailableOnSerialPort(SerialPort& serialPort) {
    std::uint32_t available = 0;
    const AD_STATUS status =
        serialPort.callDriver([&](AD_HANDLE handle) { return AD_GetQueueStatus(handle, &available); });
    if (status != AD_OK) {
        printWithContext("Failed status check: " + std::to_string(status));
        throw exchangeFailure(CommunicationsError::failedStatusCheck());
    }
    return available;
}

namespace {

// Reads whatever waits in the receive queue now; nothing when nothing waits
// or the queue status fails (the next driver call reports that).
Bytes takeWaitingBytes(SerialPort& serialPort) {
    std::uint32_t waiting = 0;
    if (serialPort.callDriver([&](AD_HANDLE handle) { return AD_GetQueueStatus(handle, &waiting); }) !=
            AD_OK ||
        waiting == 0) {
        return {};
    }
    Bytes chunk(waiting);
    std::uint32_t transferred = 0;
    serialPort.callDriver(
        [&](AD_HANDLE handle) { return AD_Read(handle, chunk.data(), waiting, &transferred); });
    chunk.resize(std::min(transferred, waiting));
    return chunk;
}

// Adds to `dropped` what the device sends until the line has stayed quiet for
// `quiet` since the last byte, or `limit` has passed, both on the link's
// clock; sleeps on it, waking when bytes come.
void dropUntilQuiet(SerialPort& serialPort, Bytes& dropped, Clock::Duration quiet, Clock::Duration limit) {
    const Clock& clock = *serialPort.timing().clock;
    const auto giveUp = clock.now() + limit;
    auto quietUntil = clock.now() + quiet;
    while (true) {
        serialPort.waitForReceivedBytes(std::min(quietUntil, giveUp));
        const Bytes chunk = takeWaitingBytes(serialPort);
        const auto now = clock.now();
        if (!chunk.empty()) {
            dropped.insert(dropped.end(), chunk.begin(), chunk.end());
            quietUntil = now + quiet;
        }
        if (now >= quietUntil || now >= giveUp) {
            return;
        }
    }
}

void logDiscarded(const Bytes& dropped) {
    if (!dropped.empty()) {
        printWithContext("Discarded " + std::to_string(dropped.size()) + " bytes that answer no question: " +
                         describeBytes(dropped) + ", " + bytesAsText(dropped));
    }
}

} // namespace

std::vector<std::uint8_t> discardWaitingBytes(SerialPort& serialPort) {
    return serialPort.onPortQueue([&]() -> Bytes {
        Bytes dropped = takeWaitingBytes(serialPort);
        if (dropped.empty()) {
            return dropped;
        }
        // Bytes that wait are often the head of a message still on the wire:
        // it is dropped whole, until the line stays quiet for a few
        // characters' time.
        dropUntilQuiet(serialPort, dropped, quietLineAfterDiscard, discardLimit);
        logDiscarded(dropped);
        return dropped;
    });
}

std::vector<std::uint8_t> settleLineAfterRefusedReply(SerialPort& serialPort) {
    return serialPort.onPortQueue([&]() -> Bytes {
        Bytes dropped = takeWaitingBytes(serialPort);
        dropUntilQuiet(serialPort, dropped, settlingTime, settlingLimit);
        logDiscarded(dropped);
        return dropped;
    });
}

void readEcho(const std::vector<std::uint8_t>& written, SerialPort& serialPort) {
    serialPort.onPortQueue([&] {
        const Bytes echo = genericSerialCommunication(std::nullopt, written.size(), serialPort, AD_Read);
        if (echo != written) {
            // The rest of an earlier reply read in the echo's place: what
            // follows it cannot be told apart from this exchange's answer.
            settleLineAfterRefusedReply(serialPort);
            printWithContext("Bytes from failed read: an echo of " + describeBytes(written) + " that is " +
                             describeBytes(echo) + ", " + bytesAsText(echo));
            throw logAndReturnError(CommunicationsError::corruptedResponse(written, echo));
        }
    });
}

bool lineWentQuiet(SerialPort& serialPort) {
    return serialPort.onPortQueue([&] {
        const std::uint64_t needed = quietPacketsForQuietLine(serialPort.characterTime());
        const auto giveUp = std::chrono::steady_clock::now() + quietLineLimit;
        while (true) {
            // The count first: the driver starts it again before a packet's
            // bytes reach the receive queue, so with no byte waiting after it
            // every packet counted came after the last byte read.
            std::uint64_t quiet = 0;
            serialPort.callDriver(
                [&](AD_HANDLE handle) { return adapterdriver::quietPacketsSinceLastByte(handle, quiet); });
            if (bytesAvailableOnSerialPort(serialPort) > 0) {
                return false;
            }
            if (quiet >= needed) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= giveUp) {
                printWithContext("The adapter did not show a quiet line after the reply");
                return false;
            }
            std::this_thread::sleep_for(quietLinePoll);
        }
    });
}

std::vector<std::uint8_t> readWholeReply(std::size_t byteCount, SerialPort& serialPort) {
    return serialPort.onPortQueue([&] {
        Bytes reply = genericSerialCommunication(std::nullopt, byteCount, serialPort, AD_Read);
        const Bytes behind = discardWaitingBytes(serialPort);
        if (!behind.empty()) {
            // A longer reply than the question's: a garbled line, not a lost
            // device. Its rest may still be on the wire.
            settleLineAfterRefusedReply(serialPort);
            throw logAndReturnError(
                CommunicationsError::wrongByteCount(byteCount, byteCount + behind.size()));
        }
        return reply;
    });
}

std::vector<std::uint8_t> readReplyOnQuietLine(std::size_t byteCount, SerialPort& serialPort) {
    return readCheckedReply(
        byteCount, [](const Bytes&) { return true; }, serialPort);
}

std::vector<std::uint8_t>
readCheckedReply(std::size_t byteCount, const std::function<bool(const std::vector<std::uint8_t>&)>& checks,
                 SerialPort& serialPort) {
    return serialPort.onPortQueue([&] {
        Bytes reply = genericSerialCommunication(std::nullopt, byteCount, serialPort, AD_Read);
        // A byte behind the reply (noise before or inside it pushes its last
        // bytes behind the count) may still be on its way: the reply is
        // believed only once the line has gone quiet after it.
        if (lineWentQuiet(serialPort) && checks(reply)) {
            return reply;
        }
        const Bytes rest = settleLineAfterRefusedReply(serialPort);
        reply.insert(reply.end(), rest.begin(), rest.end());
        printWithContext("Bytes from failed read: a reply of " + std::to_string(byteCount) +
                         " bytes that does not check, " + describeBytes(reply));
        if (reply.size() > byteCount) {
            throw logAndReturnError(CommunicationsError::wrongByteCount(byteCount, reply.size()));
        }
        throw logAndReturnError(CommunicationsError::corruptedResponse({}, reply));
    });
}

std::vector<std::uint8_t> readTerminatedReply(std::uint8_t terminator, SerialPort& serialPort) {
    return serialPort.onPortQueue([&] {
        Bytes reply = readBytesUntilTerminator(terminator, serialPort);
        // A byte behind the terminator may still be on its way (noise inside
        // the reply pushes the reply's end behind a terminator it made):
        // the reply is believed only once the line has gone quiet after it.
        const bool quiet = lineWentQuiet(serialPort);
        const bool endsEarlier = std::find(reply.begin(), reply.end() - 1, terminator) != reply.end() - 1;
        if (endsEarlier || !quiet) {
            // Two replies run together, or one with more behind it: which
            // answers this question cannot be told.
            const Bytes rest = settleLineAfterRefusedReply(serialPort);
            reply.insert(reply.end(), rest.begin(), rest.end());
            printWithContext("Bytes from failed read: more than one reply, " + describeBytes(reply) + ", " +
                             bytesAsText(reply));
            throw logAndReturnError(CommunicationsError::corruptedResponse({terminator}, reply));
        }
        return reply;
    });
}

std::vector<std::uint8_t> readBytesUntilTerminator(std::uint8_t terminator, SerialPort& serialPort) {
    // The whole loop holds the port's queue, so its waits, queries and reads
    // run directly, one after the other.
    return serialPort.onPortQueue([&] {
        Bytes accumulated;
        do {
            waitForBufferedBytesOnSerialPort(1, serialPort);
            const std::uint32_t available = bytesAvailableOnSerialPort(serialPort);
            const Bytes chunk = genericSerialCommunication(std::nullopt, available, serialPort, AD_Read);
            accumulated.insert(accumulated.end(), chunk.begin(), chunk.end());
            if (accumulated.size() >= longestTerminatedReply && accumulated.back() != terminator) {
                // A device that keeps talking without ever ending its reply would
                // otherwise hold the link, and the memory, without end.
                printWithContext("Bytes from failed read: " + std::to_string(accumulated.size()) +
                                 " bytes without the terminator " + std::to_string(terminator));
                throw exchangeFailure(CommunicationsError::corruptedResponse({terminator}, accumulated));
            }
        } while (accumulated.empty() || accumulated.back() != terminator);
        return accumulated;
    });
}

void writeBytesWithRetry(const std::vector<std::uint8_t>& command, SerialPort& serialPort) {
    const auto writeAndReadEcho = [&] {
        genericSerialCommunication(command, command.size(), serialPort, AD_Write);
        genericSerialCommunication(std::nullopt, command.size(), serialPort, AD_Read);
    };
    try {
        writeAndReadEcho();
    } catch (const CommunicationsError&) {
        writeAndReadEcho();
    }
}

} // namespace Dotfield
