/*
 * Holds one opened pattern with the settings for printing it, and keeps the preview, the window
 * side and property observers in step with them. readFromFile imports the file according to its
 * type and refuses it when it lies beyond reach at every scaling. Only then does it store the
 * pattern and derive the feature width, limits, scale choice and print options from it. Setters
 * store a value and call notify with the property's name, and they update the preview or scale
 * text when those depend on the value. Collaborators, the pattern, the solution wells, the mapping
 * table and the size descriptions are kept under mutex_. Their getters hand back copies or shared
 * pointers.
 */
#include "Dotfield/Printing/Document/PatternDocument.hpp"

#include <algorithm>
#include <cmath>

#include "Dotfield/Platform/Alerts/AlertPresenter.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFPatternImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"
#include "VeltranePatterns/Source/Import/PatternImportError.hpp"
#include "VeltranePatterns/Source/XML/PatternXMLReader.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

namespace {

// The scaling must stay above this value (scalingDidChange refuses anything not above it), so
// beyondEveryScale judges a pattern's reach at this scale.
constexpr double smallestScaling = 0.01;

// No positioner reaches a metre from where a pattern starts; a pattern that
// spans more even at the smallest scaling the document takes can never be
// printed, and its size in microns need not fit any integer.
constexpr double farthestReachInMicrons = 1e6;

// The largest distance of the pattern's extent from its origin, in pattern
// units, when even at the smallest scaling it lies beyond every positioner's
// reach; nothing otherwise.
std::optional<double> beyondEveryScale(double minX, double maxX, double minY, double maxY) {
    // Reach covers both the distance from the origin and the span itself. For x limits of -2e8 to
    // 3e8 the span is 5e8, which at 0.01 gives 5e6 microns, beyond the 1e6 limit, so 5e8 is
    // returned.
    const double reach = std::max(
        {std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY), maxX - minX, maxY - minY});
    // Not a number counts as beyond reach as well.
    if (!(reach * smallestScaling <= farthestReachInMicrons)) {
        return reach;
    }
    return std::nullopt;
}

// The text of a whole number of any finite size: digits only, without a
// conversion to an integer type that could not hold it.
std::string wholeNumberText(double whole) {
    // Below 1e18 the value fits a long long, whose range reaches about 9.2e18, so the integer
    // conversion gives plain digits. For 2.5e20 the fixed formatter with zero decimals is used
    // instead.
    if (std::fabs(whole) < 1e18) {
        return std::to_string(static_cast<long long>(whole));
    }
    return Zovudidova::formatFixed(whole, 0);
}

// Shows a one-button alert when an alert presenter is available; when there is none, nothing is
// shown and the caller goes on.
void showAlert(const std::string& message, const std::string& text) {
    if (auto presenter = currentAlertPresenter()) {
        presenter->runModalAlert({"OK", std::nullopt, message, text});
    }
}

} // namespace

PatternDocument::PatternDocument() : rotation_(0.0, Zovudidova::AngleUnit::degrees) {}

// ---- Reading ---------------------------------------------------------------------------

