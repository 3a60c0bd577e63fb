// Print control of a pattern document: the three buttons, the range check,
// the run on the robot's queue and the recording of its progress.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Dotfield/Platform/Alerts/AlertPresenter.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Printing/Document/PatternDocument.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

namespace {

using VeltranePatterns::Coordinate;

// Runs the work on the main thread: at once there, else posted.
void onMainThread(std::function<void()> work) {
    // Work posted from another thread runs later, so the caller cannot rely on its effect having
    // happened yet.
    if (MainQueue::main().isCurrent()) {
        work();
    } else {
        MainQueue::main().async(std::move(work));
    }
}

bool askOperator(const ErrorAlertContent& content) {
    const auto presenter = currentAlertPresenter();
    // Only the default button counts as yes. With no presenter the answer is no.
    return presenter && presenter->runModalAlert(content) == AlertResponse::defaultButton;
}

} // namespace

// ---- Buttons (main thread) ----------------------------------------------------------------------

ErrorAlertContent PatternDocument::outOfRangeAlert() {
    // Print is the default button, so askOperator returns true only when the operator chooses to
    // print anyway.
    return {"Print", "Cancel", outOfRangeMessage, outOfRangeText};
}

void PatternDocument::pauseOrResume() {
    // A print starts only once its order is there: Print is not enabled
    // before, and a press that comes another way does nothing.
    if (!currentlyPrinting() && !printOrderReady()) {
        return;
    }
    if (windowSide_) {
        windowSide_->endEditing();
    }
    // The current pause title is kept, and Cancel and Resume-from-here are shown. This happens
    // before the range check, so a declined check leaves these controls as set.
    showPrintControls(pauseButtonTitle_, true, true);
    if (!currentlyPrinting()) {
        const auto robot = this->robot();
        // The reference is where the previous run started. Failing that, it is the robot's current
        // position, or a default Coordinate when there is no robot.
        const Coordinate reference =
            previousStartingCoordinate().value_or(robot ? robot->currentCoordinate() : Coordinate());
        // The range check is made only when no run is active. If the operator declines, or no
        // alert can be shown, nothing is started.
        if (patternExceedsRobotLimits(reference.x, reference.y) && !askOperator(outOfRangeAlert())) {
            return;
        }
    }
    // A press while not paused asks for a pause. The running engine sees it at its next
    // shouldCancelOperation call through recordPrintingProgress.
    if (!printingPaused()) {
        setPrintingPaused(true);
        showPausedControls();
        return;
    }
    if (currentlyPrinting()) {
        // A pause still pending: the engine has not stopped yet and goes on.
        setPrintingPaused(false);
        showPrintControls(pauseTitle, true, false);
        return;
    }
    // The run resumes at the layer and item the engine last reported. The starting fields win only
    // if the operator edited them and both are at least 1.
    auto [layer, item] = std::pair{lastLayerPrinted(), lastItemPrinted()};
    if (startingFieldsEdited_ && startingLayer() > 0 && startingItemInLayer() > 0) {
        std::tie(layer, item) = startingPositionFromFields();
    }
    queueRun(layer, item);
}

void PatternDocument::cancelPrinting() {
    // The flag makes recordPrintingProgress stop the engine at its next check. If a run is active,
    // finishRun closes the document after the engine returns.
    setPrintingCancelled(true);
    printStatus_ = cancelledStatus;
    notify("printStatus");
    if (!currentlyPrinting()) {
        close();
    }
}

bool PatternDocument::canResumeFromHere() const {
    // This needs an idle, paused document whose earlier run left both a starting and an ending
    // coordinate.
    return !currentlyPrinting() && printingPaused() && previousStartingCoordinate() && previousEndingCoordinate();
}

void PatternDocument::resumeFromHere() {
    const auto robot = this->robot();
    if (!canResumeFromHere() || !robot) {
        return;
    }
    const Coordinate here = robot->currentCoordinate();
    // The start shifts by however far the robot was moved since the run stopped. For example,
    // start (100,0), end (150,0) and now (160,5) give a start of (110,5), so the rest of the
    // pattern is offset the same way.
    setPreviousStartingCoordinate(*previousStartingCoordinate() + (here - *previousEndingCoordinate()));
    setPreviousEndingCoordinate(here);
    queueRun(lastLayerPrinted(), lastItemPrinted());
}

