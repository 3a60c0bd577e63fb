/*
 * Calibrates the dispenser from its impedance. A full run scans impedance over frequency, picks
 * three resonances and samples the impedance statistics at five surface-sensing points; it then
 * hands the statistics to the electronics and saves them and the scan. A sampling-only run
 * resamples at the points of the statistics already in force. Runs execute on the electronics'
 * serial queue, reached through the robotics queue when a robot is set, while the state the
 * display reads (phase, plot, calibrated, last ending) is updated on the main thread through
 * onMain. Each run takes a number from currentRun_, and the later steps of a run that a newer one
 * replaced are dropped.
 */
#include "Dotfield/Calibration/DispenserCalibration/DispenserCalibration.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "Dotfield/Calibration/DispenserCalibration/DispenserCalibrationError.hpp"
#include "Dotfield/Calibration/DispenserCalibration/DispenserImpedanceScan.hpp"
#include "Dotfield/Instrument/DispenserStatus/NoiseCalculationArrays.hpp"
#include "Dotfield/Instrument/DispenserStatus/StatisticalSampling.hpp"
#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Electronics/WaveformGenerator.hpp"
#include "Dotfield/Instrument/Errors/ElectronicsError.hpp"
#include "Dotfield/Instrument/HelperFunctions/ApplicationSupportDirectory.hpp"
#include "Dotfield/Instrument/ImpedanceScan/DelayCalibrationTable.hpp"
#include "Dotfield/Instrument/ImpedanceScan/ImpedanceScanFile.hpp"
#include "Dotfield/Instrument/ImpedanceScan/ResonanceSearch.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/Log.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Diagnostics/DiagnosticHooks.hpp"