void PatternDocument::readFromFile(const std::filesystem::path& file, std::string_view typeName) {
    // A missing file is reported as its own kind before any importer runs, so the caller can tell
    // it apart from an unreadable one.
    throwIfMissing(file);
    std::shared_ptr<Pattern> read;
    std::vector<std::string> notes;
    try {
        // The type name picks the importer. Each importer yields a pattern together with the notes
        // gathered while importing.
        if (typeName == "DXF") {
            auto imported = VeltranePatterns::importDXFFile(file);
            read = std::move(imported.pattern);
            notes = std::move(imported.notes);
        } else if (typeName == "Gerber") {
            auto imported = VeltranePatterns::importGerberFile(file);
            read = std::move(imported.pattern);
            notes = std::move(imported.notes);
        } else if (typeName == "Pattern") {
            auto imported = VeltranePatterns::readPatternXMLFile(file);
            read = std::move(imported.pattern);
            notes = std::move(imported.notes);
        } else {
            throw PatternDocumentReadError(PatternDocumentReadError::Kind::unknownType, unknownTypeMessage);
        }
    } catch (const VeltranePatterns::PatternImportError& error) {
        // An import error becomes an unreadable-file error, with the importer's reason added after
        // the standard message.
        throw PatternDocumentReadError(PatternDocumentReadError::Kind::unreadable,
                                       std::string(unreadableFileMessage) + " " + error.reason());
    }
    // An importer that returns no pattern without throwing is refused in the same way.
    if (!read) {
        throw PatternDocumentReadError(PatternDocumentReadError::Kind::unreadable, unreadableFileMessage);
    }
    // Limits are measured against the document's current origin. Nothing is stored before this
    // check, so a refused file leaves the document as it was.
    const auto limits = read->limits(Coordinate(originX_, originY_, originZ_));
    if (const auto reach = beyondEveryScale(limits.minX, limits.maxX, limits.minY, limits.maxY)) {
        throw PatternDocumentReadError(PatternDocumentReadError::Kind::beyondReach,
                                       beyondReachMessage(*reach));
    }
    // From here on the file is accepted. The setters below notify observers and, where a preview
    // exists, update it.
    fileURL_ = file;
    importNotes_ = std::move(notes);
    {
        const std::lock_guard lock(mutex_);
        // pattern_ is replaced under mutex_ because pattern() reads it under the same lock.
        pattern_ = read;
    }
    setFeatureWidth(read->featureWidth());
    // limits_ is set before the scale choice, so the width and height descriptions that
    // scalingDidChange writes use the new extent.
    limits_ = {limits.minX, limits.maxX, limits.minY, limits.maxY};
    // A unit with no entry in scaleFactorIndex picks choice 4, which has no fixed scaling and so
    // leaves the current scaling as it was.
    setSelectedScaleFactor(scaleFactorIndex(read->lengthUnit()));
    setUseSprayingInsteadOfDispensing(read->useSprayingInsteadOfDispensing());
    setStayAtEndOfPatternWhenDone(read->stayAtEndOfPatternWhenDone());
}

void PatternDocument::throwIfMissing(const std::filesystem::path& file) {
    std::error_code statusError;
    // status with an error_code does not throw. Only a definite not_found counts as missing, so
    // any other failure to stat falls through to the importer.
    if (std::filesystem::status(file, statusError).type() == std::filesystem::file_type::not_found) {
        throw PatternDocumentReadError(PatternDocumentReadError::Kind::missing,
                                       "There is no file \u201C" + file.string() + "\u201D.");
    }
}

std::string PatternDocument::beyondReachMessage(double reach) {
    return "The pattern reaches " + Zovudidova::formatDouble(reach) +
           " units from its origin: at any scale it lies beyond the reach of the positioner, so it cannot be "
           "printed.";
}

std::string PatternDocument::displayName() const { return fileURL_.filename().string(); }

// ---- Window ----------------------------------------------------------------------------

