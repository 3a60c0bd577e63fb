/*
 * Implements the driver's USB backend over simulated adapters: enumeration, descriptors, handles
 * and interface claims, control and bulk-out transfers that run synchronously, and bulk-in
 * transfers queued in pending_. handleEventsTimeout completes the bulk-in transfers through
 * collectCompletions, where only the oldest live transfer of each interface can take data or
 * status packets. All state sits under the BusCore mutex shared with the adapters, and every
 * change that can make a transfer ready notifies core_->changed so the waiting event thread
 * re-evaluates. Completion callbacks and peer calls run with the mutex released, so they can
 * submit transfers or send bytes back.
 */
#include "simulators/usb/SimulatedUSBBus.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>

namespace Simulators {

using adapterdriver::USBConfigDescriptor;
using adapterdriver::USBDevice;
using adapterdriver::USBDeviceHandle;
using adapterdriver::USBTransfer;
using Clock = std::chrono::steady_clock;

namespace {

// String indices reported in the device descriptor and answered by getStringDescriptorASCII.
constexpr std::uint8_t stringManufacturer = 1;
constexpr std::uint8_t stringProduct = 2;
constexpr std::uint8_t stringSerialNumber = 3;
// Same reserved bit as in the adapter's status packets.
constexpr std::uint8_t modemStatusReservedBit = 0x01;

// The host polls in 1 ms USB frames, so an adapter's status-only packet goes
// out at the first frame start at or after its latency timer runs out. Every
// adapter on the bus then answers in the same frames, and the thread that
// handles events wakes once for all of them.
Clock::time_point onFrameGrid(Clock::time_point time) {
    // Example: 10.3 ms past the clock's epoch rounds up to 11 ms; exactly 10 ms stays put.
    constexpr auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(1));
    const auto intoFrame = time.time_since_epoch() % frame;
    return intoFrame == Clock::duration::zero() ? time : time + (frame - intoFrame);
}

// Each list entry keeps its adapter alive through the shared_ptr, even after unplug.
class SimulatedDevice final : public USBDevice {
public:
    explicit SimulatedDevice(std::shared_ptr<SimulatedAdapter> adapter) : adapter(std::move(adapter)) {}
    std::shared_ptr<SimulatedAdapter> adapter;
};

// id is what an Interface's claimedBy records; 0 there means unclaimed.
class SimulatedHandle final : public USBDeviceHandle {
public:
    SimulatedHandle(std::shared_ptr<SimulatedAdapter> adapter, std::uint64_t id)
        : adapter(std::move(adapter)), id(id) {}
    std::shared_ptr<SimulatedAdapter> adapter;
    std::uint64_t id;
};

class SimulatedTransfer final : public USBTransfer {};

// The static_cast assumes the device came from this bus's getDeviceList.
SimulatedAdapter& adapterOf(USBDevice& device) {
    return *static_cast<SimulatedDevice&>(device).adapter;
}
SimulatedHandle& simulated(USBDeviceHandle& handle) {
    return static_cast<SimulatedHandle&>(handle);
}

// Example: 0x81 and 0x02 map to interface 0, 0x83 and 0x04 to interface 1, matching
// getConfigDescriptor.
int interfaceOfEndpoint(unsigned char endpoint) {
    return ((endpoint & 0x0F) - 1) / 2;
}

// Set while this thread runs completion callbacks.
thread_local bool inCompletionCallback = false;

} // namespace

// With no clock given, line time comes from MachineLineClock.
SimulatedUSBBus::SimulatedUSBBus(std::shared_ptr<LineClock> lineClock)
    : core_(std::make_shared<BusCore>(lineClock ? std::move(lineClock) : std::make_shared<MachineLineClock>())) {}

SimulatedUSBBus::~SimulatedUSBBus() = default;