namespace Dotfield {

namespace {

// Keeps the scan's order, one (frequency, magnitude) pair per measurement, as the plot expects.
std::vector<DispenserCalibration::PlotValue> plotValuesOf(const std::vector<ImpedanceMeasurement>& scan) {
    std::vector<DispenserCalibration::PlotValue> values;
    values.reserve(scan.size());
    for (const auto& measurement : scan) {
        values.push_back({measurement.measurementSettings.frequency, measurement.magnitude});
    }
    return values;
}

// The surface-sensing points of the three chosen resonances: R1's midpoint
// and antiresonance, R2's midpoint and antiresonance, R3's midpoint.
DispenserStatusPoints surfaceSensingPoints(const std::array<ImpedanceResonance, 3>& chosen) {
    return {{
        chosen[0].midpoint.measurementSettings,
        chosen[0].antiresonance.measurementSettings,
        chosen[1].midpoint.measurementSettings,
        chosen[1].antiresonance.measurementSettings,
        chosen[2].midpoint.measurementSettings,
    }};
}

// Lets a sampling-only run measure at the same settings as the statistics in force; it reads
// entries 0 to 4, so the statistics must hold at least five.
DispenserStatusPoints pointsOf(const DispenserStatistics& statistics) {
    return {{statistics[0].measurementSettings, statistics[1].measurementSettings,
             statistics[2].measurementSettings, statistics[3].measurementSettings,
             statistics[4].measurementSettings}};
}

} // namespace

// The object always lives in a shared_ptr, since setRobot, onMain and runCalibration use
// weak_from_this() and shared_from_this().
std::shared_ptr<DispenserCalibration> DispenserCalibration::create(DispenserCalibrationEnvironment environment) {
    return std::shared_ptr<DispenserCalibration>(new DispenserCalibration(std::move(environment)));
}

// An empty delay table falls back to the bundled one, and an empty scan location falls back to the
// application-support file; the location is a function, evaluated again on each scanFile() call.
DispenserCalibration::DispenserCalibration(DispenserCalibrationEnvironment environment)
    : userDefaults_(std::move(environment.userDefaults)),
      delayCalibrationTable_(environment.delayCalibrationTable ? std::move(*environment.delayCalibrationTable)
                                                               : bundledDelayCalibrationTable()),
      scanFileLocation_(environment.scanFile ? std::move(environment.scanFile)
                                             : [] { return applicationSupportDirectory(impedanceScanFileName); }) {}

DispenserCalibration::~DispenserCalibration() = default;

// ---- Collaborators ------------------------------------------------------------------

void DispenserCalibration::setElectronics(std::shared_ptr<Electronics> electronics) {
    std::lock_guard lock(mutex_);
    electronics_ = std::move(electronics);
}

std::shared_ptr<Electronics> DispenserCalibration::electronics() const {
    std::lock_guard lock(mutex_);
    return electronics_;
}

void DispenserCalibration::setRobot(std::shared_ptr<Robot> robot) {
    {
        std::lock_guard lock(mutex_);
        robot_ = robot;
    }
    if (!robot) {
        return;
    }
    // The observer holds the calibration weakly, so the robot does not keep it alive; the busy
    // report may arrive on any thread, so it is moved to the main thread before robotReadyToMove_
    // changes.
    robot->addObserverForMovementCompletion([weak = weak_from_this()](bool busy) {
        if (const auto self = weak.lock()) {
            self->onMain([busy](DispenserCalibration& calibration) {
                calibration.robotReadyToMove_ = !busy;
                calibration.stateChanged();
            });
        }
    });
}

std::shared_ptr<Robot> DispenserCalibration::robot() const {
    std::lock_guard lock(mutex_);
    return robot_;
}

void DispenserCalibration::setErrorHandler(ErrorHandler errorHandler) {
    std::lock_guard lock(mutex_);
    errorHandler_ = std::move(errorHandler);
}

void DispenserCalibration::setDisplay(DispenserCalibrationDisplay* display) {
    // Not owned and set without mutex_.
    display_ = display;
}

std::optional<DispenserStatistics> DispenserCalibration::dispenserStatistics() const {
    const auto electronics = this->electronics();
    return electronics ? electronics->dispenserStatistics() : std::nullopt;
}

std::string DispenserCalibration::statusText() const {
    // A run's phase takes precedence; when idle, calibrated_ is checked before lastEnding_. For
    // example, a failed run with no earlier calibration still reads "Not calibrated", while one
    // with an earlier calibration reads "Calibration failed: the previous calibration stays".
    switch (phase_) {
    case Phase::scanning:
        return "Scanning the dispenser's impedance...";
    case Phase::sampling:
        return "Sampling the impedance at the surface-sensing points...";
    case Phase::idle:
        break;
    }
    if (!calibrated_) {
        return "Not calibrated: press Calibrate dispenser";
    }
    if (lastEnding_ == Ending::stopped) {
        return "Calibration stopped: the previous calibration stays";
    }
    if (lastEnding_ == Ending::failed) {
        return "Calibration failed: the previous calibration stays";
    }
    return "Calibrated";
}

// ---- Main thread ----------------------------------------------------------------------

void DispenserCalibration::onMain(std::function<void(DispenserCalibration&)> work) {
    // On the main thread the work runs at once. Otherwise it is queued with a weak pointer, so it
    // is dropped if the calibration was released first.
    if (MainQueue::main().isCurrent()) {
        work(*this);
        return;
    }
    MainQueue::main().async([weak = weak_from_this(), work = std::move(work)] {
        if (const auto self = weak.lock()) {
            work(*self);
        }
    });
}

void DispenserCalibration::setCalibrationInProgress(bool inProgress) {
    // The flag is atomic so that any thread, including the scan's point callback, can read it; the
    // display refresh goes to the main thread.
    calibrationInProgress_.store(inProgress);
    onMain([](DispenserCalibration& self) { self.stateChanged(); });
}

void DispenserCalibration::stateChanged() {
    if (display_) {
        display_->calibrationStateChanged();
    }
}

std::optional<std::filesystem::path> DispenserCalibration::scanFile() const {
    try {
        // Any exception from the location function counts as no file; callers then skip reading,
        // saving or removing it.
        return scanFileLocation_();
    } catch (...) {
        return std::nullopt;
    }
}

// ---- Operations --------------------------------------------------------------------------

void DispenserCalibration::calibrate() {
    // A second press during a run ends it: endCalibration clears the flag, and the scan's point
    // callback then answers false through newImpedanceValue.
    if (calibrationInProgress()) {
        endCalibration();
        return;
    }
    // A press by the operator lifts the wait that a stopped or failed run set, so later reconnect
    // calls may start runs again.
    waitingForOperator_ = false;
    runCalibration(false, false);
}

void DispenserCalibration::dispenserReconnected() {
    onMain([](DispenserCalibration& self) {
        // A run under way already calibrates the dispenser; after a stopped or
        // failed one the poll's calls (one per tick) must not start run after run.
        if (self.calibrationInProgress() || self.waitingForOperator_) {
            return;
        }
        if (self.display_) {
            self.display_->showCalibrationWindow();
        }
        // finishRun resets this whatever the ending; the window closes only if this run succeeds.
        self.shouldCloseWhenDoneWithCalibration_ = true;
        if (self.display_) {
            self.display_->displayDispenserStatePanel(DispenserStatePanel::connected);
        }
        self.runCalibration(false, false);
    });
}

void DispenserCalibration::dispenserDisconnected() {
    onMain([](DispenserCalibration& self) {
        // A disconnect forgets the calibration: the scan file and the saved noise arrays are
        // removed, and the electronics' statistics are cleared. lastEnding_ is reset, so the
        // status reads "Not calibrated".
        self.clearCurrentCalibration();
        if (self.userDefaults_) {
            saveNoiseCalculationArrays(std::nullopt, *self.userDefaults_);
        }
        self.waitingForOperator_ = false;
        self.lastEnding_.reset();
        self.stateChanged();
        if (self.display_) {
            self.display_->displayDispenserStatePanel(DispenserStatePanel::disconnected);
        }
    });
}

void DispenserCalibration::loadPreviousCalibration() {
    // Restoring needs both the saved scan file and the saved noise arrays; if either is missing,
    // the state stays uncalibrated. The statistics go to the electronics on the calling thread,
    // and the plot is filled on the main thread.
    const auto file = scanFile();
    if (!file || !userDefaults_) {
        return;
    }
    // No saved scan yet is the first launch, not a failed read.
    std::error_code lookError;
    // If the existence check itself fails (lookError set), the read is still attempted, so that
    // failure is logged instead of being taken for a first launch.
    if (!std::filesystem::exists(*file, lookError) && !lookError) {
        return;
    }
    std::vector<ImpedanceMeasurement> scan;
    try {
        scan = loadImpedanceScanFile(*file, delayCalibrationTable_);
    } catch (...) {
        writeLogLine(describeFailure("The saved impedance scan could not be read", std::current_exception()));
        return;
    }
    const auto statistics = loadNoiseCalculationArrays(*userDefaults_);
    if (!statistics) {
        return;
    }
    if (const auto electronics = this->electronics()) {
        electronics->setDispenserStatistics(*statistics);
    }
    onMain([values = plotValuesOf(scan)](DispenserCalibration& self) {
        self.plotValues_ = values;
        self.calibratedScan_ = values;
        self.calibrated_ = true;
        if (self.display_) {
            self.display_->reloadGraph();
        }
        self.stateChanged();
    });
}

void DispenserCalibration::clearCurrentCalibration() {
    if (const auto file = scanFile()) {
        // Removal errors are ignored, including a file that was never written.
        std::error_code ignored;
        std::filesystem::remove(*file, ignored);
    }
    onMain([](DispenserCalibration& self) {
        self.plotValues_.clear();
        self.calibratedScan_.clear();
        self.calibrated_ = false;
        if (const auto electronics = self.electronics()) {
            electronics->setDispenserStatistics(std::nullopt);
        }
        if (self.display_) {
            self.display_->reloadGraph();
        }
        self.stateChanged();
    });
}

bool DispenserCalibration::newImpedanceValue(const Zovudidova::Frequency& frequency, double magnitude) {
    // The point is appended later on the main thread, but the answer is given at once: whether a
    // run is still in progress, which turns false after endCalibration.
    onMain([frequency, magnitude](DispenserCalibration& self) {
        self.plotValues_.push_back({frequency, magnitude});
        if (self.display_) {
            self.display_->scanPointAppended(self.plotValues_.size() - 1);
        }
    });
    return calibrationInProgress();
}

bool DispenserCalibration::scanPoint(std::uint64_t run, const Zovudidova::Frequency& frequency, double magnitude) {
    // A run that a newer one has replaced goes no further and draws nothing.
    if (!isCurrentRun(run)) {
        return false;
    }
    return newImpedanceValue(frequency, magnitude);
}

void DispenserCalibration::updateStatisticSamplingProgress(double progress) {
    onMain([progress](DispenserCalibration& self) {
        if (self.display_) {
            self.display_->updateStatisticSamplingProgress(progress);
        }
    });
}

void DispenserCalibration::endCalibration() {
    // Only the flag changes here; the scan notices it at its next point, and finishRun then
    // records the ending.
    onMain([](DispenserCalibration& self) {
        if (self.display_) {
            self.display_->reloadGraph();
        }
        self.setCalibrationInProgress(false);
    });
}

void DispenserCalibration::runCalibration(bool synchronously, bool onlyRunStatisticalSampling) {
    // fetch_add returns the old value, so a counter at 3 gives this run number 4 and leaves the
    // counter at 4; run 3's later points and its finishRun are then ignored.
    const std::uint64_t run = currentRun_.fetch_add(1) + 1;
    setCalibrationInProgress(true);
    const auto electronics = this->electronics();
    // Without electronics, performRun runs on the calling thread and fails at once with
    // electronicsDisconnected, which is recorded as a failed ending and reported.
    if (!electronics) {
        performRun(run, onlyRunStatisticalSampling);
        return;
    }
    auto work = [self = shared_from_this(), run, onlyRunStatisticalSampling] {
        self->performRun(run, onlyRunStatisticalSampling);
    };
    if (synchronously && !MainQueue::main().isCurrent()) {
        // Blocks the caller until the run, sampling included, has ended; recalibrate relies on
        // this so that its close request is queued after finishRun.
        electronics->serialDispatchQueue().sync(work);
    } else {
        if (synchronously) {
            Diagnostics::printWithContext("A synchronous calibration was asked for on the main thread; it runs "
                                               "in the background instead");
        }
        if (const auto robot = this->robot()) {
            // The robot is busy until the run has ended, however it ends: the
            // run holds the electronics' queue from the robot's.
            robot->runOnRoboticsQueue(
                [electronics, work = std::move(work)] { electronics->serialDispatchQueue().sync(work); });
        } else {
            electronics->serialDispatchQueue().async(std::move(work));
        }
    }
}

void DispenserCalibration::recalibrate(bool onlyRunStatisticalSampling) {
    // Shows the window before the run and queues its close after it; off the main thread the close
    // follows the run's end, because runCalibration waits for the run.
    onMain([](DispenserCalibration& self) {
        if (self.display_) {
            self.display_->showCalibrationWindow();
            self.display_->displayDispenserStatePanel(DispenserStatePanel::recalibrating);
        }
    });
    runCalibration(true, onlyRunStatisticalSampling);
    onMain([](DispenserCalibration& self) {
        if (self.display_) {
            self.display_->closeCalibrationWindow();
        }
    });
}

// ---- The run --------------------------------------------------------------------------------

void DispenserCalibration::performRun(std::uint64_t run, bool onlyRunStatisticalSampling) {
    const bool fullRun = !onlyRunStatisticalSampling;
    const auto electronics = this->electronics();
    // Set only once the port is being driven, so the error path stops driving only when something
    // may be driving it.
    std::shared_ptr<SerialPort> drivenPort;
    try {
        const auto port = electronics ? electronics->serialPort() : nullptr;
        if (!port) {
            throw Diagnostics::logAndReturnError(
                ElectronicsError(ElectronicsError::Kind::electronicsDisconnected));
        }
        std::optional<DispenserStatusPoints> points;
        std::vector<ImpedanceMeasurement> scan;
        if (fullRun) {
            onMain([run](DispenserCalibration& self) {
                if (!self.isCurrentRun(run)) {
                    return;
                }
                // Only the plot starts empty: the calibration in force stays
                // until this run has stored its own.
                self.plotValues_.clear();
                self.phase_ = Phase::scanning;
                if (self.display_) {
                    self.display_->reloadGraph();
                }
                self.stateChanged();
            });
            drivenPort = port;
            // The point callback uses the raw this; the queued work keeps a shared_ptr to the
            // calibration for the whole run.
            scan = scanDispenserImpedance(
                electronics->hardwareGeneration(), delayCalibrationTable_, *port,
                [this, run](const Zovudidova::Frequency& frequency, double magnitude) {
                    return scanPoint(run, frequency, magnitude);
                });
            // An empty scan leaves no resonances to choose, so it is treated as a failure.
            if (scan.empty()) {
                throw Diagnostics::logAndReturnError(
                    DispenserCalibrationError(DispenserCalibrationError::Kind::noImpedanceMeasurements));
            }
        } else {
            // A sampling-only run needs statistics in force, because their settings are the points
            // it resamples.
            const auto statistics = electronics->dispenserStatistics();
            if (!statistics) {
                throw Diagnostics::logAndReturnError(
                    DispenserCalibrationError(DispenserCalibrationError::Kind::noDispenserStatistics));
            }
            points.emplace(pointsOf(*statistics));
        }
        // The overlay is shown for every run, so finishRun hides it for every run, even a replaced
        // one; only the current run moves the phase.
        onMain([run](DispenserCalibration& self) {
            if (self.isCurrentRun(run)) {
                self.phase_ = Phase::sampling;
                self.stateChanged();
            }
            if (self.display_) {
                self.display_->showOverlayView();
            }
        });
        if (fullRun) {
            // The first chosen resonance becomes the electronics' resonant frequency before
            // sampling starts.
            const auto chosen = selectDispenserFrequencies(findResonances(scan));
            electronics->updateResonantFrequency(chosen[0].resonance);
            points.emplace(surfaceSensingPoints(chosen));
        }
        drivenPort = port;
        const DispenserStatistics statistics = performStatisticalSamplingOfImpedances(
            *points, *electronics, [this](double progress) { updateStatisticSamplingProgress(progress); });

        // The statistics come into force first; they are then saved to the user defaults, where
        // loadPreviousCalibration finds them at the next launch.
        electronics->setDispenserStatistics(statistics);
        if (userDefaults_) {
            saveNoiseCalculationArrays(statistics, *userDefaults_);
        }
        if (fullRun) {
            // A failed export is only logged: the calibration has already succeeded and stays in
            // force.
            if (const auto file = scanFile()) {
                try {
                    exportImpedanceScan(scan, *file);
                } catch (...) {
                    writeLogLine(describeFailure("The impedance scan was not saved", std::current_exception()));
                }
            }
        }
        // The plot values are built on this thread; a sampling-only run passes none, so the plot
        // keeps the current scan.
        onMain([run, fullRun, values = fullRun ? std::optional(plotValuesOf(scan)) : std::nullopt](
                   DispenserCalibration& self) { self.finishRun(run, Ending::succeeded, fullRun, values); });
    } catch (...) {
        const auto error = std::current_exception();
        if (drivenPort) {
            stopDrivingBestEffort(*drivenPort);
        }
        // Only a full run's user abort counts as stopped, and a stop is not reported. An abort of
        // a sampling-only run is recorded as a failure and reported.
        const bool stopped = fullRun && isAbortedByUser(error);
        onMain([run, fullRun, stopped](DispenserCalibration& self) {
            self.finishRun(run, stopped ? Ending::stopped : Ending::failed, fullRun, std::nullopt);
        });
        if (!stopped) {
            reportError(error);
        }
    }
}

void DispenserCalibration::finishRun(std::uint64_t run, Ending ending, bool fullRun,
                                     std::optional<std::vector<PlotValue>> newScan) {
    if (display_) {
        display_->hideOverlayView();
    }
    // A replaced run stops after hiding its overlay and touches no other state.
    if (!isCurrentRun(run)) {
        return;
    }
    phase_ = Phase::idle;
    lastEnding_ = ending;
    // Closes only after a successful run started by a reconnect.
    const bool closeWindow = ending == Ending::succeeded && shouldCloseWhenDoneWithCalibration_;
    shouldCloseWhenDoneWithCalibration_ = false;
    if (ending == Ending::succeeded) {
        calibrated_ = true;
        waitingForOperator_ = false;
        if (newScan) {
            plotValues_ = *newScan;
            calibratedScan_ = std::move(*newScan);
        }
    } else {
        // The wait keeps dispenserReconnected's per-tick calls from starting run after run, until
        // the operator presses Calibrate or the dispenser disconnects.
        waitingForOperator_ = true;
        // The calibration in force stays, and so does its scan on the plot;
        // without one, the points measured before the end stay.
        if (fullRun && calibrated_) {
            // Example: a full run that fails mid-scan after an earlier success shows the earlier
            // scan again; with no calibration, the points measured before the failure stay on the
            // plot.
            plotValues_ = calibratedScan_;
        }
    }
    if (display_) {
        display_->reloadGraph();
    }
    // Cleared after the state is final, so the refresh that this triggers shows the new ending.
    setCalibrationInProgress(false);
    if (closeWindow && display_) {
        display_->displayDispenserStatePanel(DispenserStatePanel::calibrated);
        display_->closeCalibrationWindow();
    }
}

void DispenserCalibration::reportError(std::exception_ptr error) const {
    ErrorHandler handler;
    {
        // The handler is copied under the lock and called after it is released, so it never runs
        // while mutex_ is held.
        std::lock_guard lock(mutex_);
        handler = errorHandler_;
    }
    if (handler) {
        handler(std::move(error));
    } else {
        Diagnostics::printWithContext("A dispenser calibration failed without an error handler to report to");
    }
}

} // namespace Dotfield
