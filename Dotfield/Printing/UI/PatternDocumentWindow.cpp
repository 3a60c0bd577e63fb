/*
 * Builds the window of one pattern document and keeps its controls and the document in step in
 * both directions. The constructor builds the widgets and fills each one from the document. It
 * then connects edits to the document's setters and registers refreshField as the document's
 * observer, so a change on either side reaches the other. A refreshing_ flag is raised while
 * controls are filled from the document, so the change signals that filling raises are not written
 * back. refreshPrintControls works out which buttons and settings are enabled from the print state
 * and the robot's readiness, and the close handlers ask the operator before a close stops a
 * running or paused print.
 */
#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"

#include <limits>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Dotfield/Instrument/HelperFunctions/StoppingQuestion.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberEntry.hpp"
#include "Dotfield/Printing/UI/PatternPreview.hpp"
#include "VeltranePatterns/Source/Items/Point.hpp"

namespace Dotfield {

namespace {

// Column order of the solution table. Only edits in enabledColumn are written back through
// itemChanged; the well column holds a combo box per row instead of an item.
enum SolutionColumn { nameColumn = 0, enabledColumn = 1, wellColumn = 2 };

// A decimal field in the C locale, so its decimal point is a dot whatever the system locale. Its
// range of ±1e9 is a wide default that callers narrow where a field has real bounds, such as the
// feature width and the droplet time.
QDoubleSpinBox* numberBox(const char* objectName, int decimals) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(objectName);
    box->setLocale(QLocale::c());
    box->setDecimals(decimals);
    box->setRange(-1e9, 1e9);
    return box;
}

// The unit of the pattern's own coordinates (the origin's) under a unit
// choice: what one pattern unit is; a typed scale leaves it a plain unit.
QString patternUnitSuffix(int selectedScaleFactor) {
    // Indices 0 to 3 follow the order of unit_'s items (µm, mm, cm, inches). The custom entry at
    // index 4, or any other value such as -1, gives " units".
    switch (selectedScaleFactor) {
    case 0:
        return QStringLiteral(" µm");
    case 1:
        return QStringLiteral(" mm");
    case 2:
        return QStringLiteral(" cm");
    case 3:
        return QStringLiteral(" in");
    default:
        return QStringLiteral(" units");
    }
}

QCheckBox* checkBox(const char* objectName, const char* title) {
    auto* box = new QCheckBox(title);
    box->setObjectName(objectName);
    return box;
}

} // namespace

// The order of steps matters. Controls must exist before the document gets the preview and the
// window side. Fields are filled before connectControls, so those first setValue calls reach no
// setter. The observer is added before windowControllerDidLoad, so changes made while loading
// reach the controls.
PatternDocumentWindow::PatternDocumentWindow(std::shared_ptr<PatternDocument> document, QWidget* parent)
    : QWidget(parent), document_(std::move(document)) {
    setWindowTitle(QString::fromStdString(document_->displayName()));
    buildControls();
    document_->setPreview(preview_);
    document_->setWindowSide(this);
    // Each listed property is pulled once. patternWidthDescription fills the height label as well,
    // because refreshField handles both labels together.
    for (const char* property :
         {"originX", "originY", "originZ", "selectedScaleFactor", "patternWidthDescription", "featureWidth",
          "startingLayer", "startingItemInLayer", "useSprayingInsteadOfDispensing",
          "findSurfaceAtStartOfEachPatternItem", "stayAtEndOfPatternWhenDone", "optimizePatternLayout",
          "overrideDropletDispensingTime", "overriddenDropletDispensingTimeInMilliseconds"}) {
        refreshField(property);
    }
    refreshSolutionTable();
    connectControls();
    // The window is the key these observers are filed under, and the destructor removes them by
    // that key.
    document_->addObserver([this](std::string_view property) { refreshField(property); }, this);
    document_->windowControllerDidLoad();
    // Runs after loading, so the buttons reflect the state the document reached while it loaded.
    refreshPrintControls();
}

