/*
 * Judges readings of the desktop. faultsOf checks one reading against the Expectations.
 * DesktopWatch keeps the last reading, its faults and the time since which readings have been
 * equal, so settledAndSound and verdict answer from that state alone. Readings are meant to come
 * in order of rising seconds.
 */
#include "Dotfield/tests/Desktop/DesktopWatch.hpp"

#include <algorithm>
#include <utility>

#include "Dotfield/tests/Desktop/DesktopText.hpp"

namespace Dotfield::DesktopCheck {

namespace {

// A match only at position 0, so "Dotfield (" matches "Dotfield (x)" but not "My Dotfield (x)"; an
// empty prefix matches every title.
bool titled(const std::string& title, const std::string& prefix) {
    return title.rfind(prefix, 0) == 0;
}

// The first frame in reading order wins, so with two matching windows only the first is checked
// for the keyboard.
const Frame* frameTitled(const Desktop& desktop, const std::string& prefix) {
    for (const Frame& frame : desktop.frames) {
        if (titled(frame.title, prefix)) {
            return &frame;
        }
    }
    return nullptr;
}

bool titledAnyOf(const std::string& title, const std::vector<std::string>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&title](const std::string& prefix) { return titled(title, prefix); });
}

// `behind` is stacked under `front`, as the window manager tells.
bool stackedUnder(const Frame& behind, const Frame& front) {
    // A stacking of -1 from either window makes this false, so where the window manager does not
    // report stacking, nothing counts as behind the main window.
    return behind.stacking >= 0 && front.stacking >= 0 && behind.stacking < front.stacking;
}

} // namespace

std::vector<std::string> faultsOf(const Desktop& desktop, const Expectations& expectations) {
    std::vector<std::string> found;
    for (const std::string& title : expectations.expected) {
        if (frameTitled(desktop, title) == nullptr) {
            found.push_back("no window titled \"" + title + "\"");
        }
    }
    // The inner loop starts at i + 1, so each pair of frames is checked once and no frame is
    // checked against itself.
    for (std::size_t i = 0; i < desktop.frames.size(); ++i) {
        const Frame& a = desktop.frames[i];
        // QRect::contains with a rectangle holds only when the frame lies wholly inside the
        // screen.
        if (!desktop.screen.contains(a.frame)) {
            found.push_back("\"" + a.title + "\" " + describe(a.frame) + " is not wholly on the screen " +
                            describe(desktop.screen));
        }
        // A default QSize is invalid, so a window that names no minimum skips the size check.
        if (a.minimum.isValid() &&
            (a.inside.width() < a.minimum.width() || a.inside.height() < a.minimum.height())) {
            found.push_back("\"" + a.title + "\" is " + describe(a.inside) + ", smaller than its minimum " +
                            describe(a.minimum));
        }
        for (std::size_t j = i + 1; j < desktop.frames.size(); ++j) {
            const Frame& b = desktop.frames[j];
            if (!a.frame.intersects(b.frame)) {
                continue;
            }
            const bool aMain = titled(a.title, expectations.mainWindow);
            const bool bMain = titled(b.title, expectations.mainWindow);
            // For example, with the main window at stacking 5 and a panel at 3, the overlap passes
            // only if mayStandBehindMain is set. Between two other windows, one title in
            // mayOverlap is enough.
            const bool allowed =
                aMain || bMain
                    ? expectations.mayStandBehindMain && (aMain ? stackedUnder(b, a) : stackedUnder(a, b))
                    : titledAnyOf(a.title, expectations.mayOverlap) || titledAnyOf(b.title, expectations.mayOverlap);
            if (!allowed) {
                found.push_back("\"" + a.title + "\" and \"" + b.title + "\" overlap in " +
                                describe(a.frame.intersected(b.frame)) +
                                (aMain || bMain ? ", over the main window" : ""));
            }
        }
    }
    const Frame* main = frameTitled(desktop, expectations.mainWindow);
    // A missing main window is also reported this way, as the keyboard not being with it.
    if (main == nullptr || main->window != desktop.keyboard.window) {
        const std::string holder =
            desktop.keyboard.window == 0 ? "no window of the program" : "\"" + desktop.keyboard.title + "\"";
        found.push_back("the keyboard is with " + holder + ", not \"" + expectations.mainWindow + "\"");
    }
    return found;
}

DesktopWatch::DesktopWatch(Expectations expectations) : expectations_(std::move(expectations)) {}

void DesktopWatch::observe(double at, const Desktop& desktop, const std::string& waitingFor) {
    // The defaulted == compares every field, titles and stacking included, so any change restarts
    // the settling clock, as does the first reading.
    if (!observed_ || !(desktop == last_)) {
        unchangedSince_ = at;
    }
    observed_ = true;
    last_ = desktop;
    lastSeconds_ = at;
    conditionHeld_ = waitingFor.empty();
    lastFaults_ = faultsOf(desktop, expectations_);
    if (!conditionHeld_) {
        // The wait is put first among the faults, which keeps settledAndSound false and puts it at
        // the head of the verdict.
        lastFaults_.insert(lastFaults_.begin(), waitingFor);
    }
}

bool DesktopWatch::settledAndSound() const {
    // With settleSeconds 1.0, unchanged since 3.2 and last read at 4.2, the difference is 1.0 and
    // the check passes.
    return observed_ && conditionHeld_ && lastFaults_.empty() &&
           lastSeconds_ - unchangedSince_ >= expectations_.settleSeconds;
}

std::vector<std::string> DesktopWatch::verdict() const {
    if (!observed_) {
        return {"the desktop was never read"};
    }
    std::vector<std::string> found = lastFaults_;
    // The unsettled fault is added apart from lastFaults_, so a reading with no faults can still
    // fail the phase.
    if (lastSeconds_ - unchangedSince_ < expectations_.settleSeconds) {
        found.push_back("the desktop had not settled by the deadline: it last changed at " +
                        secondsText(unchangedSince_) + ", " + secondsText(lastSeconds_ - unchangedSince_) +
                        " before the last reading");
    }
    return found;
}

} // namespace Dotfield::DesktopCheck
