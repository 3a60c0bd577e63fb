/*
 * Cuts each frame down to a rectangle of at most the wanted size, centred in the frame, copying
 * its rows into a buffer taken from the stage's pool. A frame that already fits, or whose pixels
 * are missing or short, goes on unchanged. The wanted size sits behind a mutex, so it can be set
 * from another thread while frames pass.
 */
#include "Dotfield/Camera/Stages/Crop.hpp"

#include <algorithm>
#include <cstring>

namespace Dotfield {

CropSize Crop::cropSizeInPixels() const {
    std::lock_guard lock(mutex_);
    return cropSizeInPixels_;
}

void Crop::setCropSizeInPixels(CropSize size) {
    std::lock_guard lock(mutex_);
    cropSizeInPixels_ = size;
}

void Crop::newFrame(const IIDCFrame& frame) {
    const CropSize wanted = cropSizeInPixels();
    // A wanted size larger than the frame is clamped to the frame, so the crop never reaches
    // outside it.
    const std::uint32_t width = std::min(wanted.width, frame.width);
    const std::uint32_t height = std::min(wanted.height, frame.height);
    if (width == frame.width && height == frame.height) {
        updateTargets(frame);
        return;
    }
    const auto pixels = frame.pixels();
    if (!pixels || pixels->size() < std::size_t{frame.width} * frame.height * 4) {
        updateTargets(frame);
        return;
    }
    // Margins round down: a 641-pixel-wide frame cut to 600 keeps 20 columns on the left and 21 on
    // the right.
    const std::size_t left = (frame.width - width) / 2;
    const std::size_t top = (frame.height - height) / 2;
    const std::size_t rowBytes = std::size_t{width} * 4;
    const std::size_t sourceRowBytes = std::size_t{frame.width} * 4;
    auto bytes = buffers_.take(rowBytes * height);
    const std::uint8_t* source = pixels->data();
    for (std::size_t row = 0; row < height; ++row) {
        std::memcpy(bytes->data() + row * rowBytes, source + (top + row) * sourceRowBytes + left * 4,
                    rowBytes);
    }
    // The cropped frame carries only size, bytes and time, and has no source.
    IIDCFrame cropped;
    cropped.width = width;
    cropped.height = height;
    cropped.bytes = std::move(bytes);
    cropped.time = frame.time;
    updateTargets(cropped);
}

} // namespace Dotfield
