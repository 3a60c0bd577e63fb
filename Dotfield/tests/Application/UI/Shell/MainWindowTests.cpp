// The main window through its real widgets, offscreen, grabbed to a PNG.

#include <algorithm>
#include <filesystem>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include "Dotfield/Application/UI/Shell/MainWindow.hpp"

using namespace Dotfield;

namespace {

// Scans row by row and stops at the first pixel exactly equal to colour. Blended edge pixels do
// not match, and an empty image gives false.
bool containsColour(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(MainWindowTests, ShowsEachDevicesStatusAndTheSimulatedInstrument) {
    MainWindow window(true);
    window.show();
    // The four launch devices reported below are enough for everyDeviceReported to become true;
    // the dispenser and camera are not needed.
    EXPECT_FALSE(window.everyDeviceReported());
    window.showDeviceStatus(ShellDevice::electronics, "Electronics: connected (2016 redesign)");
    window.showDeviceStatus(ShellDevice::positioner, "Positioner: the DropwrightIIb is not built yet");
    window.showDeviceStatus(ShellDevice::relay, "Relay: connected");
    window.showDeviceStatus(ShellDevice::humiditySensor, "Humidity sensor: not connected");
    EXPECT_TRUE(window.everyDeviceReported());
    // Lets the queued layout run, so widths and the grab reflect the new texts.
    QApplication::processEvents();

    const auto* positioner = window.findChild<QLabel*>("positionerStatus");
    ASSERT_NE(positioner, nullptr);
    EXPECT_EQ(positioner->text(), "Positioner: the DropwrightIIb is not built yet");
    // A width below the size hint would mean the label's text is clipped.
    EXPECT_GE(positioner->width(), positioner->sizeHint().width()) << "the whole line is visible";
    const auto* simulated = window.findChild<QLabel*>("simulatedInstrumentStatus");
    ASSERT_NE(simulated, nullptr);
    EXPECT_TRUE(simulated->isVisible());

    // grab() renders the widget even offscreen; the PNG is kept for inspection.
    const QImage image = window.grab().toImage();
    std::filesystem::create_directories(DOTFIELD_SCREENSHOT_DIR);
    EXPECT_TRUE(image.save(QString(DOTFIELD_SCREENSHOT_DIR) + "/main-window.png"));
    // The simulated instrument field is detected in the picture by its exact fill colour, not by
    // its widget.
    EXPECT_TRUE(containsColour(image, QColor("#f2c14e"))) << "the simulated instrument field shows";
}

TEST(MainWindowTests, ARealInstrumentHasNoSimulatedInstrumentField) {
    MainWindow window(false);
    EXPECT_EQ(window.findChild<QLabel*>("simulatedInstrumentStatus"), nullptr);
    // On a real instrument a device line starts as "connecting" until its state is reported.
    EXPECT_EQ(window.deviceStatus(ShellDevice::relay), "Relay: connecting");
}

// Long device states widen the window instead of drawing one field over the next.
TEST(MainWindowTests, LongStatesNeverOverlapTheirNeighbours) {
    MainWindow window(true);
    // 600 by 300 is a starting size; the long states that follow must make the window grow rather
    // than overlap.
    window.resize(600, 300);
    window.show();
    window.showDeviceStatus(ShellDevice::electronics, "Electronics: connected (2016 redesign)");
    window.showDeviceStatus(ShellDevice::positioner, "Positioner: DropwrightIIb connecting");
    window.showDeviceStatus(ShellDevice::relay, "Relay: connected");
    window.showDeviceStatus(ShellDevice::humiditySensor, "Humidity sensor: connected");
    window.showDeviceStatus(ShellDevice::dispenser, "Dispenser: connected (not calibrated)");
    window.showDeviceStatus(ShellDevice::camera, "Camera: not connected");
    QApplication::processEvents();

    // Two rows, each in reading order: the launch's four devices, then the
    // dispenser, the camera and the simulated instrument's mark.
    const std::vector<std::vector<const char*>> rows{
        {"electronicsStatus", "positionerStatus", "relayStatus", "humiditySensorStatus"},
        {"dispenserStatus", "cameraStatus", "simulatedInstrumentStatus"}};
    // Starts at -1 so the first row's top edge, at 0 or more, passes the check.
    int previousBottom = -1;
    for (const auto& row : rows) {
        // Reset for each row, so every row is checked from its left edge.
        int previousRight = -1;
        int rowBottom = -1;
        for (const char* name : row) {
            const auto* field = window.findChild<QLabel*>(name);
            ASSERT_NE(field, nullptr) << name;
            // Maps the label's origin into window coordinates so fields in different layouts
            // compare on one grid.
            const QRect frame(field->mapTo(&window, QPoint(0, 0)), field->size());
            EXPECT_GE(field->width(), field->sizeHint().width()) << name << " is clipped";
            EXPECT_TRUE(window.rect().contains(frame)) << name << " lies outside the window";
            // QRect::right() is left plus width minus one, so a strict comparison means the two
            // fields share no pixel column.
            EXPECT_GT(frame.left(), previousRight) << name << " overlaps the field before it";
            EXPECT_GT(frame.top(), previousBottom) << name << " overlaps the row above";
            previousRight = frame.right();
            rowBottom = std::max(rowBottom, frame.bottom());
        }
        // The tallest field sets the row's bottom, so the next row must lie wholly below all of
        // it.
        previousBottom = rowBottom;
    }
}
