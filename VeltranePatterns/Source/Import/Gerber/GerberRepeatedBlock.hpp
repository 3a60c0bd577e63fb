#pragma once
// The block of a step and repeat (%SR) and its copies: every command of the
// block moved by each copy's offset, the copies row by row, along x within a
// row.

#include <cstdint>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberDrawingCommand.hpp"

namespace VeltranePatterns {

struct GerberRepeatedBlock {
    const std::vector<GerberDrawingCommand>& commands;
    std::int64_t columns = 1;
    std::int64_t rows = 1;
    // The steps between columns and between rows, in the file's axes.
    double stepX = 0.0;
    double stepY = 0.0;

    // The offset of the copy in the column and row.
    Coordinate offset(std::int64_t column, std::int64_t row) const {
        return {static_cast<double>(column) * stepX, static_cast<double>(row) * stepY, 0.0};
    }
};

} // namespace VeltranePatterns
