#include "Dotfield/Application/UI/Shell/MainWindow.hpp"

#include <algorithm>

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

#include "Dotfield/Application/UI/Shell/DocumentTabs.hpp"
#include "Dotfield/Application/UI/Shell/MessageArea.hpp"
#include "Dotfield/Application/UI/Shell/PanelDocks.hpp"
#include "Dotfield/Application/UI/Shell/WindowFit.hpp"
#include "Dotfield/Application/UI/Shell/PanelTabs.hpp"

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

// Ctrl+. stops a move from anywhere: no dialog, field or menu of the program
// uses it, unlike Escape.
const QKeySequence abortKey(Qt::CTRL | Qt::Key_Period);

} // namespace

MainWindow::MainWindow(bool simulatedInstrument, QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainWindow");
    setWindowTitle(simulatedInstrument ? "Dotfield (simulated instrument)" : "Dotfield");
    setDockNestingEnabled(true);
    // The panels at the right run from the Abort strip to the status bar;
    // the manual controls below the documents leave them the width.
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    buildAbortStrip();

    auto* centre = new QWidget(this);
    centre->setObjectName("documentArea");
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    messages_ = new MessageArea(centre);
    documents_ = new DocumentTabs(centre);
    layout->addWidget(messages_);
    layout->addWidget(documents_, 1);
    setCentralWidget(centre);
    panels_ = new PanelDocks(*this);
    // Room for a document's controls beside the panels, where the screen has it.
    new WindowFit(*this, *panels_, *documents_, QSize(280, 200));
    new PanelTabs(*this, *panels_);
    buildStatusFields(simulatedInstrument);
}

MainWindow::~MainWindow() {
    panels_->releaseWindows();
    documents_->releaseDocuments();
}

void MainWindow::buildAbortStrip() {
    abortStrip_ = new QToolBar("Abort", this);
    abortStrip_->setObjectName("abortStrip");
    abortStrip_->setMovable(false);
    abortStrip_->setFloatable(false);
    abortStrip_->setAllowedAreas(Qt::TopToolBarArea);
    // Not in the panels' menu: the strip cannot be hidden.
    abortStrip_->toggleViewAction()->setVisible(false);
    abortStrip_->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, abortStrip_);

    abortAction_ = new QAction("Abort", this);
    abortAction_->setObjectName("abort:");
    abortAction_->setShortcut(abortKey);
    abortAction_->setShortcutContext(Qt::ApplicationShortcut);
    // Pressing it presses Abort while Abort is enabled (a positioner is connected).
    connect(abortAction_, &QAction::triggered, this, [this] {
        if (abort_ && abort_->isEnabled()) {
            abort_->click();
        }
    });
    addAction(abortAction_);
}

void MainWindow::buildStatusFields(bool simulatedInstrument) {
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
        simulated->setStyleSheet(
            "QLabel { background: #f2c14e; color: black; font-weight: bold; padding: 0 6px; }");
        row[1]->addWidget(simulated);
    }
    statusBar()->addWidget(area, 1);
    // A status bar leaves its contents' width out of the window's least
    // size; here it counts, so the window is never narrower than its fields.
    statusBar()->setSizePolicy(QSizePolicy::Preferred, statusBar()->sizePolicy().verticalPolicy());
}

void MainWindow::setManualControls(QWidget& controls, QWidget& savedPositions, QPushButton& abort) {
    abort_ = &abort;
    abort.setText(QStringLiteral("Abort (%1)").arg(abortKey.toString(QKeySequence::NativeText)));
    abort.setToolTip(QStringLiteral("Stops the positioner's move (%1, from anywhere in the program)")
                         .arg(abortKey.toString(QKeySequence::NativeText)));
    abort.setStyleSheet("QPushButton { font-weight: bold; padding: 4px 24px; }");
    abort.setFocusPolicy(Qt::NoFocus);
    abortStrip_->addWidget(&abort);
    // The controls keep their own size in their panel, at its top left,
    // rather than spreading the jog pad over a tall panel.
    controls.setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    panels_->showFixed(controls, Qt::BottomDockWidgetArea, PanelDocks::Size::whole);
    savedPositions.setWindowTitle("Saved Positions");
    // Their list gives up width as the other panels do, so that the window
    // fits a 1024-pixel screen beside the whole manual controls.
    panels_->showFixed(savedPositions, Qt::RightDockWidgetArea, PanelDocks::Size::scrolled);
}

QRect MainWindow::questionArea() const {
    const int top = abortStrip_->geometry().bottom() + 1;
    return QRect(0, top, width(), std::max(0, height() - top));
}

void MainWindow::showDeviceStatus(ShellDevice device, const QString& text) {
    const auto index = static_cast<std::size_t>(device);
    statusFields_[index]->setText(text);
    statusFields_[index]->setMinimumWidth(statusFields_[index]->sizeHint().width());
    // The fields never squeeze over one another: the window widens at once
    // to hold them all rather than clipping a device's state.
    statusFields_[index]->parentWidget()->layout()->activate();
    statusBar()->layout()->activate();
    layout()->activate();
    reported_[index] = true;
}

QString MainWindow::deviceStatus(ShellDevice device) const {
    return statusFields_[static_cast<std::size_t>(device)]->text();
}

bool MainWindow::everyDeviceReported() const {
    return std::all_of(reported_.begin(), reported_.begin() + launchDeviceCount,
                       [](bool reported) { return reported; });
}

void MainWindow::setWindowClosingOperation(std::function<void()> operation) {
    windowClosingOperation_ = std::move(operation);
}

void MainWindow::setCloseCheck(std::function<bool()> check) {
    closeCheck_ = std::move(check);
}

void MainWindow::setCloseScope(std::function<std::shared_ptr<void>()> scope) {
    closeScope_ = std::move(scope);
}

void MainWindow::setLayoutSaver(std::function<void()> save) {
    saveLayout_ = std::move(save);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    const std::shared_ptr<void> scope = closeScope_ ? closeScope_() : nullptr;
    if (closeCheck_ && !closeCheck_()) {
        event->ignore();
        return;
    }
    if (saveLayout_) {
        saveLayout_();
    }
    if (windowClosingOperation_) {
        windowClosingOperation_();
    }
    QMainWindow::closeEvent(event);
}

} // namespace Dotfield
