/*
 * Builds the preferences window's toolbar and its hidden panes of number fields, and wires each
 * field to the model through getter and setter lambdas that read model_ on every call. Triggering
 * a toolbar item runs switchView, which swaps panes in a single holder widget and resizes the
 * window to the new pane. The first show runs windowDidLoad: it fills the fields from the model
 * when there is one, adds a refusal label to each pane, places the tuning controls in the model's
 * calibration pane and shows the motor speeds pane. setRobot replaces the model and recomputes the
 * speed limits. updateControls derives the enabled state of the tuning fields and buttons from
 * authentication, readiness, sends in flight and the model.
 */
#include "Dotfield/Application/UI/PreferencesWindowController.hpp"

#include <array>
#include <limits>
#include <optional>
#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>

#include "Dotfield/Application/Preferences/PreferencesWindowModel.hpp"
#include "Dotfield/Application/UI/PreferencesFieldNumbers.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"
#include "Dotfield/Platform/Qt/Widgets/RefusalReasonLabel.hpp"

namespace Dotfield {

namespace {

// The three axes shown as grid columns, in xyzMotors order; column 0 of each grid holds the row
// captions, so axis i sits in column i + 1.
constexpr const std::array<MotorPosition, 3>& axes = xyzMotors;

// The captions and field names of the motor speeds pane's rows, top to bottom.
struct SpeedRowView {
    // The model's speed value this row edits, passed to speed, setSpeed and maximumSpeed.
    SpeedRow row;
    const char* caption;
    // Each field's object name is this prefix followed by axisLetter of its axis.
    const char* fieldPrefix;
    // Given to the field's limits in updateSpeedLimits.
    const char* unit;
};

// The order here fixes speedFields_'s layout, row-major at row * axes.size() + axis, which
// updateSpeedLimits and each setter's index rely on.
constexpr std::array<SpeedRowView, 4> speedRowViews{{
    {SpeedRow::manualVelocity, "Manual speed:", "manualSpeed", "µm/s"},
    {SpeedRow::manualAcceleration, "Manual acceleration:", "manualAcceleration", "µm/s²"},
    {SpeedRow::printingVelocity, "Printing speed:", "patternPrintingSpeed", "µm/s"},
    {SpeedRow::printingAcceleration, "Printing acceleration:", "patternPrintingAcceleration", "µm/s²"},
}};

// What a getter returns when there is no model, or no safe pickup height, to read from.
constexpr double noValue = std::numeric_limits<double>::quiet_NaN();

// A number field of the window, its value written as a whole number.
NumberField* preferencesNumberField(QWidget* parent, const QString& name, NumberField::Getter getter,
                                    NumberField::Setter setter, NumberLimits limits) {
    // The parent widget owns the field; the field holds its getter and setter.
    auto* field = new NumberField(std::move(getter), std::move(setter), parent);
    field->setObjectName(name);
    field->setMinimumWidth(110);
    // The shown text comes from wholeNumber, so a value of 12.6 displays as "13".
    field->setFormat(wholeNumber);
    field->setLimits(std::move(limits));
    return field;
}

// The names of the gains pane's rows of fields; their captions come from the
// robot model's description of its tuning values.
constexpr std::array<const char*, 6> gainRows{"proportionalGain",    "integralGain",
                                              "derivativeGain",      "integralLimit",
                                              "velocityFeedforward", "accelerationFeedforward"};

} // namespace

// Every pane is built before the holder exists; each stays hidden and parented to the window until
// windowDidLoad or switchView puts it into the holder.
PreferencesWindowController::PreferencesWindowController(std::shared_ptr<Authorizer> authorizer,
                                                         QWidget* parent)
    : QMainWindow(parent), authorizer_(std::move(authorizer)) {
    setObjectName(windowNibName);
    buildToolbar();
    buildMotorSpeedsView();
    buildSafetyValuesView();
    buildMotorCalibrationViews();
    paneHolder_ = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(paneHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // With SetFixedSize the holder takes its current pane's size hint, which switchView then
    // passes on to the window.
    holderLayout->setSizeConstraint(QLayout::SetFixedSize);
    setCentralWidget(paneHolder_);
    // The title starts as the motor speeds item's label, the pane the first show displays.
    setWindowTitle(toolbarItem(motorSpeedsTag)->text());
    // With no model and no authentication yet, this leaves Apply, Restore and every tuning field
    // disabled.
    updateControls();
}

void PreferencesWindowController::setRobot(std::shared_ptr<Robot> robot) {
    // A null robot leaves no model: the speed and safety getters then return noValue and their
    // setters return false. Only the speed limits are refreshed here, not the values the fields
    // show.
    model_ = robot ? std::make_unique<PreferencesWindowModel>(std::move(robot)) : nullptr;
    updateSpeedLimits();
}

TuningValuesModel* PreferencesWindowController::tuning() const {
    // Points into the model, so it stays valid only until setRobot replaces or drops the model.
    return model_ ? &model_->tuning() : nullptr;
}

PreferencesWindowController::~PreferencesWindowController() {
    // A field losing its focus while the window goes must not reach it.
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        // Drops every connection from the field to this window's slots and lambdas.
        field->disconnect(this);
    }
}

// ---- Building the panes ------------------------------------------------------------------

void PreferencesWindowController::buildToolbar() {
    preferencesToolbar_ = new QToolBar(this);
    preferencesToolbar_->setObjectName("preferencesToolbar");
    preferencesToolbar_->setMovable(false);
    preferencesToolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, preferencesToolbar_);
    // The action group is exclusive, so checking one item unchecks the others.
    auto* group = new QActionGroup(this);
    const std::array<std::pair<const char*, const char*>, 3> items{
        {{"Motor Speeds", "MotorSpeeds"},
         {"Safety Values", "SafetyValues"},
         {"Motor Calibration", "MotorCalibration"}}};
    // An item's tag is its index here, which matches motorSpeedsTag, safetyValuesTag and
    // motorCalibrationTag; it is stored as the item's data for toolbarItem to find.
    for (int tag = 0; tag < static_cast<int>(items.size()); ++tag) {
        QAction* item = preferencesToolbar_->addAction(items[static_cast<std::size_t>(tag)].first);
        item->setObjectName(items[static_cast<std::size_t>(tag)].second);
        item->setData(tag);
        item->setCheckable(true);
        group->addAction(item);
        // The tag is captured by value, so each item switches to its own pane.
        connect(item, &QAction::triggered, this, [this, tag] { switchView(tag); });
        toolbarItems_.push_back(item);
    }
}