void PatternDocument::queueRun(int initialLayer, int initialItem) {
    const auto robot = this->robot();
    const auto table = currentMappingTable();
    // This returns silently when a well has vanished (the operator was already told), when there
    // is no robot, or when the print order is not ready.
    if (!robot || !table || !printOrderReady()) {
        return;
    }
    setPrintingPaused(false);
    showPrintControls(pauseTitle, true, false);
    setLastLayerPrinted(initialLayer);
    setLastItemPrinted(initialItem);
    startingFieldsEdited_ = false;
    stopReason_ = StopReason::none;
    // Running from now on, so no press can queue a second run before this one starts.
    setCurrentlyPrinting(true);
    // The shared_ptr keeps the document alive until runPrint returns on the robot's queue. The
    // table is copied into the task.
    std::shared_ptr<PatternDocument> self = shared_from_this();
    robot->runOnRoboticsQueue([self, table = *table, initialLayer, initialItem] {
        self->runPrint(table, initialLayer, initialItem);
    });
}

std::optional<std::map<std::string, SolutionWell>> PatternDocument::currentMappingTable() const {
    // These are the controller's live wells when the document was handed over, otherwise the
    // document's own wells.
    const auto wells = currentSolutionWells ? currentSolutionWells() : solutionWells();
    std::map<std::string, SolutionWell> table;
    // Each solution keeps the well of the same name, but takes that well's current entry. One
    // missing name stops the whole table and gives nullopt. An empty previous table gives an empty
    // table, not nullopt.
    for (const auto& [solution, mapped] : previouslySetMappingTable()) {
        const auto well = std::find_if(wells.begin(), wells.end(),
                                       [&](const SolutionWell& candidate) { return candidate.name == mapped.name; });
        if (well == wells.end()) {
            askOperator({"OK", std::nullopt,
                         "The solution well \u201C" + mapped.name + "\u201D for \u201C" + solution +
                             "\u201D no longer exists.",
                         missingWellText});
            return std::nullopt;
        }
        table.emplace(solution, *well);
    }
    return table;
}

// The fields count from 1 and the result from 0, clamped into the pattern. For example, with 3
// layers, fields layer 5 and item 0 give (2, 0).
std::pair<int, int> PatternDocument::startingPositionFromFields() const {
    const auto pattern = this->pattern();
    const int layerCount = pattern ? static_cast<int>(pattern->solutionLayers().size()) : 0;
    if (layerCount == 0) {
        return {0, 0};
    }
    const int layer = std::clamp(startingLayer() - 1, 0, layerCount - 1);
    const int itemCount =
        static_cast<int>(pattern->solutionLayers()[static_cast<std::size_t>(layer)].patternItems().size());
    // For a layer with no items, min gives -1 and max lifts it to 0.
    const int item = std::max(std::min(startingItemInLayer() - 1, itemCount - 1), 0);
    return {layer, item};
}

// ---- Range check -------------------------------------------------------------------------------

bool PatternDocument::patternExceedsRobotLimits(double x, double y) const {
    const auto robot = this->robot();
    // With no robot there is nothing to compare against, so no warning is given.
    if (!robot) {
        return false;
    }
    const Coordinate minimum = robot->minimumMotorPosition();
    const Coordinate maximum = robot->maximumMotorPosition();
    const double s = scalingFromUnitsToMicrons();
    // For example, scale 2, origin (10,0) and reference (1000,0) give an anchor of (980,0). An
    // unrotated corner at x 50 then lands at 1080.
    const Coordinate anchor = Coordinate(x, y, 0.0) - Coordinate(originX(), originY(), 0.0) * s;
    const auto angle = rotation();
    // The engine places pattern point q at R(q × s) + anchor; the extent's
    // corners, placed so, bound everything the pattern reaches.
    for (const double cornerX : {limits_.minX, limits_.maxX}) {
        for (const double cornerY : {limits_.minY, limits_.maxY}) {
            const Coordinate placed =
                (Coordinate(cornerX, cornerY, 0.0) * s).correctForRotation(angle, Coordinate::zero) + anchor;
            // Only x and y are checked; the corners are placed at z 0.
            if (maximum.x < placed.x || placed.x < minimum.x || maximum.y < placed.y || placed.y < minimum.y) {
                return true;
            }
        }
    }
    return false;
}

// ---- The run (robot's queue) --------------------------------------------------------------------

