// The solution wells window through its widgets, offscreen, on the simulated
// DropwrightIIb with the simulated electronics: each state grabbed to a PNG
// under screenshots/, and the loading, emptying and rinsing checked in the
// world the positioner moves and the dispenser sprays in.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Electronics/Electronics.hpp"
#include "Dotfield/Instrument/Errors/ElectronicsError.hpp"
#include "Dotfield/Instrument/SerialLink/SerialPortProperties.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"
#include "Dotfield/Printing/SolutionWells/SolutionWellError.hpp"
#include "Dotfield/Printing/SolutionWells/SolutionWellSettings.hpp"
#include "Dotfield/Printing/UI/SolutionWellsWindowController.hpp"
#include "Dotfield/tests/Support/CrossingHeightCheck.hpp"
#include "Dotfield/tests/Support/SimulatedIIbWindowFixture.hpp"

namespace Dotfield::testing {
namespace {

using Simulators::WorldAxis;
using Simulators::WorldPoint;
using VeltranePatterns::Coordinate;
using Strings = std::vector<std::string>;

// µm per SmartMotor count of the IIb: positions read back to within this.
constexpr double countResolution = 2.5;
// Crossing height handed to the moves the tests queue on the robot themselves and to the crossing
// check of the load test, which expects a load to pass above it on the way between wells.
constexpr double safeHeight = 60000.0;
// The constructor of the fixture puts the simulated tip here, and every robot action in these
// tests is expected to bring the tip back to it; the A1 test also stores it as the A1 location.
const Coordinate start(100000, 20000, 20000);

// Dwells and sprays at the world's rate, noting where the tip was and how long
// was asked for; the electronics' clock moves by the whole time.
class WorldRateRecordingSleeper final : public Sleeper {
  public:
    // One record per call to sleep: where the tip stood when the dwell began, and the duration
    // asked for in seconds, before any scaling by the world rate.
    struct Sleep {
        WorldPoint tip;
        double seconds = 0.0;
    };

    // The rate divides only the real wait: with a rate of 10, a 10 s dwell takes 1 s of wall time,
    // while the manual clock still moves by the full 10 s.
    WorldRateRecordingSleeper(std::shared_ptr<Simulators::InstrumentWorld> world,
                              std::shared_ptr<ManualClock> clock, double rate)
        : world_(std::move(world)), clock_(std::move(clock)), rate_(rate) {}

    using Sleeper::sleep;
    // The record is taken under the lock before the wait, so the tip position is the one the dwell
    // began at; the clock moves only after the real wait.
    void sleep(Clock::Duration duration) override {
        {
            // sleep runs on whichever thread the robot or electronics work on, while the test
            // thread reads the list through sleeps(), so both sides take the mutex.
            std::lock_guard lock(mutex_);
            sleeps_.push_back({world_->tipPosition(), std::chrono::duration<double>(duration).count()});
        }
        std::this_thread::sleep_for(std::chrono::duration_cast<Clock::Duration>(duration / rate_));
        clock_->advance(duration);
    }
    // Returns a copy taken under the lock, so a test can walk the records without holding the
    // mutex while more dwells arrive.
    std::vector<Sleep> sleeps() const {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }

  private:
    const std::shared_ptr<Simulators::InstrumentWorld> world_;
    const std::shared_ptr<ManualClock> clock_;
    const double rate_;
    // Mutable so that the const sleeps() can lock it.
    mutable std::mutex mutex_;
    std::vector<Sleep> sleeps_;
};

// Builds a well at a custom point with an unlimited reload quantity; reloadSeconds becomes the
// dwell at the well when loading, emptySeconds the spray time when its solution is emptied, and
// the other fields are left at zero or empty.
SolutionWell custom(const std::string& name, const Coordinate& at, double reloadSeconds,
                    double emptySeconds) {
    return SolutionWell{name,
                        SolutionLocation::CustomLocation{at},
                        0,
                        SolutionReloadQuantity::Unlimited{},
                        Zovudidova::seconds(reloadSeconds),
                        0,
                        std::nullopt,
                        std::nullopt,
                        Zovudidova::seconds(emptySeconds)};
}

// Each axis is compared separately within one count's resolution, since the world reports
// positions the motors reached in whole counts.
void expectAt(const WorldPoint& tip, const Coordinate& expected) {
    EXPECT_NEAR(tip.x, expected.x, countResolution);
    EXPECT_NEAR(tip.y, expected.y, countResolution);
    EXPECT_NEAR(tip.z, expected.z, countResolution);
}

// Runs the window against the simulated instrument, with electronics whose clock and sleeper
// belong to the test, so that each dwell and spray can be checked afterwards.
class SolutionWellsWindow : public SimulatedIIbWindowFixture {
  protected:
    // Set in the constructor, ahead of the base SetUp, so the simulated world is built with the
    // tip already at start.
    SolutionWellsWindow() { options.start = WorldPoint{start.x, start.y, start.z}; }

