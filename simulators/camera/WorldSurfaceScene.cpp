/*
 * Renders the surface under the dispenser tip: every pixel starts as substrate, and a pixel turns
 * printed when its centre lies within a drive's spot radius of that drive's tip path. Each stroke
 * is drawn one segment at a time. RowCut finds the X interval that a segment's capsule covers on
 * one pixel row, and Coverage records that interval in a per-row difference array, which paint
 * turns into pixels with a running sum. render reads new drives from the world under
 * strokesMutex_, keeps the finished ones as Strokes, and each frame redraws them together with the
 * running one.
 */
#include "simulators/camera/WorldSurfaceScene.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Simulators {

namespace {

constexpr SceneColor substrate{0.55F, 0.55F, 0.5F};
constexpr SceneColor printed{0.15F, 0.2F, 0.35F};

// The X extent of the points within radius of segment a–b on the line at y:
// the stroke is convex, the union of the disks at the two ends and the
// rectangle between them, so its cut is one interval, the hull of theirs.
class RowCut {
  public:
    std::optional<std::pair<double, double>> of(const WorldPoint& a, const WorldPoint& b, double radius,
                                                double y) {
        // Reset on every call, so one RowCut serves every row of a segment; when nothing is added,
        // low_ stays above high_ and no interval is returned.
        low_ = HUGE_VAL;
        high_ = -HUGE_VAL;
        addDisk(a, radius, y);
        addDisk(b, radius, y);
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        // A zero-length segment is only its two identical end disks; the normal below would divide
        // by zero.
        if (length > 0.0) {
            // (nx, ny) is the segment's unit normal scaled to the radius, so the four corners
            // bound the rectangle between the two end disks.
            const double nx = -dy / length * radius;
            const double ny = dx / length * radius;
            const WorldPoint corners[4] = {{a.x + nx, a.y + ny, 0.0},
                                           {b.x + nx, b.y + ny, 0.0},
                                           {b.x - nx, b.y - ny, 0.0},
                                           {a.x - nx, a.y - ny, 0.0}};
            for (int i = 0; i < 4; ++i) {
                addEdge(corners[i], corners[(i + 1) % 4], y);
            }
        }
        if (low_ > high_) {
            return std::nullopt;
        }
        return std::pair{low_, high_};
    }

  private:
    void add(double x) {
        low_ = std::min(low_, x);
        high_ = std::max(high_, x);
    }
    void addDisk(const WorldPoint& centre, double radius, double y) {
        const double dy = y - centre.y;
        if (std::abs(dy) <= radius) {
            const double halfWidth = std::sqrt(radius * radius - dy * dy);
            add(centre.x - halfWidth);
            add(centre.x + halfWidth);
        }
    }
    void addEdge(const WorldPoint& p, const WorldPoint& q, double y) {
        // Both ends lie strictly above or strictly below the row, so the edge does not reach it; a
        // product of zero means one end lies on the row.
        if ((p.y - y) * (q.y - y) > 0.0) {
            return;
        }
        // Reached only when both ends lie on the row, where the whole edge is the cut; this also
        // keeps the interpolation below from dividing by zero.
        if (p.y == q.y) {
            add(p.x);
            add(q.x);
            return;
        }
        add(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y));
    }

    double low_ = 0.0;
    double high_ = 0.0;
};

// The view's pixels, which strokes cover: per row, +1 where a stroke's cut
// starts and −1 after it ends, so overlapping strokes cost their rows, not
// their area.
class Coverage {
  public:
    // starts_ has width + 1 entries per row, so the −1 after a cut that ends at the last column
    // still has a slot.
    Coverage(std::uint32_t width, std::uint32_t height, const WorldPoint& tip, double micronsPerPixel)
        : width_(width), height_(height), tip_(tip), scale_(micronsPerPixel),
          starts_(static_cast<std::size_t>(width + 1) * height, 0) {
        // The world extent of the pixels' centres.
        left_ = worldX(0);
        // left_ to bottom_ hold the world coordinates of the outermost pixel centres; top_ is the
        // largest Y because row 0 is the top of the image.
        right_ = worldX(static_cast<double>(width) - 1.0);
        top_ = worldY(0);
        bottom_ = worldY(static_cast<double>(height) - 1.0);
    }

