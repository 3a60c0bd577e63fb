#include "VeltranePatterns/Source/Drawing/PatternItemLayerSequence.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPaintEngine>
#include <QTransform>

#include "VeltranePatterns/Source/Drawing/PlainCoordinate.hpp"

namespace VeltranePatterns {

namespace {

// How far the painter's coverage of a stroke may reach past its exact outline:
// the corners of the outline are rounded to 1/64 of a pixel, and round caps
// are drawn with curves that bulge out by a few parts in ten thousand.
double coverageSlack(double reach) { return 1.0 / 32.0 + reach * 1e-3; }

// Keeping the pixels around a stroke costs about as much as the pixels of its
// whole touched rectangle, changing the painter's clip a fixed amount: past
// this many pixels the clip is the cheaper.
constexpr long long largestKeptArea = 1024;

bool keepingIsCheaper(const QRect& touched) {
    return static_cast<long long>(touched.width()) * touched.height() <= largestKeptArea;
}

// The device pixels the painter keeps of a clip to the rectangle given in
// device coordinates: its edges rounded to the nearest pixel edge.
QRect clipPixelsOf(const QRectF& rect) {
    const int left = qRound(rect.left());
    const int top = qRound(rect.top());
    return {left, top, qRound(rect.right()) - left, qRound(rect.bottom()) - top};
}

// How far a stroke of a pen of the width and cap reaches from the segment's
// end points, on either axis.
double strokeReach(double width, Qt::PenCapStyle cap) {
    // A pen of a pixel or less is drawn as a thin line, which may cover the
    // pixels next to its ends and sides whatever its exact width.
    if (width <= 1.0) {
        return 2.0;
    }
    const double half = width * 0.5;
    return cap == Qt::SquareCap ? half * std::numbers::sqrt2 : half;
}

} // namespace

// ---- Segment context ------------------------------------------------------------------------

SegmentDrawingContext::SegmentDrawingContext(QPainter& painter) : PainterDrawingContext(painter) {
    devicePixels_ = painter.isActive() && painter.deviceTransform().isIdentity();
    QPaintDevice* device = painter.device();
    if (devicePixels_ && device != nullptr && device->devType() == QInternal::Image &&
        painter.paintEngine() != nullptr && painter.paintEngine()->type() == QPaintEngine::Raster) {
        auto* image = static_cast<QImage*>(device);
        if (KeptPixels::canKeep(*image)) {
            kept_ = KeptPixels(*image);
        }
    }
}

void SegmentDrawingContext::beginLayer(QPointF position, const QRectF& bounds) {
    // A segment the last layer never painted is dropped, as its own context would drop it.
    pending_ = 0;
    position_ = position;
    bounds_ = bounds;
    placedAtLayer_ = false;
    layerSegments_ = 0;
    layerDrewOther_ = false;
}

const QLineF* SegmentDrawingContext::onlySegmentOfLayer() const {
    return layerSegments_ == 1 && !layerDrewOther_ ? &layerSegment_ : nullptr;
}

void SegmentDrawingContext::forgetPainterPlacement() {
    placedAtLayer_ = false;
    transform_ = Transform::unknown;
    clip_ = Clip::unknown;
}

void SegmentDrawingContext::setTransform(Transform transform) {
    if (transform_ == transform && transform != Transform::layer) {
        return;
    }
    if (transform == Transform::layer) {
        painter().setTransform(QTransform::fromTranslate(position_.x(), position_.y()));
    } else {
        painter().resetTransform();
    }
    transform_ = transform;
}

void SegmentDrawingContext::setDeviceClip(const QRect* pixels) {
    if (pixels == nullptr) {
        if (clip_ != Clip::none) {
            painter().setClipping(false);
            clip_ = Clip::none;
        }
        return;
    }
    if (clip_ != Clip::pixels || clipPixels_ != *pixels) {
        // Set with no transform, so that the rectangle is the pixels themselves.
        painter().setClipRect(*pixels, Qt::ReplaceClip);
        clipPixels_ = *pixels;
        clip_ = Clip::pixels;
    }
}

void SegmentDrawingContext::placeAtLayer() {
    layerDrewOther_ = true;
    if (placedAtLayer_) {
        return;
    }
    setTransform(Transform::layer);
    // Replacing the clip gives what intersecting it with none would.
    painter().setClipRect(bounds_, Qt::ReplaceClip);
    clip_ = Clip::unknown;
    placedAtLayer_ = true;
}

void SegmentDrawingContext::moveTo(DrawingPoint point) {
    if (pending_ == 0 && currentPath().isEmpty() && isUsable(point)) {
        segment_[0] = point;
        pending_ = 1;
        return;
    }
    spill();
    PainterDrawingContext::moveTo(point);
}

void SegmentDrawingContext::addLineTo(DrawingPoint point) {
    if (pending_ == 1 && isUsable(point)) {
        segment_[1] = point;
        pending_ = 2;
        return;
    }
    spill();
    PainterDrawingContext::addLineTo(point);
}

void SegmentDrawingContext::addArc(DrawingPoint center, double radius, double startAngle, double endAngle,
                                   bool clockwise) {
    spill();
    PainterDrawingContext::addArc(center, radius, startAngle, endAngle, clockwise);
}

void SegmentDrawingContext::closePath() {
    spill();
    PainterDrawingContext::closePath();
}

void SegmentDrawingContext::addRect(DrawingRect rect) {
    spill();
    PainterDrawingContext::addRect(rect);
}

void SegmentDrawingContext::fillRect(DrawingRect rect) {
    spill();
    placeAtLayer();
    PainterDrawingContext::fillRect(rect);
}

void SegmentDrawingContext::fillPath() {
    spill();
    placeAtLayer();
    PainterDrawingContext::fillPath();
}

void SegmentDrawingContext::strokePath() {
    if (pending_ == 2 && !hasShadow() && currentPath().isEmpty()) {
        strokePendingSegment();
        return;
    }
    spill();
    placeAtLayer();
    PainterDrawingContext::strokePath();
}

// The segment is placed at the layer's position by hand, which gives the
// coordinates the layer's translation would; the layer's clip is set only
// when it takes something off the stroke, in the device pixels it keeps.
std::optional<StrokedSegment> SegmentDrawingContext::placedSegment(const QLineF& segment, double penWidth,
                                                                   Qt::PenCapStyle penCap) const {
    const QLineF line(segment.x1() + position_.x(), segment.y1() + position_.y(), segment.x2() + position_.x(),
                      segment.y2() + position_.y());
    const QRectF clipArea = bounds_.translated(position_);
    if (!devicePixels_ || !isPlainCoordinate(line.x1()) || !isPlainCoordinate(line.y1()) ||
        !isPlainCoordinate(line.x2()) || !isPlainCoordinate(line.y2()) ||
        !isPlainCoordinate(clipArea.left()) || !isPlainCoordinate(clipArea.top()) ||
        !isPlainCoordinate(clipArea.right()) || !isPlainCoordinate(clipArea.bottom())) {
        return std::nullopt;
    }
    const double reach = strokeReach(penWidth, penCap);
    const double slack = reach + coverageSlack(reach);
    const QRect clip = clipPixelsOf(clipArea);
    const QRect touched(QPoint(static_cast<int>(std::floor(std::min(line.x1(), line.x2()) - slack)),
                               static_cast<int>(std::floor(std::min(line.y1(), line.y2()) - slack))),
                        QPoint(static_cast<int>(std::ceil(std::max(line.x1(), line.x2()) + slack)) - 1,
                               static_cast<int>(std::ceil(std::max(line.y1(), line.y2()) + slack)) - 1));
    // As clip.contains(touched), inline: the touched rectangle is never
    // empty, and an empty clip contains nothing.
    const bool clipTakesNothing = touched.left() >= clip.left() && touched.right() <= clip.right() &&
                                  touched.top() >= clip.top() && touched.bottom() <= clip.bottom();
    return StrokedSegment{line, clipTakesNothing ? std::nullopt : std::optional<QRect>(clip), touched};
}

void SegmentDrawingContext::strokePendingSegment() {
    const QLineF segment(segment_[0].x, segment_[0].y, segment_[1].x, segment_[1].y);
    const std::optional<StrokedSegment> placed = placedSegment(segment, pen().widthF(), pen().capStyle());
    if (!placed) {
        spill();
        placeAtLayer();
        PainterDrawingContext::strokePath();
        return;
    }
    pending_ = 0;
    layerSegment_ = segment;
    ++layerSegments_;
    strokeSegment(*placed, pen());
}

void SegmentDrawingContext::strokeSegment(const StrokedSegment& segment, const QPen& pen) {
    setTransform(Transform::none);
    placedAtLayer_ = false;
    painter().setPen(pen);
    if (segment.clip && kept_.hasImage() && keepingIsCheaper(segment.touched)) {
        // Changing the painter's clip for every layer would cost more than
        // the stroke; the few pixels the clip protects are kept instead.
        setDeviceClip(nullptr);
        kept_.keep(segment.touched, *segment.clip);
        painter().drawLine(segment.line);
        kept_.restore();
        return;
    }
    setDeviceClip(segment.clip ? &*segment.clip : nullptr);
    painter().drawLine(segment.line);
}

void SegmentDrawingContext::spill() {
    if (pending_ == 0) {
        return;
    }
    PainterDrawingContext::moveTo(segment_[0]);
    if (pending_ > 1) {
        PainterDrawingContext::addLineTo(segment_[1]);
    }
    pending_ = 0;
}

// ---- Sequence -------------------------------------------------------------------------------

PatternItemLayerSequence::PatternItemLayerSequence(QPainter& painter) : painter_(painter), context_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, true);
}

