/*
 * Builds the Solution Wells window and keeps its controls in step with SolutionWellsWindowModel.
 * The operator's input reaches the model through the connections made in buildControls. The model
 * reports back through the observer set in the constructor, and modelChanged turns each report
 * into a signal, refilled popups, a table reload or a redisplay, then reworks which controls are
 * enabled. Edits of the selected well go through edit, which afterwards reads the well's controls
 * back from the model. While the window shows the model's values, it blocks signals or sets
 * fillingTable_, so that showing them is not taken as an edit.
 */
#include "Dotfield/Printing/UI/SolutionWellsWindowController.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

using Change = SolutionWellsWindowModel::Change;

namespace {

// How many plates the plate pop-up offers; its index is the plate number.
constexpr int offeredPlateCount = 4;

// Copies the strings in order, reserving room for all of them first.
QStringList qtStrings(const std::vector<std::string>& items) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items) {
        list.push_back(QString::fromStdString(item));
    }
    return list;
}

// The most rinse cycles and spots a field takes: more would be a slip of the
// keyboard, and every count stays a whole number when written as text.
constexpr double maximumRinseCycles = 1000.0;
constexpr double maximumSpots = 1.0e6;

// A count as its decimal digits ("3").
QString countText(double count) {
    // Rounds to the nearest whole number, so 2.9999 shows as "3".
    return QString::number(static_cast<qint64>(std::llround(count)));
}

// Used for values that are not whole, and as the amount field's format for distances.
QString decimalText(double value) {
    return QString::fromStdString(Zovudidova::formatDouble(value));
}

} // namespace

// Order matters here. The controls exist before the observer can reach them. The table and popups
// are filled before windowDidLoad, and the model's selected row is shown before the controls are
// updated and enabled.
SolutionWellsWindowController::SolutionWellsWindowController(std::shared_ptr<UserDefaults> userDefaults,
                                                             std::shared_ptr<Sleeper> sleeper,
                                                             QWidget* parent)
    : QWidget(parent), model_(SolutionWellsWindowModel::make(std::move(userDefaults), std::move(sleeper))) {
    setObjectName(windowNibName);
    setWindowTitle("Solution Wells");
    buildControls();
    // The QPointer turns null once the window's QObject is gone, so a change reported after that
    // is dropped.
    model_->setObserver([window = QPointer(this)](Change change) {
        if (window) {
            window->modelChanged(change);
        }
    });
    // Filling the table also hands its selection to the model through tableSelectionChanged.
    reloadTable();
    refillPopup(wasteWellPopup_, model_->listOfRinseOrWasteWells());
    refillPopup(rinseWellPopup_, model_->listOfRinseOrWasteWells());
    refillPopup(rowPopup_, model_->rowLabels());
    refillPopup(columnPopup_, model_->columnLabels());
    model_->windowDidLoad();
    if (const auto row = model_->currentlySelectedRow()) {
        // Blocked so that showing the model's own row is not sent back to it as the operator's
        // choice.
        const QSignalBlocker blocker(solutionWellTable_);
        solutionWellTable_->selectRow(static_cast<int>(*row));
    }
    updateSolutionInDispenserDisplay();
    updateInterfaceForSelectedWell();
    updateEnabledControls();
}

SolutionWellsWindowController::~SolutionWellsWindowController() {
    // From here on the model has no observer to call into the window being destroyed.
    model_->setObserver(nullptr);
    // The controls going away (a field losing its focus) tell nothing more.
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
    }
}

// ---- Layout ----------------------------------------------------------------------------------

