// The preferences window's speeds, safety values and panes through its
// widgets, offscreen, on the simulated instrument.

#include <ostream>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "Dotfield/Instrument/Errors/RoboticsError.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"
#include "Dotfield/Robotics/RobotConnection.hpp"
#include "Dotfield/tests/Application/UI/PreferencesWindowFixture.hpp"
#include "Zovudidova/NumberText.hpp"

namespace Dotfield::testing {
namespace {

using Command = Simulators::SimulatedSmartMotorBus::Command;
using VeltranePatterns::Coordinate;

// One fixture per model, differing only in the model name given to the shared fixture.
struct IIbPreferences : PreferencesWindowFixture {
    IIbPreferences() : PreferencesWindowFixture("IIb") {}
};
struct IIaPreferences : PreferencesWindowFixture {
    IIaPreferences() : PreferencesWindowFixture("IIa") {}
};
struct ProtoPreferences : PreferencesWindowFixture {
    ProtoPreferences() : PreferencesWindowFixture("Proto") {}
};
struct DesktopPreferences : PreferencesWindowFixture {
    DesktopPreferences() : PreferencesWindowFixture("Desktop") {}
};

void clickItem(PreferencesWindowController& window, int tag) {
    // Clicks the button Qt made on the toolbar for the action with that tag.
    QTest::mouseClick(window.preferencesToolbar()->widgetForAction(window.toolbarItem(tag)), Qt::LeftButton);
}

TEST_F(IIbPreferences, AManualSpeedIsStoredAsAWholeTripleAndSentToItsAxisAPrintingSpeedIsOnlyStored) {
    // The defaults shown before anything is typed.
    EXPECT_EQ(field("manualSpeedY").text(), "100000");
    EXPECT_EQ(field("patternPrintingSpeedZ").text(), "10000");
    type("manualSpeedY", "2500");
    waitForRobotQueue();
    // The whole triple is stored, though only Y changed.
    EXPECT_EQ(store->axisValues("manualMovementVelocity", true), (AxisValues{100000, 2500, 100000}));
    // With the IIb's 3.2768 register units per µm/s given below, 2500 µm/s becomes 2500 × 3.2768 =
    // 8192. The Y motor is motor 1 on this bus.
    EXPECT_EQ(robot->manualPositioningVelocities(), (AxisValues{100000, 2500, 100000}));
    // 2500 in the IIb's velocity units, to the Y motor alone.
    EXPECT_EQ(bus->transcript(), (std::vector<Command>{{1, "VT", 8192}}));

    // Cleared so the checks below see only what the second round of entries sends.
    bus->clearTranscript();
    type("patternPrintingSpeedY", "2500");
    type("manualAccelerationZ", "50000");
    waitForRobotQueue();
    EXPECT_EQ(store->axisValues("automatedMovementVelocity", true), (AxisValues{1000, 2500, 10000}));
    EXPECT_EQ(robot->patternPrintingVelocities(), (AxisValues{1000, 2500, 10000}));
    EXPECT_EQ(store->axisValues("manualMovementAcceleration", true), (AxisValues{100000, 100000, 50000}));
    const auto sent = bus->transcript();
    // Without this check, an empty transcript would pass the loop below.
    ASSERT_FALSE(sent.empty());
    for (const Command& command : sent) {
        // Motor 2 is Z, the axis of the acceleration typed; the printing speed for Y must send
        // nothing.
        EXPECT_EQ(command.motor, 2) << command.command << " only the acceleration goes out";
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(IIbPreferences, RefusedEntriesAreMarkedWithTheReasonShowTheValueInForceAndChangeNothing) {
    struct Case {
        const char* field;
        const char* text;
        const char* shown;
        const char* reason;
        // The field as the window names it with the reason.
        const char* named;
    };
    // For each case, shown is the value in force that the field shows again after the refusal, and
    // reason is the field's own refusal text. inf, nan, an overflowing 1e999 and a number followed
    // by a unit are all treated as not a number.
    const Case cases[] = {
        {"manualSpeedY", "abc", "100000", "Not a number: \u201cabc\u201d", "Manual speed Y"},
        {"manualSpeedY", "", "100000", "Enter a number", "Manual speed Y"},
        {"manualSpeedY", "0", "100000", "Must be more than 0 µm/s", "Manual speed Y"},
        {"manualSpeedY", "-5", "100000", "Must be more than 0 µm/s", "Manual speed Y"},
        {"manualAccelerationX", "inf", "100000", "Not a number: \u201cinf\u201d", "Manual acceleration X"},
        {"patternPrintingSpeedX", "nan", "1000", "Not a number: \u201cnan\u201d", "Printing speed X"},
        {"patternPrintingAccelerationZ", "1e999", "100000", "Not a number: \u201c1e999\u201d",
         "Printing acceleration Z"},
        {"manualSpeedZ", "12 µm/s", "100000", "Not a number: \u201c12 µm/s\u201d", "Manual speed Z"},
        {"printingRetractionDistance", "-1", "200", "Must be at least 0 µm", "Pattern pickup distance"},
        {"printingRetractionDistance", "x", "200", "Not a number: \u201cx\u201d", "Pattern pickup distance"},
        {"safePickupHeight", "abc", "60000", "Not a number: \u201cabc\u201d", "Safe pickup height"},
    };
    for (const Case& entry : cases) {
        type(entry.field, entry.text);
        waitForRobotQueue();
        // The window's fields are NumberFields, which carry the refusal text.
        const auto& shown = static_cast<const NumberField&>(field(entry.field));
        EXPECT_EQ(shown.text(), entry.shown) << entry.field << " " << entry.text;
        EXPECT_TRUE(isMarkedRefused(shown)) << entry.field << " " << entry.text;
        EXPECT_EQ(shown.refusal(), QString::fromUtf8(entry.reason)) << entry.field << " " << entry.text;
        // The reason is in the window too, under the field's pane, not only in its tooltip.
        const QLabel* reason = refusalReason(entry.field);
        ASSERT_NE(reason, nullptr) << entry.field;
        // isHidden only checks the label's own flag, so it holds for fields on panes that are not
        // shown.
        EXPECT_FALSE(reason->isHidden());
        EXPECT_EQ(reason->text(), QString::fromUtf8(entry.named) + ": " + QString::fromUtf8(entry.reason))
            << entry.field << " " << entry.text;
    }
    // isVisible also needs every ancestor shown, so it can only hold here because the speeds pane
    // is the one displayed.
    EXPECT_TRUE(refusalReason("manualSpeedY")->isVisible()) << "the pane shown says why";
    // Not one of the refused entries may reach the store under its per-axis or plain key.
    for (const char* key : {"manualMovementVelocityForY", "manualMovementAccelerationForX",
                            "automatedMovementVelocityForX", "automatedMovementAccelerationForZ",
                            "manualMovementVelocityForZ", "patternPickupDistance", "safePickupHeight"}) {
        EXPECT_FALSE(store->object(key).has_value()) << key;
    }
    // The robot keeps its defaults, and the bus received nothing for any refused entry.
    EXPECT_EQ(robot->manualPositioningVelocities(), (AxisValues{100000, 100000, 100000}));
    EXPECT_EQ(robot->patternPickupDistance(), 200.0);
    EXPECT_TRUE(bus->transcript().empty());

    // Typing again takes the mark away; an accepted entry leaves none.
    type("manualSpeedY", "2500");
    // An accepted entry clears the mark, the tooltip and the pane's reason label together.
    EXPECT_FALSE(isMarkedRefused(field("manualSpeedY")));
    EXPECT_EQ(field("manualSpeedY").toolTip(), "");
    EXPECT_EQ(refusalReason("manualSpeedY")->text(), "");

    // Every field shows its unit.
    const std::pair<const char*, const char*> units[] = {{"manualSpeedX", "µm/s"},
                                                         {"patternPrintingAccelerationY", "µm/s²"},
                                                         {"printingRetractionDistance", "µm"},
                                                         {"safePickupHeight", "µm"}};
    for (const auto& [name, unit] : units) {
        // The unit appears inside the field, separate from its text.
        EXPECT_EQ(unitShownInField(field(name)), QString::fromUtf8(unit)) << name;
    }
}

// The largest speed or acceleration each model's controller takes, worked
// out by hand from its settings: a signed 32-bit number of the IIa's and
// IIb's register units (3.2212 and 3.2768 per µm/s, 0.000791 and 0.0004096
// per µm/s²), of the Desktop's µm/s and thirds of a µm/s², and of the
// Proto's counts per second (0.78125 µm per count on X and Y, 0.15625 on Z).
struct SpeedLimitCase {
    const char* model;
    const char* field;
    // The limit is in µm/s for speeds and µm/s² for accelerations.
    double largest;
    // The exact refusal text expected for a value one above the limit.
    const char* refusal;
};

// gtest prints the parameter with this in test names and failures, instead of dumping its bytes.
void PrintTo(const SpeedLimitCase& limit, std::ostream* out) {
    *out << limit.model << " " << limit.field;
}

class SpeedLimits : public PreferencesWindowFixture, public ::testing::WithParamInterface<SpeedLimitCase> {
  protected:
    // gtest lets a value-parameterized fixture read GetParam in its constructor, so the model
    // comes from the case.
    SpeedLimits() : PreferencesWindowFixture(GetParam().model) {}

    // Runs the work on the robot's queue and waits for it; answers its error.
    std::exception_ptr onRobotQueue(const std::function<void()>& work) {
        std::exception_ptr failure;
        bool done = false;
        // The locals are captured by reference, which is why this waits until the posted flag is
        // set before returning.
        robot->runOnRoboticsQueue([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            // The flag is posted to the main queue after the work, so done also covers the case
            // where the work threw.
            MainQueue::main().async([&done] { done = true; });
        });
        EXPECT_TRUE(waitUntil([&done] { return done; }));
        return failure;
    }
};

TEST_P(SpeedLimits, TheLargestValueMovesThePositionerAndOneMoreIsRefusedNamingTheLimit) {
    const SpeedLimitCase& limit = GetParam();
    // No bus means the Proto or the Desktop, which the fixture left unconnected.
    if (!bus) {
        // The IIa and IIb are connected by the fixture; the others here.
        const std::exception_ptr connection = onRobotQueue([this] {
            try {
                initializeConnectionToRobot(*robot, instrument->opener());
            } catch (const RoboticsError& error) {
                if (error.kind() != RoboticsError::Kind::needsToHome) {
                    throw;
                }
                // A robot that needs homing is given its home position as the current one, so the
                // move below can run.
                robot->setCurrentCoordinate(robot->home());
            }
        });
        ASSERT_FALSE(connection);
    }
    // The limit is formatted with no decimals to match how the field shows whole values.
    const auto largest = QString::fromStdString(Zovudidova::formatFixed(limit.largest, 0));
    type(limit.field, largest);
    waitForRobotQueue();
    // The field shows the value once the robot took it on its queue.
    EXPECT_FALSE(isMarkedRefused(field(limit.field)))
        << static_cast<NumberField&>(field(limit.field)).refusal().toStdString();
    EXPECT_EQ(field(limit.field).text(), largest);

    // To the middle of the travel with the manual speeds in force.
    const Coordinate target = (robot->minimumMotorPosition() + robot->maximumMotorPosition()) * 0.5;
    Coordinate reached;
    EXPECT_FALSE(onRobotQueue([this, target, &reached] {
        robot->useManualPositioningMovementParameters();
        robot->moveToPosition(target);
        reached = robot->readCurrentPosition();
    })) << "the move at the largest value ended in an error";
    // Within 5 µm of the target on each axis counts as reached.
    EXPECT_NEAR(reached.x, target.x, 5.0);
    EXPECT_NEAR(reached.y, target.y, 5.0);
    EXPECT_NEAR(reached.z, target.z, 5.0);

    // One above the largest value must be refused, not clamped.
    type(limit.field, QString::fromStdString(Zovudidova::formatFixed(limit.largest + 1.0, 0)));
    waitForRobotQueue();
    const auto& refused = static_cast<const NumberField&>(field(limit.field));
    EXPECT_TRUE(isMarkedRefused(refused));
    EXPECT_EQ(refused.refusal(), QString::fromUtf8(limit.refusal));
    // The field goes back to the largest value, which stays in force.
    EXPECT_EQ(refused.text(), largest) << "the value in force stays";
    EXPECT_TRUE(errors().empty());
}

// Worked limits: for the IIb speed, 2147483647 / 3.2768 = 655359999.7, floored to 655359999. For
// the Proto Y speed, 2147483647 × 0.78125 = 1677721599.2, giving 1677721599. For the Desktop
// acceleration, 2147483647 / 3 = 715827882.3, giving 715827882.
INSTANTIATE_TEST_SUITE_P(
    EachModel, SpeedLimits,
    ::testing::Values(
        SpeedLimitCase{"IIa", "manualSpeedX", 666671938, "Must be at most 666671938 µm/s"},
        SpeedLimitCase{"IIa", "manualAccelerationZ", 2714897151706, "Must be at most 2714897151706 µm/s²"},
        SpeedLimitCase{"IIb", "manualSpeedY", 655359999, "Must be at most 655359999 µm/s"},
        SpeedLimitCase{"IIb", "manualAccelerationX", 5242879997558, "Must be at most 5242879997558 µm/s²"},
        SpeedLimitCase{"Desktop", "manualSpeedX", 300000, "Must be at most 300000 µm/s"},
        SpeedLimitCase{"Desktop", "manualAccelerationY", 715827882, "Must be at most 715827882 µm/s²"},
        SpeedLimitCase{"Proto", "manualSpeedY", 1677721599, "Must be at most 1677721599 µm/s"},
        SpeedLimitCase{"Proto", "manualSpeedZ", 335544319, "Must be at most 335544319 µm/s"}),
    [](const ::testing::TestParamInfo<SpeedLimitCase>& test) {
        // Names each instance after model and field, for example IIb_manualSpeedY.
        return std::string(test.param.model) + "_" + test.param.field;
    });

TEST_F(IIbPreferences, AFailingSpeedCommandReachesTheErrorHandlerOnceAndTheValueStays) {
    // With the serial port gone, the velocity command for X fails on the robot queue.
    robot->disconnectFromSerialPort();
    type("manualSpeedX", "3000");
    waitForRobotQueue();
    // The failure reaches the handler once, yet the robot's velocity and the store both keep 3000.
    EXPECT_EQ(errors().size(), 1U);
    EXPECT_EQ(robot->manualPositioningVelocities().x, 3000.0);
    EXPECT_EQ(store->doubleForKey("manualMovementVelocityForX"), 3000.0);
}

TEST_F(IIbPreferences, PickupDistanceAndTheSwitchesAreStored) {
    // Switches to the safety pane so its widgets are shown and take the clicks.
    clickItem(*window, PreferencesWindowController::safetyValuesTag);
    // 0 is allowed, since the distance only has to be at least 0 µm.
    type("printingRetractionDistance", "0");
    EXPECT_EQ(store->doubleForKey("patternPickupDistance"), 0.0);
    type("printingRetractionDistance", "350.5");
    EXPECT_EQ(robot->patternPickupDistance(), 350.5);
    EXPECT_EQ(store->doubleForKey("patternPickupDistance"), 350.5);

    auto* slower = window->findChild<QCheckBox*>("useSlowerApproach");
    auto* reset = window->findChild<QCheckBox*>("resetSavedPositionHeight");
    ASSERT_TRUE(slower && reset);
    EXPECT_FALSE(slower->isChecked());
    QTest::mouseClick(slower, Qt::LeftButton);
    EXPECT_TRUE(robot->shouldUseSlowApproachDuringSurfaceFinding());
    EXPECT_EQ(store->boolForKey("shouldSlowSurfaceApproach"), true);
    // Two clicks toggle the box and back, and the result in both robot and store must be false.
    QTest::mouseClick(reset, Qt::LeftButton);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_FALSE(robot->shouldResetSavedHeightsOnDispenserDisconnection());
    EXPECT_EQ(store->boolForKey("shouldResetSavedPositionHeightsOnNewDispenserConnection"), false);
    // More than 50 dark pixels means the pane actually drew its text.
    EXPECT_GT(saveScreenshot("PreferencesWindowController-safety", *window->safetyValuesView()), 50);
}

TEST_F(IIaPreferences, ASafeHeightBelowTheModelsDefaultIsRaisedAndShownAsStored) {
    // 5000 is below the IIa's default of 30000, so 30000 is used, stored and shown.
    type("safePickupHeight", "5000");
    EXPECT_EQ(robot->safePickupHeight(), 30000.0);
    EXPECT_EQ(store->doubleForKey("safePickupHeight"), 30000.0);
    EXPECT_EQ(field("safePickupHeight").text(), "30000");
    // The store keeps 45000.5 exactly, while the field rounds it to the whole number 45001.
    type("safePickupHeight", "45000.5");
    EXPECT_EQ(store->doubleForKey("safePickupHeight"), 45000.5);
    EXPECT_EQ(field("safePickupHeight").text(), "45001");
}

TEST_F(ProtoPreferences, TheCurrentPositionBelowTheDefaultStoresAndShowsTheDefault) {
    // A Z of 250.6 lies below the Proto's default of 40000, so the default is taken.
    robot->setCurrentCoordinate({1000, 2000, 250.6});
    ASSERT_TRUE(window->useCurrentPositionButton()->isEnabled());
    QTest::mouseClick(window->useCurrentPositionButton(), Qt::LeftButton);
    EXPECT_EQ(robot->safePickupHeight(), 40000.0);
    EXPECT_EQ(store->doubleForKey("safePickupHeight"), 40000.0);
    EXPECT_EQ(field("safePickupHeight").text(), "40000");
    // 52000.5 is above the default, so it is stored as is and shown rounded to 52001.
    robot->setCurrentCoordinate({1000, 2000, 52000.5});
    QTest::mouseClick(window->useCurrentPositionButton(), Qt::LeftButton);
    EXPECT_EQ(store->doubleForKey("safePickupHeight"), 52000.5);
    EXPECT_EQ(field("safePickupHeight").text(), "52001");
}

TEST_F(IIbPreferences, TheToolbarSwitchesPanesKeepingTheTopEdgeAndNamingThePane) {
    EXPECT_EQ(window->previouslyDisplayedView(), window->motorSpeedsView());
    EXPECT_TRUE(window->toolbarItem(PreferencesWindowController::motorSpeedsTag)->isChecked());
    EXPECT_EQ(window->toolbarItem(PreferencesWindowController::motorSpeedsTag)->objectName(), "MotorSpeeds");
    EXPECT_GT(saveScreenshot("PreferencesWindowController-speeds", *window->motorSpeedsView()), 50);

    // The speeds pane's frame is the reference for the top edge and the height.
    const QRect speeds = window->frameGeometry();
    clickItem(*window, PreferencesWindowController::motorCalibrationTag);
    EXPECT_EQ(window->previouslyDisplayedView(), window->motorCalibrationValuesDIIView());
    EXPECT_TRUE(window->motorCalibrationValuesDIIView()->isVisible());
    EXPECT_FALSE(window->motorSpeedsView()->isVisible());
    EXPECT_EQ(window->windowTitle(), "Motor Calibration");
    const QRect calibration = window->frameGeometry();
    // The window grows downward for the taller calibration pane, keeping its top edge.
    EXPECT_EQ(calibration.top(), speeds.top());
    EXPECT_GT(calibration.height(), speeds.height());
    EXPECT_GE(window->height(), window->motorCalibrationValuesDIIView()->height());

    clickItem(*window, PreferencesWindowController::safetyValuesTag);
    EXPECT_EQ(window->windowTitle(), "Safety Values");
    EXPECT_EQ(window->previouslyDisplayedView(), window->safetyValuesView());
    EXPECT_EQ(window->frameGeometry().top(), speeds.top());
    // The safety pane shrinks the window again, with the top still in place.
    EXPECT_LT(window->frameGeometry().height(), calibration.height());
}

TEST_F(ProtoPreferences, TheProtoShowsItsGainsUnderTheCascadingCaptions) {
    clickItem(*window, PreferencesWindowController::motorCalibrationTag);
    EXPECT_EQ(window->previouslyDisplayedView(), window->motorCalibrationValuesDIIView());
    // On the Proto, the labels named for other terms carry the cascading gain captions.
    EXPECT_EQ(window->findChild<QLabel*>("integralLimitTextLabel")->text(), "Proportional gain (cascading):");
    EXPECT_EQ(window->findChild<QLabel*>("velocityFeedforwardTextLabel")->text(),
              "Integral gain (cascading):");
    EXPECT_EQ(window->findChild<QLabel*>("accelerationFeedforwardTextLabel")->text(),
              "Derivative gain (cascading):");
    // Default Y gains for the Proto, read from the fields under those captions.
    EXPECT_EQ(field("proportionalGainY").text(), "400");
    EXPECT_EQ(field("integralLimitY").text(), "200");
    EXPECT_GT(saveScreenshot("PreferencesWindowController-proto", *window->motorCalibrationValuesDIIView()),
              50);
}

TEST_F(DesktopPreferences, TheDesktopShowsItsBacklash) {
    clickItem(*window, PreferencesWindowController::motorCalibrationTag);
    // The Desktop gets its own calibration pane, not the one the other models use.
    EXPECT_EQ(window->previouslyDisplayedView(), window->motorCalibrationValuesDesktopView());
    // The backlash for X starts at 0.
    EXPECT_EQ(field("backlashInX").text(), "0");
    EXPECT_GT(
        saveScreenshot("PreferencesWindowController-desktop", *window->motorCalibrationValuesDesktopView()),
        50);
}

} // namespace
} // namespace Dotfield::testing
