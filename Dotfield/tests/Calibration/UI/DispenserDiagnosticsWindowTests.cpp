// The dispenser diagnostics window through its widgets, offscreen, fed from
// a thread of its own as the status poll feeds it.

#include <QApplication>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <thread>

#include "Dotfield/Calibration/UI/DispenserDiagnosticsController.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/Qt/QtMainThreadBinding.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"
#include "Dotfield/tests/Support/PooledThreads.hpp"

// LeakSanitizer calls this hook for its default suppressions; the returned rule keeps leaks whose
// stack passes through libfontconfig.so out of the report for the whole test binary.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace Dotfield {
namespace {

// One standard deviation shared by the statistics and the readings, so a reading built with
// `deviations` lies exactly that many deviations from its point's average.
constexpr double sd = 2.0;

// Point k: average 600 + 10 k, standard deviation 2, at 200 + 100 k kHz.
DispenserStatistics statistics(double shift = 0.0) {
    // Captures `shift` by reference; it is only called within this function, so the reference
    // never outlives it. Point 2, for example, has average 620 + shift and sits at 400 kHz.
    const auto point = [&](int k) {
        return StatisticalImpedanceMeasurement{600.0 + 10.0 * k + shift, sd, {Zovudidova::kilohertz(200.0 + 100.0 * k), 2}};
    };
    return {point(0), point(1), point(2), point(3), point(4)};
}

// Every point at its average, but point `away` off by `deviations` x sd.
DispenserStatusReading reading(int away = -1, double deviations = 0.0) {
    // Value-initialised, so any slot the loop below does not set starts at zero.
    DispenserStatusReading result{};
    for (int k = 0; k < 5; ++k) {
        // With away = 0 and deviations = 15√2, point 0 reads 600 + 30√2 ≈ 642.43 and points 1 to 4
        // read 610, 620, 630 and 640.
        result[static_cast<std::size_t>(k)] = {600.0 + 10.0 * k + (k == away ? deviations * sd : 0.0), 0.0};
    }
    return result;
}

class DispenserDiagnosticsWindow : public ::testing::Test {
  protected:
    // Routes MainQueue's main work through Qt's event loop for the test, keeping the earlier
    // binding so the destructor can put it back.
    DispenserDiagnosticsWindow() { previous = MainQueue::main().bind(std::make_shared<QtMainThreadBinding>()); }
    ~DispenserDiagnosticsWindow() override {
        // The window goes first, then pending events are served while the Qt binding is still
        // bound; only then is the earlier binding restored.
        window.reset();
        QCoreApplication::processEvents();
        MainQueue::main().bind(previous);
    }
    // As the poll does: on a thread of its own.
    void feed(int count, const DispenserStatusReading& readings, const std::optional<DispenserStatistics>& stats) {
        // The lambda captures the arguments by reference; this is sound only because `join` below
        // returns before `feed` does.
        std::thread poll([&] {
            for (int i = 0; i < count; ++i) {
                window->updateWithNewReadings(readings, stats);
            }
        });
        // Every call has returned once this returns, but whatever they posted to the main thread
        // runs only when events are served, as serveUntil does.
        poll.join();
    }
    // Serves events until the condition holds.
    static bool serveUntil(const std::function<bool()>& condition) {
        // Each failed check waits one millisecond while serving Qt events; the result is whatever
        // `eventually` reports.
        return Dotfield::Testing::eventually(condition, [] { QTest::qWait(1); });
    }
    // Serves events until the curve holds n points.
    bool curveHolds(int n) {
        // Waits for an exact count, so a curve that overshoots n fails just like one that never
        // reaches it.
        return serveUntil([&] { return window->sensorReadingPlot()->count() == n; });
    }
    // Serves events until what was handed to the main queue so far has run.
    static bool mainQueueWorkedThrough() {
        // Shared ownership keeps the flag alive in the queued task even when serveUntil gives up
        // and this function returns before the task has run.
        auto ran = std::make_shared<bool>(false);
        MainQueue::main().async([ran] { *ran = true; });
        return serveUntil([&] { return *ran; });
    }
    void save(const char* name) {
        // DOTFIELD_SCREENSHOT_DIR comes from the build; create_directories does nothing when the
        // directory already exists.
        std::filesystem::create_directories(DOTFIELD_SCREENSHOT_DIR);
        EXPECT_TRUE(window->grab().save(QString(DOTFIELD_SCREENSHOT_DIR) + "/" + name + ".png", "PNG"));
    }

