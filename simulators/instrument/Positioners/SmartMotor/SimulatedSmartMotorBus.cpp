/*
 * Simulates a serial bus of SmartMotors driving the three world axes. decode() gathers incoming
 * bytes into frames, echoing each byte, and hands binary position/time frames to handleData and
 * space-terminated text commands to handleText. Both record a Command in the transcript and route
 * it to one motor, or to all three for the broadcast address. apply() turns each command into
 * moves on the shared InstrumentWorld, contour-buffer updates or a text reply. Motor counts map to
 * world microns through countOrigin and countScale; these, the command names, byte order, status
 * bits and buffer replies all differ by generation, and the query and setup methods each take
 * lockState().
 */
#include "simulators/instrument/Positioners/SmartMotor/SimulatedSmartMotorBus.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Simulators {

namespace {

// Addresses 0x80 to 0x83 open a frame. 0x80 maps to motor index 3, meaning all three motors, and
// 0x81..0x83 map to motors 0..2 (x, y, z).
constexpr std::uint8_t allMotorsAddress = 0x80;
constexpr std::uint8_t lastMotorAddress = 0x83;
constexpr std::uint8_t positionKind = 0xFA;
constexpr std::uint8_t timeKind = 0xFB;
constexpr std::uint8_t space = 0x20;
constexpr std::uint8_t carriageReturn = 0x0D;
// Address, kind, four data bytes and a closing carriage return.
constexpr std::size_t dataFrameLength = 7;
// Longer text is no command of these motors: dropped.
constexpr std::size_t longestText = 64;
constexpr std::uint8_t bufferReplyMarker = 0xF9;

// Motor indexes 0..2 taken from the address map to these axes in order.
constexpr WorldAxis worldAxes[] = {WorldAxis::x, WorldAxis::y, WorldAxis::z};

// Parses the whole view as a decimal integer. Empty text, trailing characters or overflow give
// nullopt, so "12x" is rejected, and std::from_chars also refuses a leading '+'.
std::optional<std::int64_t> integer(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Formats the value in decimal followed by a carriage return, e.g. -42 becomes the bytes '-', '4',
// '2', 0x0D.
std::vector<std::uint8_t> textReply(std::int64_t value) {
    const std::string text = std::to_string(value);
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(carriageReturn);
    return bytes;
}

} // namespace

SimulatedSmartMotorBus::SimulatedSmartMotorBus(std::shared_ptr<InstrumentWorld> world, Generation generation,
                                               std::uint32_t baudRate)
    : SimulatedPeer(SerialLineSettings{.baudRate = baudRate}), world_(std::move(world)), generation_(generation) {
    // Older motors get the older buffer size and sample period with absolute times; newer ones get
    // theirs and take segment durations (the last argument).
    const bool older = generation == Generation::older;
    for (Motor& motor : motors_) {
        motor.contour = SmartMotorContourBuffer(older ? olderBufferPlaces : newerBufferPlaces,
                                                older ? olderSamplePeriod : newerSamplePeriod, !older);
    }
}

std::vector<SimulatedSmartMotorBus::Command> SimulatedSmartMotorBus::transcript() const {
    auto lock = lockState();
    return transcript_;
}

void SimulatedSmartMotorBus::clearTranscript() {
    auto lock = lockState();
    transcript_.clear();
}

void SimulatedSmartMotorBus::queueBufferReply(WorldAxis axis, std::vector<std::uint8_t> reply) {
    auto lock = lockState();
    motors_[static_cast<std::size_t>(axis)].bufferReplies.push_back(std::move(reply));
}

void SimulatedSmartMotorBus::setMode(WorldAxis axis, std::int64_t mode) {
    auto lock = lockState();
    motors_[static_cast<std::size_t>(axis)].mode = mode;
}

std::int64_t SimulatedSmartMotorBus::mode(WorldAxis axis) const {
    auto lock = lockState();
    return motors_[static_cast<std::size_t>(axis)].mode;
}

std::optional<std::int64_t> SimulatedSmartMotorBus::gain(WorldAxis axis, const std::string& name) const {
    auto lock = lockState();
    const auto& gains = motors_[static_cast<std::size_t>(axis)].gains;
    const auto found = gains.find(name);
    return found == gains.end() ? std::nullopt : std::optional(found->second);
}

void SimulatedSmartMotorBus::stallMotor(WorldAxis axis) {
    auto lock = lockState();
    Motor& motor = motors_[static_cast<std::size_t>(axis)];
    // The buffer stops draining from now, and if the axis was playing a contour the world axis
    // halts where it is. track() stays empty once stalled, so later time items start nothing.
    motor.contour.stall(world_->now().count());
    if (motor.followsContour) {
        world_->haltAxis(axis);
        motor.followsContour = false;
    }
}

void SimulatedSmartMotorBus::setContourStatusFlags(WorldAxis axis, std::uint8_t flags) {
    auto lock = lockState();
    motors_[static_cast<std::size_t>(axis)].contourFlags = flags;
}

std::optional<std::chrono::nanoseconds> SimulatedSmartMotorBus::contourStart(WorldAxis axis) const {
    auto lock = lockState();
    return motors_[static_cast<std::size_t>(axis)].contourStartedAt;
}

// ---- Decoding -------------------------------------------------------------------------

void SimulatedSmartMotorBus::decode(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    for (const std::uint8_t byte : bytes) {
        out.push_back(byte); // every byte is echoed
        // A frame starts only at an address byte; other bytes outside a frame are echoed but
        // otherwise ignored. frame_ outlives this call, so a frame split across several writes
        // still assembles.
        if (frame_.empty()) {
            if (byte >= allMotorsAddress && byte <= lastMotorAddress) {
                frame_.push_back(byte);
            }
            continue;
        }
        frame_.push_back(byte);
        const int address = frame_[0] - allMotorsAddress;
        // Binary frames end after seven bytes and are acted on only if the seventh is a carriage
        // return; otherwise they are dropped silently. Data bytes inside may equal a space or an
        // address without ending the frame.
        if (frame_[1] == positionKind || frame_[1] == timeKind) {
            if (frame_.size() == dataFrameLength) {
                if (frame_.back() == carriageReturn) {
                    handleData(address, frame_[1], std::span<const std::uint8_t, 4>(frame_.data() + 2, 4));
                }
                frame_.clear();
            }
            continue;
        }
        // A space ends a text command whose text excludes the address byte and the space, so 0x81
        // 'R' 'W' ' ' gives "RW" for motor 0. Any reply goes into out right after the echo of that
        // space.
        if (byte == space) {
            handleText(address, std::string(frame_.begin() + 1, frame_.end() - 1), out);
            frame_.clear();
        } else if (frame_.size() > longestText) {
            frame_.clear();
        }
    }
    // All echoes and answers of this call go out as one reply.
    reply(std::move(out));
}

void SimulatedSmartMotorBus::handleData(int address, std::uint8_t kind, std::span<const std::uint8_t, 4> data) {
    // Assembles the 32-bit value with older motors sending the most significant byte first and
    // newer ones the least. E.g. bytes 00 00 01 02 give 258 from an older motor but 0x02010000
    // from a newer one.
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t from = generation_ == Generation::older ? i : 3 - i;
        bits = (bits << 8) | data[from];
    }
    // Reinterpreted as signed, so 0xFFFFFFFF becomes -1.
    const auto value = static_cast<std::int32_t>(bits);
    // Address 0 (0x80) is the broadcast: it is recorded as motor 3 and given to all three axes.
    const int motor = address == 0 ? 3 : address - 1;
    transcript_.push_back({motor, kind == positionKind ? "position" : "time", value});
    if (motor == 3) {
        for (const WorldAxis axis : worldAxes) {
            takeDataItem(axis, kind, value);
        }
    } else {
        takeDataItem(worldAxes[motor], kind, value);
    }
}