void PreferencesWindowController::buildMotorSpeedsView() {
    motorSpeedsView_ = new QWidget(this);
    motorSpeedsView_->setObjectName("motorSpeedsView");
    auto* grid = new QGridLayout(motorSpeedsView_);
    // Row 0 holds the axis letters over columns 1 to 3.
    for (std::size_t axis = 0; axis < axes.size(); ++axis) {
        grid->addWidget(new QLabel(axisLetter(axes[axis]), motorSpeedsView_), 0, static_cast<int>(axis) + 1,
                        Qt::AlignCenter);
    }
    // Each of the four rows adds one field per axis, so speedFields_ ends with 4 × 3 = 12 fields.
    for (std::size_t row = 0; row < speedRowViews.size(); ++row) {
        const int gridRow = static_cast<int>(row) + 1;
        grid->addWidget(new QLabel(speedRowViews[row].caption, motorSpeedsView_), gridRow, 0);
        for (std::size_t axis = 0; axis < axes.size(); ++axis) {
            const SpeedRow speedRow = speedRowViews[row].row;
            const MotorPosition motor = axes[axis];
            NumberField* field = preferencesNumberField(
                motorSpeedsView_, QString(speedRowViews[row].fieldPrefix) + axisLetter(motor),
                [this, speedRow, motor] { return model_ ? model_->speed(speedRow, motor) : noValue; },
                [this, speedRow, motor, index = speedFields_.size()](double value) {
                    // The robot takes the value behind the work queued before it; the field shows it then.
                    QPointer<NumberField> edited = speedFields_[index];
                    // Returns whether the model took the value. The completion may run after the
                    // field is gone, so it goes through a QPointer and does nothing once the field
                    // has been deleted.
                    return model_ && model_->setSpeed(speedRow, motor, value, errorHandler_, [edited] {
                        if (edited) {
                            edited->showValueInForce();
                        }
                    });
                },
                {});
            grid->addWidget(field, gridRow, static_cast<int>(axis) + 1);
            speedFields_.push_back(field);
        }
    }
    // Runs once all twelve fields exist, because updateSpeedLimits indexes every entry of
    // speedFields_.
    updateSpeedLimits();
    // Stays hidden until windowDidLoad adds it to the holder.
    motorSpeedsView_->hide();
}