void PatternDocument::runPrint(std::map<std::string, SolutionWell> solutionMappingTable, int initialLayer,
                               int initialItem) {
    std::shared_ptr<PatternDocument> self = shared_from_this();
    // queueRun already set this flag on the main thread. It is set again here as the run actually
    // starts.
    onMainThread([self] { self->setCurrentlyPrinting(true); });
    {
        const std::lock_guard lock(mutex_);
        // This records which wells this run used, so the next currentMappingTable rebuilds the
        // same mapping.
        previouslySetMappingTable_ = solutionMappingTable;
    }
    const auto robot = this->robot();
    try {
        if (!robot) {
            throw std::logic_error("A print needs a positioner");
        }
        // A resumed run first travels back to where the last run stopped. The robot's safe pickup
        // height (0 if none) plus that point's z is passed as the second argument. A first run
        // instead records the current position as the pattern's start.
        if (const auto start = previousStartingCoordinate()) {
            const Coordinate ending = previousEndingCoordinate().value_or(*start);
            robot->moveToPosition(ending, robot->safePickupHeight().value_or(0.0) + ending.z);
        } else {
            setPreviousStartingCoordinate(robot->currentCoordinate());
        }
        const PatternPrintRun run = makeRun(std::move(solutionMappingTable), initialLayer, initialItem);
        if (!printPatternOperation) {
            throw std::logic_error("No printing engine");
        }
        printPatternOperation(run);
        // This is reached only when the engine returned normally, whether it finished or was
        // paused or cancelled through shouldCancelOperation.
        finishRun(robot);
    } catch (...) {
        // Any error leaves the document paused, with its ending recorded, so Resume or
        // Resume-from-here can pick the run up again.
        if (robot) {
            setPreviousEndingCoordinate(robot->currentCoordinate());
        }
        onMainThread([self] {
            self->setPrintingPaused(true);
            self->showPausedControls();
        });
        if (errorHandler) {
            errorHandler(std::current_exception());
        }
    }
    // This runs on every path. canResumeFromHere depends on currentlyPrinting, so it is announced
    // here.
    onMainThread([self] {
        self->setCurrentlyPrinting(false);
        self->notify("canResumeFromHere");
    });
}

PatternPrintRun PatternDocument::makeRun(std::map<std::string, SolutionWell> solutionMappingTable,
                                         int initialLayer, int initialItem) {
    PatternPrintRun run;
    run.initialLayer = initialLayer;
    run.initialPatternItem = initialItem;
    // The preview is the main thread's: its disabled layers are read there,
    // and a print in the order as read shows that order first.
    const bool optimize = optimizePatternLayout();
    // This blocks the robot's queue until the main thread has chosen the pattern and read the
    // preview.
    MainQueue::main().sync([&] {
        run.pattern = optimize ? optimizedPattern() : pattern();
        if (preview_) {
            // The preview shows the order the run prints in.
            if (!optimize || previewedPattern_ != run.pattern) {
                showInPreview(run.pattern);
                preview_->setNeedsDisplay();
            }
            // Without a preview, no layers are disabled.
            run.disabledLayers = preview_->disabledLayers();
        }
    });
    run.patternStartingPoint = previousStartingCoordinate().value_or(Coordinate());
    run.robot = robot();
    run.electronics = electronics();
    run.solutionMappingTable = std::move(solutionMappingTable);
    run.surfaceCant = surfaceCant();
    run.origin = Coordinate(originX(), originY(), originZ());
    run.scaleFactor = scalingFromUnitsToMicrons();
    run.rotation = rotation();
    run.featureWidth = featureWidth();
    run.useSprayingInsteadOfDispensing = useSprayingInsteadOfDispensing();
    run.topographyMap = topographyMap();
    run.uvCuringMode = uvCuringMode();
    if (overrideDropletDispensingTime()) {
        run.overriddenDropletDuration = Zovudidova::milliseconds(overriddenDropletDispensingTimeInMilliseconds());
    }
    run.solutionChangedOperation = solutionChangedInDispenserOperation;
    run.findSurfaceAtStartOfEachPatternItem = findSurfaceAtStartOfEachPatternItem();
    run.recalibrationOperation = recalibrationOperation;
    std::weak_ptr<PatternDocument> weak = weak_from_this();
    // Once the document is gone, the answer is always stop.
    run.shouldCancelOperation = [weak](int layer, int item, double percentComplete) {
        const auto document = weak.lock();
        return !document || document->recordPrintingProgress(layer, item, percentComplete);
    };
    return run;
}

