#pragma once
// The tabs of the panels docked in the main window. Where a side's tabs
// narrow (on a screen 1024 pixels wide), a title loses letters from its
// middle, so titles that begin alike ("Dispenser Controls", "Dispenser
// Calibration") still read apart by their ends. The panels in front of
// their tabs when the layout is saved are kept in the settings store
// ("mainWindowFrontPanels", one name a line) and come back in front at the
// next run (PanelDocks::keepInFront), until the operator first acts in the
// window (a click, a key): from then on what is in front is the operator's
// to choose. Main thread.

#include <QList>
#include <QObject>
#include <QStringList>

class QDockWidget;
class QMainWindow;
class QTabBar;

namespace Dotfield {

class PanelDocks;
class UserDefaults;

class PanelTabs final : public QObject {
  public:
    PanelTabs(QMainWindow& window, PanelDocks& docks);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void adopt(QTabBar& bar);

    QMainWindow& window_;
    PanelDocks& docks_;
};

// The panel of a tab of a main window's tab bar, among `panels`: the bar
// keeps each panel's address in its tab's data; a bar that keeps none is
// matched by the panel's title. Null when none is.
QDockWidget* panelOfTab(const QTabBar& bar, int index, const QList<QDockWidget*>& panels);

// The panels docked in front of their tabs, by name.
QStringList panelsInFront(const QMainWindow& window);
void saveFrontPanels(const QMainWindow& window, UserDefaults& settings);
QStringList frontPanelsLeft(const UserDefaults& settings);

} // namespace Dotfield
