/*
 * Builds and shows the transient dispenser state panels. makeDispenserStatePanelContent makes a
 * fixed-size, centred white label for a panel kind, and showDispenserStatePanel wraps any content
 * in a new transparent window centred on the primary screen. That window starts invisible, fades
 * in, and once times.shown has passed since the show it starts a fade-out that closes it. With
 * WA_DeleteOnClose the close also deletes the window, so a caller that keeps the returned pointer
 * needs a guard such as QPointer.
 */
#include "Dotfield/Calibration/UI/DispenserStatePanelWindow.hpp"

#include <cmath>

#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "Dotfield/Platform/Qt/Widgets/RoundedView.hpp"
#include "Dotfield/Platform/Qt/Widgets/TransparentWindow.hpp"

namespace Dotfield {

namespace {

// Fixed content size; centred on a 1920×1080 screen, the panel's origin is (810, 490).
const QSize panelSize(300, 100);

} // namespace

QString dispenserStatePanelText(DispenserStatePanel panel) {
    switch (panel) {
    case DispenserStatePanel::connected:
        return QObject::tr("Dispenser connected");
    case DispenserStatePanel::disconnected:
        return QObject::tr("Dispenser disconnected");
    case DispenserStatePanel::calibrated:
        return QObject::tr("Dispenser calibrated");
    case DispenserStatePanel::recalibrating:
        return QObject::tr("Recalibrating dispenser");
    }
    // Reached only with a value outside the enum, which yields an empty string.
    return {};
}

namespace {

QString panelName(DispenserStatePanel panel) {
    switch (panel) {
    case DispenserStatePanel::connected:
        return QStringLiteral("dispenserConnectedNotificationView");
    case DispenserStatePanel::disconnected:
        return QStringLiteral("dispenserDisconnectedNotificationView");
    case DispenserStatePanel::calibrated:
        return QStringLiteral("dispenserCalibratedNotificationView");
    case DispenserStatePanel::recalibrating:
        return QStringLiteral("dispenserRecalibratingNotificationView");
    }
    return {};
}

// Starts from the current opacity, so a fade begun part-way carries on from there; the animation
// is parented to the window and deletes itself when stopped.
void fade(QWidget* window, double to, std::chrono::milliseconds duration, bool closeWhenDone) {
    auto* animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setStartValue(window->windowOpacity());
    animation->setEndValue(to);
    animation->setDuration(static_cast<int>(duration.count()));
    if (closeWhenDone) {
        // Closing at the end of the fade-out; with WA_DeleteOnClose this also deletes the window.
        QObject::connect(animation, &QPropertyAnimation::finished, window, &QWidget::close);
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

QPoint centredPanelOrigin(const QSize& panel, const QRect& screen) {
    // E.g. a 1365-wide screen and a 300-wide panel give 682.5 − 150 = 532.5, rounded to 533.
    const double x = std::round(screen.width() * 0.5 - panel.width() * 0.5);
    const double y = std::round(screen.height() * 0.5 - panel.height() * 0.5);
    // Adding topLeft places the panel correctly on a screen that does not start at the desktop's
    // origin.
    return screen.topLeft() + QPoint(static_cast<int>(x), static_cast<int>(y));
}

QWidget* makeDispenserStatePanelContent(DispenserStatePanel panel) {
    auto* content = new QWidget;
    content->setObjectName(panelName(panel));
    content->setAttribute(Qt::WA_TranslucentBackground);
    content->setFixedSize(panelSize);
    auto* label = new QLabel(dispenserStatePanelText(panel), content);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(15.0);
    font.setBold(true);
    label->setFont(font);
    QPalette white = label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(white);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(label);
    return content;
}

TransparentWindow* showDispenserStatePanel(QWidget* content, const DispenserStatePanelTimes& times,
                                           QWidget* owner) {
    const QSize size = content->size();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the frame equals the panel's size, so the centred origin comes out
    // at (0, 0).
    const QRect screenFrame = screen != nullptr ? screen->geometry() : QRect(QPoint(0, 0), size);
    auto* window = new TransparentWindow(QRect(centredPanelOrigin(size, screenFrame), size), owner);
    // Lets the fade-out's close free the window; if the owner goes first, it takes the window with
    // it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // Mapped without a user time (KeyboardKeeper), no window manager gives it
    // the keyboard as it appears; refusing it, none gives it the keyboard
    // later either (as the window that had it closes).
    window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    window->setFocusPolicy(Qt::NoFocus);
    window->setObjectName(QStringLiteral("DispenserStatePanel"));
    auto* backdrop = new RoundedView(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(backdrop);
    auto* backdropLayout = new QVBoxLayout(backdrop);
    backdropLayout->setContentsMargins(0, 0, 0, 0);
    backdropLayout->addWidget(content);

    // Opacity is zeroed before show, so no frame is drawn fully opaque before the fade-in starts.
    window->setWindowOpacity(0.0);
    window->show();
    window->raise();
    fade(window, 1.0, times.fadeIn, false);
    // The window is the timer's context, so a window already gone never runs the fade-out; the
    // timer counts from here, alongside the fade-in.
    QTimer::singleShot(times.shown, window, [window, fadeOut = times.fadeOut] { fade(window, 0.0, fadeOut, true); });
    return window;
}

} // namespace Dotfield
