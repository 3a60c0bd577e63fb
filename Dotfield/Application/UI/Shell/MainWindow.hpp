#pragma once
// The application's one window. It holds, from top to bottom: the menus
// (MainMenu's); the Abort strip, a fixed bar that no panel can cover, move or
// hide, with the manual controls' Abort and its shortcut (Ctrl+.), which
// works whichever panel or document has the keyboard; the messages that only
// tell (MessageArea.hpp); the open documents as tabs (DocumentTabs.hpp),
// the main area, with the manual controls docked below them at their own
// size and the saved positions and other operator windows as panels docked
// at the right (PanelDocks.hpp); and the status bar: a field
// per device (the electronics with their generation, the positioner, the
// relay, the humidity sensor, the dispenser, the camera) plus a "Simulated
// instrument" field when the program runs on the simulated instrument.
// Its least size never exceeds the room its screen gives it (WindowFit.hpp).
// Questions are asked inside it, below the Abort strip (questionArea()).
// Closing it runs the window-closing operation, which closes the operator
// windows, once its close check (if any) has agreed.

#include <array>
#include <functional>
#include <memory>

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "Dotfield/Application/DeviceStatus.hpp"

class QAction;
class QPushButton;
class QToolBar;

namespace Dotfield {

class DocumentTabs;
class MessageArea;
class PanelDocks;

class MainWindow final : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(bool simulatedInstrument, QWidget* parent = nullptr);
    // Its panels' and documents' windows outlive it, with their owners.
    ~MainWindow() override;

    // Main thread.
    void showDeviceStatus(ShellDevice device, const QString& text);
    QString deviceStatus(ShellDevice device) const;
    // True once every device has reported since the window was made.
    bool everyDeviceReported() const;

    // Docks the manual controls below the documents and their saved
    // positions at the right, in panels the operator cannot close, and takes their Abort button into
    // the Abort strip, where the shortcut presses it while it is enabled.
    void setManualControls(QWidget& controls, QWidget& savedPositions, QPushButton& abort);
    QToolBar& abortStrip() { return *abortStrip_; }
    QAction& abortAction() { return *abortAction_; }
    // Where a question is shown: the window below the Abort strip.
    QRect questionArea() const;

    PanelDocks& panels() { return *panels_; }
    DocumentTabs& documents() { return *documents_; }
    MessageArea& messages() { return *messages_; }

    // Runs when the window closes (the window-closing operation).
    void setWindowClosingOperation(std::function<void()> operation);
    // Asked before the window closes (the program quits with it): false
    // keeps it open.
    void setCloseCheck(std::function<bool()> check);
    // Opened before the close check and held until the window-closing
    // operation has run: what the check agreed to holds for the windows that
    // operation closes.
    void setCloseScope(std::function<std::shared_ptr<void>()> scope);
    // Runs once the close is agreed, before any window closes (the layout is
    // saved there, with every panel where the operator left it).
    void setLayoutSaver(std::function<void()> save);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildAbortStrip();
    void buildStatusFields(bool simulatedInstrument);

    static constexpr std::size_t deviceCount = 6;
    // The devices that report at launch (the dispenser's and the camera's
    // lines come later).
    static constexpr std::size_t launchDeviceCount = 4;
    std::array<QLabel*, deviceCount> statusFields_{};
    std::array<bool, deviceCount> reported_{};
    QToolBar* abortStrip_ = nullptr;
    QAction* abortAction_ = nullptr;
    QPointer<QPushButton> abort_;
    MessageArea* messages_ = nullptr;
    DocumentTabs* documents_ = nullptr;
    PanelDocks* panels_ = nullptr;
    std::function<void()> windowClosingOperation_;
    std::function<bool()> closeCheck_;
    std::function<std::shared_ptr<void>()> closeScope_;
    std::function<void()> saveLayout_;
};

} // namespace Dotfield