void SimulatedSmartMotorBus::takeDataItem(WorldAxis axis, std::uint8_t kind, std::int32_t value) {
    Motor& motor = motors_[static_cast<std::size_t>(axis)];
    if (motor.mode != contourMode) {
        return; // position mode has no use for data items
    }
    if (kind == positionKind) {
        motor.contour.takePosition(worldPosition(axis, static_cast<double>(value)));
        return;
    }
    // A time item completes an item. A full buffer rejects it and raises the generation's error
    // flag (stalledFlag on older motors, contourErrorFlag on newer), which bufferReply then
    // reports.
    if (!motor.contour.takeTime(value, world_->now().count())) {
        motor.contourFlags |= generation_ == Generation::older ? stalledFlag : contourErrorFlag;
    }
    // Once playing, the whole remaining track is sent again so the world also follows the item
    // just added.
    if (motor.contour.startedAt()) {
        playContour(axis);
    }
}

void SimulatedSmartMotorBus::playContour(WorldAxis axis) {
    Motor& motor = motors_[static_cast<std::size_t>(axis)];
    // track() is empty before start, while stalled, or when every item is reached; in those cases
    // the world keeps its current motion.
    const std::vector<TrackPoint> track = motor.contour.track(world_->now().count());
    if (track.empty()) {
        return;
    }
    motor.followsContour = true;
    // A refused track (non-finite point, faulted or not homed) sets refusedMove, which statusWord
    // reports as the error bit.
    if (world_->followTrack(axis, track) != InstrumentWorld::MoveResult::started) {
        motor.refusedMove = true;
    }
}

