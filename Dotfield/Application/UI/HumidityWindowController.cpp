/*
 * Shows the humidity readings of a polling loop: the current humidity and temperature, the minimum
 * and maximum limits kept in limits_ (built from the user defaults and editable here), and a
 * scrolling line graph of the recent history. setHumidityLoop gives the loop the limits and a
 * display callback; each reading goes into history_, refreshes the labels, and then asks for a
 * redraw through graphChanged. graphChanged rebuilds the chart at most once every 500 ms, and a
 * single-shot timer picks up readings that come sooner. Limit edits go through limits_, are sent
 * back to the loop, and are shown again in the labels and fields. Widgets exist only after
 * makeWindow, so each display update checks for them first.
 */
#include "Dotfield/Application/UI/HumidityWindowController.hpp"

#include <utility>

#include <QChart>
#include <QChartView>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QValueAxis>
#include <QWidget>

#include "Dotfield/Application/Humidity/HumidityPollingLoop.hpp"
#include "Dotfield/Platform/Qt/Widgets/DeviceWindowNumbers.hpp"
#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"
#include "Dotfield/Platform/Qt/Widgets/OpaqueLineColour.hpp"

namespace Dotfield {

namespace {

// The y axis runs from 0 to 100, the whole range of relative humidity in percent.
constexpr double graphHeight = 100.0;
// The shortest time between two redraws. graphChanged holds back a reading that arrives sooner and
// draws it when this time is up.
constexpr qint64 graphRedrawInterval = 500; // ms

// The axis runs from 0 to length, with major ticks anchored at 0 every interval and minorTicks
// between them. For example, the x axis uses interval 20 with 2 minor ticks, which puts a grid
// line about every 6.7 samples; labels are whole numbers in 12-pixel type.
QValueAxis* makeAxis(const QString& title, double length, double interval, int minorTicks) {
    auto* axis = new QValueAxis;
    axis->setRange(0.0, length);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0.0);
    axis->setTickInterval(interval);
    axis->setMinorTickCount(minorTicks);
    axis->setLabelFormat("%d");
    axis->setTitleText(title);
    QFont labels = axis->labelsFont();
    labels.setPixelSize(12);
    axis->setLabelsFont(labels);
    return axis;
}

// The grid lines, a pixel wide, grey at 0.3 (major) and 0.1 (minor) opacity
// over the graph's background, drawn as the opaque colours they show there:
// the graph redraws them all twice a second as it scrolls. A pen of width 0
// draws the same one-pixel line as one of width 1 does here, but its
// line's extent is the line itself, where a wider pen's is found by
// stroking the line each time the scene asks.
void setGridPens(QValueAxis* axis, const QColor& background) {
    axis->setGridLinePen(QPen(opaqueLineColour(Qt::gray, 0.3, background), 0.0));
    axis->setMinorGridLinePen(QPen(opaqueLineColour(Qt::gray, 0.1, background), 0.0));
}

} // namespace

// A single-shot timer: each start schedules exactly one redraw, and graphChanged restarts it only
// once it has fired.
HumidityWindowController::HumidityWindowController(std::shared_ptr<UserDefaults> userDefaults,
                                                   QObject* parent)
    : DeviceWindowController(parent), limits_(std::move(userDefaults)) {
    graphTimer_.setSingleShot(true);
    connect(&graphTimer_, &QTimer::timeout, this, &HumidityWindowController::redrawGraph);
}

// The window goes first. The loop is held only weakly, so if it is already gone there is no
// callback to clear; otherwise its display callback is cleared so it stops pointing at this
// object.
HumidityWindowController::~HumidityWindowController() {
    deleteWindow();
    if (const auto loop = loop_.lock()) {
        loop->setDisplay(nullptr);
    }
}

