#pragma once
// The application's main window. On Linux the menus need a window to sit in:
// this one carries them, and a status field per device (the electronics with
// their generation, the positioner, the relay, the humidity sensor, the
// dispenser, the camera) plus a "Simulated instrument" field when the program
// runs on the simulated instrument. Its centre holds the manual controls:
// their registration installs them with setCentralWidget(). The menus are
// MainMenu's. Closing it runs the window-closing operation, which closes the
// other operator windows, once its close check (if any) has agreed.

#include <array>
#include <functional>
#include <memory>

#include <QLabel>
#include <QMainWindow>
#include <QString>

#include "Dotfield/Application/DeviceStatus.hpp"

namespace Dotfield {

class MainWindow final : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(bool simulatedInstrument, QWidget* parent = nullptr);

    // Main thread.
    void showDeviceStatus(ShellDevice device, const QString& text);
    QString deviceStatus(ShellDevice device) const;
    // True once every device has reported since the window was made.
    bool everyDeviceReported() const;

    // Runs when the window closes (the window-closing operation).
    void setWindowClosingOperation(std::function<void()> operation);
    // Asked before the window closes (the program quits with it): false
    // keeps it open.
    void setCloseCheck(std::function<bool()> check);
    // Opened before the close check and held until the window-closing
    // operation has run: what the check agreed to holds for the windows that
    // operation closes.
    void setCloseScope(std::function<std::shared_ptr<void>()> scope);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    static constexpr std::size_t deviceCount = 6;
    // The devices that report at launch (the dispenser's and the camera's
    // lines come later).
    static constexpr std::size_t launchDeviceCount = 4;
    std::array<QLabel*, deviceCount> statusFields_{};
    std::array<bool, deviceCount> reported_{};
    std::function<void()> windowClosingOperation_;
    std::function<bool()> closeCheck_;
    std::function<std::shared_ptr<void>()> closeScope_;
};

} // namespace Dotfield
