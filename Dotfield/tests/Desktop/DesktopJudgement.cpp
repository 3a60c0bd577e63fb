/*
 * Turns a desktop check's report, one tab-separated record per line, into a list of fault
 * sentences. judgeDesktopReport reads the lines once, in order. A phase record opens a new Phase,
 * and the screen, window, Abort and key records after it fill that phase. Question, position,
 * Windows menu entry and shortcut records are gathered beside the phases. Faults found while
 * reading come first. Then come a report without its end record, missing start, document or
 * printing phases, each phase's faults (judgePhase, plus judgeKeys for start and printing), each
 * entry, and the Abort shortcut. An empty list means the report shows no fault.
 */
#include "Dotfield/tests/Desktop/DesktopJudgement.hpp"

#include <optional>
#include <vector>

#include <QRect>
#include <QSize>

#include "Dotfield/tests/Desktop/DesktopReport.hpp"

namespace Dotfield::DesktopCheck {

namespace {

using Fields = QStringList;

// What one phase's records tell.
struct Phase {
    QString name;
    // The screen's available area from the phase's screen record; it stays an empty QRect when the
    // phase has none.
    QRect available;
    QStringList otherWindows;
    // Stays empty when the phase has no main window record, which judgePhase reports as the main
    // window not shown.
    std::optional<QRect> mainFrame;
    QSize inside;
    // abortRecorded tells whether an abort record came at all, and abortShown whether its flag was
    // "1". Abort's rectangles count only when both hold.
    bool abortRecorded = false;
    bool abortShown = false;
    // Abort in the main window's inside coordinates; abortOnScreen below is the same button in
    // screen coordinates.
    QRect abort;
    QRect abortOnScreen;
    // Sum of the abortRegion pieces clipped to Abort, compared with Abort's whole area.
    qint64 unobscuredArea = 0;
    QStringList covered;
    // Stays empty when the phase has no keys record, which judgeKeys reports as a fault.
    std::optional<QString> keysTarget;
    QStringList changed;
};

// Reads four fields from first as x, y, width, height. For example, fields "abort", "1", "10",
// "20", "80", "30" with first 2 give 80 x 30 at (10, 20). Fewer than four fields give a null,
// empty QRect.
QRect rectAt(const Fields& fields, qsizetype first) {
    if (fields.size() < first + 4) {
        return {};
    }
    return {fields[first].toInt(), fields[first + 1].toInt(), fields[first + 2].toInt(), fields[first + 3].toInt()};
}

QString rectText(const QRect& rect) {
    return QStringLiteral("%1 x %2 at (%3, %4)").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// An index past the end gives an empty string, so a short record compares unequal to "1" or "-"
// instead of reading out of range.
QString at(const Fields& fields, qsizetype index) {
    return index < fields.size() ? fields[index] : QString();
}

// The faults of one phase. Positions are judged only where the platform
// tells them (a Wayland client does not know where its window is).
void judgePhase(const Phase& phase, bool positionsKnown, QStringList& faults) {
    const QString& name = phase.name;
    if (!phase.otherWindows.isEmpty()) {
        faults.append(QStringLiteral("%1: %2 shown window(s) besides the main window and questions: %3")
                          .arg(name)
                          .arg(phase.otherWindows.size())
                          .arg(phase.otherWindows.join(QLatin1String(", "))));
    }
    // Where the platform tells positions, the main window's inside is placed
    // by Abort's two rectangles (in the window and on the screen) and must lie
    // on the available area: a window manager may put a maximised window's
    // borders beyond the screen's edges, which hides nothing of it.
    const bool insidePlaced = positionsKnown && phase.abortRecorded && phase.abortShown;
    // Abort's screen top-left minus its top-left in the window gives the inside's screen origin.
    // Abort at (10, 20) in the window and (110, 220) on the screen puts the inside at (100, 200).
    const QRect insideOnScreen(phase.abortOnScreen.topLeft() - phase.abort.topLeft(), phase.inside);
    if (!phase.mainFrame) {
        faults.append(QStringLiteral("%1: the main window is not shown").arg(name));
    } else if (insidePlaced) {
        // Positions are in the screen's logical pixels: on a scaled screen a
        // window manager's border of an odd number of device pixels puts
        // the inside half a logical pixel off, which rounds to a whole one.
        if (!phase.available.adjusted(-1, -1, 1, 1).contains(insideOnScreen)) {
            faults.append(QStringLiteral("%1: the main window's inside (%2 on the screen) runs off the screen's "
                                         "available area (%3)")
                              .arg(name, rectText(insideOnScreen), rectText(phase.available)));
        }
    } else if (phase.mainFrame->width() > phase.available.width() ||
               phase.mainFrame->height() > phase.available.height()) {
        // Without placed positions only sizes can be compared. A 1300 x 800 frame on a 1280 x 1024
        // available area fails on its width.
        faults.append(QStringLiteral("%1: the main window (%2 x %3 with its frame) is larger than the screen's "
                                     "available area (%4 x %5)")
                          .arg(name)
                          .arg(phase.mainFrame->width())
                          .arg(phase.mainFrame->height())
                          .arg(phase.available.width())
                          .arg(phase.available.height()));
    }
    // Returns here because the checks below need Abort's rectangle.
    if (!phase.abortRecorded || !phase.abortShown || phase.abort.isEmpty()) {
        faults.append(QStringLiteral("%1: Abort is not shown").arg(name));
        return;
    }
    // Abort must lie wholly inside the rectangle from (0, 0) with the inside's size; any part
    // beyond it counts as clipped.
    if (!QRect(QPoint(0, 0), phase.inside).contains(phase.abort)) {
        faults.append(QStringLiteral("%1: Abort (%2) is clipped by the main window's inside (%3 x %4)")
                          .arg(name, rectText(phase.abort))
                          .arg(phase.inside.width())
                          .arg(phase.inside.height()));
    }
    // The cast comes before the multiplication, so the product is formed in 64 bits.
    const qint64 area = static_cast<qint64>(phase.abort.width()) * phase.abort.height();
    // An 80 x 30 Abort has 2400 pixels; pieces summing to 2000 give "2000 of its 2400 pixels can
    // be seen".
    if (phase.unobscuredArea < area) {
        faults.append(QStringLiteral("%1: Abort is partly obscured: %2 of its %3 pixels can be seen")
                          .arg(name)
                          .arg(phase.unobscuredArea)
                          .arg(area));
    }
    if (!phase.covered.isEmpty()) {
        faults.append(QStringLiteral("%1: Abort is covered at %2 of its 9 points: %3")
                          .arg(name)
                          .arg(phase.covered.size())
                          .arg(phase.covered.join(QLatin1String(", "))));
    }
    // Skipped where positions are unknown. Unlike the inside's check, this one gives no one-pixel
    // slack.
    if (positionsKnown && !phase.available.contains(phase.abortOnScreen)) {
        faults.append(QStringLiteral("%1: Abort (%2 on the screen) is off the screen's available area (%3)")
                          .arg(name, rectText(phase.abortOnScreen), rectText(phase.available)));
    }
}

// A missing keys record is itself a fault. Otherwise each changed field or setting becomes one
// fault naming where the keys went.
void judgeKeys(const Phase& phase, QStringList& faults) {
    if (!phase.keysTarget) {
        faults.append(QStringLiteral("%1: no stray keys were typed").arg(phase.name));
        return;
    }
    for (const QString& change : phase.changed) {
        faults.append(QStringLiteral("%1: stray keys typed to %2 changed %3").arg(phase.name, *phase.keysTarget, change));
    }
}

// Uses fields 1 and 2 to name the entry, 3 ("-" when nothing was shown), 4 for the panel shown, 5
// for the keyboard in the panel, 6 for where the keyboard was, and 7 for a declined question.
void judgeEntry(const Fields& fields, QStringList& faults) {
    // An entry whose question was declined may close its panel again.
    if (at(fields, 7) == QLatin1String("1")) {
        return;
    }
    const QString entry = QStringLiteral("Windows > %1 (%2)").arg(at(fields, 1), at(fields, 2));
    // Returns early, so the panel and keyboard flags are not judged for an entry that showed
    // nothing.
    if (at(fields, 3) == QLatin1String("-")) {
        faults.append(QStringLiteral("%1 shows no panel or document").arg(entry));
        return;
    }
    if (at(fields, 4) != QLatin1String("1")) {
        faults.append(QStringLiteral("%1 does not show its panel").arg(entry));
    }
    if (at(fields, 5) != QLatin1String("1")) {
        faults.append(QStringLiteral("%1 leaves the keyboard on %2, not in its panel").arg(entry, at(fields, 6)));
    }
}

// The checks run in order and only the first failing one is reported. A missing shortcut record is
// reported by the caller, and only for a whole report.
void judgeAbortShortcut(const std::optional<Fields>& shortcut, QStringList& faults) {
    if (!shortcut) {
        return;
    }
    if (at(*shortcut, 1) == QLatin1String("-")) {
        faults.append(QStringLiteral("Abort has no keyboard shortcut"));
    } else if (at(*shortcut, 2) == QLatin1String("-")) {
        faults.append(QStringLiteral("no docked panel took the keyboard for Abort's shortcut"));
    } else if (at(*shortcut, 3) != QLatin1String("1")) {
        // A desktop without a keyboard (a headless compositor) activates no
        // window, and shortcuts go to the active one: nothing to judge there.
        return;
    } else if (at(*shortcut, 4) != QLatin1String("1")) {
        faults.append(QStringLiteral("Abort's shortcut %1 typed in %2 did not stop the print")
                          .arg(at(*shortcut, 1), at(*shortcut, 2)));
    }
}

} // namespace

QStringList judgeDesktopReport(const QString& report) {
    QStringList faults;
    // The questions answered since the last phase: each must leave the
    // positioner where it stood, which the next phase shows (the document
    // phase, after the Windows menu; later a print moves it).
    std::vector<Fields> questionsAnswered;
    std::vector<Phase> phases;
    std::vector<Fields> entries;
    std::optional<Fields> abortShortcut;
    // Stays true unless a platform record names wayland; when there are several platform records,
    // the last one decides.
    bool positionsKnown = true;
    bool whole = false;
    for (const QString& line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const Fields fields = line.split(QLatin1Char('\t'));
        // SkipEmptyParts drops blank lines, and splitting a non-empty line gives at least one
        // field, so fields[0] exists.
        const QString& kind = fields[0];
        if (kind == Record::end) {
            whole = true;
        } else if (kind == Record::platform) {
            positionsKnown = at(fields, 1) != QLatin1String("wayland");
        } else if (kind == Record::phase) {
            // Any phase other than document drops the pending questions. Only questions answered
            // before the document phase, and since the last other phase, are checked against the
            // positioner.
            if (at(fields, 1) != Record::document) {
                questionsAnswered.clear();
            }
            phases.emplace_back();
            phases.back().name = at(fields, 1);
        } else if (kind == Record::question) {
            // An unanswered question is still kept for the positioner check.
            if (at(fields, 4) == QLatin1String("0")) {
                faults.append(QStringLiteral("%1 did not answer \"%2\"").arg(at(fields, 3), at(fields, 2)));
            }
            questionsAnswered.push_back(fields);
        } else if (kind == Record::position && !phases.empty() && phases.back().name == Record::document) {
            for (const Fields& question : questionsAnswered) {
                if (at(question, 5) != at(fields, 1)) {
                    faults.append(QStringLiteral("%1 typed on \"%2\" moved the positioner from %3 to %4")
                                      .arg(at(question, 3), at(question, 2), at(question, 5), at(fields, 1)));
                }
            }
            questionsAnswered.clear();
        } else if (kind == Record::entry) {
            entries.push_back(fields);
        } else if (kind == Record::abortShortcut) {
            abortShortcut = fields;
        } else if (kind == Record::alert) {
            faults.append(QStringLiteral("a message that only tells opened a window of its own: \"%1\"").arg(at(fields, 1)));
        } else if (kind == Record::timeout) {
            faults.append(QStringLiteral("the observer waited in vain for %1").arg(at(fields, 1)));
        } else if (!phases.empty()) {
            Phase& phase = phases.back();
            if (kind == Record::screen) {
                phase.available = rectAt(fields, 1);
            } else if (kind == Record::window && at(fields, 1) == Record::mainKind) {
                phase.mainFrame = rectAt(fields, 3);
            } else if (kind == Record::window && at(fields, 1) != Record::questionKind) {
                phase.otherWindows.append(at(fields, 2));
            } else if (kind == Record::main) {
                phase.inside = QSize(at(fields, 1).toInt(), at(fields, 2).toInt());
            } else if (kind == Record::abort) {
                phase.abortRecorded = true;
                phase.abortShown = at(fields, 1) == QLatin1String("1");
                phase.abort = rectAt(fields, 2);
                phase.abortOnScreen = rectAt(fields, 6);
            } else if (kind == Record::abortRegion) {
                // Clipped to Abort as recorded so far, so region records that come before the
                // abort record add nothing.
                const QRect piece = rectAt(fields, 1).intersected(phase.abort);
                phase.unobscuredArea += static_cast<qint64>(piece.width()) * piece.height();
            } else if (kind == Record::abortCovered) {
                phase.covered.append(
                    QStringLiteral("(%1, %2) by %3").arg(at(fields, 1), at(fields, 2), at(fields, 3)));
            } else if (kind == Record::keys) {
                phase.keysTarget = at(fields, 1);
            } else if (kind == Record::fieldChanged) {
                phase.changed.append(
                    QStringLiteral("field %1 from \"%2\" to \"%3\"").arg(at(fields, 1), at(fields, 2), at(fields, 3)));
            } else if (kind == Record::settingChanged) {
                phase.changed.append(QStringLiteral("setting %1").arg(at(fields, 1)));
            }
        }
    }
    // Checked after the loop, so an end record anywhere in the report counts.
    if (!whole) {
        faults.append(QStringLiteral("the report is cut short: the observer did not finish its run"));
    }
    // Only presence is checked; a phase name that appears more than once is judged each time it
    // appears.
    for (const QLatin1String expected : {Record::start, Record::document, Record::printing}) {
        bool seen = false;
        for (const Phase& phase : phases) {
            seen = seen || phase.name == expected;
        }
        if (!seen) {
            faults.append(QStringLiteral("%1: not observed").arg(expected));
        }
    }
    for (const Phase& phase : phases) {
        judgePhase(phase, positionsKnown, faults);
        if (phase.name == Record::start || phase.name == Record::printing) {
            judgeKeys(phase, faults);
        }
    }
    // Without the end record, missing entries and a missing shortcut go unreported; the cut-short
    // fault stands for them.
    if (whole && entries.empty()) {
        faults.append(QStringLiteral("the Windows menu has no entries"));
    }
    for (const Fields& entry : entries) {
        judgeEntry(entry, faults);
    }
    if (whole && !abortShortcut) {
        faults.append(QStringLiteral("Abort's shortcut was not tried"));
    }
    judgeAbortShortcut(abortShortcut, faults);
    return faults;
}

} // namespace Dotfield::DesktopCheck
