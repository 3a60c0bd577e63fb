#pragma once
// Reads the desktop (DesktopState.hpp) from the X server: the program's
// windows are those whose WM_CLASS class is the program's, the keyboard's
// holder is the window that has the X input focus (or the window it lies in).

#include <string>

#include "Dotfield/tests/Desktop/DesktopState.hpp"

// Xlib's own, kept out of the headers that include this one: its macros
// (Status, None, Bool) break Qt's headers.
struct _XDisplay;

namespace Dotfield::DesktopCheck {

class XDesktopReader {
  public:
    // Opens the display named by DISPLAY; valid() says whether it could.
    explicit XDesktopReader(std::string programClass = "Dotfield");
    ~XDesktopReader();
    XDesktopReader(const XDesktopReader&) = delete;
    XDesktopReader& operator=(const XDesktopReader&) = delete;

    bool valid() const { return display_ != nullptr; }
    Desktop read();
    // Whether a window manager that follows the freedesktop hints runs.
    bool windowManagerRuns();
    bool saveScreen(const QRect& screen, const std::string& file);

  private:
    KeyboardHolder keyboardHolder();

    _XDisplay* display_ = nullptr;
    std::string programClass_;
};

} // namespace Dotfield::DesktopCheck
