/*
 * Creates the five devices around one shared DeviceContext and runs them as a group: launch order,
 * error routing, the end of the run, and access to what each device holds. The relay device is
 * given the humidity device so it can pass the relay on, and the humidity device finds the relay
 * through a weak callback. Errors go first to each device's recoveryAlert; only errors that no
 * device claims get a generic alert here. At the end, stopAll, settleAll and releaseAll each touch
 * the devices in a fixed order.
 */
#include "Dotfield/Application/Devices/DeviceSupervisor.hpp"

#include <utility>

#include "Dotfield/Application/Devices/CameraDevice.hpp"
#include "Dotfield/Application/Devices/ElectronicsDevice.hpp"
#include "Dotfield/Application/Devices/HumidityDevice.hpp"
#include "Dotfield/Application/Devices/RelayDevice.hpp"
#include "Dotfield/Application/Devices/RobotDevice.hpp"
#include "Dotfield/Application/RecoveryAlerts.hpp"
#include "Dotfield/Camera/IIDC/IIDCCameraError.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Errors/ElectronicsError.hpp"
#include "Dotfield/Instrument/Errors/HumiditySensorError.hpp"
#include "Dotfield/Instrument/Errors/RelayError.hpp"
#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Printing/SolutionWells/SolutionWellError.hpp"