// Only a weak reference to the loop is kept. A null loop clears that reference and sets nothing
// up. The callback holds a QPointer, so a reading that arrives after this controller is destroyed
// is dropped.
void HumidityWindowController::setHumidityLoop(std::shared_ptr<HumidityPollingLoop> loop) {
    loop_ = loop;
    if (!loop) {
        return;
    }
    loop->setLimits(limits_.minHumidity(), limits_.maxHumidity());
    loop->setDisplay([window = QPointer<HumidityWindowController>(this)](const HumidityReading& reading) {
        if (window) {
            window->updateWithNewMeasuredHumidity(reading.relativeHumidity, reading.temperatureFahrenheit);
            window->graphChanged();
        }
    });
}

// The result is limits_'s verdict on the value. limitsChanged runs either way, so a refused entry
// is replaced in the field by the limit still in force.
bool HumidityWindowController::setMinHumidity(double minHumidity) {
    const bool accepted = limits_.setMinHumidity(minHumidity);
    limitsChanged();
    return accepted;
}

bool HumidityWindowController::setMaxHumidity(double maxHumidity) {
    const bool accepted = limits_.setMaxHumidity(maxHumidity);
    limitsChanged();
    return accepted;
}

// All four widgets are created together in makeWindow, so checking minHumidityLabel_ alone stands
// for all of them.
void HumidityWindowController::limitsChanged() {
    if (const auto loop = loop_.lock()) {
        loop->setLimits(limits_.minHumidity(), limits_.maxHumidity());
    }
    if (minHumidityLabel_) {
        minHumidityLabel_->setText(oneDecimal(limits_.minHumidity(), "%"));
        maxHumidityLabel_->setText(oneDecimal(limits_.maxHumidity(), "%"));
        minHumidityField_->showValueInForce();
        maxHumidityField_->showValueInForce();
    }
}

void HumidityWindowController::updateWithNewMeasuredHumidity(double humidity, double temperatureFahrenheit) {
    // The reading is recorded even when no window exists yet. windowDidLoad draws the history
    // gathered so far.
    history_.append(humidity);
    if (currentHumidityLabel_) {
        currentHumidityLabel_->setText("Current humidity: " + oneDecimal(humidity, "%"));
        currentTemperatureLabel_->setText("Current temperature: " + oneDecimal(temperatureFahrenheit, " °F"));
    }
}

// Throttling, traced: before the first redraw, the clock is invalid and counts as 500 ms, so the
// graph is drawn at once. If the last redraw was 200 ms ago, the timer starts for 300 ms; readings
// that arrive in the meantime return early and are drawn by that one redraw.
void HumidityWindowController::graphChanged() {
    if (graphTimer_.isActive()) {
        return; // the redraw already due takes this reading along
    }
    const qint64 since = sinceGraphRedrawn_.isValid() ? sinceGraphRedrawn_.elapsed() : graphRedrawInterval;
    if (since >= graphRedrawInterval) {
        redrawGraph();
    } else {
        graphTimer_.start(static_cast<int>(graphRedrawInterval - since));
    }
}

void HumidityWindowController::redrawGraph() {
    // The clock restarts before drawing, so the next interval is measured from this redraw. The
    // timer's timeout also ends up here.
    sinceGraphRedrawn_.start();
    updateGraph();
}

void HumidityWindowController::updateGraph() {
    if (!humidityLinePlot_) {
        return;
    }
    // Until the history is full, the x axis keeps the 0 to capacity range that makeAxis gave it.
    // From then on it slides to a window of capacity samples starting at xRangeStart, so the graph
    // scrolls.
    if (history_.samples().size() >= HumidityHistory::capacity) {
        const auto start = static_cast<double>(history_.xRangeStart());
        xAxis_->setRange(start, start + static_cast<double>(HumidityHistory::capacity));
    }
    // The whole series is rebuilt from the history and swapped in with one replace call.
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(history_.samples().size()));
    for (const auto& sample : history_.samples()) {
        points.append(QPointF(static_cast<double>(sample.index), sample.humidity));
    }
    humidityLinePlot_->replace(points);
}

