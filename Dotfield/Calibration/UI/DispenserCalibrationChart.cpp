/*
 * Draws the dispenser calibration graph: the impedance scan as a line and the surface-sensing
 * frequencies as triangles, both over a frequency axis in kHz and an amplitude axis. Scan points
 * that arrive one at a time are buffered and drawn together by a zero-interval single-shot timer,
 * so a burst of appends within one pass of the event loop costs one replace of the series.
 * setScanPoints replaces the whole scan and drops any buffered points. setSurfaceSensingPoints
 * colours the first surface-sensing point red through a per-point configuration.
 */
#include "Dotfield/Calibration/UI/DispenserCalibrationChart.hpp"

#include <utility>

#include <QPen>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include "Dotfield/Calibration/UI/CalibrationChartAxes.hpp"

namespace Dotfield {

namespace {

const QColor scanLineColour(28, 54, 100);
// The red is shared by the first surface-sensing point and the empty key series, so the point and
// its legend entry match.
const QColor firstPointColour(255, 0, 0);
const QColor otherPointsColour(0, 255, 0);

} // namespace

DispenserCalibrationChart::DispenserCalibrationChart(QWidget* parent) : QChartView(parent) {
    // Single-shot with interval 0, it fires once on the next pass of the event loop after start,
    // so every point appended before then is drawn in the same batch.
    appendedScanPointsDrawing_.setSingleShot(true);
    appendedScanPointsDrawing_.setInterval(0);
    connect(&appendedScanPointsDrawing_, &QTimer::timeout, this, &DispenserCalibrationChart::drawAppendedScanPoints);
    QChart* chart = installCalibrationChart(*this);
    // Narrower side margins than the 20 by 10 that installCalibrationChart sets.
    chart->setMargins(QMargins(10, 10, 10, 10));

    // Span 400 over interval 100 is 4 majors, well under the 200-tick limit, so ticks are dynamic:
    // 200, 300 … 600 kHz, with 2 minor lines between, one every 33.3 kHz.
    frequencyAxis_ = makeCalibrationAxis(200.0, 600.0, 200.0, 100.0, 2, tr("Frequency (kHz)"));
    // Labels at 45 degrees, rising to the right (Qt turns positive angles clockwise).
    frequencyAxis_->setLabelsAngle(-45);
    // Major ticks every 200 from 0 give 0, 200 … 1000 within −2 to 1098; 5 minor ticks put a minor
    // line every 33.3 units.
    amplitudeAxis_ = makeCalibrationAxis(-2.0, 1098.0, 0.0, 200.0, 5, tr("Amplitude (Arb. units)"));
    chart->addAxis(frequencyAxis_, Qt::AlignBottom);
    chart->addAxis(amplitudeAxis_, Qt::AlignLeft);

    scanSeries_ = new QLineSeries;
    scanSeries_->setName(QStringLiteral("Data Source Plot"));
    scanSeries_->setPen(QPen(scanLineColour, 2.0));
    surfaceSensingSeries_ = new QScatterSeries;
    surfaceSensingSeries_->setName(QStringLiteral("Surface Sensing Frequencies Plot"));
    surfaceSensingSeries_->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    surfaceSensingSeries_->setMarkerSize(10.0);
    surfaceSensingSeries_->setColor(otherPointsColour);
    surfaceSensingSeries_->setPen(QPen(Qt::NoPen));
    // The first surface-sensing point is drawn red in the green series; an
    // empty series of that look gives it its own line in the legend.
    auto* firstPointKey = new QScatterSeries;
    firstPointKey->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    firstPointKey->setMarkerSize(10.0);
    firstPointKey->setColor(firstPointColour);
    firstPointKey->setPen(QPen(Qt::NoPen));
    for (QXYSeries* series :
         {static_cast<QXYSeries*>(scanSeries_), static_cast<QXYSeries*>(surfaceSensingSeries_),
          static_cast<QXYSeries*>(firstPointKey)}) {
        // The series joins the chart before it is attached to the axes, which the chart already
        // holds.
        chart->addSeries(series);
        series->attachAxis(frequencyAxis_);
        series->attachAxis(amplitudeAxis_);
    }
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignTop);
    const std::pair<QXYSeries*, QString> keys[] = {
        {scanSeries_, tr("Impedance scan")},
        {firstPointKey, tr("First surface-sensing frequency")},
        {surfaceSensingSeries_, tr("Other surface-sensing frequencies")}};
    // Labels are set on each series' legend markers, so the legend shows these translated texts
    // instead of the names given above.
    for (const auto& [series, label] : keys) {
        for (QLegendMarker* marker : chart->legend()->markers(series)) {
            marker->setLabel(label);
        }
    }
}

// The timer is started only when idle; points appended before it fires join the same batch.
void DispenserCalibrationChart::appendScanPoint(const QPointF& point) {
    appendedScanPoints_.append(point);
    if (!appendedScanPointsDrawing_.isActive()) {
        appendedScanPointsDrawing_.start();
    }
}

void DispenserCalibrationChart::drawAppendedScanPoints() {
    // Stopping first covers a direct call, so a pending timeout does not run a second, empty pass.
    appendedScanPointsDrawing_.stop();
    if (appendedScanPoints_.isEmpty()) {
        return;
    }
    // The whole list is rebuilt and replaced at once: 100 drawn points plus 3 buffered ones give a
    // single replace with 103.
    QList<QPointF> points = scanSeries_->points();
    points.append(appendedScanPoints_);
    appendedScanPoints_.clear();
    scanSeries_->replace(points);
}

void DispenserCalibrationChart::setScanPoints(const QList<QPointF>& points) {
    // Stopping the timer and clearing the buffer first keeps points appended before the reset from
    // reappearing after it.
    appendedScanPointsDrawing_.stop();
    appendedScanPoints_.clear();
    scanSeries_->replace(points);
}

void DispenserCalibrationChart::setSurfaceSensingPoints(const QList<QPointF>& points) {
    // Old per-point colours are cleared first, so an empty list leaves no red configuration
    // behind.
    surfaceSensingSeries_->clearPointsConfiguration();
    surfaceSensingSeries_->replace(points);
    if (!points.isEmpty()) {
        // Only index 0 of the new list turns red; the other points keep the series' green.
        surfaceSensingSeries_->setPointConfiguration(
            0, {{QXYSeries::PointConfiguration::Color, firstPointColour}});
    }
}

} // namespace Dotfield
