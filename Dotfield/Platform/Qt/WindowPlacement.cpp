#include "Dotfield/Platform/Qt/WindowPlacement.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

#include <QRegion>

namespace Dotfield {

namespace {

long long areaOf(const QRect& rect) {
    return rect.isEmpty() ? 0 : static_cast<long long>(rect.width()) * rect.height();
}

long long areaOf(const QRegion& region) {
    long long area = 0;
    for (const QRect& rect : region) {
        area += areaOf(rect);
    }
    return area;
}

// How far apart two rectangles are (0 when they touch or overlap), squared.
long long distanceSquared(const QRect& a, const QRect& b) {
    const long long dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const long long dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

const QRect* nearestArea(const QRect& frame, const QList<QRect>& areas) {
    const QRect* nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (const QRect& area : areas) {
        if (const long long distance = distanceSquared(frame, area); distance < best) {
            best = distance;
            nearest = &area;
        }
    }
    return nearest;
}

// The largest rectangles of the area that meet none of the obstacles.
QList<QRect> freeRectangles(const QRect& area, const QList<QRect>& obstacles) {
    QList<QRect> free{area};
    for (const QRect& obstacle : obstacles) {
        if (obstacle.isEmpty()) {
            continue;
        }
        QList<QRect> pieces;
        for (const QRect& rect : free) {
            if (!rect.intersects(obstacle)) {
                pieces.append(rect);
                continue;
            }
            if (obstacle.left() > rect.left()) {
                pieces.append(QRect(rect.left(), rect.top(), obstacle.left() - rect.left(), rect.height()));
            }
            if (obstacle.right() < rect.right()) {
                pieces.append(QRect(obstacle.right() + 1, rect.top(), rect.right() - obstacle.right(), rect.height()));
            }
            if (obstacle.top() > rect.top()) {
                pieces.append(QRect(rect.left(), rect.top(), rect.width(), obstacle.top() - rect.top()));
            }
            if (obstacle.bottom() < rect.bottom()) {
                pieces.append(QRect(rect.left(), obstacle.bottom() + 1, rect.width(), rect.bottom() - obstacle.bottom()));
            }
        }
        free.clear();
        // Only the largest: none that another holds (of equal ones, the first).
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            bool held = false;
            for (qsizetype j = 0; j < pieces.size() && !held; ++j) {
                held = j != i && pieces[j].contains(pieces[i]) && (pieces[j] != pieces[i] || j < i);
            }
            if (!held) {
                free.append(pieces[i]);
            }
        }
    }
    return free;
}

QRect titleBarOf(const QRect& frame, int height) {
    return {frame.left(), frame.top(), frame.width(), std::min(height, frame.height())};
}

// How the desktop looks with the windows shown so far, and what placing one
// more there would cost.
class Desktop {
  public:
    Desktop(const PlacementDesk& desk, const QList<ShownWindow>& shown) : desk_(desk) {
        // Bottom to top: the windows put at the bottom (the last one lowest),
        // then the others in the order they were shown; the main window over all.
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            if (it->layer == WindowLayer::bottom) {
                stack_.append(*it);
            }
        }
        for (const ShownWindow& window : shown) {
            if (window.layer != WindowLayer::bottom) {
                stack_.append(window);
            }
        }
        for (qsizetype i = 0; i < stack_.size(); ++i) {
            visible_.append(visibleRegion(stack_[i].frame, i + 1));
        }
    }

    // Where a window with this frame goes in the stack.
    WindowLayer layerOf(const QRect& frame, bool lessUrgent) const {
        if (lessUrgent && std::any_of(stack_.begin(), stack_.end(), [&](const ShownWindow& other) {
                return !other.lessUrgent && other.frame.intersects(frame);
            })) {
            return WindowLayer::bottom;
        }
        return frame.intersects(desk_.mainFrame) ? WindowLayer::behindMainWindow : WindowLayer::front;
    }

