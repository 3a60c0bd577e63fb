/*
 * Manual robot control: a jog pad of twelve buttons that move the robot by a small or large step
 * along X, Y and Z, two step-size fields stored in the user defaults, a position read-out, Home,
 * Safe height, Find surface and Abort buttons, and a saved-positions panel. Every movement is
 * queued through the queue functions together with the shared error handler. Which controls are
 * enabled follows the robot's state. The callbacks set up by registerRobotCallbacks may arrive on
 * any thread; they move to the main thread through onMainThread, check a QPointer guard, and then
 * refresh the buttons and the read-out. State setters always refresh the controls but emit their
 * signal only when the value actually changes. A window close is caught by an event filter on the
 * top-level window, installed at first show, and runs the closing operation once.
 */
#include "Dotfield/Application/UI/ManualControlsWindowController.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Dotfield/Application/ManualControls/ManualRobotOperations.hpp"
#include "Dotfield/Application/ManualControls/SafePickupHeight.hpp"
#include "Dotfield/Application/ManualControls/StepSizes.hpp"
#include "Dotfield/Application/SavedPositionSettings.hpp"
#include "Dotfield/Application/UI/SavedPositionsController.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"
#include "Dotfield/Robotics/Robot.hpp"

namespace Dotfield {

namespace {

using VeltranePatterns::Coordinate;

// The saved-positions panel opens this long after the window first shows.
constexpr int savedPositionsPanelDelayMilliseconds = 20;

// The position read-out of a robot that has not reached its positioner.
constexpr const char* noPosition = "—";

// Runs the work on the main thread: at once when already there, else later.
void onMainThread(std::function<void()> work) {
    // Work on the main thread runs at once, so the caller sees its effect straight away. Work from
    // any other thread is posted and runs later, which is why the callers check their QPointer
    // inside the work.
    if (MainQueue::main().isCurrent()) {
        work();
    } else {
        MainQueue::main().async(std::move(work));
    }
}

// A jog button's caption and its row and column in the pad grid.
struct JogCaption {
    JogButton button;
    const char* text;
    int row;
    int column;
};

// The X/Y pad (forward away from the operator, at the top) and the Z column.
constexpr std::array<JogCaption, 12> jogCaptions{{
    {JogButton::forwardLarge, "Forward L", 0, 2},
    {JogButton::forwardSmall, "Forward S", 1, 2},
    {JogButton::leftLarge, "Left L", 2, 0},
    {JogButton::leftSmall, "Left S", 2, 1},
    {JogButton::rightSmall, "Right S", 2, 3},
    {JogButton::rightLarge, "Right L", 2, 4},
    {JogButton::backSmall, "Back S", 3, 2},
    {JogButton::backLarge, "Back L", 4, 2},
    {JogButton::upLarge, "Up L", 0, 6},
    {JogButton::upSmall, "Up S", 1, 6},
    {JogButton::downSmall, "Down S", 3, 6},
    {JogButton::downLarge, "Down L", 4, 6},
}};

// Command buttons start disabled; updateCommandButtons turns them on from the robot's state.
QPushButton* commandButton(const char* text, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setEnabled(false);
    return button;
}

} // namespace

// The two step sizes come from the user defaults, falling back to the stated defaults. With no
// robot yet, the enabling calls below leave every jog and command button off.
ManualControlsWindowController::ManualControlsWindowController(std::shared_ptr<UserDefaults> userDefaults,
                                                               QWidget* parent)
    : QWidget(parent), userDefaults_(std::move(userDefaults)),
      smallStepSize_(storedStepSize(*userDefaults_, smallStepSizeKey, defaultSmallStepSize)),
      largeStepSize_(storedStepSize(*userDefaults_, largeStepSizeKey, defaultLargeStepSize)) {
    setObjectName(windowNibName);
    // It can hold the keyboard itself, typing nothing (see showEvent()).
    setFocusPolicy(Qt::ClickFocus);
    // The widgets must exist before the enabling calls below, because those calls touch every
    // button and field.
    buildControls();
    updateMovementButtonsForStepSize(JogStepSize::small);
    updateMovementButtonsForStepSize(JogStepSize::large);
    updateCommandButtons();
}

ManualControlsWindowController::~ManualControlsWindowController() = default;

void ManualControlsWindowController::buildControls() {
    auto* pad = new QGroupBox("Jog", this);
    auto* padLayout = new QGridLayout(pad);
    for (const JogCaption& caption : jogCaptions) {
        auto* button = new QPushButton(caption.text, pad);
        button->setObjectName(QString::fromUtf8(jogButtonName(caption.button).data(),
                                                static_cast<qsizetype>(jogButtonName(caption.button).size())));
        button->setEnabled(false);
        padLayout->addWidget(button, caption.row, caption.column);
        // The array is indexed by the JogButton value, which is how jogButton() finds a button
        // again.
        jogButtons_[static_cast<std::size_t>(caption.button)] = button;
        // jog is captured by value, so each button's lambda keeps its own direction.
        connect(button, &QPushButton::clicked, this, [this, jog = caption.button] { takeManualMovementStep(jog); });
    }
    // Column 5 stays empty: a gap of at least 16 px between the X/Y pad (columns 0 to 4) and the Z
    // column (column 6).
    padLayout->setColumnMinimumWidth(5, 16);

    auto* steps = new QGroupBox("Steps", this);
    auto* stepsLayout = new QGridLayout(steps);
    // The getter shows the step in force. The setter always reports success because setStepSize
    // does its own refusing and then resets the field with showValueInForce.
    const auto stepField = [this, steps](JogStepSize size, const char* name) {
        const bool small = size == JogStepSize::small;
        auto* field = new NumberField([this, small] { return small ? smallStepSize_ : largeStepSize_; },
                                      [this, size](double step) {
                                          setStepSize(size, step);
                                          return true;
                                      },
                                      steps);
        field->setObjectName(name);
        field->setFormat([](double step) { return QString::fromStdString(stepSizeText(step)); });
        return field;
    };
    smallStepSizeField_ = stepField(JogStepSize::small, "smallStepSizeField");
    largeStepSizeField_ = stepField(JogStepSize::large, "largeStepSizeField");
    // Needs both fields to exist. Without a robot, only the positive minimum applies.
    updateStepLimits();
    stepsLayout->addWidget(new QLabel("Small step", steps), 0, 0);
    stepsLayout->addWidget(smallStepSizeField_, 0, 1);
    stepsLayout->addWidget(new QLabel("Large step", steps), 1, 0);
    stepsLayout->addWidget(largeStepSizeField_, 1, 1);

    // A read-out, not an entry: plain text on the window's background that
    // can still be selected and copied.
    auto* position = new QGroupBox("Position (µm)", this);
    auto* positionLayout = new QVBoxLayout(position);
    coordinateDisplay_ = new QLabel(position);
    coordinateDisplay_->setObjectName("coordinateDisplay");
    coordinateDisplay_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Wide enough for a triple of six-digit numbers, so the read-out does not change width as the
    // position changes.
    coordinateDisplay_->setMinimumWidth(
        coordinateDisplay_->fontMetrics().horizontalAdvance("(000000, 000000, 000000)"));
    positionLayout->addWidget(coordinateDisplay_);

    homeButton_ = commandButton("Home", "homeButton", this);
    safeHeightButton_ = commandButton("Safe height", "safeHeightButton", this);
    findSurfaceButton_ = commandButton("Find surface", "findSurfaceButton", this);
    abortButton_ = commandButton("Abort", "abortButton", this);
    connect(homeButton_, &QPushButton::clicked, this, [this] { home(); });
    connect(safeHeightButton_, &QPushButton::clicked, this, [this] { moveToSafePickupHeight(); });
    connect(findSurfaceButton_, &QPushButton::clicked, this, [this] { findSurface(); });
    connect(abortButton_, &QPushButton::clicked, this, [this] { abortMovement(); });
    auto* commands = new QGridLayout();
    commands->addWidget(homeButton_, 0, 0);
    commands->addWidget(safeHeightButton_, 0, 1);
    commands->addWidget(findSurfaceButton_, 1, 0);
    commands->addWidget(abortButton_, 1, 1);

    auto* side = new QVBoxLayout();
    side->addWidget(position);
    side->addWidget(steps);
    side->addLayout(commands);
    side->addStretch(1);

    // The saved positions start from the stored list and move the robot over
    // the travel height. Their panel is titled by the main window's dock, so
    // the table carries no heading of its own.
    savedPositionsPanel_ = new QWidget(this);
    savedPositionsPanel_->setObjectName("savedPositionsPanel");
    savedPositionsController_ = new SavedPositionsController(savedPositionsPanel_);
    savedPositionsController_->setUserDefaults(userDefaults_);
    // The stored list seeds the table; if nothing is stored, the table starts empty.
    savedPositionsController_->setSavedPositions(storedSavedPositions(*userDefaults_, savedPositionsKey).value_or(
        std::vector<SavedPosition>{}));
    // A move to a saved position goes through moveToNewPosition, which routes it over the travel
    // height.
    savedPositionsController_->setMoveToNewPositionCommand(
        [this](const Coordinate& coordinate) { moveToNewPosition(coordinate); });
    auto* savedPositionsLayout = new QVBoxLayout(savedPositionsPanel_);
    savedPositionsLayout->setContentsMargins(0, 0, 0, 0);
    savedPositionsLayout->addWidget(savedPositionsController_);
    // Stays hidden until shortly after the first show (see showEvent).
    savedPositionsPanel_->hide();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(pad);
    layout->addLayout(side);
    // Stretch factor 1 gives the saved-positions panel the window's spare width.
    layout->addWidget(savedPositionsPanel_, 1);
}

// ---- Collaborators ------------------------------------------------------------------------

void ManualControlsWindowController::setRobot(std::shared_ptr<Robot> robot) {
    // The step limit depends on the robot's travel, so it is recomputed before the buttons are
    // enabled again. Robot callbacks are registered separately, by registerRobotCallbacks.
    robot_ = std::move(robot);
    updateStepLimits();
    updateMovementButtonsForStepSize(JogStepSize::small);
    updateMovementButtonsForStepSize(JogStepSize::large);
    updateCommandButtons();
}

void ManualControlsWindowController::setElectronics(std::shared_ptr<Electronics> electronics) {
    electronics_ = std::move(electronics);
    updateCommandButtons();
}

void ManualControlsWindowController::setErrorHandler(ErrorHandler handler) {
    errorHandler_ = std::move(handler);
    // The saved-positions panel reports its failures through the same handler.
    savedPositionsController_->setErrorHandler(errorHandler_);
}

void ManualControlsWindowController::setRecalibrationOperationForSurfaceFinding(std::function<void()> operation) {
    recalibrationOperationForSurfaceFinding_ = std::move(operation);
    updateCommandButtons();
}

void ManualControlsWindowController::setWindowClosingOperation(std::function<void()> operation) {
    windowClosingOperation_ = std::move(operation);
}

// Does nothing without a robot. The robot is copied into a local variable so each lambda keeps it
// alive. Both observers re-enter on the main thread and do nothing once this widget is gone.
void ManualControlsWindowController::registerRobotCallbacks() {
    const std::shared_ptr<Robot> robot = robot_;
    if (!robot) {
        return;
    }
    QPointer<ManualControlsWindowController> window(this);
    // First fills in the read-out and hands the robot to the saved-positions panel, instead of
    // waiting for the first coordinate update.
    onMainThread([window, robot] {
        if (window) {
            // A robot that never reached its positioner has no position to show.
            if (window->positionerConnected()) {
                window->showCoordinate(robot->currentCoordinate());
            } else {
                window->coordinateDisplay_->setText(QString::fromUtf8(noPosition));
            }
            window->savedPositionsController_->setRobot(robot);
        }
    });
    // The position is told once the link is up, so it also brings the controls on.
    robot->setCoordinateUpdateObserver([window](const Coordinate& coordinate) {
        onMainThread([window, coordinate] {
            if (window) {
                window->updateMovementButtonsForStepSize(JogStepSize::small);
                window->updateMovementButtonsForStepSize(JogStepSize::large);
                window->updateCommandButtons();
                window->showCoordinate(coordinate);
            }
        });
    });
    // The observer reports whether the robot is moving; readiness is the opposite.
    robot->addObserverForMovementCompletion([window](bool moving) {
        onMainThread([window, moving] {
            if (window) {
                window->setRobotReadyToMove(!moving);
            }
        });
    });
}

// ---- Observable state ------------------------------------------------------------------------

void ManualControlsWindowController::setRobotReadyToMove(bool ready) {
    // Readiness drives the jog buttons, whether a surface can be found (ready and the dispenser
    // connected), the command buttons and the saved-positions panel. All of them are refreshed
    // even when the value has not changed.
    const bool changed = robotReadyToMove_ != ready;
    robotReadyToMove_ = ready;
    updateMovementButtonsForStepSize(JogStepSize::small);
    updateMovementButtonsForStepSize(JogStepSize::large);
    setCanFindSurface(readyToMove() && dispenserConnected_);
    updateCommandButtons();
    savedPositionsController_->setRobotReadyToMove(readyToMove());
    if (changed) {
        emit robotReadyToMoveChanged(ready);
    }
}

// Only whether a surface can be found depends on the dispenser, so only that is recomputed.
void ManualControlsWindowController::setDispenserConnected(bool connected) {
    const bool changed = dispenserConnected_ != connected;
    dispenserConnected_ = connected;
    setCanFindSurface(readyToMove() && dispenserConnected_);
    if (changed) {
        emit dispenserConnectedChanged(connected);
    }
}

void ManualControlsWindowController::setCanFindSurface(bool canFindSurface) {
    const bool changed = canFindSurface_ != canFindSurface;
    canFindSurface_ = canFindSurface;
    updateCommandButtons();
    if (changed) {
        emit canFindSurfaceChanged(canFindSurface);
    }
}

void ManualControlsWindowController::setSmallStepSize(double step) {
    setStepSize(JogStepSize::small, step);
}

void ManualControlsWindowController::setLargeStepSize(double step) {
    setStepSize(JogStepSize::large, step);
}

// acceptedStepSize may refuse a value. A refused value is not stored, saved or signalled, but the
// field still shows the step in force, so the rejected text disappears. An accepted step updates
// only the buttons of its own size and is written under that size's key before the signal goes
// out.
void ManualControlsWindowController::setStepSize(JogStepSize size, double step) {
    const bool small = size == JogStepSize::small;
    double& kept = small ? smallStepSize_ : largeStepSize_;
    NumberField* field = small ? smallStepSizeField_ : largeStepSizeField_;
    const std::optional<double> accepted = acceptedStepSize(step);
    if (accepted) {
        kept = *accepted;
        updateMovementButtonsForStepSize(size);
        userDefaults_->setDouble(kept, small ? smallStepSizeKey : largeStepSizeKey);
    }
    field->showValueInForce();
    if (accepted) {
        if (small) {
            emit smallStepSizeChanged(kept);
        } else {
            emit largeStepSizeChanged(kept);
        }
    }
}

void ManualControlsWindowController::updateStepLimits() {
    // A step is a positive distance no longer than the positioner's longest
    // travel (with no robot yet, any positive distance).
    NumberLimits limits{.minimum = 0.0, .minimumExcluded = true, .unit = QStringLiteral("µm")};
    if (robot_) {
        // The longest travel on any axis sets the largest step. For example, a travel of (100000,
        // 80000, 30000) gives a limit of 100000 µm.
        const Coordinate travel = robot_->maximumMotorPosition() - robot_->minimumMotorPosition();
        limits.maximum = std::max({travel.x, travel.y, travel.z});
    }
    smallStepSizeField_->setLimits(limits);
    largeStepSizeField_->setLimits(limits);
}

// ---- Enabling -------------------------------------------------------------------------------

void ManualControlsWindowController::updateMovementButtonsForStepSize(JogStepSize size) {
    const double step = size == JogStepSize::small ? smallStepSize_ : largeStepSize_;
    // Only the buttons of this size are updated, each judged by jogButtonEnabled from the robot,
    // its readiness and this size's step.
    for (const JogButton button : jogButtonsOfSize(size)) {
        jogButton(button)->setEnabled(jogButtonEnabled(robot_.get(), readyToMove(), button, step));
    }
}

bool ManualControlsWindowController::positionerConnected() const {
    // The positioner counts as connected only while the robot has a serial port.
    return robot_ && robot_->serialPort() != nullptr;
}

bool ManualControlsWindowController::readyToMove() const {
    return robotReadyToMove_ && positionerConnected();
}

void ManualControlsWindowController::updateCommandButtons() {
    // The step fields are locked only while a robot is present and working. A typed entry is
    // discarded only when the lock actually changes.
    const bool robotWorking = robot_ && !robotReadyToMove_;
    for (NumberField* field : {smallStepSizeField_, largeStepSizeField_}) {
        if (field->isReadOnly() != robotWorking) {
            field->setReadOnly(robotWorking);
            // What was being typed is dropped: the field shows the step in force.
            field->showValueInForce();
        }
    }
    const bool ready = readyToMove();
    homeButton_->setEnabled(ready);
    // robot_ is dereferenced only when ready is true, and ready requires positionerConnected,
    // which requires a robot.
    safeHeightButton_->setEnabled(ready && robot_->safePickupHeight().has_value());
    findSurfaceButton_->setEnabled(positionerConnected() && canFindSurface_ && electronics_ &&
                                   recalibrationOperationForSurfaceFinding_);
    if (abortButton_) {
        // Abort stays available whenever the positioner is connected, even while the robot is
        // moving; abortMovement itself acts only during a move.
        abortButton_->setEnabled(positionerConnected());
    }
}

QPushButton* ManualControlsWindowController::jogButton(JogButton button) const {
    return jogButtons_[static_cast<std::size_t>(button)];
}

void ManualControlsWindowController::showCoordinate(const Coordinate& coordinate) {
    coordinateDisplay_->setText(QString::fromStdString(coordinate.description()));
}

// ---- Actions -----------------------------------------------------------------------------------

void ManualControlsWindowController::takeManualMovementStep(JogButton button) {
    if (!robot_) {
        return;
    }
    const double step = jogStepSize(button) == JogStepSize::small ? smallStepSize_ : largeStepSize_;
    // The step comes from the button's size class. The target is the current coordinate plus the
    // button's displacement, reached by the direct route.
    queueMove(robot_, robot_->currentCoordinate() + jogDisplacement(button, step), MoveRoute::direct,
              errorHandler_);
}

void ManualControlsWindowController::abortMovement() {
    // The abort flag is set only while the robot is working; a robot that is ready is left alone.
    if (robot_ && !robotReadyToMove_) {
        robot_->setMovementAborted(true);
    }
}

void ManualControlsWindowController::homeIfNeeded() {
    if (robot_) {
        queueHomeIfNeeded(robot_, errorHandler_);
    }
}

void ManualControlsWindowController::moveToSafePickupHeight() {
    if (!robot_) {
        return;
    }
    // No target means no safe pickup height can be reached, so nothing is queued.
    if (const std::optional<Coordinate> target = safePickupHeightTarget(*robot_)) {
        queueMove(robot_, *target, MoveRoute::direct, errorHandler_);
    }
}

void ManualControlsWindowController::findSurface() {
    // Requires the same three collaborators that enabling the Find surface button requires.
    if (robot_ && electronics_ && recalibrationOperationForSurfaceFinding_) {
        queueFindSurface(robot_, electronics_, recalibrationOperationForSurfaceFinding_, errorHandler_);
    }
}

void ManualControlsWindowController::moveToNewPosition(const Coordinate& coordinate) {
    if (robot_) {
        // Unlike a jog, a saved position is reached by way of the travel height.
        queueMove(robot_, coordinate, MoveRoute::viaTravelHeight, errorHandler_);
    }
}

// ---- Window -----------------------------------------------------------------------------------

void ManualControlsWindowController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Everything below happens on the first show only.
    if (shownOnce_) {
        return;
    }
    shownOnce_ = true;
    // The keyboard starts on the controls themselves, not in a step field:
    // keys typed before the operator chooses a field go nowhere.
    setFocus(Qt::OtherFocusReason);
    // The window that closes is the top-level one this view sits in.
    window()->installEventFilter(this);
    // Passing this as the context means the timer does nothing if this widget is destroyed before
    // it fires.
    QTimer::singleShot(savedPositionsPanelDelayMilliseconds, this, [this] { savedPositionsPanel_->show(); });
}

bool ManualControlsWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Close events of the top-level window are only watched, never consumed, so the window still
    // closes.
    if (watched == window() && event->type() == QEvent::Close) {
        windowWillClose();
    }
    return QWidget::eventFilter(watched, event);
}

void ManualControlsWindowController::windowWillClose() {
    // Close events can come more than once; this flag makes the closing operation run only the
    // first time.
    if (windowClosed_) {
        return;
    }
    windowClosed_ = true;
    if (windowClosingOperation_) {
        windowClosingOperation_();
    }
}

} // namespace Dotfield
