/*
 * Window that shows a DispenserCalibration: it becomes the calibration's display when built and
 * stops being it when destroyed, and the calibration drives it through the
 * DispenserCalibrationDisplay overrides. Graph data is read back on demand through numberOfRecords
 * and number, which both the full reloadGraph and the one-point scanPointAppended use.
 * calibrationStateChanged refreshes the button and status line and emits
 * calibrationInProgressChanged only when the state differs from the one last shown. State panels
 * go to the operator messages when a window presenter exists, otherwise to a floating panel
 * window.
 */
#include "Dotfield/Calibration/UI/DispenserCalibrationController.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Dotfield/Platform/Qt/WindowPresenter.hpp"
#include "Dotfield/Platform/Qt/Widgets/TransparentWindow.hpp"
#include "Dotfield/Calibration/UI/DispenserCalibrationChart.hpp"
#include "Dotfield/Calibration/UI/DispenserCalibrationOverlay.hpp"

namespace Dotfield {

namespace {

// Converts to kilohertz, the unit of the graph's horizontal axis.
double kilohertz(const Zovudidova::Frequency& frequency) {
    return frequency.value(Zovudidova::FrequencyUnit::kilohertz);
}

} // namespace

// Delegates to the shared-calibration constructor with a new calibration made from the
// environment.
DispenserCalibrationController::DispenserCalibrationController(DispenserCalibrationEnvironment environment,
                                                               DispenserCalibrationWindowTimes times,
                                                               QWidget* parent)
    : DispenserCalibrationController(DispenserCalibration::create(std::move(environment)), times, parent) {}

// The calibration must be non-null: the body dereferences it at once, and every override does
// later.
DispenserCalibrationController::DispenserCalibrationController(std::shared_ptr<DispenserCalibration> calibration,
                                                               DispenserCalibrationWindowTimes times,
                                                               QWidget* parent)
    : QWidget(parent, Qt::Window), calibration_(std::move(calibration)), times_(times) {
    setObjectName(QStringLiteral("DispenserCalibrationController"));
    setWindowTitle(tr("Dispenser Calibration"));
    resize(720, 540);

    // The main view holds the graph and the controls; the overlay lies over it.
    auto* mainView = new QWidget(this);
    mainView->setObjectName(QStringLiteral("mainView"));
    chart_ = new DispenserCalibrationChart(mainView);
    // Below this the legend, the axes' numbers and the scan's peaks run
    // together: the window is not made smaller than what keeps them readable.
    chart_->setMinimumSize(640, 400);
    calibrateButton_ = new QPushButton(tr("Calibrate dispenser"), mainView);
    calibrateButton_->setObjectName(QStringLiteral("calibrateButton"));
    statusLine_ = new QLabel(mainView);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    auto* controls = new QHBoxLayout;
    controls->addWidget(statusLine_, 1);
    controls->addWidget(calibrateButton_);
    auto* mainLayout = new QVBoxLayout(mainView);
    mainLayout->addWidget(chart_, 1);
    mainLayout->addLayout(controls);
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(mainView);
    // Created after mainView's other children, which puts it above them in sibling stacking; it
    // gets the chart and the two fade durations.
    overlay_ = new DispenserCalibrationOverlay(mainView, chart_, times_.overlayFadeIn, times_.overlayFadeOut);

    connect(calibrateButton_, &QPushButton::clicked, this, &DispenserCalibrationController::calibrate);
    // Registering before the first refresh means the two calls below show the current state, and
    // later changes arrive through the overrides.
    calibration_->setDisplay(this);
    // shownInProgress_ starts false, so a run already under way emits
    // calibrationInProgressChanged(true) here, before any receiver outside can be connected.
    calibrationStateChanged();
    reloadGraph();
}

DispenserCalibrationController::~DispenserCalibrationController() {
    // Unregisters so the calibration, which the shared pointer may keep alive past the window, no
    // longer calls into it.
    calibration_->setDisplay(nullptr);
}

TransparentWindow* DispenserCalibrationController::lastStatePanel() const {
    return lastStatePanel_;
}

void DispenserCalibrationController::calibrate() {
    calibration_->calibrate();
}

int DispenserCalibrationController::numberOfRecords(Plot plot) const {
    if (plot == Plot::surfaceSensingFrequencies) {
        // Counts dispenserStatusPointCount records whenever statistics are present, none
        // otherwise; number() checks each index against the statistics' real size.
        return calibration_->dispenserStatistics() ? static_cast<int>(dispenserStatusPointCount) : 0;
    }
    return static_cast<int>(calibration_->plotValues().size());
}

double DispenserCalibrationController::number(Plot plot, Field field, int record) const {
    // A negative record wraps to a huge size_t and so fails the range checks below, giving 0.0.
    const auto index = static_cast<std::size_t>(record);
    if (plot == Plot::surfaceSensingFrequencies) {
        const auto statistics = calibration_->dispenserStatistics();
        if (!statistics || index >= statistics->size()) {
            return 0.0;
        }
        const auto& statistic = (*statistics)[index];
        // Frequency in kHz, or the statistic's average impedance magnitude as the vertical value.
        return field == Field::frequency ? kilohertz(statistic.measurementSettings.frequency)
                                         : statistic.averageImpedanceMagnitude;
    }
    const auto& values = calibration_->plotValues();
    if (index >= values.size()) {
        return 0.0;
    }
    return field == Field::frequency ? kilohertz(values[index].frequency) : values[index].magnitude;
}

// ---- DispenserCalibrationDisplay ------------------------------------------------------------

void DispenserCalibrationController::showCalibrationWindow() {
    // The calibration also opens it by itself (before a surface finding).
    showPanel(*this);
}

void DispenserCalibrationController::closeCalibrationWindow() {
    close();
}

void DispenserCalibrationController::scanPointAppended(std::size_t index) {
    const int record = static_cast<int>(index);
    // The new point is read back from the plot values at that index through the same accessor that
    // the full reload uses.
    chart_->appendScanPoint(QPointF(number(Plot::impedanceValues, Field::frequency, record),
                                    number(Plot::impedanceValues, Field::magnitude, record)));
}

void DispenserCalibrationController::reloadGraph() {
    // Both plots are rebuilt from scratch; setScanPoints also discards any scan points still
    // waiting to be drawn.
    for (const Plot plot : {Plot::impedanceValues, Plot::surfaceSensingFrequencies}) {
        QList<QPointF> points;
        const int count = numberOfRecords(plot);
        points.reserve(count);
        for (int record = 0; record < count; ++record) {
            points.append(QPointF(number(plot, Field::frequency, record), number(plot, Field::magnitude, record)));
        }
        if (plot == Plot::impedanceValues) {
            chart_->setScanPoints(points);
        } else {
            chart_->setSurfaceSensingPoints(points);
        }
    }
}

void DispenserCalibrationController::showOverlayView() {
    overlay_->showOverlay();
}

void DispenserCalibrationController::hideOverlayView() {
    overlay_->hideOverlay();
}

void DispenserCalibrationController::updateStatisticSamplingProgress(double progress) {
    overlay_->setProgress(progress);
}

void DispenserCalibrationController::displayDispenserStatePanel(DispenserStatePanel panel) {
    // With a presenter, the panel's text goes to the operator for the panel's shown time instead
    // of a floating window.
    if (currentWindowPresenter()) {
        tellOperator(dispenserStatePanelText(panel), times_.panel.shown);
        return;
    }
    // lastStatePanel_ is a QPointer, so it reads null once the panel deletes itself after its
    // fade-out.
    lastStatePanel_ = showDispenserStatePanel(makeDispenserStatePanelContent(panel), times_.panel, this);
}

void DispenserCalibrationController::calibrationStateChanged() {
    const bool inProgress = calibration_->calibrationInProgress();
    calibrateButton_->setText(inProgress ? tr("Stop calibration") : tr("Calibrate dispenser"));
    // Enabled comes from canPressCalibrate alone, not from inProgress, so either title can appear
    // disabled.
    calibrateButton_->setEnabled(calibration_->canPressCalibrate());
    statusLine_->setText(QString::fromStdString(calibration_->statusText()));
    // Compared with the last emitted value, so repeated notifications of the same state stay
    // silent.
    if (inProgress != shownInProgress_) {
        shownInProgress_ = inProgress;
        emit calibrationInProgressChanged(inProgress);
    }
}

} // namespace Dotfield
