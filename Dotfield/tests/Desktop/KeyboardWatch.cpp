/*
 * Keeps one record per window title of the times a program window other than the main one held the
 * keyboard. Each record holds the first and last time and the count of readings, and verdict makes
 * one line of each.
 */
#include "Dotfield/tests/Desktop/KeyboardWatch.hpp"

#include <utility>

#include "Dotfield/tests/Desktop/DesktopText.hpp"

namespace Dotfield::DesktopCheck {

KeyboardWatch::KeyboardWatch(std::string mainWindow) : mainWindow_(std::move(mainWindow)) {}

void KeyboardWatch::observe(double at, const KeyboardHolder& keyboard) {
    // rfind with position 0 is a prefix test. No holder (window 0), another program's window, or a
    // title beginning with the main window's title leaves no record.
    if (keyboard.window == 0 || !keyboard.program || keyboard.title.rfind(mainWindow_, 0) == 0) {
        return;
    }
    // The times are set only when the title is new; the map keeps titles sorted, and verdict lists
    // them in that order.
    auto [hold, first] = takers_.try_emplace(keyboard.title);
    if (first) {
        hold->second.firstSeconds = at;
    }
    hold->second.lastSeconds = at;
    ++hold->second.readings;
}

std::vector<std::string> KeyboardWatch::verdict() const {
    std::vector<std::string> found;
    for (const auto& [title, hold] : takers_) {
        found.push_back("\"" + title + "\" took the keyboard, first at " + secondsText(hold.firstSeconds) +
                        ", last at " + secondsText(hold.lastSeconds) + " (" + std::to_string(hold.readings) +
                        (hold.readings == 1 ? " reading)" : " readings)"));
    }
    return found;
}

} // namespace Dotfield::DesktopCheck
