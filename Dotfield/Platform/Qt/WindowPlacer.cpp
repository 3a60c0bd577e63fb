#include "Dotfield/Platform/Qt/WindowPlacer.hpp"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "Dotfield/Platform/Qt/WindowPlacement.hpp"

namespace Dotfield {

namespace {

// Where the rule put a window's frame (a QRect), and its inside's top left
// (the window without the frame): a window still at either was not moved
// since. Which of the two stays put while the window manager frames the
// window depends on how the window system positions it.
constexpr const char* placedProperty = "dotfieldWindowPlacedAt";
constexpr const char* placedInsideProperty = "dotfieldWindowPlacedInsideAt";
// How the place stacks the window (WindowLayer), and whether that stacking is
// still to be done once the window manager has shown the window.
constexpr const char* layerProperty = "dotfieldWindowLayer";
constexpr const char* restackPendingProperty = "dotfieldWindowRestackPending";
// Set once the operator has clicked or typed in a placed window: from then on
// its size and place are theirs, and it is not moved when it changes.
constexpr const char* operatorWorkedInProperty = "dotfieldWindowWorkedIn";
// The frame size a window had before the rule made it smaller to fit, and the
// size it made it: a window still that size gets its own back where there is
// room; one that changed size since keeps the new size as its own.
constexpr const char* wantedSizeProperty = "dotfieldWindowWantedSize";
constexpr const char* shrunkToProperty = "dotfieldWindowShrunkTo";
// How many windows were shown for the first time before this one.
constexpr const char* shownAfterProperty = "dotfieldWindowShownAfter";
// The arrangement (WindowPlacer::arrangement_) the window was last placed in.
constexpr const char* arrangementProperty = "dotfieldWindowArrangement";
// A title bar's height before the window manager has framed any window.
constexpr int usualTitleBarHeight = 24;

QList<QRect> availableAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append(screen->availableGeometry());
    }
    return areas;
}

bool isFramed(const QWidget& window) {
    return window.frameGeometry() != window.geometry();
}

// The frame around a window's inside, as margins.
QMargins frameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

// The margins of the frames the window manager draws, from a window it has
// framed (the main window first); none before it has framed any.
QMargins knownFrameMargins(const QWidget& mainWindow) {
    if (isFramed(mainWindow)) {
        return frameMargins(mainWindow);
    }
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Window && isFramed(*window)) {
            return frameMargins(*window);
        }
    }
    return {};
}

// A window not yet framed will get the frame the others have.
QRect expectedFrame(const QWidget& window, const QWidget& mainWindow) {
    return isFramed(window) ? window.frameGeometry()
                            : window.geometry().marginsAdded(knownFrameMargins(mainWindow));
}

// Puts the window's frame at the place. A window's position is that of its
// frame once the frame is known; before, it is that of its inside, which
// goes inside the frame it will get.
void moveFrame(QWidget& window, const QRect& frame, const QRect& placed, const QWidget& mainWindow) {
    if (placed.topLeft() == frame.topLeft()) {
        return;
    }
    if (isFramed(window)) {
        window.move(placed.topLeft());
    } else {
        const QMargins margins = knownFrameMargins(mainWindow);
        window.move(placed.topLeft() + QPoint(margins.left(), margins.top()));
    }
}

// The main window's first place: the top left of its screen's available area.
QPoint mainWindowPlace(const QWidget& mainWindow) {
    const QScreen* screen = mainWindow.screen();
    return screen != nullptr ? screen->availableGeometry().topLeft() : QPoint();
}

} // namespace

WindowPlacer::WindowPlacer(QWidget& mainWindow, WindowRoles roles)
    : mainWindow_(&mainWindow), roles_(std::move(roles)) {
    if (!mainWindow.testAttribute(Qt::WA_WState_Created) && !mainWindow.testAttribute(Qt::WA_Moved)) {
        // Before the window is made its position is its frame's: the window
        // manager puts the frame there.
        mainWindow.move(mainWindowPlace(mainWindow));
    }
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
        if (watched->isWidgetType()) {
            static_cast<QWidget*>(watched)->window()->setProperty(operatorWorkedInProperty, true);
        }
        break;
    default:
        break;
    }
    if (mainWindow_.isNull()) {
        return false;
    }
    if (event->type() == QEvent::Expose && watched->isWindowType()) {
        // The window system shows the window: by now its window manager has framed it.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() == watched && static_cast<QWindow*>(watched)->isExposed()) {
                framed(*window);
            }
        }
        return false;
    }
    if (!watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    const bool placeable = widget->isWindow() && widget->windowType() == Qt::Window &&
                           !widget->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (event->type() == QEvent::WindowActivate && widget->isWindow()) {
        keepMainWindowOver(*widget);
    }
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && widget == mainWindow_) {
        // The main window moved or changed size: the others follow it.
        placeAll();
    } else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && widget->isWindow() &&
               !arranging_ && rearrangeable(*widget)) {
        // A window's contents arrived, or its window manager moved it back
        // where it was placed as it framed it.
        settle(*widget, event->type() == QEvent::Resize);
    } else if (event->type() == QEvent::Show && placeable) {
        place(*widget);
    } else if (event->type() == QEvent::Show && widget->isWindow() && widget->windowType() == Qt::Window) {
        // A floating panel (a frameless window) stands where its owner puts
        // it, unless that is over Abort.
        const PlacementDesk placing = desk();
        widget->move(widget->pos() + keptOff(widget->frameGeometry(), withGap(placing.keepInSight), placing.area) -
                     widget->frameGeometry().topLeft());
    }
    return false;
}


