#include "Dotfield/Platform/Qt/WindowPlacer.hpp"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "Dotfield/Platform/Qt/WindowPlacement.hpp"

namespace Dotfield {

namespace {

// Where the rule put a window's frame, and its inside (the window without the
// frame): a window still at either was not moved since. Which of the two
// stays put while the window manager frames the window depends on how the
// window system positions it.
constexpr const char* placedProperty = "dotfieldWindowPlacedAt";
constexpr const char* placedInsideProperty = "dotfieldWindowPlacedInsideAt";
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

WindowPlacer::WindowPlacer(QWidget& mainWindow, QStringList order)
    : mainWindow_(&mainWindow), order_(std::move(order)) {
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
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && widget == mainWindow_) {
        // The main window grew over its neighbours, or moved: they follow it.
        arrange();
    } else if (event->type() == QEvent::Resize && widget->isWindow() && rearrangeable(*widget)) {
        // A window's contents arrived: the places follow the sizes.
        arrange();
    } else if (event->type() == QEvent::Show && placeable) {
        // Frameless windows are floating panels their owners place.
        place(*widget);
    }
    return false;
}

void WindowPlacer::framed(QWidget& window) {
    if (&window == mainWindow_ && !mainWindowFramed_) {
        mainWindowFramed_ = true;
        // The window manager may have framed it partly off screen: its whole
        // frame comes onto the screen.
        const QRect frame = window.frameGeometry();
        const QRect area = window.screen() != nullptr ? window.screen()->availableGeometry() : frame;
        if (!area.contains(frame)) {
            moveFrame(window, frame, pushedInside(frame, area), window);
        }
    }
    arrange();
}

void WindowPlacer::place(QWidget& window) {
    // Layouts still pending give the windows their sizes before they are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect frame = expectedFrame(window, *mainWindow_);
    if (&window == mainWindow_ || window.property(placedProperty).isValid()) {
        moveFrame(window, frame, broughtOnScreen(frame, availableAreas()), *mainWindow_);
    } else {
        window.setProperty(shownAfterProperty, windowsShown_++);
        // Where it stands counts as the rule's place: it takes its turn below.
        window.setProperty(placedProperty, frame.topLeft());
        window.setProperty(placedInsideProperty, window.geometry().topLeft());
    }
    arrange();
}

bool WindowPlacer::rearrangeable(const QWidget& window) const {
    const QVariant placedAt = window.property(placedProperty);
    return &window != mainWindow_ && window.isVisible() && placedAt.isValid() &&
           !window.property(operatorWorkedInProperty).toBool() &&
           (placedAt.toPoint() == expectedFrame(window, *mainWindow_).topLeft() ||
            window.property(placedInsideProperty).toPoint() == window.geometry().topLeft());
}

std::tuple<qsizetype, QString, int> WindowPlacer::turnOf(const QWidget& window) const {
    QString kind = window.objectName();
    if (kind.isEmpty()) {
        kind = QString::fromLatin1(window.metaObject()->className());
    }
    const qsizetype index = order_.indexOf(kind);
    return {index < 0 ? order_.size() : index, window.windowTitle(),
            window.property(shownAfterProperty).toInt()};
}

void WindowPlacer::arrange() {
    if (arranging_) {
        return;
    }
    arranging_ = true;
    QList<QWidget*> moving;
    QList<QWidget*> staying;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == mainWindow_ || !window->isVisible() || !window->property(placedProperty).isValid()) {
            continue;
        }
        (rearrangeable(*window) ? moving : staying).append(window);
    }
    // The application lists its windows in no particular order.
    const auto byTurn = [this](const QWidget* a, const QWidget* b) { return turnOf(*a) < turnOf(*b); };
    std::sort(moving.begin(), moving.end(), byTurn);
    std::sort(staying.begin(), staying.end(), byTurn);

    QList<QRect> stayingFrames;
    for (const QWidget* window : staying) {
        // A window the window manager has not framed yet still gets its
        // title bar: counted now, so the others keep clear of it.
        stayingFrames.append(expectedFrame(*window, *mainWindow_));
    }
    const QMargins margins = knownFrameMargins(*mainWindow_);
    const QSize frameSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    QList<QSize> sizes;
    QList<QSize> smallest;
    QList<QRect> frames;
    for (QWidget* window : moving) {
        frames.append(expectedFrame(*window, *mainWindow_));
        // A window the rule made smaller wants its own size back where there is room.
        if (window->property(shrunkToProperty).toSize() != frames.back().size()) {
            window->setProperty(wantedSizeProperty, frames.back().size());
        }
        sizes.append(window->property(wantedSizeProperty).toSize());
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        smallest.append(least.isValid() ? least + frameSize : QSize());
    }
    const QList<QRect> places = placeInTurnBesideMainWindow(sizes, mainWindow_->frameGeometry(),
                                                            stayingFrames, availableAreas(), smallest);
    for (qsizetype i = 0; i < moving.size(); ++i) {
        QWidget& window = *moving[i];
        if (places[i].size() != frames[i].size()) {
            // The screen has no room for all of it without covering another window.
            window.resize(places[i].size() - frameSize);
            window.setProperty(shrunkToProperty, places[i].size());
        }
        moveFrame(window, frames[i], places[i], *mainWindow_);
        window.setProperty(placedProperty, places[i].topLeft());
        window.setProperty(placedInsideProperty, window.geometry().topLeft());
    }
    arranging_ = false;
}

} // namespace Dotfield
