/*
 * Emulates three motor controllers sharing one serial line over an InstrumentWorld, with motors
 * '1' to '3' for X, Y and Z and '*' addressing them all. decode collects frames from '#' to a
 * carriage return. handleFrame splits each frame into a name and an optional integer, and apply
 * either records it in the axis's Controller or acts on the world. Answers echo the frame followed
 * by any value. Positions are exchanged in counts, which worldCounts and worldPosition convert,
 * shifted by the counterOffset that a "D" command sets. "A" starts the move chosen by the mode
 * "p": 2 goes to the target "s", 3 seeks the home switch and 4 runs to an end.
 */
#include "simulators/instrument/Positioners/Proto/SimulatedProtoControllers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace Simulators {

namespace {

constexpr std::uint8_t frameStart = '#';
constexpr std::uint8_t carriageReturn = 0x0D;
// Longer frames are no command of these controllers: dropped.
constexpr std::size_t longestFrame = 64;
// How near an end of the travel or a home switch counts as at it, µm.
constexpr double positionTolerance = 1e-6;

constexpr WorldAxis worldAxes[] = {WorldAxis::x, WorldAxis::y, WorldAxis::z};

// Reached only by an axis value outside the three cases.
double component(const WorldPoint& point, WorldAxis axis) {
    switch (axis) {
    case WorldAxis::x:
        return point.x;
    case WorldAxis::y:
        return point.y;
    case WorldAxis::z:
        return point.z;
    }
    return point.x;
}

double micronsPerCount(WorldAxis axis) {
    return axis == WorldAxis::z ? SimulatedProtoControllers::micronsPerCountInZ
                                : SimulatedProtoControllers::micronsPerCountInXY;
}

// The command's name and the integer after it ("p2" is "p" and 2, "D-2048"
// "D" and −2048, "ZC" "ZC" alone). Nothing for a value that does not fit.
std::optional<std::pair<std::string, std::optional<std::int64_t>>> splitCommand(const std::string& text) {
    // Walks back over the trailing digits. Text without any (for example "A", "ZC" or an empty
    // text) is a name with no value.
    std::size_t digits = text.size();
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') {
        --digits;
    }
    if (digits == text.size()) {
        return std::pair{text, std::optional<std::int64_t>{}};
    }
    // A '-' counts only directly before the digits, so "s-" stays a bare name. A value too large
    // for int64 makes the whole command nothing.
    const std::size_t valueStart = digits > 0 && text[digits - 1] == '-' ? digits - 1 : digits;
    std::int64_t value = 0;
    const char* first = text.data() + valueStart;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return std::pair{text.substr(0, valueStart), std::optional<std::int64_t>{value}};
}

// d0 runs towards higher counts: along the world's axis for X, against it
// for Y and Z, whose counts run against the microns.
bool towardsTravel(WorldAxis axis, int direction) {
    // True when the run goes towards higher world microns: d0 for X, and d1 for Y and Z.
    return (direction == 0) == (axis == WorldAxis::x);
}

// Counts per second times microns per count gives µm/s.
double velocityFor(WorldAxis axis, std::int64_t counts) {
    return static_cast<double>(counts) * micronsPerCount(axis);
}

double accelerationFor(WorldAxis axis, std::int64_t ramp) {
    // A ramp of 200 gives 3000/√200 − 11.7 ≈ 200.4 counts/s². Ramps above about 65700 would fall
    // below 1 count/s² and are held at 1. apply passes only positive ramps.
    const double countsPerSecondSquared = 3000.0 / std::sqrt(static_cast<double>(ramp)) - 11.7;
    return std::max(countsPerSecondSquared, 1.0) * micronsPerCount(axis);
}

} // namespace

SimulatedProtoControllers::SimulatedProtoControllers(std::shared_ptr<InstrumentWorld> world)
    : SimulatedPeer(SerialLineSettings{.baudRate = baudRate}), world_(std::move(world)) {
    // Until told otherwise: 12800 counts/s and the steepest ramp.
    for (const WorldAxis axis : worldAxes) {
        controller(axis).velocity = velocityFor(axis, 12800);
        controller(axis).acceleration = accelerationFor(axis, 200);
    }
}

std::vector<SimulatedProtoControllers::Command> SimulatedProtoControllers::transcript() const {
    auto lock = lockState();
    return transcript_;
}

// Keeps the commands sent to one motor character, so asking for '*' gives the broadcasts.
std::vector<std::string> SimulatedProtoControllers::textsTo(char motor) const {
    auto lock = lockState();
    std::vector<std::string> texts;
    for (const Command& command : transcript_) {
        if (command.motor == motor) {
            texts.push_back(command.text);
        }
    }
    return texts;
}

void SimulatedProtoControllers::clearTranscript() {
    auto lock = lockState();
    transcript_.clear();
}