void SolutionWellsWindowController::buildControls() {
    // Every control is parented to the window, so Qt deletes it with the window; the object name
    // lets it be found by name.
    const auto popup = [this](const char* name, const QStringList& items = {}) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->addItems(items);
        return box;
    };
    const auto button = [this](const char* name, const char* title) {
        auto* made = new QPushButton(title, this);
        made->setObjectName(name);
        return made;
    };

    solutionWellTable_ = new QTableWidget(0, 1, this);
    solutionWellTable_->setObjectName("solutionWellTable");
    solutionWellTable_->setHorizontalHeaderLabels({"Solution well"});
    solutionWellTable_->horizontalHeader()->setStretchLastSection(true);
    solutionWellTable_->verticalHeader()->hide();
    solutionWellTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    solutionWellTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A name is edited in place; the edit reaches the model as a rename through itemChanged.
    solutionWellTable_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    addButton_ = button("addNewSolutionWell", "Add");
    removeButton_ = button("removeSelectedSolutionWell", "Remove");

    // The item order must follow the model's plate type values: the popup's index goes to
    // changedPlateType, and the selected well's plateType is shown as an index.
    plateTypePopup_ = popup("plateTypePopup", {"Custom location", "96-well plate", "384-well plate"});
    QStringList plates;
    // Index 0 is labelled "Plate 1": the pop-up's index is the plate number the model gets.
    for (int plate = 0; plate < offeredPlateCount; ++plate) {
        plates.push_back(QString("Plate %1").arg(plate + 1));
    }
    platePopup_ = popup("platePopup", plates);
    // The row and column popups start empty; the constructor fills them, and so does a plateLabels
    // change.
    rowPopup_ = popup("rowPopup");
    columnPopup_ = popup("columnPopup");
    coordinateLabel_ = new QLabel(this);
    coordinateLabel_->setObjectName("coordinateLabel");
    coordinateLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    useCurrentCoordinateButton_ = button("useCurrentCoordinateAsCustomPosition", "Use Current Coordinate");
    setA1Button_ = button("setA1WellPosition", "Set A1 Well Position");

    // As with the plate kind, the order must follow the model's reload kinds, which are shown and
    // sent as indices.
    drawDistancePopup_ = popup("drawDistancePopup", {"Unlimited", "Distance (\u00b5m)", "Number of spots"});
    // Asks the model each time, so a field always reads the well selected at that moment; with no
    // well it reads an empty text.
    const auto controls = [this] { return model_->selectedWellControls(); };
    // Reads reloadAmountText_, which updateInterfaceForSelectedWell sets only when the model gives
    // an amount, so otherwise the last text stays.
    drawDistanceTextField_ = numberField(
        "drawDistanceTextField", [this] { return reloadAmountText_; },
        &SolutionWellsWindowModel::updatedDrawDistance);
    reloadLengthTextField_ = numberField(
        "reloadLengthTextField",
        [controls] { return controls() ? controls()->reloadTimeText : std::string(); },
        &SolutionWellsWindowModel::updatedReloadLength);
    reloadLengthTextField_->setLimits({.minimum = 0.0, .unit = QStringLiteral("s")});
    timeToEmptyTextField_ = numberField(
        "timeToEmptyTextField",
        [controls] { return controls() ? controls()->timeToEmptyText : std::string(); },
        &SolutionWellsWindowModel::updatedTimeToEmpty);
    timeToEmptyTextField_->setLimits({.minimum = 0.0, .unit = QStringLiteral("s")});
    rinseCyclesTextField_ = numberField(
        "rinseCyclesTextField",
        [controls] { return controls() ? controls()->rinseCyclesText : std::string(); },
        &SolutionWellsWindowModel::updatedRinseCycles);
    // Counts of cycles: whole numbers from 0 to 1000, shown as digits.
    rinseCyclesTextField_->setLimits({.minimum = 0.0,
                                      .maximum = maximumRinseCycles,
                                      .wholeNumbers = true,
                                      .unit = QStringLiteral("cycles")});
    rinseCyclesTextField_->setFormat(countText);
    // Distance limits until a well's reload kind is shown.
    showReloadKindLimits(ReloadKindIndex::distance);
    wasteWellPopup_ = popup("wasteWellPopup");
    rinseWellPopup_ = popup("rinseWellPopup");

    loadButton_ = button("loadWithSelectedSolution", "Load");
    emptyButton_ = button("emptyDispenser", "Empty");
    rinseButton_ = button("rinse", "Rinse");
    solutionInDispenserTextField_ = new QLabel(this);
    solutionInDispenserTextField_->setObjectName("solutionInDispenserTextField");

    // Left: the wells. Right: the selected well.
    auto* wellsColumn = new QVBoxLayout();
    wellsColumn->addWidget(solutionWellTable_, 1);
    auto* addRemove = new QHBoxLayout();
    addRemove->addWidget(addButton_);
    addRemove->addWidget(removeButton_);
    wellsColumn->addLayout(addRemove);

    auto* locationBox = new QGroupBox("Location", this);
    auto* location = new QFormLayout(locationBox);
    location->addRow("Kind", plateTypePopup_);
    location->addRow("Plate", platePopup_);
    location->addRow("Column", columnPopup_);
    location->addRow("Row", rowPopup_);
    location->addRow("Position (\u00b5m)", coordinateLabel_);
    auto* teach = new QHBoxLayout();
    teach->addWidget(useCurrentCoordinateButton_);
    teach->addWidget(setA1Button_);
    location->addRow(teach);

    auto* solutionBox = new QGroupBox("Solution", this);
    auto* solution = new QFormLayout(solutionBox);
    solution->addRow("Reload after", drawDistancePopup_);
    solution->addRow("Amount", drawDistanceTextField_);
    solution->addRow("Reload time", reloadLengthTextField_);
    solution->addRow("Time to empty", timeToEmptyTextField_);
    solution->addRow("Rinse cycles", rinseCyclesTextField_);
    solution->addRow("Waste well", wasteWellPopup_);
    solution->addRow("Rinse well", rinseWellPopup_);

    auto* wellColumn = new QVBoxLayout();
    wellColumn->addWidget(locationBox);
    wellColumn->addWidget(solutionBox);
    wellColumn->addStretch(1);

    auto* columns = new QHBoxLayout();
    columns->addLayout(wellsColumn, 1);
    // The selected well's column gets twice the width of the list of wells.
    columns->addLayout(wellColumn, 2);

    auto* dispenser = new QHBoxLayout();
    dispenser->addWidget(solutionInDispenserTextField_, 1);
    dispenser->addWidget(loadButton_);
    dispenser->addWidget(emptyButton_);
    dispenser->addWidget(rinseButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(dispenser);

    // The operator's input; changes made by the window itself send nothing here.
    connect(solutionWellTable_, &QTableWidget::itemSelectionChanged, this,
            [this] { tableSelectionChanged(); });
    // reloadTable sets fillingTable_ while it writes names, so only the operator's edits become
    // renames.
    connect(solutionWellTable_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!fillingTable_ && item != nullptr) {
            nameEdited(item->row(), item->text());
        }
    });
    connect(addButton_, &QPushButton::clicked, this, [this] { addNewSolutionWell(); });
    connect(removeButton_, &QPushButton::clicked, this, [this] {
        // Leave an open name edit without taking its text.
        solutionWellTable_->setCurrentItem(nullptr);
        model_->removeSelectedSolutionWell();
    });
    connect(useCurrentCoordinateButton_, &QPushButton::clicked, this,
            [this] { model_->useCurrentCoordinateAsCustomPosition(); });
    connect(setA1Button_, &QPushButton::clicked, this, [this] { model_->setA1WellPosition(); });
    connect(loadButton_, &QPushButton::clicked, this, [this] { model_->loadWithSelectedSolution(); });
    connect(emptyButton_, &QPushButton::clicked, this, [this] { model_->emptyDispenser(); });
    connect(rinseButton_, &QPushButton::clicked, this, [this] { model_->rinse(); });

    // The current row and column choices go with the new plate kind.
    connect(plateTypePopup_, &QComboBox::activated, this, [this](int index) {
        // Through edit, so the popups then show whatever the model kept, not only what was chosen.
        edit([&] {
            model_->changedPlateType(index, rowPopup_->currentIndex(), columnPopup_->currentIndex());
        });
    });
    connect(platePopup_, &QComboBox::activated, this,
            [this](int index) { edit([&] { model_->changedPlateNumber(index); }); });
    connect(rowPopup_, &QComboBox::activated, this,
            [this](int index) { edit([&] { model_->changedRow(index); }); });
    connect(columnPopup_, &QComboBox::activated, this,
            [this](int index) { edit([&] { model_->changedColumn(index); }); });
    connect(drawDistancePopup_, &QComboBox::activated, this, [this](int index) {
        // The amount in the field goes with the new kind.
        edit([&] { model_->changedDrawDistanceType(index, drawDistanceTextField_->text().toStdString()); });
    });
    connect(wasteWellPopup_, &QComboBox::activated, this,
            [this](int index) { edit([&] { model_->changedWasteWell(index); }); });
    connect(rinseWellPopup_, &QComboBox::activated, this,
            [this](int index) { edit([&] { model_->changedRinseWell(index); }); });
}

