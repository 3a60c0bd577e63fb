#pragma once
// What the window tests of the one-window program check through Qt: the
// program's visible top-level windows, the question shown inside the main
// window, and whether Abort can be seen and clicked (the widget at its
// centre is Abort itself, so nothing covers it).

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "Dotfield/Application/UI/Shell/MainWindow.hpp"

namespace Dotfield::Testing {

inline QList<QWidget*> visibleTopLevelWindows() {
    QList<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isWindow() && widget->windowType() != Qt::Popup &&
            widget->windowType() != Qt::ToolTip) {
            shown.append(widget);
        }
    }
    return shown;
}

inline MainWindow* programMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MainWindow*>(widget)) {
            return main;
        }
    }
    return nullptr;
}

// The question up, if any: asked inside the main window, or a box of its own.
inline QMessageBox* shownQuestion() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Clicks the box's button with this title; false when it has none.
inline bool answer(QMessageBox& box, const QString& title) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == title) {
            button->click();
            return true;
        }
    }
    return false;
}

inline QPushButton* abortButton(MainWindow& window) { return window.findChild<QPushButton*>("abortButton"); }

// Abort is shown whole inside the main window and is what a click at its
// centre reaches.
inline bool abortInSight(MainWindow& window) {
    QPushButton* abort = abortButton(window);
    if (abort == nullptr || !abort->isVisible()) {
        return false;
    }
    const QRect inWindow(abort->mapTo(&window, QPoint(0, 0)), abort->size());
    const QWidget* atCentre = window.childAt(inWindow.center());
    return window.rect().contains(inWindow) && (atCentre == abort || abort->isAncestorOf(atCentre));
}

} // namespace Dotfield::Testing
