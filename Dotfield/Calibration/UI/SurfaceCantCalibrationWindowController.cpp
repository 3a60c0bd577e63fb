/*
 * Device window controller for the surface cant calibration: it creates and owns the calibration,
 * acts as its display, and builds its window lazily through makeWindow and then windowDidLoad.
 * Buttons and number fields forward to the calibration. The calibration calls back through the
 * display methods, which refresh widgets only once the window is loaded; without a window they
 * only track the readiness and all-points-set flags behind the robotReadyToMoveChanged and
 * areAllManualPointsSetChanged signals. The manual points panel is built with the window but stays
 * out of its layout until showOrHideManualControls inserts it and grows the fixed window height by
 * the panel's height.
 */
#include "Dotfield/Calibration/UI/SurfaceCantCalibrationWindowController.hpp"

#include <utility>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "Diagnostics/ProgramStop.hpp"
#include "Dotfield/Calibration/SurfaceCant/SurfaceCantFit.hpp"
#include "Dotfield/Calibration/UI/SurfaceCantGraph.hpp"
#include "Dotfield/Platform/Qt/Widgets/DeviceWindowNumbers.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"

namespace Dotfield {

namespace {

// The three manual points in display order; each one's enum value, cast by slot(), is both its
// array index and its grid row, and row 3 holds the two action buttons, so the values must lie in
// 0–2.
constexpr std::array<ManualCalibrationPoint, 3> manualPoints{
    ManualCalibrationPoint::upperLeft, ManualCalibrationPoint::upperRight, ManualCalibrationPoint::lowerLeft};

// The enum value as an index into the button and label arrays.
std::size_t slot(ManualCalibrationPoint point) {
    return static_cast<std::size_t>(point);
}

// upperLeft, and any value outside the enum, fall through to the upper-left title.
const char* manualButtonTitle(ManualCalibrationPoint point) {
    switch (point) {
    case ManualCalibrationPoint::upperRight:
        return "Set upper right";
    case ManualCalibrationPoint::lowerLeft:
        return "Set lower left";
    case ManualCalibrationPoint::upperLeft:
        break;
    }
    return "Set upper left";
}

// Same fall-through as the titles: anything but upperRight and lowerLeft gets the upper-left
// names.
const char* manualObjectName(ManualCalibrationPoint point, bool button) {
    switch (point) {
    case ManualCalibrationPoint::upperRight:
        return button ? "upperRightManualCalibrationButton" : "upperRightManualCoordinateLabel";
    case ManualCalibrationPoint::lowerLeft:
        return button ? "lowerLeftManualCalibrationButton" : "lowerLeftManualCoordinateLabel";
    case ManualCalibrationPoint::upperLeft:
        break;
    }
    return button ? "upperLeftManualCalibrationButton" : "upperLeftManualCoordinateLabel";
}

// The title is read as UTF-8, which the ellipsis in "Manual calibration…" needs.
QPushButton* makeButton(const char* title, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(title), parent);
    button->setObjectName(objectName);
    return button;
}

} // namespace

// The calibration is made here from the user defaults and held for the controller's lifetime.
SurfaceCantCalibrationWindowController::SurfaceCantCalibrationWindowController(
    std::shared_ptr<UserDefaults> userDefaults, QObject* parent)
    : DeviceWindowController(parent), calibration_(SurfaceCantCalibration::create(std::move(userDefaults))) {
    // Registered before any window exists, so every display callback below checks isWindowLoaded
    // before it touches a widget.
    calibration_->setDisplay(this);
    // Seeds the last-known flag, so manualPointChanged emits only on a real change from the state
    // at construction.
    lastAreAllManualPointsSet_ = calibration_->areAllManualPointsSet();
}

SurfaceCantCalibrationWindowController::~SurfaceCantCalibrationWindowController() {
    // A run still under way keeps the calibration; it must not reach this window.
    calibration_->setDisplay(nullptr);
    // The display is cleared before the window is deleted, so no callback can reach widgets being
    // torn down.
    deleteWindow();
}

