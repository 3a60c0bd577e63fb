#pragma once
// Gathers where a view's layers lie, one rectangle at a time, and gives the
// pixels of an image of a given size that they may paint.

#include <algorithm>
#include <cmath>
#include <limits>

#include <QRect>
#include <QRectF>
#include <QSize>

namespace Dotfield {

// The pixels of an image of the given size that layers may paint: those
// their rectangles touch, and one more on every side. Layers are clipped to
// their rectangles, and a clip keeps the pixels its edges round to, never
// more. Rectangles are added one by one.
class PreviewLayerPixels {
  public:
    void add(const QRectF& rect) {
        if (!std::isfinite(rect.left()) || !std::isfinite(rect.top()) || !std::isfinite(rect.right()) ||
            !std::isfinite(rect.bottom())) {
            unbounded_ = true;
            return;
        }
        left_ = std::min(left_, rect.left());
        top_ = std::min(top_, rect.top());
        right_ = std::max(right_, rect.right());
        bottom_ = std::max(bottom_, rect.bottom());
    }

    QRect within(QSize size) const {
        if (unbounded_) {
            return {QPoint(0, 0), size};
        }
        if (left_ > right_ || top_ > bottom_) {
            return {};
        }
        const auto clamped = [](double value, int extent) {
            return std::clamp(value, 0.0, static_cast<double>(extent));
        };
        const QRect touched(QPoint(static_cast<int>(std::floor(clamped(left_, size.width()))) - 1,
                                   static_cast<int>(std::floor(clamped(top_, size.height()))) - 1),
                            QPoint(static_cast<int>(std::ceil(clamped(right_, size.width()))),
                                   static_cast<int>(std::ceil(clamped(bottom_, size.height())))));
        return touched & QRect(QPoint(0, 0), size);
    }

  private:
    double left_ = std::numeric_limits<double>::infinity();
    double top_ = std::numeric_limits<double>::infinity();
    double right_ = -std::numeric_limits<double>::infinity();
    double bottom_ = -std::numeric_limits<double>::infinity();
    bool unbounded_ = false;
};

} // namespace Dotfield
