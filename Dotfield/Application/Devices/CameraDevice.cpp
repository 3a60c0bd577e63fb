/*
 * Fits the camera set-up loop into the supervisor's device lifecycle: connect starts the loop only
 * when something uses it, reconnect restarts it and release stops it. A lost camera is reported on
 * the loop's thread, passed to the main queue and handed to the context as an IIDCCameraError;
 * recoveryAlert maps that error type to the camera alert, whose OK calls reconnect.
 */
#include "Dotfield/Application/Devices/CameraDevice.hpp"

#include <utility>

#include "Dotfield/Application/RecoveryAlerts.hpp"
#include "Dotfield/Camera/IIDC/IIDCCameraError.hpp"
#include "Dotfield/Platform/MainQueue.hpp"

namespace Dotfield {

CameraDevice::CameraDevice(std::shared_ptr<DeviceContext> context)
    : context_(std::move(context)),
      setUp_(std::make_shared<CameraSetUpLoop>(context_->environment().camera)) {
    // The set-up thread does not wait for the operator (the end of the run
    // joins it on the main thread): the alert opens there later.
    setUp_->setLossObserver([weak = std::weak_ptr(context_)] {
        // The context is held weakly; a loss reported after it is gone is dropped.
        MainQueue::main().async([weak] {
            if (const auto shell = weak.lock()) {
                shell->handleError(
                    std::make_exception_ptr(IIDCCameraError(IIDCCameraErrorKind::cameraDisconnected)));
            }
        });
    });
}

void CameraDevice::connect() {
    if (setUp_->hasUser()) {
        setUp_->start();
    }
}

void CameraDevice::reconnect() {
    setUp_->restart();
}

std::optional<RecoveryAlert> CameraDevice::recoveryAlert(const std::exception_ptr& error) {
    try {
        // Rethrowing sorts the error by type; anything but an IIDCCameraError gives no alert here,
        // so other devices can claim it.
        std::rethrow_exception(error);
    } catch (const IIDCCameraError&) {
        return RecoveryAlert{
            AlertDevice::camera,
            ErrorAlertRequest{.content = cameraRecoveryAlertContent(),
                              .defaultAction = [this] { reconnect(); },
                              .alternateAction = [this] { context_->log(userCancelledErrorRecovery); }}};
    } catch (...) {
        return std::nullopt;
    }
}

void CameraDevice::release() {
    setUp_->stop();
}

} // namespace Dotfield