    std::shared_ptr<MainThreadBinding> previous;
    std::unique_ptr<DispenserDiagnosticsController> window = std::make_unique<DispenserDiagnosticsController>();
};

TEST_F(DispenserDiagnosticsWindow, ShowsTheNewest200SamplesAgainstTheThreshold) {
    EXPECT_EQ(window->sensorReadingPlot()->count(), 0);
    // Before any sample the threshold is a flat line at 0.6 spanning the 200 sample slots.
    ASSERT_EQ(window->thresholdPlot()->count(), 2);
    EXPECT_EQ(window->thresholdPlot()->at(0), QPointF(0.0, 0.6));
    EXPECT_EQ(window->thresholdPlot()->at(1), QPointF(200.0, 0.6));

    // Created before the window is shown, so ranSince covers every redraw that follows.
    const Testing::QtPoolActivity pool;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // 250 samples in all: the oldest 50 fall out of the newest 200, leaving 75 at the averages
    // (slots 0–74) followed by 125 offset ones (slots 75–199).
    feed(125, reading(), statistics());
    feed(125, reading(0, 15.0 * std::numbers::sqrt2), statistics());
    ASSERT_TRUE(curveHolds(200));
    ASSERT_TRUE(mainQueueWorkedThrough());
    const auto points = window->sensorReadingPlot()->points();
    EXPECT_EQ(points.front().x(), 0.0);
    EXPECT_EQ(points.back().x(), 199.0);
    // 75 samples at the averages, then 125 one unit of deviation off at point 1.
    EXPECT_EQ(points[74].y(), 0.0);
    EXPECT_NEAR(points[75].y(), std::erf(1.0), 1e-12);
    save("DispenserDiagnosticsController");
    // The curve is drawn: dark blue pixels inside the graph.
    const QImage image = window->graphView()->grab().toImage();
    // Counts pixels that are strongly blue with low red and green; more than 100 shows a drawn
    // curve rather than stray anti-aliasing.
    int curve = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            curve += colour.blue() > 80 && colour.red() < 60 && colour.green() < 90 ? 1 : 0;
        }
    }
    EXPECT_GT(curve, 100);
    // The graph redraws with every sample while the window is open: its grid
    // lines are filled where they are drawn, without waking a pool of threads.
    EXPECT_FALSE(pool.ranSince());
}

TEST_F(DispenserDiagnosticsWindow, NewStatisticsRedrawEverySample) {
    window->show();
    feed(10, reading(), statistics());
    ASSERT_TRUE(curveHolds(10));
    // Shifting every average by 30 sd = 60 leaves all eleven samples 30 deviations below the new
    // averages, so each y above 0.99 shows the first ten were recomputed too.
    feed(1, reading(), statistics(30.0 * sd));
    ASSERT_TRUE(curveHolds(11));
    ASSERT_TRUE(mainQueueWorkedThrough());
    for (const QPointF& point : window->sensorReadingPlot()->points()) {
        EXPECT_GT(point.y(), 0.99) << point.x();
    }
}

TEST_F(DispenserDiagnosticsWindow, UpdatesWhileHiddenShowWhenTheWindowIsShown) {
    feed(30, reading(), statistics());
    // The queue is drained, yet the count stays zero: samples fed while hidden are held back
    // rather than drawn.
    ASSERT_TRUE(mainQueueWorkedThrough());
    EXPECT_EQ(window->sensorReadingPlot()->count(), 0);
    window->show();
    EXPECT_TRUE(curveHolds(30));
}