void PatternDocument::windowControllerDidLoad() {
    // Each time the window loads, printing starts paused, and setPrintingPaused notifies observers
    // of that.
    showPrintControls(std::nullopt, false, false);
    setPrintingPaused(true);
    if (windowSide_) {
        // The scale box shows the scaling truncated to whole microns per unit, for example 25400
        // for inches or 1000 for millimetres.
        windowSide_->showScaleText(wholeNumberText(std::trunc(scalingFromUnitsToMicrons())));
    }
    const auto pattern = this->pattern();
    if (preview_) {
        // The preview's box always takes in the origin. For x limits 5..20 and y limits 3..10, the
        // lower left is (min(5,0), 10) = (0, 10) and the upper right is (20, min(3,0)) = (20, 0).
        preview_->setLowerLeft({std::min(limits_.minX, 0.0), limits_.maxY});
        preview_->setUpperRight({limits_.maxX, std::min(limits_.minY, 0.0)});
        preview_->setFeatureWidth(featureWidth());
        preview_->setScalingFromUnitsToMicrons(scalingFromUnitsToMicrons());
    }
    // The print order is requested even when the window goes on to close for want of a positioner.
    if (pattern) {
        putInPrintOrder(pattern);
    }
    // Without a robot the document cannot print: the operator is told, and the window closes
    // before any robot limits are read.
    if (!robot()) {
        showAlert(needsPositionerMessage, needsPositionerText);
        close();
        return;
    }
    if (preview_) {
        const auto robot = this->robot();
        // The preview's drawable range comes from the robot's motor limits, and its start point
        // from the robot's current coordinate.
        preview_->setMinimumLimitsForRobot(robot->minimumMotorPosition());
        preview_->setMaximumLimitsForRobot(robot->maximumMotorPosition());
        preview_->setStartingLocation(robot->currentCoordinate());
        preview_->setNeedsDisplay();
    }
}

// Each activation refreshes the start point, because the robot may have moved since the window
// last drew it.
void PatternDocument::windowDidBecomeActive() {
    const auto robot = this->robot();
    if (robot && preview_) {
        preview_->setStartingLocation(robot->currentCoordinate());
        preview_->setNeedsDisplay();
    }
}

void PatternDocument::addObserver(PropertyObserver observer, const void* owner) {
    // Entries are held by shared_ptr, so the copy that notify walks keeps each entry alive, and
    // its active flag readable, after removeObservers erases it.
    observers_.push_back(std::make_shared<Observer>(Observer{std::move(observer), owner}));
}

void PatternDocument::removeObservers(const void* owner) {
    // Every entry with this owner is flagged inactive before it is erased, so a walk already under
    // way in notify skips it.
    std::erase_if(observers_, [owner](const std::shared_ptr<Observer>& entry) {
        if (entry->owner != owner) {
            return false;
        }
        entry->active = false;
        return true;
    });
}

void PatternDocument::notify(std::string_view property) {
    // An observer may add or remove observers (a window closing): walk a
    // copy, and skip those removed since the walk began.
    const auto observers = observers_;
    for (const auto& entry : observers) {
        if (entry->active) {
            entry->observer(property);
        }
    }
}

void PatternDocument::refreshPreview() {
    if (preview_) {
        preview_->updateDisplay();
    }
}

// ---- Collaborators -------------------------------------------------------------------------

std::shared_ptr<Robot> PatternDocument::robot() const {
    // Collaborators are read and written under mutex_ and returned as shared pointers, so a caller
    // keeps its robot alive even after setRobot replaces it.
    const std::lock_guard lock(mutex_);
    return robot_;
}

void PatternDocument::setRobot(std::shared_ptr<Robot> robot) {
    const std::lock_guard lock(mutex_);
    robot_ = std::move(robot);
}

std::shared_ptr<Electronics> PatternDocument::electronics() const {
    const std::lock_guard lock(mutex_);
    return electronics_;
}

void PatternDocument::setElectronics(std::shared_ptr<Electronics> electronics) {
    const std::lock_guard lock(mutex_);
    electronics_ = std::move(electronics);
}

std::vector<SolutionWell> PatternDocument::solutionWells() const {
    const std::lock_guard lock(mutex_);
    return solutionWells_;
}

void PatternDocument::setSolutionWells(std::vector<SolutionWell> wells) {
    {
        const std::lock_guard lock(mutex_);
        // The name list starts with the dispenser's own title at index 0 and then has one name per
        // well, so well i sits at name index i + 1.
        solutionWellNames_ = {solutionInDispenserTitle};
        for (const auto& well : wells) {
            solutionWellNames_.push_back(well.name);
        }
        solutionWells_ = std::move(wells);
    }
    // Observers are notified only after the lock is released, so one that reads
    // solutionWellNames() takes mutex_ afresh.
    notify("solutionWellNames");
}

