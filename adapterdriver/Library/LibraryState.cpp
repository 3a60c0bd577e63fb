/*
 * Holds the process-wide library object: the USB backend, a background thread that pumps the
 * backend's events, and the registry that maps handle values to device records. ensureStarted
 * starts the event loop when it is first needed, and shutDown stops it. setBackend swaps the
 * backend only while no record is registered, and stops the loop first. lock_ guards starting,
 * stopping and swapping; registryMutex_ guards the map and the backend pointer.
 */
#include "adapterdriver/Library/LibraryState.hpp"

#include <chrono>

#include <pthread.h>

#include "adapterdriver/Device/DeviceExtension.hpp"
#include "adapterdriver/Device/DeviceLifecycle.hpp"
#include "adapterdriver/Library/DeviceTable.hpp"
#include "adapterdriver/USB/BackendSelection.hpp"
#include "adapterdriver/USB/LibusbBackend.hpp"

namespace adapterdriver {

namespace {
// One pass of the event loop waits at most this long, which bounds how soon the loop sees running_
// cleared and lets shutDown's join return.
constexpr std::chrono::microseconds eventSlice{100000};
} // namespace

Library& Library::instance() {
    // Started lazily by the first call that needs the library, shut down by
    // the destructor at exit once the handles still open are closed.
    static Library library;
    return library;
}

Library::Library() : backend_(makeLibusbBackend()) {}

Library::~Library() {
    // Closes from a snapshot of the records, so registryMutex_ is not held while each device
    // closes.
    for (const auto& record : records()) {
        closeDevice(record->handle);
    }
    std::lock_guard guard(lock_);
    shutDown();
    // The table library is never kept loaded between calls, so there is
    // nothing to unload here (and its state may already be destroyed).
}

bool Library::ensureStarted() {
    if (started_) {
        return true;
    }
    if (backend_->init() != LIBUSB_SUCCESS) {
        return false;
    }
    running_ = true;
    try {
        // The thread holds its own shared_ptr copy of the backend, which keeps that backend alive
        // for as long as the loop runs.
        eventThread_ = std::thread([this, backend = backend_] {
            ::pthread_setname_np(::pthread_self(), "usb-events");
            while (running_.load()) {
                backend->handleEventsTimeout(eventSlice);
            }
        });
    } catch (const std::system_error&) {
        // If the thread cannot be created, the backend is exited again and started_ stays false,
        // so a later call tries again.
        running_ = false;
        backend_->exit();
        return false;
    }
    started_ = true;
    probeAcceptanceFunction();
    forgetAcceptanceFunction();
    return true;
}

void Library::shutDown() {
    if (!started_) {
        return;
    }
    running_ = false;
    if (eventThread_.joinable()) {
        eventThread_.join();
    }
    backend_->exit();
    started_ = false;
}

std::shared_ptr<USBBackend> Library::backend() {
    std::lock_guard guard(registryMutex_);
    return backend_;
}

bool Library::setBackend(std::shared_ptr<USBBackend> backend) {
    std::lock_guard guard(lock_);
    {
        std::lock_guard registryGuard(registryMutex_);
        // Refused while any handle is registered, because those records were opened on the current
        // backend.
        if (!records_.empty()) {
            return false;
        }
    }
    shutDown();
    std::lock_guard registryGuard(registryMutex_);
    // A null argument restores the default libusb backend.
    backend_ = backend ? std::move(backend) : makeLibusbBackend();
    return true;
}

AD_HANDLE Library::add(std::shared_ptr<DeviceExtension> record) {
    std::lock_guard guard(registryMutex_);
    const std::uintptr_t value = nextHandle_;
    // Each new handle value is 0x10 above the one before, so handles v, v+0x10 and v+0x20 go to
    // three successive records.
    nextHandle_ += 0x10;
    record->handle = reinterpret_cast<AD_HANDLE>(value);
    record->info.ftHandle = record->handle;
    records_.emplace(value, std::move(record));
    return reinterpret_cast<AD_HANDLE>(value);
}

std::shared_ptr<DeviceExtension> Library::find(AD_HANDLE handle) {
    std::lock_guard guard(registryMutex_);
    const auto it = records_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == records_.end() ? nullptr : it->second;
}

std::shared_ptr<DeviceExtension> Library::remove(AD_HANDLE handle) {
    std::lock_guard guard(registryMutex_);
    const auto it = records_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == records_.end()) {
        // An unknown or already removed handle gives null.
        return nullptr;
    }
    auto record = std::move(it->second);
    records_.erase(it);
    return record;
}

std::vector<std::shared_ptr<DeviceExtension>> Library::records() {
    std::lock_guard guard(registryMutex_);
    std::vector<std::shared_ptr<DeviceExtension>> result;
    result.reserve(records_.size());
    for (const auto& [value, record] : records_) {
        result.push_back(record);
    }
    return result;
}

bool setUSBBackend(std::shared_ptr<USBBackend> backend) {
    return Library::instance().setBackend(std::move(backend));
}

std::shared_ptr<USBBackend> currentUSBBackend() {
    return Library::instance().backend();
}

} // namespace adapterdriver
