#pragma once
// The main window's menus: File (Open…, Open Recent, Close Window, Quit), Edit
// (Preferences…), Windows (the operator windows, the camera's included) and
// Help (Support Information). Each item carries its action as its object name
// ("showPreferences:", ...); the delegate decides whether it is enabled, again
// whenever a menu opens and whenever revalidate() is called (a link or a
// window came or went), so a disabled item's shortcut does nothing either.
// The shortcuts work in every window of the application. A window opened
// from the menus shows as its panel and takes the keyboard; Close Window
// closes the panel that has the keyboard, else the document in front, else
// the main window. The windows whose panels the operator left open at the
// last run come back, each once its command is enabled (as its device
// connects), without taking the keyboard or starting anything.

#include <vector>

#include <QObject>

#include "Dotfield/Application/Windows/OperatorWindowRegistry.hpp"

class QAction;
class QMenu;

namespace Dotfield {

class AppDelegate;
class MainWindow;

class MainMenu final : public QObject {
    Q_OBJECT

  public:
    // The delegate outlives the menus.
    MainMenu(MainWindow& window, AppDelegate& delegate);

    // Filled by the document controller.
    QMenu& openRecentMenu() { return *openRecent_; }
    // Recomputes which items are enabled. Main thread.
    void revalidate();

  private:
    QAction* addCommand(QMenu& menu, const QString& title, const char* action);
    void perform(const QString& action);
    void reopenWindowsLeftOpen();

    MainWindow& window_;
    AppDelegate& delegate_;
    QMenu* openRecent_ = nullptr;
    QAction* open_ = nullptr;
    // Left open at the last run and not shown again yet.
    std::vector<OperatorWindow> leftOpen_;
    bool reopening_ = false;
};

} // namespace Dotfield