std::vector<std::string> PatternDocument::solutionWellNames() const {
    const std::lock_guard lock(mutex_);
    return solutionWellNames_;
}

SurfaceCant PatternDocument::surfaceCant() const {
    const std::lock_guard lock(mutex_);
    return surfaceCant_;
}

void PatternDocument::setSurfaceCant(SurfaceCant cant) {
    const std::lock_guard lock(mutex_);
    surfaceCant_ = cant;
}

Zovudidova::Angle PatternDocument::rotation() const {
    const std::lock_guard lock(mutex_);
    return rotation_;
}

void PatternDocument::setRotation(Zovudidova::Angle rotation) {
    const std::lock_guard lock(mutex_);
    rotation_ = rotation;
}

std::shared_ptr<SurfaceTopographyMap> PatternDocument::topographyMap() const {
    const std::lock_guard lock(mutex_);
    return topographyMap_;
}

void PatternDocument::setTopographyMap(std::shared_ptr<SurfaceTopographyMap> map) {
    const std::lock_guard lock(mutex_);
    topographyMap_ = std::move(map);
}

std::optional<UVCuringPatternMode> PatternDocument::uvCuringMode() const {
    const std::lock_guard lock(mutex_);
    return uvCuringMode_;
}

void PatternDocument::setUVCuringMode(std::optional<UVCuringPatternMode> mode) {
    const std::lock_guard lock(mutex_);
    uvCuringMode_ = std::move(mode);
}

// ---- Placement ------------------------------------------------------------------------------

void PatternDocument::setOriginX(double value) {
    // Each origin setter stores the value, notifies observers, and then redraws the preview around
    // the new origin.
    originX_ = value;
    notify("originX");
    updateOrigin();
}

void PatternDocument::setOriginY(double value) {
    originY_ = value;
    notify("originY");
    updateOrigin();
}

void PatternDocument::setOriginZ(double value) {
    originZ_ = value;
    notify("originZ");
    updateOrigin();
}

void PatternDocument::updateOrigin() {
    if (!preview_) {
        return;
    }
    const double x0 = originX_;
    const double y0 = originY_;
    // Preview coordinates are relative to the origin. With origin (10, 5), x limits 20..40 and y
    // limits 0..30, the lower left is (min(10,20)-10, 30-5) = (0, 25) and the upper right is
    // (40-10, min(5,0)-5) = (30, -5).
    preview_->setLowerLeft({std::min(x0, limits_.minX) - x0, limits_.maxY - y0});
    preview_->setUpperRight({limits_.maxX - x0, std::min(y0, limits_.minY) - y0});
    preview_->setOrigin(Coordinate(x0, y0, originZ_));
    refreshPreview();
}

// The starting layer and item are counted from 1. Zero falls to the first entry once
// updateStartingItem subtracts one and clamps.
void PatternDocument::setStartingLayer(int layer) {
    startingFieldsEdited_ = true;
    startingLayer_ = layer;
    notify("startingLayer");
    updateStartingItem();
}

void PatternDocument::setStartingItemInLayer(int item) {
    startingFieldsEdited_ = true;
    // An item chosen while the layer is still 0 moves the layer to 1, so the item has a layer to
    // belong to.
    if (startingLayer_ == 0 && item >= 1) {
        startingLayer_ = 1;
        notify("startingLayer");
    }
    startingItemInLayer_ = item;
    notify("startingItemInLayer");
    updateStartingItem();
}

