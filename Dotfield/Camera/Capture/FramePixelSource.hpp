#pragma once
// Pixels of a frame made on first demand: the camera's frames are converted
// only when a target uses their pixels (a shown view, a recording, a
// snapshot, a measured luminance), not for every frame the camera delivers.
//
// The maker may only run while the camera hands the frame on (its input is
// the camera's buffer); the camera expires the source when the hand-over
// ends. Later demands answer what was made, or nothing. Thread-safe.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Dotfield {

class FramePixelSource {
  public:
    using Pixels = std::shared_ptr<const std::vector<std::uint8_t>>;

    explicit FramePixelSource(std::function<Pixels()> make) : make_(std::move(make)) {}
    FramePixelSource(const FramePixelSource&) = delete;
    FramePixelSource& operator=(const FramePixelSource&) = delete;

    // The pixels, made by the first call before expire().
    Pixels pixels() {
        std::lock_guard lock(mutex_);
        if (!made_ && make_) {
            made_ = make_();
            make_ = nullptr;
        }
        return made_;
    }

    // No pixels are made from now on.
    void expire() {
        std::function<Pixels()> maker;
        std::lock_guard lock(mutex_);
        maker.swap(make_);
    }

  private:
    std::mutex mutex_;
    std::function<Pixels()> make_;
    Pixels made_;
};

} // namespace Dotfield
