// Where the placer puts the windows a run opens: stand-ins for the
// program's windows, one of them growing as its contents arrive, opened in
// every order on the offscreen screen. The first run's desktop is saved as
// screenshots/window-placement.png.

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "Dotfield/Platform/Qt/WindowPlacer.hpp"
#include "Dotfield/tests/Support/DesktopPicture.hpp"

namespace Dotfield {
namespace {

struct StandIn {
    const char* kind;
    QSize size;
    // The size its contents give it once shown; empty: it keeps its size.
    QSize grownTo;
};

constexpr std::array<StandIn, 5> standIns{{
    {"Camera", {260, 190}, {}},
    {"Humidity", {200, 110}, {250, 150}},
    {"Document", {220, 170}, {}},
    {"SurfaceCant", {170, 120}, {}},
    {"Topography", {150, 200}, {}},
}};

const WindowRoles roles{.lessUrgent = {"Camera", "Humidity"}, .keepInSight = {}};

std::unique_ptr<QWidget> makeWindow(const QString& name, QSize size) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(name);
    window->setWindowTitle(name);
    auto* layout = new QVBoxLayout(window.get());
    auto* label = new QLabel(name, window.get());
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window->resize(size);
    return window;
}

class WindowPlacerOrder : public ::testing::Test {
  protected:
    // Opens the main window, then the stand-ins in this order, and answers
    // every window's frame by name ("Main" for the main window).
    std::map<QString, QRect> openInOrder(const std::vector<std::size_t>& order, const char* screenshot = nullptr) {
        const auto main = makeWindow("Main", {300, 200});
        main->move(screen.topLeft());
        const WindowPlacer placer(*main, roles);
        main->show();
        std::vector<std::unique_ptr<QWidget>> windows(standIns.size());
        for (const std::size_t index : order) {
            const StandIn& standIn = standIns[index];
            windows[index] = makeWindow(QString::fromLatin1(standIn.kind), standIn.size);
            windows[index]->show();
            if (!standIn.grownTo.isEmpty()) {
                windows[index]->resize(standIn.grownTo);
            }
        }
        QApplication::processEvents();
        std::map<QString, QRect> frames{{"Main", main->frameGeometry()}};
        QList<QWidget*> shown{main.get()};
        for (const auto& window : windows) {
            frames[window->objectName()] = window->frameGeometry();
            shown.append(window.get());
        }
        if (screenshot != nullptr) {
            std::filesystem::create_directories(DOTFIELD_SCREENSHOT_DIR);
            Testing::desktopPicture(screen, shown)
                .save(QString::fromStdString(std::string(DOTFIELD_SCREENSHOT_DIR) + "/" + screenshot + ".png"), "PNG");
        }
        return frames;
    }

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
};

TEST_F(WindowPlacerOrder, InEveryOpeningOrderTheWindowsStayWhereTheyAreOnScreenWithoutOverlaps) {
    std::vector<std::size_t> order(standIns.size());
    std::iota(order.begin(), order.end(), 0);
    int orders = 0;
    do {
        ++orders;
        const auto frames = openInOrder(order, orders == 1 ? "window-placement" : nullptr);
        for (const auto& [name, frame] : frames) {
            EXPECT_TRUE(screen.contains(frame)) << name.toStdString() << " off the screen";
            for (const auto& [otherName, other] : frames) {
                EXPECT_TRUE(name == otherName || !frame.intersects(other))
                    << name.toStdString() << " covers " << otherName.toStdString() << " after opening in order "
                    << ::testing::PrintToString(order);
            }
        }
        if (HasFailure()) {
            break;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 120);
}

// Opening one window after another moves none of those already open.
TEST_F(WindowPlacerOrder, OpeningAWindowMovesNoneAlreadyOpen) {
    const auto main = makeWindow("Main", {300, 200});
    main->move(screen.topLeft());
    const WindowPlacer placer(*main, roles);
    main->show();
    std::vector<std::unique_ptr<QWidget>> windows;
    std::vector<QRect> placed;
    for (const StandIn& standIn : standIns) {
        windows.push_back(makeWindow(QString::fromLatin1(standIn.kind), standIn.size));
        windows.back()->show();
        if (!standIn.grownTo.isEmpty()) {
            windows.back()->resize(standIn.grownTo);
        }
        QApplication::processEvents();
        for (std::size_t i = 0; i + 1 < windows.size(); ++i) {
            EXPECT_EQ(windows[i]->frameGeometry(), placed[i])
                << windows[i]->objectName().toStdString() << " moved when " << standIn.kind << " opened";
        }
        placed.push_back(windows.back()->frameGeometry());
    }
    // Closed and opened again: where it was.
    windows[1]->close();
    windows[1]->show();
    QApplication::processEvents();
    EXPECT_EQ(windows[1]->frameGeometry(), placed[1]);
}

TEST_F(WindowPlacerOrder, AWindowTheOperatorWorkedInKeepsItsPlaceAndTheLaterOnesKeepClearOfIt) {
    const auto main = makeWindow("Main", {300, 200});
    main->move(screen.topLeft());
    const WindowPlacer placer(*main, roles);
    main->show();
    // The humidity window opens first, and the operator types in it.
    const auto humidity = makeWindow("Humidity", {200, 110});
    auto* field = new QPushButton("Field", humidity.get());
    humidity->layout()->addWidget(field);
    humidity->show();
    QTest::mouseClick(field, Qt::LeftButton);
    const QRect worked = humidity->frameGeometry();

    // The camera, earlier in turn, opens after it: the humidity window stays.
    const auto camera = makeWindow("Camera", {260, 190});
    camera->show();
    EXPECT_EQ(humidity->frameGeometry(), worked);
    EXPECT_FALSE(camera->frameGeometry().intersects(worked));
    EXPECT_FALSE(camera->frameGeometry().intersects(main->frameGeometry()));
    EXPECT_TRUE(screen.contains(camera->frameGeometry()));
}

// The main window starts where the program puts it, not where a window
// manager would; the windows placed beside it follow it when it moves, all
// but one the operator moved, which stays where they put it.
TEST_F(WindowPlacerOrder, TheMainWindowStartsAtTheScreensTopLeftAndThePlacedWindowsFollowIt) {
    const auto main = makeWindow("Main", {300, 200});
    const WindowPlacer placer(*main, roles);
    main->show();
    EXPECT_EQ(main->frameGeometry().topLeft(), screen.topLeft());
    const auto camera = makeWindow("Camera", {260, 190});
    camera->show();
    const auto humidity = makeWindow("Humidity", {200, 110});
    humidity->show();

    // The operator drags the humidity window away, then the main window.
    const QPoint putThere = screen.topLeft() + QPoint(700, 500);
    humidity->move(putThere);
    main->move(screen.topLeft() + QPoint(100, 40));
    QApplication::processEvents();
    const QRect mainFrame = main->frameGeometry();
    EXPECT_EQ(camera->frameGeometry().topLeft(), QPoint(mainFrame.right() + 1 + 8, mainFrame.top()))
        << "the camera window follows the main window";
    EXPECT_EQ(humidity->frameGeometry().topLeft(), putThere) << "the moved window stays";
}

// A window its window manager holds elsewhere (framing it) while the main
// window moves misses its turn to follow; once back where it was placed it
// takes its place beside the main window, over none of the others. Seeded
// draws of where it was held and where the main window went.
TEST_F(WindowPlacerOrder, AWindowHeldElsewhereWhileTheMainWindowMovedFollowsItOnceBack) {
    std::mt19937 draw(20261213);
    std::uniform_int_distribution<int> held(-60, 60);
    std::uniform_int_distribution<int> mainX(0, 200);
    std::uniform_int_distribution<int> mainY(0, 120);
    for (int run = 0; run < 12 && !HasFailure(); ++run) {
        const auto main = makeWindow("Main", {300, 200});
        main->move(screen.topLeft());
        const WindowPlacer placer(*main, roles);
        main->show();
        const auto camera = makeWindow("Camera", {260, 190});
        camera->show();
        const auto humidity = makeWindow("Humidity", {200, 110});
        humidity->show();
        QApplication::processEvents();
        const QPoint placedAt = humidity->pos();

        QPoint heldOffset(held(draw), held(draw));
        if (heldOffset.isNull()) {
            heldOffset = {1, 0};
        }
        humidity->move(placedAt + heldOffset);
        QApplication::processEvents();
        const QPoint mainTo = screen.topLeft() + QPoint(mainX(draw), 40 + mainY(draw));
        main->move(mainTo);
        QApplication::processEvents();
        humidity->move(placedAt);
        QApplication::processEvents();

        const QRect frame = humidity->frameGeometry();
        const std::string where = "run " + std::to_string(run) + ", held " + std::to_string(heldOffset.x()) + "," +
                                  std::to_string(heldOffset.y()) + ", main at " + std::to_string(mainTo.x()) + "," +
                                  std::to_string(mainTo.y());
        EXPECT_FALSE(frame.intersects(main->frameGeometry())) << where;
        EXPECT_FALSE(frame.intersects(camera->frameGeometry())) << where;
        EXPECT_TRUE(screen.contains(frame)) << where;
    }
}

} // namespace
} // namespace Dotfield