void PatternDocument::updateStartingItem() {
    if (currentlyPrinting_ || !preview_) {
        return;
    }
    const auto pattern = this->pattern();
    const int layerCount = pattern ? static_cast<int>(pattern->solutionLayers().size()) : 0;
    // With 3 layers, a starting layer of 5 gives min(4, 2) = 2, the last layer. Layer 0 gives
    // max(-1, 0) = 0. With no pattern, layerCount - 1 is -1 and the max turns it into 0.
    const int layer = std::max(std::min(startingLayer_ - 1, layerCount - 1), 0);
    const int item = std::max(startingItemInLayer_ - 1, 0);
    preview_->simulatePrintingUpToLayer(layer, item);
    refreshPreview();
}

// ---- Scale ---------------------------------------------------------------------------------

int PatternDocument::scaleFactorIndex(Zovudidova::DistanceUnit unit) {
    using Zovudidova::DistanceUnit;
    // These indices match the table in scalingForChoice. Any other unit maps to 4, the choice that
    // updatedScaleFactor also selects for a typed value.
    switch (unit) {
    case DistanceUnit::microns:
        return 0;
    case DistanceUnit::millimeters:
        return 1;
    case DistanceUnit::centimeters:
        return 2;
    case DistanceUnit::inches:
        return 3;
    default:
        return 4;
    }
}

std::optional<double> PatternDocument::scalingForChoice(int index) {
    // Microns per pattern unit: 1 for microns, 1000 per millimetre, 10000 per centimetre and 25400
    // per inch.
    static constexpr double table[] = {1.0, 1000.0, 10000.0, 25400.0};
    if (index < 0 || index > 3) {
        return std::nullopt;
    }
    return table[index];
}

void PatternDocument::setSelectedScaleFactor(int index) {
    // The index is stored and notified even when it has no fixed scaling, so choosing 4 keeps the
    // current scaling.
    selectedScaleFactor_ = index;
    notify("selectedScaleFactor");
    if (const auto scaling = scalingForChoice(index)) {
        setScalingFromUnitsToMicrons(*scaling);
    }
}

void PatternDocument::setScalingFromUnitsToMicrons(double scaling) {
    // exchange stores the new value and hands back the old one, so scalingDidChange can check the
    // stored value and put the previous one back.
    const double previous = scalingFromUnitsToMicrons_.exchange(scaling);
    scalingDidChange(previous);
    // The notification is sent even when the value was refused, so observers reread the field and
    // see the restored scaling.
    notify("scalingFromUnitsToMicrons");
}

void PatternDocument::scalingDidChange(double previous) {
    const double scaling = scalingFromUnitsToMicrons_;
    // NaN and infinity are refused as well as anything not above the smallest scaling.
    if (!(scaling > smallestScaling) || !std::isfinite(scaling)) {
        // For 0.005, or for exactly 0.01, the previous scaling is restored and nothing else
        // changes.
        scalingFromUnitsToMicrons_ = previous;
        return;
    }
    if (preview_) {
        preview_->setScalingFromUnitsToMicrons(scaling);
        refreshPreview();
    }
    if (windowSide_) {
        windowSide_->showScaleText(wholeNumberText(std::trunc(scaling)));
    }
    {
        const std::lock_guard lock(mutex_);
        // Width and height are the extent times the scaling, rounded to whole microns. An extent
        // of 12.5 at 1000 gives "Width: 12500 µm".
        patternWidthDescription_ = sizeDescription("Width: ", limits_.maxX - limits_.minX);
        patternHeightDescription_ = sizeDescription("Height: ", limits_.maxY - limits_.minY);
    }
    // As with the well names, notifications follow the lock's release, so observers can read the
    // descriptions through their getters.
    notify("patternWidthDescription");
    notify("patternHeightDescription");
}

std::string PatternDocument::sizeDescription(const char* prefix, double extent) const {
    const double microns = std::round(extent * scalingFromUnitsToMicrons_);
    return prefix + wholeNumberText(microns) + " µm";
}

std::string PatternDocument::patternWidthDescription() const {
    const std::lock_guard lock(mutex_);
    return patternWidthDescription_;
}

std::string PatternDocument::patternHeightDescription() const {
    const std::lock_guard lock(mutex_);
    return patternHeightDescription_;
}