// Unhooks the observer and clears the preview and window side the document was given. Other shared
// owners can keep the document alive after the window is gone, and it must not call into the
// deleted window.
PatternDocumentWindow::~PatternDocumentWindow() {
    document_->removeObservers(this);
    document_->setPreview(nullptr);
    document_->setWindowSide(nullptr);
}

void PatternDocumentWindow::buildControls() {
    // Handed to the document in the constructor, so the document draws the pattern into it.
    preview_ = new PatternPreview;
    preview_->setObjectName("patternPreview");
    // The preview scales to whatever room the settings and the print
    // controls leave it.
    preview_->setMinimumSize(160, 120);

    originX_ = numberBox("originX", 3);
    originY_ = numberBox("originY", 3);
    originZ_ = numberBox("originZ", 3);
    unit_ = new QComboBox;
    unit_->setObjectName("unit");
    unit_->addItems({"µm", "mm", "cm", "inches", "custom"});
    scaleField_ = new QLineEdit;
    scaleField_->setObjectName("scaleFactor");
    showUnitInField(*scaleField_, QStringLiteral("µm per unit"));
    widthLabel_ = new QLabel;
    widthLabel_->setObjectName("patternWidth");
    heightLabel_ = new QLabel;
    heightLabel_->setObjectName("patternHeight");
    featureWidth_ = numberBox("featureWidth", 2);
    // Narrows numberBox's default to non-negative widths.
    featureWidth_->setRange(0.0, 1e6);
    startingLayer_ = new QSpinBox;
    startingLayer_->setObjectName("startingLayer");
    // Both starting fields count from zero, with no upper bound short of int's maximum.
    startingLayer_->setRange(0, std::numeric_limits<int>::max());
    startingItem_ = new QSpinBox;
    startingItem_->setObjectName("startingItemInLayer");
    startingItem_->setRange(0, std::numeric_limits<int>::max());
    spraying_ = checkBox("useSprayingInsteadOfDispensing", "Spray instead of dispensing");
    findSurface_ = checkBox("findSurfaceAtStartOfEachPatternItem", "Find the surface for each item");
    stayAtEnd_ = checkBox("stayAtEndOfPatternWhenDone", "Stay at the end of the pattern");
    optimize_ = checkBox("optimizePatternLayout", "Optimise the printing order");
    overrideDroplet_ = checkBox("overrideDropletDispensingTime", "Override droplet time (ms)");
    dropletMilliseconds_ = numberBox("overriddenDropletDispensingTimeInMilliseconds", 3);
    // The override cannot exceed the longest point duration the pattern library allows.
    dropletMilliseconds_->setRange(0.0, VeltranePatterns::longestPointDurationMilliseconds);

    // Starts with no rows; refreshSolutionTable sets the row count from the document.
    solutionTable_ = new QTableWidget(0, 3);
    solutionTable_->setObjectName("solutionTable");
    solutionTable_->setHorizontalHeaderLabels({"Solution", "Enabled", "Well"});
    solutionTable_->horizontalHeader()->setStretchLastSection(true);
    solutionTable_->verticalHeader()->hide();

    // "Print" is only the first title; refreshPrintControls replaces it with the document's
    // pauseButtonTitle when there is one.
    pauseButton_ = new QPushButton("Print");
    pauseButton_->setObjectName("pauseButton");
    cancelButton_ = new QPushButton("Cancel");
    cancelButton_->setObjectName("cancelButton");
    resumeFromHereButton_ = new QPushButton("Resume From Here");
    resumeFromHereButton_->setObjectName("resumeFromHereButton");
    progress_ = new QProgressBar;
    progress_->setObjectName("progressIndicator");
    // refreshField writes printProgress here after casting it to int, so the document's progress
    // is read on a 0 to 100 scale.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    status_ = new QLabel;
    status_->setObjectName("printStatus");
    exportButton_ = new QPushButton("Export…");
    exportButton_->setObjectName("exportButton");

    auto* placement = new QFormLayout;
    auto* origin = new QHBoxLayout;
    origin->addWidget(originX_);
    origin->addWidget(originY_);
    origin->addWidget(originZ_);
    placement->addRow("Origin X, Y, Z:", origin);
    auto* scale = new QHBoxLayout;
    scale->addWidget(unit_);
    auto* scaleLabel = new QLabel("Scale:");
    scaleLabel->setObjectName("scaleFactorLabel");
    scaleLabel->setBuddy(scaleField_);
    scale->addWidget(scaleLabel);
    scale->addWidget(scaleField_);
    placement->addRow("Units:", scale);
    // The width label takes the place of a row title and the height label sits beside it, so both
    // sizes share one row.
    placement->addRow(widthLabel_, heightLabel_);
    placement->addRow("Feature width (µm):", featureWidth_);
    auto* start = new QHBoxLayout;
    start->addWidget(startingLayer_);
    start->addWidget(startingItem_);
    placement->addRow("Start at layer, item:", start);
    auto* droplet = new QHBoxLayout;
    droplet->addWidget(overrideDroplet_);
    droplet->addWidget(dropletMilliseconds_);

    auto* settings = new QWidget;
    settings->setObjectName("printSettings");
    auto* side = new QVBoxLayout(settings);
    side->setContentsMargins(0, 0, 0, 0);
    side->addLayout(placement);
    side->addWidget(spraying_);
    side->addWidget(findSurface_);
    side->addWidget(stayAtEnd_);
    side->addWidget(optimize_);
    side->addLayout(droplet);
    side->addWidget(solutionTable_);

    // The settings scroll on their own in a short window, so that the print
    // controls below them are always in sight.
    auto* settingsScroll = new QScrollArea;
    settingsScroll->setObjectName("printSettingsScroll");
    settingsScroll->setFrameShape(QFrame::NoFrame);
    settingsScroll->setWidgetResizable(true);
    settingsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    settingsScroll->setWidget(settings);
    // Reserves the settings' own minimum width plus a vertical scroll bar's width. Horizontal
    // scrolling is off, so when the vertical bar appears the settings are not squeezed or clipped.
    settingsScroll->setMinimumWidth(settings->minimumSizeHint().width() +
                                    settingsScroll->verticalScrollBar()->sizeHint().width());

    auto* top = new QHBoxLayout;
    // Stretch 1 gives the preview all width the settings do not claim.
    top->addWidget(preview_, 1);
    top->addWidget(settingsScroll);

    auto* controls = new QHBoxLayout;
    controls->addWidget(pauseButton_);
    controls->addWidget(cancelButton_);
    controls->addWidget(resumeFromHereButton_);
    controls->addWidget(progress_, 1);
    controls->addWidget(exportButton_);

    auto* layout = new QVBoxLayout(this);
    // Only the top row stretches; the print controls and the status line keep their natural
    // height.
    layout->addLayout(top, 1);
    layout->addLayout(controls);
    layout->addWidget(status_);
}

