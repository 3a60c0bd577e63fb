#pragma once
// How the desktop check writes sizes, places and times.

#include <cstdio>
#include <string>

#include <QRect>
#include <QSize>

namespace Dotfield::DesktopCheck {

inline std::string describe(const QSize& s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

inline std::string describe(const QRect& r) {
    return describe(r.size()) + "+" + std::to_string(r.x()) + "+" + std::to_string(r.y());
}

inline std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

} // namespace Dotfield::DesktopCheck
