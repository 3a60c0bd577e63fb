#pragma once
// Where windows go on the desktop, over the screens' available areas (the
// screen without its panels and docks), as frames (the window with its title
// bar and borders):
// - a window shown for the first time goes beside the main window and the
//   windows already shown, not over them, inside the main window's screen;
// - windows placed together take their places one after the other in an
//   order of their own, so where each lands depends on which windows are
//   open, not on the order they opened in;
// - a window whose position lies off every screen (a screen unplugged since)
//   comes back onto the nearest one.

#include <QList>
#include <QRect>
#include <QSize>

namespace Dotfield {

// The space left between windows placed side by side.
inline constexpr int windowPlacementGap = 8;

// The first of these spots that lies inside the available area of the main
// window's screen and covers neither the main window nor the others: right
// of, then below, the main window and then each other window in turn, then
// the area's corners. When every spot covers something and the window may be
// smaller (down to `smallest`), the largest frame that fits the area at one
// of those spots and covers nothing. Else the spot that keeps off the main
// window and covers least of the others; when none keeps off the main
// window, the frame sits right of it pushed back inside the area (top left
// of the area when larger).
QRect placeBesideMainWindow(QSize frame, const QRect& mainFrame, const QList<QRect>& otherFrames,
                            const QList<QRect>& availableAreas, QSize smallest = {});

// The frames of windows placed one after the other in the order given: each
// where placeBesideMainWindow puts it beside the main window, the fixed frames
// (windows that stay where they are) and the frames placed before it. Each
// window may be made as small as its entry in `smallest` (none: not smaller).
// Where that leaves a window over another or smaller than it is, and
// stacking them in a column right of the main window (the spots below the
// other windows before the one below the main window) leaves fewer so, the
// column.
QList<QRect> placeInTurnBesideMainWindow(const QList<QSize>& frames, const QRect& mainFrame,
                                         const QList<QRect>& fixedFrames, const QList<QRect>& availableAreas,
                                         const QList<QSize>& smallest = {});

// The frame moved the least distance to lie inside the area; a frame larger
// than the area keeps the area's top left edge.
QRect pushedInside(QRect frame, const QRect& area);

// The frame unchanged when it shares a pixel with an available area, else
// moved into the area nearest to it. No areas: unchanged.
QRect broughtOnScreen(const QRect& frame, const QList<QRect>& availableAreas);

} // namespace Dotfield