    // The sleeper is made from the world and the electronics clock, and the electronics get that
    // same clock and sleeper, so their dwells are recorded and move the clock they read; the robot
    // is connected last.
    void SetUp() override {
        SimulatedIIbWindowFixture::SetUp();
        sleeper = std::make_shared<WorldRateRecordingSleeper>(world, electronicsClock, worldRate);
        electronics = std::make_shared<Electronics>(store, ElectronicsTiming{electronicsClock, sleeper});
        electronics->setSerialPort(openPort(properties(SerialPortType::electronics)));
        electronics->setHardwareGeneration(ElectronicsHardwareGeneration::redesign2016);
        connectRobot();
    }
    // Waits for the robot's queue to drain before the window is destroyed, and destroys the window
    // before the base fixture tears the instrument down.
    void TearDown() override {
        if (robot) {
            waitForRobotQueue();
        }
        window.reset();
        SimulatedIIbWindowFixture::TearDown();
    }

    // (Re)makes the window from what the store holds now.
    void makeWindow() {
        // The window gets the same recording sleeper, so its own dwells at wells appear in
        // sleeper->sleeps() alongside those of the electronics.
        window = std::make_unique<SolutionWellsWindowController>(store, sleeper);
        window->setErrorHandler(errorHandler());
        window->setRobot(robot);
        window->setElectronics(electronics);
        // Reports a finished movement once the robot is attached, so the new window starts from an
        // idle robot.
        robot->notifyMovementFinished();
        window->resize(760, 560);
        window->show();
        // Lets show and layout take effect before a test reads or clicks widgets.
        QCoreApplication::processEvents();
    }
    // Must come before makeWindow, which reads the store only when it builds the window; a nullopt
    // removes any dispenser record.
    void storeWells(const std::vector<SolutionWell>& wells,
                    std::optional<std::string> inDispenser = std::nullopt) {
        storeSolutionWells(*store, wells, "solutionWells");
        store->setString(inDispenser, "solutionInDispenser");
    }

