/*
 * Builds the relay and UV-curing window and keeps its manual button in step with the relay. The
 * constructor subscribes to the relay's known-state changes and posts each one to the main queue,
 * where showKnownState retitles the button. A press toggles the relay on the relay's serial queue.
 * Failures go to a mutex-guarded handler that is shared with that queue's work, so it stays alive
 * after the window is gone. The curing fields and the combo box write settings_ directly, and the
 * button is enabled only while the robot is ready to move.
 */
#include "Dotfield/Application/UI/RelayControlsWindowController.hpp"

#include <mutex>
#include <utility>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "Dotfield/Instrument/Relay/Relay.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/Qt/Widgets/DeviceWindowNumbers.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"

namespace Dotfield {

// The handler sits behind a mutex because setErrorHandler is called from the window's side while
// failed switches call it from the relay's queue.
struct RelayControlsWindowController::SharedErrorHandler {
    void set(ErrorHandler handler) {
        std::lock_guard lock(mutex);
        errorHandler = std::move(handler);
    }
    void operator()(std::exception_ptr error) const {
        // The handler is copied under the lock and called after the lock is released. A handler
        // that calls set therefore cannot deadlock on the non-recursive mutex, and a slow handler
        // does not hold up set.
        ErrorHandler handler;
        {
            std::lock_guard lock(mutex);
            handler = errorHandler;
        }
        if (handler) {
            handler(std::move(error));
        }
    }

    mutable std::mutex mutex;
    ErrorHandler errorHandler;
};

// A null relay is replaced with a new Relay, so relay_ is never null. The other methods
// dereference it without checking.
RelayControlsWindowController::RelayControlsWindowController(std::shared_ptr<UserDefaults> userDefaults,
                                                             std::shared_ptr<Relay> relay, QObject* parent)
    : DeviceWindowController(parent), settings_(std::move(userDefaults)),
      relay_(relay ? std::move(relay) : std::make_shared<Relay>()),
      errorHandler_(std::make_shared<SharedErrorHandler>()) {
    // Whoever switches the relay (this window, the humidity rule, a print's
    // curing), the button follows.
    relay_->setKnownStateObserver([window = QPointer<RelayControlsWindowController>(this)](std::optional<RelayState>) {
        // The update is posted to the main queue rather than run wherever the observer fires. The
        // QPointer is checked when the update runs, in case the window has been destroyed by then.
        MainQueue::main().async([window] {
            if (window) {
                window->showKnownState();
            }
        });
    });
}

RelayControlsWindowController::~RelayControlsWindowController() {
    deleteWindow();
    // Clearing the observer stops later state changes from posting updates for a controller that
    // no longer exists.
    relay_->setKnownStateObserver(nullptr);
}

void RelayControlsWindowController::setErrorHandler(ErrorHandler errorHandler) {
    errorHandler_->set(std::move(errorHandler));
}

const char* RelayControlsWindowController::relayButtonTitle(std::optional<RelayState> knownState) {
    // An unknown state (nullopt) is not equal to closed, so it gets "Manually close relay". This
    // matches the toggle, which closes the relay from an unknown state.
    return knownState == RelayState::closed ? "Manually open relay" : "Manually close relay";
}

void RelayControlsWindowController::manuallyCloseOrOpenRelay() {
    // The work captures copies of the shared pointers, not this, so a queued switch still has its
    // relay and error handler after the window is destroyed.
    relay_->serialDispatchQueue().async([relay = relay_, errorHandler = errorHandler_] {
        // The next state is chosen when the work runs, not when the button is pressed, so it
        // follows any switch queued ahead of it.
        const RelayState next = relay->knownState() == RelayState::closed ? RelayState::open : RelayState::closed;
        try {
            // Any exception from the switch is passed to the shared handler instead of escaping
            // the queue's work.
            relay->switchRelay(next);
        } catch (...) {
            (*errorHandler)(std::current_exception());
        }
    });
}

std::optional<UVCuringPatternMode> RelayControlsWindowController::uvCuringMode() const {
    return uvCuringPatternMode(settings_.curingTypeRawValue(), relay_, settings_.offset(),
                               settings_.value(UVCuringSettings::Field::curingDuration));
}

NumberField* RelayControlsWindowController::numberField(UVCuringSettings::Field field, const char* objectName) {
    // The field's getter and setter go straight to settings_, so an edit reaches the settings with
    // no Apply step. The setter's result tells the field whether the value was taken.
    auto* numberField = new NumberField([this, field] { return settings_.value(field); },
                                        [this, field](double value) { return settings_.setValue(field, value); });
    numberField->setObjectName(objectName);
    return numberField;
}

QWidget* RelayControlsWindowController::makeWindow() {
    using Field = UVCuringSettings::Field;
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName("RelayControlsWindowController");
    window->setWindowTitle("Relay Controls");

    auto* offsets = new QGroupBox("UV offset (µm)");
    auto* offsetForm = new QFormLayout(offsets);
    offsetForm->addRow("X", numberField(Field::offsetForX, "positionOffsetForX"));
    offsetForm->addRow("Y", numberField(Field::offsetForY, "positionOffsetForY"));
    offsetForm->addRow("Z", numberField(Field::offsetForZ, "positionOffsetForZ"));

    auto* speeds = new QGroupBox("Speeds (µm/s)");
    auto* speedForm = new QFormLayout(speeds);
    speedForm->addRow("X", numberField(Field::speedForX, "xSpeed"));
    speedForm->addRow("Y", numberField(Field::speedForY, "ySpeed"));
    speedForm->addRow("Z", numberField(Field::speedForZ, "zSpeed"));

    auto* curing = new QGroupBox("UV curing");
    auto* curingForm = new QFormLayout(curing);
    curingForm->addRow("Duration (s)", numberField(Field::curingDuration, "duration"));
    curingOptions_ = new QComboBox;
    curingOptions_->setObjectName("curingOptions");
    curingOptions_->addItems({"None", "While printing", "After each solution", "After pattern"});
    // The combo's index is the curing type's raw value, so the order of the four items must match
    // that numbering. The signal is connected after the initial index is set, so that setting does
    // not write back.
    curingOptions_->setCurrentIndex(static_cast<int>(settings_.curingTypeRawValue()));
    connect(curingOptions_, &QComboBox::currentIndexChanged, this,
            [this](int index) { settings_.setCuringTypeRawValue(index); });
    curingForm->addRow("Cure", curingOptions_);

    // The title is set here from the current known state; later changes arrive through
    // showKnownState.
    relayButton_ = new QPushButton(relayButtonTitle(relay_->knownState()));
    relayButton_->setObjectName("relayButton");
    connect(relayButton_, &QPushButton::clicked, this, &RelayControlsWindowController::manuallyCloseOrOpenRelay);

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(offsets);
    layout->addWidget(speeds);
    layout->addWidget(curing);
    layout->addWidget(relayButton_);
    // Called once at the end so the new button starts with the robot's current readiness rather
    // than enabled by default.
    robotReadinessChanged();
    return window;
}

void RelayControlsWindowController::robotReadinessChanged() {
    // relayButton_ is a QPointer, null before the window is built and after it is deleted.
    // Readiness and state updates at those times do nothing.
    if (relayButton_) {
        relayButton_->setEnabled(robotReadyToMove());
    }
}

void RelayControlsWindowController::showKnownState() {
    if (relayButton_) {
        relayButton_->setText(relayButtonTitle(relay_->knownState()));
    }
}

} // namespace Dotfield