// Makes a NumberField with a reader of the model's text and a writer that sends a value to the
// model through the given member function, then runs the edit's redisplay.
NumberField*
SolutionWellsWindowController::numberField(const char* name, std::function<std::string()> shown,
                                           void (SolutionWellsWindowModel::*update)(std::string_view)) {
    auto* field = new NumberField(
        [shown = std::move(shown)] {
            // A text that does not parse, an empty one included, is read as NaN.
            return Zovudidova::parseDouble(shown()).value_or(std::numeric_limits<double>::quiet_NaN());
        },
        [this, update](double value) {
            // A whole number goes as its digits, which every reading of the model takes.
            const bool whole = std::abs(value) < 1.0e15 && value == std::trunc(value);
            const QString text = whole ? countText(value) : decimalText(value);
            edit([&] { ((*model_).*update)(text.toStdString()); });
            return true;
        },
        this);
    field->setObjectName(name);
    return field;
}

// Spots are whole numbers from 1 to a million. A distance must be above 0 µm, 0 itself excluded.
void SolutionWellsWindowController::showReloadKindLimits(ReloadKindIndex kind) {
    if (kind == ReloadKindIndex::spots) {
        drawDistanceTextField_->setLimits(
            {.minimum = 1.0, .maximum = maximumSpots, .wholeNumbers = true, .unit = QStringLiteral("spots")});
        drawDistanceTextField_->setFormat(countText);
    } else {
        drawDistanceTextField_->setLimits(
            {.minimum = 0.0, .minimumExcluded = true, .unit = QStringLiteral("µm")});
        drawDistanceTextField_->setFormat(decimalText);
    }
}

