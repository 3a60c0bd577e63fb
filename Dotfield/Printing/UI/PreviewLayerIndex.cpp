/*
 * Builds and queries the grid behind PreviewLayerIndex. rebuild sizes the grid to the view and
 * files each position under every cell its rectangle touches. candidates gathers the positions
 * from the cells an area touches. A position spanning several cells is listed in each of them, so
 * candidates sorts and removes duplicates.
 */
#include "Dotfield/Printing/UI/PreviewLayerIndex.hpp"

#include <algorithm>
#include <cmath>

namespace Dotfield {

void PreviewLayerIndex::rebuild(const std::vector<QRectF>& rects, QSizeF viewSize) {
    rebuild(
        rects.size(), [&rects](std::size_t position) { return std::optional<QRectF>(rects[position]); },
        viewSize);
}

void PreviewLayerIndex::rebuild(std::size_t count,
                                const std::function<std::optional<QRectF>(std::size_t)>& rectOf,
                                QSizeF viewSize) {
    // Example: a 100 by 40 view gives 7 columns and 3 rows. An empty view still gets one cell, so
    // lookups never index an empty grid.
    columns_ = std::max(1, static_cast<int>(std::ceil(viewSize.width() / cellSize)));
    rows_ = std::max(1, static_cast<int>(std::ceil(viewSize.height() / cellSize)));
    cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), {});
    // Positions are filed in ascending order, so each cell's list is ascending too.
    for (std::uint32_t position = 0; position < count; ++position) {
        const std::optional<QRectF> found = rectOf(position);
        if (!found) {
            continue;
        }
        const QRectF& rect = *found;
        // Example: a rectangle spanning x 10 to 40 is filed in columns 0 to 2.
        for (int r = row(rect.top()); r <= row(rect.bottom()); ++r) {
            for (int c = column(rect.left()); c <= column(rect.right()); ++c) {
                cells_[static_cast<std::size_t>(r * columns_ + c)].push_back(position);
            }
        }
    }
}

std::vector<std::uint32_t> PreviewLayerIndex::candidates(const QRectF& area) const {
    std::vector<std::uint32_t> found;
    if (cells_.empty()) {
        return found;
    }
    for (int r = row(area.top()); r <= row(area.bottom()); ++r) {
        for (int c = column(area.left()); c <= column(area.right()); ++c) {
            const auto& cell = cells_[static_cast<std::size_t>(r * columns_ + c)];
            found.insert(found.end(), cell.begin(), cell.end());
        }
    }
    // Sorting restores drawing order across the cells, and unique drops a position met in more
    // than one cell.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

int PreviewLayerIndex::column(double x) const {
    // NaN and far-away places fall into the border cells.
    const double cell = std::floor(x / cellSize);
    // Example: x = -50 gives cell -4, clamped to 0; x = 1000 with 7 columns gives 62, clamped to
    // 6.
    return std::isnan(cell) ? 0 : static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(columns_ - 1)));
}

int PreviewLayerIndex::row(double y) const {
    const double cell = std::floor(y / cellSize);
    return std::isnan(cell) ? 0 : static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(rows_ - 1)));
}

} // namespace Dotfield