void WindowPlacer::framed(QWidget& window) {
    if (&window == mainWindow_) {
        if (!mainWindowFramed_) {
            mainWindowFramed_ = true;
            // The window manager may have framed it partly off screen, or the
            // screen may be smaller than it: its whole frame comes onto the
            // screen, made smaller down to what its controls need.
            const QRect frame = window.frameGeometry();
            const QRect area = window.screen() != nullptr ? window.screen()->availableGeometry() : frame;
            const QSize margins = frame.size() - window.size();
            const QSize fitted =
                window.size().boundedTo(area.size() - margins).expandedTo(window.minimumSizeHint()).expandedTo(
                    window.minimumSize());
            if (fitted != window.size()) {
                window.resize(fitted);
            }
            const QRect resized(frame.topLeft(), fitted + margins);
            if (!area.contains(resized)) {
                moveFrame(window, frame, pushedInside(resized, area), window);
            }
        }
        placeAll();
        return;
    }
    // The main window's frame may have become known without the main window
    // moving or changing size: the others follow it.
    placeAll();
    if (rearrangeable(window)) {
        // Its frame is known now.
        settle(window, true);
    }
    if (window.property(restackPendingProperty).toBool()) {
        window.setProperty(restackPendingProperty, false);
        restack(window);
    }
}

void WindowPlacer::place(QWidget& window) {
    // Layouts still pending give the windows their sizes before they are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect frame = expectedFrame(window, *mainWindow_);
    if (&window == mainWindow_) {
        moveFrame(window, frame, broughtOnScreen(frame, availableAreas()), *mainWindow_);
    } else {
        if (!window.property(shownAfterProperty).isValid()) {
            window.setProperty(shownAfterProperty, windowsShown_++);
        }
        if (!window.property(placedProperty).isValid()) {
            placeOne(window, false);
        } else if (rearrangeable(window)) {
            // Shown again: where it was, unless another window stands there now.
            placeOne(window, true);
        } else {
            moveFrame(window, frame, broughtOnScreen(frame, availableAreas()), *mainWindow_);
        }
        window.setProperty(restackPendingProperty, true);
        // After whoever showed it has raised it.
        QTimer::singleShot(0, &window, [this, target = QPointer<QWidget>(&window)] {
            if (target) {
                restack(*target);
            }
        });
    }
}

void WindowPlacer::restack(QWidget& window) {
    if (!window.isVisible() || mainWindow_.isNull() ||
        static_cast<WindowLayer>(window.property(layerProperty).toInt()) == WindowLayer::front) {
        return;
    }
    // Bottom to top as the places stack them: the windows put at the bottom
    // (the last one lowest), then the others in the order they were shown.
    QList<QWidget*> stack;
    const QList<QWidget*> placed = placedWindows(nullptr);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (static_cast<WindowLayer>((*it)->property(layerProperty).toInt()) == WindowLayer::bottom) {
            stack.append(*it);
        }
    }
    for (QWidget* other : placed) {
        if (static_cast<WindowLayer>(other->property(layerProperty).toInt()) != WindowLayer::bottom) {
            stack.append(other);
        }
    }
    // Some window managers raise a window only when it has the keyboard, but
    // every one lowers a window when asked: the window goes to the bottom, then
    // each window meant to be under it goes below it in turn.
    for (qsizetype i = stack.indexOf(&window); i >= 0; --i) {
        stack[i]->lower();
    }
    mainWindow_->raise();
}

void WindowPlacer::settle(QWidget& window, bool changed) {
    if (window.property(arrangementProperty).toInt() != arrangement_) {
        // It stood elsewhere when the others last took their places (its
        // window manager was framing it): it takes its place among them now.
        window.setProperty(placedProperty, QVariant());
        placeOne(window, false);
        restack(window);
    } else if (changed) {
        placeOne(window, true);
    }
}

bool WindowPlacer::wherePlaced(const QWidget& window) const {
    const QVariant placedAt = window.property(placedProperty);
    return &window != mainWindow_ && placedAt.isValid() &&
           (placedAt.toRect().topLeft() == expectedFrame(window, *mainWindow_).topLeft() ||
            window.property(placedInsideProperty).toPoint() == window.geometry().topLeft());
}

bool WindowPlacer::rearrangeable(const QWidget& window) const {
    return window.isVisible() && !window.property(operatorWorkedInProperty).toBool() && wherePlaced(window);
}

