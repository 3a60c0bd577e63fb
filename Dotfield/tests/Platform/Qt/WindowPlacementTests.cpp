// Where windows go, rectangles in and rectangles out: the program's own
// windows (their frames and least frames as a window manager with 25-pixel
// title bars gives them) on the screens the issue names, then a seeded sweep
// over screen sizes, panels, main window places, window sets and opening
// orders.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <QList>
#include <QRect>
#include <QRegion>

#include <gtest/gtest.h>

#include "Dotfield/Platform/Qt/WindowPlacement.hpp"

namespace Dotfield {
namespace {

struct Kind {
    const char* name;
    QSize size;
    QSize smallest;
    bool lessUrgent = false;
};

// The program's windows as a window manager frames them.
const Kind camera{"Camera", {642, 534}, {642, 534}, true};
const Kind humidity{"Humidity", {608, 463}, {584, 463}, true};
const Kind document{"Document", {1002, 625}, {992, 433}};
const std::vector<Kind> programWindows{
    camera,
    humidity,
    document,
    {"Dispenser Calibration", {722, 565}, {213, 215}},
    {"Dispenser Diagnostics", {642, 505}, {584, 435}},
    {"Dispenser Controls", {548, 271}, {548, 271}},
    {"Rotational Calibration", {496, 153}, {496, 153}},
    {"Solution Wells", {592, 507}, {502, 507}},
    {"Surface Cant Calibration", {928, 480}, {928, 480}},
    {"Relay Controls", {269, 416}, {269, 416}},
    {"Topography Map", {824, 523}, {815, 523}},
    {"Preferences", {664, 198}, {664, 198}},
};

// The main window at the top left, and its Abort.
const QRect mainFrame(0, 0, 1182, 505);
const QRect abortButton(692, 232, 118, 25);

long long areaOf(const QRegion& region) {
    long long area = 0;
    for (const QRect& rect : region) {
        area += static_cast<long long>(rect.width()) * rect.height();
    }
    return area;
}

// The desktop after each placement, stacked as the places say: the windows
// put at the bottom under all (the last one lowest), the others in the order
// they were shown, the main window over all.
struct Desktop {
    PlacementDesk desk;
    QList<ShownWindow> shown;

    QList<const ShownWindow*> stack() const {
        QList<const ShownWindow*> stacked;
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            if (it->layer == WindowLayer::bottom) {
                stacked.append(&*it);
            }
        }
        for (const ShownWindow& window : shown) {
            if (window.layer != WindowLayer::bottom) {
                stacked.append(&window);
            }
        }
        return stacked;
    }
    QRegion visible(const ShownWindow& window) const {
        const auto stacked = stack();
        QRegion region(window.frame);
        for (qsizetype i = stacked.indexOf(&window) + 1; i < stacked.size(); ++i) {
            region -= stacked[i]->frame;
        }
        return region.subtracted(desk.mainFrame);
    }
    // Enough of its title bar in sight to grab it by.
    bool titleInSight(const ShownWindow& window) const {
        const QRect bar(window.frame.topLeft(), QSize(window.frame.width(), desk.titleBarHeight));
        return areaOf(visible(window).intersected(bar)) >=
               static_cast<long long>(bar.height()) * std::min(bar.width(), 3 * bar.height());
    }

    // At least a square two title bars wide in sight.
    bool someInSight(const ShownWindow& window) const {
        return areaOf(visible(window)) >= 4LL * desk.titleBarHeight * desk.titleBarHeight;
    }

