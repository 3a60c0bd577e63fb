#include "Dotfield/Application/UI/Shell/MainWindow.hpp"

#include <algorithm>

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLayout>
#include <QStatusBar>

namespace Dotfield {

namespace {

// The electronics, the positioner, the relay and the humidity sensor; the
// dispenser and the camera below them.
constexpr std::size_t fieldsInFirstRow = 4;

struct StatusField {
    const char* objectName;
    const char* initialText;
};

constexpr std::array<StatusField, 6> statusFields{{
    {"electronicsStatus", "Electronics: connecting"},
    {"positionerStatus", "Positioner: connecting"},
    {"relayStatus", "Relay: connecting"},
    {"humiditySensorStatus", "Humidity sensor: connecting"},
    {"dispenserStatus", "Dispenser: not polled"},
    {"cameraStatus", "Camera: connecting"},
}};

} // namespace

MainWindow::MainWindow(bool simulatedInstrument, QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainWindow");
    setWindowTitle(simulatedInstrument ? "Dotfield (simulated instrument)" : "Dotfield");
    auto* centre = new QWidget(this);
    centre->setObjectName("manualControlsArea");
    centre->setMinimumSize(480, 240);
    setCentralWidget(centre);
    resize(1180, 480);

    // The fields stand in two rows: in one they would make the window wider
    // than the controls need and leave no room beside it for the windows
    // the program opens.
    auto* area = new QWidget(this);
    area->setObjectName("deviceStatusArea");
    auto* rows = new QVBoxLayout(area);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    std::array<QHBoxLayout*, 2> row{new QHBoxLayout, new QHBoxLayout};
    for (QHBoxLayout* each : row) {
        each->setContentsMargins(0, 0, 0, 0);
        rows->addLayout(each);
    }
    for (std::size_t i = 0; i < statusFields.size(); ++i) {
        auto* field = new QLabel(statusFields[i].initialText, area);
        field->setObjectName(statusFields[i].objectName);
        field->setFrameShape(QFrame::StyledPanel);
        row[i < fieldsInFirstRow ? 0 : 1]->addWidget(field);
        statusFields_[i] = field;
    }
    for (QHBoxLayout* each : row) {
        each->addStretch(1);
    }
    if (simulatedInstrument) {
        auto* simulated = new QLabel("Simulated instrument", area);
        simulated->setObjectName("simulatedInstrumentStatus");
        simulated->setFrameShape(QFrame::StyledPanel);
        simulated->setStyleSheet("QLabel { background: #f2c14e; color: black; font-weight: bold; padding: 0 6px; }");
        row[1]->addWidget(simulated);
    }
    statusBar()->addWidget(area, 1);
}

void MainWindow::showDeviceStatus(ShellDevice device, const QString& text) {
    const auto index = static_cast<std::size_t>(device);
    statusFields_[index]->setText(text);
    statusFields_[index]->setMinimumWidth(statusFields_[index]->sizeHint().width());
    // The fields never squeeze over one another: the window widens to hold
    // them all rather than clipping a device's state.
    statusFields_[index]->parentWidget()->layout()->activate();
    if (auto* fields = statusBar()->layout()) {
        fields->activate();
        const int needed = fields->minimumSize().width() + statusBar()->contentsMargins().left() +
                           statusBar()->contentsMargins().right();
        if (needed > minimumWidth()) {
            setMinimumWidth(needed);
        }
    }
    reported_[index] = true;
}

QString MainWindow::deviceStatus(ShellDevice device) const {
    return statusFields_[static_cast<std::size_t>(device)]->text();
}

bool MainWindow::everyDeviceReported() const {
    return std::all_of(reported_.begin(), reported_.begin() + launchDeviceCount, [](bool reported) { return reported; });
}

void MainWindow::setWindowClosingOperation(std::function<void()> operation) {
    windowClosingOperation_ = std::move(operation);
}

void MainWindow::setCloseCheck(std::function<bool()> check) {
    closeCheck_ = std::move(check);
}

void MainWindow::setCloseScope(std::function<std::shared_ptr<void>()> scope) { closeScope_ = std::move(scope); }

void MainWindow::closeEvent(QCloseEvent* event) {
    const std::shared_ptr<void> scope = closeScope_ ? closeScope_() : nullptr;
    if (closeCheck_ && !closeCheck_()) {
        event->ignore();
        return;
    }
    if (windowClosingOperation_) {
        windowClosingOperation_();
    }
    QMainWindow::closeEvent(event);
}

} // namespace Dotfield
