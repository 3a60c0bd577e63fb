#pragma once
// The program's main window among the application's windows, once made.

#include <QApplication>
#include <QWidget>

#include "Dotfield/Application/UI/Shell/MainWindow.hpp"

namespace Dotfield::Harness {

inline MainWindow* programMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MainWindow*>(widget)) {
            return main;
        }
    }
    return nullptr;
}

} // namespace Dotfield::Harness