    // Clicks a robot action and waits until the robot is idle again.
    void clickAndWait(QPushButton* button) {
        click(button);
        // waitUntil gives up after its timeout and returns false, which ends the test here instead
        // of letting it read half-finished state.
        ASSERT_TRUE(waitUntil([this] { return window->robotReadyToMove(); }));
        // The window can report readiness before the queue is empty, so the queue is drained too
        // before results are read.
        waitForRobotQueue();
    }
    // Chooses the item with the keyboard, as the operator would.
    void choose(QComboBox* popup, int index) {
        // Stepping with arrow keys moves currentIndex one item per press, e.g. from 0 to 3 with
        // three Down presses, so every step goes through the combo box's own change handling as it
        // would for the operator.
        ASSERT_TRUE(popup->isEnabled()) << popup->objectName().toStdString();
        ASSERT_LT(index, popup->count());
        popup->setFocus();
        while (popup->currentIndex() < index) {
            QTest::keyClick(popup, Qt::Key_Down);
        }
        while (popup->currentIndex() > index) {
            QTest::keyClick(popup, Qt::Key_Up);
        }
    }
    void enter(QLineEdit* field, const QString& text) {
        // selectAll and clear make the typed text replace the old entry, and Return commits it as
        // the operator's entry.
        ASSERT_TRUE(field->isEnabled()) << field->objectName().toStdString();
        field->setFocus();
        field->selectAll();
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void selectRow(int row) {
        // The click lands at the centre of the row's first cell in viewport coordinates; the
        // assertion checks that the model, not just the table, followed the selection.
        QTableWidget* table = window->solutionWellTable();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(row, 0)).center());
        ASSERT_EQ(window->model()->currentlySelectedRow(), static_cast<std::size_t>(row));
    }
    // The open editor of a name cell, if any.
    QLineEdit* nameEditor() const {
        // Only a visible editor counts, since a closed one can stay among the viewport's children
        // until it is deleted.
        for (auto* editor : window->solutionWellTable()->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                return editor;
            }
        }
        return nullptr;
    }
    // Ends the edit with the key; the closed editor goes at once.
    void finishEdit(QLineEdit* editor, Qt::Key key) {
        QTest::keyClick(editor, key);
        // Without this, the closed editor stays a child of the viewport until the event loop
        // deletes it later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Types the name into the name cell of the row and presses Return.
    void rename(int row, const QString& name) {
        // editItem opens the cell's editor; selectAll makes the typed name replace the old one
        // before Return commits it.
        QTableWidget* table = window->solutionWellTable();
        table->editItem(table->item(row, 0));
        QLineEdit* editor = nameEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, name);
        finishEdit(editor, Qt::Key_Return);
    }
    void add() {
        // The new row appears only after the robot reports its position, so the count taken now is
        // waited on to grow by one.
        const int rows = window->solutionWellTable()->rowCount();
        click(window->addButton());
        ASSERT_TRUE(waitUntil([&] { return window->solutionWellTable()->rowCount() == rows + 1; }));
        // Leave the name as it is.
        if (QLineEdit* editor = nameEditor()) {
            finishEdit(editor, Qt::Key_Escape);
        }
    }
    // Grabs the window and checks the label's text and that it is drawn.
    void screenshot(const std::string& name, QLabel* label, const std::string& text) {
        // The text is checked before the grab, so a wrong state fails the test even when the
        // picture is saved.
        EXPECT_EQ(label->text().toStdString(), text);
        EXPECT_GT(saveScreenshot(*window, name, *label), 0) << name;
    }
    std::string dispenserLine() const { return window->solutionInDispenserTextField()->text().toStdString(); }
    std::string coordinate() const { return window->coordinateLabel()->text().toStdString(); }
    // Item texts in index order, from 0 to count - 1.
    Strings items(QComboBox* popup) const {
        Strings list;
        for (int index = 0; index < popup->count(); ++index) {
            list.push_back(popup->itemText(index).toStdString());
        }
        return list;
    }
    // Expects exactly one reported error and rethrows the first to test its type; with no errors,
    // or one of another type, it throws std::logic_error, which ends the test after the failed
    // expectation.
    template <typename Error> Error onlyError() {
        const auto errors = this->errors();
        EXPECT_EQ(errors.size(), 1u);
        try {
            if (!errors.empty()) {
                std::rethrow_exception(errors.front());
            }
        } catch (const Error& error) {
            return error;
        } catch (const std::exception& other) {
            ADD_FAILURE() << "another error: " << other.what();
        }
        throw std::logic_error("no error of that kind");
    }

    // A manual clock, so the electronics' time moves only when the recording sleeper advances it.
    std::shared_ptr<ManualClock> electronicsClock = std::make_shared<ManualClock>();
    std::shared_ptr<WorldRateRecordingSleeper> sleeper;
    std::shared_ptr<Electronics> electronics;
    std::unique_ptr<SolutionWellsWindowController> window;
};

TEST_F(SolutionWellsWindow, AFreshStoreShowsNoWells) {
    makeWindow();
    EXPECT_EQ(window->solutionWellTable()->rowCount(), 0);
    // With no wells, each popup holds only the entry that sends the solution back to its own well.
    EXPECT_EQ(items(window->wasteWellPopup()), Strings{"Return to solution well"});
    EXPECT_EQ(items(window->rinseWellPopup()), Strings{"Return to solution well"});
    EXPECT_FALSE(window->solutionHasBeenSelected());
    EXPECT_FALSE(window->plateTypePopup()->isEnabled());
    // Loading needs a selected well, and a fresh store has none.
    EXPECT_FALSE(window->loadButton()->isEnabled());
    EXPECT_TRUE(window->addButton()->isEnabled());
    screenshot("solution-wells-fresh", window->solutionInDispenserTextField(),
               "Solution in dispenser: (None)");
}

