// The desktop check's judgement over recorded readings, without a display: a
// desktop that never settles and a window that takes the keyboard for a
// moment fail it, a sound and settled desktop passes.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dotfield/tests/Desktop/DesktopWatch.hpp"
#include "Dotfield/tests/Desktop/KeyboardWatch.hpp"

namespace Dotfield::DesktopCheck {
namespace {

constexpr double readingInterval = 0.05;

// The main window at the top left, the camera beside it, the humidity window
// below it, on a 1920 x 1080 screen, the main window with the keyboard.
Desktop soundDesktop() {
    Desktop desktop;
    desktop.screen = QRect(0, 0, 1920, 1080);
    desktop.frames = {
        {1, "Dotfield (simulated instrument)", QRect(0, 0, 1182, 510), QSize(1180, 480), QSize(900, 400)},
        {2, "Camera", QRect(1190, 0, 642, 539), QSize(640, 509), QSize(320, 240)},
        {3, "Humidity", QRect(0, 520, 608, 468), QSize(606, 438), QSize(400, 300)},
    };
    desktop.keyboard = {1, "Dotfield (simulated instrument)", true};
    return desktop;
}

Expectations expectations() {
    return {.expected = {"Camera", "Humidity"}, .mainWindow = "Dotfield (", .mayOverlap = {},
            .settleSeconds = 1.0};
}

bool mentions(const std::vector<std::string>& faults, const std::string& phrase) {
    for (const std::string& fault : faults) {
        if (fault.find(phrase) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string joined(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& fault : faults) {
        text += fault + "\n";
    }
    return text;
}

TEST(DesktopWatch, ASoundDesktopThatStaysStillPassesOnceSettled) {
    DesktopWatch watch(expectations());
    watch.observe(0.0, soundDesktop());
    EXPECT_FALSE(watch.settledAndSound()) << "not yet still for the settling time";
    for (int reading = 1; reading <= 22; ++reading) {
        watch.observe(reading * readingInterval, soundDesktop());
    }
    EXPECT_TRUE(watch.settledAndSound());
    EXPECT_TRUE(watch.verdict().empty()) << joined(watch.verdict());
}

TEST(DesktopWatch, EachFaultOfOneReadingIsNamed) {
    struct Case {
        const char* name;
        void (*change)(Desktop&);
        std::vector<std::string> mayOverlap;
        const char* fault;
    };
    const Case cases[] = {
        {"a window missing", [](Desktop& d) { d.frames.pop_back(); }, {}, "no window titled \"Humidity\""},
        {"a frame past the screen's edge", [](Desktop& d) { d.frames[1].frame.moveLeft(1400); }, {},
         "is not wholly on the screen"},
        {"a window over the main window", [](Desktop& d) { d.frames[2].frame.moveTop(400); }, {},
         "\"Dotfield (simulated instrument)\" and \"Humidity\" overlap"},
        {"the main window is never allowed to be covered",
         [](Desktop& d) { d.frames[2].frame.moveTop(400); }, {"Dotfield (", "Humidity"}, "overlap"},
        {"two windows over each other", [](Desktop& d) { d.frames[2].frame.moveTo(1190, 500); }, {},
         "\"Camera\" and \"Humidity\" overlap"},
        {"a window smaller than its minimum", [](Desktop& d) { d.frames[2].inside = QSize(606, 250); }, {},
         "\"Humidity\" is 606x250, smaller than its minimum 400x300"},
        {"the keyboard with another window of the program",
         [](Desktop& d) { d.keyboard = {3, "Humidity", true}; }, {}, "the keyboard is with \"Humidity\""},
        {"the keyboard with no window of the program", [](Desktop& d) { d.keyboard = {}; }, {},
         "the keyboard is with no window of the program"},
    };
    for (const Case& c : cases) {
        Desktop desktop = soundDesktop();
        c.change(desktop);
        Expectations expected = expectations();
        expected.mayOverlap = c.mayOverlap;
        const auto faults = faultsOf(desktop, expected);
        EXPECT_TRUE(mentions(faults, c.fault)) << c.name << ":\n" << joined(faults);
    }
    // A window allowed to overlap others may, where the screen is short of
    // room: over another such window or over any other but the main window.
    Desktop crowded = soundDesktop();
    crowded.frames[2].frame.moveTo(1190, 500);
    crowded.frames.push_back({5, "two-solutions.pattern", QRect(1190, 700, 600, 300), QSize(598, 270), QSize()});
    Expectations allowing = expectations();
    allowing.mayOverlap = {"Humidity"};
    EXPECT_TRUE(faultsOf(crowded, allowing).empty()) << joined(faultsOf(crowded, allowing));
}

// Where the screen is short of room a window may stand behind the main window,
// stacked under it, never over it; the window manager's stacking decides.
TEST(DesktopWatch, AWindowMayStandBehindTheMainWindowOnlyUnderItAndWhereAllowed) {
    struct Case {
        bool allowed;
        int mainStacking;
        int humidityStacking;
        bool fault;
    };
    const Case cases[] = {
        {true, 2, 1, false}, // allowed and under it
        {true, 1, 2, true},  // over the main window
        {true, -1, 1, true}, // stacking not told: taken as over it
        {true, 2, -1, true},
        {false, 2, 1, true}, // under it, but not allowed on this screen
    };
    for (const Case& c : cases) {
        Desktop desktop = soundDesktop();
        desktop.frames[2].frame.moveTop(400);
        desktop.frames[0].stacking = c.mainStacking;
        desktop.frames[2].stacking = c.humidityStacking;
        Expectations expected = expectations();
        expected.mayStandBehindMain = c.allowed;
        const auto faults = faultsOf(desktop, expected);
        EXPECT_EQ(mentions(faults, "\"Dotfield (simulated instrument)\" and \"Humidity\" overlap"), c.fault)
            << "allowed " << c.allowed << ", main at " << c.mainStacking << ", Humidity at "
            << c.humidityStacking << ":\n"
            << joined(faults);
    }
}

// The case that passed before: a window that moved every 0.2 s for the whole
// deadline, each reading sound in itself.
TEST(DesktopWatch, ADesktopThatNeverSettlesFailsAtTheDeadline) {
    DesktopWatch watch(expectations());
    for (int reading = 0; reading * readingInterval <= 60.0; ++reading) {
        Desktop desktop = soundDesktop();
        desktop.frames[1].frame.moveTop((reading / 4) % 2 * 10);
        watch.observe(reading * readingInterval, desktop);
        ASSERT_FALSE(watch.settledAndSound()) << "at reading " << reading;
    }
    EXPECT_TRUE(mentions(watch.verdict(), "had not settled by the deadline")) << joined(watch.verdict());
}

// Over random runs (a window that moves at random readings, then stays
// still), the run ends settled exactly when the last change lies at least
// the settling time before the last reading.
TEST(DesktopWatch, SettledExactlyWhenStillForTheSettlingTime) {
    std::mt19937 random(20261213);
    for (int run = 0; run < 300; ++run) {
        const int readings = std::uniform_int_distribution<int>(1, 200)(random);
        const double moveChance = std::uniform_real_distribution<double>(0.0, 0.5)(random);
        // A settling time no reading time falls on.
        Expectations expected = expectations();
        expected.settleSeconds = 1.01;
        DesktopWatch watch(expected);
        Desktop desktop = soundDesktop();
        double lastChange = 0.0;
        for (int reading = 0; reading < readings; ++reading) {
            const double at = reading * readingInterval;
            if (reading > 0 && std::bernoulli_distribution(moveChance)(random)) {
                desktop.frames[1].frame.translate(0, desktop.frames[1].frame.top() == 0 ? 5 : -5);
                lastChange = at;
            }
            watch.observe(at, desktop);
        }
        const double stillFor = (readings - 1) * readingInterval - lastChange;
        const bool settled = stillFor >= expected.settleSeconds;
        EXPECT_EQ(watch.settledAndSound(), settled) << "run " << run << ", still for " << stillFor << " s";
        EXPECT_EQ(watch.verdict().empty(), settled) << "run " << run << ":\n" << joined(watch.verdict());
    }
}

TEST(DesktopWatch, APhaseWaitingForItsConditionDoesNotPassAndSaysWhy) {
    DesktopWatch watch(expectations());
    for (int reading = 0; reading <= 40; ++reading) {
        watch.observe(reading * readingInterval, soundDesktop(), "printing is missing: the program is not printing");
    }
    EXPECT_FALSE(watch.settledAndSound());
    EXPECT_TRUE(mentions(watch.verdict(), "the program is not printing")) << joined(watch.verdict());
}

TEST(KeyboardWatch, AWindowOfTheProgramOtherThanTheMainWindowMustNeverHoldTheKeyboard) {
    struct Case {
        const char* name;
        KeyboardHolder holder;
        bool fault;
    };
    const Case cases[] = {
        {"the main window", {1, "Dotfield (simulated instrument)", true}, false},
        {"no window (the window manager's, the root)", {}, false},
        {"another program's window", {9, "xmessage", false}, false},
        {"a state panel", {4, "Dotfield", true}, true},
        {"the humidity window", {3, "Humidity", true}, true},
    };
    for (const Case& c : cases) {
        KeyboardWatch watch("Dotfield (");
        // The main window has the keyboard all along but for one reading.
        for (int reading = 0; reading < 600; ++reading) {
            watch.observe(reading * readingInterval,
                          reading == 300 ? c.holder : KeyboardHolder{1, "Dotfield (simulated instrument)", true});
        }
        const auto faults = watch.verdict();
        EXPECT_EQ(!faults.empty(), c.fault) << c.name << ":\n" << joined(faults);
        if (c.fault) {
            EXPECT_TRUE(mentions(faults, "\"" + c.holder.title + "\" took the keyboard, first at 15.0 s"))
                << joined(faults);
        }
    }
}

// Over random runs in which windows of the program take the keyboard for
// random stretches (or never), the watch names exactly those that did.
TEST(KeyboardWatch, NamesExactlyTheWindowsThatTookTheKeyboard) {
    std::mt19937 random(1366768);
    const std::vector<KeyboardHolder> others{{3, "Humidity", true}, {2, "Camera", true}, {4, "Dotfield", true}};
    for (int run = 0; run < 300; ++run) {
        KeyboardWatch watch("Dotfield (");
        std::vector<bool> took(others.size(), false);
        const double takeChance = std::uniform_real_distribution<double>(0.0, 0.01)(random);
        for (int reading = 0; reading < 400; ++reading) {
            KeyboardHolder holder{1, "Dotfield (simulated instrument)", true};
            if (std::bernoulli_distribution(takeChance)(random)) {
                const auto which = std::uniform_int_distribution<std::size_t>(0, others.size() - 1)(random);
                holder = others[which];
                took[which] = true;
            }
            watch.observe(reading * readingInterval, holder);
        }
        const auto faults = watch.verdict();
        std::size_t takers = 0;
        for (std::size_t i = 0; i < others.size(); ++i) {
            EXPECT_EQ(mentions(faults, "\"" + others[i].title + "\" took the keyboard"), took[i]) << "run " << run;
            takers += took[i] ? 1 : 0;
        }
        EXPECT_EQ(faults.size(), takers) << "run " << run;
    }
}

} // namespace
} // namespace Dotfield::DesktopCheck