void PreferencesWindowController::updateSpeedLimits() {
    for (std::size_t row = 0; row < speedRowViews.size(); ++row) {
        for (std::size_t axis = 0; axis < axes.size(); ++axis) {
            // With no model there is no upper bound, only the exclusive lower bound of zero.
            const double maximum = model_ ? model_->maximumSpeed(speedRowViews[row].row, axes[axis])
                                          : std::numeric_limits<double>::infinity();
            // Zero would stall the axis; above the maximum the model's controller cannot be sent the value.
            speedFields_[row * axes.size() + axis]->setLimits({.minimum = 0.0,
                                                               .minimumExcluded = true,
                                                               .maximum = maximum,
                                                               .unit = speedRowViews[row].unit});
        }
    }
}

void PreferencesWindowController::buildSafetyValuesView() {
    safetyValuesView_ = new QWidget(this);
    safetyValuesView_->setObjectName("safetyValuesView");
    auto* grid = new QGridLayout(safetyValuesView_);
    // This field edits the model's pattern pickup distance and takes zero or more.
    printingRetractionDistance_ = preferencesNumberField(
        safetyValuesView_, "printingRetractionDistance",
        [this] { return model_ ? model_->patternPickupDistance() : noValue; },
        [this](double distance) { return model_ && model_->setPatternPickupDistance(distance); },
        {.minimum = 0.0, .unit = "µm"});
    // A height below the model's own safe height is raised to it.
    safePickupHeight_ = preferencesNumberField(
        safetyValuesView_, "safePickupHeight",
        [this] { return model_ ? model_->safePickupHeight().value_or(noValue) : noValue; },
        [this](double height) { return model_ && model_->setSafePickupHeight(height).has_value(); },
        {.unit = "µm"});
    // updateControls enables this button only while robotReadyToMove_ holds.
    useCurrentPositionButton_ = new QPushButton("Use current position", safetyValuesView_);
    useCurrentPositionButton_->setObjectName("useTheCurrentPositionForSafePickupHeight");
    useSlowerApproach_ = new QCheckBox("Approach the surface slowly when finding it", safetyValuesView_);
    useSlowerApproach_->setObjectName("useSlowerApproach");
    resetSavedPositionHeight_ =
        new QCheckBox("Reset saved position heights when a new dispenser is connected", safetyValuesView_);
    resetSavedPositionHeight_->setObjectName("resetSavedPositionHeight");

    grid->addWidget(new QLabel("Pattern pickup distance:", safetyValuesView_), 0, 0);
    grid->addWidget(printingRetractionDistance_, 0, 1);
    grid->addWidget(new QLabel("Safe pickup height:", safetyValuesView_), 1, 0);
    grid->addWidget(safePickupHeight_, 1, 1);
    grid->addWidget(useCurrentPositionButton_, 1, 2);
    // The two check boxes span all three columns of the grid.
    grid->addWidget(useSlowerApproach_, 2, 0, 1, 3);
    grid->addWidget(resetSavedPositionHeight_, 3, 0, 1, 3);

    connect(useCurrentPositionButton_, &QPushButton::clicked, this,
            [this] { useTheCurrentPositionForSafePickupHeight(); });
    // clicked is emitted for the operator's clicks and not for setChecked, so loading the boxes in
    // windowDidLoad writes nothing back to the model.
    connect(useSlowerApproach_, &QCheckBox::clicked, this, [this](bool on) { toggleUseSlowerApproach(on); });
    connect(resetSavedPositionHeight_, &QCheckBox::clicked, this,
            [this](bool on) { toggleResetSavedPositionHeight(on); });
    safetyValuesView_->hide();
}