TEST_F(SolutionWellsWindow, AddTakesThePositionAfterTheMoveQueuedBeforeIt) {
    makeWindow();
    // A slow move of another part of the application, straight on the robot's
    // queue: it starts when the test lets it.
    std::promise<void> moveMayStart;
    // The job captures its own copies of the robot and of a shared future, and blocks the robot's
    // queue until the promise is fulfilled.
    robot->serialDispatchQueue().async([r = robot, go = moveMayStart.get_future().share()] {
        go.wait();
        r->moveToPosition({12000, 34000, 20000}, safeHeight);
    });
    click(window->addButton());
    bool served = false;
    // A zero timer fires on the next pass of the event loop, so served turning true shows the
    // window kept serving events while the robot was held.
    QTimer::singleShot(0, [&] { served = true; });
    ASSERT_TRUE(waitUntil([&] { return served; })) << "the window serves events while the robot is busy";
    // Still no row: the add is waiting for the robot, which is held by the blocked move.
    EXPECT_EQ(window->solutionWellTable()->rowCount(), 0);
    moveMayStart.set_value();
    ASSERT_TRUE(waitUntil([this] { return window->solutionWellTable()->rowCount() == 1; }));

    QTableWidget* table = window->solutionWellTable();
    EXPECT_EQ(table->item(0, 0)->text(), "Well 1");
    QLineEdit* editor = nameEditor();
    ASSERT_NE(editor, nullptr) << "the new name is being edited";
    EXPECT_EQ(editor->text(), "Well 1");
    EXPECT_EQ(editor->selectedText(), "Well 1");
    // The new well takes the position the tip reached after the earlier move, not where it stood
    // when Add was clicked.
    EXPECT_EQ(coordinate(), "(12000, 34000, 20000)");
    EXPECT_EQ(window->plateTypePopup()->currentIndex(), 0);
    EXPECT_FALSE(window->platePopup()->isEnabled());
    EXPECT_EQ(window->drawDistancePopup()->currentIndex(), 0);
    EXPECT_FALSE(window->drawDistanceTextField()->isEnabled());
    // The defaults of a new well: a 10 s reload, 20 s to empty and 3 rinse cycles.
    EXPECT_EQ(window->reloadLengthTextField()->text(), "10.0");
    EXPECT_EQ(window->timeToEmptyTextField()->text(), "20.0");
    EXPECT_EQ(window->rinseCyclesTextField()->text(), "3");
    EXPECT_EQ(window->wasteWellPopup()->currentIndex(), 0);
    // A new well is offered at once as a rinse well, after the return entry.
    EXPECT_EQ(items(window->rinseWellPopup()), (Strings{"Return to solution well", "Well 1"}));
    // The raw store is checked to hold an array of one well before the decoded wells are.
    const auto stored = store->object("solutionWells");
    ASSERT_TRUE(stored && stored->holds<PropertyListValue::Array>());
    EXPECT_EQ(stored->as<PropertyListValue::Array>()->size(), 1u);
    const auto wells = storedSolutionWells(*store, "solutionWells");
    ASSERT_TRUE(wells && wells->size() == 1);
    EXPECT_EQ(wells->front().location,
              SolutionLocation(SolutionLocation::CustomLocation{{12000, 34000, 20000}}));
    EXPECT_EQ(wells->front().plateNumber, 0u);
    screenshot("solution-wells-added", window->coordinateLabel(), "(12000, 34000, 20000)");
    EXPECT_TRUE(errors().empty());
}

