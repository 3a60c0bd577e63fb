#pragma once
// Where a window goes on the desktop, over the available area of the main
// window's screen (the screen without its panels and docks), as frames (the
// window with its title bar and borders). Rectangles in, rectangles out:
// - a window goes into free space first: beside the main window and the
//   windows already shown, covering none of them, at its own size where
//   there is room, else made smaller down to the least its controls need;
// - where no free space holds it, it cascades over the windows shown before,
//   leaving their title bars and some of each visible, and keeping off the
//   main window;
// - where even that is not possible it stays behind the main window: the main
//   window is stacked over it, and it keeps as little of itself hidden and as
//   much of its title bar in sight as it can;
// - a less urgent window (the camera, the humidity graph) that must overlap
//   a more urgent window goes below them all;
// - no window ever covers the control kept in sight (Abort) where any place
//   at the window's least size keeps off it;
// - a window whose position lies off every screen (a screen unplugged since)
//   comes back onto the nearest one.

#include <optional>

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace Dotfield {

// The space left between windows placed side by side.
inline constexpr int windowPlacementGap = 8;

// The desktop a window is placed on.
struct PlacementDesk {
    // The available area of the main window's screen.
    QRect area;
    QRect mainFrame;
    // A control of the main window that no window may cover, in screen
    // coordinates; empty: none.
    QRect keepInSight;
    // The height of a frame's title bar.
    int titleBarHeight = 24;
};

// How a window is stacked against the others.
enum class WindowLayer {
    // Over the windows shown before it.
    front,
    // Over the windows shown before it, under the main window.
    behindMainWindow,
    // Under every other window.
    bottom,
};

// A window already on the desktop, in the order they were shown.
struct ShownWindow {
    QRect frame;
    bool lessUrgent = false;
    WindowLayer layer = WindowLayer::front;
};

struct WindowToPlace {
    // The frame size it wants.
    QSize size;
    // The least frame size its controls need; invalid: its size.
    QSize smallest;
    bool lessUrgent = false;
    // The frame it had until now (shown again, framed by the window manager,
    // or grown as its contents arrived): at that frame's top left and its new
    // size it stays, unless that covers the control kept in sight, lies off
    // the area, is smaller than it may be, or covers the main window or a
    // window that the frame before did not.
    std::optional<QRect> before;
};

struct WindowPlace {
    QRect frame;
    WindowLayer layer = WindowLayer::front;
};

WindowPlace placeWindow(const PlacementDesk& desk, const QList<ShownWindow>& shown, const WindowToPlace& window);

// The frame's top left where it keeps off a rectangle: unchanged when it does,
// else moved the least distance (below, above, right or left of the
// rectangle) that keeps it inside the area; unchanged when none does.
QPoint keptOff(const QRect& frame, const QRect& avoided, const QRect& area);

// A rectangle with the gap between windows added on every side (empty: empty).
QRect withGap(const QRect& rect);

// The frame moved the least distance to lie inside the area; a frame larger
// than the area keeps the area's top left edge.
QRect pushedInside(QRect frame, const QRect& area);

// The frame unchanged when it shares a pixel with an available area, else
// moved into the area nearest to it. No areas: unchanged.
QRect broughtOnScreen(const QRect& frame, const QList<QRect>& availableAreas);

// The area holding the main window: the one it overlaps most, else the
// nearest; an empty rectangle when there is none.
QRect mainWindowArea(const QRect& mainFrame, const QList<QRect>& availableAreas);

} // namespace Dotfield