// ---- Collaborators ----------------------------------------------------------------------------

void SurfaceCantCalibrationWindowController::setRobot(std::shared_ptr<Robot> robot) {
    // Collaborators go straight to the calibration; the controller keeps none of them.
    calibration_->setRobot(std::move(robot));
}

void SurfaceCantCalibrationWindowController::observeRobotReadiness() {
    calibration_->observeRobotReadiness();
}

void SurfaceCantCalibrationWindowController::setElectronics(std::shared_ptr<Electronics> electronics) {
    calibration_->setElectronics(std::move(electronics));
}

void SurfaceCantCalibrationWindowController::setRecalibrationOperationForSurfaceFinding(
    std::function<void()> operation) {
    calibration_->setRecalibrationOperationForSurfaceFinding(std::move(operation));
}

void SurfaceCantCalibrationWindowController::setErrorHandler(ErrorHandler handler) {
    calibration_->setErrorHandler(std::move(handler));
}

void SurfaceCantCalibrationWindowController::setDispenserConnected(bool connected) {
    // Compared before setting, so the signal fires only when the stored state changes.
    const bool changed = connected != calibration_->dispenserConnected();
    calibration_->setDispenserConnected(connected);
    if (changed) {
        emit dispenserConnectedChanged(connected);
    }
}

// ---- The window -------------------------------------------------------------------------------

QWidget* SurfaceCantCalibrationWindowController::makeWindow() {
    auto* window = new QWidget;
    window->setObjectName(windowNibName);
    window->setWindowTitle("Surface Cant Calibration");
    auto* layout = new QVBoxLayout(window);
    // manualControlsLeft serves as both side margins; there is no bottom margin under the bottom
    // strip.
    layout->setContentsMargins(manualControlsLeft, 10, manualControlsLeft, 0);
    layout->setSpacing(0);

    auto* graphs = new QWidget(window);
    auto* graphGrid = new QGridLayout(graphs);
    graphGrid->setContentsMargins(0, 0, 0, 0);
    graphForXSlope_ = new SurfaceCantGraph(graphs);
    graphForXSlope_->setObjectName("graphViewForXSlope");
    graphForYSlope_ = new SurfaceCantGraph(graphs);
    graphForYSlope_->setObjectName("graphViewForYSlope");
    for (SurfaceCantGraph* graph : {graphForXSlope_, graphForYSlope_}) {
        graph->setMinimumSize(440, 340);
    }
    labelForXSlope_ = new QLabel(graphs);
    labelForXSlope_->setObjectName("labelForXSlope");
    labelForYSlope_ = new QLabel(graphs);
    labelForYSlope_->setObjectName("labelForYSlope");
    graphGrid->addWidget(graphForXSlope_, 0, 0);
    graphGrid->addWidget(graphForYSlope_, 0, 1);
    graphGrid->addWidget(labelForXSlope_, 1, 0, Qt::AlignHCenter);
    graphGrid->addWidget(labelForYSlope_, 1, 1, Qt::AlignHCenter);
    layout->addWidget(graphs, 1);

    // The bottom strip keeps its height; the manual panel opens above it.
    auto* bottom = new QWidget(window);
    // Fixed at manualControlsBottom, so growing the window for the manual panel never squeezes the
    // strip.
    bottom->setFixedHeight(manualControlsBottom);
    auto* controls = new QHBoxLayout(bottom);
    controls->setContentsMargins(0, 0, 0, 0);
    calibrateButton_ = makeButton(SurfaceCantCalibration::calibrateTitle, "calibrateButton", bottom);
    connect(calibrateButton_, &QPushButton::clicked, this,
            &SurfaceCantCalibrationWindowController::startOrStopSurfaceCantCalibration);
    // The field lambdas capture the calibration by reference; the fields live in the window, which
    // the destructor deletes while calibration_ is still held.
    SurfaceCantCalibration& calibration = *calibration_;
    distanceInXField_ = new NumberField([&calibration] { return calibration.distanceToCalibrateInX(); },
                                        [&calibration](double value) {
                                            calibration.setDistanceToCalibrateInX(value);
                                            // The setter may refuse or change the value; reading
                                            // it back reports success only if the stored value
                                            // equals the one typed.
                                            return calibration.distanceToCalibrateInX() == value;
                                        },
                                        bottom);
    distanceInXField_->setObjectName("distanceToCalibrateInX");
    distanceInYField_ = new NumberField([&calibration] { return calibration.distanceToCalibrateInY(); },
                                        [&calibration](double value) {
                                            calibration.setDistanceToCalibrateInY(value);
                                            return calibration.distanceToCalibrateInY() == value;
                                        },
                                        bottom);
    distanceInYField_->setObjectName("distanceToCalibrateInY");
    // Either direction is a line to measure along; only no length at all is not.
    for (NumberField* field : {distanceInXField_, distanceInYField_}) {
        field->setLimits({.unit = QStringLiteral("µm")});
    }
    // This button only toggles the manual panel; it never touches the calibration.
    manualControlsButton_ = makeButton("Manual calibration…", "showOrHideManualControls", bottom);
    connect(manualControlsButton_, &QPushButton::clicked, this,
            &SurfaceCantCalibrationWindowController::showOrHideManualControls);
    controls->addWidget(calibrateButton_);
    controls->addSpacing(12);
    controls->addWidget(new QLabel("Distance in X", bottom));
    controls->addWidget(distanceInXField_);
    controls->addWidget(new QLabel("Distance in Y", bottom));
    controls->addWidget(distanceInYField_);
    controls->addStretch(1);
    controls->addWidget(manualControlsButton_);
    layout->addWidget(bottom);

    // Parented but hidden and left out of the layout, so the size hint below leaves the panel out.
    manualControlsView_ = makeManualControlsView();
    manualControlsView_->setParent(window);
    manualControlsView_->hide();

    window->adjustSize();
    // Fixed at the hint; showOrHideManualControls later moves the fixed height by exactly the
    // panel's height.
    window->setFixedSize(window->sizeHint());
    return window;
}

