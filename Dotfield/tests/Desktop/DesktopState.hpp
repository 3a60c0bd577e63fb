#pragma once
// One reading of the desktop from the X server: the screen, every managed
// window's frame (the window manager's title bar and borders included) with
// its smallest size, and which window holds the keyboard.

#include <string>
#include <vector>

#include <QRect>
#include <QSize>

namespace Dotfield::DesktopCheck {

struct Frame {
    unsigned long window = 0;
    std::string title;
    QRect frame;
    // The inside of the window (without the frame) and the smallest inside
    // it asks for (WM_NORMAL_HINTS); an empty minimum when it names none.
    QSize inside;
    QSize minimum;
    // Its place in the window manager's stacking order, from the bottom;
    // -1 when the window manager does not say.
    int stacking = -1;
    bool operator==(const Frame&) const = default;
};

// A window that holds the keyboard; `window` 0 when none does (the root, the
// window manager's own windows, nothing).
struct KeyboardHolder {
    unsigned long window = 0;
    std::string title;
    // One of the program's own windows (its WM_CLASS is the program's).
    bool program = false;
    bool operator==(const KeyboardHolder&) const = default;
};

struct Desktop {
    QRect screen;
    // The program's windows that the window manager has mapped.
    std::vector<Frame> frames;
    KeyboardHolder keyboard;
    bool operator==(const Desktop&) const = default;
};

} // namespace Dotfield::DesktopCheck
