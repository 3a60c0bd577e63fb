/*
 * Models one USB serial adapter: vendor control requests update each interface's line settings,
 * latency timer, bit mode and EEPROM, and bytes cross a simulated serial line in both directions,
 * timed by the bus's line clock. A peer pushes bytes through the nested Port, which stamps each
 * byte with the line time its last bit reaches the adapter. dataPacketDue and takeArrivedBytes
 * then decide when those bytes leave, and in what packets, each led by two status bytes;
 * sendToPeer books the other direction of the line. All mutable state is guarded by the BusCore
 * mutex shared with the bus. The public accessors other than the EEPROM ones lock it themselves,
 * while control, sendToPeer and the static packet helpers expect the caller to hold it.
 */
#include "simulators/usb/SimulatedAdapter.hpp"

#include <algorithm>
#include <utility>

#include <libusb.h>

namespace Simulators {

namespace {

// Bit 7 of a request type marks a device-to-host request; answer() fills the data buffer only for
// those.
constexpr std::uint8_t directionIn = 0x80;
// ORed into the first status byte of every packet and of the modem-status answer, so that byte is
// never bare status.
constexpr std::uint8_t modemStatusReservedBit = 0x01;

// Compares only the high byte of bcdDevice, e.g. 0x0700 gives 0x07, which matches a list holding
// 0x07.
bool revisionIn(std::uint16_t bcdDevice, std::initializer_list<unsigned> revisions) {
    return std::find(revisions.begin(), revisions.end(), static_cast<unsigned>(bcdDevice >> 8)) !=
           revisions.end();
}

} // namespace

// The endpoint a peer uses to send bytes towards the host. It holds a reference to its adapter,
// and each one is owned by the Interface it serves.
class SimulatedAdapter::Port final : public SimulatedSerialPort {
public:
    Port(SimulatedAdapter& adapter, int interface) : adapter_(adapter), interface_(interface) {}

    // Bytes sent after unplug are dropped silently. Example: if byteDuration gives 100 µs, now is
    // 1.00 ms and the line is busy until 1.05 ms, three bytes get arrivals 1.15, 1.25 and 1.35 ms,
    // and the line is next free at 1.35 ms.
    void send(std::span<const std::uint8_t> bytes) override {
        {
            std::lock_guard guard(adapter_.core_->mutex);
            if (!adapter_.plugged_) {
                return;
            }
            // The bytes leave the peer one after the other, once the line
            // is free, each taking its time on the wire.
            auto& state = adapter_.interfaceAt(interface_);
            const std::chrono::nanoseconds perByte = byteDuration(state.settings);
            // Taking the later of now and toHostLineFree makes new bytes queue behind those still
            // on the wire, so arrivals stays sorted; takeArrivedBytes relies on this for its
            // binary search.
            std::chrono::nanoseconds arrival = std::max(adapter_.core_->clock->now(), state.toHostLineFree);
            for (const std::uint8_t byte : bytes) {
                arrival += perByte;
                state.toHost.push_back(byte);
                state.arrivals.push_back(arrival);
            }
            state.toHostLineFree = arrival;
        }
        // Notified after the lock is released; this wakes the event thread so it recomputes when a
        // packet is due.
        adapter_.core_->changed.notify_all();
    }