    void draw(const WorldSurfaceScene::Stroke& stroke) {
        // Stroke extents are compared with pixel centres, so a stroke that reaches no centre
        // covers nothing; an empty path has left at +∞ and right at −∞ and is rejected here.
        if (stroke.right < left_ || stroke.left > right_ || stroke.top < bottom_ || stroke.bottom > top_) {
            return;
        }
        const auto& path = stroke.path;
        // A one-point path is drawn as a degenerate segment, which RowCut treats as a single disk.
        if (path.size() == 1) {
            drawSegment(path.front(), path.front(), stroke.radius);
        }
        for (std::size_t i = 1; i < path.size(); ++i) {
            drawSegment(path[i - 1], path[i], stroke.radius);
        }
    }

    void paint(std::vector<SceneColor>& pixels) const {
        for (std::size_t row = 0; row < height_; ++row) {
            const int* starts = &starts_[row * (width_ + 1)];
            SceneColor* line = &pixels[row * width_];
            int depth = 0;
            for (std::size_t column = 0; column < width_; ++column) {
                // depth counts the strokes covering this pixel; where strokes overlap it exceeds
                // 1, but the pixel is printed only once.
                depth += starts[column];
                if (depth > 0) {
                    line[column] = printed;
                }
            }
        }
    }

  private:
    // Example: width 4 at 1.5 µm per pixel puts column 0's centre at tip.x − 2.25 and column 3's
    // at tip.x + 2.25; rows run the other way in world Y.
    double worldX(double column) const { return tip_.x + (column + 0.5 - width_ / 2.0) * scale_; }
    double worldY(double row) const { return tip_.y - (row + 0.5 - height_ / 2.0) * scale_; }
    // The fractional column of world X and row of world Y (pixel centres at whole numbers).
    double columnAt(double x) const { return (x - tip_.x) / scale_ + width_ / 2.0 - 0.5; }
    double rowAt(double y) const { return (tip_.y - y) / scale_ + height_ / 2.0 - 0.5; }

    void drawSegment(const WorldPoint& a, const WorldPoint& b, double radius) {
        const double highest = std::max(a.y, b.y) + radius;
        const double lowest = std::min(a.y, b.y) - radius;
        if (std::max(a.x, b.x) + radius < left_ || std::min(a.x, b.x) - radius > right_ ||
            highest < bottom_ || lowest > top_) {
            return;
        }
        // The highest world Y maps to the lowest row; rounding inwards keeps only rows whose
        // centres lie within the segment's Y span, clamped to the image.
        const auto firstRow = static_cast<std::int64_t>(std::max(0.0, std::ceil(rowAt(highest))));
        const auto lastRow = static_cast<std::int64_t>(
            std::min(static_cast<double>(height_) - 1.0, std::floor(rowAt(lowest))));
        RowCut cut;
        for (std::int64_t row = firstRow; row <= lastRow; ++row) {
            // The cut is taken at the row's centre Y, and the covered pixels are the columns whose
            // centres fall inside it, hence ceil for the first and floor for the last.
            const auto interval = cut.of(a, b, radius, worldY(static_cast<double>(row)));
            if (!interval) {
                continue;
            }
            const double first = std::max(0.0, std::ceil(columnAt(interval->first)));
            const double last =
                std::min(static_cast<double>(width_) - 1.0, std::floor(columnAt(interval->second)));
            if (first > last) {
                continue;
            }
            int* starts = &starts_[static_cast<std::size_t>(row) * (width_ + 1)];
            // Marks the run from first to last: +1 at its start and −1 one past its end, which
            // paint sums.
            ++starts[static_cast<std::size_t>(first)];
            --starts[static_cast<std::size_t>(last) + 1];
        }
    }

