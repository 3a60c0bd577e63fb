/*
 * A Qt window for surface topography mapping: it edits the grid settings, starts and cancels a
 * mapping run on the robot's queue, and draws the map as one line series per row. Each field
 * writes through to settings_. The map on show comes from store_; a finished run, an import or a
 * clear replaces it and rebuilds the plots through generatePlots. A run shares run_ (cancel flag,
 * in-progress flag and a mutex) with the task on the robotics queue. Points and the finished map
 * come back to the main thread through MainQueue, each guarded by a QPointer so that a closed
 * window ignores them, and runEnded then resets the button and the progress line.
 */
#include "Dotfield/Calibration/UI/TopographyMappingWindowController.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "Dotfield/Calibration/TopographyMapping/TopographyMappingRun.hpp"
#include "Dotfield/Calibration/TopographyMapping/TopographyPlotData.hpp"
#include "Dotfield/Calibration/UI/CalibrationChartAxes.hpp"
#include "Dotfield/Instrument/HelperFunctions/PresentError.hpp"
#include "Dotfield/Platform/FileChoosers/OpenFileChooser.hpp"
#include "Dotfield/Platform/FileChoosers/SaveFileChooser.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Dotfield/Robotics/SurfaceTopographyMap.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

using VeltranePatterns::Coordinate;

