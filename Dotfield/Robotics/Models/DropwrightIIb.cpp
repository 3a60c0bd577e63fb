/*
 * Adapts the inherited DropwrightIIa behaviour to the newer motors. The tuning update is run
 * unchanged and then followed by "MDS" on each axis. Z positions become whole counts measured back
 * from the far end of the motion range. The buffer query reads "Q" twice at most before giving up,
 * then passes its reader and a contour-error test to confirmedBufferReply. Data integers go out
 * least significant byte first.
 */
#include "Dotfield/Robotics/Models/DropwrightIIb.hpp"

#include <algorithm>
#include <cmath>

#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

void DropwrightIIb::updateMotorTuningParameters() {
    DropwrightIIa::updateMotorTuningParameters();
    // "MDS" goes out only after the inherited update has finished every axis, so it follows each
    // motor's final integral limit.
    for (const MotorPosition motor : {MotorPosition::xMotor, MotorPosition::yMotor, MotorPosition::zMotor}) {
        send("MDS", motor);
    }
}

double DropwrightIIb::convertPositionToMotorCoordinateSpaceInZ(double position) {
    const SmartMotorModelRow& row = modelRow();
    // For example, with position 1000, offset.z 0, motorScaleFactor 0.5 and rangeOfMotion.z 5000,
    // this gives 2000 − 5000 = −3000, rounded to the nearest whole count.
    return std::round((position + offsetFromHomePositionToLimit().z) / row.motorScaleFactor - row.rangeOfMotion.z);
}

std::uint8_t DropwrightIIb::availableBufferSpaceOnMotor(MotorPosition motor) {
    const auto read = [&] {
        std::vector<std::uint8_t> reply = queryBytes("Q", motor, dropwrightIIbRow.bufferReplyLength);
        // Byte 0 must be the marker; only a reply without it is read a second time.
        if (reply[0] != bufferReplyMarker) {
            reply = queryBytes("Q", motor, dropwrightIIbRow.bufferReplyLength);
            // Garbled twice: its bytes are no count of free places, and a
            // stream that trusted them could overfill the motor's buffer.
            if (reply[0] != bufferReplyMarker) {
                throw Diagnostics::logAndReturnError(
                    RoboticsError(RoboticsError::Kind::corruptedCommunications));
            }
        }
        return reply;
    };
    // Byte 2 is the contour status; this predicate is what confirmedBufferReply is given to judge
    // a reply as failed.
    const auto failed = [](const std::vector<std::uint8_t>& reply) { return (reply[2] & contourError) != 0; };
    const std::vector<std::uint8_t> reply = confirmedBufferReply(read, failed);
    const std::uint8_t status = reply[2];
    // An invalid position delta is only printed; it does not stop the count from being returned.
    if ((status & invalidPositionDelta) != 0) {
        Diagnostics::printWithContext("Invalid position delta");
    }
    // The reply that comes back from confirmation is tested again, and a contour error in it still
    // throws.
    if ((status & contourError) != 0) {
        throw Diagnostics::logAndReturnError(RoboticsError(RoboticsError::Kind::corruptedCommunications));
    }
    // Byte 1 holds the free places, capped at maxBufferSizeForNewAnimaticsMotors, so no more than
    // 45 is ever reported.
    return std::min(reply[1], maxBufferSizeForNewAnimaticsMotors);
}

std::vector<std::uint8_t> DropwrightIIb::bytesForInt32(std::int32_t value) const {
    // The cast keeps the two's-complement bits, so −2 becomes FE FF FF FF and 258 becomes 02 01 00
    // 00.
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

} // namespace Dotfield
