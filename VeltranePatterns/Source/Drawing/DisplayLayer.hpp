#pragma once
// A display layer: a rectangle placed in its owner's coordinates that paints
// itself, shown or hidden. The owner keeps its layers, places them, and
// paints each translated to its position; a layer never repaints by itself.
//
// Deliberately small: a view of a large pattern holds one layer per item.

#include <QPointF>
#include <QRectF>

class QPainter;

namespace VeltranePatterns {

class DisplayLayer {
  public:
    virtual ~DisplayLayer() = default;

    // Where the layer's origin lies in its owner's coordinates.
    QPointF pos() const { return pos_; }
    void setPos(QPointF pos) { pos_ = pos; }
    void setPos(double x, double y) { pos_ = QPointF(x, y); }

    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    // The layer's rectangle in its own coordinates.
    virtual QRectF boundingRect() const = 0;
    // Paints the layer with the painter's origin at the layer's own.
    virtual void paint(QPainter* painter) = 0;

  protected:
    DisplayLayer() = default;
    DisplayLayer(const DisplayLayer&) = default;
    DisplayLayer& operator=(const DisplayLayer&) = default;

  private:
    QPointF pos_;
    bool visible_ = true;
};

} // namespace VeltranePatterns