    // Takes the core mutex through lineSettings, so it must not be called while that mutex is
    // held, or the thread deadlocks on the non-recursive std::mutex.
    SerialLineSettings lineSettings() const override { return adapter_.lineSettings(interface_); }

private:
    SimulatedAdapter& adapter_;
    int interface_;
};

// eeprom_ is sized from description_.eepromWords, the member, which is already initialised because
// it is declared before eeprom_; the moved-from parameter is empty by then.
SimulatedAdapter::SimulatedAdapter(std::shared_ptr<BusCore> core, AdapterDescription description,
                                   std::uint8_t busNumber, std::uint8_t deviceAddress)
    : core_(std::move(core)), description_(std::move(description)), busNumber_(busNumber),
      deviceAddress_(deviceAddress), eeprom_(description_.eepromWords) {
    eeprom_.load(description_.eepromImage);
    // An interface count below 1 still yields one interface, matching the single interface
    // getConfigDescriptor reports in that case.
    interfaces_.resize(static_cast<std::size_t>(std::max(1, description_.interfaceCount)));
    for (std::size_t i = 0; i < interfaces_.size(); ++i) {
        // Each Port refers back to this adapter; the adapter cannot be copied, so that reference
        // stays valid.
        interfaces_[i].port = std::make_unique<Port>(*this, static_cast<int>(i));
    }
}

SimulatedAdapter::~SimulatedAdapter() = default;

std::chrono::nanoseconds SimulatedAdapter::sendToPeer(int interface, std::size_t count) {
    auto& state = interfaceAt(interface);
    const std::chrono::nanoseconds start = std::max(core_->clock->now(), state.toPeerLineFree);
    state.toPeerLineFree = start + byteDuration(state.settings) * static_cast<std::int64_t>(count);
    return state.toPeerLineFree;
}

// The tick count is a ceiling division, floored at 1. Example: lastDataPacket 0 and latency 16 ms;
// a first arrival at 20 ms gives 2 ticks, due at 32 ms; an arrival at 5 ms or at exactly 16 ms
// gives 1 tick, due at 16 ms.
std::optional<std::chrono::nanoseconds> SimulatedAdapter::dataPacketDue(const Interface& state,
                                                                       std::size_t packetSize,
                                                                       std::chrono::nanoseconds latency) {
    if (state.arrivals.empty()) {
        return std::nullopt;
    }
    const std::chrono::nanoseconds first = state.arrivals.front();
    const std::int64_t ticks = std::max<std::int64_t>(
        1, (first - state.lastDataPacket + latency - std::chrono::nanoseconds(1)) / latency);
    std::chrono::nanoseconds due = state.lastDataPacket + latency * ticks;
    // Two bytes of each packet are status, so 64-byte packets carry 62 data bytes. Once 62 bytes
    // are queued, the packet is due when the 62nd arrives, if that is earlier than the timer tick.
    const std::size_t payload = packetSize - 2;
    if (state.arrivals.size() >= payload) {
        due = std::min(due, state.arrivals[payload - 1]);
    }
    return due;
}

// Example: packetSize 64, capacity 512, 130 bytes arrived, timer not expired. Two full packets
// take 124 bytes and the short third one waits, so content holds 128 bytes and 6 bytes remain.
// With the timer expired, a third packet of 2 + 6 bytes follows and ends the transfer. A packet is
// added only while a whole packetSize still fits in the capacity.
void SimulatedAdapter::takeArrivedBytes(Interface& state, std::size_t packetSize, std::size_t capacity,
                                        std::chrono::nanoseconds lineNow, bool latencyExpired,
                                        std::vector<std::uint8_t>& content) {
    // Same status byte as status-only packets, reserved bit included.
    const std::uint8_t status0 = static_cast<std::uint8_t>(state.modemStatus | modemStatusReservedBit);
    // Counts the bytes whose arrival time is at or before lineNow; this needs arrivals sorted
    // ascending.
    const std::size_t arrived = static_cast<std::size_t>(
        std::upper_bound(state.arrivals.begin(), state.arrivals.end(), lineNow) - state.arrivals.begin());
    std::size_t taken = 0;
    while (taken < arrived && content.size() + packetSize <= capacity) {
        const std::size_t payload = std::min(packetSize - 2, arrived - taken);
        // Behind whole packets, the bytes of a part packet wait for the
        // latency timer, as in the adapter itself.
        if (payload < packetSize - 2 && taken > 0 && !latencyExpired) {
            break;
        }
        content.push_back(status0);
        content.push_back(state.lineStatus);
        const auto from = state.toHost.begin() + static_cast<std::ptrdiff_t>(taken);
        content.insert(content.end(), from, from + static_cast<std::ptrdiff_t>(payload));
        taken += payload;
        if (payload < packetSize - 2) {
            break; // a short packet ends the transfer
        }
    }
    // toHost and arrivals are erased by the same count so the two deques stay parallel, byte for
    // arrival time.
    state.toHost.erase(state.toHost.begin(), state.toHost.begin() + static_cast<std::ptrdiff_t>(taken));
    state.arrivals.erase(state.arrivals.begin(), state.arrivals.begin() + static_cast<std::ptrdiff_t>(taken));
}

// Clears both deques together to keep them parallel.
void SimulatedAdapter::purgeToHost(Interface& state) {
    state.toHost.clear();
    state.arrivals.clear();
}

// at() throws std::out_of_range for an index outside the interfaces; control avoids that through
// interfaceForPortIndex, which clamps.
SimulatedAdapter::Interface& SimulatedAdapter::interfaceAt(int interface) {
    return interfaces_.at(static_cast<std::size_t>(interface));
}

const SimulatedAdapter::Interface& SimulatedAdapter::interfaceAt(int interface) const {
    return interfaces_.at(static_cast<std::size_t>(interface));
}

// Revision 0x02 qualifies only when the description has no serial number; other revisions must be
// in the list. The result decides whether requests 9 and 10 are answered and is passed to
// decodeBaudRate.
bool SimulatedAdapter::bmOrLater() const {
    if ((description_.bcdDevice >> 8) == 0x02) {
        return !description_.hasSerialNumber;
    }
    return revisionIn(description_.bcdDevice, {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x10});
}

// Port index 1 is interface A; 0 also means the first interface.
int SimulatedAdapter::interfaceForPortIndex(std::uint16_t portIndex) const {
    // Only the low byte counts. Examples: 0 and 1 give interface 0, 2 gives 1, and 4 on a
    // two-interface adapter is clamped to 1. Case 2 reads its flow mode from the high byte that is
    // ignored here.
    const int port = portIndex & 0xFF;
    const int interface = port == 0 ? 0 : port - 1;
    return std::min(interface, static_cast<int>(interfaces_.size()) - 1);
}

// With no peer attached, bulk writes to the interface collect in unclaimedWrites.
void SimulatedAdapter::attachPeer(int interface, std::shared_ptr<AdapterPeer> peer) {
    std::lock_guard guard(core_->mutex);
    interfaceAt(interface).peer = std::move(peer);
}

// The lock covers only the lookup; the returned Port lives as long as the adapter.
SimulatedSerialPort& SimulatedAdapter::port(int interface) {
    std::lock_guard guard(core_->mutex);
    return *interfaceAt(interface).port;
}

// An empty entry in injected means a stall, so an empty request becomes a two-byte status-only
// transfer: reserved bit set, and the default line status.
void SimulatedAdapter::injectBulkIn(int interface, std::vector<std::uint8_t> transferContent) {
    {
        std::lock_guard guard(core_->mutex);
        if (transferContent.empty()) {
            transferContent = {0x01, 0x60};
        }
        interfaceAt(interface).injected.push_back(std::move(transferContent));
    }
    core_->changed.notify_all();
}

void SimulatedAdapter::injectStall(int interface) {
    {
        std::lock_guard guard(core_->mutex);
        // An empty vector is the stall marker that collectCompletions turns into
        // LIBUSB_TRANSFER_STALL.
        interfaceAt(interface).injected.emplace_back();
    }
    core_->changed.notify_all();
}

void SimulatedAdapter::setModemStatus(int interface, std::uint8_t modemStatus, std::uint8_t lineStatus) {
    std::lock_guard guard(core_->mutex);
    auto& state = interfaceAt(interface);
    // The low nibble is dropped; the reserved bit is ORed back in when packets are built.
    state.modemStatus = modemStatus & 0xF0;
    state.lineStatus = lineStatus;
}

void SimulatedAdapter::sendFirstQuietPacketEarly(int interface, bool early) {
    std::lock_guard guard(core_->mutex);
    interfaceAt(interface).firstQuietPacketEarly = early;
}

SerialLineSettings SimulatedAdapter::lineSettings(int interface) const {
    std::lock_guard guard(core_->mutex);
    return interfaceAt(interface).settings;
}

std::uint8_t SimulatedAdapter::latencyTimer(int interface) const {
    std::lock_guard guard(core_->mutex);
    return interfaceAt(interface).latency;
}

std::uint16_t SimulatedAdapter::bitMode(int interface) const {
    std::lock_guard guard(core_->mutex);
    return interfaceAt(interface).bitMode;
}

std::vector<ControlRequest> SimulatedAdapter::controlRequests() const {
    std::lock_guard guard(core_->mutex);
    return controlRequests_;
}

void SimulatedAdapter::clearControlRequests() {
    std::lock_guard guard(core_->mutex);
    controlRequests_.clear();
}

std::vector<std::uint8_t> SimulatedAdapter::unclaimedWrites(int interface) const {
    std::lock_guard guard(core_->mutex);
    return interfaceAt(interface).unclaimedWrites;
}

// Wakes bulk writes blocked in bulkTransfer waiting for writes to be accepted.
void SimulatedAdapter::setAcceptsWrites(bool accepts) {
    {
        std::lock_guard guard(core_->mutex);
        acceptsWrites_ = accepts;
    }
    core_->changed.notify_all();
}

int SimulatedAdapter::heldWrites() const {
    std::lock_guard guard(core_->mutex);
    return heldWrites_;
}

void SimulatedAdapter::setControlRequestsFail(bool fail) {
    std::lock_guard guard(core_->mutex);
    controlRequestsFail_ = fail;
}

// Replaces any count still left; it does not add to it.
void SimulatedAdapter::failNextWrites(int count) {
    std::lock_guard guard(core_->mutex);
    writeFailures_ = count;
}

void SimulatedAdapter::failNextSubmissions(int count) {
    std::lock_guard guard(core_->mutex);
    submissionFailures_ = count;
}

int SimulatedAdapter::submissionFailuresLeft() const {
    std::lock_guard guard(core_->mutex);
    return submissionFailures_;
}

std::size_t SimulatedAdapter::bytesTowardsHost(int interface) const {
    std::lock_guard guard(core_->mutex);
    return interfaceAt(interface).toHost.size();
}

// Unlike the other accessors, the EEPROM reads and writes do not take the core mutex.
std::uint16_t SimulatedAdapter::eepromWord(std::size_t offset) const {
    return eeprom_.read(static_cast<std::uint32_t>(offset));
}

void SimulatedAdapter::setEepromWord(std::size_t offset, std::uint16_t word) {
    eeprom_.write(static_cast<std::uint32_t>(offset), word);
}

// The wake-up lets blocked writes and the event loop see the adapter gone at once.
void SimulatedAdapter::unplug() {
    {
        std::lock_guard guard(core_->mutex);
        plugged_ = false;
    }
    core_->changed.notify_all();
}

bool SimulatedAdapter::plugged() const {
    std::lock_guard guard(core_->mutex);
    return plugged_;
}

// The request is recorded before any check, so requests that fail still appear in controlRequests.
// An unplugged adapter is reported before the injected I/O failure.
int SimulatedAdapter::control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                              std::uint16_t index, unsigned char* data, std::uint16_t length,
                              int& changedInterface) {
    changedInterface = -1;
    controlRequests_.push_back({requestType, request, value, index, length});
    if (!plugged_) {
        return LIBUSB_ERROR_NO_DEVICE;
    }
    if (controlRequestsFail_) {
        return LIBUSB_ERROR_IO;
    }
    const bool in = (requestType & directionIn) != 0;
    const bool latencyTimerPresent = bmOrLater();
    // Stalls an OUT request, a null buffer, or a buffer shorter than the answer; otherwise it
    // copies the bytes and returns their count.
    auto answer = [&](std::initializer_list<std::uint8_t> bytes) -> int {
        if (!in || data == nullptr || length < bytes.size()) {
            return LIBUSB_ERROR_PIPE;
        }
        std::copy(bytes.begin(), bytes.end(), data);
        return static_cast<int>(bytes.size());
    };
    switch (request) {
    case 0: { // reset, purge receive, purge transmit
        // Only value 1 drops the bytes waiting for the host; any other value succeeds without
        // changing state.
        if (value == 1) {
            purgeToHost(interfaceAt(interfaceForPortIndex(index)));
        }
        return 0;
    }
    // Example: value 0x0301 selects both lines, turning DTR on and RTS off; 0x0002 selects
    // neither, so nothing changes.
    case 1: { // modem control: high byte selects, low byte sets DTR (bit 0) and RTS (bit 1)
        const int interface = interfaceForPortIndex(index);
        auto& settings = interfaceAt(interface).settings;
        if ((value & 0x0100) != 0) {
            settings.dtr = (value & 0x01) != 0;
        }
        if ((value & 0x0200) != 0) {
            settings.rts = (value & 0x02) != 0;
        }
        changedInterface = interface;
        return 0;
    }
    case 2: { // flow control: mode in the index's high byte
        const int interface = interfaceForPortIndex(index);
        // The flow mode keeps the index's high byte, while its low byte picks the interface.
        interfaceAt(interface).settings.flowControl = static_cast<std::uint16_t>(index & 0xFF00);
        changedInterface = interface;
        return 0;
    }
    case 3: { // baud rate
        // Only the listed revisions take the interface from the index; all others always set
        // interface 0.
        const bool carriesPort = revisionIn(description_.bcdDevice, {0x05, 0x07, 0x08, 0x09, 0x10});
        const int interface = carriesPort ? interfaceForPortIndex(index) : 0;
        const bool twelve = revisionIn(description_.bcdDevice, {0x07, 0x08, 0x09});
        interfaceAt(interface).settings.baudRate =
            decodeBaudRate(value, index, twelve, carriesPort, bmOrLater());
        changedInterface = interface;
        return 0;
    }
    case 4: { // data characteristics
        const int interface = interfaceForPortIndex(index);
        applyDataCharacteristics(interfaceAt(interface).settings, value);
        changedInterface = interface;
        return 0;
    }
    case 5: { // modem status of the interface numbered by the index
        // This request uses the index's low byte directly as the interface number, so 1 means
        // interface 1, unlike interfaceForPortIndex, where 1 means interface 0; it is clamped to
        // the last interface.
        const int interface =
            std::min(static_cast<int>(index & 0xFF), static_cast<int>(interfaces_.size()) - 1);
        const auto& state = interfaceAt(interface);
        return answer({static_cast<std::uint8_t>(state.modemStatus | 0x01), state.lineStatus});
    }
    case 6:
        interfaceAt(interfaceForPortIndex(index)).eventCharacter = value;
        return 0;
    case 7:
        interfaceAt(interfaceForPortIndex(index)).errorCharacter = value;
        return 0;
    case 9:
        // Without a latency timer, both request 9 and request 10 stall.
        if (!latencyTimerPresent) {
            return LIBUSB_ERROR_PIPE;
        }
        // Only the low byte is kept; a stored 0 is treated as 1 ms when the bus schedules packets.
        interfaceAt(interfaceForPortIndex(index)).latency = static_cast<std::uint8_t>(value & 0xFF);
        return 0;
    case 10:
        if (!latencyTimerPresent) {
            return LIBUSB_ERROR_PIPE;
        }
        return answer({interfaceAt(interfaceForPortIndex(index)).latency});
    case 11:
        interfaceAt(interfaceForPortIndex(index)).bitMode = value;
        return 0;
    case 12: // the pins read back as the low byte of the bit-mode value
        return answer({static_cast<std::uint8_t>(interfaceAt(interfaceForPortIndex(index)).bitMode & 0xFF)});
    // EEPROM requests go to the EEPROM model; when it returns no answer, the request stalls.
    case 0x90:
    case 0x91:
    case 0x92:
        return eeprom_.answerControlTransfer(requestType, request, value, index, data, length)
            .value_or(LIBUSB_ERROR_PIPE);
    // Unknown requests stall, request 8 among them.
    default:
        return LIBUSB_ERROR_PIPE;
    }
}

} // namespace Simulators