PatternItemLayerSequence::PatternItemLayerSequence(QPainter& painter, PatternItemLayerSegments& segments)
    : PatternItemLayerSequence(painter) {
    segments_ = &segments;
}

PatternItemLayerSequence::~PatternItemLayerSequence() {
    painter_.setClipping(false);
    painter_.resetTransform();
}

void PatternItemLayerSequence::paint(PatternItemLayer& layer, std::size_t position) {
    const DisplayState state = layer.state();
    if (segments_ != nullptr && state != DisplayState::selected) {
        if (!segments_->knows(position)) {
            segments_->remember(position, layer.patternItem()->straightSegment());
        }
        if (const ItemSegment* known = segments_->segment(position)) {
            if (const QPen* pen = segments_->pen(state, layer.scaleFactor(), layer.featureWidth())) {
                // Placed where the layer lies now, at its scale now.
                context_.beginLayer(layer.pos(), layer.bounds());
                if (const std::optional<StrokedSegment> placed = context_.placedSegment(
                        layer.placedItemSegment(*known), segments_->penWidth(state), segments_->penCap(state))) {
                    context_.strokeSegment(*placed, *pen);
                    return;
                }
            }
        }
    }
    if (state == DisplayState::selected) {
        // The shadow is painted by the layer itself, with a context of its own.
        context_.forgetPainterPlacement();
        painter_.setTransform(QTransform::fromTranslate(layer.pos().x(), layer.pos().y()));
        painter_.setClipping(false);
        layer.paint(&painter_);
        return;
    }
    context_.beginLayer(layer.pos(), layer.bounds());
    layer.drawInContext(context_);
    if (segments_ != nullptr) {
        rememberPenOf(layer, position);
    }
}

void PatternItemLayerSequence::rememberPenOf(const PatternItemLayer& layer, std::size_t position) {
    // The layer stroked its item's segment alone, where it lies at the
    // layer's scale: its pen is the one every layer of its state, scale
    // factor and feature width strokes a segment with.
    const QLineF* drawn = context_.onlySegmentOfLayer();
    const ItemSegment* known = segments_->segment(position);
    if (drawn == nullptr || known == nullptr) {
        return;
    }
    const QLineF expected = layer.placedItemSegment(*known);
    // Compared exactly: QLineF's own comparison allows a little difference.
    if (drawn->x1() == expected.x1() && drawn->y1() == expected.y1() && drawn->x2() == expected.x2() &&
        drawn->y2() == expected.y2()) {
        segments_->rememberPen(layer.state(), layer.scaleFactor(), layer.featureWidth(), context_.pen());
    }
}

} // namespace VeltranePatterns
