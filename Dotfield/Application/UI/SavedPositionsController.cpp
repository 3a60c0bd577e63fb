/*
 * Shows the saved positions as a table with buttons and turns each action into a model change
 * followed by a write of the whole list. SavedPositionsTableModel holds the rows. The rename
 * observer, the add path and the remove path each call writeSavedPositions, which stores the list
 * under savedPositionsKey when a settings store is set. Add reads the robot's position
 * asynchronously, appends the row only when the answer arrives, and then opens the new name for
 * editing. updateButtons runs again on every selection change, model reset, row removal and
 * collaborator change, so the enabled states follow the robot, its readiness, the settings store
 * and the selection.
 */
#include "Dotfield/Application/UI/SavedPositionsController.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "Dotfield/Application/SavedPositionSettings.hpp"
#include "Dotfield/Application/UI/SavedPositionsTableModel.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

namespace {

// A table view that can drop the edit under way without keeping its text.
class SavedPositionsTableView final : public QTableView {
  public:
    using QTableView::QTableView;

    // Outside an edit this does nothing. Otherwise the current cell's editor is closed with
    // RevertModelCache, so its text is dropped instead of committed.
    void abandonEdit() {
        if (state() != QAbstractItemView::EditingState) {
            return;
        }
        if (QWidget* editor = indexWidget(currentIndex())) {
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        }
    }
};

} // namespace

SavedPositionsController::SavedPositionsController(QWidget* parent) : QWidget(parent) {
    model_ = new SavedPositionsTableModel(this);
    // Each rename writes the list at once. The vector argument is ignored because
    // writeSavedPositions reads the rows from the model.
    model_->setRenameObserver([this](const std::vector<SavedPosition>&) { writeSavedPositions(); });

    table_ = new SavedPositionsTableView(this);
    table_->setObjectName(QStringLiteral("savedPositionsTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts only on a double-click or the edit key, so a single click just selects a row.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(SavedPositionsTableModel::nameColumn, 120);

    addButton_ = new QPushButton(QStringLiteral("Add"), this);
    removeButton_ = new QPushButton(QStringLiteral("Remove"), this);
    goToButton_ = new QPushButton(QStringLiteral("Go to"), this);
    connect(addButton_, &QPushButton::clicked, this, [this] { addNewSavedPosition(); });
    connect(removeButton_, &QPushButton::clicked, this, [this] { removeSelectedPosition(); });
    connect(goToButton_, &QPushButton::clicked, this, [this] { goToPosition(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton_);
    buttons->addWidget(removeButton_);
    buttons->addStretch();
    buttons->addWidget(goToButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateButtons(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { updateButtons(); });
    // Run once here so the buttons start disabled: there is no robot and no selection yet.
    updateButtons();
}

SavedPositionsController::~SavedPositionsController() {
    // An edit still open commits as the table goes: not into a half-destroyed controller.
    model_->setRenameObserver({});
}

void SavedPositionsController::setRobot(std::shared_ptr<Robot> robot) {
    robot_ = std::move(robot);
    updateButtons();
}

void SavedPositionsController::setRobotReadyToMove(bool ready) {
    robotReadyToMove_ = ready;
    updateButtons();
}

void SavedPositionsController::updateButtons() {
    const bool selected = selectedRow().has_value();
    // A robot that is set but not ready disables Add and Go to, while Remove follows only the
    // selection, since removing a row never moves the robot.
    const bool ready = robot_ && robotReadyToMove_;
    // Add also needs a settings store, because addNewSavedPosition returns early without one.
    addButton_->setEnabled(ready && userDefaults_);
    removeButton_->setEnabled(selected);
    goToButton_->setEnabled(ready && selected);
}

void SavedPositionsController::setMoveToNewPositionCommand(MoveCommand command) {
    moveToNewPositionCommand_ = std::move(command);
}

void SavedPositionsController::setUserDefaults(std::shared_ptr<UserDefaults> userDefaults) {
    userDefaults_ = std::move(userDefaults);
    updateButtons();
}

void SavedPositionsController::setErrorHandler(ErrorHandler handler) {
    errorHandler_ = std::move(handler);
}

const std::vector<SavedPosition>& SavedPositionsController::savedPositions() const {
    return model_->savedPositions();
}

void SavedPositionsController::setSavedPositions(std::vector<SavedPosition> positions) {
    model_->setSavedPositions(std::move(positions));
}

void SavedPositionsController::addNewSavedPosition() {
    if (!robot_ || !userDefaults_) {
        return;
    }
    // The read waits behind the moves already queued, so the row holds where
    // the positioner ends up; the window may be gone when the answer comes.
    QPointer<SavedPositionsController> self(this);
    robot_->readCurrentPositionAsynchronously(
        [self](const std::optional<VeltranePatterns::Coordinate>& position, std::exception_ptr error) {
            if (!self) {
                return;
            }
            // A missing position with no error is dropped silently. The handler is called only
            // when there is an exception to pass on.
            if (error || !position) {
                if (self->errorHandler_ && error) {
                    self->errorHandler_(error);
                }
                return;
            }
            self->appendPosition(*position);
        });
}

void SavedPositionsController::appendPosition(const VeltranePatterns::Coordinate& coordinate) {
    // The list is written before the editor opens, so the "Untitled" row is stored even if the
    // rename is cancelled.
    model_->append(SavedPosition{newPositionName, coordinate});
    writeSavedPositions();
    // The new row is the last one: with 3 rows before the append, its index is rowCount() - 1 = 3.
    const QModelIndex nameCell = model_->index(model_->rowCount() - 1, SavedPositionsTableModel::nameColumn);
    table_->setCurrentIndex(nameCell);
    table_->edit(nameCell);
    // If the editor is not a line edit, the cast yields null and the text is simply left
    // unselected.
    if (auto* editor = qobject_cast<QLineEdit*>(table_->indexWidget(nameCell))) {
        editor->selectAll();
    }
}

void SavedPositionsController::removeSelectedPosition() {
    // The edit is abandoned first, so an open editor cannot commit a rename while its row is being
    // removed. The static_cast holds because the constructor builds table_ as a
    // SavedPositionsTableView.
    static_cast<SavedPositionsTableView*>(table_)->abandonEdit();
    const std::optional<int> row = selectedRow();
    if (!row || !userDefaults_) {
        return;
    }
    model_->remove(*row);
    writeSavedPositions();
}

void SavedPositionsController::goToPosition() {
    const std::optional<int> row = selectedRow();
    if (!row || !moveToNewPositionCommand_) {
        return;
    }
    // selectedRow has already checked the row against rowCount, so this index into savedPositions
    // is in range.
    moveToNewPositionCommand_(savedPositions()[static_cast<std::size_t>(*row)].coordinate);
}

std::optional<int> SavedPositionsController::selectedRow() const {
    // The table allows only single row selection, so the front entry is the only selected row.
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    const int row = rows.front().row();
    // A selected index outside the model's current rows counts as no selection.
    if (row < 0 || row >= model_->rowCount()) {
        return std::nullopt;
    }
    return row;
}

void SavedPositionsController::writeSavedPositions() {
    if (userDefaults_) {
        // Without a settings store nothing is written, so the list exists only in the model.
        storeSavedPositions(*userDefaults_, savedPositions(), savedPositionsKey);
    }
}

} // namespace Dotfield
