#pragma once
// Makes the polygons of flashed pads side by side in chunks, each polygon
// with its reference count, instead of in an allocation of their own. A
// board's macro pads give hundreds of thousands of small polygons; each one
// saves the allocator's header (16 bytes of the 96 that item and count take
// otherwise). The other item kinds share their block's count
// (PatternItemBlocks), but a polygon reverses to itself and so finds its own
// shared pointer, which only a count of its own gives: here that count sits
// in the chunk, made by std::allocate_shared. A chunk is freed when the last
// polygon in it is, on whichever thread that happens; a polygon's points stay
// a vector of their own.
//
// One arena serves one thread; the polygons it makes may be shared freely.

#include <cstddef>
#include <memory>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"
#include "VeltranePatterns/Source/Items/Polygon.hpp"

namespace VeltranePatterns {

class GerberPolygonArena {
  public:
    GerberPolygonArena() = default;
    GerberPolygonArena(const GerberPolygonArena&) = delete;
    GerberPolygonArena& operator=(const GerberPolygonArena&) = delete;
    ~GerberPolygonArena();

    // A polygon of the points, as std::make_shared<const Polygon> would make it.
    std::shared_ptr<const Polygon> make(std::vector<Coordinate> points);

    // Room for polygons and their counts, with the count of those not yet freed.
    struct Chunk;

  private:
    // The chunk the next polygon goes into; the arena holds it until it moves on.
    Chunk* current_ = nullptr;
};

} // namespace VeltranePatterns
