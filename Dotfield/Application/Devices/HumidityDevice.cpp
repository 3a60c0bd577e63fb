/*
 * Brings up the humidity sensor on a thread of its own, then runs the humidity control loop on
 * that thread until it is told to stop. connect starts the thread. bringUp connects the sensor,
 * builds the loop and hands it to the main thread, which also gives it the relay from
 * relaySource_. relayConnected and relayDropped keep the loop's relay in step afterwards.
 * reconnect swaps the sensor handle in place, or ends the loop when no sensor answers. stopLoop,
 * reached from release, the destructor or a failed reconnect, stops the loop, joins the thread and
 * releases the sensor.
 */
#include "Dotfield/Application/Devices/HumidityDevice.hpp"

#include <string>
#include <utility>

#include "Dotfield/Application/Devices/MainThreadWait.hpp"
#include "Dotfield/Application/Humidity/HumidityPollingLoop.hpp"
#include "Dotfield/Application/RecoveryAlerts.hpp"
#include "Dotfield/Instrument/Errors/HumiditySensorError.hpp"
#include "Dotfield/Instrument/Humidity/HumiditySensor.hpp"
#include "Dotfield/Platform/Log.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/ThreadName.hpp"

namespace Dotfield {

namespace {

// Tells a sensor failure from any other failure the loop reports, such as one from its relay. The
// two cases are logged differently.
bool isSensorFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HumiditySensorError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

HumidityDevice::HumidityDevice(std::shared_ptr<DeviceContext> context) : context_(std::move(context)) {}

// A second call after release() finds no thread and no loop, so it does nothing.
HumidityDevice::~HumidityDevice() {
    stopLoop();
}

void HumidityDevice::setRelaySource(std::function<std::shared_ptr<Relay>()> relay) {
    relaySource_ = std::move(relay);
}

// Before bringUp hands the loop over, loop_ is null and this does nothing. The relay is then
// picked up from relaySource_ instead.
void HumidityDevice::relayConnected(const std::shared_ptr<Relay>& relay) {
    if (loop_ && !loop_->relay()) {
        loop_->setRelay(relay);
    }
}

void HumidityDevice::relayDropped(const std::shared_ptr<Relay>& relay) {
    // The humidity control must not keep switching a relay without a link.
    if (loop_ && loop_->relay() == relay) {
        // Only the loop's own relay is taken away; a different relay the loop holds stays. A null
        // relay matches a loop with no relay, which changes nothing.
        loop_->setRelay(nullptr);
    }
}

// ---- Launch ------------------------------------------------------------------------

void HumidityDevice::connect() {
    // The mutex guards thread_ and threadEnded_ against stopLoop. A thread that is already running
    // is not started twice. Once stopLoop has taken the thread, connect can start a new one.
    std::lock_guard lock(threadMutex_);
    if (thread_.joinable()) {
        return;
    }
    // The promise lets stopLoop wait with a time limit, which std::thread::join cannot do.
    auto ended = std::make_shared<std::promise<void>>();
    threadEnded_ = ended->get_future().share();
    // The thread holds the device only weakly. It locks the device just for bringUp, so dropping
    // the last owner can still stop the loop.
    thread_ = std::thread([weak = weak_from_this(), ended] {
        nameCurrentThread("humidity-poll");
        std::shared_ptr<HumidityPollingLoop> loop;
        if (const auto self = weak.lock()) {
            loop = self->bringUp();
        }
        // The loop runs without holding the device, which stops it when it goes.
        if (loop) {
            // run blocks this thread. stopLoop and a failed reconnect both call stopReading before
            // they wait for it to return.
            loop->run();
        }
        // Wakes the main thread in case it is waiting in waitServingMainThread for this future.
        ended->set_value();
        MainQueue::main().wakeWaitingMainThread();
    });
}

std::shared_ptr<HumidityPollingLoop> HumidityDevice::bringUp() {
    std::shared_ptr<HumiditySensor> sensor;
    try {
        // Connects on the device thread, so a slow or missing sensor never holds up the main
        // thread.
        sensor = HumiditySensor::connectToHumiditySensor();
    } catch (...) {
        // No sensor: no window, no alert.
        context_->reportStatus(ShellDevice::humiditySensor, "Humidity sensor: not connected");
        return nullptr;
    }
    // Both handlers hold the context weakly and do nothing once it is gone.
    HumidityPollingLoop::Handlers handlers{
        .reading = {},
        .failure =
            [context = std::weak_ptr(context_)](std::exception_ptr error) {
                const auto shell = context.lock();
                if (!shell) {
                    return;
                }
                // A sensor failure also changes the status line. Other failures are only logged
                // and passed on.
                const bool sensorFailed = isSensorFailure(error);
                writeLogLine(describeFailure("Humidity control", error) +
                             (sensorFailed ? "; the relay is held open until the sensor reads again"
                                           : "; not reported again until the relay switches"));
                if (sensorFailed) {
                    shell->reportStatus(ShellDevice::humiditySensor, "Humidity sensor: readings failing");
                }
                // Passed to the context after logging. A HumiditySensorError can then bring up
                // this device's recovery alert.
                shell->handleError(std::move(error));
            },
        .recovered =
            [context = std::weak_ptr(context_)](HumidityFailureSource source, std::size_t failedPasses) {
                const auto shell = context.lock();
                if (!shell) {
                    return;
                }
                // failedPasses counts the failed passes of the episode that just ended; for
                // example, 3 is logged as "after 3 failed readings".
                const std::string count = std::to_string(failedPasses);
                if (source == HumidityFailureSource::sensor) {
                    writeLogLine("Humidity sensor reads again after " + count + " failed readings");
                    shell->reportStatus(ShellDevice::humiditySensor, "Humidity sensor: connected");
                } else {
                    writeLogLine("Humidity control's relay switches again after " + count + " failed passes");
                }
            }};
    auto loop = std::make_shared<HumidityPollingLoop>(sensor, *context_->userDefaults(), std::move(handlers),
                                                      context_->environment().humiditySleeper);
    // Blocks the device thread until the main thread has decided. loop_ and the relay hand-over
    // are touched only on the main thread. A context that is terminating refuses the loop.
    const bool started = MainQueue::main().sync([this, &loop] {
        if (context_->terminating()) {
            return false;
        }
        loop_ = loop;
        // The relay may have connected before the sensor; if so, the loop takes it here.
        if (const auto relay = relaySource_ ? relaySource_() : nullptr) {
            loop->setRelay(relay);
        }
        context_->windowStep(OperatorWindow::humidity, "show the humidity window", true);
        context_->reportStatus(ShellDevice::humiditySensor, "Humidity sensor: connected");
        return true;
    });
    // A refused loop never runs. Its sensor is let go here, and the thread ends with nothing to
    // stop.
    if (!started) {
        sensor->releaseHumiditySensor(context_->environment().deviceReleaseWait);
        return nullptr;
    }
    return loop;
}

// ---- Recovery ------------------------------------------------------------------------

std::optional<RecoveryAlert> HumidityDevice::recoveryAlert(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HumiditySensorError& e) {
        // OK tries a new sensor in place of the old one; the other button only logs.
        return RecoveryAlert{
            AlertDevice::humiditySensor,
            ErrorAlertRequest{.content = humidityRecoveryAlertContent(e),
                              .defaultAction = [this] { reconnect(); },
                              .alternateAction = [this] { context_->log(userCancelledErrorRecovery); }}};
    } catch (...) {
        return std::nullopt;
    }
}

void HumidityDevice::releaseSensor(const std::shared_ptr<HumiditySensor>& sensor) const {
    // A null sensor is skipped. The release returns false when the sensor stays busy past the
    // wait; the handle is then kept, and only a log line is written.
    if (sensor && !sensor->releaseHumiditySensor(context_->environment().deviceReleaseWait)) {
        context_->log("The humidity sensor stayed busy; its handle was not released");
    }
}

void HumidityDevice::reconnect() {
    // Works on a copy, so a stopLoop started from the queued task below cannot clear the loop out
    // from under this call.
    const auto loop = loop_;
    if (!loop) {
        context_->log("No humidity sensor to reconnect");
        return;
    }
    // The loop reads nothing while the handle is exchanged, so releasing the
    // old handle under a pass raises no alert of its own.
    const auto old = loop->detachHumiditySensor();
    // The old handle is released before a new one is opened, because a new connection may need the
    // device the old handle holds.
    releaseSensor(old);
    try {
        // The status line says "connected" again once the new sensor reads.
        loop->setHumiditySensor(HumiditySensor::connectToHumiditySensor());
        // The loop keeps running with the new sensor; nothing else changes.
        return;
    } catch (...) {
    }
    // The sensor is gone: the loop ends now; its thread is joined, and the
    // loop dropped, once this alert (on which the loop may be waiting) is closed.
    // The loop's end releases the old handle if it stayed busy just now.
    loop->stopReading();
    loop->setHumiditySensor(old);
    // The task checks that loop_ is still this loop, so a loop that was brought up again in the
    // meantime is left alone.
    MainQueue::main().async([weak = weak_from_this(), loop] {
        const auto self = weak.lock();
        if (self && self->loop_ == loop) {
            self->stopLoop();
            self->context_->dropWindow(OperatorWindow::humidity);
            self->context_->reportStatus(ShellDevice::humiditySensor, "Humidity sensor: not connected");
        }
    });
}

// ---- The end of the run ------------------------------------------------------------------

void HumidityDevice::release() {
    stopLoop();
}

// The thread and its future are taken under the lock, but the wait happens outside it. connect is
// never blocked behind a loop that is ending.
void HumidityDevice::stopLoop() {
    std::thread thread;
    std::shared_future<void> ended;
    {
        std::lock_guard lock(threadMutex_);
        thread = std::move(thread_);
        ended = threadEnded_;
    }
    // Clearing loop_ here makes a second call skip the loop steps.
    const auto loop = std::exchange(loop_, nullptr);
    if (loop) {
        // Told to stop before any wait, so run can return.
        loop->stopReading();
    }
    if (thread.joinable()) {
        // Joining its own thread would throw std::system_error. This happens when the last owner
        // lets go of the device on the loop's thread.
        if (thread.get_id() == std::this_thread::get_id()) {
            // The loop's own thread let go of the device last, on its way out:
            // the main thread joins it.
            auto ending = std::make_shared<std::thread>(std::move(thread));
            MainQueue::main().async([ending] { ending->join(); });
        } else {
            const auto wait = context_->environment().deviceReleaseWait;
            // Waits while still serving the main queue, because the loop may be inside a
            // main-thread sync or an alert. After one timeout it logs once, then waits for as long
            // as it takes. For example, with a two-second wait, a loop that ends after five
            // seconds logs once and finishes in the third wait.
            if (!waitServingMainThread(ended, wait)) {
                context_->log("The humidity loop did not end in time; waiting for it");
                while (!waitServingMainThread(ended, wait)) {
                }
            }
            thread.join();
        }
    }
    if (loop) {
        // Releases whatever handle the loop holds once its thread has ended; after a failed
        // reconnect, that is the old one.
        releaseSensor(loop->humiditySensor());
    }
}

} // namespace Dotfield