void PreferencesWindowController::buildMotorCalibrationViews() {
    motorCalibrationValuesDIIView_ = new QWidget(this);
    motorCalibrationValuesDIIView_->setObjectName("motorCalibrationValuesDIIView");
    auto* gains = new QGridLayout(motorCalibrationValuesDIIView_);
    for (std::size_t axis = 0; axis < axes.size(); ++axis) {
        gains->addWidget(new QLabel(axisLetter(axes[axis]), motorCalibrationValuesDIIView_), 0,
                         static_cast<int>(axis) + 1, Qt::AlignCenter);
    }
    for (std::size_t row = 0; row < gainRows.size(); ++row) {
        const int gridRow = static_cast<int>(row) + 1;
        // Captions start empty; gainCaptions_ keeps them in row order.
        auto* caption = new QLabel(motorCalibrationValuesDIIView_);
        caption->setObjectName(QString(gainRows[row]) + "TextLabel");
        gains->addWidget(caption, gridRow, 0);
        gainCaptions_.push_back(caption);
        for (std::size_t axis = 0; axis < axes.size(); ++axis) {
            // The field gets the row index of the model's values; tuningFields_ fills row-major,
            // one entry per row and axis.
            NumberField* field =
                tuningField(motorCalibrationValuesDIIView_, QString(gainRows[row]) + axisLetter(axes[axis]),
                            row, axes[axis]);
            gains->addWidget(field, gridRow, static_cast<int>(axis) + 1);
            tuningFields_.push_back(field);
        }
    }
    motorCalibrationValuesDIIView_->hide();

    motorCalibrationValuesDesktopView_ = new QWidget(this);
    motorCalibrationValuesDesktopView_->setObjectName("motorCalibrationValuesDesktopView");
    auto* backlash = new QGridLayout(motorCalibrationValuesDesktopView_);
    for (std::size_t axis = 0; axis < axes.size(); ++axis) {
        backlash->addWidget(new QLabel(axisLetter(axes[axis]), motorCalibrationValuesDesktopView_), 0,
                            static_cast<int>(axis) + 1, Qt::AlignCenter);
    }
    // The backlash pane has a single row, grid row 1, with one caption.
    backlashCaptions_.push_back(new QLabel(motorCalibrationValuesDesktopView_));
    backlash->addWidget(backlashCaptions_.front(), 1, 0);
    for (std::size_t axis = 0; axis < axes.size(); ++axis) {
        // Every backlash field uses tuning row 0 for its axis.
        NumberField* field = tuningField(motorCalibrationValuesDesktopView_,
                                         QString("backlashIn") + axisLetter(axes[axis]), 0, axes[axis]);
        backlash->addWidget(field, 1, static_cast<int>(axis) + 1);
        backlashFields_.push_back(field);
    }
    motorCalibrationValuesDesktopView_->hide();

    // The lock and the two tuning actions, placed in the model's pane when the window loads.
    tuningControls_ = new QWidget(this);
    auto* controls = new QHBoxLayout(tuningControls_);
    controls->setContentsMargins(0, 8, 0, 0);
    unlockButton_ = new QPushButton("Unlock", tuningControls_);
    unlockButton_->setObjectName("unlockButton");
    applyButton_ = new QPushButton("Apply now", tuningControls_);
    applyButton_->setObjectName("applyTuningParametersNow");
    restoreButton_ = new QPushButton("Restore factory defaults…", tuningControls_);
    restoreButton_->setObjectName("restoreFactoryDefaults");
    controls->addWidget(unlockButton_);
    // The stretch keeps Unlock on the left, with Restore and Apply on the right.
    controls->addStretch(1);
    controls->addWidget(restoreButton_);
    controls->addWidget(applyButton_);
    connect(unlockButton_, &QPushButton::clicked, this, [this] { unlockPanel(); });
    connect(applyButton_, &QPushButton::clicked, this, [this] { applyTuningParametersNow(); });
    connect(restoreButton_, &QPushButton::clicked, this, [this] { restoreFactoryDefaults(); });
    // Stays hidden until windowDidLoad places it in the calibration pane.
    tuningControls_->hide();
}