TEST_F(SolutionWellsWindow, PlateWellsAndSpotCounts) {
    makeWindow();
    add();
    // Item 1 of the plate type popup gives the 96-well plate the stored location is checked
    // against below.
    choose(window->plateTypePopup(), 1);
    EXPECT_EQ(items(window->rowPopup()).size(), 12u);
    EXPECT_EQ(items(window->columnPopup()).back(), "H");
    EXPECT_EQ(window->rowPopup()->currentText(), "1");
    EXPECT_EQ(window->columnPopup()->currentText(), "A");
    EXPECT_EQ(coordinate(), "(0, 0, 100000)") << "A1 of plate 0";
    // Index 11 of the row popup is row 12 and index 7 of the column popup is column H.
    choose(window->rowPopup(), 11);
    choose(window->columnPopup(), 7);
    EXPECT_EQ(storedSolutionWells(*store, "solutionWells")->front().location,
              SolutionLocation(SolutionLocation::MicrotiterPlate96Well{12, "H"}));
    screenshot("solution-wells-96-well-h12", window->coordinateLabel(), "(-63000, 99000, 100000)");

    // Item 2 of the draw distance popup counts reloads in spots.
    choose(window->drawDistancePopup(), 2);
    EXPECT_EQ(unitShownInField(*window->drawDistanceTextField()), "spots");
    enter(window->drawDistanceTextField(), "4");
    // Whatever is not a whole count of spots is refused and the count in force stays.
    for (const char* typed : {"2.5", "-7", "0", "many", "", "99999999999999999999999"}) {
        enter(window->drawDistanceTextField(), typed);
        EXPECT_EQ(storedSolutionWells(*store, "solutionWells")->front().reloadQuantity,
                  SolutionReloadQuantity(SolutionReloadQuantity::Spots{4}))
            << typed;
        EXPECT_EQ(window->drawDistanceTextField()->text(), "4") << typed;
        EXPECT_TRUE(isMarkedRefused(*window->drawDistanceTextField())) << typed;
    }
    enter(window->drawDistanceTextField(), "7");
    // A valid entry clears the refused mark.
    EXPECT_FALSE(isMarkedRefused(*window->drawDistanceTextField()));
    EXPECT_EQ(storedSolutionWells(*store, "solutionWells")->front().reloadQuantity,
              SolutionReloadQuantity(SolutionReloadQuantity::Spots{7}));
    EXPECT_TRUE(errors().empty());
}

TEST_F(SolutionWellsWindow, NumberFieldsShowTheirUnitAndRefuseWhatIsNoValueKeepingTheWellsOwn) {
    makeWindow();
    add();
    EXPECT_EQ(unitShownInField(*window->reloadLengthTextField()), "s");
    EXPECT_EQ(unitShownInField(*window->timeToEmptyTextField()), "s");
    EXPECT_EQ(unitShownInField(*window->rinseCyclesTextField()), "cycles");
    struct Case {
        NumberField* field;
        const char* typed;
    };
    // Each case is typed on its own; after each, the stored well must still hold the defaults of
    // 10 s, 20 s and 3 cycles, and the refusal must carry an explanation.
    for (const Case& c :
         {Case{window->reloadLengthTextField(), "-5"}, Case{window->reloadLengthTextField(), "ten"},
          Case{window->reloadLengthTextField(), ""}, Case{window->timeToEmptyTextField(), "-1"},
          Case{window->rinseCyclesTextField(), "2.5"}, Case{window->rinseCyclesTextField(), "-3"},
          Case{window->rinseCyclesTextField(), "1e9"}}) {
        SCOPED_TRACE(c.field->objectName().toStdString() + " \"" + c.typed + "\"");
        enter(c.field, c.typed);
        EXPECT_TRUE(isMarkedRefused(*c.field));
        EXPECT_FALSE(c.field->refusal().isEmpty());
        const SolutionWell stored = storedSolutionWells(*store, "solutionWells")->front();
        EXPECT_EQ(stored.reloadTime, Zovudidova::seconds(10.0));
        EXPECT_EQ(stored.timeToEmpty, Zovudidova::seconds(20.0));
        EXPECT_EQ(stored.rinseCycles, 3u);
    }
    // After the refused entries the fields show the well's own values again.
    EXPECT_EQ(window->reloadLengthTextField()->text(), "10.0");
    EXPECT_EQ(window->rinseCyclesTextField()->text(), "3");
    enter(window->reloadLengthTextField(), "-5");
    // The label is compared with its own text, so only the grab of the refused state is checked
    // here.
    screenshot("solution-wells-refused-entry", window->coordinateLabel(), coordinate());

    // Valid entries replace the stored values, with 12.5 kept as written.
    enter(window->reloadLengthTextField(), "12.5");
    enter(window->rinseCyclesTextField(), "5");
    EXPECT_FALSE(isMarkedRefused(*window->reloadLengthTextField()));
    const SolutionWell stored = storedSolutionWells(*store, "solutionWells")->front();
    EXPECT_EQ(stored.reloadTime, Zovudidova::seconds(12.5));
    EXPECT_EQ(stored.rinseCycles, 5u);

    // A refusal belongs to the well it was typed for.
    enter(window->timeToEmptyTextField(), "soon");
    add();
    // Adding selects the new well, whose field starts without the mark left on the first well.
    EXPECT_FALSE(isMarkedRefused(*window->timeToEmptyTextField()));
    EXPECT_TRUE(errors().empty());
}

