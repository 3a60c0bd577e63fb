// The preferences window's motor calibration panes: filling, editing,
// sending, restoring and stamping the tuning values, and their lock. What the
// panes show comes from the robot model's description of its tuning values
// (TuningValuesModel).

#include <limits>
#include <optional>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "Diagnostics/DiagnosticHooks.hpp"
#include "Dotfield/Application/Preferences/TuningValuesModel.hpp"
#include "Dotfield/Application/UI/PreferencesFieldNumbers.hpp"
#include "Dotfield/Application/UI/PreferencesWindowController.hpp"
#include "Dotfield/Instrument/HelperFunctions/PresentError.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"
#include "Dotfield/Robotics/AxisComponents.hpp"

namespace Dotfield {

namespace {

// Builds the critical two-button alert that both restore paths use. OK runs the caller's default
// action; Cancel runs nothing, because each caller passes an empty alternate action.
ErrorAlertContent confirmation(const char* title, const char* text) {
    return {.defaultButtonTitle = "OK",
            .alternateButtonTitle = "Cancel",
            .messageText = title,
            .informativeText = text,
            .style = AlertStyle::critical};
}

} // namespace

// ---- Tuning values ------------------------------------------------------------------------

void PreferencesWindowController::loadAllTuningValues() {
    // With no tuning model there is nothing to show, so the captions and fields keep whatever they
    // last held.
    const TuningValuesModel* values = tuning();
    if (!values) {
        return;
    }
    const auto descriptions = values->descriptions();
    const bool gains = values->pane() == TuningPane::gains;
    // Only the pane the model reports is refilled. The gains pane uses gainCaptions_ and
    // tuningFields_; any other pane uses the backlash captions and fields.
    const std::vector<QLabel*>& captions = gains ? gainCaptions_ : backlashCaptions_;
    // The loop stops at the shorter of the two lists. With 5 descriptions and 4 caption labels,
    // rows 0 to 3 are set and the fifth description goes unshown; with fewer descriptions, the
    // extra labels keep their old text.
    for (std::size_t row = 0; row < descriptions.size() && row < captions.size(); ++row) {
        captions[row]->setText(descriptions[row].caption);
    }
    // Each field is refreshed through the getter built in tuningField, so it reads from the model
    // rather than from any leftover edit.
    for (NumberField* field : gains ? tuningFields_ : backlashFields_) {
        field->showValueInForce();
    }
}

NumberField* PreferencesWindowController::tuningField(QWidget* parent, const QString& name, std::size_t row,
                                                      MotorPosition motor) {
    // Stored, not sent: gains reach the motors with Apply or a restore, the
    // backlash with the next move.
    auto* field = new NumberField(
        [this, row, motor] {
            // The getter gives NaN when there is no model or the row is past the model's
            // descriptions, for example row 6 of a five-value model. Otherwise it gives this
            // motor's component of the row's value.
            const TuningValuesModel* values = tuning();
            return values && row < values->descriptions().size() ? axisComponent(values->value(row), motor)
                                                                 : std::numeric_limits<double>::quiet_NaN();
        },
        [this, row, motor](double value) {
            // The setter returns false under the same conditions as the getter's NaN, so the field
            // can tell the edit was refused. True means only that the model now holds the value.
            TuningValuesModel* values = tuning();
            if (!values || row >= values->descriptions().size()) {
                return false;
            }
            values->setAxis(row, motor, value);
            return true;
        },
        parent);
    field->setObjectName(name);
    field->setMinimumWidth(110);
    field->setFormat(wholeNumber);
    return field;
}

void PreferencesWindowController::applyTuningParametersNow() {
    const TuningValuesModel* values = tuning();
    if (!values) {
        return;
    }
    // Behind the motion queued before it, without holding up the window.
    ++tuningSendsInFlight_;
    // The counter was raised just before this call, so updateControls sees a send under way. It is
    // a count rather than a flag, so two quick sends keep it above zero until both have finished.
    updateControls();
    // The completion holds a QPointer. If the window is destroyed before the send finishes, the
    // callback does nothing and the counter is left alone.
    values->send(errorHandler_, [window = QPointer(this)] {
        if (window) {
            window->tuningSendFinished();
        }
    });
}

// Undoes the increment in applyTuningParametersNow, once for each completed send.
void PreferencesWindowController::tuningSendFinished() {
    --tuningSendsInFlight_;
    updateControls();
}

void PreferencesWindowController::restoreFactoryDefaults() {
    // Both confirmation paths need a factory set, so the check comes before any alert. Without
    // one, only a diagnostic is printed.
    if (const TuningValuesModel* values = tuning(); !values || !values->hasFactorySet()) {
        Diagnostics::printWithContext("The robot has no factory tuning values to restore");
        return;
    }
    // All three modifiers must be held at once. Masking and then comparing with the full set
    // rejects any subset: Shift with Control alone leads to the ordinary restore alert.
    const Qt::KeyboardModifiers stampModifiers = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    if ((QGuiApplication::keyboardModifiers() & stampModifiers) == stampModifiers) {
        presentError(
            {.content = confirmation("Stamping factory defaults.",
                                     "This will overwrite the factory defaults. This action cannot be "
                                     "undone. Are you sure you want to do this?"),
             .defaultAction = [this] { stampCurrentTuningValuesAsFactoryDefaults(); },
             .alternateAction = {}});
    } else {
        presentError(
            {.content = confirmation("Restoring factory defaults.",
                                     "This will restore all tuning values to factory defaults. Are you "
                                     "sure you want to roll back to default tuning parameters?"),
             .defaultAction = [this] { restoreFactoryDefaultTuningValues(); },
             .alternateAction = {}});
    }
}

// The check is repeated because this runs later, from the alert's action, not at the moment of the
// first check.
void PreferencesWindowController::restoreFactoryDefaultTuningValues() {
    TuningValuesModel* values = tuning();
    if (!values || !values->hasFactorySet()) {
        return;
    }
    values->restoreFactorySet();
    // The order matters: restore into the model, show it in the panes, then send it. That way the
    // motors get exactly the values the panes display.
    loadAllTuningValues();
    applyTuningParametersNow();
}

// Unlike the restore path, this neither reloads the panes nor starts a send.
void PreferencesWindowController::stampCurrentTuningValuesAsFactoryDefaults() {
    if (TuningValuesModel* values = tuning()) {
        values->stampFactorySet();
    }
}

// ---- The lock -----------------------------------------------------------------------------

void PreferencesWindowController::unlockPanel() {
    // A press while authenticated locks the panel at once, with no authorization, and sets the
    // title back to "Unlock".
    if (userAuthenticated()) {
        unlockButton_->setText("Unlock");
        setUserAuthenticated(false);
        return;
    }
    // A press while a request is pending, or with no authorizer, is ignored, so repeated presses
    // never stack requests.
    if (authorizationPending_ || !authorizer_) {
        return;
    }
    // The flag is set before the request and cleared in its callback, so updateControls can show
    // the wait in between.
    authorizationPending_ = true;
    updateControls();
    // The QPointer guards against the window going away before the answer arrives. A refusal
    // clears the pending flag and leaves the panel locked.
    authorizer_->requestAuthorization([window = QPointer(this)](bool granted) {
        if (!window) {
            return;
        }
        window->authorizationPending_ = false;
        if (granted) {
            window->unlockButton_->setText("Lock");
            window->setUserAuthenticated(true);
        }
        window->updateControls();
    });
}

} // namespace Dotfield
