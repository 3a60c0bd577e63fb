#pragma once
// The desktop check's judgement of one phase of a run (at start, with a
// document open, while it prints) over the readings taken again and again
// until its deadline: it holds when, by then,
//  - the windows expected are there, every frame lies wholly on the screen,
//    no frame covers another (except where one of them is a window allowed
//    to overlap others, or stay behind them, where the screen is short of
//    room; none ever covers the main window, though where allowed a window
//    may stand behind it), no window is smaller than its
//    minimum and the main window holds the keyboard,
//  - and the desktop has stopped changing (every reading over the settling
//    time alike).
// Who held the keyboard meanwhile is KeyboardWatch's.

#include <string>
#include <vector>

#include "Dotfield/tests/Desktop/DesktopState.hpp"

namespace Dotfield::DesktopCheck {

struct Expectations {
    // Titles (each matching a window whose title starts with it).
    std::vector<std::string> expected;
    std::string mainWindow = "Dotfield (";
    // Windows that may overlap any window but the main window.
    std::vector<std::string> mayOverlap;
    // Any window may stand behind the main window (stacked under it, so the
    // main window and its Abort stay in sight), where the screen is short of
    // room.
    bool mayStandBehindMain = false;
    double settleSeconds = 1.0;
};

// What is wrong with one reading; empty when every check holds.
std::vector<std::string> faultsOf(const Desktop& desktop, const Expectations& expectations);

class DesktopWatch {
  public:
    explicit DesktopWatch(Expectations expectations);

    // A reading at `seconds` since the run's start. `waitingFor`, when not
    // empty, says what the run still waits for (a print to start): the
    // checks do not count yet, and it is a fault if it is still so at the end.
    void observe(double seconds, const Desktop& desktop, const std::string& waitingFor = {});
    // Every check holds on a desktop unchanged for the settling time: the
    // run may stop early.
    bool settledAndSound() const;
    // The faults at the end of the phase: those of the last reading, and the
    // desktop not settled.
    std::vector<std::string> verdict() const;
    const Desktop& last() const { return last_; }

  private:
    Expectations expectations_;
    bool observed_ = false;
    bool conditionHeld_ = false;
    Desktop last_;
    double lastSeconds_ = 0;
    double unchangedSince_ = 0;
    std::vector<std::string> lastFaults_;
};

} // namespace Dotfield::DesktopCheck