// Every adapter sits on bus 1 with a rising address. Unplugged adapters stay in adapters_, and
// getDeviceList skips them.
std::shared_ptr<SimulatedAdapter> SimulatedUSBBus::plugIn(AdapterDescription description) {
    std::lock_guard guard(core_->mutex);
    auto adapter = std::make_shared<SimulatedAdapter>(core_, std::move(description), 1, nextAddress_++);
    adapters_.push_back(adapter);
    return adapter;
}

void SimulatedUSBBus::setInitFails(bool fails) {
    std::lock_guard guard(core_->mutex);
    initFails_ = fails;
}

std::size_t SimulatedUSBBus::openHandleCount() const {
    std::lock_guard guard(core_->mutex);
    return openHandles_;
}

SimulatedUSBBus::TransferCounts SimulatedUSBBus::transferCounts() const {
    std::lock_guard guard(core_->mutex);
    return transferCounts_;
}

// Cancelled entries still waiting for handleEventsTimeout are not counted.
std::size_t SimulatedUSBBus::bulkInTransfersWaiting(const SimulatedAdapter& adapter, int interface) const {
    std::lock_guard guard(core_->mutex);
    return static_cast<std::size_t>(std::count_if(pending_.begin(), pending_.end(), [&](const Pending& entry) {
        return entry.adapter.get() == &adapter && entry.interface == interface && !entry.cancelled;
    }));
}

// setInitFails makes init fail with LIBUSB_ERROR_OTHER.
int SimulatedUSBBus::init() {
    std::lock_guard guard(core_->mutex);
    return initFails_ ? LIBUSB_ERROR_OTHER : LIBUSB_SUCCESS;
}

// Nothing to release.
void SimulatedUSBBus::exit() {}

