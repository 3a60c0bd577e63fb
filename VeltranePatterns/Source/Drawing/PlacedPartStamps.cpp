#include "VeltranePatterns/Source/Drawing/PlacedPartStamps.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <QPainter>

#include "VeltranePatterns/Source/Drawing/DrawablePatternItems.hpp"
#include "VeltranePatterns/Source/Drawing/PlainCoordinate.hpp"

namespace VeltranePatterns {

namespace {

// A stamp larger than this many pixels costs more to keep for every phase
// than painting the part where it lies; such parts are few in a view.
constexpr int largestStampPixels = 32 * 32;
// All stamps together stay within this many bytes; parts past it are painted
// where they lie.
constexpr std::size_t stampBudget = std::size_t{16} << 20;
// The premultiplied pixel times a / 255 in each channel, rounded as Qt's
// raster painter rounds it.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    constexpr std::uint64_t channels = 0x00ff'00ff'00ff'00ffULL;
    std::uint64_t t = ((std::uint64_t{x} | (std::uint64_t{x} << 24)) & channels) * a;
    t = ((t + ((t >> 8) & channels) + 0x0080'0080'0080'0080ULL) >> 8) & channels;
    return static_cast<std::uint32_t>(t) | static_cast<std::uint32_t>(t >> 24);
}

// Source over, premultiplied, as the raster painter composites.
inline void over(std::uint32_t& destination, std::uint32_t source) {
    const std::uint32_t alpha = source >> 24;
    if (alpha == 255) {
        destination = source;
    } else if (source != 0) {
        destination = source + byteMul(destination, 255 - alpha);
    }
}

int stateSlot(DisplayState state) {
    return state == DisplayState::printed ? 1 : 0;
}

} // namespace

struct PlacedPartStamps::Stamp {
    // The stamp's pixels from the frame's whole-pixel corner; empty when the
    // part leaves every pixel as it was.
    QRect area;
    std::vector<std::uint32_t> pixels;
};

struct PlacedPartStamps::Part {
    std::unique_ptr<PatternItemLayer> layer;
    // The frame's size, the same at every place.
    double width = 0.0;
    double height = 0.0;
    bool stamped = false;
    // By state (normal, printed) and phase; made when first asked for.
    std::array<std::unique_ptr<Stamp>, 2 * phases * phases> stamps;
};

struct PlacedPartStamps::Shape {
    std::vector<std::unique_ptr<Part>> parts;
};

PlacedPartStamps::Target::Target(QImage& image)
    : bits(reinterpret_cast<std::uint32_t*>(image.bits())),
      stride(static_cast<std::size_t>(image.bytesPerLine()) / 4), rect(image.rect()) {}

PlacedPartStamps::PlacedPartStamps() = default;
PlacedPartStamps::~PlacedPartStamps() = default;

void PlacedPartStamps::reset(double scaleFactor, double featureWidth) {
    // Compared bit for bit would let a NaN match itself; one never matches.
    if (scaleFactor == scaleFactor_ && featureWidth == featureWidth_) {
        return;
    }
    forgetShapes();
    scaleFactor_ = scaleFactor;
    featureWidth_ = featureWidth;
}

void PlacedPartStamps::forgetShapes() {
    shapes_.clear();
    lastShape_ = nullptr;
    lastShapeRecord_ = nullptr;
    stampBytes_ = 0;
}

PlacedPartStamps::Part& PlacedPartStamps::partOf(const SharedShape& shape, std::size_t part) {
    if (lastShape_ != &shape) {
        auto& record = shapes_[&shape];
        if (!record) {
            record = std::make_unique<Shape>();
            record->parts.resize(shape.partCount());
        }
        lastShape_ = &shape;
        lastShapeRecord_ = record.get();
    }
    auto& record = lastShapeRecord_->parts[part];
    if (!record) {
        record = std::make_unique<Part>();
        record->layer = std::make_unique<PatternItemLayer>(makeDrawablePatternItem(shape.part(part)),
                                                           featureWidth_, scaleFactor_);
        const DrawingRect frame = frameOfLimits(shape.part(part)->limits(), scaleFactor_, featureWidth_, {});
        record->width = frame.width;
        record->height = frame.height;
        // One pixel more on each axis holds the part at any phase.
        record->stamped = isPlainCoordinate(frame.width) && isPlainCoordinate(frame.height) &&
                          (frame.width + 2.0) * (frame.height + 2.0) <= largestStampPixels;
    }
    return *record;
}

PatternItemLayer& PlacedPartStamps::layerOf(const SharedShape& shape, std::size_t part,
                                            const DrawingRect& frame, DisplayState state) {
    PatternItemLayer& layer = *partOf(shape, part).layer;
    layer.setState(state);
    layer.setFrame(frame);
    return layer;
}

std::optional<QRect> PlacedPartStamps::stamp(const Target& target, const QRect& clip,
                                             const SharedShape& shape, std::size_t part,
                                             const DrawingRect& frame, DisplayState state) {
    if (state == DisplayState::selected || !isPlainCoordinate(frame.x) || !isPlainCoordinate(frame.y)) {
        return std::nullopt;
    }
    Part& record = partOf(shape, part);
    if (!record.stamped) {
        return std::nullopt;
    }
    const double left = std::floor(frame.x);
    const double top = std::floor(frame.y);
    const int phaseX = std::min(phases - 1, static_cast<int>((frame.x - left) * phases));
    const int phaseY = std::min(phases - 1, static_cast<int>((frame.y - top) * phases));
    const Stamp* stamp = stampOf(record, state, phaseX, phaseY);
    if (stamp == nullptr) {
        return std::nullopt;
    }
    const QRect area = stamp->area.translated(static_cast<int>(left), static_cast<int>(top));
    const QRect changed = area & clip & target.rect;
    if (changed.isEmpty()) {
        return QRect();
    }
    const int width = changed.width();
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
        const std::uint32_t* from =
            stamp->pixels.data() +
            static_cast<std::size_t>(y - area.top()) * static_cast<std::size_t>(area.width()) +
            static_cast<std::size_t>(changed.left() - area.left());
        std::uint32_t* to = target.bits + static_cast<std::size_t>(y) * target.stride +
                            static_cast<std::size_t>(changed.left());
        for (int x = 0; x < width; ++x) {
            over(to[x], from[x]);
        }
    }
    return changed;
}

const PlacedPartStamps::Stamp* PlacedPartStamps::stampOf(Part& part, DisplayState state, int phaseX,
                                                         int phaseY) {
    auto& slot =
        part.stamps[static_cast<std::size_t>((stateSlot(state) * phases + phaseY) * phases + phaseX)];
    if (slot) {
        return slot.get();
    }
    const int width = static_cast<int>(part.width) + 2;
    const int height = static_cast<int>(part.height) + 2;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (stampBytes_ + bytes > stampBudget) {
        return nullptr;
    }
    if (scratch_.width() < width || scratch_.height() < height) {
        scratch_ = QImage(std::max(width, scratch_.width()), std::max(height, scratch_.height()),
                          QImage::Format_ARGB32_Premultiplied);
    }
    scratch_.fill(Qt::transparent);
    {
        // Painted at the middle of the phase: a clip edge at the frame's
        // position rounds to the same pixel at every place of the phase, as
        // a half falls on the edge between two phases.
        QPainter painter(&scratch_);
        PatternItemLayer& layer = *part.layer;
        layer.setState(state);
        layer.setFrame({(phaseX + 0.5) / phases, (phaseY + 0.5) / phases, part.width, part.height});
        painter.translate(layer.pos());
        layer.paint(&painter);
    }
    // Only the pixels the part painted are kept.
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(scratch_.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (row[x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const QRect area = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    auto made = std::make_unique<Stamp>();
    made->area = area;
    made->pixels.resize(static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height()));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::memcpy(made->pixels.data() +
                        static_cast<std::size_t>(y - area.top()) * static_cast<std::size_t>(area.width()),
                    reinterpret_cast<const std::uint32_t*>(scratch_.constScanLine(y)) + area.left(),
                    static_cast<std::size_t>(area.width()) * 4);
    }
    stampBytes_ += bytes;
    slot = std::move(made);
    return slot.get();
}

} // namespace VeltranePatterns