TEST_F(SolutionWellsWindow, APlateWellSwitchedToCustomKeepsItsPointAndLoadGoesThere) {
    makeWindow();
    // clickAndWait lets the robot finish; the tip is at start, which becomes the stored A1
    // location the plate positions are counted from.
    clickAndWait(window->setA1Button());
    EXPECT_EQ(store->coordinate("storedA1WellLocation")->description(), start.description());
    add();
    choose(window->plateTypePopup(), 1);
    choose(window->rowPopup(), 4);
    choose(window->columnPopup(), 2);
    choose(window->platePopup(), 1);
    // C5 of plate 1: two letters towards −x, four rows and one plate pitch towards +y.
    const Coordinate c5(82000, 216060, 20000);
    EXPECT_EQ(coordinate(), c5.description());
    // Switching to a custom location keeps the plate well's point but resets the plate number to 0
    // and disables the plate popup.
    choose(window->plateTypePopup(), 0);
    EXPECT_EQ(coordinate(), c5.description());
    EXPECT_FALSE(window->platePopup()->isEnabled());
    const SolutionWell stored = storedSolutionWells(*store, "solutionWells")->front();
    EXPECT_EQ(stored.location, SolutionLocation(SolutionLocation::CustomLocation{c5}));
    EXPECT_EQ(stored.plateNumber, 0u);

    // Load with nothing in the dispenser: over the safe height to the well, a
    // dwell of its reload time there, and back.
    const Testing::CrossingHeightCheck crossing(*world, world->tipPosition(), {c5.x, c5.y, c5.z}, safeHeight,
                                                2.0 * countResolution);
    clickAndWait(window->loadButton());
    const auto sleeps = sleeper->sleeps();
    // One dwell only: nothing is in the dispenser, so there is nothing to spray before loading.
    ASSERT_EQ(sleeps.size(), 1u);
    expectAt(sleeps[0].tip, c5);
    // 10 s is the reload time every new well starts with.
    EXPECT_EQ(sleeps[0].seconds, 10.0);
    EXPECT_TRUE(crossing.keptToHeight());
    expectAt(world->tipPosition(), start);
    EXPECT_TRUE(world->dispenserDrives().empty());
    EXPECT_EQ(store->stringForKey("solutionInDispenser"), "Well 1");
    screenshot("solution-wells-loaded", window->solutionInDispenserTextField(),
               "Solution in dispenser: Well 1");
    EXPECT_TRUE(errors().empty());
}

TEST_F(SolutionWellsWindow, RenamingAWasteWellKeepsItsUsersAndTheRecord) {
    makeWindow();
    add();
    add();
    // The second well is selected so that its waste well can be set to the first.
    selectRow(1);
    choose(window->wasteWellPopup(), 1);
    window->model()->setSolutionInDispenser("Well 1");
    // The rename must reach every place holding the old name: the waste setting of the other well
    // and the dispenser record.
    rename(0, "Waste");
    EXPECT_EQ(window->solutionWellTable()->item(0, 0)->text(), "Waste");
    selectRow(1);
    EXPECT_EQ(window->wasteWellPopup()->currentIndex(), 1);
    EXPECT_EQ(window->wasteWellPopup()->currentText(), "Waste");
    EXPECT_EQ(storedSolutionWells(*store, "solutionWells")->at(1).wasteWell, "Waste");
    EXPECT_EQ(store->stringForKey("solutionInDispenser"), "Waste");

    // Another well's name is refused and the cell shows the old name again.
    rename(1, "Waste");
    // The old name may come back in the cell only after the refusal is handled, so it is waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return window->solutionWellTable()->item(1, 0)->text() == "Well 2"; }));
    EXPECT_EQ(storedSolutionWells(*store, "solutionWells")->at(1).name, "Well 2");
    screenshot("solution-wells-renamed", window->solutionInDispenserTextField(),
               "Solution in dispenser: Waste");
}

