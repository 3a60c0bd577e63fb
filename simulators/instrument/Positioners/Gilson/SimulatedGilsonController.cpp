/*
 * Emulates a serial XYZ controller as a SimulatedPeer over an InstrumentWorld. decode passes each
 * received byte through the takeByte state machine and sends everything the chunk produced as one
 * reply. The state machine tracks several things: whether the unit is selected, a buffered command
 * under way with its text, and the reply bytes still owed to acknowledges. Buffered commands move
 * the world's axes, converting mm to µm, and immediate commands read the axes back. The public
 * hooks, which lock the state, set counters and queues that the decoding path consumes: zero
 * selections, busy buffer checks, busy immediate commands and scripted replies.
 */
#include "simulators/instrument/Positioners/Gilson/SimulatedGilsonController.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace Simulators {

namespace {

constexpr std::uint8_t deselectByte = 0xFF;
constexpr std::uint8_t selectBase = 0x80;
constexpr std::uint8_t lineFeed = 0x0A;
constexpr std::uint8_t carriageReturn = 0x0D;
constexpr std::uint8_t acknowledge = 0x06;
// Bit 7 marks the last byte of an immediate reply.
constexpr std::uint8_t lastByteFlag = 0x80;
// Longer command text is no command of this controller: the rest is echoed
// but not kept.
constexpr std::size_t longestCommand = 64;

constexpr WorldAxis worldAxes[] = {WorldAxis::x, WorldAxis::y, WorldAxis::z};

// A whole decimal number, or nothing.
std::optional<double> number(std::string_view text) {
    // The whole text must parse. from_chars takes a leading '-' but not '+' or spaces, so "12.5"
    // gives 12.5 while " 12.5" and "12.5x" give nothing. Infinities and NaN are refused as well.
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// "<a>:<b>" as two numbers.
std::optional<std::pair<double, double>> targetAndSpeed(std::string_view text) {
    // Splits at the first colon, so "10:5:2" fails because "5:2" is no number.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto target = number(text.substr(0, colon));
    const auto speed = number(text.substr(colon + 1));
    if (!target || !speed) {
        return std::nullopt;
    }
    return std::pair{*target, *speed};
}

// Three decimals, whatever the process locale.
std::string millimetres(double value) {
    char buffer[64];
    // Fixed notation with three decimals and correct rounding, so 12.3456 reads "12.346".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

} // namespace

SimulatedGilsonController::SimulatedGilsonController(std::shared_ptr<InstrumentWorld> world)
    : SimulatedPeer(SerialLineSettings{.baudRate = baudRate, .parity = Parity::even}), world_(std::move(world)) {}

std::vector<std::string> SimulatedGilsonController::transcript() const {
    auto lock = lockState();
    return transcript_;
}

void SimulatedGilsonController::clearTranscript() {
    auto lock = lockState();
    transcript_.clear();
}

bool SimulatedGilsonController::isSelected() const {
    auto lock = lockState();
    return selected_;
}

void SimulatedGilsonController::answerSelectionsWithZero(int count) {
    auto lock = lockState();
    zeroSelections_ = count;
}

void SimulatedGilsonController::holdBufferBusy(bool busy) {
    auto lock = lockState();
    bufferHeldBusy_ = busy;
}

void SimulatedGilsonController::answerImmediateCommandsBusy(int count) {
    auto lock = lockState();
    busyImmediates_ = count;
}

void SimulatedGilsonController::scriptImmediateReply(std::vector<std::uint8_t> bytes) {
    auto lock = lockState();
    scriptedReplies_.push_back(std::move(bytes));
}

void SimulatedGilsonController::scriptImmediateReply(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    if (!bytes.empty()) {
        // An empty text queues an empty reply, which makes its immediate command answer nothing.
        bytes.back() |= lastByteFlag;
    }
    scriptImmediateReply(std::move(bytes));
}

std::optional<std::int64_t> SimulatedGilsonController::setting(int number) const {
    auto lock = lockState();
    const auto found = settings_.find(number);
    return found == settings_.end() ? std::nullopt : std::optional(found->second);
}

// ---- Decoding ---------------------------------------------------------------------------

void SimulatedGilsonController::decode(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    for (const std::uint8_t byte : bytes) {
        takeByte(byte, out);
    }
    // Bytes that need no answer produce none, and the chunk then sends no reply at all.
    if (!out.empty()) {
        reply(std::move(out));
    }
}

void SimulatedGilsonController::takeByte(std::uint8_t byte, std::vector<std::uint8_t>& out) {
    // Every byte of 0x80 or above is selection traffic, even one addressed to another unit, so it
    // abandons a buffered command and any unsent reply bytes.
    if (byte >= selectBase) {
        // Selection traffic reaches every device on the line, whatever it was doing.
        inBufferedCommand_ = false;
        line_.clear();
        replyRemainder_.clear();
        if (byte == deselectByte) {
            selected_ = false;
            transcript_.push_back("deselect");
            // A confused unit answers 0 even though it is deselected, until a selection is taken.
            if (confused_) {
                out.push_back(0);
            }
            return;
        }
        // For example 0x94 − 0x80 is 20, this unit.
        const int unit = byte - selectBase;
        if (unit != unitID) {
            // Selecting another unit deselects this one but leaves confused_ as it was.
            selected_ = false;
            transcript_.push_back("select " + std::to_string(unit));
            return;
        }
        // The unit stays unselected and confused, and 0 is answered in place of the echo.
        if (zeroSelections_ > 0) {
            --zeroSelections_;
            confused_ = true;
            selected_ = false;
            transcript_.push_back("select 20 answered 0");
            out.push_back(0);
            return;
        }
        confused_ = false;
        selected_ = true;
        transcript_.push_back("select 20");
        // A selection taken is answered with the select byte itself.
        out.push_back(byte);
        return;
    }
    if (!selected_) {
        return;
    }
    // A line feed restarts a buffered command even in the middle of one, dropping the text so far.
    if (byte == lineFeed) {
        inBufferedCommand_ = true;
        line_.clear();
        replyRemainder_.clear();
        transcript_.push_back("buffer check");
        out.push_back(bufferHeldBusy_ ? bufferBusy : bufferCleared);
        return;
    }
    // Every byte up to and including the carriage return is echoed. Text past 64 bytes is echoed
    // but not kept, so only the first 64 characters run.
    if (inBufferedCommand_) {
        out.push_back(byte);
        if (byte == carriageReturn) {
            inBufferedCommand_ = false;
            transcript_.push_back("buffered " + line_);
            runBufferedCommand(line_);
            line_.clear();
        } else if (line_.size() < longestCommand) {
            line_.push_back(static_cast<char>(byte));
        }
        return;
    }
    if (byte == acknowledge) {
        // An acknowledge with nothing left to send is dropped without an answer.
        if (!replyRemainder_.empty()) {
            out.push_back(replyRemainder_.front());
            replyRemainder_.pop_front();
        }
        return;
    }
    // Any other byte, whatever its value, is taken as an immediate command.
    startImmediateReply(byte, out);
}

void SimulatedGilsonController::startImmediateReply(std::uint8_t command, std::vector<std::uint8_t>& out) {
    // A new immediate command drops what is left of the previous reply, even when it is answered
    // busy.
    replyRemainder_.clear();
    const std::string letter(1, static_cast<char>(command));
    // Busy answers use up the busy count but leave the scripted replies queued.
    if (busyImmediates_ > 0) {
        --busyImmediates_;
        transcript_.push_back("busy " + letter);
        out.push_back(busyReply);
        return;
    }
    transcript_.push_back("immediate " + letter);
    std::vector<std::uint8_t> bytes;
    // A scripted reply is used whatever the command letter, so even a letter without its own reply
    // uses one up.
    if (!scriptedReplies_.empty()) {
        bytes = std::move(scriptedReplies_.front());
        scriptedReplies_.pop_front();
    } else {
        const std::string text = immediateReply(static_cast<char>(command));
        bytes.assign(text.begin(), text.end());
        if (!bytes.empty()) {
            bytes.back() |= lastByteFlag;
        }
    }
    if (bytes.empty()) {
        return;
    }
    // The first byte goes out now and the rest one per acknowledge. For example "PPR" sends 'P',
    // then 'P', then 'R' | 0x80 on two acknowledges.
    out.push_back(bytes.front());
    replyRemainder_.assign(bytes.begin() + 1, bytes.end());
}

std::string SimulatedGilsonController::immediateReply(char command) {
    switch (command) {
    case 'X': {
        const AxisStatus x = world_->axis(WorldAxis::x);
        const AxisStatus y = world_->axis(WorldAxis::y);
        noteReportedPosition(0, x.position, x.at);
        noteReportedPosition(1, y.position, x.at);
        return millimetres(x.position / 1000.0) + "/" + millimetres(y.position / 1000.0);
    }
    case 'Z': {
        const AxisStatus z = world_->axis(WorldAxis::z);
        noteReportedPosition(2, z.position, z.at);
        // Offsets world Z so that the home switch reads 100 mm: with the switch at 50000 µm, zBase
        // is 50000 and z = 50000 reads (50000 + 50000) / 1000 = "100.000".
        const double zBase = zAtHomeSwitch * 1000.0 - world_->homeSwitches().z;
        return millimetres((z.position + zBase) / 1000.0);
    }
    case 'M':
        // Three characters in the order X, Y, Z, with no reply bytes added.
        return {axisState(WorldAxis::x), axisState(WorldAxis::y), axisState(WorldAxis::z)};
    default:
        return {};
    }
}

char SimulatedGilsonController::axisState(WorldAxis axis) const {
    const AxisStatus status = world_->axis(axis);
    // A faulted axis reads 'E' even while moving, and a moving one 'R' before its homed state is
    // looked at.
    if (status.faulted) {
        return 'E';
    }
    if (status.moving) {
        return 'R';
    }
    return status.homed ? 'P' : 'U';
}

// ---- Buffered commands -------------------------------------------------------------------

void SimulatedGilsonController::runBufferedCommand(const std::string& text) {
    // "H" and "e" must match exactly, while the moves and settings match by their first letter.
    // Anything else does nothing.
    if (text == "H") {
        world_->home();
    } else if (text == "e") {
        for (const WorldAxis axis : worldAxes) {
            world_->clearFault(axis);
        }
    } else if (text.starts_with("X")) {
        moveXY(text);
    } else if (text.starts_with("Z")) {
        moveZ(text);
    } else if (text.starts_with("@")) {
        recordSetting(text);
    }
}

// The result is not used by runBufferedCommand, so bad text simply moves nothing. "X10:5/20:5"
// moves X to 10000 µm and Y to 20000 µm, both at 5000 µm/s, in one moveAxes call.
bool SimulatedGilsonController::moveXY(const std::string& text) {
    const std::string_view body = std::string_view(text).substr(1);
    const std::size_t slash = body.find('/');
    if (slash == std::string_view::npos) {
        return false;
    }
    const auto x = targetAndSpeed(body.substr(0, slash));
    const auto y = targetAndSpeed(body.substr(slash + 1));
    if (!x || !y) {
        return false;
    }
    // Refusals (a faulted or unhomed axis, a speed of 0) show in the axis states.
    return world_->moveAxes({{WorldAxis::x, x->first * 1000.0, x->second * 1000.0, acceleration(WorldAxis::x)},
                             {WorldAxis::y, y->first * 1000.0, y->second * 1000.0, acceleration(WorldAxis::y)}}) ==
           InstrumentWorld::MoveResult::started;
}

bool SimulatedGilsonController::moveZ(const std::string& text) {
    const auto z = targetAndSpeed(std::string_view(text).substr(1));
    if (!z) {
        return false;
    }
    const double zBase = zAtHomeSwitch * 1000.0 - world_->homeSwitches().z;
    // Inverts the Z reading: world z = mm × 1000 − zBase, so "Z100:5" goes to the home switch's
    // height.
    return world_->moveAxis({WorldAxis::z, z->first * 1000.0 - zBase, z->second * 1000.0,
                             acceleration(WorldAxis::z)}) == InstrumentWorld::MoveResult::started;
}

void SimulatedGilsonController::recordSetting(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        return;
    }
    int setting = 0;
    std::int64_t value = 0;
    // "@13=300000" gives setting 13 and value 300000. An empty name ("@=5") or trailing text is
    // refused, a leading '-' is accepted, and a repeated setting keeps the last value.
    const std::string_view name = std::string_view(text).substr(1, equals - 1);
    const std::string_view digits = std::string_view(text).substr(equals + 1);
    const auto nameResult = std::from_chars(name.data(), name.data() + name.size(), setting);
    const auto valueResult = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (name.empty() || digits.empty() || nameResult.ec != std::errc() || valueResult.ec != std::errc() ||
        nameResult.ptr != name.data() + name.size() || valueResult.ptr != digits.data() + digits.size()) {
        return;
    }
    settings_[setting] = value;
}

double SimulatedGilsonController::acceleration(WorldAxis axis) const {
    // @13, @14, @15: three times the acceleration in µm/s².
    const auto found = settings_.find(13 + static_cast<int>(axis));
    if (found == settings_.end() || found->second <= 0) {
        return defaultAcceleration;
    }
    return static_cast<double>(found->second) / 3.0;
}

} // namespace Simulators