    // What a place costs, least first: covering the control kept in sight,
    // lying under the main window at all, the window's own title bar hidden,
    // earlier windows losing their title bar or all of themselves from sight,
    // how much of the main window's area it lies under, how much of any
    // window it hides (a more urgent one's counting double), then a smaller
    // frame.
    using Cost = std::tuple<long long, int, int, int, long long, long long, long long>;
    Cost costOf(const QRect& frame, bool lessUrgent) const {
        const WindowLayer layer = layerOf(frame, lessUrgent);
        const bool atBottom = layer == WindowLayer::bottom;
        QRegion own = atBottom ? visibleRegion(frame, 0) : QRegion(frame).subtracted(desk_.mainFrame);
        long long hidden = weight(lessUrgent) * (areaOf(frame) - areaOf(own));
        int lost = 0;
        if (!atBottom) {
            for (qsizetype i = 0; i < stack_.size(); ++i) {
                const QRegion after = visible_[i].subtracted(frame);
                hidden += weight(stack_[i].lessUrgent) * (areaOf(visible_[i]) - areaOf(after));
                lost += (titleInSight(visible_[i], stack_[i].frame) && !titleInSight(after, stack_[i].frame)) ||
                                (someInSight(visible_[i]) && !someInSight(after))
                            ? 1
                            : 0;
            }
        }
        const long long underMain = areaOf(frame.intersected(desk_.mainFrame));
        return {areaOf(frame.intersected(withGap(desk_.keepInSight))),
                underMain > 0 ? 1 : 0,
                titleInSight(own, frame) ? 0 : 1,
                lost,
                underMain,
                hidden,
                -areaOf(frame)};
    }

  private:
    static long long weight(bool lessUrgent) { return lessUrgent ? 1 : 2; }

    // The part of a frame in sight under the stack's windows from `above` up
    // and the main window.
    QRegion visibleRegion(const QRect& frame, qsizetype above) const {
        QRegion region(frame);
        for (qsizetype i = above; i < stack_.size(); ++i) {
            region -= stack_[i].frame;
        }
        return region.subtracted(desk_.mainFrame);
    }

    // Enough of the title bar to grab it by.
    bool titleInSight(const QRegion& visible, const QRect& frame) const {
        const QRect bar = titleBarOf(frame, desk_.titleBarHeight);
        const long long needed = static_cast<long long>(bar.height()) * std::min(bar.width(), 3 * bar.height());
        return areaOf(visible.intersected(bar)) >= needed;
    }

    bool someInSight(const QRegion& visible) const {
        const long long patch = 4LL * desk_.titleBarHeight * desk_.titleBarHeight;
        return areaOf(visible) >= patch;
    }

    const PlacementDesk& desk_;
    QList<ShownWindow> stack_;
    QList<QRegion> visible_;
};

// Whether a window may stay at this frame: on the area, off the control kept
// in sight, and covering nothing its frame before did not.
bool mayStay(const QRect& frame, const QRect& before, const PlacementDesk& desk, const QList<ShownWindow>& shown) {
    const auto coversNew = [&](const QRect& other) { return frame.intersects(other) && !before.intersects(other); };
    return desk.area.contains(frame) && !frame.intersects(desk.keepInSight) && !coversNew(desk.mainFrame) &&
           std::none_of(shown.begin(), shown.end(), [&](const ShownWindow& other) { return coversNew(other.frame); });
}

} // namespace