TEST_F(SolutionWellsWindow, LoadEmptiesTheOtherSolutionAtItsOwnWellFirst) {
    const Coordinate a(60000, 60000, 15000);
    const Coordinate b(90000, 40000, 16000);
    // A is recorded as in the dispenser, so loading B must empty A first.
    storeWells({custom("A", a, 1.0, 3.0), custom("B", b, 2.0, 5.0)}, "A");
    makeWindow();
    selectRow(1);
    clickAndWait(window->loadButton());
    const auto drives = world->dispenserDrives();
    ASSERT_EQ(drives.size(), 1u);
    expectAt(drives[0].tipPath.front(), a);
    EXPECT_EQ(drives[0].tipPath.size(), 1u) << "the tip stood still while spraying";
    // At least A's 3 s time to empty, measured in the world, since the spray lasts as long as the
    // dwell that holds it.
    EXPECT_GE(std::chrono::duration<double>(drives[0].duration()).count(), 3.0) << "A's time to empty";
    const auto sleeps = sleeper->sleeps();
    // Two dwells: A's 3 s spray at A, then B's 2 s reload at B.
    ASSERT_EQ(sleeps.size(), 2u);
    expectAt(sleeps[0].tip, a);
    EXPECT_EQ(sleeps[0].seconds, 3.0);
    expectAt(sleeps[1].tip, b);
    EXPECT_EQ(sleeps[1].seconds, 2.0);
    expectAt(world->tipPosition(), start);
    EXPECT_EQ(store->stringForKey("solutionInDispenser"), "B");
    EXPECT_EQ(dispenserLine(), "Solution in dispenser: B");
    EXPECT_TRUE(errors().empty());
}

TEST_F(SolutionWellsWindow, RinseVisitsWasteAndRinseWellsInTurn) {
    const Coordinate d(60000, 60000, 15000);
    const Coordinate w(30000, 80000, 12000);
    const Coordinate r(130000, 90000, 14000);
    SolutionWell solution = custom("D", d, 1.0, 20.0);
    solution.rinseCycles = 2;
    solution.wasteWell = "W";
    solution.rinseWell = "R";
    // D is in the dispenser with two rinse cycles, waste well W and rinse well R.
    storeWells({solution, custom("W", w, 1.0, 1.0), custom("R", r, 10.0, 1.0)}, "D");
    makeWindow();
    clickAndWait(window->rinseButton());
    const auto sleeps = sleeper->sleeps();
    // Five dwells, alternating W and R: emptying D at W, then two rounds of filling at R and
    // emptying at W.
    ASSERT_EQ(sleeps.size(), 5u);
    double total = 0.0;
    for (std::size_t index = 0; index < sleeps.size(); ++index) {
        SCOPED_TRACE(index);
        expectAt(sleeps[index].tip, index % 2 == 0 ? w : r);
        total += sleeps[index].seconds;
    }
    // The 80 s fits three 20 s sprays at W for D's time to empty and two 10 s dwells at R for R's
    // reload time.
    EXPECT_EQ(total, 80.0);
    const auto drives = world->dispenserDrives();
    // All three sprays happen at the waste well, none at the rinse well.
    ASSERT_EQ(drives.size(), 3u);
    for (const auto& drive : drives) {
        expectAt(drive.tipPath.front(), w);
    }
    expectAt(world->tipPosition(), start);
    // After rinsing, the record of the solution in the dispenser is removed.
    EXPECT_EQ(store->stringForKey("solutionInDispenser"), std::nullopt);
    screenshot("solution-wells-rinsed", window->solutionInDispenserTextField(),
               "Solution in dispenser: (None)");
    EXPECT_TRUE(errors().empty());
}