void PatternDocument::finishRun(const std::shared_ptr<Robot>& robot) {
    // The ending is recorded on every normal return, so a later Resume-from-here can measure how
    // far the robot moved.
    setPreviousEndingCoordinate(robot->currentCoordinate());
    // A cancel wins over a pause asked before it; a pause counts when the
    // engine stopped on it, whatever the button says by now.
    if (!printingCancelled() && stopReason_ == StopReason::paused) {
        std::shared_ptr<PatternDocument> self = shared_from_this();
        onMainThread([self] {
            self->setPrintingPaused(true);
            self->showPausedControls();
        });
        return;
    }
    // An engine that returns without a pause or cancel having been recorded counts as finished.
    const bool finished = !printingCancelled() && stopReason_ == StopReason::none;
    if (!stayAtEndOfPatternWhenDone()) {
        const Coordinate start = previousStartingCoordinate().value_or(robot->currentCoordinate());
        robot->moveToPosition(start, robot->patternPickupDistance() + start.z);
    }
    // Cancelled and finished runs both close the document. Only a finished run shows 100 percent
    // first.
    MainQueue::main().sync([this, finished] {
        if (finished) {
            printProgress_ = 100.0;
            printStatus_ = printStatusText(100.0);
            notify("printProgress");
            notify("printStatus");
        }
        close();
    });
}

bool PatternDocument::recordPrintingProgress(int layer, int item, double percentComplete) {
    // These are written on the robot's queue. pauseOrResume and resumeFromHere read them as the
    // resume point.
    lastLayerPrinted_ = layer;
    lastItemPrinted_ = item;
    std::weak_ptr<PatternDocument> weak = weak_from_this();
    onMainThread([weak, layer, item, percentComplete] {
        if (const auto document = weak.lock()) {
            document->updatePrintStatus(layer, item, percentComplete);
        }
    });
    // The cancel flag is checked before the pause flag, so a cancel wins when both are set.
    if (printingCancelled()) {
        stopReason_ = StopReason::cancelled;
        return true;
    }
    if (printingPaused()) {
        stopReason_ = StopReason::paused;
        return true;
    }
    return false;
}

// ---- Display (main thread) ------------------------------------------------------------------------

void PatternDocument::updatePrintStatus(int layer, int item, double percentComplete) {
    if (preview_) {
        preview_->setCurrentlyPrinting(layer, item);
        preview_->setNeedsDisplay();
    }
    printProgress_ = percentComplete;
    notify("printProgress");
    // After a cancel, the cancelled status set by cancelPrinting stays in place.
    if (!printingCancelled()) {
        printStatus_ = printStatusText(percentComplete);
        notify("printStatus");
    }
    // The engine's 0-based layer and item become the fields' 1-based values.
    setStartingPosition(layer + 1, item + 1);
}

std::string PatternDocument::printStatusText(double percentComplete) {
    char number[64];
    // For example, 42.5 prints as 42.50, so the result is "Dispense status: 42.50% complete".
    std::snprintf(number, sizeof number, "%.2f", percentComplete);
    std::string text = "Dispense status: ";
    // The C library follows the user's locale under Qt; the status reads a point.
    for (char& c : number) {
        if (c == ',') {
            c = '.';
        }
    }
    return text + number + "% complete";
}

void PatternDocument::setStartingPosition(int layer, int item) {
    // The fields follow the run; an operator's edit since the pause stays.
    if (startingFieldsEdited_) {
        return;
    }
    startingLayer_ = layer;
    startingItemInLayer_ = item;
    notify("startingLayer");
    notify("startingItemInLayer");
}

void PatternDocument::showPrintControls(std::optional<std::string> pauseTitle, bool cancelShown,
                                        bool resumeFromHereShown) {
    pauseButtonTitle_ = std::move(pauseTitle);
    cancelButtonShown_ = cancelShown;
    resumeFromHereButtonShown_ = resumeFromHereShown;
    notify("printControls");
}

void PatternDocument::showPausedControls() { showPrintControls(resumeTitle, true, true); }

void PatternDocument::close() {
    // A second call does nothing, so the window is closed and the callback run once only.
    if (closed_) {
        return;
    }
    closed_ = true;
    // A run still going stops at its next progress check.
    setPrintingCancelled(true);
    if (windowSide_) {
        windowSide_->closeDocumentWindow();
    }
    if (documentClosedOperation) {
        // For documents opened by the controller, this removes the document from its open list.
        documentClosedOperation();
    }
}

} // namespace Dotfield