void PatternDocumentWindow::connectControls() {
    auto& document = *document_;
    // Shared by all decimal fields: setter is a PatternDocument member function pointer, called on
    // the document with the new value unless the change came from refreshField.
    const auto onNumber = [this](QDoubleSpinBox* box, auto setter) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, setter](double value) {
            if (!refreshing_) {
                (document_.get()->*setter)(value);
            }
        });
    };
    onNumber(originX_, &PatternDocument::setOriginX);
    onNumber(originY_, &PatternDocument::setOriginY);
    onNumber(originZ_, &PatternDocument::setOriginZ);
    onNumber(featureWidth_, &PatternDocument::setFeatureWidth);
    onNumber(dropletMilliseconds_, &PatternDocument::setOverriddenDropletDispensingTimeInMilliseconds);
    // Does the same for the check boxes, passing the toggled state.
    const auto onCheck = [this](QCheckBox* box, auto setter) {
        connect(box, &QCheckBox::toggled, this, [this, setter](bool value) {
            if (!refreshing_) {
                (document_.get()->*setter)(value);
            }
        });
    };
    onCheck(spraying_, &PatternDocument::setUseSprayingInsteadOfDispensing);
    onCheck(findSurface_, &PatternDocument::setFindSurfaceAtStartOfEachPatternItem);
    onCheck(stayAtEnd_, &PatternDocument::setStayAtEndOfPatternWhenDone);
    onCheck(optimize_, &PatternDocument::setOptimizePatternLayout);
    onCheck(overrideDroplet_, &PatternDocument::setOverrideDropletDispensingTime);
    connect(startingLayer_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!refreshing_) {
            document_->setStartingLayer(value);
        }
    });
    connect(startingItem_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!refreshing_) {
            document_->setStartingItemInLayer(value);
        }
    });
    // The combo's index is passed on as is, so index 4 (custom) reaches the document as 4.
    connect(unit_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!refreshing_) {
            document_->setSelectedScaleFactor(index);
        }
    });
    // The scale text is committed as typed, on Return or when the field loses focus. No
    // refreshing_ test is needed here, because showScaleText's setText does not emit
    // editingFinished.
    connect(scaleField_, &QLineEdit::editingFinished, this,
            [this] { document_->updatedScaleFactor(scaleField_->text().toStdString()); });
    // Check boxes in the enabled column report through itemChanged. The table row number is passed
    // on as the document's solution row.
    connect(solutionTable_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!refreshing_ && item->column() == enabledColumn) {
            document_->setSolutionEnabledForRow(item->row(), item->checkState() == Qt::Checked);
        }
    });
    // The document reference stays valid for as long as the window holds document_. Each
    // connection has the window as its context, so the connection ends when the window does.
    connect(exportButton_, &QPushButton::clicked, this, [&document] { document.exportPattern(); });
    connect(pauseButton_, &QPushButton::clicked, this, [&document] { document.pauseOrResume(); });
    connect(cancelButton_, &QPushButton::clicked, this, [&document] { document.cancelPrinting(); });
    connect(resumeFromHereButton_, &QPushButton::clicked, this, [&document] { document.resumeFromHere(); });
}

