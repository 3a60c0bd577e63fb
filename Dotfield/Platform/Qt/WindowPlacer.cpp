#include "Dotfield/Platform/Qt/WindowPlacer.hpp"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "Dotfield/Platform/Qt/WindowPlacement.hpp"

namespace Dotfield {

namespace {

// Where the rule put a window; a window still there was not moved since.
constexpr const char* placedProperty = "dotfieldWindowPlacedAt";
// Set once the operator has clicked or typed in a placed window: from then on
// its size is theirs, and it is not moved when it changes.
constexpr const char* operatorWorkedInProperty = "dotfieldWindowWorkedIn";

QList<QRect> availableAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

// A window not yet on screen has no frame: it will get the one the main
// window has.
QRect expectedFrame(const QWidget& window, const QWidget& mainWindow) {
    const QRect frame = window.frameGeometry();
    if (frame != window.geometry()) {
        return frame;
    }
    const QRect mainFrame = mainWindow.frameGeometry();
    const QRect mainInside = mainWindow.geometry();
    return frame.adjusted(mainFrame.left() - mainInside.left(), mainFrame.top() - mainInside.top(),
                          mainFrame.right() - mainInside.right(), mainFrame.bottom() - mainInside.bottom());
}

// The frames of the placed, visible windows other than these two.
QList<QRect> otherPlacedFrames(const QWidget& window, const QWidget& mainWindow) {
    QList<QRect> others;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && other != &mainWindow && other->isVisible() &&
            other->property(placedProperty).isValid()) {
            // A window the window manager has not framed yet still gets its
            // title bar: counted now, so the next window keeps clear of it.
            others.append(expectedFrame(*other, mainWindow));
        }
    }
    return others;
}

} // namespace

WindowPlacer::WindowPlacer(QWidget& mainWindow) : mainWindow_(&mainWindow) {
    qApp->installEventFilter(this);
}

WindowPlacer::~WindowPlacer() {
    qApp->removeEventFilter(this);
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
        // Windows shown while this input is handled are ones the operator asked for.
        if (!handlingInput_) {
            handlingInput_ = true;
            QTimer::singleShot(0, this, [this] { handlingInput_ = false; });
        }
        if (event->type() != QEvent::Shortcut && watched->isWidgetType()) {
            static_cast<QWidget*>(watched)->window()->setProperty(operatorWorkedInProperty, true);
        }
        break;
    default:
        break;
    }
    if (event->type() == QEvent::Resize && watched == mainWindow_) {
        keepBesideMainWindow();
    } else if (event->type() == QEvent::Resize && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->isWindow() && !mainWindow_.isNull()) {
        keepClearAfterResize(*static_cast<QWidget*>(watched));
    } else if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        // Frameless windows are floating panels their owners place.
        if (window->isWindow() && window->windowType() == Qt::Window &&
            !window->windowFlags().testFlag(Qt::FramelessWindowHint) && !mainWindow_.isNull()) {
            place(*window);
        }
    }
    return false;
}

void WindowPlacer::place(QWidget& window) {
    // Layouts still pending give the windows their sizes before they are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QRect> areas = availableAreas();
    const QRect frame = expectedFrame(window, *mainWindow_);
    if (&window == mainWindow_ || window.property(placedProperty).isValid()) {
        moveFrame(window, frame, broughtOnScreen(frame, areas));
    } else {
        // A window the program opens by itself (a device's window as it
        // connects) leaves the keyboard with the window the operator works in.
        window.setAttribute(Qt::WA_ShowWithoutActivating, !handlingInput_);
        placeBeside(window, frame, areas);
    }
}

void WindowPlacer::placeBeside(QWidget& window, const QRect& frame, const QList<QRect>& areas) {
    const QList<QRect> others = otherPlacedFrames(window, *mainWindow_);
    const QRect placed = placeBesideMainWindow(frame.size(), mainWindow_->frameGeometry(), others, areas);
    moveFrame(window, frame, placed);
    window.setProperty(placedProperty, placed.topLeft());
}

void WindowPlacer::keepBesideMainWindow() {
    const QRect mainFrame = mainWindow_->frameGeometry();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const QVariant placedAt = window->property(placedProperty);
        if (window != mainWindow_ && window->isVisible() && placedAt.isValid() &&
            placedAt.toPoint() == window->frameGeometry().topLeft() &&
            window->frameGeometry().intersects(mainFrame)) {
            placeBeside(*window, window->frameGeometry(), availableAreas());
        }
    }
}

void WindowPlacer::keepClearAfterResize(QWidget& window) {
    const QVariant placedAt = window.property(placedProperty);
    if (&window == mainWindow_ || !window.isVisible() || !placedAt.isValid() ||
        window.property(operatorWorkedInProperty).toBool()) {
        return;
    }
    const QRect frame = expectedFrame(window, *mainWindow_);
    if (placedAt.toPoint() != frame.topLeft()) {
        return; // moved since: where it is now is the operator's choice
    }
    const QList<QRect> others = otherPlacedFrames(window, *mainWindow_);
    const bool covers = frame.intersects(mainWindow_->frameGeometry()) ||
                        std::any_of(others.begin(), others.end(),
                                    [&frame](const QRect& other) { return other.intersects(frame); });
    if (covers) {
        placeBeside(window, frame, availableAreas());
    }
}

void WindowPlacer::moveFrame(QWidget& window, const QRect& frame, const QRect& placed) {
    if (placed.topLeft() != frame.topLeft()) {
        // A window's position is that of its frame.
        window.move(placed.topLeft());
    }
}

} // namespace Dotfield