namespace Dotfield {

// All devices share the one context_, so alerts, status lines and logs from any of them reach the
// same place. byErrors_ fixes the order handleError asks the devices: robot, electronics, relay,
// humidity, camera.
DeviceSupervisor::DeviceSupervisor(DeviceEnvironment environment,
                                   std::shared_ptr<DispenserStatusPollWindowRegistry> pollWindows)
    : context_(std::make_shared<DeviceContext>(std::move(environment))),
      camera_(std::make_shared<CameraDevice>(context_)),
      electronics_(std::make_shared<ElectronicsDevice>(context_, std::move(pollWindows))),
      humidity_(std::make_shared<HumidityDevice>(context_)),
      relay_(std::make_shared<RelayDevice>(context_, humidity_)),
      robot_(std::make_shared<RobotDevice>(context_)), byErrors_{robot_, electronics_, relay_, humidity_, camera_} {
    // The callback holds only a weak pointer, so the humidity device never keeps the relay device
    // alive. Once the relay device is gone, the callback returns nullptr.
    humidity_->setRelaySource([weak = std::weak_ptr(relay_)] {
        const auto relay = weak.lock();
        return relay ? relay->relay() : nullptr;
    });
    // Reported on the device queue that failed, which must not wait for the
    // operator: the alert opens on the main thread later.
    previousUnsafeOutputObserver_ =
        installUnsafeOutputObserver([weak = std::weak_ptr(context_)](const std::string& message) {
            // The message is copied into the task because the observer's reference argument is not
            // kept after the call. The weak context makes a task that runs after the context is
            // gone do nothing.
            MainQueue::main().async([weak, message] {
                if (const auto context = weak.lock()) {
                    context->presentAlert(AlertDevice::unsafeOutput, {.content = unsafeOutputAlertContent(message),
                                                                      .defaultAction = {},
                                                                      .alternateAction = {}});
                }
            });
        });
}

// Puts back the observer that was installed before this one, so later unsafe output no longer
// reaches this supervisor's closure. Releasing the humidity device stops its loop and joins the
// loop's thread.
DeviceSupervisor::~DeviceSupervisor() {
    installUnsafeOutputObserver(std::move(previousUnsafeOutputObserver_));
    humidity_->release();
    camera_->release();
}

// ---- Launch ------------------------------------------------------------------------

void DeviceSupervisor::connectAll() {
    // The camera and the electronics connect first. The relay and humidity steps are queued behind
    // the electronics' own work.
    camera_->connect();
    electronics_->connect();
    // The relay after the electronics' launch connection, on their queue;
    // the humidity sensor after the relay, whether or not it answered.
    electronics_->electronics()->serialDispatchQueue().async(
        [relay = std::weak_ptr(relay_), humidity = std::weak_ptr(humidity_)] {
            // The weak pointers keep this queued task from holding the devices alive. The relay
            // connect only queues its main-thread hand-over, so the sensor may come up first.
            // relayConnected and bringUp's relay source cover either order.
            if (const auto device = relay.lock()) {
                device->connect();
            }
            if (const auto device = humidity.lock()) {
                device->connect();
            }
        });
    // The robot picks its model on the first call only, then queues its connection on its own
    // serial queue.
    robot_->connect();
}

void DeviceSupervisor::activatePollingOfDispenserStatus() {
    electronics_->activatePoll();
}

// ---- Errors ------------------------------------------------------------------------

void DeviceSupervisor::handleError(std::exception_ptr error) {
    // The first device whose recoveryAlert recognises the error decides the outcome. If its
    // request is empty, nothing is shown, but the search still stops there.
    for (const auto& device : byErrors_) {
        if (const auto recovery = device->recoveryAlert(error)) {
            if (recovery->request) {
                context_->presentAlert(recovery->device, *recovery->request);
            }
            return;
        }
    }
    // Only errors that no device claims reach here.
    try {
        std::rethrow_exception(std::move(error));
    } catch (const SolutionWellError& e) {
        // A well the operator must correct: its own alert names it.
        context_->presentAlert(AlertDevice::other,
                               {.content = e.presentableDescription(), .defaultAction = {}, .alternateAction = {}});
    } catch (const std::exception& e) {
        context_->presentAlert(AlertDevice::other, {.content = unexpectedCommunicationsErrorAlertContent(),
                                                    .defaultAction = {},
                                                    .alternateAction = {}});
        // Only a std::exception has a what() to log. Any other thrown type gets the alert without
        // a log line.
        context_->log(std::string("Unexpected error: ") + e.what());
    } catch (...) {
        context_->presentAlert(AlertDevice::other, {.content = unexpectedCommunicationsErrorAlertContent(),
                                                    .defaultAction = {},
                                                    .alternateAction = {}});
    }
}

// True for the five device error types, whether or not any device offers a recovery for them.
bool DeviceSupervisor::isDeviceError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RoboticsError&) {
        return true;
    } catch (const ElectronicsError&) {
        return true;
    } catch (const RelayError&) {
        return true;
    } catch (const HumiditySensorError&) {
        return true;
    } catch (const IIDCCameraError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The same alert the observer shows, but presented directly on the calling thread with no hop to
// the main queue.
void DeviceSupervisor::presentUnsafeOutputAlert(const std::string& message) {
    context_->presentAlert(AlertDevice::unsafeOutput,
                           {.content = unsafeOutputAlertContent(message), .defaultAction = {}, .alternateAction = {}});
}

// ---- The end of the run -----------------------------------------------------------------

void DeviceSupervisor::stopAll() {
    // Both calls only stop work. Waiting for it to finish is left to settleAll.
    electronics_->stop();
    robot_->stop();
}

// The robot waits at most a bounded time for its queue.
void DeviceSupervisor::settleAll() {
    robot_->settle();
    electronics_->settle();
}

// Humidity is released before the relay, so the loop that may switch the relay has ended and let
// it go before the relay's port is closed.
void DeviceSupervisor::releaseAll() {
    robot_->release();
    humidity_->release();
    camera_->release();
    electronics_->release();
    relay_->release();
}

// ---- State ---------------------------------------------------------------------------

std::shared_ptr<Electronics> DeviceSupervisor::electronics() const {
    // Each accessor below forwards to its device. robot() and robotModelName() stay empty when no
    // model was chosen or built.
    return electronics_->electronics();
}

std::shared_ptr<Robot> DeviceSupervisor::robot() const {
    return robot_->robot();
}

std::optional<std::string> DeviceSupervisor::robotModelName() const {
    return robot_->modelName();
}

std::shared_ptr<Relay> DeviceSupervisor::relay() const {
    return relay_->relay();
}

std::shared_ptr<HumidityPollingLoop> DeviceSupervisor::humidityLoop() const {
    return humidity_->loop();
}

const std::shared_ptr<CameraSetUpLoop>& DeviceSupervisor::cameraSetUp() const {
    return camera_->setUp();
}

} // namespace Dotfield