// ---- Collaborators ----------------------------------------------------------------------------

void SolutionWellsWindowController::setErrorHandler(SolutionWellsWindowModel::ErrorHandler handler) {
    model_->setErrorHandler(std::move(handler));
}

void SolutionWellsWindowController::setRobot(std::shared_ptr<Robot> robot) {
    // The coordinate and readiness depend on the robot, so both are shown again.
    model_->setRobot(std::move(robot));
    updateCoordinate();
    updateEnabledControls();
}

void SolutionWellsWindowController::setElectronics(std::shared_ptr<Electronics> electronics) {
    model_->setElectronics(std::move(electronics));
}

QStringList SolutionWellsWindowController::columnLabels() const {
    // These three convert the model's lists to Qt strings on every call.
    return qtStrings(model_->columnLabels());
}

QStringList SolutionWellsWindowController::rowLabels() const {
    return qtStrings(model_->rowLabels());
}

QStringList SolutionWellsWindowController::listOfRinseOrWasteWells() const {
    return qtStrings(model_->listOfRinseOrWasteWells());
}

// ---- What the model tells -------------------------------------------------------------------------

void SolutionWellsWindowController::modelChanged(Change change) {
    // Each change either emits its signal or refreshes the widgets it affects. Whichever it was,
    // the enabled states are worked out again afterwards.
    switch (change) {
    case Change::solutionHasBeenSelected:
        emit solutionHasBeenSelectedChanged(solutionHasBeenSelected());
        break;
    case Change::shouldEnableDistanceInput:
        emit shouldEnableDistanceInputChanged(shouldEnableDistanceInput());
        break;
    case Change::shouldEnableMicrotiterPlateOptions:
        emit shouldEnableMicrotiterPlateOptionsChanged(shouldEnableMicrotiterPlateOptions());
        break;
    case Change::robotReadyToMove:
        emit robotReadyToMoveChanged(robotReadyToMove());
        break;
    case Change::plateLabels:
        refillPopup(rowPopup_, model_->rowLabels());
        refillPopup(columnPopup_, model_->columnLabels());
        emit plateLabelsChanged();
        break;
    case Change::listOfRinseOrWasteWells:
        refillPopup(wasteWellPopup_, model_->listOfRinseOrWasteWells());
        refillPopup(rinseWellPopup_, model_->listOfRinseOrWasteWells());
        emit listOfRinseOrWasteWellsChanged();
        // refillPopup keeps the choice by position, not by name, so the well's own waste and rinse
        // indices are shown again.
        updateInterfaceForSelectedWell();
        break;
    case Change::solutionWells:
        reloadTable();
        break;
    case Change::solutionInDispenser:
        updateSolutionInDispenserDisplay();
        break;
    case Change::coordinate:
        updateCoordinate();
        break;
    }
    updateEnabledControls();
}