// Linear search by stored tag; returns null for a tag no item has, such as 3, while the calls with
// motorSpeedsTag use the result without a check.
QAction* PreferencesWindowController::toolbarItem(int tag) const {
    for (QAction* item : toolbarItems_) {
        if (item->data().toInt() == tag) {
            return item;
        }
    }
    return nullptr;
}

// ---- Lifecycle ----------------------------------------------------------------------------

void PreferencesWindowController::showEvent(QShowEvent* event) {
    // windowDidLoad runs on the first show only; later shows leave the fields as they are.
    if (!windowLoaded_) {
        windowLoaded_ = true;
        windowDidLoad();
    }
    QMainWindow::showEvent(event);
}

void PreferencesWindowController::windowDidLoad() {
    // With no model the speed and safety fields are not refreshed and the check boxes keep the
    // state they have.
    if (model_) {
        for (NumberField* speed : speedFields_) {
            speed->showValueInForce();
        }
        safePickupHeight_->showValueInForce();
        printingRetractionDistance_->showValueInForce();
        // Each blocker silences its check box's signals until the end of this block, so setChecked
        // emits nothing.
        const QSignalBlocker slowBlocker(useSlowerApproach_);
        useSlowerApproach_->setChecked(model_->shouldUseSlowApproachDuringSurfaceFinding());
        const QSignalBlocker resetBlocker(resetSavedPositionHeight_);
        resetSavedPositionHeight_->setChecked(model_->shouldResetSavedHeightsOnDispenserDisconnection());
    }
    // Runs whether or not there is a model.
    loadAllTuningValues();
    // Each pane says under its fields why an entry was refused.
    for (QWidget* pane : {motorSpeedsView_, safetyValuesView_, motorCalibrationValuesDIIView_,
                          motorCalibrationValuesDesktopView_}) {
        // Only a pane laid out as a grid gets a label; all four panes are built with QGridLayout.
        if (auto* grid = qobject_cast<QGridLayout*>(pane->layout())) {
            addRefusalReasonLabel(*pane, *grid);
        }
    }
    // motorCalibrationView chooses the pane from the model's tuning pane, the backlash pane when
    // there is no model. The controls take a new row below every row the grid has at this point
    // and span all its columns.
    if (QWidget* pane = motorCalibrationView(); pane->layout()) {
        // The static_cast holds because both calibration panes were built with a QGridLayout.
        auto* grid = static_cast<QGridLayout*>(pane->layout());
        grid->addWidget(tuningControls_, grid->rowCount(), 0, 1, grid->columnCount());
        tuningControls_->show();
    }
    // Recorded so switchView can take this pane out of the holder later.
    previouslyDisplayedView_ = motorSpeedsView_;
    paneHolder_->layout()->addWidget(motorSpeedsView_);
    motorSpeedsView_->show();
    // setChecked does not emit triggered, so switchView does not run here.
    toolbarItem(motorSpeedsTag)->setChecked(true);
    updateControls();
}

void PreferencesWindowController::observeRobotReadiness() {
    // With no model nothing is observed, and setRobot does not begin observing by itself, so this
    // must be called again after a later setRobot.
    if (!model_) {
        return;
    }
    // The callback may outlive the window; through the QPointer a notification after the window is
    // gone is dropped.
    model_->observeReadiness([window = QPointer(this)](bool ready) {
        if (window) {
            window->setRobotReadyToMove(ready);
        }
    });
}

// ---- Panes --------------------------------------------------------------------------------

QWidget* PreferencesWindowController::motorCalibrationView() const {
    // The gains pane only for a model whose tuning uses TuningPane::gains; in every other case, no
    // model included, the backlash pane.
    if (const TuningValuesModel* values = tuning(); values && values->pane() == TuningPane::gains) {
        return motorCalibrationValuesDIIView_;
    }
    return motorCalibrationValuesDesktopView_;
}