void SimulatedSmartMotorBus::stopContour(WorldAxis axis) {
    // Halts the world axis only if it was following this contour, then empties the buffer; a stall
    // mark survives the clear.
    Motor& motor = motors_[static_cast<std::size_t>(axis)];
    if (motor.followsContour) {
        world_->haltAxis(axis);
        motor.followsContour = false;
    }
    motor.contour.clear();
}

void SimulatedSmartMotorBus::handleText(int address, const std::string& text, std::vector<std::uint8_t>& out) {
    // Text is split at the first '=' into name and value; without '=' the whole text is the name
    // and value stays empty. E.g. "KP=40" gives KP with 40, while "RW" gives RW alone.
    const std::size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    std::optional<std::int64_t> value;
    if (equals != std::string::npos) {
        value = integer(std::string_view(text).substr(equals + 1));
        if (!value) {
            return; // a malformed number: the motors ignore the command
        }
    }
    const int motor = address == 0 ? 3 : address - 1;
    // Only well-formed commands are recorded, before being applied, including BAUD and broadcast
    // ones.
    transcript_.push_back({motor, name, value});

    // "BAUD" plus digits, with no '=', changes the line rate the peer expects, e.g. BAUD38400 sets
    // 38400. A missing, non-numeric or non-positive rate is ignored, and the command applies
    // whatever the address and never answers.
    if (name.starts_with("BAUD") && !value) {
        if (const auto rate = integer(std::string_view(name).substr(4)); rate && *rate > 0) {
            setExpectedBaudRate(static_cast<std::uint32_t>(*rate));
        }
        return;
    }
    if (motor == 3) {
        // Broadcast: every motor acts, none answers (their replies would collide).
        for (const WorldAxis axis : worldAxes) {
            apply(axis, name, value);
        }
        return;
    }
    // A single motor's answer, if any, is appended to the echoed bytes.
    if (const auto answer = apply(worldAxes[motor], name, value)) {
        out.insert(out.end(), answer->begin(), answer->end());
    }
}

