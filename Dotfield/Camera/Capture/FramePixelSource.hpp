#pragma once
// Pixels of a frame made on first demand: the camera's frames are converted
// only when a target uses their pixels (a shown view, a recording, a
// snapshot, a measured luminance), not for every frame the camera delivers.
//
// The maker may only run while the camera hands the frame on (its input is
// the camera's buffer); the camera expires the source when the hand-over
// ends. Later demands answer what was made, or nothing. Thread-safe.
//
// A maker may also give the channel sums of the pixels it made (the camera's
// conversion takes them on the way), so measuring the frame's luminance
// needs no pass of its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Dotfield/Camera/Frames/ChannelSums.hpp"

namespace Dotfield {

class FramePixelSource {
  public:
    using Pixels = std::shared_ptr<const std::vector<std::uint8_t>>;

    struct Made {
        Pixels pixels;
        std::optional<ChannelSums> sums;
    };

    explicit FramePixelSource(std::function<Made()> make) : make_(std::move(make)) {}
    explicit FramePixelSource(std::function<Pixels()> make)
        : make_([make = std::move(make)] {
              return Made{make(), std::nullopt};
          }) {}
    FramePixelSource(const FramePixelSource&) = delete;
    FramePixelSource& operator=(const FramePixelSource&) = delete;

    // The pixels, made by the first call before expire().
    Pixels pixels() {
        std::lock_guard lock(mutex_);
        if (!made_.pixels && make_) {
            made_ = make_();
            make_ = nullptr;
        }
        return made_.pixels;
    }

    // The channel sums of the pixels made, where the maker gave them.
    std::optional<ChannelSums> channelSums() {
        std::lock_guard lock(mutex_);
        return made_.pixels ? made_.sums : std::nullopt;
    }

    // No pixels are made from now on.
    void expire() {
        std::function<Made()> maker;
        std::lock_guard lock(mutex_);
        maker.swap(make_);
    }

  private:
    std::mutex mutex_;
    std::function<Made()> make_;
    Made made_;
};

} // namespace Dotfield