QWidget* SurfaceCantCalibrationWindowController::makeManualControlsView() {
    auto* panel = new QWidget;
    panel->setObjectName("manualControlsView");
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 8, 0, 8);
    for (const ManualCalibrationPoint point : manualPoints) {
        const int row = static_cast<int>(slot(point));
        auto* button = makeButton(manualButtonTitle(point), manualObjectName(point, true), panel);
        // Each click passes its own button, which setManualPosition maps back to its point.
        connect(button, &QPushButton::clicked, this, [this, button] { setManualPosition(button); });
        auto* label = new QLabel(panel);
        label->setObjectName(manualObjectName(point, false));
        label->setMinimumWidth(220);
        manualCalibrationButtons_[slot(point)] = button;
        manualCoordinateLabels_[slot(point)] = label;
        grid->addWidget(button, row, 0);
        grid->addWidget(label, row, 1);
    }
    useManualPointsButton_ = makeButton("Use manual points", "useManualCalibrationPoints", panel);
    connect(useManualPointsButton_, &QPushButton::clicked, this,
            &SurfaceCantCalibrationWindowController::useManualCalibrationPoints);
    clearManualPointsButton_ = makeButton("Clear manual points", "clearManualCalibration", panel);
    connect(clearManualPointsButton_, &QPushButton::clicked, this,
            &SurfaceCantCalibrationWindowController::clearManualCalibration);
    // Row 3 lies below the three point rows 0–2.
    grid->addWidget(useManualPointsButton_, 3, 0);
    grid->addWidget(clearManualPointsButton_, 3, 1, Qt::AlignLeft);
    // A fixed size gives showOrHideManualControls a stable height to add even before the panel has
    // been shown.
    panel->setFixedSize(panel->sizeHint());
    return panel;
}

