#pragma once
// Who held the keyboard over a whole run, read again and again from the
// program's start: no window of the program but its main window may hold it
// at any reading, however briefly (a window the program opens by itself must
// never take it). The keyboard may be with no window of the program (before
// the main window is mapped, with the window manager's own windows).

#include <map>
#include <string>
#include <vector>

#include "Dotfield/tests/Desktop/DesktopState.hpp"

namespace Dotfield::DesktopCheck {

class KeyboardWatch {
  public:
    // `mainWindow`: the main window's title (a prefix of it).
    explicit KeyboardWatch(std::string mainWindow);

    // The holder of the keyboard `seconds` after the run's start.
    void observe(double seconds, const KeyboardHolder& keyboard);
    // Each window that took the keyboard, with when and how often.
    std::vector<std::string> verdict() const;

  private:
    struct Hold {
        double firstSeconds = 0;
        double lastSeconds = 0;
        int readings = 0;
    };

    std::string mainWindow_;
    // By title.
    std::map<std::string, Hold> takers_;
};

} // namespace Dotfield::DesktopCheck
