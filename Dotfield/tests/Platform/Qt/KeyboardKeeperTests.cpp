// Which windows may take the keyboard as they are mapped (offscreen): what
// the window manager is told, and the keyboard given when the operator asks.
// What window managers make of it is checked on a real desktop by
// dotfield-desktop-check.

#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "Dotfield/Platform/Qt/KeyboardKeeper.hpp"
#include "Dotfield/Platform/Qt/Widgets/DeviceWindowController.hpp"

namespace Dotfield {
namespace {

// Whether the window manager is told to leave the keyboard where it is as it
// maps the window: no user time, and the keyboard refused.
bool mappedWithoutKeyboard(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return window.testAttribute(Qt::WA_ShowWithoutActivating) && handle != nullptr &&
           handle->property("_q_showWithoutActivating").toBool() &&
           handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

// Records, as the window shows, whether it is mapped without the keyboard
// (once mapped it accepts the keyboard again).
class ShowRecorder final : public QObject {
  public:
    explicit ShowRecorder(QWidget& window) { window.installEventFilter(this); }
    bool withoutKeyboard = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            withoutKeyboard = mappedWithoutKeyboard(*static_cast<QWidget*>(watched));
        }
        return false;
    }
};

class KeyboardKeeperTest : public ::testing::Test {
  protected:
    KeyboardKeeperTest() {
        mainWindow.resize(300, 200);
        opener = new QPushButton("Open", &mainWindow);
        mainWindow.show();
        mainWindow.activateWindow();
    }

    // Runs `action` as the operator's click on a button of the main window
    // would: the click comes through the window, as the window system's do.
    void clickRunning(const std::function<void()>& action) {
        const auto connection = QObject::connect(opener, &QPushButton::clicked, action);
        QTest::mouseClick(mainWindow.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          opener->mapTo(&mainWindow, opener->rect().center()));
        QObject::disconnect(connection);
    }

    QWidget mainWindow;
    QPushButton* opener = nullptr;
    KeyboardKeeper keeper{mainWindow};
};

TEST_F(KeyboardKeeperTest, OnlyWindowsTheOperatorAsksForAndQuestionsAreMappedWithTheKeyboard) {
    enum class ShownBy { program, operatorClick, programRightAfterAKey, programWhileTheOperatorsDialogIsOpen };
    struct Case {
        const char* name;
        ShownBy shownBy;
        std::function<std::unique_ptr<QWidget>()> make;
        bool takesKeyboard;
    };
    const auto plainWindow = [] { return std::make_unique<QWidget>(); };
    const auto panel = [] {
        return std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    };
    const auto alert = [](int answers) {
        return [answers] {
            auto box = std::make_unique<QMessageBox>();
            box->setText("Dispenser calibrated");
            for (int i = 0; i < answers; ++i) {
                box->addButton(i == 0 ? "OK" : "Cancel", i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
            }
            return std::unique_ptr<QWidget>(std::move(box));
        };
    };
    const Case cases[] = {
        {"a device's window as it connects", ShownBy::program, plainWindow, false},
        {"a state panel", ShownBy::program, panel, false},
        {"an alert that only tells", ShownBy::program, alert(1), false},
        {"a question", ShownBy::program, alert(2), true},
        {"a window from a menu or button", ShownBy::operatorClick, plainWindow, true},
        {"an alert in answer to a click", ShownBy::operatorClick, alert(1), true},
        {"a device's window as a stray key is typed", ShownBy::programRightAfterAKey, plainWindow, false},
        {"a device's window while a dialog the operator opened waits", ShownBy::programWhileTheOperatorsDialogIsOpen,
         plainWindow, false},
    };
    for (const Case& c : cases) {
        const auto window = c.make();
        window->resize(120, 80);
        const ShowRecorder shown(*window);
        switch (c.shownBy) {
        case ShownBy::program:
            window->show();
            break;
        case ShownBy::operatorClick:
            clickRunning([&window] { window->show(); });
            break;
        case ShownBy::programRightAfterAKey:
            // Queued before the key: it runs in the same turn of the event loop.
            QMetaObject::invokeMethod(window.get(), [&window] { window->show(); }, Qt::QueuedConnection);
            QTest::keyClick(mainWindow.windowHandle(), Qt::Key_5);
            QCoreApplication::processEvents();
            break;
        case ShownBy::programWhileTheOperatorsDialogIsOpen:
            clickRunning([&window] {
                QDialog chooser;
                QTimer::singleShot(0, &chooser, [&window, &chooser] {
                    window->show();
                    chooser.reject();
                });
                chooser.exec();
            });
            break;
        }
        EXPECT_EQ(shown.withoutKeyboard, !c.takesKeyboard) << c.name;
    }
    EXPECT_FALSE(mainWindow.testAttribute(Qt::WA_ShowWithoutActivating)) << "the main window";
}

TEST_F(KeyboardKeeperTest, AWindowMappedWithoutTheKeyboardTakesItOnceTheOperatorClicksInIt) {
    QWidget humidity;
    humidity.resize(120, 80);
    humidity.show();
    ASSERT_TRUE(mappedWithoutKeyboard(humidity));
    // Once mapped, it accepts the keyboard again: a click in it gives it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&humidity));
    QCoreApplication::processEvents();
    EXPECT_FALSE(humidity.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    // A window that never takes the keyboard keeps refusing it.
    QWidget refusing(nullptr, Qt::Window | Qt::WindowDoesNotAcceptFocus);
    refusing.resize(120, 80);
    refusing.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&refusing));
    QCoreApplication::processEvents();
    EXPECT_TRUE(refusing.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    // Shown again by the operator, it is mapped with the keyboard.
    humidity.hide();
    clickRunning([&humidity] { humidity.show(); });
    EXPECT_FALSE(mappedWithoutKeyboard(humidity));
}

// A window already open that the program brings forward again (a device that
// reconnects) stays without the keyboard; the operator asking for it (its
// menu item) gives it the keyboard.
TEST_F(KeyboardKeeperTest, ADeviceWindowBroughtForwardTakesTheKeyboardOnlyWhenTheOperatorAsks) {
    class Device final : public DeviceWindowController {
        QWidget* makeWindow() override {
            auto* window = new QWidget;
            window->resize(100, 100);
            return window;
        }
    };
    Device device;
    device.showWindow();
    EXPECT_TRUE(mappedWithoutKeyboard(*device.window()));
    // (The offscreen platform activates every window it maps: the keyboard
    // is given back here.)
    mainWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));

    device.showWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(mainWindow.isActiveWindow());

    clickRunning([&device] { device.showWindow(); });
    EXPECT_TRUE(QTest::qWaitForWindowActive(device.window()));
    EXPECT_FALSE(KeyboardKeeper::answeringOperator()) << "the click's handling is over";
}

} // namespace
} // namespace Dotfield
