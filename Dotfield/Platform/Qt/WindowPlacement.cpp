#include "Dotfield/Platform/Qt/WindowPlacement.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace Dotfield {

namespace {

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

// The area holding the main window: the one it overlaps most, else the nearest.
QRect mainWindowArea(const QRect& mainFrame, const QList<QRect>& areas) {
    const QRect* chosen = nullptr;
    long long largest = 0;
    for (const QRect& area : areas) {
        const QRect shared = area.intersected(mainFrame);
        if (const long long size = static_cast<long long>(shared.width()) * shared.height(); size > largest) {
            largest = size;
            chosen = &area;
        }
    }
    return chosen != nullptr ? *chosen : *nearestArea(mainFrame, areas);
}

// Which spots beside the main window are tried first.
enum class SpotOrder {
    // Right of the main window, below it, then beside each other window.
    mainWindowFirst,
    // Right of the main window, then below and right of each other window,
    // then below the main window: windows stack in a column beside it and
    // leave the room below it to a wide one.
    columnFirst,
};

QRect rightOf(const QRect& anchor, QSize frame) {
    return {QPoint(anchor.right() + 1 + windowPlacementGap, anchor.top()), frame};
}

QRect below(const QRect& anchor, QSize frame) {
    return {QPoint(anchor.left(), anchor.bottom() + 1 + windowPlacementGap), frame};
}

QRect placeBeside(QSize frame, const QRect& mainFrame, const QList<QRect>& otherFrames,
                  const QList<QRect>& availableAreas, QSize smallest, SpotOrder order) {
    const QRect beside = rightOf(mainFrame, frame);
    if (availableAreas.isEmpty()) {
        return beside;
    }
    const QRect area = mainWindowArea(mainFrame, availableAreas);

    QList<QRect> candidates{beside};
    if (order == SpotOrder::mainWindowFirst) {
        candidates.append(below(mainFrame, frame));
    }
    for (const QRect& anchor : otherFrames) {
        if (order == SpotOrder::mainWindowFirst) {
            candidates.append({rightOf(anchor, frame), below(anchor, frame)});
        } else {
            candidates.append({below(anchor, frame), rightOf(anchor, frame)});
        }
    }
    if (order == SpotOrder::columnFirst) {
        candidates.append(below(mainFrame, frame));
    }
    for (const QPoint corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
        // The frame inside the area at that corner.
        candidates.append(pushedInside(QRect(corner, frame), area));
    }
    // The free spot first; else the one inside the area that keeps off the
    // main window and covers the others least.
    const QRect* best = nullptr;
    long long leastCovered = std::numeric_limits<long long>::max();
    for (const QRect& candidate : candidates) {
        if (!area.contains(candidate) || candidate.intersects(mainFrame)) {
            continue;
        }
        long long covered = 0;
        for (const QRect& other : otherFrames) {
            const QRect shared = other.intersected(candidate);
            covered += static_cast<long long>(shared.width()) * shared.height();
        }
        if (covered < leastCovered) {
            leastCovered = covered;
            best = &candidate;
        }
        if (covered == 0) {
            break;
        }
    }
    if (best != nullptr && leastCovered == 0) {
        return *best;
    }
    // A smaller frame that fits the area at one of the spots and covers nothing.
    const auto coversNothing = [&mainFrame, &otherFrames](const QRect& candidate) {
        return !candidate.intersects(mainFrame) &&
               std::none_of(otherFrames.begin(), otherFrames.end(),
                            [&candidate](const QRect& other) { return other.intersects(candidate); });
    };
    std::optional<QRect> largest;
    for (const QRect& candidate : candidates) {
        const QRect fitted = candidate.intersected(area);
        if (smallest.isValid() && fitted.topLeft() == candidate.topLeft() &&
            fitted.width() >= smallest.width() && fitted.height() >= smallest.height() &&
            coversNothing(fitted) &&
            (!largest || static_cast<long long>(fitted.width()) * fitted.height() >
                             static_cast<long long>(largest->width()) * largest->height())) {
            largest = fitted;
        }
    }
    if (largest) {
        return *largest;
    }
    if (best != nullptr) {
        return *best;
    }
    return pushedInside(beside, area);
}

QList<QRect> placeInTurn(const QList<QSize>& frames, const QRect& mainFrame, const QList<QRect>& fixedFrames,
                         const QList<QRect>& availableAreas, const QList<QSize>& smallest, SpotOrder order) {
    QList<QRect> taken = fixedFrames;
    QList<QRect> placed;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        placed.append(placeBeside(frames[i], mainFrame, taken, availableAreas,
                                  i < smallest.size() ? smallest[i] : QSize(), order));
        taken.append(placed.back());
    }
    return placed;
}

// How far an arrangement falls short: the windows placed over another (the
// main window counting most), then the windows made smaller.
std::pair<long long, long long> shortfall(const QList<QRect>& placed, const QList<QSize>& frames,
                                          const QRect& mainFrame, const QList<QRect>& fixedFrames) {
    long long covering = 0;
    long long shrunk = 0;
    for (qsizetype i = 0; i < placed.size(); ++i) {
        if (placed[i].intersects(mainFrame)) {
            covering += placed.size() + 1;
        }
        const bool coversAnother =
            std::any_of(fixedFrames.begin(), fixedFrames.end(),
                        [&](const QRect& fixed) { return fixed.intersects(placed[i]); }) ||
            std::any_of(placed.begin(), placed.begin() + i,
                        [&](const QRect& earlier) { return earlier.intersects(placed[i]); });
        covering += coversAnother ? 1 : 0;
        shrunk += placed[i].size() != frames[i] ? 1 : 0;
    }
    return {covering, shrunk};
}

} // namespace

QRect placeBesideMainWindow(QSize frame, const QRect& mainFrame, const QList<QRect>& otherFrames,
                            const QList<QRect>& availableAreas, QSize smallest) {
    return placeBeside(frame, mainFrame, otherFrames, availableAreas, smallest, SpotOrder::mainWindowFirst);
}

QList<QRect> placeInTurnBesideMainWindow(const QList<QSize>& frames, const QRect& mainFrame,
                                         const QList<QRect>& fixedFrames, const QList<QRect>& availableAreas,
                                         const QList<QSize>& smallest) {
    // The windows stacked in a column where side by side leaves one of them
    // over another or smaller than it wants to be.
    const QList<QRect> sideBySide =
        placeInTurn(frames, mainFrame, fixedFrames, availableAreas, smallest, SpotOrder::mainWindowFirst);
    const QList<QRect> inColumn =
        placeInTurn(frames, mainFrame, fixedFrames, availableAreas, smallest, SpotOrder::columnFirst);
    return shortfall(inColumn, frames, mainFrame, fixedFrames) <
                   shortfall(sideBySide, frames, mainFrame, fixedFrames)
               ? inColumn
               : sideBySide;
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

} // namespace Dotfield
