#pragma once
// What painting a view's layers found out about each of them, so that
// painting them all again goes straight to the painter: for a layer drawn as
// one straight segment (a line or a point), the segment in the layer's own
// coordinates; and the pen each display state strokes with. Positions are the
// layers' places in drawing order.
//
// A layer's own coordinates do not depend on where it lies, so what is kept
// stays right while the layers only move: it needs a reset when they change
// their items, scale factor or feature width, or their order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QLineF>
#include <QPen>

#include "VeltranePatterns/Source/Drawing/DisplayState.hpp"

namespace VeltranePatterns {

class PatternItemLayerSegments {
public:
    // Forgets everything; the view now has this many layers.
    void reset(std::size_t layerCount);

    // The segment of the layer at the position, in its own coordinates, when
    // it is known to draw as one and its state's pen is known and of the
    // width and cap it was drawn with.
    const QLineF* segment(std::size_t position, DisplayState state) const;
    const QPen& pen(DisplayState state) const { return pens_[index(state)]; }
    // The width and cap of that pen, without asking the pen.
    double penWidth(DisplayState state) const { return penWidths_[index(state)]; }
    Qt::PenCapStyle penCap(DisplayState state) const { return penCaps_[index(state)]; }

    // What the layer at the position drew: one segment (its own coordinates)
    // with the pen, or something else (nullptr).
    void remember(std::size_t position, DisplayState state, const QLineF* segment, const QPen& pen);

private:
    enum class Kind : std::uint8_t { unknown, segment, other };
    struct Entry {
        QLineF segment;
        double width = 0.0;
        Qt::PenCapStyle cap = Qt::FlatCap;
        Kind kind = Kind::unknown;
        // The reset the entry was written after; older entries are unknown.
        std::uint32_t generation = 0;
    };
    static std::size_t index(DisplayState state) { return static_cast<std::size_t>(state); }

    std::vector<Entry> entries_;
    // Counts the resets, so that a reset need not write every entry.
    std::uint32_t generation_ = 0;
    std::array<QPen, 3> pens_;
    // Each pen's width and cap, or a width of -1 while the pen is unknown.
    std::array<double, 3> penWidths_{-1.0, -1.0, -1.0};
    std::array<Qt::PenCapStyle, 3> penCaps_{};
};

} // namespace VeltranePatterns