// ---- Motors ---------------------------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> SimulatedSmartMotorBus::apply(WorldAxis axis, const std::string& name,
                                                                       std::optional<std::int64_t> value) {
    Motor& motor = motors_[static_cast<std::size_t>(axis)];
    const bool older = generation_ == Generation::older;
    // Commands with a value only store settings and never answer; their names differ by generation
    // (P/V/A on older motors, PT/VT/AT on newer). Velocity and acceleration must be positive and
    // are divided by fixed generation-specific factors before being stored. Other names, and
    // non-positive V or A, change nothing beyond the transcript.
    if (value) {
        if (name == (older ? "P" : "PT")) {
            motor.target = *value;
        } else if (name == (older ? "V" : "VT") && *value > 0) {
            motor.velocity = static_cast<double>(*value) / (older ? 3.2212 : 3.2768);
        } else if (name == (older ? "A" : "AT") && *value > 0) {
            motor.acceleration = static_cast<double>(*value) / (older ? 0.000791 : 0.0004096);
        } else if (name == "KP" || name == "KI" || name == "KD" || name == "KL" || name == "KV" || name == "KA") {
            motor.gains[name] = *value;
        }
        return std::nullopt;
    }
    // In position mode "G" needs a target set by P/PT. In contour mode it starts the buffer only
    // once, so a second G while playing does nothing.
    if (name == "G") {
        if (motor.mode == positionMode && motor.target) {
            startMove(axis);
        } else if (motor.mode == contourMode && !motor.contour.startedAt()) {
            // The queued points play from the moment the world takes them
            // up, which a busy machine may leave a little after "G" came.
            motor.contour.start(0);
            // Starting at time 0 makes each due time an offset from the start. followTrackFromNow
            // adds the world time at which it takes the track, and moveStartTo then shifts the
            // buffer by the same amount so both agree. With nothing queued, the start is simply
            // now.
            const std::vector<TrackPoint> fromStart = motor.contour.track(0);
            std::chrono::nanoseconds takenAt{0};
            if (fromStart.empty()) {
                takenAt = world_->now();
            } else {
                motor.followsContour = true;
                if (world_->followTrackFromNow(axis, fromStart, takenAt) != InstrumentWorld::MoveResult::started) {
                    motor.refusedMove = true;
                }
            }
            motor.contour.moveStartTo(takenAt.count());
            motor.contourStartedAt = takenAt;
        }
    } else if (name == "S") {
        // Empties the contour and halts the axis even in position mode, then forgets the command
        // so a later ZS does not resume the move.
        stopContour(axis);
        world_->haltAxis(axis);
        motor.commanded = false;
    } else if (name == "ZS") {
        // Clears the world fault and the refused-move error bit.
        world_->clearFault(axis);
        motor.refusedMove = false;
        // The servo still holds its target: short of it, the motor drives on.
        if (motor.commanded && motor.target && std::llabs(counts(axis) - *motor.target) >= 1 &&
            !world_->axis(axis).moving) {
            startMove(axis);
        }
    } else if (name == "RUN") {
        // Homing drops the target and the commanded move. The axis counts as homed only once the
        // world's homing move ends without a fault.
        motor.commanded = false;
        motor.target.reset();
        if (world_->homeAxis(axis) != InstrumentWorld::MoveResult::started) {
            motor.refusedMove = true;
        }
    } else if (name == "MP") {
        // Back in position mode the motor holds where the contour left it.
        stopContour(axis);
        motor.mode = positionMode;
        // The target becomes the current count, so a following G holds position instead of
        // returning to an old target.
        motor.target = counts(axis);
        motor.commanded = false;
    } else if (name == "MD") {
        stopContour(axis);
        // Entering contour mode empties the buffer, so items must be sent after MD.
        motor.mode = contourMode;
        motor.commanded = false;
    } else if (name == "F" || name == "MDS") {
        // Recorded in the transcript; nothing to model.
    } else if (name == "Rh") {
        const AxisStatus status = world_->axis(axis);
        // Answers 1 only when homed and no homing move is running.
        return textReply(status.homed && !status.homing ? 1 : 0);
    } else if (name == (older ? "RP" : "RPA")) {
        const AxisStatus status = world_->axis(axis);
        // Passes the reported position and its world time to noteReportedPosition before replying.
        // The count is rounded from world microns, e.g. an older motor with z at 104000 reports 0.
        noteReportedPosition(static_cast<std::size_t>(axis), status.position, status.at);
        return textReply(std::llround((status.position - countOrigin(axis)) / countScale(axis)));
    } else if (name == "RW") {
        return textReply(statusWord(axis));
    } else if (name == "RMODE") {
        return textReply(motor.mode);
    } else if (name == "Q") {
        // Q answers with the buffer state, or with the next scripted reply if one is queued.
        return bufferReply(axis);
    }
    return std::nullopt;
}