// Runs after makeWindow and refreshes every widget from the calibration, since callbacks that came
// before loading touched no widget.
void SurfaceCantCalibrationWindowController::windowDidLoad() {
    // The calibration refreshes its calibrated slopes before the graphs below are drawn from its
    // data.
    calibration_->updateCalibratedSlopes();
    for (const ManualCalibrationPoint point : manualPoints) {
        // Fills each coordinate label, and emits areAllManualPointsSetChanged if that state has
        // moved since construction.
        manualPointChanged(point);
    }
    updatePlotSpaceBounds();
    reloadGraph(SurfaceCantAxis::x);
    // Graph bounds are set first, then both graphs are reloaded from the calibration's points.
    reloadGraph(SurfaceCantAxis::y);
    calibrationStateChanged();
}

QPushButton* SurfaceCantCalibrationWindowController::manualCalibrationButton(ManualCalibrationPoint point) const {
    return manualCalibrationButtons_[slot(point)];
}

QLabel* SurfaceCantCalibrationWindowController::manualCoordinateLabel(ManualCalibrationPoint point) const {
    return manualCoordinateLabels_[slot(point)];
}

void SurfaceCantCalibrationWindowController::closeWindow() {
    // Only a loaded window is closed.
    if (isWindowLoaded()) {
        window()->close();
    }
}

// ---- Actions ----------------------------------------------------------------------------------

void SurfaceCantCalibrationWindowController::startOrStopSurfaceCantCalibration() {
    // A distance being typed counts before the run reads it, whether or not
    // the field has lost the keyboard focus yet.
    if (isWindowLoaded()) {
        // Emitting editingFinished for a modified field lets its handlers take the typed text now;
        // focus is then cleared from whatever widget holds it.
        for (NumberField* field : {distanceInXField_, distanceInYField_}) {
            if (field->isModified()) {
                emit field->editingFinished();
            }
        }
        if (QWidget* focused = window()->focusWidget()) {
            focused->clearFocus();
        }
    }
    // The calibration decides from its own state whether this press starts or stops a run.
    calibration_->startOrStopSurfaceCantCalibration();
}

void SurfaceCantCalibrationWindowController::showOrHideManualControls() {
    QWidget* window = this->window();
    // The static cast relies on makeWindow having given the window a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(window->layout());
    // E.g. a 700-high window with a 120-high panel becomes 820 when the panel is shown and 700
    // again when it is hidden.
    const int panelHeight = manualControlsView_->height();
    const QSize size = window->size();
    // The top edge stays: the window grows or shrinks at its bottom.
    if (manualControlViewVisible_) {
        layout->removeWidget(manualControlsView_);
        manualControlsView_->hide();
        // Hiding removes the panel before shrinking; showing grows the window before inserting it,
        // so the graphs never lose height.
        window->setFixedSize(size.width(), size.height() - panelHeight);
    } else {
        window->setFixedSize(size.width(), size.height() + panelHeight);
        // Index 1 places the panel between the graphs and the bottom strip.
        layout->insertWidget(1, manualControlsView_, 0, Qt::AlignLeft);
        manualControlsView_->show();
    }
    // Activating now makes the layout settle into the new fixed size at once.
    layout->activate();
    manualControlViewVisible_ = !manualControlViewVisible_;
}

void SurfaceCantCalibrationWindowController::setManualPosition(QObject* sender) {
    for (const ManualCalibrationPoint point : manualPoints) {
        // Only the three point buttons are accepted; a null or any other sender falls through and
        // stops the program.
        if (sender != nullptr && sender == manualCalibrationButtons_[slot(point)]) {
            calibration_->setManualPosition(point);
            return;
        }
    }
    Diagnostics::stopProgram("Received a message to setManualPosition from a non-standard button");
}