    WindowPlace open(const Kind& kind) {
        const WindowPlace place =
            placeWindow(desk, shown,
                        {.size = kind.size, .smallest = kind.smallest, .lessUrgent = kind.lessUrgent, .before = {}});
        shown.append({place.frame, kind.lessUrgent, place.layer});
        return place;
    }
};

Desktop desktopOf(QRect area, QRect main = mainFrame, QRect keep = abortButton) {
    return {{.area = area, .mainFrame = main, .keepInSight = keep, .titleBarHeight = 25}, {}};
}

TEST(WindowPlacement, TheProgramsWindowsOnTheScreensOperatorsUse) {
    const struct {
        const char* what;
        QRect area;
        std::vector<Kind> opened;
        std::vector<WindowPlace> expected;
    } cases[] = {
        {"1920 x 1080: the camera right of the main window, the humidity graph below it",
         QRect(0, 0, 1920, 1080),
         {camera, humidity},
         {{QRect(1190, 0, 642, 534), WindowLayer::front}, {QRect(0, 513, 608, 463), WindowLayer::front}}},
        {"1920 x 1080: a document beside them, made shorter to fit",
         QRect(0, 0, 1920, 1080),
         {camera, humidity, document},
         {{QRect(1190, 0, 642, 534), WindowLayer::front},
          {QRect(0, 513, 608, 463), WindowLayer::front},
          {QRect(616, 542, 1002, 538), WindowLayer::front}}},
        {"1366 x 768: no room beside the main window: camera and humidity graph under it, off Abort",
         QRect(0, 0, 1366, 768),
         {camera, humidity},
         {{QRect(0, 234, 642, 534), WindowLayer::behindMainWindow},
          {QRect(782, 305, 584, 463), WindowLayer::behindMainWindow}}},
        {"1366 x 768: the document at its least, behind the main window, its title bar in sight",
         QRect(0, 0, 1366, 768),
         {camera, humidity, document},
         {{QRect(0, 234, 642, 534), WindowLayer::behindMainWindow},
          {QRect(782, 305, 584, 463), WindowLayer::behindMainWindow},
          {QRect(374, 335, 992, 433), WindowLayer::behindMainWindow}}},
        {"1366 x 768: the humidity graph after the document: under it, as the less urgent",
         QRect(0, 0, 1366, 768),
         {camera, document, humidity},
         {{QRect(0, 234, 642, 534), WindowLayer::behindMainWindow},
          {QRect(374, 335, 992, 433), WindowLayer::behindMainWindow},
          {QRect(782, 305, 584, 463), WindowLayer::bottom}}},
    };
    for (const auto& c : cases) {
        Desktop desktop = desktopOf(c.area);
        for (std::size_t i = 0; i < c.opened.size(); ++i) {
            const WindowPlace place = desktop.open(c.opened[i]);
            EXPECT_EQ(place.frame, c.expected[i].frame) << c.what << ": " << c.opened[i].name;
            EXPECT_EQ(place.layer, c.expected[i].layer) << c.what << ": " << c.opened[i].name;
        }
    }
}

TEST(WindowPlacement, AWindowStaysWhereItIsUnlessItNowCoversWhatItDidNot) {
    const QRect area(0, 0, 1920, 1080);
    const QList<ShownWindow> shown{{QRect(1190, 0, 642, 534), true, WindowLayer::front}};
    const PlacementDesk desk{.area = area, .mainFrame = mainFrame, .keepInSight = abortButton, .titleBarHeight = 25};
    const struct {
        const char* what;
        QRect before;
        QSize size;
        QRect expected;
    } cases[] = {
        {"framed where it was", QRect(0, 513, 608, 463), {608, 463}, QRect(0, 513, 608, 463)},
        {"grown into free room", QRect(0, 513, 608, 463), {700, 520}, QRect(0, 513, 700, 520)},
        {"grown over the camera: placed again, in free room", QRect(600, 513, 500, 300), {700, 300},
         QRect(0, 513, 700, 300)},
        {"framed partly off the screen: pushed back on", QRect(1800, 600, 300, 200), {300, 200},
         QRect(1620, 600, 300, 200)},
    };
    for (const auto& c : cases) {
        const WindowPlace place = placeWindow(desk, shown, {.size = c.size, .smallest = {}, .lessUrgent = false, .before = c.before});
        EXPECT_EQ(place.frame, c.expected) << c.what;
    }
}

TEST(WindowPlacement, APositionOffEveryScreenComesBackOntoTheNearest) {
    const QRect wide(0, 0, 1920, 1170);
    const QRect second(1920, 0, 1280, 994);
    const struct {
        const char* what;
        QRect frame;
        QList<QRect> areas;
        QRect expected;
    } cases[] = {
        {"partly on screen: left alone", QRect(1800, 1000, 400, 300), {wide}, QRect(1800, 1000, 400, 300)},
        {"its screen unplugged: back at the right edge",
         QRect(2500, 100, 400, 300),
         {wide},
         QRect(1520, 100, 400, 300)},
        {"above every screen", QRect(100, -900, 400, 300), {wide, second}, QRect(100, 0, 400, 300)},
        {"nearer the second screen", QRect(3500, 2000, 400, 300), {wide, second}, QRect(2800, 694, 400, 300)},
        {"no screens: unchanged", QRect(-5000, 0, 400, 300), {}, QRect(-5000, 0, 400, 300)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(broughtOnScreen(c.frame, c.areas), c.expected) << c.what;
    }
}

// A floating panel (the dispenser state panel, centred on the screen) over
// Abort moves the least distance off it.
TEST(WindowPlacement, AFloatingPanelOverAbortMovesTheLeastDistanceOffIt) {
    const QRect area(0, 0, 1280, 600);
    const QRect abort(692, 232, 118, 25);
    const struct {
        const char* what;
        QRect panel;
        QPoint expected;
    } cases[] = {
        {"clear of it: unchanged", QRect(490, 300, 300, 100), QPoint(490, 300)},
        {"over its lower edge: below it", QRect(490, 250, 300, 100), QPoint(490, 257)},
        {"over its upper edge: above it", QRect(490, 150, 300, 100), QPoint(490, 132)},
        {"no room above or below: beside it", QRect(500, 0, 300, 600), QPoint(392, 0)},
        {"no room anywhere: unchanged", QRect(0, 0, 1280, 600), QPoint(0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keptOff(c.panel, abort, area), c.expected) << c.what;
    }
}

// Whether a rectangle of this size fits somewhere in the area clear of the
// obstacles: pushed left and up as far as it goes, a rectangle that fits
// touches the area's edge or an obstacle's right or bottom edge on each side.
bool fitsClearOf(QSize size, const QRect& area, const QList<QRect>& obstacles) {
    QList<int> xs{area.left()};
    QList<int> ys{area.top()};
    for (const QRect& obstacle : obstacles) {
        xs.append(obstacle.right() + 1);
        ys.append(obstacle.bottom() + 1);
    }
    for (const int y : ys) {
        for (const int x : xs) {
            const QRect at(QPoint(x, y), size);
            if (area.contains(at) &&
                std::none_of(obstacles.begin(), obstacles.end(), [&](const QRect& o) { return o.intersects(at); })) {
                return true;
            }
        }
    }
    return false;
}

// Whether, with this window placed over the earlier ones, its title bar and
// those of the earlier windows that were in sight stay so, and each earlier
// window in sight keeps some of itself in sight.
bool keepsInSight(const Desktop& before, const ShownWindow& placed) {
    Desktop after = before;
    after.shown.append(placed);
    if (!after.titleInSight(after.shown.back())) {
        return false;
    }
    for (qsizetype i = 0; i < before.shown.size(); ++i) {
        if ((before.titleInSight(before.shown[i]) && !after.titleInSight(after.shown[i])) ||
            (before.someInSight(before.shown[i]) && !after.someInSight(after.shown[i]))) {
            return false;
        }
    }
    return true;
}

// Whether any spot on a grid two title bars apart, at the window's least or
// own size, keeps off the main window and Abort and keeps every title bar in sight.
bool anySpotKeepsInSight(const Desktop& before, const Kind& kind) {
    const PlacementDesk& desk = before.desk;
    const int step = std::max(2 * desk.titleBarHeight, 16);
    for (const QSize size : {kind.smallest, kind.size}) {
        for (int y = desk.area.top(); y + size.height() - 1 <= desk.area.bottom(); y += step) {
            for (int x = desk.area.left(); x + size.width() - 1 <= desk.area.right(); x += step) {
                const QRect spot(QPoint(x, y), size);
                if (!spot.intersects(desk.mainFrame) && !spot.intersects(desk.keepInSight) &&
                    keepsInSight(before, {spot, kind.lessUrgent, WindowLayer::front})) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Screens from the small laptop up (and a few below), with or without a
// panel, the main window at its usual size or another, anywhere on the
// screen; the program's windows and made-up ones, in any order.
TEST(WindowPlacement, EveryScreenEveryOrderKeepsTheMainWindowAndAbortInSight) {
    std::mt19937 random(20261213);
    const auto between = [&random](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    const std::vector<QSize> namedScreens{{1280, 720},  {1366, 768},  {1440, 900},  {1600, 900},
                                          {1920, 1080}, {1920, 1200}, {2560, 1440}, {1080, 1920},
                                          {1280, 1024}, {3440, 1440}, {1024, 600},  {800, 600}};
    for (int run = 0; run < 400; ++run) {
        const QSize screen = run < static_cast<int>(namedScreens.size() * 8)
                                 ? namedScreens[static_cast<std::size_t>(run) % namedScreens.size()]
                                 : QSize(between(1280, 3840), between(720, 2160));
        const int panel = between(0, 2) == 0 ? between(24, 48) : 0;
        const QRect area(0, between(0, 1) == 0 ? 0 : panel, screen.width(), screen.height() - panel);
        QRect main(area.topLeft(), mainFrame.size().boundedTo(area.size()));
        QRect keep = abortButton.translated(area.topLeft());
        if (between(0, 3) == 0) {
            // The operator moved or resized the main window.
            main.setSize(QSize(between(804, std::min(1600, area.width())), between(309, std::min(900, area.height()))));
            main.moveTo(area.left() + between(0, area.width() - main.width()),
                        area.top() + between(0, area.height() - main.height()));
            keep = QRect(main.left() + between(0, main.width() - 118), main.top() + between(25, main.height() - 25),
                         118, 25);
        }
        Desktop desktop = desktopOf(area, main, keep);
        desktop.desk.titleBarHeight = between(18, 30);

        std::vector<Kind> kinds = programWindows;
        for (int extra = between(0, 4); extra > 0; --extra) {
            const QSize size(between(150, 1100), between(100, 800));
            kinds.push_back({"made-up", size, QSize(between(size.width() * 4 / 10, size.width()),
                                                   between(size.height() * 4 / 10, size.height())),
                             between(0, 2) == 0});
        }
        std::shuffle(kinds.begin(), kinds.end(), random);
        kinds.resize(static_cast<std::size_t>(between(1, static_cast<int>(kinds.size()))));
        const bool large = area.width() >= 1280 && area.height() >= 720 - 48;

        for (const Kind& kind : kinds) {
            const std::string what = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) +
                                     " run " + std::to_string(run) + ", " + kind.name;
            const Desktop before = desktop;
            const WindowPlace place = desktop.open(kind);
            const QRect frame = place.frame;
            const ShownWindow& placed = desktop.shown.back();

            // Its size: its own where there is room, never below what its controls need.
            EXPECT_GE(frame.width(), kind.smallest.width()) << what;
            EXPECT_GE(frame.height(), kind.smallest.height()) << what;
            EXPECT_LE(frame.width(), kind.size.width()) << what;
            EXPECT_LE(frame.height(), kind.size.height()) << what;
            if (kind.smallest.width() <= area.width() && kind.smallest.height() <= area.height()) {
                EXPECT_TRUE(area.contains(frame)) << what << ": off the screen";
            }
            // Over the main window never: where it lies on the main window's
            // area, it is stacked under it; where free room holds it, it
            // keeps off the main window altogether.
            if (frame.intersects(main)) {
                EXPECT_NE(place.layer, WindowLayer::front) << what << ": over the main window";
                if (large) {
                    EXPECT_FALSE(fitsClearOf(kind.smallest, area, {withGap(main), withGap(keep)}))
                        << what << ": under the main window with room beside it";
                }
            }
            // Over Abort never, even raised, where any place keeps off it.
            if (frame.intersects(keep)) {
                EXPECT_FALSE(fitsClearOf(kind.smallest, area, {withGap(keep)})) << what << ": over Abort";
            }
            // Into free room first: it covers another only where no free room holds it.
            const bool coversAnother = std::any_of(before.shown.begin(), before.shown.end(),
                                                   [&](const ShownWindow& other) { return other.frame.intersects(frame); });
            if (coversAnother || frame.intersects(main)) {
                QList<QRect> taken{withGap(main), withGap(keep)};
                for (const ShownWindow& other : before.shown) {
                    taken.append(withGap(other.frame));
                }
                EXPECT_FALSE(fitsClearOf(kind.smallest, area, taken)) << what << ": covers another with room free";
            }
            // Cascaded, not piled: where it keeps off the main window, its
            // title bar is in sight, and every earlier window keeps its own
            // title bar and some of itself in sight, wherever any spot on the
            // screen allows that.
            if (!frame.intersects(main) && place.layer == WindowLayer::front && !keepsInSight(before, placed) &&
                anySpotKeepsInSight(before, kind)) {
                ADD_FAILURE() << what << ": hides a title bar or a whole window where another spot would not";
            }
            // Framed again where it stands, it stays.
            const WindowPlace again = placeWindow(desktop.desk, before.shown,
                                                  {.size = frame.size(), .smallest = kind.smallest,
                                                   .lessUrgent = kind.lessUrgent, .before = frame});
            EXPECT_EQ(again.frame, frame) << what << ": moved when framed again";
            if (HasFailure()) {
                return;
            }
        }
    }
}

} // namespace
} // namespace Dotfield