TEST_F(SolutionWellsWindow, WhatMovesNothing) {
    const Coordinate a(60000, 60000, 15000);
    const Coordinate b(90000, 40000, 16000);
    // The dispenser record names a well that is not in the list.
    storeWells({custom("A", a, 1.0, 3.0), custom("B", b, 2.0, 5.0)}, "gone");
    makeWindow();
    // Empty with a record naming no well: no motion, the setting cleared.
    clickAndWait(window->emptyButton());
    EXPECT_TRUE(sleeper->sleeps().empty());
    expectAt(world->tipPosition(), start);
    // The key is gone entirely, not just set to an empty name.
    EXPECT_EQ(store->object("solutionInDispenser"), std::nullopt);

    // A change to the recorded solution returns at once: not even a speed command.
    window->model()->setSolutionInDispenser("A");
    bus->clearTranscript();
    // The model's change runs on the robot's queue, as the robot's work does, and sync waits until
    // it has returned.
    robot->serialDispatchQueue().sync(
        [&] { window->model()->changeSolutionInDispenser(window->model()->solutionWells()[0], false); });
    // Switching to the solution already recorded sends nothing at all on the bus.
    EXPECT_TRUE(bus->transcript().empty());

    // A reload never empties.
    robot->serialDispatchQueue().sync(
        [&] { window->model()->changeSolutionInDispenser(window->model()->solutionWells()[1], true); });
    EXPECT_TRUE(world->dispenserDrives().empty());
    const auto sleeps = sleeper->sleeps();
    // The one dwell is B's reload at B; A is not sprayed out first.
    ASSERT_EQ(sleeps.size(), 1u);
    expectAt(sleeps[0].tip, b);
    expectAt(world->tipPosition(), start);
    EXPECT_EQ(store->stringForKey("solutionInDispenser"), "B");
    // The text line is updated after the change, so it is waited for.
    ASSERT_TRUE(waitUntil([this] { return dispenserLine() == "Solution in dispenser: B"; }));
}

TEST_F(SolutionWellsWindow, AWellOffItsPlateFailsBeforeAnyMotion) {
    SolutionWell offPlate = custom("Row zero", {}, 1.0, 1.0);
    // Row 0 lies outside the plate, so the well has no position.
    offPlate.location = SolutionLocation::MicrotiterPlate96Well{0, "B"};
    storeWells({offPlate}, "Row zero");
    makeWindow();
    EXPECT_EQ(coordinate(), "No position on its plate");
    clickAndWait(window->loadButton());
    const auto error = onlyError<SolutionWellError>();
    EXPECT_EQ(error.wellName(), "Row zero");
    // The error comes before any motion: no dwell, the tip still at start, and the record
    // unchanged.
    EXPECT_TRUE(sleeper->sleeps().empty());
    expectAt(world->tipPosition(), start);
    EXPECT_EQ(store->stringForKey("solutionInDispenser"), "Row zero");
}

TEST_F(SolutionWellsWindow, ASilentElectronicsPeerDuringASprayReachesTheErrorHandler) {
    const Coordinate a(60000, 60000, 15000);
    storeWells({custom("A", a, 1.0, 3.0), custom("B", {90000, 40000, 16000}, 2.0, 5.0)}, "A");
    makeWindow();
    selectRow(1);
    // The electronics stop answering before the load, so the spray that empties A is the first
    // exchange to fail.
    instrument->electronics()->goSilent();
    clickAndWait(window->loadButton());
    // The electronics turn a failed exchange into their own error, which names
    // the device to recover; it passes unchanged.
    onlyError<ElectronicsError>();
    // The tip has already reached A, where the spray was to happen, and stays there.
    expectAt(world->tipPosition(), a);
    // The failed emptying leaves A recorded as in the dispenser, in the store and in the window.
    EXPECT_EQ(store->stringForKey("solutionInDispenser"), "A");
    EXPECT_EQ(dispenserLine(), "Solution in dispenser: A");
}

} // namespace
} // namespace Dotfield::testing