void SimulatedSmartMotorBus::startMove(WorldAxis axis) {
    Motor& motor = motors_[static_cast<std::size_t>(axis)];
    // Marks the move as commanded so ZS can resume it, and leaves any contour following.
    motor.commanded = true;
    motor.followsContour = false;
    const InstrumentWorld::MoveResult result = world_->moveAxis(
        {axis, worldPosition(axis, static_cast<double>(*motor.target)), motor.velocity, motor.acceleration});
    // A faulted axis shows its fault already; other refusals raise the error bit.
    motor.refusedMove = result == InstrumentWorld::MoveResult::invalid ||
                        result == InstrumentWorld::MoveResult::notHomed;
}

double SimulatedSmartMotorBus::countScale(WorldAxis axis) const {
    // Counts map to microns at 5 per count on older motors and 2.5 on newer. y runs opposite to
    // the world, and z does too on older motors only.
    const double k = generation_ == Generation::older ? 5.0 : 2.5;
    switch (axis) {
    case WorldAxis::x:
        return k;
    case WorldAxis::y:
        return -k;
    case WorldAxis::z:
        return generation_ == Generation::older ? -k : k;
    }
    return k;
}

double SimulatedSmartMotorBus::countOrigin(WorldAxis axis) const {
    if (axis != WorldAxis::z) {
        return 0.0;
    }
    // Z counts from the top of its travel: 20800 counts of 5 µm down to 0, or
    // −43700 counts of 2.5 µm up to 0.
    return generation_ == Generation::older ? 20800.0 * 5.0 : 43700.0 * 2.5;
}

double SimulatedSmartMotorBus::worldPosition(WorldAxis axis, double motorCounts) const {
    // E.g. older x: 100 counts give 500; newer z: -43700 counts give 109250 - 109250 = 0.
    return countOrigin(axis) + countScale(axis) * motorCounts;
}

std::int64_t SimulatedSmartMotorBus::counts(WorldAxis axis) const {
    const double position = world_->axis(axis).position;
    // Inverse of worldPosition, rounded to the nearest count.
    return std::llround((position - countOrigin(axis)) / countScale(axis));
}

std::int64_t SimulatedSmartMotorBus::statusWord(WorldAxis axis) const {
    const bool older = generation_ == Generation::older;
    const AxisStatus status = world_->axis(axis);
    std::int64_t word = 0;
    // The moving and error bits sit at different places per generation: 0x1 and 0x4000 on older
    // motors, 0x4 and 0x10 on newer. The error bit also covers a move the motor asked for that the
    // world refused.
    if (status.moving) {
        word |= older ? 0x1 : 0x4;
    }
    if (status.faulted || motors_[static_cast<std::size_t>(axis)].refusedMove) {
        word |= older ? 0x4000 : 0x10;
    }
    return word;
}

std::vector<std::uint8_t> SimulatedSmartMotorBus::bufferReply(WorldAxis axis) {
    Motor& motor = motors_[static_cast<std::size_t>(axis)];
    // Scripted replies queued by queueBufferReply take precedence, one per Q, in the order queued.
    if (!motor.bufferReplies.empty()) {
        std::vector<std::uint8_t> scripted = std::move(motor.bufferReplies.front());
        motor.bufferReplies.pop_front();
        return scripted;
    }
    // Free places are counted after dropping reached items, then cast to one byte.
    const auto free = static_cast<std::uint8_t>(motor.contour.freePlaces(world_->now().count()));
    if (generation_ == Generation::older) {
        // Older replies have five bytes. A stall replaces the counts with the stalled flag;
        // otherwise byte 1 carries 0x80 with the free count and byte 2 the free count alone. Newer
        // replies have six bytes: the marker, then free places and the current contour flags.
        if ((motor.contourFlags & stalledFlag) != 0) {
            return {0x00, stalledFlag, 0x00, 0x00, 0x00};
        }
        return {0x00, static_cast<std::uint8_t>(0x80 | free), free, 0x00, 0x00};
    }
    return {bufferReplyMarker, free, motor.contourFlags, 0x00, 0x00, 0x00};
}

} // namespace Simulators
