// The desktop check's judgement over recorded reports: a sound one, each
// fault put into it, a report of the program as it stood before it had one
// window, and seeded random reports of every size.

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QRect>
#include <QString>
#include <QStringList>

#include "Dotfield/tests/Desktop/DesktopJudgement.hpp"

namespace Dotfield::DesktopCheck {
namespace {

// One phase of a sound report on an X server at 1280 x 720 (a 25 pixel panel
// at the bottom), the main window maximised.
QString soundPhase(const QString& name, bool keys) {
    // Each phase describes a 1280 x 720 screen whose available area is 695 pixels high (720 minus
    // the 25 pixel panel). The main window's inside is 671 pixels high, so its top sits 24 pixels
    // down on the screen (695 - 671). Abort is at (691, 214) inside the window and at (691, 238)
    // on the screen (214 + 24). Its two unobscured strips are 10 and 12 pixels high, which
    // together cover all of its 22 rows.
    QString phase = "phase\t" + name +
                    "\n"
                    "screen\t0\t0\t1280\t695\n"
                    "window\tmain\tDotfield (simulated instrument)\t0\t0\t1280\t695\n"
                    "main\t1280\t671\n"
                    "abort\t1\t691\t214\t119\t22\t691\t238\t119\t22\n"
                    "abort-region\t691\t214\t119\t10\n"
                    "abort-region\t691\t224\t119\t12\n";
    // The observer types stray keys only when it observes the start and printing phases, so the
    // document phase is built without a keys record.
    if (keys) {
        phase += "keys\tMainWindow/ManualControlsWindowController\n";
    }
    // The position matches the one recorded with each question, so the report shows no move of the
    // positioner.
    return phase + "position\t(0, 0, 0)\n";
}

// The records follow the observer's order. The start phase comes first, then the Windows menu
// entries with the questions they raised, then the document and printing phases, the Abort
// shortcut and the end record.
QString soundReport() {
    // Performance Test's question is answered first with Enter and then with Escape. The observer
    // answers the same question text with these two keys in turn.
    return "platform\txcb\n" + soundPhase("start", true) +
           "entry\tCamera\topened\tCamera\t1\t1\tCameraView/renderView\t0\n"
           "entry\tCamera\treopened\tCamera\t1\t1\tCameraView/renderView\t0\n"
           "entry\ttwo-solutions.pattern\topened\ttwo-solutions.pattern\t1\t1\tPatternDocumentWindow/itemTable\t0\n"
           "question\t-\tBeginning system test.\tEnter\t1\t(0, 0, 0)\n"
           // Declined, the test's question closed its panel again.
           "entry\tPerformance Test\topened\t-\t0\t0\t-\t1\n"
           "question\t-\tBeginning system test.\tEscape\t1\t(0, 0, 0)\n"
           "entry\tPerformance Test\tasked again\t-\t0\t0\t-\t1\n" +
           soundPhase("document", false) + soundPhase("printing", true) +
           "abort-shortcut\tEsc\tHumidityWindowController/minHumidity\t1\t1\n"
           "end\n";
}

// The expectation fails the test when an edit's text is absent. Without it, a stale search string
// would leave the report sound and the case would test nothing.
QString replaced(QString report, const QString& from, const QString& to) {
    EXPECT_TRUE(report.contains(from)) << from.toStdString();
    return report.replace(from, to);
}

// Puts a line into the named phase, after its screen record.
QString inPhase(const QString& report, const QString& phase, const QString& line) {
    // The report is split into lines so that a record can be put at a position counted in lines.
    QStringList lines = report.split('\n');
    const qsizetype at = lines.indexOf("phase\t" + phase);
    // When the phase is missing, `at` is -1; the failure is recorded here.
    EXPECT_GE(at, 0) << phase.toStdString();
    // The line goes in at at + 2, past the phase line and the screen line that always follows it
    // in these reports.
    lines.insert(at + 2, line);
    return lines.join('\n');
}

// The match is on part of the text, so a case can name just the start of a fault sentence, such as
// "printing: 1 shown window(s)".
bool hasFault(const QStringList& faults, const QString& text) {
    for (const QString& fault : faults) {
        if (fault.contains(text)) {
            return true;
        }
    }
    return false;
}

// A sound report must give an empty list, not merely a list without some particular fault.
TEST(DesktopJudgement, ASoundReportShowsNoFault) {
    EXPECT_EQ(judgeDesktopReport(soundReport()), QStringList());
}

// The frame (-5, -5, 1290 x 705) is larger than the 1280 x 695 available area, while the inside of
// 1280 x 671 still fits on it.
TEST(DesktopJudgement, AMaximisedWindowsBordersBeyondTheScreenHideNothing) {
    // Some window managers put a maximised window's borders beyond the
    // screen's edges: its frame is larger than the available area, its inside
    // lies on it.
    const QString report =
        replaced(soundReport(), "window\tmain\tDotfield (simulated instrument)\t0\t0\t1280\t695\n",
                 "window\tmain\tDotfield (simulated instrument)\t-5\t-5\t1290\t705\n");
    EXPECT_EQ(judgeDesktopReport(report), QStringList());
}

// The inside's top is at 24, so a height of 672 reaches row 696, one pixel past the 695 pixel
// available area; the judgement tolerates that. A height of 673 reaches two pixels past, and the
// next expectation requires a fault for it.
TEST(DesktopJudgement, AnInsideRoundedToAPixelPastTheScreenOnAScaledScreenHidesNothing) {
    // At twice the scale a border of 21 device pixels puts the inside at 10.5
    // logical pixels, reported as 10 with its height rounded up.
    EXPECT_EQ(judgeDesktopReport(replaced(soundReport(), "main\t1280\t671\n", "main\t1280\t672\n")),
              QStringList());
    EXPECT_NE(judgeDesktopReport(replaced(soundReport(), "main\t1280\t671\n", "main\t1280\t673\n")),
              QStringList());
}

// `what` labels a case in failure messages, `edit` turns the sound report into a faulty one, and
// `fault` is the part of the text expected among the faults.
TEST(DesktopJudgement, EachFaultIsNamedForItsPhase) {
    struct Case {
        const char* what;
        std::function<QString(const QString&)> edit;
        const char* fault;
    };
    const Case cases[] = {
        {"a second window at start", [](const QString& r) { return inPhase(r, "start", "window\twindow\tHumidity\t0\t0\t500\t400"); },
         "start: 1 shown window(s) besides the main window and questions: Humidity"},
        {"a floating panel while printing",
         [](const QString& r) { return inPhase(r, "printing", "window\twindow\tCamera\t0\t0\t500\t400"); },
         "printing: 1 shown window(s)"},
        {"Enter on a question started a move",
         [](const QString& r) { return inPhase(r, "document", "position\t(1000, 1000, 108250)"); },
         "Enter typed on \"Beginning system test.\" moved the positioner from (0, 0, 0) to (1000, 1000, 108250)"},
        {"a key that left the question open",
         [](const QString& r) { return replaced(r, "\tEscape\t1\t", "\tEscape\t0\t"); },
         "Escape did not answer \"Beginning system test.\""},
        {"an alert in a window of its own", [](const QString& r) { return replaced(r, "end\n", "alert\tSurface found\nend\n"); },
         "a message that only tells opened a window of its own: \"Surface found\""},
        {"no main window shown",
         [](const QString& r) {
             // This removes the document phase's main window record while keeping its phase and
             // screen lines, so the phase still exists but shows no main window.
             return replaced(r, "phase\tdocument\nscreen\t0\t0\t1280\t695\nwindow\tmain\tDotfield (simulated instrument)\t0\t0\t1280\t695\n",
                             "phase\tdocument\nscreen\t0\t0\t1280\t695\n");
         },
         "document: the main window is not shown"},
        {"a main window taller than the available area",
         [](const QString& r) {
             // With the inside's top at 24, a height of 696 reaches row 720, past the available
             // area's 695 rows.
             return replaced(r, "main\t1280\t671\n", "main\t1280\t696\n");
         },
         "start: the main window's inside (1280 x 696 at (0, 24) on the screen) runs off the screen's available "
         "area (1280 x 695 at (0, 0))"},
        {"Abort hidden", [](const QString& r) { return replaced(r, "abort\t1\t", "abort\t0\t"); }, "start: Abort is not shown"},
        {"no Abort at all",
         [](const QString& r) {
             // A record with every position zeroed and the shown flag 0 must still give "not
             // shown", not a geometry fault.
             return replaced(r, "abort\t1\t691\t214\t119\t22\t691\t238\t119\t22\n", "abort\t0\t0\t0\t0\t0\t0\t0\t0\t0\n");
         },
         "start: Abort is not shown"},
        {"Abort below the main window's inside",
         [](const QString& r) {
             // Abort spans rows 214 to 235 of the inside (214 + 22), and an inside 230 pixels high
             // cuts off its last six rows.
             return replaced(r, "main\t1280\t671\n", "main\t1280\t230\n");
         },
         "start: Abort (119 x 22 at (691, 214)) is clipped by the main window's inside (1280 x 230)"},
        {"a piece of Abort obscured", [](const QString& r) { return replaced(r, "abort-region\t691\t224\t119\t12\n", ""); },
         "start: Abort is partly obscured: 1190 of its 2618 pixels can be seen"},
        {"a widget over Abort",
         [](const QString& r) { return inPhase(r, "printing", "abort-covered\t750\t225\tQDockWidget/Camera"); },
         "printing: Abort is covered at 1 of its 9 points: (750, 225) by QDockWidget/Camera"},
        {"Abort under the panel of an X desktop",
         [](const QString& r) { return replaced(r, "\t691\t238\t119\t22\n", "\t691\t690\t119\t22\n"); },
         "start: Abort (119 x 22 at (691, 690) on the screen) is off the screen's available area"},
        {"stray keys that changed a field",
         [](const QString& r) {
             // The fields are the widget's name, its text before and its text after. The expected
             // fault names the keys record's widget from the same phase.
             return inPhase(r, "start", "field-changed\tHumidityWindowController/minHumidity\t0.0\t0.073");
         },
         "start: stray keys typed to MainWindow/ManualControlsWindowController changed field "
         "HumidityWindowController/minHumidity from \"0.0\" to \"0.073\""},
        {"stray keys that changed a setting",
         [](const QString& r) { return inPhase(r, "printing", "setting-changed\tMinimumHumidity"); },
         "printing: stray keys typed to MainWindow/ManualControlsWindowController changed setting MinimumHumidity"},
        {"an entry naming no panel",
         [](const QString& r) {
             // The fields after the entry's name and the point it was tried (opened, reopened or
             // asked again) are: the panel's title, whether it was shown, whether it held the
             // keyboard, the widget with the keyboard, and whether a question was asked. A "-"
             // title with both flags 0 means no panel was found.
             return replaced(r, "entry\tCamera\topened\tCamera\t1\t1", "entry\tCamera\topened\t-\t0\t0");
         },
         "Windows > Camera (opened) shows no panel or document"},
        {"a reopened panel not shown",
         [](const QString& r) {
             // The panel still holds the keyboard but is not shown; that alone must be a fault.
             return replaced(r, "entry\tCamera\treopened\tCamera\t1\t1", "entry\tCamera\treopened\tCamera\t0\t1");
         },
         "Windows > Camera (reopened) does not show its panel"},
        {"a panel shown without the keyboard",
         [](const QString& r) {
             // The shown flag stays 1 while the keyboard flag is 0, and the widget with the
             // keyboard is a different panel, which the fault must name.
             return replaced(r, "opened\ttwo-solutions.pattern\t1\t1\tPatternDocumentWindow/itemTable\t0",
                             "opened\ttwo-solutions.pattern\t1\t0\tQDockWidget/Camera\t0");
         },
         "Windows > two-solutions.pattern (opened) leaves the keyboard on QDockWidget/Camera, not in its panel"},
        {"no Windows entries",
         [](const QString& r) {
             // This removes every entry record, opened and reopened alike, so that the menu
             // appears empty rather than partly recorded.
             QStringList lines = r.split('\n');
             lines.removeIf([](const QString& line) { return line.startsWith("entry\t"); });
             return lines.join('\n');
         },
         "the Windows menu has no entries"},
        {"Abort without a shortcut", [](const QString& r) { return replaced(r, "abort-shortcut\tEsc\t", "abort-shortcut\t-\t"); },
         "Abort has no keyboard shortcut"},
        {"a shortcut that did not stop the print",
         [](const QString& r) { return replaced(r, "minHumidity\t1\t1\n", "minHumidity\t1\t0\n"); },
         "Abort's shortcut Esc typed in HumidityWindowController/minHumidity did not stop the print"},
        {"a report cut short", [](const QString& r) { return replaced(r, "end\n", "timeout\tthe print to start\n"); },
         "the observer waited in vain for the print to start"},
        {"a report without its last phase",
         [](const QString& r) { return r.left(r.indexOf("phase\tprinting")); }, "printing: not observed"},
    };
    // Each edit is applied to a fresh sound report, so the cases do not affect one another.
    for (const Case& c : cases) {
        const QStringList faults = judgeDesktopReport(c.edit(soundReport()));
        EXPECT_TRUE(hasFault(faults, c.fault))
            << c.what << ": expected \"" << c.fault << "\" among: " << faults.join(" | ").toStdString();
    }
    // The phase with no keys record.
    QStringList lines = soundReport().split('\n');
    // The last keys record belongs to the printing phase. The document phase has none, and the
    // start phase's record comes earlier.
    lines.removeAt(lines.lastIndexOf("keys\tMainWindow/ManualControlsWindowController"));
    EXPECT_TRUE(hasFault(judgeDesktopReport(lines.join('\n')), "printing: no stray keys were typed"));
}

TEST(DesktopJudgement, AWaylandClientIsNotJudgedOnWhatItCannotKnow) {
    // Where its window stands, and a shortcut on a compositor with no
    // keyboard, which activates no window.
    QString report = replaced(soundReport(), "platform\txcb", "platform\twayland");
    // This moves Abort's on-screen top to 690, so it ends at row 712, below the available area's
    // 695 rows. On an X server this is a fault (see the case above).
    report = replaced(report, "\t691\t238\t119\t22\n", "\t691\t690\t119\t22\n");
    // The flags for an active window and a stopped print are both 0. On Wayland neither of these
    // counts against the program.
    report = replaced(report, "minHumidity\t1\t1\n", "minHumidity\t0\t0\n");
    EXPECT_EQ(judgeDesktopReport(report), QStringList());
    // Without a shortcut at all it still fails.
    EXPECT_TRUE(hasFault(judgeDesktopReport(replaced(report, "abort-shortcut\tEsc\t", "abort-shortcut\t-\t")),
                         "Abort has no keyboard shortcut"));
}

// Recorded (trimmed) from the program under jwm at 1280 x 720 while its
// windows were each a top-level window: the other windows, the Windows menu
// opening windows rather than panels (but for the test that asked first and
// closed when declined), a field of another window typed into, no shortcut
// on Abort.
TEST(DesktopJudgement, TheProgramWithManyWindowsFails) {
    // The Camera and Humidity entries record "-" as their panel. The printing phase's keys go to a
    // field in Humidity, and that field changes. The shortcut record has no key sequence.
    const QString report =
        "platform\txcb\n"
        "phase\tstart\n"
        "screen\t0\t0\t1280\t695\n"
        "window\twindow\tDispenserCalibrationController/DispenserStatePanel\t250\t350\t300\t100\n"
        "window\twindow\tHumidity\t692\t249\t588\t471\n"
        "window\tmain\tDotfield (simulated instrument)\t0\t0\t1186\t509\n"
        "window\twindow\ttwo-solutions.pattern\t215\t279\t1065\t441\n"
        "window\twindow\tCamera\t0\t0\t646\t542\n"
        "main\t1180\t480\n"
        "abort\t1\t691\t214\t119\t22\t694\t242\t119\t22\n"
        "abort-region\t691\t214\t119\t22\n"
        "keys\tMainWindow/ManualControlsWindowController\n"
        "entry\tCamera\topened\t-\t0\t0\tCameraView/renderView\t0\n"
        "entry\tHumidity\topened\t-\t0\t0\t-\t0\n"
        "question\t-\tBeginning system test.\n"
        "entry\tPerformance Test\topened\t-\t0\t0\t-\t1\n"
        "phase\tdocument\n"
        "screen\t0\t0\t1280\t695\n"
        "window\tmain\tDotfield (simulated instrument)\t0\t0\t1186\t509\n"
        "window\twindow\tHumidity\t692\t249\t588\t471\n"
        "main\t1180\t480\n"
        "abort\t1\t691\t214\t119\t22\t694\t242\t119\t22\n"
        "abort-region\t691\t214\t119\t22\n"
        "phase\tprinting\n"
        "screen\t0\t0\t1280\t695\n"
        "window\tmain\tDotfield (simulated instrument)\t0\t0\t1186\t509\n"
        "window\twindow\tHumidity\t692\t249\t588\t471\n"
        "main\t1180\t480\n"
        "abort\t1\t691\t214\t119\t22\t694\t242\t119\t22\n"
        "abort-region\t691\t214\t119\t22\n"
        "keys\tHumidityWindowController/minHumidity\n"
        "field-changed\tHumidityWindowController/minHumidity\t0.0\t0.0739-.a\n"
        "abort-shortcut\t-\t-\t0\t0\n"
        "end\n";
    // The main window's inside (1180 x 480) fits on the available area. Abort is whole and
    // unobscured. The declined Performance Test entry and the short question record must not add
    // faults.
    const QStringList faults = judgeDesktopReport(report);
    for (const char* fault :
         {"start: 4 shown window(s) besides the main window and questions: "
          "DispenserCalibrationController/DispenserStatePanel, Humidity, two-solutions.pattern, Camera",
          "document: 1 shown window(s)", "printing: 1 shown window(s)",
          "printing: stray keys typed to HumidityWindowController/minHumidity changed field",
          "Windows > Camera (opened) shows no panel", "Windows > Humidity (opened) shows no panel",
          "Abort has no keyboard shortcut"}) {
        EXPECT_TRUE(hasFault(faults, fault)) << fault << " among: " << faults.join(" | ").toStdString();
    }
    // The count pins the list to exactly the seven faults above, one sentence each. The Windows
    // menu's two failing entries count separately.
    EXPECT_EQ(faults.size(), 7) << faults.join(" | ").toStdString();
}

// Random screens and main windows, Abort anywhere inside with its unobscured
// region in random strips: sound; with one fault of each kind put in one
// phase: that fault alone, named for that phase.
TEST(DesktopJudgement, RandomReportsAreJudgedByTheirGeometry) {
    // The fixed seed makes every run draw the same 300 reports, so a failure can be reproduced.
    std::mt19937 random(90);
    // Both bounds are inclusive, as with std::uniform_int_distribution.
    const auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // This formats a rectangle as x, y, width and height separated by tabs, the order the report's
    // geometry records use.
    const auto rect = [](const QRect& r) {
        return QString("%1\t%2\t%3\t%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const QString phases[] = {"start", "document", "printing"};
    // FaultCount only bounds the draw on the last line of the loop; it is not a fault itself.
    enum Fault { None, TooLarge, Clipped, SecondWindow, Obscured, SettingChanged, FaultCount };
    for (int round = 0; round < 300; ++round) {
        // The available area starts at x 0 and up to 40 pixels down, as a panel at the top would
        // place it.
        const QRect available(0, between(0, 40), between(640, 2560), between(480, 1440));
        // The frame starts at the available area's corner and is no larger than it, so the sound
        // report never runs off the screen.
        const QRect frame(available.x(), available.y(), between(400, available.width()),
                          between(300, available.height()));
        // The inside is the frame minus a title of 0 to 40 pixels. Its height is therefore at
        // least 260, since the frame is at least 300 high.
        const int title = between(0, 40);
        const QSize inside(frame.width(), frame.height() - title);
        // The largest offsets leave room for the largest Abort (60 x 20), so Abort always lies
        // inside.
        const QRect abort(between(0, inside.width() - 60), between(0, inside.height() - 20), between(20, 60),
                          between(10, 20));
        std::vector<int> strips;
        // The last strip is cut to the rows that remain, so the strips add up to Abort's height.
        // For example, with Abort at top 5 and 10 high (bottom 14), strips drawn as 8 and then 6
        // become 8 and 2.
        for (int top = abort.top(); top <= abort.bottom(); top += strips.back()) {
            strips.push_back(std::min(between(1, 8), abort.bottom() - top + 1));
        }
        // This picks the single phase that receives the fault.
        const int faulty = between(0, 2);
        const auto report = [&](Fault fault) {
            QString text = "platform\txcb\n";
            for (int p = 0; p < 3; ++p) {
                const Fault here = p == faulty ? fault : None;
                text += "phase\t" + phases[p] + "\nscreen\t" + rect(available) + "\nwindow\tmain\tmain\t" +
                        rect(here == TooLarge ? frame.adjusted(0, 0, 0, available.height()) : frame) + "\n";
                if (here == SecondWindow) {
                    text += "window\twindow\tCamera\t0\t0\t10\t10\n";
                }
                // QRect::right() is left + width - 1, so an inside exactly right() pixels wide
                // cuts off Abort's last column.
                const QSize shownInside = here == Clipped    ? QSize(abort.right(), inside.height())
                                          : here == TooLarge ? inside + QSize(0, available.height())
                                                             : inside;
                text += QString("main\t%1\t%2\n").arg(shownInside.width()).arg(shownInside.height());
                // The screen rectangle is the window rectangle moved by the frame's corner and
                // down by the title, as the sound report's 214 + 24 = 238 shows.
                text += "abort\t1\t" + rect(abort) + "\t" + rect(abort.translated(frame.topLeft() + QPoint(0, title))) +
                        "\n";
                int top = abort.top();
                for (const int height : strips) {
                    // Obscured drops Abort's first strip, which leaves part of it uncovered by any
                    // region.
                    if (here != Obscured || top != abort.top()) {
                        text += "abort-region\t" + rect(QRect(abort.left(), top, abort.width(), height)) + "\n";
                    }
                    top += height;
                }
                // Phase 1 is the document phase, which has no stray keys, just as in the sound
                // report.
                if (p != 1) {
                    text += "keys\t-\n";
                    if (here == SettingChanged) {
                        text += "setting-changed\tRelayClosesBelow\n";
                    }
                }
            }
            return text + "entry\tCamera\topened\tCamera\t1\t1\tx\t0\nabort-shortcut\tEsc\tx\t1\t1\nend\n";
        };
        // The report with no fault must be sound before any fault is put in, so a failure below is
        // due to the fault alone.
        ASSERT_EQ(judgeDesktopReport(report(None)), QStringList()) << report(None).toStdString();
        // The draw is over TooLarge through SettingChanged, never None.
        const auto fault = static_cast<Fault>(between(TooLarge, FaultCount - 1));
        // A setting change can only follow stray keys, and the document phase types none.
        if (fault == SettingChanged && faulty == 1) {
            continue; // no keys are typed with the document open
        }
        const QStringList faults = judgeDesktopReport(report(fault));
        // Each fault must give exactly one sentence, with no second fault following from it.
        ASSERT_EQ(faults.size(), 1) << "fault " << fault << ": " << faults.join(" | ").toStdString() << "\n"
                                    << report(fault).toStdString();
        EXPECT_TRUE(faults[0].startsWith(phases[faulty] + ":")) << faults[0].toStdString();
    }
}

} // namespace
} // namespace Dotfield::DesktopCheck