TEST_F(DispenserDiagnosticsWindow, TheAdvancedPanelTabulatesThePointsAndGrowsTheWindowAtItsBottom) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTableWidget* table = window->detailTable();
    // Before any sample: the points, zero current values and bars, no statistics.
    QTest::mouseClick(window->advancedOptionsButton(), Qt::LeftButton);
    EXPECT_EQ(table->item(0, 0)->text(), "1");
    EXPECT_EQ(table->item(0, 1)->text(), "");
    EXPECT_EQ(table->item(0, 4)->text(), "0");
    QTest::mouseClick(window->advancedOptionsButton(), Qt::LeftButton);

    const QRect before = window->geometry();
    // Point 1 reads 610 + 15√2 × 2 ≈ 652.426; column 4 prints it with 'g' and 6 significant
    // digits, giving "652.426".
    feed(3, reading(1, 15.0 * std::numbers::sqrt2), statistics());
    QTest::mouseClick(window->advancedOptionsButton(), Qt::LeftButton);
    EXPECT_TRUE(window->advancedOptionsViewCurrentlyVisible());
    // The window grows by the panel's height plus a 10-pixel margin, and keeps its top-left corner
    // and width.
    const int grown = window->advancedOptionsView()->height() + 10;
    EXPECT_EQ(window->geometry(), QRect(before.x(), before.y(), before.width(), before.height() + grown));
    // QRect::bottom() is y + height − 1, so this places the panel's last row exactly 10 pixels
    // above the window's bottom.
    EXPECT_EQ(window->advancedOptionsView()->geometry().bottom(), window->height() - 10 - 1);
    EXPECT_EQ(window->advancedOptionsView()->x(), 20);

    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(table->item(row, 0)->text(), QString::number(row + 1));
        EXPECT_EQ(table->item(row, 1)->text(), QString::number(200 + 100 * row));
        EXPECT_EQ(table->item(row, 2)->text(), QString::number(600 + 10 * row));
        EXPECT_EQ(table->item(row, 3)->text(), "2");
    }
    const auto bar = [&](int row) { return static_cast<QProgressBar*>(table->cellWidget(row, 5)); };
    EXPECT_EQ(bar(0)->value(), 0);
    EXPECT_EQ(bar(0)->text(), "0.00");
    EXPECT_EQ(bar(1)->text(), "16.85");
    EXPECT_EQ(table->item(1, 4)->text(), QString::number(610.0 + 15.0 * std::numbers::sqrt2 * sd, 'g', 6));
    QApplication::processEvents();
    save("DispenserDiagnosticsController-advanced");

    QTest::mouseClick(window->advancedOptionsButton(), Qt::LeftButton);
    EXPECT_FALSE(window->advancedOptionsViewCurrentlyVisible());
    EXPECT_EQ(window->geometry(), before);
}

TEST_F(DispenserDiagnosticsWindow, UncalibratedSamplesDrawNoCurveAndLeaveTheStatisticsBlank) {
    window->show();
    QTest::mouseClick(window->advancedOptionsButton(), Qt::LeftButton);
    // With no statistics, the readings still reach the table as plain values.
    feed(5, reading(), std::nullopt);
    ASSERT_TRUE(mainQueueWorkedThrough());
    QApplication::processEvents();
    EXPECT_EQ(window->sensorReadingPlot()->count(), 0);
    QTableWidget* table = window->detailTable();
    // Row 2 shows its raw reading, 600 + 10 × 2 = 620, while the average column stays blank and
    // the bar stays at zero.
    EXPECT_TRUE(serveUntil([&] { return table->item(2, 4)->text() == "620"; }));
    EXPECT_EQ(table->item(2, 2)->text(), "");
    EXPECT_EQ(static_cast<QProgressBar*>(table->cellWidget(2, 5))->value(), 0);
    for (const QPointF& point : window->sensorReadingPlot()->points()) {
        EXPECT_FALSE(std::isnan(point.y()));
    }
}

} // namespace
} // namespace Dotfield