void PatternDocument::updatedScaleFactor(std::string_view text) {
    const auto value = Zovudidova::parseDouble(text);
    // Text that does not parse, or that equals the current scaling, changes nothing.
    if (!value || *value == scalingFromUnitsToMicrons_) {
        return;
    }
    setScalingFromUnitsToMicrons(*value);
    // Choice 4 is selected after the scaling is set; because it has no table entry, the typed
    // scaling stays in place.
    setSelectedScaleFactor(4);
}

void PatternDocument::setFeatureWidth(double width) {
    // The width is stored even before a preview exists, and windowControllerDidLoad passes it on
    // when the window loads.
    featureWidth_ = width;
    notify("featureWidth");
    if (preview_) {
        preview_->setFeatureWidth(width);
        refreshPreview();
    }
}

// ---- Print options -----------------------------------------------------------------------

#define DOTFIELD_DOCUMENT_SETTER(Setter, field, name)                                                   \
    void PatternDocument::Setter(decltype(field)::value_type value) {                                 \
        field = value;                                                                                  \
        notify(name);                                                                                   \
    }

// Each of these setters stores the value and notifies under the property's name, with no lock and
// no preview update; its parameter type is the field's value_type.
DOTFIELD_DOCUMENT_SETTER(setUseSprayingInsteadOfDispensing, useSprayingInsteadOfDispensing_,
                         "useSprayingInsteadOfDispensing")
DOTFIELD_DOCUMENT_SETTER(setFindSurfaceAtStartOfEachPatternItem, findSurfaceAtStartOfEachPatternItem_,
                         "findSurfaceAtStartOfEachPatternItem")
DOTFIELD_DOCUMENT_SETTER(setStayAtEndOfPatternWhenDone, stayAtEndOfPatternWhenDone_, "stayAtEndOfPatternWhenDone")
DOTFIELD_DOCUMENT_SETTER(setOptimizePatternLayout, optimizePatternLayout_, "optimizePatternLayout")
DOTFIELD_DOCUMENT_SETTER(setOverrideDropletDispensingTime, overrideDropletDispensingTime_,
                         "overrideDropletDispensingTime")
DOTFIELD_DOCUMENT_SETTER(setOverriddenDropletDispensingTimeInMilliseconds,
                         overriddenDropletDispensingTimeInMilliseconds_,
                         "overriddenDropletDispensingTimeInMilliseconds")
DOTFIELD_DOCUMENT_SETTER(setPrintingPaused, printingPaused_, "printingPaused")
DOTFIELD_DOCUMENT_SETTER(setPrintingCancelled, printingCancelled_, "printingCancelled")
DOTFIELD_DOCUMENT_SETTER(setCurrentlyPrinting, currentlyPrinting_, "currentlyPrinting")
DOTFIELD_DOCUMENT_SETTER(setLastLayerPrinted, lastLayerPrinted_, "lastLayerPrinted")
DOTFIELD_DOCUMENT_SETTER(setLastItemPrinted, lastItemPrinted_, "lastItemPrinted")

#undef DOTFIELD_DOCUMENT_SETTER

std::optional<PatternDocument::Coordinate> PatternDocument::previousStartingCoordinate() const {
    const std::lock_guard lock(mutex_);
    return previousStartingCoordinate_;
}

void PatternDocument::setPreviousStartingCoordinate(std::optional<Coordinate> coordinate) {
    const std::lock_guard lock(mutex_);
    previousStartingCoordinate_ = coordinate;
}

std::optional<PatternDocument::Coordinate> PatternDocument::previousEndingCoordinate() const {
    const std::lock_guard lock(mutex_);
    return previousEndingCoordinate_;
}

void PatternDocument::setPreviousEndingCoordinate(std::optional<Coordinate> coordinate) {
    const std::lock_guard lock(mutex_);
    previousEndingCoordinate_ = coordinate;
}