// Called with the mutex held. Cancelled and unplugged entries complete wherever they are queued,
// but only the first live entry per adapter and interface can produce data. nextDue (machine time)
// and nextLineDue (line time) return the earliest pending deadlines, or max when none.
std::vector<SimulatedUSBBus::Completion>
SimulatedUSBBus::collectCompletions(Clock::time_point now, std::chrono::nanoseconds lineNow,
                                    Clock::time_point& nextDue, std::chrono::nanoseconds& nextLineDue) {
    std::vector<Completion> completions;
    nextDue = Clock::time_point::max();
    nextLineDue = std::chrono::nanoseconds::max();
    std::vector<std::pair<const SimulatedAdapter*, int>> busyInterfaces;
    for (auto it = pending_.begin(); it != pending_.end();) {
        Pending& entry = *it;
        SimulatedAdapter& adapter = *entry.adapter;
        Completion completion;
        completion.transfer = entry.transfer;
        bool complete = false;
        const std::pair<const SimulatedAdapter*, int> key{&adapter, entry.interface};
        const bool head =
            std::find(busyInterfaces.begin(), busyInterfaces.end(), key) == busyInterfaces.end();
        if (entry.cancelled) {
            completion.status = LIBUSB_TRANSFER_CANCELLED;
            complete = true;
        } else if (!adapter.plugged_) {
            completion.status = LIBUSB_TRANSFER_NO_DEVICE;
            complete = true;
        } else if (head) {
            auto& state = adapter.interfaceAt(entry.interface);
            const std::size_t packetSize = adapter.description_.maxPacketSize;
            const std::size_t capacity = static_cast<std::size_t>(std::max(entry.transfer->length, 0));
            // A latency timer of 0 counts as 1 ms.
            const auto latency = std::chrono::milliseconds(std::max<int>(state.latency, 1));
            // Injected transfers take precedence over real bytes; their content is cut to the
            // buffer, and an empty entry completes as a stall.
            if (!state.injected.empty()) {
                completion.content = std::move(state.injected.front());
                state.injected.pop_front();
                if (completion.content.empty()) {
                    completion.status = LIBUSB_TRANSFER_STALL;
                } else if (completion.content.size() > capacity) {
                    completion.content.resize(capacity);
                }
                complete = true;
            } else {
                const auto latencyOnLine = std::chrono::nanoseconds(latency);
                const std::optional<std::chrono::nanoseconds> due =
                    SimulatedAdapter::dataPacketDue(state, packetSize, latencyOnLine);
                const bool arrived = !state.arrivals.empty() && state.arrivals.front() <= lineNow;
                // Normally the first frame start after lastPacket plus latency, e.g. 40.2 ms plus
                // 16 ms gives 57 ms. Under the sendFirstQuietPacketEarly fault, the status-only
                // packet right after a data packet is due at once.
                const Clock::time_point quietPacketDue =
                    state.firstQuietPacketEarly && state.lastPacketCarriedBytes
                        ? state.lastPacket
                        : onFrameGrid(state.lastPacket + latency);
                // Needs room for at least the two status bytes. A short packet may follow whole
                // ones only once a latency period has passed on the line since the last data
                // packet.
                if (due && *due <= lineNow && capacity >= 2) {
                    SimulatedAdapter::takeArrivedBytes(state, std::min(packetSize, capacity), capacity, lineNow,
                                                       lineNow >= state.lastDataPacket + latencyOnLine,
                                                       completion.content);
                    // The latency timer restarts in line time, while lastPacket, which paces
                    // status-only packets, is kept in machine time.
                    state.lastDataPacket = lineNow;
                    state.lastPacket = now;
                    state.lastPacketCarriedBytes = true;
                    complete = true;
                } else if (!arrived && now >= quietPacketDue) {
                    // Nothing has reached the adapter yet: a status-only packet.
                    completion.content = {static_cast<std::uint8_t>(state.modemStatus | modemStatusReservedBit),
                                          state.lineStatus};
                    state.lastPacket = now;
                    state.lastPacketCarriedBytes = false;
                    complete = true;
                } else {
                    // Only deadlines still ahead are recorded, for the caller to sleep towards.
                    if (due && *due > lineNow) {
                        nextLineDue = std::min(nextLineDue, *due);
                    }
                    if (!arrived) {
                        nextDue = std::min(nextDue, quietPacketDue);
                    }
                }
            }
            // Marked whether or not this entry completed, so later transfers on the interface wait
            // behind it.
            busyInterfaces.push_back(key);
        }
        if (complete) {
            completions.push_back(std::move(completion));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    return completions;
}

// Returns LIBUSB_SUCCESS even when the timeout passes with nothing completed.
int SimulatedUSBBus::handleEventsTimeout(std::chrono::microseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    std::vector<Completion> completions;
    {
        std::unique_lock guard(core_->mutex);
        while (true) {
            const Clock::time_point now = Clock::now();
            Clock::time_point nextDue;
            std::chrono::nanoseconds nextLineDue;
            completions = collectCompletions(now, core_->clock->now(), nextDue, nextLineDue);
            if (!completions.empty() || now >= deadline) {
                transferCounts_.completed += completions.size();
                break;
            }
            // Sleeps until the earliest of the deadline, a status-packet time, or a line-time due
            // converted to machine time; any notify wakes it early and the loop collects again.
            Clock::time_point wakeAt = std::min(deadline, nextDue);
            if (nextLineDue != std::chrono::nanoseconds::max()) {
                wakeAt = std::min(wakeAt, now + std::chrono::duration_cast<Clock::duration>(
                                                    core_->clock->realTimeUntil(nextLineDue)));
            }
            // A wake time already passed means a deadline fell due meanwhile, so the loop collects
            // again at once.
            if (wakeAt > now) {
                core_->changed.wait_until(guard, wakeAt);
            }
        }
    }
    // The mutex is released here, so callbacks can call submitTransfer, which takes it.
    for (auto& completion : completions) {
        USBTransfer& transfer = *completion.transfer;
        // The copy is limited to the transfer's buffer length; a negative length copies nothing.
        const auto count =
            std::min(completion.content.size(), static_cast<std::size_t>(std::max(transfer.length, 0)));
        if (count > 0) {
            std::memcpy(transfer.buffer, completion.content.data(), count);
        }
        transfer.actualLength = static_cast<int>(count);
        transfer.status = completion.status;
        // The transfer may be freed by its owner once the callback ran.
        if (transfer.callback != nullptr) {
            // Lets submitTransfer count resubmissions from callbacks apart from others.
            inCompletionCallback = true;
            transfer.callback(transfer);
            inCompletionCallback = false;
        }
    }
    return LIBUSB_SUCCESS;
}

// Builds fresh device objects on each call, listing only adapters still plugged in.
int SimulatedUSBBus::getDeviceList(std::vector<std::shared_ptr<USBDevice>>& devices) {
    std::lock_guard guard(core_->mutex);
    devices.clear();
    for (const auto& adapter : adapters_) {
        if (adapter->plugged_) {
            devices.push_back(std::make_shared<SimulatedDevice>(adapter));
        }
    }
    return static_cast<int>(devices.size());
}

int SimulatedUSBBus::getDeviceDescriptor(USBDevice& device, libusb_device_descriptor& descriptor) {
    const AdapterDescription& description = adapterOf(device).description();
    descriptor = libusb_device_descriptor{};
    descriptor.bLength = LIBUSB_DT_DEVICE_SIZE;
    descriptor.bDescriptorType = LIBUSB_DT_DEVICE;
    // Packets above 64 bytes report USB 2.0, otherwise USB 1.1.
    descriptor.bcdUSB = description.maxPacketSize > 64 ? 0x0200 : 0x0110;
    descriptor.bMaxPacketSize0 = 64;
    descriptor.idVendor = description.vendorId;
    descriptor.idProduct = description.productId;
    descriptor.bcdDevice = description.bcdDevice;
    descriptor.iManufacturer = stringManufacturer;
    descriptor.iProduct = stringProduct;
    // Index 0 tells the host there is no serial number string.
    descriptor.iSerialNumber = description.hasSerialNumber ? stringSerialNumber : 0;
    descriptor.bNumConfigurations = 1;
    return LIBUSB_SUCCESS;
}

// Only configuration 0 exists. Interface i gets bulk IN 0x81+2i and bulk OUT 0x02+2i, e.g. 0x83
// and 0x04 for interface 1.
int SimulatedUSBBus::getConfigDescriptor(USBDevice& device, std::uint8_t configIndex,
                                         USBConfigDescriptor& descriptor) {
    if (configIndex != 0) {
        return LIBUSB_ERROR_NOT_FOUND;
    }
    const AdapterDescription& description = adapterOf(device).description();
    descriptor = USBConfigDescriptor{};
    for (int i = 0; i < std::max(1, description.interfaceCount); ++i) {
        adapterdriver::USBInterfaceDescriptor interface;
        interface.bInterfaceNumber = static_cast<std::uint8_t>(i);
        interface.endpoints.push_back(
            {static_cast<std::uint8_t>(0x81 + 2 * i), LIBUSB_TRANSFER_TYPE_BULK, description.maxPacketSize});
        interface.endpoints.push_back(
            {static_cast<std::uint8_t>(0x02 + 2 * i), LIBUSB_TRANSFER_TYPE_BULK, description.maxPacketSize});
        descriptor.interfaces.push_back(std::move(interface));
    }
    return LIBUSB_SUCCESS;
}

std::uint8_t SimulatedUSBBus::getBusNumber(USBDevice& device) {
    return adapterOf(device).busNumber();
}

std::uint8_t SimulatedUSBBus::getDeviceAddress(USBDevice& device) {
    return adapterOf(device).deviceAddress();
}

// The adapter pointer is copied before locking; an unplugged adapter cannot be opened.
int SimulatedUSBBus::open(USBDevice& device, std::unique_ptr<USBDeviceHandle>& handle) {
    auto adapter = static_cast<SimulatedDevice&>(device).adapter;
    std::lock_guard guard(core_->mutex);
    if (!adapter->plugged_) {
        return LIBUSB_ERROR_NO_DEVICE;
    }
    handle = std::make_unique<SimulatedHandle>(std::move(adapter), nextHandleId_++);
    ++openHandles_;
    return LIBUSB_SUCCESS;
}

// Releases every claim held by this handle, even after unplug, and lowers the open count; a null
// handle is ignored.
void SimulatedUSBBus::close(std::unique_ptr<USBDeviceHandle> handle) {
    if (!handle) {
        return;
    }
    auto& simulatedHandle = simulated(*handle);
    std::lock_guard guard(core_->mutex);
    for (auto& interface : simulatedHandle.adapter->interfaces_) {
        if (interface.claimedBy == simulatedHandle.id) {
            interface.claimedBy = 0;
        }
    }
    --openHandles_;
}

// No kernel driver is simulated, so this always succeeds.
int SimulatedUSBBus::setAutoDetachKernelDriver(USBDeviceHandle& /*handle*/, bool /*enable*/) {
    return LIBUSB_SUCCESS;
}

// The same handle may claim an interface again; another handle's claim gives LIBUSB_ERROR_BUSY.
int SimulatedUSBBus::claimInterface(USBDeviceHandle& handle, int interfaceNumber) {
    auto& simulatedHandle = simulated(handle);
    std::lock_guard guard(core_->mutex);
    SimulatedAdapter& adapter = *simulatedHandle.adapter;
    if (!adapter.plugged_) {
        return LIBUSB_ERROR_NO_DEVICE;
    }
    if (interfaceNumber < 0 || static_cast<std::size_t>(interfaceNumber) >= adapter.interfaces_.size()) {
        return LIBUSB_ERROR_NOT_FOUND;
    }
    auto& interface = adapter.interfaceAt(interfaceNumber);
    if (interface.claimedBy != 0 && interface.claimedBy != simulatedHandle.id) {
        return LIBUSB_ERROR_BUSY;
    }
    interface.claimedBy = simulatedHandle.id;
    return LIBUSB_SUCCESS;
}

// The claim is cleared even after unplug, but then LIBUSB_ERROR_NO_DEVICE is reported.
int SimulatedUSBBus::releaseInterface(USBDeviceHandle& handle, int interfaceNumber) {
    auto& simulatedHandle = simulated(handle);
    std::lock_guard guard(core_->mutex);
    SimulatedAdapter& adapter = *simulatedHandle.adapter;
    if (interfaceNumber < 0 || static_cast<std::size_t>(interfaceNumber) >= adapter.interfaces_.size() ||
        adapter.interfaceAt(interfaceNumber).claimedBy != simulatedHandle.id) {
        return LIBUSB_ERROR_NOT_FOUND;
    }
    adapter.interfaceAt(interfaceNumber).claimedBy = 0;
    return adapter.plugged_ ? LIBUSB_SUCCESS : LIBUSB_ERROR_NO_DEVICE;
}

int SimulatedUSBBus::getStringDescriptorASCII(USBDeviceHandle& handle, std::uint8_t index,
                                              unsigned char* data, int length) {
    auto& simulatedHandle = simulated(handle);
    std::lock_guard guard(core_->mutex);
    const SimulatedAdapter& adapter = *simulatedHandle.adapter;
    if (!adapter.plugged_) {
        return LIBUSB_ERROR_NO_DEVICE;
    }
    const AdapterDescription& description = adapter.description();
    const std::string* text = nullptr;
    if (index == stringManufacturer) {
        text = &description.manufacturer;
    } else if (index == stringProduct) {
        text = &description.product;
    } else if (index == stringSerialNumber && description.hasSerialNumber) {
        text = &description.serialNumber;
    }
    if (text == nullptr) {
        return LIBUSB_ERROR_PIPE;
    }
    if (length <= 0) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    // At most length-1 characters are copied and NUL-terminated. Example: length 8 and a
    // 12-character product string copies 7 and returns 7.
    const std::size_t count = std::min(text->size(), static_cast<std::size_t>(length - 1));
    std::memcpy(data, text->data(), count);
    data[count] = 0;
    return static_cast<int>(count);
}

// The timeout is ignored. The adapter answers under the lock, waiters are notified even on
// failure, and the peer learns of changed settings after the lock is released.
int SimulatedUSBBus::controlTransfer(USBDeviceHandle& handle, std::uint8_t requestType, std::uint8_t request,
                                     std::uint16_t value, std::uint16_t index, unsigned char* data,
                                     std::uint16_t length, unsigned int /*timeoutMilliseconds*/) {
    auto& simulatedHandle = simulated(handle);
    SimulatedAdapter& adapter = *simulatedHandle.adapter;
    int changedInterface = -1;
    int result = 0;
    std::shared_ptr<AdapterPeer> peer;
    SerialLineSettings settings;
    SimulatedSerialPort* port = nullptr;
    {
        std::lock_guard guard(core_->mutex);
        result = adapter.control(requestType, request, value, index, data, length, changedInterface);
        if (changedInterface >= 0) {
            auto& interface = adapter.interfaceAt(changedInterface);
            peer = interface.peer;
            settings = interface.settings;
            port = interface.port.get();
        }
    }
    core_->changed.notify_all();
    if (peer) {
        // Outside the lock, so the peer can reply through port.send, which takes the mutex.
        peer->lineSettingsChanged(settings, *port);
    }
    return result;
}

// Only OUT endpoints are handled. An injected write failure comes before any waiting; otherwise
// the write blocks while writes are refused, forever when the timeout is 0, and heldWrites counts
// the writes waiting.
int SimulatedUSBBus::bulkTransfer(USBDeviceHandle& handle, unsigned char endpoint, unsigned char* data,
                                  int length, int* transferred, unsigned int timeoutMilliseconds) {
    if (transferred != nullptr) {
        *transferred = 0;
    }
    if ((endpoint & 0x80) != 0) {
        return LIBUSB_ERROR_NOT_SUPPORTED; // the driver reads asynchronously only
    }
    auto& simulatedHandle = simulated(handle);
    SimulatedAdapter& adapter = *simulatedHandle.adapter;
    const int interfaceNumber = interfaceOfEndpoint(endpoint);
    std::shared_ptr<AdapterPeer> peer;
    SimulatedSerialPort* port = nullptr;
    std::optional<std::chrono::nanoseconds> crossed;
    {
        std::unique_lock guard(core_->mutex);
        if (interfaceNumber < 0 || static_cast<std::size_t>(interfaceNumber) >= adapter.interfaces_.size()) {
            return LIBUSB_ERROR_PIPE;
        }
        if (adapter.plugged_ && adapter.writeFailures_ > 0) {
            --adapter.writeFailures_;
            return LIBUSB_ERROR_TIMEOUT;
        }
        auto ready = [&] { return !adapter.plugged_ || adapter.acceptsWrites_; };
        ++adapter.heldWrites_;
        bool taken = true;
        if (timeoutMilliseconds == 0) {
            core_->changed.wait(guard, ready);
        } else {
            taken = core_->changed.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds), ready);
        }
        --adapter.heldWrites_;
        if (!taken) {
            return LIBUSB_ERROR_TIMEOUT;
        }
        if (!adapter.plugged_) {
            return LIBUSB_ERROR_NO_DEVICE;
        }
        auto& interface = adapter.interfaceAt(interfaceNumber);
        peer = interface.peer;
        port = interface.port.get();
        // Writes to an interface without a peer are kept for unclaimedWrites.
        if (!peer && length > 0) {
            interface.unclaimedWrites.insert(interface.unclaimedWrites.end(), data, data + length);
        }
        if (peer && length > 0) {
            crossed = adapter.sendToPeer(interfaceNumber, static_cast<std::size_t>(length));
        }
    }
    // The peer hears the bytes once they have crossed the line.
    if (crossed) {
        // Blocks the caller, with the lock released, for the real time until the last byte crosses
        // the line.
        std::this_thread::sleep_for(core_->clock->realTimeUntil(*crossed));
    }
    // A successful write always reports its whole length as transferred.
    if (transferred != nullptr) {
        *transferred = std::max(length, 0);
    }
    if (peer && length > 0) {
        // Outside the lock, so the peer can answer through port.send.
        peer->receive(std::span<const std::uint8_t>(data, static_cast<std::size_t>(length)), *port);
    }
    return LIBUSB_SUCCESS;
}

