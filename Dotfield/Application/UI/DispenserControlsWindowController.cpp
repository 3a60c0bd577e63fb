/*
 * Drives the dispenser controls window: number fields edit the dispensing and spraying voltage,
 * duration and frequency held in settings_, and two buttons start or cancel a manual dispense or
 * spray through operation_ on electronics_. Changes end in showValues, which refreshes the
 * read-outs and every unfocused field from settings_, and updateEnabledControls, which follows
 * robot readiness. setElectronics must come before observeElectronicsDispenserSettings, which
 * copies the electronics' settings and installs the resonant-frequency observer. Callbacks posted
 * to the main queue hold only a QPointer to this controller, so they do nothing once it is gone.
 */
#include "Dotfield/Application/UI/DispenserControlsWindowController.hpp"

#include <any>
#include <utility>

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "Dotfield/Instrument/Electronics/DispenserNotifications.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/Qt/Widgets/DeviceWindowNumbers.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"

namespace Dotfield {

namespace {

// Margin in pixels between the advanced panel and the window's left and bottom edges; the basic
// grid's bottom margin is twice this.
constexpr int advancedPanelInset = 20;

const char* const dispenseTitle = "Manually dispense";
const char* const sprayTitle = "Manually spray";
const char* const cancelTitle = "Cancel";

} // namespace

// A null operation is replaced by a default ManualDispenserOperation, so operation_ is never null.
DispenserControlsWindowController::DispenserControlsWindowController(
    std::shared_ptr<UserDefaults> userDefaults, std::unique_ptr<ManualDispenserOperation> operation, QObject* parent)
    : DeviceWindowController(parent), settings_(std::move(userDefaults)),
      operation_(operation ? std::move(operation) : std::make_unique<ManualDispenserOperation>()) {}

DispenserControlsWindowController::~DispenserControlsWindowController() {
    deleteWindow();
    // The resonant-frequency observer is cleared only if this controller installed it, and each
    // notification token taken in windowDidLoad is removed, so neither source calls this
    // controller's closures afterwards.
    if (electronics_ && resonantFrequencyObserverInstalled_) {
        electronics_->setResonantFrequencyObserver(nullptr);
    }
    for (const auto token : notificationTokens_) {
        NotificationCenter::defaultCenter().removeObserver(token);
    }
    // While hidden, the advanced panel has no parent, so no window deletes it and it is freed
    // here. data() reads null if Qt already deleted it with the window, and deleting null does
    // nothing.
    delete advancedOptionsView_.data();
}

void DispenserControlsWindowController::setElectronics(std::shared_ptr<Electronics> electronics) {
    electronics_ = std::move(electronics);
}

void DispenserControlsWindowController::setErrorHandler(ErrorHandler errorHandler) {
    errorHandler_ = std::move(errorHandler);
}

void DispenserControlsWindowController::observeElectronicsDispenserSettings() {
    // Copies and shows the settings even when electronics_ is null, then returns before installing
    // an observer.
    settings_.copyFromElectronics(electronics_);
    showValues();
    if (!electronics_) {
        return;
    }
    electronics_->setResonantFrequencyObserver(
        [window = QPointer<DispenserControlsWindowController>(this)](const Zovudidova::Frequency& frequency) {
            const double kilohertz = frequency.value(Zovudidova::FrequencyUnit::kilohertz);
            const auto take = [window, kilohertz] {
                if (window) {
                    window->takeResonantFrequency(kilohertz);
                }
            };
            if (MainQueue::main().isCurrent()) {
                take();
            } else {
                MainQueue::main().async(take);
            }
        });
    resonantFrequencyObserverInstalled_ = true;
}

void DispenserControlsWindowController::takeResonantFrequency(double kilohertz) {
    // A measured resonant frequency becomes both the dispensing and the spraying frequency; for
    // example a report of 42.5 kHz sets both to 42.5.
    settings_.setDispensingFrequency(kilohertz);
    settings_.setSprayingFrequency(kilohertz);
    showValues();
}

void DispenserControlsWindowController::dispense() {
    runDispenserOperation(ManualDispenserOperation::Kind::dispense);
}

void DispenserControlsWindowController::spray() {
    runDispenserOperation(ManualDispenserOperation::Kind::spray);
}

void DispenserControlsWindowController::runDispenserOperation(ManualDispenserOperation::Kind kind) {
    // A value still being typed counts: ending the edit commits it.
    if (QWidget* focus = QApplication::focusWidget(); focus && isWindowLoaded() && window()->isAncestorOf(focus)) {
        focus->clearFocus();
    }
    // Nothing starts without electronics, but the focus change above has still committed any typed
    // value.
    if (!electronics_) {
        return;
    }
    const bool dispensing = kind == ManualDispenserOperation::Kind::dispense;
    // Reads the drive from settings_ after the commit, so a value just typed is the one sent.
    const ManualDispenserOperation::Drive drive =
        dispensing ? ManualDispenserOperation::Drive{settings_.dispensingDuration(),
                                                     settings_.dispensingFrequency(), settings_.dispensingVoltage()}
                   : ManualDispenserOperation::Drive{settings_.sprayingDuration(), settings_.sprayingFrequency(),
                                                     settings_.sprayingVoltage()};
    // startOrCancel answers whether a new operation began; when it did, both buttons become
    // Cancel. The completion closure posts the title reset to the main queue.
    const bool started = operation_->startOrCancel(
        kind, drive, electronics_, errorHandler_, [window = QPointer<DispenserControlsWindowController>(this)] {
            MainQueue::main().async([window] {
                if (window) {
                    window->showIdleTitles();
                }
            });
        });
    // The buttons exist only once the window is loaded.
    if (started && dispensingButton_) {
        dispensingButton_->setText(cancelTitle);
        sprayingButton_->setText(cancelTitle);
    }
    updateEnabledControls();
}

void DispenserControlsWindowController::showIdleTitles() {
    if (dispensingButton_) {
        dispensingButton_->setText(dispenseTitle);
        sprayingButton_->setText(sprayTitle);
    }
    updateEnabledControls();
}

void DispenserControlsWindowController::robotReadinessChanged() {
    updateEnabledControls();
}

void DispenserControlsWindowController::updateEnabledControls() {
    if (!isWindowLoaded()) {
        return;
    }
    const bool ready = robotReadyToMove();
    // A running manual operation's Cancel stays.
    const bool buttons = ready || isOperationInProgress();
    dispensingButton_->setEnabled(buttons);
    sprayingButton_->setEnabled(buttons);
    // Duration fields are not in driveFields_, so they are never disabled here.
    for (const auto& field : driveFields_) {
        if (field) {
            field->setEnabled(ready);
        }
    }
}

// Toggles the panel. For example, with a window 300 pixels high and an 80-pixel panel, showing
// sets the height to 380 and places the panel at x 20, y 280; hiding sets it back to 300. The
// panel is unparented while hidden, so it takes no part in the window.
void DispenserControlsWindowController::showOrHideAdvancedOptions() {
    QWidget* window = this->window();
    const QRect frame = window->geometry();
    const int panelHeight = advancedOptionsView_->height();
    if (!advancedControlViewHidden_) {
        advancedOptionsView_->hide();
        advancedOptionsView_->setParent(nullptr);
        window->setFixedSize(frame.width(), frame.height() - panelHeight);
    } else {
        // The top edge stays; the window grows downward by the panel's height.
        const int height = frame.height() + panelHeight;
        window->setFixedSize(frame.width(), height);
        advancedOptionsView_->setParent(window);
        advancedOptionsView_->move(advancedPanelInset, height - advancedPanelInset - panelHeight);
        advancedOptionsView_->show();
    }
    advancedControlViewHidden_ = !advancedControlViewHidden_;
}

NumberField* DispenserControlsWindowController::numberField(
    const char* objectName, FieldKind kind, std::function<double()> getter,
    std::function<bool(double)> setter, std::function<std::optional<std::string>(double)> refusal) {
    // Every commit, accepted or refused, is followed by showValues, so a refused entry is replaced
    // by the value in force and the read-outs follow accepted ones.
    auto* field = new NumberField(std::move(getter), [this, setter = std::move(setter)](double value) {
        const bool accepted = setter(value);
        showValues();
        return accepted;
    });
    field->setObjectName(objectName);
    // The refusal reason is passed on as text, and no reason becomes an empty QString.
    if (refusal) {
        field->setCheck([refusal = std::move(refusal)](double value) {
            const std::optional<std::string> reason = refusal(value);
            return reason ? QString::fromStdString(*reason) : QString();
        });
    }
    // fields_ feeds showValues; only drive fields also go into driveFields_, which
    // updateEnabledControls disables while the robot is not ready.
    fields_.emplace_back(field);
    if (kind == FieldKind::drive) {
        driveFields_.emplace_back(field);
    }
    return field;
}

void DispenserControlsWindowController::showValues() {
    // Before the window is made the labels do not exist, so nothing is shown; windowDidLoad calls
    // this again.
    if (!isWindowLoaded()) {
        return;
    }
    dispensingVoltageReadout_->setText(oneDecimal(settings_.dispensingVoltage(), " V"));
    sprayingVoltageReadout_->setText(oneDecimal(settings_.sprayingVoltage(), " V"));
    dispensingFrequencyReadout_->setText(oneDecimal(settings_.dispensingFrequency(), " kHz"));
    sprayingFrequencyReadout_->setText(oneDecimal(settings_.sprayingFrequency(), " kHz"));
    for (const auto& field : fields_) {
        // A focused field is skipped so the value being typed is not overwritten.
        if (field && !field->hasFocus()) {
            field->showValueInForce();
        }
    }
}

QWidget* DispenserControlsWindowController::makeWindow() {
    auto& s = settings_;
    // Top-level window with no parent; the advanced panel is built beside it and attached only
    // when shown.
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName("DispenserControlsWindowController");
    window->setWindowTitle("Dispenser Controls");

    const auto readout = [](const char* objectName) {
        auto* label = new QLabel;
        label->setObjectName(objectName);
        label->setMinimumWidth(80);
        return label;
    };
    dispensingVoltageReadout_ = readout("dispensingVoltageReadout");
    sprayingVoltageReadout_ = readout("sprayingVoltageReadout");
    dispensingFrequencyReadout_ = readout("dispensingFrequencyReadout");
    sprayingFrequencyReadout_ = readout("sprayingFrequencyReadout");
    // These two read-outs start empty and are filled by the electronics' change notifications
    // observed in windowDidLoad.
    currentDispenserFrequencyReadout_ = readout("currentDispenserFrequencyReadout");
    currentDispenserVoltageReadout_ = readout("currentDispenserVoltageReadout");

    auto* basic = new QWidget(window);
    auto* grid = new QGridLayout(basic);
    grid->setContentsMargins(20, 20, 20, 2 * advancedPanelInset);
    grid->addWidget(new QLabel("Dispensing"), 0, 1);
    grid->addWidget(new QLabel("Spraying"), 0, 3);
    grid->addWidget(new QLabel("Voltage (V)"), 1, 0);
    // Voltage fields check entries through voltageRefusal; the duration fields below have no check
    // beyond their setters and are not drive fields.
    grid->addWidget(numberField(
                        "dispensingVoltage", FieldKind::drive, [&s] { return s.dispensingVoltage(); },
                        [&s](double v) { return s.setDispensingVoltage(v); },
                        [&s](double v) { return s.voltageRefusal(v); }),
                    1, 1);
    grid->addWidget(dispensingVoltageReadout_, 1, 2);
    grid->addWidget(numberField(
                        "sprayingVoltage", FieldKind::drive, [&s] { return s.sprayingVoltage(); },
                        [&s](double v) { return s.setSprayingVoltage(v); },
                        [&s](double v) { return s.voltageRefusal(v); }),
                    1, 3);
    grid->addWidget(sprayingVoltageReadout_, 1, 4);
    grid->addWidget(new QLabel("Duration (s)"), 2, 0);
    grid->addWidget(numberField(
                        "dispensingDuration", FieldKind::duration, [&s] { return s.dispensingDuration(); },
                        [&s](double v) { return s.setDispensingDuration(v); }),
                    2, 1);
    grid->addWidget(numberField(
                        "sprayingDuration", FieldKind::duration, [&s] { return s.sprayingDuration(); },
                        [&s](double v) { return s.setSprayingDuration(v); }),
                    2, 3);
    grid->addWidget(new QLabel("Frequency"), 3, 0);
    grid->addWidget(dispensingFrequencyReadout_, 3, 1);
    grid->addWidget(sprayingFrequencyReadout_, 3, 3);

    dispensingButton_ = new QPushButton(dispenseTitle);
    dispensingButton_->setObjectName("dispensingButton");
    sprayingButton_ = new QPushButton(sprayTitle);
    sprayingButton_->setObjectName("sprayingButton");
    connect(dispensingButton_, &QPushButton::clicked, this, &DispenserControlsWindowController::dispense);
    connect(sprayingButton_, &QPushButton::clicked, this, &DispenserControlsWindowController::spray);
    grid->addWidget(dispensingButton_, 4, 1);
    grid->addWidget(sprayingButton_, 4, 3);
    grid->addWidget(currentDispenserFrequencyReadout_, 5, 0, 1, 5);
    grid->addWidget(currentDispenserVoltageReadout_, 6, 0, 1, 5);
    auto* advancedButton = new QPushButton("Advanced options");
    advancedButton->setObjectName("advancedOptionsButton");
    connect(advancedButton, &QPushButton::clicked, this,
            &DispenserControlsWindowController::showOrHideAdvancedOptions);
    grid->addWidget(advancedButton, 7, 0, 1, 2);

    // No parent and no place in the grid: showOrHideAdvancedOptions parents and positions it by
    // hand.
    auto* advanced = new QWidget;
    advanced->setObjectName("advancedOptionsView");
    auto* advancedForm = new QFormLayout(advanced);
    advancedForm->setContentsMargins(0, 0, 0, 0);
    advancedForm->addRow("Dispensing frequency (kHz)",
                         numberField(
                             "dispensingFrequency", FieldKind::drive,
                             [&s] { return s.dispensingFrequency(); },
                             [&s](double v) { return s.setDispensingFrequency(v); },
                             [&s](double v) { return s.frequencyRefusal(v); }));
    advancedForm->addRow("Spraying frequency (kHz)",
                         numberField(
                             "sprayingFrequency", FieldKind::drive, [&s] { return s.sprayingFrequency(); },
                             [&s](double v) { return s.setSprayingFrequency(v); },
                             [&s](double v) { return s.frequencyRefusal(v); }));
    // Sized to its contents now, since its height sets how far the window grows.
    advanced->resize(advanced->sizeHint());
    advancedOptionsView_ = advanced;

    basic->resize(basic->sizeHint());
    // The window is fixed to the basic grid's size, without the panel.
    window->setFixedSize(basic->size());
    return window;
}

void DispenserControlsWindowController::windowDidLoad() {
    // The read-outs and the electronics' own reports of what they drive.
    showValues();
    updateEnabledControls();
    auto& center = NotificationCenter::defaultCenter();
    // Each observer captures the label, not the controller; the token is kept so the destructor
    // can remove it.
    notificationTokens_.push_back(center.addObserver(
        dispenserFrequencyChangeNotification(), [label = currentDispenserFrequencyReadout_](const Notification& n) {
            // The pointer form of any_cast yields null when the notification carries another type,
            // so such notifications are ignored; the label is checked too.
            if (const auto* frequency = std::any_cast<Zovudidova::Frequency>(&n.object); frequency && label) {
                label->setText("Current dispenser frequency: " +
                               oneDecimal(frequency->value(Zovudidova::FrequencyUnit::kilohertz), " kHz"));
            }
        }));
    notificationTokens_.push_back(center.addObserver(
        dispenserVoltageChangeNotification(), [label = currentDispenserVoltageReadout_](const Notification& n) {
            // Voltage arrives as a plain double in volts.
            if (const auto* volts = std::any_cast<double>(&n.object); volts && label) {
                label->setText("Current dispenser voltage: " + oneDecimal(*volts, " V"));
            }
        }));
}

} // namespace Dotfield