void WindowPlacer::keepMainWindowOver(const QWidget& window) {
    // Clicked, or brought forward from a menu, the window manager raised it
    // over the main window: as long as it stands where it was placed behind
    // the main window, the main window goes over it again.
    if (static_cast<WindowLayer>(window.property(layerProperty).toInt()) == WindowLayer::front ||
        !wherePlaced(window) || !expectedFrame(window, *mainWindow_).intersects(mainWindow_->frameGeometry())) {
        return;
    }
    QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(const_cast<QWidget*>(&window))] {
        if (target) {
            restack(*target);
        }
    });
}

bool WindowPlacer::lessUrgent(const QWidget& window) const {
    QString kind = window.objectName();
    if (kind.isEmpty()) {
        kind = QString::fromLatin1(window.metaObject()->className());
    }
    return roles_.lessUrgent.contains(kind);
}

PlacementDesk WindowPlacer::desk() const {
    PlacementDesk desk;
    desk.mainFrame = mainWindow_->frameGeometry();
    desk.area = mainWindowArea(desk.mainFrame, availableAreas());
    if (const QMargins margins = knownFrameMargins(*mainWindow_); margins.top() > 0) {
        desk.titleBarHeight = margins.top();
    } else {
        desk.titleBarHeight = usualTitleBarHeight;
    }
    if (!roles_.keepInSight.isEmpty()) {
        if (const auto* control = mainWindow_->findChild<QWidget*>(roles_.keepInSight);
            control != nullptr && control->isVisible()) {
            desk.keepInSight = QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
        }
    }
    return desk;
}

QList<QWidget*> WindowPlacer::placedWindows(const QWidget* besides) const {
    QList<QWidget*> windows;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != besides && other != mainWindow_ && other->isVisible() &&
            other->property(placedProperty).isValid()) {
            windows.append(other);
        }
    }
    // The application lists its windows in no particular order.
    std::sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
        return a->property(shownAfterProperty).toInt() < b->property(shownAfterProperty).toInt();
    });
    return windows;
}

QList<ShownWindow> WindowPlacer::shownBesides(const QWidget* window) const {
    QList<ShownWindow> shown;
    for (const QWidget* other : placedWindows(window)) {
        // A window the window manager has not framed yet still gets its
        // title bar: counted now, so the others keep clear of it.
        shown.append({expectedFrame(*other, *mainWindow_), lessUrgent(*other),
                      static_cast<WindowLayer>(other->property(layerProperty).toInt())});
    }
    return shown;
}

void WindowPlacer::placeOne(QWidget& window, bool stayIfFree) {
    if (arranging_ || mainWindow_.isNull()) {
        return;
    }
    arranging_ = true;
    const QMargins margins = knownFrameMargins(*mainWindow_);
    const QSize frameSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QRect frame = expectedFrame(window, *mainWindow_);
    // A window the rule made smaller wants its own size back where there is room.
    if (window.property(shrunkToProperty).toSize() != frame.size()) {
        window.setProperty(wantedSizeProperty, frame.size());
    }
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    WindowToPlace request{.size = window.property(wantedSizeProperty).toSize(),
                          .smallest = least.isValid() ? least + frameSize : QSize(),
                          .lessUrgent = lessUrgent(window),
                          .before = std::nullopt};
    if (stayIfFree) {
        const QVariant placedAt = window.property(placedProperty);
        request.before = placedAt.isValid() ? placedAt.toRect() : frame;
        // Where it stands, at the size it has now.
        request.size = frame.size();
    }
    const WindowPlace place = placeWindow(desk(), shownBesides(&window), request);
    if (place.frame.size() != frame.size()) {
        // The screen has no room for all of it without covering another window.
        window.resize(place.frame.size() - frameSize);
        window.setProperty(shrunkToProperty, place.frame.size());
    }
    moveFrame(window, frame, place.frame, *mainWindow_);
    window.setProperty(placedProperty, place.frame);
    window.setProperty(placedInsideProperty, window.geometry().topLeft());
    window.setProperty(arrangementProperty, arrangement_);
    if (!request.before || place.frame.topLeft() != request.before->topLeft()) {
        // Stacked anew; one that stays keeps its stacking.
        window.setProperty(layerProperty, static_cast<int>(place.layer));
    }
    arranging_ = false;
}

void WindowPlacer::placeAll() {
    if (arranging_ || mainWindow_.isNull() || mainWindow_->frameGeometry() == placedBeside_) {
        return;
    }
    placedBeside_ = mainWindow_->frameGeometry();
    ++arrangement_;
    QList<QWidget*> moving;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == mainWindow_ || !window->property(placedProperty).isValid()) {
            continue;
        }
        if (rearrangeable(*window)) {
            moving.append(window);
        } else if (!window->isVisible() && !window->property(operatorWorkedInProperty).toBool()) {
            // A hidden window finds its place anew when it is shown again.
            window->setProperty(placedProperty, QVariant());
        }
    }
    std::sort(moving.begin(), moving.end(), [](const QWidget* a, const QWidget* b) {
        return a->property(shownAfterProperty).toInt() < b->property(shownAfterProperty).toInt();
    });
    // Each takes its place again among the windows that stay and those placed before it.
    for (QWidget* window : moving) {
        window->setProperty(placedProperty, QVariant());
    }
    for (QWidget* window : moving) {
        placeOne(*window, false);
        restack(*window);
    }
}

} // namespace Dotfield