std::map<std::string, SolutionWell> PatternDocument::previouslySetMappingTable() const {
    const std::lock_guard lock(mutex_);
    // The table is returned as a copy, so callers can go through it while
    // setSolutionWellIndexForRow changes the stored one.
    return previouslySetMappingTable_;
}

std::shared_ptr<const VeltranePatterns::Pattern> PatternDocument::pattern() const {
    const std::lock_guard lock(mutex_);
    // Pointers to const: readers keep the pattern they received even after readFromFile replaces
    // it, and they cannot change it.
    return pattern_;
}

std::shared_ptr<const VeltranePatterns::Pattern> PatternDocument::optimizedPattern() const {
    const std::lock_guard lock(mutex_);
    return optimizedPattern_;
}

// ---- Solution table ------------------------------------------------------------------------

int PatternDocument::numberOfSolutionRows() const {
    const auto pattern = this->pattern();
    // There is one table row per solution layer, in the pattern's order, and zero rows without a
    // pattern.
    return pattern ? static_cast<int>(pattern->solutionLayers().size()) : 0;
}

std::string PatternDocument::solutionNameForRow(int row) const {
    const auto pattern = this->pattern();
    // A row out of range, or any row when there is no pattern, gives an empty name.
    if (!pattern || row < 0 || row >= static_cast<int>(pattern->solutionLayers().size())) {
        return {};
    }
    return pattern->solutionLayers()[static_cast<std::size_t>(row)].solutionName();
}

bool PatternDocument::solutionEnabledForRow(int row) const {
    // Without a preview every row counts as enabled; otherwise a row is enabled unless the preview
    // lists its solution as disabled.
    return !preview_ || !preview_->disabledLayers().contains(solutionNameForRow(row));
}

int PatternDocument::solutionWellIndexForRow(int row) const {
    // solutionNameForRow locks mutex_ through pattern(), so it is called before this function
    // takes the lock.
    const std::string name = solutionNameForRow(row);
    const std::lock_guard lock(mutex_);
    const auto mapped = previouslySetMappingTable_.find(name);
    if (mapped == previouslySetMappingTable_.end()) {
        // An unmapped solution shows index 0, the dispenser's own entry.
        return 0;
    }
    const auto title = std::find(solutionWellNames_.begin(), solutionWellNames_.end(), mapped->second.name);
    // A mapped well whose name is no longer among the current wells gives -1. Otherwise the result
    // is its place in the name list: with wells [A, B], a mapping to B gives 2.
    return title == solutionWellNames_.end() ? -1 : static_cast<int>(title - solutionWellNames_.begin());
}

void PatternDocument::setSolutionEnabledForRow(int row, bool enabled) {
    // Showing or hiding a layer only changes the preview; it is marked to be redrawn.
    if (!preview_ || row < 0 || row >= numberOfSolutionRows()) {
        return;
    }
    const std::string name = solutionNameForRow(row);
    if (enabled) {
        preview_->showLayer(name);
    } else {
        preview_->hideLayer(name);
    }
    preview_->setNeedsDisplay();
}

void PatternDocument::setSolutionWellIndexForRow(int row, int index) {
    if (row < 0 || row >= numberOfSolutionRows()) {
        return;
    }
    // The name is fetched before the lock, for the same reason as in solutionWellIndexForRow.
    const std::string name = solutionNameForRow(row);
    const std::lock_guard lock(mutex_);
    // Index 0 clears the mapping, so the solution comes from the dispenser. Indices 1 to the
    // number of wells map to the well at index - 1, matching the name list's offset. Any other
    // index is ignored.
    if (index == 0) {
        previouslySetMappingTable_.erase(name);
    } else if (index >= 1 && index <= static_cast<int>(solutionWells_.size())) {
        previouslySetMappingTable_.insert_or_assign(name, solutionWells_[static_cast<std::size_t>(index - 1)]);
    }
}

} // namespace Dotfield