void SimulatedProtoControllers::silence(WorldAxis axis, bool silent) {
    auto lock = lockState();
    controller(axis).silent = silent;
}

// The replacement is sent as given, with no carriage return added.
void SimulatedProtoControllers::replaceNextReply(WorldAxis axis, std::string bytes) {
    auto lock = lockState();
    controller(axis).replacedReplies.push_back(std::move(bytes));
}

int SimulatedProtoControllers::mode(WorldAxis axis) const {
    auto lock = lockState();
    return controller(axis).mode;
}

int SimulatedProtoControllers::direction(WorldAxis axis) const {
    auto lock = lockState();
    return controller(axis).direction;
}

std::int64_t SimulatedProtoControllers::counter(WorldAxis axis) const {
    auto lock = lockState();
    return counterValue(axis);
}

std::optional<std::int64_t> SimulatedProtoControllers::setting(WorldAxis axis, const std::string& name) const {
    auto lock = lockState();
    const auto& settings = controller(axis).settings;
    const auto found = settings.find(name);
    return found == settings.end() ? std::nullopt : std::optional(found->second);
}

int SimulatedProtoControllers::status(WorldAxis axis) const {
    auto lock = lockState();
    return statusValue(axis);
}

// ---- Decoding -------------------------------------------------------------------------

void SimulatedProtoControllers::decode(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    for (const std::uint8_t byte : bytes) {
        // A '#' starts a new frame even inside one, discarding its bytes. Bytes outside a frame
        // are ignored.
        if (byte == frameStart) {
            frame_.clear();
            inFrame_ = true;
            continue;
        }
        if (!inFrame_) {
            continue;
        }
        if (byte == carriageReturn) {
            inFrame_ = false;
            // An empty frame ("#" then a carriage return) has no motor and is dropped.
            if (!frame_.empty()) {
                handleFrame(static_cast<char>(frame_[0]), std::string(frame_.begin() + 1, frame_.end()), out);
            }
            continue;
        }
        frame_.push_back(byte);
        // An overlong frame is abandoned, and its later bytes, carriage return included, are
        // ignored until the next '#'.
        if (frame_.size() > longestFrame) {
            inFrame_ = false;
        }
    }
    if (!out.empty()) {
        reply(std::move(out));
    }
}

void SimulatedProtoControllers::handleFrame(char motor, const std::string& text, std::vector<std::uint8_t>& out) {
    const auto command = splitCommand(text);
    const auto answer = [&](const std::string& line) {
        out.insert(out.end(), line.begin(), line.end());
        out.push_back(carriageReturn);
    };
    // A broadcast is recorded once and applied to each axis that is not silent; the values apply
    // returns are discarded. When all three axes are silent, nothing answers.
    if (motor == '*') {
        transcript_.push_back({motor, text});
        bool heard = false;
        for (const WorldAxis axis : worldAxes) {
            if (!controller(axis).silent) {
                heard = true;
                if (command) {
                    apply(axis, command->first, command->second);
                }
            }
        }
        // Three answers would collide: the broadcast gets one echo.
        if (heard) {
            answer(std::string(1, motor) + text);
        }
        return;
    }
    // Frames for any other motor character are neither recorded nor answered.
    if (motor < '1' || motor > '3') {
        return;
    }
    // Recorded even when the axis is silent and gives no answer.
    transcript_.push_back({motor, text});
    const WorldAxis axis = worldAxes[motor - '1'];
    Controller& target = controller(axis);
    if (target.silent) {
        return;
    }
    // The command takes effect before a replacement is checked, so a replaced reply still moves or
    // sets the axis. A value that does not fit sends the echo without applying anything.
    const std::string value = command ? apply(axis, command->first, command->second) : std::string();
    if (!target.replacedReplies.empty()) {
        const std::string replaced = std::move(target.replacedReplies.front());
        target.replacedReplies.pop_front();
        out.insert(out.end(), replaced.begin(), replaced.end());
        return;
    }
    answer(std::string(1, motor) + text + value);
}

// ---- Controllers ----------------------------------------------------------------------------

