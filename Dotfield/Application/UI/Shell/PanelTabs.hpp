#pragma once
// The tabs of the panels docked in the main window. Where a side's tabs
// narrow (on a screen 1024 pixels wide), a title loses letters from its
// middle, so titles that begin alike ("Dispenser Controls", "Dispenser
// Calibration") still read apart by their ends. A click on a tab is the
// operator's choice of what is in front, as a Windows entry is
// (PanelDocks::keepInFront). The panels in front of their tabs when the
// layout is saved are kept in the settings store ("mainWindowFrontPanels",
// one name a line) and come back in front at the next run. Main thread.

#include <QObject>
#include <QStringList>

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

    PanelDocks& docks_;
};

// The panels docked in front of their tabs, by name.
QStringList panelsInFront(const QMainWindow& window);
void saveFrontPanels(const QMainWindow& window, UserDefaults& settings);
QStringList frontPanelsLeft(const UserDefaults& settings);

} // namespace Dotfield