WindowPlace placeWindow(const PlacementDesk& desk, const QList<ShownWindow>& shown, const WindowToPlace& window) {
    const QSize least = window.smallest.isValid() ? window.smallest.boundedTo(window.size) : window.size;
    const QSize wanted = window.size;
    if (desk.area.isEmpty()) {
        return {QRect(QPoint(desk.mainFrame.right() + 1 + windowPlacementGap, desk.mainFrame.top()), wanted)};
    }
    const Desktop desktop(desk, shown);
    if (window.before) {
        if (const QRect stay(window.before->topLeft(), wanted); mayStay(stay, *window.before, desk, shown)) {
            return {stay, desktop.layerOf(stay, window.lessUrgent)};
        }
    }

    QList<QRect> candidates;
    if (window.before) {
        candidates.append(pushedInside(QRect(window.before->topLeft(), wanted), desk.area));
    }
    // Right of the main window and below it, level with its edges.
    for (const QSize size : {wanted, least}) {
        candidates.append({desk.mainFrame.topRight() + QPoint(1 + windowPlacementGap, 0), size});
        candidates.append({desk.mainFrame.bottomLeft() + QPoint(0, 1 + windowPlacementGap), size});
    }
    // At each corner of each free rectangle, as large as it holds (down to
    // the least size), and at the least size.
    const auto addInside = [&](const QRect& free) {
        const QSize fitted = wanted.boundedTo(free.size());
        if (fitted.width() < least.width() || fitted.height() < least.height()) {
            return;
        }
        for (const QSize size : {fitted, least}) {
            candidates.append({free.topLeft(), size});
            candidates.append({QPoint(free.right() - size.width() + 1, free.top()), size});
            candidates.append({QPoint(free.left(), free.bottom() - size.height() + 1), size});
            candidates.append({QPoint(free.right() - size.width() + 1, free.bottom() - size.height() + 1), size});
        }
    };
    QList<QRect> obstacles{withGap(desk.mainFrame), withGap(desk.keepInSight)};
    QList<QRect> clearOfMain = obstacles;
    for (const ShownWindow& other : shown) {
        obstacles.append(withGap(other.frame));
    }
    // Free space first, then clear of the main window only, then anywhere off
    // the control kept in sight, then anywhere.
    for (const QList<QRect>& avoided :
         {obstacles, clearOfMain, QList<QRect>{withGap(desk.keepInSight)}, QList<QRect>{}}) {
        for (const QRect& free : freeRectangles(desk.area, avoided)) {
            addInside(free);
        }
    }
    // Cascaded from each window shown before: its title bar stays in sight.
    for (const ShownWindow& other : shown) {
        const QPoint step(desk.titleBarHeight, desk.titleBarHeight);
        for (const QSize size : {wanted, least}) {
            candidates.append(pushedInside(QRect(other.frame.topLeft() + step, size), desk.area));
        }
    }

    const bool fits = least.width() <= desk.area.width() && least.height() <= desk.area.height();
    std::optional<QRect> best;
    Desktop::Cost bestCost;
    const auto consider = [&](const QRect& candidate) {
        if (fits && !desk.area.contains(candidate)) {
            return;
        }
        const Desktop::Cost cost = desktop.costOf(candidate, window.lessUrgent);
        if (!best || cost < bestCost) {
            best = candidate;
            bestCost = cost;
        }
    };
    for (const QRect& candidate : candidates) {
        consider(candidate);
    }
    // A crowded desktop: where every spot above covers the control kept in
    // sight, the main window or a title bar, every spot on a grid two title
    // bars apart.
    if (!best || std::get<0>(bestCost) > 0 || std::get<1>(bestCost) > 0 || std::get<2>(bestCost) > 0 ||
        std::get<3>(bestCost) > 0) {
        const int step = std::max(2 * desk.titleBarHeight, 16);
        for (const QSize size : {least, wanted}) {
            for (int y = desk.area.top(); y + size.height() - 1 <= desk.area.bottom(); y += step) {
                for (int x = desk.area.left(); x + size.width() - 1 <= desk.area.right(); x += step) {
                    consider({QPoint(x, y), size});
                }
            }
        }
    }
    const QRect frame = best ? *best : QRect(desk.area.topLeft(), least);
    return {frame, desktop.layerOf(frame, window.lessUrgent)};
}

QRect withGap(const QRect& rect) {
    return rect.isEmpty() ? rect
                          : rect.adjusted(-windowPlacementGap, -windowPlacementGap, windowPlacementGap,
                                          windowPlacementGap);
}

QPoint keptOff(const QRect& frame, const QRect& avoided, const QRect& area) {
    if (!frame.intersects(avoided)) {
        return frame.topLeft();
    }
    const QPoint moves[] = {
        {0, avoided.bottom() + 1 - frame.top()},
        {0, avoided.top() - 1 - frame.bottom()},
        {avoided.right() + 1 - frame.left(), 0},
        {avoided.left() - 1 - frame.right(), 0},
    };
    std::optional<QPoint> best;
    for (const QPoint move : moves) {
        if (area.contains(frame.translated(move)) && (!best || move.manhattanLength() < best->manhattanLength())) {
            best = move;
        }
    }
    return frame.topLeft() + best.value_or(QPoint());
}

QRect pushedInside(QRect frame, const QRect& area) {
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    return frame;
}

QRect broughtOnScreen(const QRect& frame, const QList<QRect>& availableAreas) {
    const bool onScreen = std::any_of(availableAreas.begin(), availableAreas.end(),
                                      [&frame](const QRect& area) { return area.intersects(frame); });
    if (onScreen || availableAreas.isEmpty()) {
        return frame;
    }
    return pushedInside(frame, *nearestArea(frame, availableAreas));
}

QRect mainWindowArea(const QRect& mainFrame, const QList<QRect>& availableAreas) {
    const QRect* chosen = nullptr;
    long long largest = 0;
    for (const QRect& area : availableAreas) {
        if (const long long size = areaOf(area.intersected(mainFrame)); size > largest) {
            largest = size;
            chosen = &area;
        }
    }
    if (chosen == nullptr) {
        chosen = nearestArea(mainFrame, availableAreas);
    }
    return chosen != nullptr ? *chosen : QRect();
}

} // namespace Dotfield
