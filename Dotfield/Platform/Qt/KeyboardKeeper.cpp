#include "Dotfield/Platform/Qt/KeyboardKeeper.hpp"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace Dotfield {

namespace {

// The keeper that watches the application's windows, if any.
KeyboardKeeper* activeKeeper = nullptr;

// The window system's own flag for a window mapped without a user time; Qt
// copies Qt::WA_ShowWithoutActivating into it only when the window is made.
constexpr const char* showWithoutActivatingProperty = "_q_showWithoutActivating";
// Set on a window's handle while it refuses the keyboard until it is mapped.
constexpr const char* refusingUntilMappedProperty = "dotfieldRefusesKeyboardUntilMapped";

// The windows a window manager may give the keyboard: not menus, tooltips
// and the like, which never take it.
bool takesKeyboardFromWindowManager(const QWidget& widget) {
    switch (widget.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// An alert that waits for the operator's choice between answers.
bool isQuestion(const QWidget& window) {
    const auto* box = qobject_cast<const QMessageBox*>(&window);
    return box != nullptr && box->buttons().size() > 1;
}

// Lets the window take the keyboard again, unless it never takes it.
void acceptKeyboardAgain(QWidget& widget, QWindow& handle) {
    handle.setProperty(refusingUntilMappedProperty, QVariant());
    if (!widget.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        handle.setFlags(handle.flags() & ~Qt::WindowDoesNotAcceptFocus);
    }
}

// A click or key of the operator as the window system delivers it: to a
// window, or as a shortcut to the action or widget it belongs to.
bool isOperatorInput(const QObject& receiver, const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return receiver.isWindowType();
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

QWidget* widgetOf(const QWindow& handle) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == &handle) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

KeyboardKeeper::KeyboardKeeper(QWidget& mainWindow) : mainWindow_(&mainWindow) {
    activeKeeper = this;
    qApp->installEventFilter(this);
    // An event loop that runs while an input is handled (a modal dialog's)
    // wakes: what it then shows, the operator did not ask for by that input.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        // Each turn of a loop signals the one or the other.
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { ++wakes_; });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { ++wakes_; });
    }
}

KeyboardKeeper::~KeyboardKeeper() {
    qApp->removeEventFilter(this);
    if (activeKeeper == this) {
        activeKeeper = nullptr;
    }
}

bool KeyboardKeeper::answeringOperator() {
    return activeKeeper != nullptr && activeKeeper->inputDepth_ > 0 &&
           activeKeeper->inputWake_ == activeKeeper->wakes_;
}

bool KeyboardKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (isOperatorInput(*watched, *event)) {
        // Delivered from here, so that the end of its handling is known: what
        // is shown meanwhile is shown in answer to it.
        ++inputDepth_;
        inputWake_ = wakes_;
        watched->event(event);
        --inputDepth_;
        return true;
    }
    switch (event->type()) {
    case QEvent::Show:
        if (watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && takesKeyboardFromWindowManager(*widget)) {
                showing(*widget);
            }
        }
        break;
    case QEvent::Expose:
        if (watched->isWindowType()) {
            auto* handle = static_cast<QWindow*>(watched);
            if (handle->isExposed() && handle->property(refusingUntilMappedProperty).toBool()) {
                mapped(*handle);
            }
        }
        break;
    default:
        break;
    }
    return false;
}

void KeyboardKeeper::showing(QWidget& window) {
    if (&window == mainWindow_) {
        return;
    }
    const bool mayTakeKeyboard = answeringOperator() || isQuestion(window);
    window.setAttribute(Qt::WA_ShowWithoutActivating, !mayTakeKeyboard);
    QWindow* handle = window.windowHandle();
    if (handle == nullptr) {
        return;
    }
    handle->setProperty(showWithoutActivatingProperty, !mayTakeKeyboard);
    if (mayTakeKeyboard) {
        if (handle->property(refusingUntilMappedProperty).toBool()) {
            acceptKeyboardAgain(window, *handle);
        }
        return;
    }
    // Window managers that give every new window the keyboard whatever its
    // user time still leave it where it is when the new one refuses it.
    handle->setProperty(refusingUntilMappedProperty, true);
    handle->setFlags(handle->flags() | Qt::WindowDoesNotAcceptFocus);
}

void KeyboardKeeper::mapped(QWindow& window) {
    // The window manager settled who has the keyboard as it mapped the
    // window; from the next turn of the event loop on, a click in the window
    // gives it the keyboard.
    QTimer::singleShot(0, &window, [handle = QPointer<QWindow>(&window)] {
        if (handle.isNull() || !handle->property(refusingUntilMappedProperty).toBool()) {
            return;
        }
        if (QWidget* widget = widgetOf(*handle)) {
            acceptKeyboardAgain(*widget, *handle);
        }
    });
}

void bringWindowForward(QWidget& window) {
    window.show();
    window.raise();
    if (KeyboardKeeper::answeringOperator()) {
        window.activateWindow();
    }
}

} // namespace Dotfield