// Applies one property of the document to its control with refreshing_ raised, so that the
// control's change signal is not echoed back as an edit. A property name that no branch lists
// leaves every control as it was.
void PatternDocumentWindow::refreshField(std::string_view property) {
    refreshing_ = true;
    auto& document = *document_;
    if (property == "originX") {
        originX_->setValue(document.originX());
    } else if (property == "originY") {
        originY_->setValue(document.originY());
    } else if (property == "originZ") {
        originZ_->setValue(document.originZ());
    } else if (property == "selectedScaleFactor") {
        const int index = document.selectedScaleFactor();
        // A scale factor of 0 to 3 selects its unit. Any other value, for example a typed scale,
        // selects "custom" at index 4.
        unit_->setCurrentIndex(index >= 0 && index <= 3 ? index : 4);
        // The origin is a point of the pattern, in the pattern's unit.
        for (QDoubleSpinBox* box : {originX_, originY_, originZ_}) {
            // The suffix is worked out from the raw index, so a typed scale shows " units" on the
            // origin fields.
            box->setSuffix(patternUnitSuffix(index));
        }
    } else if (property == "patternWidthDescription" || property == "patternHeightDescription") {
        widthLabel_->setText(QString::fromStdString(document.patternWidthDescription()));
        heightLabel_->setText(QString::fromStdString(document.patternHeightDescription()));
    } else if (property == "featureWidth") {
        featureWidth_->setValue(document.featureWidth());
    } else if (property == "startingLayer") {
        startingLayer_->setValue(document.startingLayer());
    } else if (property == "startingItemInLayer") {
        startingItem_->setValue(document.startingItemInLayer());
    } else if (property == "useSprayingInsteadOfDispensing") {
        spraying_->setChecked(document.useSprayingInsteadOfDispensing());
    } else if (property == "findSurfaceAtStartOfEachPatternItem") {
        findSurface_->setChecked(document.findSurfaceAtStartOfEachPatternItem());
    } else if (property == "stayAtEndOfPatternWhenDone") {
        stayAtEnd_->setChecked(document.stayAtEndOfPatternWhenDone());
    } else if (property == "optimizePatternLayout") {
        optimize_->setChecked(document.optimizePatternLayout());
        // The print controls are recomputed as well, so their enabled state and tooltip follow
        // this option.
        refreshPrintControls();
    } else if (property == "overrideDropletDispensingTime") {
        overrideDroplet_->setChecked(document.overrideDropletDispensingTime());
    } else if (property == "overriddenDropletDispensingTimeInMilliseconds") {
        dropletMilliseconds_->setValue(document.overriddenDropletDispensingTimeInMilliseconds());
    } else if (property == "printControls" || property == "currentlyPrinting" ||
               property == "printingPaused" || property == "canResumeFromHere") {
        refreshPrintControls();
    } else if (property == "printProgress") {
        // The cast truncates, so a progress of 42.9 shows as 42.
        progress_->setValue(static_cast<int>(document.printProgress()));
    } else if (property == "printStatus") {
        status_->setText(QString::fromStdString(document.printStatus()));
    } else if (property == "solutionWellNames") {
        // Dropped before the rebuild, which raises and drops the flag itself. The reset at the end
        // of this method then leaves it down.
        refreshing_ = false;
        refreshSolutionTable();
    }
    refreshing_ = false;
}