std::unique_ptr<USBTransfer> SimulatedUSBBus::allocTransfer() {
    return std::make_unique<SimulatedTransfer>();
}

// Checks run in this order: null handle, unplugged, injected failure, then an IN endpoint on an
// existing interface. An injected failure is therefore used up even by a submission that would
// have been invalid.
int SimulatedUSBBus::submitTransfer(USBTransfer& transfer) {
    if (transfer.deviceHandle == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    auto& simulatedHandle = simulated(*transfer.deviceHandle);
    bool queuedBehindAnother = false;
    {
        std::lock_guard guard(core_->mutex);
        if (!simulatedHandle.adapter->plugged_) {
            return LIBUSB_ERROR_NO_DEVICE;
        }
        if (simulatedHandle.adapter->submissionFailures_ > 0) {
            --simulatedHandle.adapter->submissionFailures_;
            return LIBUSB_ERROR_OTHER;
        }
        const int interface = interfaceOfEndpoint(transfer.endpoint);
        if ((transfer.endpoint & 0x80) == 0 || interface < 0 ||
            static_cast<std::size_t>(interface) >= simulatedHandle.adapter->interfaces_.size()) {
            return LIBUSB_ERROR_INVALID_PARAM;
        }
        queuedBehindAnother = std::any_of(pending_.begin(), pending_.end(), [&](const Pending& entry) {
            return !entry.cancelled && entry.adapter == simulatedHandle.adapter && entry.interface == interface;
        });
        // Only a pointer to the transfer is kept; the transfer must stay alive until its callback
        // has run.
        pending_.push_back({&transfer, simulatedHandle.adapter, interface, false});
        ++(inCompletionCallback ? transferCounts_.submittedFromCallbacks : transferCounts_.submittedElsewhere);
    }
    // A transfer queued behind another one of its endpoint cannot complete
    // before that one, which the event thread already waits for: as on a
    // real bus, handing a transfer back costs that thread no wake-up.
    if (!queuedBehindAnother) {
        core_->changed.notify_all();
    }
    return LIBUSB_SUCCESS;
}

// Only marks the entry; collectCompletions completes it as cancelled on the next event pass. A
// second cancel returns LIBUSB_ERROR_NOT_FOUND.
int SimulatedUSBBus::cancelTransfer(USBTransfer& transfer) {
    {
        std::lock_guard guard(core_->mutex);
        const auto it = std::find_if(pending_.begin(), pending_.end(),
                                     [&](const Pending& entry) { return entry.transfer == &transfer; });
        if (it == pending_.end() || it->cancelled) {
            return LIBUSB_ERROR_NOT_FOUND;
        }
        it->cancelled = true;
    }
    core_->changed.notify_all();
    return LIBUSB_SUCCESS;
}

// No halt state is simulated; only unplug is reported.
int SimulatedUSBBus::clearHalt(USBDeviceHandle& handle, unsigned char /*endpoint*/) {
    std::lock_guard guard(core_->mutex);
    return simulated(handle).adapter->plugged_ ? LIBUSB_SUCCESS : LIBUSB_ERROR_NO_DEVICE;
}

// Leaves settings and queued bytes untouched; only unplug is reported.
int SimulatedUSBBus::resetDevice(USBDeviceHandle& handle) {
    std::lock_guard guard(core_->mutex);
    return simulated(handle).adapter->plugged_ ? LIBUSB_SUCCESS : LIBUSB_ERROR_NO_DEVICE;
}

} // namespace Simulators
