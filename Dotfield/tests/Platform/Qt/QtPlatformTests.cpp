/*
 * Runs the main queue on the Qt event loop through a QtMainThreadBinding and checks work that
 * crosses threads. It also drives QtAlertPresenter's message boxes with zero-delay timer
 * callbacks, which find the active modal box and press a button or type a key. Every test binds
 * the Qt binding in SetUp and puts the earlier binding back in TearDown. The helpers are scheduled
 * before the call that shows a box, so their timers fire from the event processing that runs while
 * the box is up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

#include "Dotfield/Instrument/HelperFunctions/PresentError.hpp"
#include "Dotfield/Platform/Alerts/AlertPresenter.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/Qt/QtAlertPresenter.hpp"
#include "Dotfield/Platform/Qt/QtMainThreadBinding.hpp"
#include "Dotfield/Platform/SerialQueue.hpp"

namespace Dotfield {
namespace {

class QtPlatformTest : public ::testing::Test {
  protected:
    // bind returns the binding it replaces; it is kept so TearDown can restore it for later tests.
    void SetUp() override { previous = MainQueue::main().bind(std::make_shared<QtMainThreadBinding>()); }
    void TearDown() override { MainQueue::main().bind(previous); }

    // Runs the Qt event loop until the condition holds (bounded in real time).
    static bool processEventsUntil(const std::function<bool()>& condition) {
        // A 20-second real-time bound, so work that never runs fails the test instead of hanging
        // it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Processes events for up to 5 milliseconds per pass, then checks the condition again.
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Presses the button with this title on the next modal message box,
    // which must show the icon.
    static void pressWhenShown(const QString& title, QMessageBox::Icon icon = QMessageBox::Critical) {
        // A zero-delay timer fires on a later event-loop pass, which can be one run while the box
        // is shown.
        QTimer::singleShot(0, [title, icon] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                // The box may not be up yet, so the helper schedules itself again for a later
                // pass.
                pressWhenShown(title, icon);
                return;
            }
            EXPECT_EQ(box->icon(), icon);
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == title) {
                    button->click();
                    return;
                }
            }
            // Rejecting closes the box, so the call that showed it returns instead of waiting for
            // ever.
            ADD_FAILURE() << "no button " << title.toStdString();
            box->reject();
        });
    }

    // Types the key where the keyboard is on the next modal message box,
    // which holds it on its Enter button.
    static void typeWhenShown(Qt::Key key) {
        // Callers run this from a zero-delay timer; with no box yet, it schedules itself again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(0, [key] { typeWhenShown(key); });
            return;
        }
        QWidget* focused = box->focusWidget();
        // The key goes to the focused widget, so the answer depends on the focus resting on the
        // default button.
        EXPECT_EQ(focused, box->defaultButton()) << "the keyboard is on the Enter button";
        QTest::keyClick(focused != nullptr ? focused : box, key);
        // A box still shown after the key means the key gave no answer; rejecting it lets the test
        // go on.
        if (box->isVisible()) {
            ADD_FAILURE() << "the key did not answer";
            box->reject();
        }
    }

    std::shared_ptr<MainThreadBinding> previous;
};

TEST_F(QtPlatformTest, MainQueueWorkRunsOnTheQtThread) {
    EXPECT_TRUE(MainQueue::main().isCurrent());
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
        // sync blocks the worker until the Qt thread runs the lambda; 1 means it ran on the main
        // queue.
        result = MainQueue::main().sync([] { return MainQueue::main().isCurrent() ? 1 : -1; });
        done = true;
    });
    // The worker's sync completes only while Qt events are processed, so they are processed here
    // until it is done.
    EXPECT_TRUE(processEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result, 1);
}

TEST_F(QtPlatformTest, SerialQueueSyncFromTheQtThreadServesWorkThatNeedsIt) {
    SerialQueue queue("com.veltrane.Dotfield.qtTestQueue", QueueRank::electronics);
    std::atomic<bool> ranOnMain{false};
    // The queue's work waits on the main queue while the main thread waits in queue.sync, so the
    // test passes only if that wait serves main-queue work.
    queue.async([&] { ranOnMain = MainQueue::main().sync([] { return MainQueue::main().isCurrent(); }); });
    EXPECT_TRUE(queue.sync([&] { return ranOnMain.load(); }));
}

TEST_F(QtPlatformTest, TheCriticalMessageBoxAnswersWithTheButtonChosen) {
    // The earlier presenter is kept and put back at the end for later tests.
    auto presenterBefore = installAlertPresenter(std::make_shared<QtAlertPresenter>());
    std::string ran;
    const ErrorAlertContent content{"OK", "Cancel", "The connection to the control electronics was lost.",
                                    "text"};

    // Scheduled before presentError, so the press happens while its box is up.
    pressWhenShown("Cancel");
    presentError({.content = content,
                  .defaultAction = [&] { ran = "OK"; },
                  .alternateAction = [&] { ran = "Cancel"; }});
    EXPECT_EQ(ran, "Cancel");

    pressWhenShown("OK");
    presentError({.content = content,
                  .defaultAction = [&] { ran = "OK"; },
                  .alternateAction = [&] { ran = "Cancel"; }});
    EXPECT_EQ(ran, "OK");

    installAlertPresenter(presenterBefore);
}

TEST_F(QtPlatformTest, EachAlertStyleShowsItsIcon) {
    QtAlertPresenter presenter;
    const std::pair<AlertStyle, QMessageBox::Icon> styles[] = {
        {AlertStyle::critical, QMessageBox::Critical},
        {AlertStyle::warning, QMessageBox::Warning},
        {AlertStyle::informational, QMessageBox::Information}};
    for (const auto& [style, icon] : styles) {
        // Checks that the box shows this style's icon, then presses OK, which gives the default
        // answer.
        pressWhenShown("OK", icon);
        EXPECT_EQ(presenter.runModalAlert({"OK", std::nullopt, "Title", "text", style}),
                  AlertResponse::defaultButton);
    }
}

// Enter and Escape, typed where the keyboard is, give a question its second,
// safe answer whatever its first button starts (a test's motion, a print, a
// quit), and a notice its one button; the box's Enter button is the one that
// holds the keyboard.
TEST_F(QtPlatformTest, EnterAndEscapeGiveEveryQuestionItsSafeAnswer) {
    QtAlertPresenter presenter;
    const struct {
        ErrorAlertContent content;
        AlertResponse safe;
    } alerts[] = {
        {{"OK", "Cancel", "Beginning system test.", "text", AlertStyle::warning}, AlertResponse::alternateButton},
        {{"Print", "Cancel", "Pattern elements outside of printable range.", "text"}, AlertResponse::alternateButton},
        {{"Home", "Cancel", "The positioner needs to be homed.", "text"}, AlertResponse::alternateButton},
        {{"Quit", "Cancel", "Quit while a print is running?", "text"}, AlertResponse::alternateButton},
        {{"OK", std::nullopt, "Support Information", "text", AlertStyle::informational}, AlertResponse::defaultButton},
    };
    for (const auto& alert : alerts) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            // Failures name the message and the key code that answered it.
            SCOPED_TRACE(alert.content.messageText + " answered with key " + std::to_string(key));
            QTimer::singleShot(0, [key] { typeWhenShown(key); });
            // Each key must give the alert's safe answer.
            EXPECT_EQ(presenter.runModalAlert(alert.content), alert.safe);
        }
    }
}

} // namespace
} // namespace Dotfield