// Example: with a well selected and the robot not ready, the well's settings can be edited, but
// Add, Set A1, Empty, Rinse, Load and Use Current Coordinate are disabled.
void SolutionWellsWindowController::updateEnabledControls() {
    const bool selected = solutionHasBeenSelected();
    const bool ready = model_->robot() && robotReadyToMove();
    for (QWidget* control : std::initializer_list<QWidget*>{
             removeButton_, plateTypePopup_, drawDistancePopup_, reloadLengthTextField_,
             timeToEmptyTextField_, rinseCyclesTextField_, wasteWellPopup_, rinseWellPopup_}) {
        control->setEnabled(selected);
    }
    // The amount also needs the model's leave to take a distance input.
    drawDistanceTextField_->setEnabled(selected && shouldEnableDistanceInput());
    for (QWidget* control : std::initializer_list<QWidget*>{platePopup_, rowPopup_, columnPopup_}) {
        // Plate, row and column also need the model's leave for microtiter plate options.
        control->setEnabled(selected && shouldEnableMicrotiterPlateOptions());
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{addButton_, setA1Button_, emptyButton_, rinseButton_}) {
        control->setEnabled(ready);
    }
    useCurrentCoordinateButton_->setEnabled(ready && selected);
    loadButton_->setEnabled(ready && selected);
}

// Example: a popup at index 2 keeps index 2 when refilled with 5 items, but falls back to 0 when
// refilled with 2.
void SolutionWellsWindowController::refillPopup(QComboBox* popup, const std::vector<std::string>& items) {
    const QSignalBlocker blocker(popup);
    const int selected = popup->currentIndex();
    popup->clear();
    popup->addItems(qtStrings(items));
    popup->setCurrentIndex(selected >= 0 && selected < popup->count() ? selected : 0);
}

// ---- Table ----------------------------------------------------------------------------------------

void SolutionWellsWindowController::reloadTable() {
    const auto wells = model_->solutionWells();
    fillingTable_ = true;
    {
        const QSignalBlocker blocker(solutionWellTable_);
        // Rows are added or cut to the well count; existing cells are reused and only their text
        // changes.
        solutionWellTable_->setRowCount(static_cast<int>(wells.size()));
        for (std::size_t row = 0; row < wells.size(); ++row) {
            const QString name = QString::fromStdString(wells[row].name);
            if (QTableWidgetItem* item = solutionWellTable_->item(static_cast<int>(row), 0)) {
                item->setText(name);
            } else {
                solutionWellTable_->setItem(static_cast<int>(row), 0, new QTableWidgetItem(name));
            }
        }
    }
    fillingTable_ = false;
    // The table's selection after the reload decides which well is shown.
    tableSelectionChanged();
}