    std::size_t width_;
    std::size_t height_;
    WorldPoint tip_;
    double scale_;
    double left_ = 0.0;
    double right_ = 0.0;
    double top_ = 0.0;
    double bottom_ = 0.0;
    std::vector<int> starts_;
};

} // namespace

WorldSurfaceScene::Stroke::Stroke(const DispenserDriveRecord& drive)
    : path(drive.tipPath), radius(spotRadius(drive)) {
    // Starts from an empty box (+∞ to −∞) and widens it by each path point's disk.
    left = bottom = HUGE_VAL;
    right = top = -HUGE_VAL;
    for (const WorldPoint& point : path) {
        left = std::min(left, point.x - radius);
        right = std::max(right, point.x + radius);
        bottom = std::min(bottom, point.y - radius);
        top = std::max(top, point.y + radius);
    }
}

WorldSurfaceScene::WorldSurfaceScene(std::shared_ptr<InstrumentWorld> world, double micronsPerPixel)
    : world_(std::move(world)),
      micronsPerPixel_(std::isfinite(micronsPerPixel) && micronsPerPixel > 0.0 ? micronsPerPixel : 1.5) {}

double WorldSurfaceScene::spotRadius(const DispenserDriveRecord& drive) {
    const double milliseconds = std::chrono::duration<double, std::milli>(drive.duration()).count();
    // Negative durations or voltages count as zero. Example: 10 ms at 70 V gives strength 700, so
    // the radius is 20 × cbrt(8) = 40 µm; zero strength gives 20 µm, and the result never exceeds
    // 500 µm.
    const double strength = std::max(0.0, milliseconds) * std::max(0.0, drive.voltage);
    return std::min(20.0 * std::cbrt(1.0 + strength / 100.0), 500.0);
}

std::vector<double> WorldSurfaceScene::state() const {
    const WorldPoint tip = world_->tipPosition();
    const InstrumentWorld::LatestDispenserDrive drives = world_->latestDispenserDrive();
    // The last two entries exist only once there has been a drive, so the vector's length changes
    // too.
    std::vector<double> state{tip.x, tip.y, static_cast<double>(drives.count)};
    if (drives.last) {
        state.push_back(spotRadius(*drives.last));
        state.push_back(static_cast<double>(drives.last->tipPath.size()));
    }
    return state;
}

std::vector<SceneColor> WorldSurfaceScene::render(std::uint32_t width, std::uint32_t height) const {
    std::vector<SceneColor> pixels(static_cast<std::size_t>(width) * height, substrate);
    // With no pixels the vector is empty and there is nothing to draw.
    if (width == 0 || height == 0) {
        return pixels;
    }
    Coverage coverage(width, height, world_->tipPosition(), micronsPerPixel_);
    // render is const but updates the kept strokes, so concurrent renders are serialised here.
    std::lock_guard lock(strokesMutex_);
    // The drives not yet kept: finished ones are kept, the running one (the
    // last, if any) is drawn as it is now.
    std::optional<Stroke> running;
    for (const DispenserDriveRecord& drive : world_->dispenserDrives(finishedDrives_)) {
        // An unfinished drive does not advance finishedDrives_, so it is read again next frame and
        // drawn as it is then.
        if (!drive.finished) {
            running.emplace(drive);
            continue;
        }
        // Counted even when its path is empty, so it is not read again; only drives with a path
        // become strokes.
        ++finishedDrives_;
        if (!drive.tipPath.empty()) {
            finishedStrokes_.emplace_back(drive);
        }
    }
    for (const Stroke& stroke : finishedStrokes_) {
        coverage.draw(stroke);
    }
    if (running) {
        coverage.draw(*running);
    }
    coverage.paint(pixels);
    return pixels;
}

} // namespace Simulators
