#pragma once
// What is painted so that a shape thinner than a pixel still shows. Such a
// shape (an arc fill's band far below a pixel, a sliver, a disc smaller than
// a pixel) covers no pixel's centre and would paint next to nothing, yet
// every one of them prints. A shape less than half a pixel thick is painted
// instead as its outline stroked one pixel wide, round at its ends and
// corners, which covers all of it; one within a pixel every way as a dot a
// pixel wide over it. Either is itself a filled shape, so its pixels follow
// its place smoothly, as any filled shape's do: a part stamped a fraction of
// a pixel away paints as the same item held whole does, which the thin-line
// drawing of a pen a pixel wide would not.
//
// A shape's thickness is taken as twice its area over the length of its
// outline (the width of a band, the least width of a thin rectangle, a
// disc's radius), in device pixels. A shape half a pixel thick or more is
// filled as it is: it covers half of every pixel along it.

#include <optional>
#include <variant>

#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTransform>

namespace VeltranePatterns {

// The least thickness, in device pixels, a shape is filled at as it is.
inline constexpr double thinnestFilled = 0.5;

// Twice the area of the path's subpaths over their length, each closed, in
// the units of the path; curves are followed closely enough for a measure of
// thickness. 0 for a path without length.
double averageThickness(const QPainterPath& path);

// The shape to fill for the path painted through the transform: the path
// itself, or for a thinner one its hairline or its dot (in the path's units),
// as a polygon where it is one (a thin convex outline grown, a dot), which
// is quicker to build and to fill than a path. Either is filled with the
// non-zero winding rule.
using ShownFill = std::variant<QPainterPath, QPolygonF>;
ShownFill shownForFill(const QPainterPath& path, const QTransform& toDevice);
// The shape as a path.
QPainterPath pathOf(const ShownFill& shown);

// The outline of straight edges, if the path is one convex outline with
// area, grown by the radius all round: each edge moved out by it and each
// corner rounded. For an outline less than twice the radius thick
// everywhere, this is the shape its outline stroked twice the radius wide
// with round joins covers, made without the stroker's work. Nothing for any
// other path.
std::optional<QPolygonF> convexPolygonGrown(const QPainterPath& path, double radius);

// A curve within a device pixel every way (an arc of a radius far below a
// pixel) stroked by the thin-line drawing of a pen a pixel wide paints next
// to nothing: the dot of the pen's width over it, filled, is what shows it.
// Nothing for any other path, which is stroked as it is; a single straight
// segment (a line, a point's dot) is among them.
std::optional<QPolygonF> strokeShownAsFill(const QPainterPath& path, const QPen& pen,
                                           const QTransform& toDevice);

} // namespace VeltranePatterns