QWidget* HumidityWindowController::makeWindow() {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName("HumidityWindowController");
    window->setWindowTitle("Humidity");

    minHumidityLabel_ = new QLabel(oneDecimal(limits_.minHumidity(), "%"));
    minHumidityLabel_->setObjectName("minHumidityLabel");
    maxHumidityLabel_ = new QLabel(oneDecimal(limits_.maxHumidity(), "%"));
    maxHumidityLabel_->setObjectName("maxHumidityLabel");
    // The fields go through setMinHumidity and setMaxHumidity, so each edit passes limits_'s
    // checks and reaches the loop and the labels.
    minHumidityField_ = new NumberField([this] { return limits_.minHumidity(); },
                                        [this](double value) { return setMinHumidity(value); });
    minHumidityField_->setObjectName("minHumidity");
    maxHumidityField_ = new NumberField([this] { return limits_.maxHumidity(); },
                                        [this](double value) { return setMaxHumidity(value); });
    maxHumidityField_->setObjectName("maxHumidity");
    currentHumidityLabel_ = new QLabel("Current humidity: --");
    currentHumidityLabel_->setObjectName("currentHumidityLabel");
    currentTemperatureLabel_ = new QLabel("Current temperature: --");
    currentTemperatureLabel_->setObjectName("currentTemperatureLabel");

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 10, 20, 0));
    // The x axis starts as wide as the history's capacity, so the line fills it before it begins
    // to scroll.
    xAxis_ = makeAxis("Sample Number", static_cast<double>(HumidityHistory::capacity), 20.0, 2);
    xAxis_->setLabelsAngle(45);
    auto* yAxis = makeAxis("Relative humidity (%)", graphHeight, 10.0, 5);
    chart->addAxis(xAxis_, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    humidityLinePlot_ = new QLineSeries;
    humidityLinePlot_->setName("Data Source Plot");
    humidityLinePlot_->setPen(QPen(QColor(28, 54, 100), 2.0));
    humidityLinePlot_->setUseOpenGL(false);
    chart->addSeries(humidityLinePlot_);
    humidityLinePlot_->attachAxis(xAxis_);
    humidityLinePlot_->attachAxis(yAxis);
    auto* humidityGraphView = new QChartView(chart);
    humidityGraphView->setObjectName("humidityGraphView");
    humidityGraphView->setRenderHint(QPainter::Antialiasing);
    // Each scroll moves nearly everything in the graph: one rectangle redrawn
    // is cheaper than the many pieces the changed items would mark, each of
    // which clips every line drawn.
    humidityGraphView->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    humidityGraphView->setMinimumSize(560, 360);

    auto* limits = new QFormLayout;
    limits->addRow("Minimum humidity (%)", minHumidityField_);
    limits->addRow("Maximum humidity (%)", maxHumidityField_);
    auto* band = new QGridLayout;
    band->addWidget(new QLabel("Relay closes below"), 0, 0);
    band->addWidget(minHumidityLabel_, 0, 1);
    band->addWidget(new QLabel("Relay opens above"), 1, 0);
    band->addWidget(maxHumidityLabel_, 1, 1);

    // The current readings take rows 0 and 1 of column 0. The limit fields and the relay band each
    // span those two rows in columns 1 and 2. The graph spans all three columns in row 2.
    auto* layout = new QGridLayout(window);
    layout->addWidget(currentHumidityLabel_, 0, 0);
    layout->addWidget(currentTemperatureLabel_, 1, 0);
    layout->addLayout(limits, 0, 1, 2, 1);
    layout->addLayout(band, 0, 2, 2, 1);
    layout->addWidget(humidityGraphView, 2, 0, 1, 3);
    // The chart and plot-area backgrounds are hidden, so the grid lines are blended against the
    // view's own palette background.
    const QWidget* plotArea = humidityGraphView->viewport();
    const QColor background = plotArea->palette().color(plotArea->backgroundRole());
    setGridPens(xAxis_, background);
    setGridPens(yAxis, background);
    return window;
}

void HumidityWindowController::windowDidLoad() {
    // Draws the readings that arrived before the window was built, without waiting for the next
    // one.
    updateGraph();
}

} // namespace Dotfield