void SurfaceCantCalibrationWindowController::useManualCalibrationPoints() {
    // The calibration itself decides whether the manual points can be used.
    calibration_->useManualCalibrationPoints();
}

void SurfaceCantCalibrationWindowController::clearManualCalibration() {
    calibration_->clearManualCalibration();
}

// ---- What the calibration shows ---------------------------------------------------------------

void SurfaceCantCalibrationWindowController::updatePlotSpaceBounds() {
    if (!isWindowLoaded()) {
        return;
    }
    // Each graph's bounds derive from the distance along its own axis.
    graphForXSlope_->setBounds(surfaceCantGraphBounds(calibration_->distanceToCalibrateInX()));
    graphForYSlope_->setBounds(surfaceCantGraphBounds(calibration_->distanceToCalibrateInY()));
}

void SurfaceCantCalibrationWindowController::reloadGraph(SurfaceCantAxis axis) {
    if (!isWindowLoaded()) {
        return;
    }
    const bool alongX = axis == SurfaceCantAxis::x;
    const auto& points = alongX ? calibration_->calibratedPointsForX() : calibration_->calibratedPointsForY();
    const auto& line = alongX ? calibration_->slopeLinePointsForX() : calibration_->slopeLinePointsForY();
    SurfaceCantGraph* graph = alongX ? graphForXSlope_ : graphForYSlope_;
    // With no calibrated points, both the points and the fitted line are cleared.
    if (points.empty()) {
        graph->setValues({}, {});
        return;
    }
    // Points and line are both converted relative to the first calibrated point, so they share one
    // origin on the graph.
    graph->setValues(surfaceCantGraphPoints(points, points.front(), axis),
                     surfaceCantGraphPoints(line, points.front(), axis));
}

void SurfaceCantCalibrationWindowController::slopesChanged() {
    if (!isWindowLoaded()) {
        return;
    }
    // Both labels come from one reading of the current cant.
    const SurfaceCant cant = calibration_->surfaceCant();
    labelForXSlope_->setText(QString::fromStdString(xSlopeLabelText(cant.xSlope)));
    labelForYSlope_->setText(QString::fromStdString(ySlopeLabelText(cant.ySlope)));
}

void SurfaceCantCalibrationWindowController::manualPointChanged(ManualCalibrationPoint point) {
    if (isWindowLoaded()) {
        // The label changes only with a window, but the all-set flag below is tracked either way,
        // so the signal stays right without one.
        manualCoordinateLabels_[slot(point)]->setText(QString::fromStdString(calibration_->manualPointText(point)));
    }
    const bool allSet = calibration_->areAllManualPointsSet();
    if (allSet != lastAreAllManualPointsSet_) {
        lastAreAllManualPointsSet_ = allSet;
        emit areAllManualPointsSetChanged(allSet);
    }
}

void SurfaceCantCalibrationWindowController::calibrationStateChanged() {
    // Readiness is compared and signalled before the window check, so observers hear it even with
    // no window loaded.
    const bool ready = calibration_->robotReadyToMove();
    if (ready != lastRobotReadyToMove_) {
        lastRobotReadyToMove_ = ready;
        emit robotReadyToMoveChanged(ready);
    }
    if (!isWindowLoaded()) {
        return;
    }
    // Title and enabled state come from the calibration, which knows whether a run is under way.
    calibrateButton_->setText(QString::fromStdString(calibration_->calibrateButtonTitle()));
    calibrateButton_->setEnabled(calibration_->canStartOrStop());
    const bool canSetPoints = calibration_->canSetManualPosition();
    // All three point buttons share one enabled state.
    for (const auto& button : manualCalibrationButtons_) {
        button->setEnabled(canSetPoints);
    }
    // Use manual points is enabled on its own condition; Clear manual points is never disabled
    // here.
    useManualPointsButton_->setEnabled(calibration_->canUseManualCalibrationPoints());
}

} // namespace Dotfield