namespace {

const QColor lineColour(28, 54, 100);
// Size of the marker drawn at each measured point of a plot.
constexpr double markerSize = 4.0;
// Shared by the export and the import choosers.
const char* const nameFilter = "Topography maps (*.csv)";
// The most X labels the graph writes: slanted 12-point labels need about 25
// pixels each along an axis at least 400 pixels long.
constexpr double mostXLabels = 12.0;

// A label per grid column, or per every second, third, ... column when the
// columns are too many to label each.
double xLabelInterval(const TopographyGridExtent& grid) {
    // For example, 1000 µm in steps of 50 gives 20 columns; 20 is above 12, so a label falls every
    // 50 * ceil(20 / 12) = 100 µm. A zero step makes the ratio non-finite, and that case falls
    // back to one label per step.
    const double columns = grid.distanceInX / grid.stepSizeInX;
    if (!std::isfinite(columns) || columns <= mostXLabels) {
        return grid.stepSizeInX;
    }
    return grid.stepSizeInX * std::ceil(columns / mostXLabels);
}

// The single form of alert used by every error this window shows.
ErrorAlertContent oneButtonAlert(std::string title, std::string text) {
    return {.defaultButtonTitle = "OK",
            .alternateButtonTitle = std::nullopt,
            .messageText = std::move(title),
            .informativeText = std::move(text),
            .style = AlertStyle::critical};
}

// "1:05": minutes and seconds.
QString minutesAndSeconds(int seconds) {
    // Minutes are not padded, and seconds are zero-padded to two digits: 605 seconds gives
    // "10:05".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

// Runs the work on the main thread: at once there, else queued.
void onMain(std::function<void()> work) {
    // On the main thread the work runs before this returns, so it keeps its order with the
    // caller's own steps.
    if (MainQueue::main().isCurrent()) {
        work();
    } else {
        MainQueue::main().async(std::move(work));
    }
}

} // namespace

TopographyMappingWindowController::TopographyMappingWindowController(std::shared_ptr<UserDefaults> userDefaults,
                                                                     TopographyMapStore::DefaultFileLocation defaultFile,
                                                                     QWidget* parent)
    : QWidget(parent), settings_(std::move(userDefaults)),
      store_(defaultFile ? TopographyMapStore(std::move(defaultFile)) : TopographyMapStore()) {
    setObjectName(windowNibName);
    setWindowTitle("Topography Map");
    // Order matters: buildControls creates graphView_, which buildGraph fills with axes, and
    // generatePlots needs both.
    buildControls();
    buildGraph();
    // The window draws the store's own map until a run, import or clear replaces it.
    displayedMap_ = store_.map();
    const std::size_t rows = displayedMap_->rowCount();
    // A stored map of 3 rows gets 3 plots, a map larger than maximumPlots gets maximumPlots, and
    // an empty map gets emptyMapPlots.
    generatePlots(rows > 0 ? static_cast<int>(std::min<std::size_t>(rows, maximumPlots)) : emptyMapPlots);
    updateButtons();
}

TopographyMappingWindowController::~TopographyMappingWindowController() {
    // A run still under way is only asked to stop. The queued task keeps its own share of run_ and
    // reaches the window only through a QPointer, so it can finish after the window is gone.
    if (run_->inProgress.load()) {
        run_->cancelled->store(true);
    }
    // A field losing its focus while the window goes must not commit into it
    // (its setter reaches the window's settings).
    for (const auto& entry : fields_) {
        entry.second->blockSignals(true);
    }
}

// ---- Views --------------------------------------------------------------------------------

void TopographyMappingWindowController::buildControls() {
    auto* form = new QFormLayout();
    using Window = TopographyMappingWindowController;
    // One row per field: its settings key and label, the window's getter and setter as member
    // pointers, and the grid member it changes.
    const struct {
        const char* key;
        const char* label;
        double (Window::*getter)() const;
        void (Window::*setter)(double);
        // The grid's value the field edits; none for the retraction.
        double TopographyGridExtent::*gridValue;
    } rows[] = {
        {TopographyMappingSettings::distanceInXKey, "Distance in X", &Window::distanceToMapTopographyInX,
         &Window::setDistanceToMapTopographyInX, &TopographyGridExtent::distanceInX},
        {TopographyMappingSettings::distanceInYKey, "Distance in Y", &Window::distanceToMapTopographyInY,
         &Window::setDistanceToMapTopographyInY, &TopographyGridExtent::distanceInY},
        {TopographyMappingSettings::stepSizeInXKey, "Step size in X", &Window::stepSizeToMapTopographyInX,
         &Window::setStepSizeToMapTopographyInX, &TopographyGridExtent::stepSizeInX},
        {TopographyMappingSettings::stepSizeInYKey, "Step size in Y", &Window::stepSizeToMapTopographyInY,
         &Window::setStepSizeToMapTopographyInY, &TopographyGridExtent::stepSizeInY},
        {TopographyMappingSettings::distanceToRetractKey, "Retraction distance", &Window::distanceToRetract,
         &Window::setDistanceToRetract, nullptr},
    };
    for (const auto& row : rows) {
        // The field reads its shown value through the getter and writes through the setter. The
        // setter always reports success, so a value is refused only by the field's limits or by
        // its check.
        auto* edit = new NumberField([this, getter = row.getter] { return (this->*getter)(); },
                                     [this, setter = row.setter](double value) {
                                         (this->*setter)(value);
                                         // Always true, so the field never refuses a value at this
                                         // step.
                                         return true;
                                     },
                                     this);
        // The retraction has no grid member, so it gets no grid check.
        if (row.gridValue) {
            // What the mapping would refuse at its start is refused at entry, with the reason.
            edit->setCheck([this, gridValue = row.gridValue](double value) {
                // The check copies the current grid, puts the candidate value in, and asks for its
                // size. It returns no text when size() succeeds and the exception's message when
                // it throws invalid_argument.
                TopographyGridExtent grid = settings_.grid();
                grid.*gridValue = value;
                try {
                    grid.size();
                    return QString();
                } catch (const std::invalid_argument& error) {
                    return QString::fromStdString(error.what());
                }
            });
        }
        // The object name is the settings key; field() finds the edit by this same key in fields_.
        edit->setObjectName(row.key);
        fields_.emplace_back(row.key, edit);
        form->addRow(row.label, edit);
    }
    // This must come after the loop, because field() returns null for a key not yet in fields_.
    updateFieldLimits();
    correctionCheckBox_ = new QCheckBox("Correct printing by the topography map", this);
    correctionCheckBox_->setObjectName(TopographyMappingSettings::shouldCorrectKey);
    // User toggles write the setting. showSettings blocks this signal when it sets the box itself.
    connect(correctionCheckBox_, &QCheckBox::toggled, this,
            [this](bool on) { setShouldCorrectBasedOnTopographyMap(on); });
    form->addRow(correctionCheckBox_);

    mappingButton_ = new QPushButton(idleButtonTitle, this);
    mappingButton_->setObjectName("topographyMappingButton");
    // Wide enough for either title, so the idle one is never cut.
    mappingButton_->setMinimumSize(mappingButton_->sizeHint());
    exportButton_ = new QPushButton("Export…", this);
    exportButton_->setObjectName("exportTopographyMap");
    importButton_ = new QPushButton("Import…", this);
    importButton_->setObjectName("importTopographyMap");
    clearButton_ = new QPushButton("Clear", this);
    clearButton_->setObjectName("clearTopographyMap");
    connect(mappingButton_, &QPushButton::clicked, this, [this] { mapSurfaceTopography(); });
    connect(exportButton_, &QPushButton::clicked, this, [this] { exportTopographyMap(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { importTopographyMap(); });
    connect(clearButton_, &QPushButton::clicked, this, [this] { clearTopographyMap(); });

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(mappingButton_);
    buttons->addStretch(1);
    buttons->addWidget(exportButton_);
    buttons->addWidget(importButton_);
    buttons->addWidget(clearButton_);
    auto* side = new QVBoxLayout();
    side->addLayout(form);
    side->addStretch(1);

    graphView_ = new QChartView(this);
    graphView_->setObjectName("topographyMapGraphView");
    graphView_->setMinimumSize(520, 420);
    auto* top = new QHBoxLayout();
    top->addLayout(side);
    top->addWidget(graphView_, 1);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("topographyMappingProgress");
    progressBar_->setTextVisible(false);
    // A range of 0 to 1 at value 0 shows an empty bar until a run sets plannedPoints_.
    progressBar_->setRange(0, 1);
    progressBar_->setValue(0);
    progressLabel_ = new QLabel(this);
    progressLabel_->setObjectName("topographyMappingProgressText");
    secondsTimer_ = new QTimer(this);
    // One tick a second advances the shown run time. recordPoint also takes the timer being active
    // to mean a run is under way.
    secondsTimer_->setInterval(1000);
    connect(secondsTimer_, &QTimer::timeout, this, [this] {
        ++secondsRunning_;
        showProgress();
    });
    auto* progress = new QHBoxLayout();
    progress->addWidget(progressBar_, 1);
    progress->addWidget(progressLabel_, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(progress);
    layout->addLayout(buttons);
    // Loads the stored settings into the fields and the box, which now all exist.
    showSettings();
}

void TopographyMappingWindowController::buildGraph() {
    // The axes start at 0 to 1; generatePlots sets their real ranges from the grid.
    QChart* chart = installCalibrationChart(*graphView_);
    xAxis_ = makeCalibrationAxis(0.0, 1.0, 0.0, 1.0, 2, "X (µm)");
    // Labels at 45 degrees, rising to the right (Qt turns positive angles clockwise).
    xAxis_->setLabelsAngle(-45);
    // Qt measures a slanted label by its upright width against the space
    // between ticks and would cut all but the first to "…"; slanted labels
    // stand side by side in far less.
    xAxis_->setTruncateLabels(false);
    yAxis_ = makeCalibrationAxis(0.0, 1.0, 0.0, 1.0, 5, "Y (µm)");
    // Row 0 at the top.
    yAxis_->setReverse(true);
    chart->addAxis(xAxis_, Qt::AlignBottom);
    chart->addAxis(yAxis_, Qt::AlignLeft);
}

// Keys are C strings, so they are compared by text rather than by pointer. An unknown key gives
// null.
NumberField* TopographyMappingWindowController::field(const char* key) const {
    for (const auto& [name, edit] : fields_) {
        if (std::string(name) == key) {
            return edit;
        }
    }
    return nullptr;
}

void TopographyMappingWindowController::showSettings() {
    for (const auto& entry : fields_) {
        entry.second->showValueInForce();
    }
    // Without the blocker, setting the box would fire toggled and write the same value back into
    // the settings.
    const QSignalBlocker blocker(correctionCheckBox_);
    correctionCheckBox_->setChecked(shouldCorrectBasedOnTopographyMap());
}

void TopographyMappingWindowController::commitFields() {
    // An entry being typed counts before the run reads the grid, whether or
    // not its field has lost the keyboard focus yet.
    for (const auto& entry : fields_) {
        // Only a field with unsaved typing is pushed through; emitting editingFinished makes it
        // commit through its setter as if focus had left it.
        if (entry.second->isModified()) {
            emit entry.second->editingFinished();
        }
    }
}

void TopographyMappingWindowController::updateFieldLimits() {
    const QString unit = QStringLiteral("µm");
    // Distances and the retraction may be zero. Steps must be above zero, since zero is excluded.
    NumberLimits distance{.minimum = 0.0, .unit = unit};
    NumberLimits step{.minimum = 0.0, .minimumExcluded = true, .unit = unit};
    NumberLimits retraction{.minimum = 0.0, .unit = unit};
    NumberLimits distanceInX = distance;
    NumberLimits distanceInY = distance;
    NumberLimits stepInX = step;
    NumberLimits stepInY = step;
    if (robot_) {
        // Travel is the span of the motor range on each axis. With a minimum of 0 and a maximum X
        // of 150000, the X distance and the X step may each reach 150000. Without a robot, no
        // maximum is set.
        const Coordinate travel = robot_->maximumMotorPosition() - robot_->minimumMotorPosition();
        distanceInX.maximum = stepInX.maximum = travel.x;
        distanceInY.maximum = stepInY.maximum = travel.y;
        retraction.maximum = travel.z;
    }
    field(TopographyMappingSettings::distanceInXKey)->setLimits(distanceInX);
    field(TopographyMappingSettings::distanceInYKey)->setLimits(distanceInY);
    field(TopographyMappingSettings::stepSizeInXKey)->setLimits(stepInX);
    field(TopographyMappingSettings::stepSizeInYKey)->setLimits(stepInY);
    field(TopographyMappingSettings::distanceToRetractKey)->setLimits(retraction);
}

void TopographyMappingWindowController::setRobot(std::shared_ptr<Robot> robot) {
    robot_ = std::move(robot);
    updateFieldLimits();
    if (robot_) {
        // The observer reports whether the robot is moving; the button is enabled only while it is
        // not. The QPointer makes a report that arrives after the window is gone do nothing.
        robot_->addObserverForMovementCompletion([window = QPointer(this)](bool moving) {
            onMain([window, moving] {
                if (window) {
                    window->setRobotReadyToMove(!moving);
                }
            });
        });
    }
}

void TopographyMappingWindowController::setRobotReadyToMove(bool ready) {
    robotReadyToMove_ = ready;
    updateButtons();
}

void TopographyMappingWindowController::updateButtons() {
    const bool running = isTopographyMappingInProgress();
    // While running the button cancels, once; otherwise it waits for the
    // robot to be free of other work.
    mappingButton_->setEnabled(running ? !hasTopographyMappingBeenCancelled() : robotReadyToMove_);
    // Export stays available during a run. Import, clear and the fields do not, so the grid and
    // the stored map cannot change under the run.
    importButton_->setEnabled(!running);
    clearButton_->setEnabled(!running);
    for (const auto& entry : fields_) {
        entry.second->setEnabled(!running);
    }
}

void TopographyMappingWindowController::showProgress() {
    const bool running = isTopographyMappingInProgress();
    // The range is at least 1, so a plan of zero points still gives a valid bar. The value is
    // capped at the plan.
    progressBar_->setRange(0, static_cast<int>(std::max<std::size_t>(plannedPoints_, 1)));
    progressBar_->setValue(static_cast<int>(std::min(measuredPoints_, plannedPoints_)));
    const QString time = minutesAndSeconds(secondsRunning_);
    // Cases are chosen in this order: cancelling, running, never run (nothing planned), completed,
    // stopped early.
    if (running && hasTopographyMappingBeenCancelled()) {
        progressLabel_->setText(QStringLiteral("Cancelling after %1 of %2 points (%3)")
                                    .arg(measuredPoints_)
                                    .arg(plannedPoints_)
                                    .arg(time));
    } else if (running) {
        // Shows the point being sought, which is one past those measured: 7 measured of 20 reads
        // "point 8 of 20". It is capped at the plan.
        progressLabel_->setText(QStringLiteral("Finding the surface at point %1 of %2 (%3)")
                                    .arg(std::min(measuredPoints_ + 1, plannedPoints_))
                                    .arg(plannedPoints_)
                                    .arg(time));
    } else if (plannedPoints_ == 0) {
        progressLabel_->clear();
    } else if (completedRun_) {
        progressLabel_->setText(QStringLiteral("Mapped %1 points in %2").arg(measuredPoints_).arg(time));
    } else {
        progressLabel_->setText(QStringLiteral("Stopped after %1 of %2 points (%3)")
                                    .arg(measuredPoints_)
                                    .arg(plannedPoints_)
                                    .arg(time));
    }
}

// Posted to the main thread after the task has cleared inProgress. Stopping the timer freezes the
// shown time and makes recordPoint stop counting points.
void TopographyMappingWindowController::runEnded() {
    secondsTimer_->stop();
    mappingButton_->setText(idleButtonTitle);
    updateButtons();
    showProgress();
}

// ---- Settings --------------------------------------------------------------------------------

void TopographyMappingWindowController::setDistanceToMapTopographyInX(double value) {
    // Each setter writes straight to settings_, which the getters and grid() read back.
    settings_.setDistanceToMapTopographyInX(value);
}
void TopographyMappingWindowController::setDistanceToMapTopographyInY(double value) {
    settings_.setDistanceToMapTopographyInY(value);
}
void TopographyMappingWindowController::setStepSizeToMapTopographyInX(double value) {
    settings_.setStepSizeToMapTopographyInX(value);
}
void TopographyMappingWindowController::setStepSizeToMapTopographyInY(double value) {
    settings_.setStepSizeToMapTopographyInY(value);
}
void TopographyMappingWindowController::setDistanceToRetract(double value) { settings_.setDistanceToRetract(value); }
void TopographyMappingWindowController::setShouldCorrectBasedOnTopographyMap(bool value) {
    settings_.setShouldCorrectBasedOnTopographyMap(value);
}

// ---- Plots -----------------------------------------------------------------------------------

void TopographyMappingWindowController::generatePlots(int n) {
    // At least one series always exists, and never more than maximumPlots.
    n = std::clamp(n, 1, maximumPlots);
    QChart* chart = graphView_->chart();
    // The old series are taken off the chart and deleted before new ones are made.
    for (QLineSeries* plot : topographyPlots_) {
        chart->removeSeries(plot);
        delete plot;
    }
    topographyPlots_.clear();
    // When no fitting multiplier is found, the previous one is kept.
    if (const auto multiplier = fittingPlotMultiplier(*displayedMap_, stepSizeToMapTopographyInY())) {
        plotMultiplier_ = *multiplier;
    }
    const TopographyGridExtent& grid = settings_.grid();
    // The axes follow the grid settings, not the extent of the measured points.
    setCalibrationAxisRange(*xAxis_, 0.0, grid.distanceInX, 0.0, xLabelInterval(grid));
    setCalibrationAxisRange(*yAxis_, 0.0, grid.distanceInY, 0.0, grid.distanceInY);

    QPen pen(lineColour, 1.0);
    for (int i = 0; i < n; ++i) {
        auto* plot = new QLineSeries;
        plot->setName(QString("Plot number %1").arg(i));
        plot->setPen(pen);
        plot->setPointsVisible(true);
        plot->setMarkerSize(markerSize);
        chart->addSeries(plot);
        plot->attachAxis(xAxis_);
        plot->attachAxis(yAxis_);
        topographyPlots_.push_back(plot);
    }
    // Plot i is filled from row i of displayedMap_.
    reloadAllPlots();
}

void TopographyMappingWindowController::reloadPlot(std::size_t row) {
    // Rows beyond the last plot, such as those past maximumPlots, are not drawn.
    if (row >= topographyPlots_.size()) {
        return;
    }
    // The scale comes from the whole map and the multiplier, so every plotted position depends on
    // all the points.
    const TopographyPlotScale scale = TopographyPlotScale::of(*displayedMap_, plotMultiplier_);
    QList<QPointF> points;
    for (const Coordinate& point : displayedMap_->row(row)) {
        const TopographyPlotPoint plotted = topographyPlotPoint(point, scale);
        points.append(QPointF(static_cast<double>(plotted.x), static_cast<double>(plotted.y)));
    }
    topographyPlots_[row]->replace(points);
}

void TopographyMappingWindowController::reloadAllPlots() {
    for (std::size_t row = 0; row < topographyPlots_.size(); ++row) {
        reloadPlot(row);
    }
}

void TopographyMappingWindowController::recordPoint(const Coordinate& point) {
    // Points of the run under way (they may arrive after the run has ended
    // on the robot's queue, never after runEnded).
    if (secondsTimer_->isActive()) {
        ++measuredPoints_;
        showProgress();
    }
    // The scale before the point is kept so it can be compared with the scale after.
    const TopographyPlotScale before = TopographyPlotScale::of(*displayedMap_, plotMultiplier_);
    displayedMap_->addPoint(point);
    if (const auto multiplier = fittingPlotMultiplier(*displayedMap_, stepSizeToMapTopographyInY())) {
        plotMultiplier_ = *multiplier;
    }
    // A row the grid did not foresee (a position reported slightly off its
    // row's Y) gets a plot of its own.
    const std::size_t rows = displayedMap_->rowCount();
    // If the map has 4 rows but there are 3 plots, the plots are rebuilt as 4, and generatePlots
    // redraws them all. Once at maximumPlots, no rebuild happens and the code falls through.
    if (rows > topographyPlots_.size() && topographyPlots_.size() < static_cast<std::size_t>(maximumPlots)) {
        generatePlots(static_cast<int>(std::min<std::size_t>(rows, maximumPlots)));
        return;
    }
    const TopographyPlotScale after = TopographyPlotScale::of(*displayedMap_, plotMultiplier_);
    if (before.minimumX != after.minimumX || before.minimumY != after.minimumY ||
        before.minimumZ != after.minimumZ || before.yGridSpacing != after.yGridSpacing ||
        before.plotMultiplier != after.plotMultiplier) {
        // Every point of the graph moves.
        reloadAllPlots();
    } else if (const auto row = displayedMap_->rowIndex(point.y); row && *row < topographyPlots_.size()) {
        // The point went to the end of its row: its plot gains the one point.
        const TopographyPlotPoint plotted = topographyPlotPoint(point, after);
        // Appending one point is enough here because the scale is unchanged.
        topographyPlots_[*row]->append(static_cast<double>(plotted.x), static_cast<double>(plotted.y));
    }
}

// ---- Mapping ---------------------------------------------------------------------------------

bool TopographyMappingWindowController::gridAccepted() {
    try {
        // The same check the fields run, applied here to the whole committed grid. Its failure is
        // shown as an alert instead of a field message.
        settings_.grid().size();
        return true;
    } catch (const std::invalid_argument& error) {
        presentError({.content = oneButtonAlert("The surface cannot be mapped with this grid.",
                                                std::string(error.what()) +
                                                    ". Change the distances or the step sizes and try again."),
                      .defaultAction = {},
                      .alternateAction = {}});
        return false;
    }
}

void TopographyMappingWindowController::mapSurfaceTopography() {
    // Typed but uncommitted entries count before the grid is read.
    commitFields();
    // The same button starts and cancels.
    if (isTopographyMappingInProgress()) {
        mappingButton_->setText(idleButtonTitle);
        run_->cancelled->store(true);
        // The move under way (a descent to the surface may take minutes)
        // stops now rather than at the next point.
        {
            // The task clears inProgress and resets the abort under this same lock. So either the
            // run is still going and its move is aborted, or it has already ended and no abort is
            // left for the next move.
            const std::lock_guard lock(run_->ending);
            if (run_->inProgress.load() && robot_) {
                robot_->setMovementAborted(true);
            }
        }
        updateButtons();
        showProgress();
        return;
    }
    if (!robot_ || !electronics_) {
        // Logged only; no alert is shown.
        Diagnostics::printWithContext("Topography mapping needs the robot and the electronics");
        return;
    }
    if (!gridAccepted()) {
        return;
    }
    mappingButton_->setText(cancelButtonTitle);
    // The flags are set before any work is queued, so a cancel pressed at once is seen by the run.
    run_->cancelled->store(false);
    run_->inProgress.store(true);
    updateButtons();

    const Coordinate start = robot_->currentCoordinate();
    // Cannot throw here, because gridAccepted just checked the same settings and the fields are
    // now disabled.
    const TopographyGridSize size = settings_.grid().size();
    const int rows = static_cast<int>(size.rows);
    // For example, 5 rows of 21 columns plan 105 points.
    plannedPoints_ = size.rows * size.columns;
    measuredPoints_ = 0;
    secondsRunning_ = 0;
    completedRun_ = false;
    secondsTimer_->start();
    showProgress();
    // Points are drawn into a fresh map. The stored map is left alone until adoptCompletedMap
    // receives the finished one.
    displayedMap_ = std::make_shared<SurfaceTopographyMap>();
    // Resets the multiplier to its starting value for the new map.
    plotMultiplier_ = 10.0;
    // One plot per planned row, so the rows fill without rebuilds unless a point lands off its
    // row.
    generatePlots(rows);

    const QPointer<TopographyMappingWindowController> window(this);
    TopographyMappingRun run{.robot = robot_,
                             .electronics = electronics_,
                             .recalibrationOperation = recalibration_,
                             .grid = settings_.grid(),
                             .cancelled = run_->cancelled,
                             .pointMeasured = [window](const Coordinate& point) {
                                 // Every measured point is posted to the main thread, because
                                 // recordPoint changes widgets.
                                 MainQueue::main().async([window, point] {
                                     if (window) {
                                         window->recordPoint(point);
                                     }
                                 });
                             }};
    // The task holds its own shares of run_ and the error handler, so they stay valid if the
    // window closes during the run.
    robot_->runOnRoboticsQueue([run = std::move(run), start, window, state = run_, handler = errorHandler_] {
        const std::exception_ptr error = run.run(start, [window](std::shared_ptr<SurfaceTopographyMap> map) {
            MainQueue::main().async([window, map = std::move(map)] {
                if (window) {
                    // Marks the run as completed, so showProgress reports a finished map and not a
                    // stop.
                    window->completedRun_ = true;
                    window->adoptCompletedMap(map);
                }
            });
        });
        {
            const std::lock_guard lock(state->ending);
            state->inProgress.store(false);
            // A cancel pressed as the run ended leaves no abort for the next move.
            run.robot->setMovementAborted(false);
        }
        // The handler is called on the robotics queue, not on the main thread.
        if (error && handler) {
            handler(error);
        }
        // The main-thread cleanup is posted only after inProgress is cleared, so buttons updated
        // there see the run as over.
        MainQueue::main().async([window] {
            if (window) {
                window->runEnded();
            }
        });
    });
}

void TopographyMappingWindowController::performSurfaceTopographyMapping() {
    // Measures the grid on the calling thread and blocks until done. It sets no progress, timer or
    // in-progress state. Results reach the window through onMain: at once if called on the main
    // thread, else queued.
    const QPointer<TopographyMappingWindowController> window(this);
    const auto toMain = [window](std::function<void(TopographyMappingWindowController&)> work) {
        onMain([window, work = std::move(work)] {
            if (window) {
                work(*window);
            }
        });
    };
    const TopographyMappingRun run{
        .robot = robot_,
        .electronics = electronics_,
        .recalibrationOperation = recalibration_,
        .grid = settings_.grid(),
        .cancelled = run_->cancelled,
        .pointMeasured = [toMain](const Coordinate& point) {
            toMain([point](TopographyMappingWindowController& w) { w.recordPoint(point); });
        }};
    auto map = run.measureGrid();
    toMain([map = std::move(map)](TopographyMappingWindowController& w) { w.adoptCompletedMap(map); });
}

void TopographyMappingWindowController::adoptCompletedMap(std::shared_ptr<SurfaceTopographyMap> map) {
    // The store takes the map, and the displayed map is read back from the store so both agree.
    store_.adopt(std::move(map));
    displayedMap_ = store_.map();
    generatePlots(static_cast<int>(std::min<std::size_t>(displayedMap_->rowCount(), maximumPlots)));
}

// ---- Files -------------------------------------------------------------------------------------

void TopographyMappingWindowController::exportTopographyMap() {
    const auto chooser = currentSaveFileChooser();
    // No chooser, or a cancelled choice, does nothing. The save offers the map's default file name
    // with a csv extension.
    const auto file = chooser ? chooser->chooseSaveFile({nameFilter, "csv", SurfaceTopographyMap::fileName})
                              : std::nullopt;
    if (!file) {
        return;
    }
    try {
        // The detailed reason goes only to the log; the alert gives general advice.
        store_.exportTo(*file);
    } catch (const std::exception& error) {
        Diagnostics::printWithContext(std::string("Export of the topography map failed: ") + error.what());
        presentError({.content = oneButtonAlert("Could not save topography map.",
                                                "The topography map could not be saved. Make sure the file path "
                                                "is writable and that the hard drive isn't full."),
                      .defaultAction = {},
                      .alternateAction = {}});
    }
}

void TopographyMappingWindowController::importTopographyMap() {
    const auto chooser = currentOpenFileChooser();
    const auto file = chooser ? chooser->chooseOpenFile({nameFilter, {}}) : std::nullopt;
    if (!file) {
        return;
    }
    std::shared_ptr<SurfaceTopographyMap> map;
    try {
        // A failed read leaves the settings and the displayed map untouched.
        map = TopographyMapStore::readForImport(*file);
    } catch (const std::exception& error) {
        Diagnostics::printWithContext(std::string("Import of the topography map failed: ") + error.what());
        presentError({.content = oneButtonAlert("Could not load topography map.",
                                                "The topography map could not be loaded. The file might be "
                                                "corrupt or otherwise inaccessible."),
                      .defaultAction = {},
                      .alternateAction = {}});
        return;
    }
    // Step sizes are taken from the file's grid spacing where it can be worked out, else the
    // settings are kept.
    if (const auto spacing = map->xGridSpacing()) {
        setStepSizeToMapTopographyInX(*spacing);
    }
    if (const auto spacing = map->yGridSpacing()) {
        setStepSizeToMapTopographyInY(*spacing);
    }
    // Points from X 100 to X 600 give a distance of 500. A single column, where the maximum equals
    // the minimum, gives none and keeps the setting.
    const auto extent = [](std::optional<double> minimum, std::optional<double> maximum) -> std::optional<double> {
        if (minimum && maximum && *maximum - *minimum > 0.0) {
            return *maximum - *minimum;
        }
        return std::nullopt;
    };
    if (const auto distance = extent(map->minimumX(), map->maximumX())) {
        setDistanceToMapTopographyInX(*distance);
    }
    if (const auto distance = extent(map->minimumY(), map->maximumY())) {
        setDistanceToMapTopographyInY(*distance);
    }
    // The setters above bypass the fields, so the fields are refreshed to show the new values.
    showSettings();
    // Adopted last, so generatePlots sizes the axes from the imported grid.
    adoptCompletedMap(std::move(map));
}

void TopographyMappingWindowController::clearTopographyMap() {
    // The store's cleared map becomes the displayed one, drawn with the empty-map number of plots.
    store_.clear();
    displayedMap_ = store_.map();
    generatePlots(emptyMapPlots);
}

} // namespace Dotfield
