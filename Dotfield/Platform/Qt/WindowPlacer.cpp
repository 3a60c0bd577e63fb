#include "Dotfield/Platform/Qt/WindowPlacer.hpp"

#include <algorithm>
#include <utility>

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
// its size and place are theirs, and it is not moved when it changes.
constexpr const char* operatorWorkedInProperty = "dotfieldWindowWorkedIn";
// How many windows were shown for the first time before this one.
constexpr const char* shownAfterProperty = "dotfieldWindowShownAfter";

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

void moveFrame(QWidget& window, const QRect& frame, const QRect& placed) {
    if (placed.topLeft() != frame.topLeft()) {
        // A window's position is that of its frame.
        window.move(placed.topLeft());
    }
}

} // namespace

WindowPlacer::WindowPlacer(QWidget& mainWindow, QStringList order)
    : mainWindow_(&mainWindow), order_(std::move(order)) {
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
    if (mainWindow_.isNull() || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Resize && (widget == mainWindow_ || (widget->isWindow() && rearrangeable(*widget)))) {
        // The main window grew over its neighbours, or a window's contents
        // arrived: the places follow the sizes.
        arrange();
    } else if (event->type() == QEvent::Show && widget->isWindow() && widget->windowType() == Qt::Window &&
               !widget->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // Frameless windows are floating panels their owners place.
        place(*widget);
    }
    return false;
}

void WindowPlacer::place(QWidget& window) {
    // Layouts still pending give the windows their sizes before they are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect frame = expectedFrame(window, *mainWindow_);
    if (&window == mainWindow_ || window.property(placedProperty).isValid()) {
        moveFrame(window, frame, broughtOnScreen(frame, availableAreas()));
    } else {
        // A window the program opens by itself (a device's window as it
        // connects) leaves the keyboard with the window the operator works in.
        window.setAttribute(Qt::WA_ShowWithoutActivating, !handlingInput_);
        window.setProperty(shownAfterProperty, windowsShown_++);
        // Where it stands counts as the rule's place: it takes its turn below.
        window.setProperty(placedProperty, frame.topLeft());
    }
    arrange();
}

bool WindowPlacer::rearrangeable(const QWidget& window) const {
    const QVariant placedAt = window.property(placedProperty);
    return &window != mainWindow_ && window.isVisible() && placedAt.isValid() &&
           !window.property(operatorWorkedInProperty).toBool() &&
           placedAt.toPoint() == expectedFrame(window, *mainWindow_).topLeft();
}

std::tuple<qsizetype, QString, int> WindowPlacer::turnOf(const QWidget& window) const {
    QString kind = window.objectName();
    if (kind.isEmpty()) {
        kind = QString::fromLatin1(window.metaObject()->className());
    }
    const qsizetype index = order_.indexOf(kind);
    return {index < 0 ? order_.size() : index, window.windowTitle(), window.property(shownAfterProperty).toInt()};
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
    QList<QSize> sizes;
    QList<QRect> frames;
    for (const QWidget* window : moving) {
        frames.append(expectedFrame(*window, *mainWindow_));
        sizes.append(frames.back().size());
    }
    const QList<QRect> places =
        placeInTurnBesideMainWindow(sizes, mainWindow_->frameGeometry(), stayingFrames, availableAreas());
    for (qsizetype i = 0; i < moving.size(); ++i) {
        moveFrame(*moving[i], frames[i], places[i]);
        moving[i]->setProperty(placedProperty, places[i].topLeft());
    }
    arranging_ = false;
}

} // namespace Dotfield