void PreferencesWindowController::switchView(int tag) {
    // Any tag other than safety values or motor calibration, such as -1 or 7, shows the motor
    // speeds.
    QWidget* pane = motorSpeedsView_;
    if (tag == safetyValuesTag) {
        pane = safetyValuesView_;
    } else if (tag == motorCalibrationTag) {
        pane = motorCalibrationView();
    }
    // The title and checked item follow the same fallback to motor speeds.
    if (QAction* item =
            toolbarItem(tag == safetyValuesTag || tag == motorCalibrationTag ? tag : motorSpeedsTag)) {
        setWindowTitle(item->text());
        item->setChecked(true);
    }
    // The frame's top before the swap, used below to keep the top edge in place.
    const QRect before = geometry();
    // Choosing the pane already shown skips the remove and the add, but the window is still
    // resized.
    if (previouslyDisplayedView_ && previouslyDisplayedView_ != pane) {
        paneHolder_->layout()->removeWidget(previouslyDisplayedView_);
        previouslyDisplayedView_->hide();
    }
    if (previouslyDisplayedView_ != pane) {
        paneHolder_->layout()->addWidget(pane);
        pane->show();
    }
    previouslyDisplayedView_ = pane;
    // The window takes the pane's size and keeps its top edge.
    paneHolder_->layout()->activate();
    if (QLayout* windowLayout = layout()) {
        windowLayout->invalidate();
        windowLayout->activate();
    }
    // Clearing the minimum size lets the window shrink to a smaller pane.
    setMinimumSize(0, 0);
    resize(sizeHint());
    // Moving by the change of the top edge undoes any shift from the resize: if the top went from
    // 100 to 140, the window moves up by 40.
    move(pos().x(), pos().y() + (before.top() - geometry().top()));
}

// ---- Speeds and safety values -----------------------------------------------------------------

void PreferencesWindowController::useTheCurrentPositionForSafePickupHeight() {
    if (model_) {
        // With no model the click does nothing.
        model_->useCurrentPositionForSafePickupHeight();
        // Refreshes the field from the model right after the model takes the position.
        safePickupHeight_->showValueInForce();
    }
}

void PreferencesWindowController::toggleUseSlowerApproach(bool on) {
    // With no model the click changes only the check box, which keeps its new state.
    if (model_) {
        model_->setShouldUseSlowApproachDuringSurfaceFinding(on);
    }
}

void PreferencesWindowController::toggleResetSavedPositionHeight(bool on) {
    // With no model the click changes only the check box, which keeps its new state.
    if (model_) {
        model_->setShouldResetSavedHeightsOnDispenserDisconnection(on);
    }
}

// ---- State --------------------------------------------------------------------------------

void PreferencesWindowController::setUserAuthenticated(bool authenticated) {
    // An unchanged value neither refreshes the controls nor emits the signal.
    if (userAuthenticated_ == authenticated) {
        return;
    }
    userAuthenticated_ = authenticated;
    updateControls();
    emit userAuthenticatedChanged(authenticated);
}

void PreferencesWindowController::setRobotReadyToMove(bool ready) {
    // An unchanged value neither refreshes the controls nor emits the signal.
    if (robotReadyToMove_ == ready) {
        return;
    }
    robotReadyToMove_ = ready;
    // The controls are refreshed before the signal, so observers already see the new enabled
    // state.
    updateControls();
    emit robotReadyToMoveChanged(ready);
}

void PreferencesWindowController::updateControls() {
    for (NumberField* field : tuningFields_) {
        field->setEnabled(userAuthenticated_);
    }
    for (NumberField* field : backlashFields_) {
        field->setEnabled(userAuthenticated_);
    }
    // idle needs a model and no tuning send in flight; without a model Apply and Restore stay
    // disabled.
    const bool idle = tuningSendsInFlight_ == 0 && model_ != nullptr;
    applyButton_->setEnabled(userAuthenticated_ && idle);
    // Restore further needs the model's tuning values to have a factory set.
    restoreButton_->setEnabled(userAuthenticated_ && idle && model_ && model_->tuning().hasFactorySet());
    // Unlock is disabled only while an authorization is pending, whatever userAuthenticated_ is.
    unlockButton_->setEnabled(!authorizationPending_);
    // The last known position is only worth taking while the robot stands.
    useCurrentPositionButton_->setEnabled(robotReadyToMove_);
}

} // namespace Dotfield