// Rebuilds every row from the document each time it runs. New items and a new well combo box
// replace the old ones, and each combo box is bound to its own row number. With no well names the
// list falls back to solutionInDispenserTitle, so every combo box then has that single entry.
void PatternDocumentWindow::refreshSolutionTable() {
    refreshing_ = true;
    auto& document = *document_;
    const int rows = document.numberOfSolutionRows();
    solutionTable_->setRowCount(rows);
    QStringList wellTitles;
    for (const auto& name : document.solutionWellNames()) {
        wellTitles.append(QString::fromStdString(name));
    }
    if (wellTitles.isEmpty()) {
        wellTitles.append(PatternDocument::solutionInDispenserTitle);
    }
    for (int row = 0; row < rows; ++row) {
        auto* name = new QTableWidgetItem(QString::fromStdString(document.solutionNameForRow(row)));
        // Without the editable flag, the solution's name can be read but not edited.
        name->setFlags(Qt::ItemIsEnabled);
        solutionTable_->setItem(row, nameColumn, name);
        auto* enabled = new QTableWidgetItem;
        enabled->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        enabled->setCheckState(document.solutionEnabledForRow(row) ? Qt::Checked : Qt::Unchecked);
        solutionTable_->setItem(row, enabledColumn, enabled);
        auto* well = new QComboBox;
        well->addItems(wellTitles);
        // The index is set before the connection exists, so this first selection is not written
        // back; later refreshes are covered by refreshing_.
        well->setCurrentIndex(document.solutionWellIndexForRow(row));
        connect(well, &QComboBox::currentIndexChanged, this, [this, row](int index) {
            if (!refreshing_) {
                document_->setSolutionWellIndexForRow(row, index);
            }
        });
        solutionTable_->setCellWidget(row, wellColumn, well);
    }
    refreshing_ = false;
}

void PatternDocumentWindow::showScaleText(const std::string& text) {
    scaleField_->setText(QString::fromStdString(text));
}

// Derives every print control from the document's state and robotReadyToMove_. Pause stays enabled
// through the window's own run, so that run can always be paused. A new start needs both a free
// robot and a ready print order. For example, when nothing is printing, the robot is free and the
// order is not ready, the button is disabled and shows the print-order tip.
void PatternDocumentWindow::refreshPrintControls() {
    const auto& document = *document_;
    const auto title = document.pauseButtonTitle();
    // With no title from the document the button reads "Print".
    pauseButton_->setText(title ? QString::fromStdString(*title) : QStringLiteral("Print"));
    cancelButton_->setVisible(document.cancelButtonShown());
    resumeFromHereButton_->setVisible(document.resumeFromHereButtonShown());
    const bool printing = document.currentlyPrinting();
    // A new run would wait behind other work on the robot: it starts only once that has ended,
    // and once the print order of a large pattern is worked out.
    const bool orderReady = document.printOrderReady();
    pauseButton_->setEnabled(printing || (robotReadyToMove_ && orderReady));
    // An empty tip when the button is enabled. An order that is not ready is reported before a
    // busy robot.
    pauseButton_->setToolTip(
        pauseButton_->isEnabled() ? QString()
        : !orderReady             ? QStringLiteral("Waits until the print order is worked out.")
                      : QStringLiteral("Waits until the work running on the positioner has ended."));
    // Resuming from here needs both a resumable print and a free robot.
    resumeFromHereButton_->setEnabled(document.canResumeFromHere() && robotReadyToMove_);
    for (QWidget* control : std::initializer_list<QWidget*>{
             originX_, originY_, originZ_, unit_, scaleField_, featureWidth_, spraying_, findSurface_,
             stayAtEnd_, optimize_, overrideDroplet_, dropletMilliseconds_, solutionTable_, exportButton_}) {
        // Settings that shape the print are locked for the whole run, paused or not.
        control->setEnabled(!printing);
    }
    // The starting layer and item stay editable when not printing, and during a pause, so a resume
    // can start elsewhere.
    const bool startEditable = !printing || document.printingPaused();
    startingLayer_->setEnabled(startEditable);
    startingItem_->setEnabled(startEditable);
}

