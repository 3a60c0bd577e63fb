/*
 * Builds and sends the original-design setup command that programs the status-check points, and
 * decodes the fixed-size reply of an original-design status reading into one impedance per point.
 * The setup bytes are laid out here and then sent through the shared exchange, whose one-byte
 * acknowledgement must equal the command byte.
 */
#include "Dotfield/Instrument/DispenserStatus/OriginalDesignStatusCommands.hpp"

#include <algorithm>
#include <vector>

#include "Dotfield/Instrument/Electronics/ElectronicsErrorConversion.hpp"
#include "Dotfield/Instrument/Electronics/ElectronicsExchange.hpp"
#include "Dotfield/Instrument/Electronics/FrequencyRegister.hpp"
#include "Dotfield/Instrument/Electronics/SampleBlock.hpp"
#include "Dotfield/Instrument/Errors/CommunicationsError.hpp"
#include "Dotfield/Instrument/Errors/ElectronicsError.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

namespace {

constexpr std::uint8_t statusSetupCommand = 0x53; // 'S'

// Lays out the command byte, then for each point its four frequency-register bytes, most
// significant first, and one delay byte. With five points that is 1 + 5 × 5 = 26 bytes. A
// frequency the original-design register cannot hold throws std::out_of_range before anything is
// sent.
std::vector<std::uint8_t> statusSetupBytes(const DispenserStatusPoints& points) {
    std::vector<std::uint8_t> command{statusSetupCommand};
    for (const auto& point : points) {
        const auto word = frequencyRegisterBytes(point.frequency, ElectronicsHardwareGeneration::originalDesign);
        command.insert(command.end(), word.begin(), word.end());
        // A delay of 0 goes out as 1; every other value is sent as it stands.
        command.push_back(std::max<std::uint8_t>(point.delay, 1));
    }
    return command;
}

} // namespace

void initializeImpedanceStatusCheck(const DispenserStatusPoints& points, SerialPort& serialPort) {
    const auto command = statusSetupBytes(points);
    // A reply other than the acknowledgement is corruptedResponse, which
    // reaches the caller as unrecoverableCommunicationNoise.
    convertingCommunicationsErrors(
        [&] { sendElectronicsCommandCheckingReply(command, statusSetupCommand, serialPort); });
}

DispenserStatusReading decodeImpedanceStatusReply(std::span<const std::uint8_t> reply) {
    // The size is checked before any block is sliced, so a short reply is refused rather than
    // decoded from bytes that are not there.
    if (reply.size() != impedanceStatusReplySize) {
        throw Diagnostics::logAndReturnError(
            CommunicationsError::wrongByteCount(impedanceStatusReplySize, reply.size()));
    }
    DispenserStatusReading reading;
    // Point i is decoded from the i-th consecutive block, so point 2 starts at byte 2 ×
    // impedanceSampleBlockSize.
    for (std::size_t i = 0; i < dispenserStatusPointCount; ++i) {
        reading[i] = impedanceFromSampleBlock(reply.subspan(i * impedanceSampleBlockSize, impedanceSampleBlockSize));
    }
    return reading;
}

} // namespace Dotfield