std::string SimulatedProtoControllers::apply(WorldAxis axis, const std::string& name,
                                             std::optional<std::int64_t> value) {
    Controller& unit = controller(axis);
    if (!value) {
        if (name == "ZC") {
            const AxisStatus state = world_->axis(axis);
            // Returns the same counter as counterValue, and also passes the reported position to
            // noteReportedPosition.
            noteReportedPosition(static_cast<std::size_t>(axis), state.position, state.at);
            return std::to_string(std::llround(worldCounts(axis, state.position)) + unit.counterOffset);
        }
        if (name == "$") {
            return ": " + std::to_string(statusValue(axis));
        }
        if (name == ":is_referenced") {
            const AxisStatus state = world_->axis(axis);
            // An axis counts as referenced only once it is homed and no homing run is still going
            // on.
            return state.homed && !state.homing ? "+1" : "+0";
        }
        if (name == "A") {
            start(axis);
        } else if (name == "S") {
            world_->haltAxis(axis);
        }
        return {};
    }
    // Every valued command is recorded, even one that changes nothing: "d5" or "o0" are kept in
    // the settings but leave the direction and velocity as they were.
    unit.settings[name] = *value;
    if (name == "p") {
        unit.mode = static_cast<int>(*value);
    } else if (name == "d" && (*value == 0 || *value == 1)) {
        unit.direction = static_cast<int>(*value);
    } else if (name == "s") {
        unit.target = *value;
    } else if (name == "o" && *value > 0) {
        unit.velocity = velocityFor(axis, *value);
    } else if (name == "b" && *value > 0) {
        unit.acceleration = accelerationFor(axis, *value);
    } else if (name == "D") {
        world_->clearFault(axis);
        unit.refusedMove = false;
        // Shifts the counter so that it now reads the value: with 500 counts, "D-2048" sets the
        // offset to −2548. It also clears the axis's fault and refusal.
        unit.counterOffset = *value - std::llround(worldCounts(axis, world_->axis(axis).position));
    }
    return {};
}

void SimulatedProtoControllers::start(WorldAxis axis) {
    Controller& unit = controller(axis);
    InstrumentWorld::MoveResult result = InstrumentWorld::MoveResult::started;
    if (unit.mode == 2) {
        // The target is given in counter counts, so the offset is removed before converting it to
        // world microns.
        const double target = worldPosition(axis, static_cast<double>(unit.target - unit.counterOffset));
        result = world_->moveAxis({axis, target, unit.velocity, unit.acceleration});
    } else if (unit.mode == 3 || unit.mode == 4) {
        const bool up = towardsTravel(axis, unit.direction);
        const double here = world_->axis(axis).position;
        const double home = component(world_->homeSwitches(), axis);
        // Mode 3 homes only when the switch is at the axis or ahead of it in the run's direction,
        // and otherwise runs to the end. Mode 4 always runs to the end.
        const bool switchAhead = std::abs(home - here) <= positionTolerance || (up ? home > here : home < here);
        result = unit.mode == 3 && switchAhead ? world_->homeAxis(axis, unit.velocity, unit.acceleration)
                                               : world_->runAxisToEnd(axis, up, unit.velocity, unit.acceleration);
    } else {
        // An "A" in any other mode does nothing and leaves refusedMove as it was.
        return;
    }
    // A faulted axis shows its fault already; other refusals are a fault of
    // their own.
    unit.refusedMove = result == InstrumentWorld::MoveResult::invalid ||
                       result == InstrumentWorld::MoveResult::notHomed;
}

// Y counts run against its microns, and Z counts down from zTravelInCounts at world z = 0.
// worldPosition is the exact inverse.
double SimulatedProtoControllers::worldCounts(WorldAxis axis, double position) const {
    switch (axis) {
    case WorldAxis::x:
        return position / micronsPerCountInXY;
    case WorldAxis::y:
        return -position / micronsPerCountInXY;
    case WorldAxis::z:
        return zTravelInCounts - position / micronsPerCountInZ;
    }
    return 0.0;
}

double SimulatedProtoControllers::worldPosition(WorldAxis axis, double counts) const {
    switch (axis) {
    case WorldAxis::x:
        return counts * micronsPerCountInXY;
    case WorldAxis::y:
        return -counts * micronsPerCountInXY;
    case WorldAxis::z:
        return (zTravelInCounts - counts) * micronsPerCountInZ;
    }
    return 0.0;
}

std::int64_t SimulatedProtoControllers::counterValue(WorldAxis axis) const {
    return std::llround(worldCounts(axis, world_->axis(axis).position)) + controller(axis).counterOffset;
}

int SimulatedProtoControllers::statusValue(WorldAxis axis) const {
    const AxisStatus state = world_->axis(axis);
    const Controller& unit = controller(axis);
    if (state.moving) {
        // The status order is moving, then faulted, then refused, then standing. A moving axis
        // reads as moving to the target only in mode 2; in any other mode it reads as a reference
        // run.
        return unit.mode == 2 ? statusMovingToTarget : statusReferenceRun;
    }
    if (state.faulted) {
        const double travel = component(world_->travel(), axis);
        const double bottom = component(world_->travelFrom(), axis);
        // A fault within positionTolerance of either end of the travel is a limit, and anywhere
        // else an obstruction.
        const bool atEnd =
            state.position <= bottom + positionTolerance || state.position >= travel - positionTolerance;
        return atEnd ? statusLimit : statusObstruction;
    }
    return unit.refusedMove ? statusRefused : statusStanding;
}

} // namespace Simulators