// The value is stored before the refresh, which reads it.
void PatternDocumentWindow::setRobotReadyToMove(bool ready) {
    robotReadyToMove_ = ready;
    refreshPrintControls();
}

// Commits edits still in progress. interpretText turns typed digits into a value, which fires
// valueChanged and so the document's setter. Clearing focus makes a focused line edit, such as the
// scale field, emit editingFinished and commit its text.
void PatternDocumentWindow::endEditing() {
    // Typed text in a number field takes effect before the press acts on it.
    for (QAbstractSpinBox* box :
         {static_cast<QAbstractSpinBox*>(startingLayer_), static_cast<QAbstractSpinBox*>(startingItem_)}) {
        box->interpretText();
    }
    if (QWidget* focused = focusWidget()) {
        focused->clearFocus();
    }
}

// Setting closed_ before close() makes closeEvent skip the operator's question. A second call does
// nothing.
void PatternDocumentWindow::closeDocumentWindow() {
    if (closed_) {
        return;
    }
    closed_ = true;
    close();
}

void PatternDocumentWindow::setVisible(bool visible) {
    // A closed document's window does not come back.
    QWidget::setVisible(visible && !closed_);
}

void PatternDocumentWindow::closeEvent(QCloseEvent* event) {
    // Asked unless the document closes itself (its run has ended) or a quit
    // the operator agreed to closes it.
    if (!closed_ && !(closeAgreed_ && closeAgreed_()) && !agreeToCloseDuringPrint()) {
        event->ignore();
        return;
    }
    closed_ = true;
    // A running print stops after its item and closes the document at its
    // end; otherwise the document closes with its window.
    document_->windowWillClose();
    if (!document_->currentlyPrinting()) {
        document_->close();
    }
    // The base handler accepts the close; when the WA_DeleteOnClose attribute is set, Qt then
    // deletes the window.
    QWidget::closeEvent(event);
}

// A running print is checked before a paused one, so only one question is asked. The result is the
// operator's answer, or true when there is nothing to stop.
bool PatternDocumentWindow::agreeToCloseDuringPrint() const {
    if (document_->currentlyPrinting()) {
        return askBeforeStopping(
            {.command = "Close",
             .work = "a print is running",
             .consequence =
                 "Closing cancels the print as its Cancel button does: it stops after the current item, "
                 "with the dispenser switched off and the UV relay opened.",
             .stopped =
                 "the print is cancelled: it stops after the current item, with the dispenser switched off "
                 "and the UV relay opened"});
    }
    // A paused print could still resume where it stopped; closing loses that.
    if (document_->canResumeFromHere()) {
        return askBeforeStopping(
            {.command = "Close",
             .work = "a print is paused",
             .consequence = "Closing ends the paused print: it can no longer be resumed.",
             .stopped = "the paused print is ended"});
    }
    return true;
}

// The document in front of an active window (its window activated, or its
// tab brought to the front) shows where the positioner stands now.
void PatternDocumentWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Reported only when the window has become active and is shown, not when it loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        document_->windowDidBecomeActive();
    }
}

// Reports a window that is already active when it is shown; changeEvent reports later activations.
void PatternDocumentWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (isActiveWindow()) {
        document_->windowDidBecomeActive();
    }
}

} // namespace Dotfield