void SolutionWellsWindowController::tableSelectionChanged() {
    const QModelIndexList rows = solutionWellTable_->selectionModel()->selectedRows();
    // With no row selected, -1 goes to the model.
    const int row = rows.isEmpty() ? -1 : rows.front().row();
    const auto previous = model_->currentlySelectedRow();
    // The model may not take the row, so its own selection is compared with the one before.
    model_->selectRow(row);
    if (model_->currentlySelectedRow() != previous) {
        // A refusal belongs to the well it was typed for.
        for (QLineEdit* field :
             {drawDistanceTextField_, reloadLengthTextField_, timeToEmptyTextField_, rinseCyclesTextField_}) {
            // An empty refusal clears each field's mark.
            markRefusedEntry(*field, {});
        }
    }
    // Also redisplayed when a row is selected but unchanged, as after a reload. With nothing
    // selected and no change, the controls are left as they are.
    if (model_->currentlySelectedRow() != previous || row >= 0) {
        updateInterfaceForSelectedWell();
    }
}

void SolutionWellsWindowController::nameEdited(int row, const QString& name) {
    const RenameResult result = model_->renameSolutionWell(row, name.toStdString());
    // Any other result leaves the cell as typed.
    if (result == RenameResult::emptyName || result == RenameResult::nameTaken) {
        // The cell shows the well's own name again, once the edit has ended.
        QMetaObject::invokeMethod(
            this, [this] { reloadTable(); }, Qt::QueuedConnection);
    }
}

void SolutionWellsWindowController::addNewSolutionWell() {
    // The model calls back with the new well's row. If the window is gone, or that row has no cell
    // yet, nothing is done; otherwise the cell is selected and its name editing begins.
    model_->addNewSolutionWell([window = QPointer(this)](std::size_t row) {
        if (!window) {
            return;
        }
        QTableWidgetItem* item = window->solutionWellTable_->item(static_cast<int>(row), 0);
        if (item == nullptr) {
            return;
        }
        window->solutionWellTable_->setCurrentItem(item);
        window->solutionWellTable_->editItem(item);
    });
}

template <typename Edit> void SolutionWellsWindowController::edit(Edit&& edit) {
    // Every edit is followed by a redisplay of the selected well.
    edit();
    updateInterfaceForSelectedWell();
}

// ---- Display ----------------------------------------------------------------------------------------

void SolutionWellsWindowController::updateSolutionInDispenserDisplay() {
    solutionInDispenserTextField_->setText(QString::fromStdString(model_->solutionInDispenserText()));
}

void SolutionWellsWindowController::updateCoordinate() {
    // With no coordinate text, the label keeps what it showed.
    if (const auto text = model_->coordinateText()) {
        coordinateLabel_->setText(QString::fromStdString(*text));
    }
}

void SolutionWellsWindowController::updateInterfaceForSelectedWell() {
    const auto controls = model_->selectedWellControls();
    // With no well selected, the controls keep what they showed.
    if (!controls) {
        return;
    }
    updateCoordinate();
    const auto select = [](QComboBox* popup, int index) {
        const QSignalBlocker blocker(popup);
        // An index beyond the popup's items shows no choice (-1). Signals are blocked, so nothing
        // goes back to the model.
        popup->setCurrentIndex(index < popup->count() ? index : -1);
    };
    select(plateTypePopup_, static_cast<int>(controls->plateType));
    if (controls->rowIndex) {
        select(rowPopup_, *controls->rowIndex);
    }
    if (controls->columnIndex) {
        select(columnPopup_, *controls->columnIndex);
    }
    if (controls->plateIndex) {
        select(platePopup_, *controls->plateIndex);
    }
    select(drawDistancePopup_, static_cast<int>(controls->reloadKind));
    // Without an amount text, the field keeps its earlier text and limits.
    if (controls->reloadAmountText) {
        reloadAmountText_ = *controls->reloadAmountText;
        showReloadKindLimits(controls->reloadKind);
    }
    for (NumberField* field :
         {drawDistanceTextField_, reloadLengthTextField_, timeToEmptyTextField_, rinseCyclesTextField_}) {
        // Done after reloadAmountText_ and the limits are set, which the amount field's reader and
        // format use.
        field->showValueInForce();
    }
    select(wasteWellPopup_, controls->wasteWellIndex);
    select(rinseWellPopup_, controls->rinseWellIndex);
}

} // namespace Dotfield
