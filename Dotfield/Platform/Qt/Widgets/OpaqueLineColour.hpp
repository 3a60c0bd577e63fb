#pragma once
// Lines a graph draws at a partial opacity (its grid), drawn instead in the
// one opaque colour each shows over the graph's background. Qt's raster
// painter hands every translucent fill of more than about a hundred spans to
// its thread pool, and each long grid line is one: a graph that redraws all
// day would wake the pool for every line of every redraw. An opaque line is
// filled where it is drawn. Only where two such lines cross does a pixel
// differ from the translucent drawing, which darkened the crossing twice.

#include <QColor>

namespace Dotfield {

// The colour the line's colour at the opacity (0 to 1) shows over the
// background, rounded to the nearest level.
QColor opaqueLineColour(const QColor& line, double opacity, const QColor& background);

} // namespace Dotfield
