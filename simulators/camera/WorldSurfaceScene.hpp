#pragma once
// The surface under the dispenser tip as the instrument's camera sees it,
// looking straight down beside the tip: the substrate, and a dark spot where
// the dispenser was driven (a stroke where the tip moved while it was driven).
// The view is centred on the tip's X and Y; world Y grows towards the top of
// the image.
//
// A frame costs the pixels of the view and the strokes near it, not every
// stroke printed so far: finished drives are read from the world once and
// kept, and only those whose extent meets the view are drawn.

#include <memory>
#include <mutex>

#include "simulators/camera/CameraScene.hpp"
#include "simulators/instrument/World/InstrumentWorld.hpp"

namespace Simulators {

class WorldSurfaceScene final : public CameraScene {
  public:
    explicit WorldSurfaceScene(std::shared_ptr<InstrumentWorld> world, double micronsPerPixel = 1.5);

    // Any thread.
    std::vector<SceneColor> render(std::uint32_t width, std::uint32_t height) const override;
    // The tip's X and Y, the number of drives, and the size of the last
    // drive's spot and path, which grow while it runs: the picture changes
    // with nothing else.
    std::vector<double> state() const override;

    // The radius of the spot one drive leaves, µm: larger for a longer or
    // stronger drive.
    static double spotRadius(const DispenserDriveRecord& drive);

    // What a drive leaves on the surface: its path, drawn with its spot's
    // radius, and the extent of that stroke.
    struct Stroke {
        std::vector<WorldPoint> path;
        double radius = 0.0;
        double left = 0.0;
        double right = 0.0;
        double bottom = 0.0;
        double top = 0.0;

        explicit Stroke(const DispenserDriveRecord& drive);
    };

  private:
    std::shared_ptr<InstrumentWorld> world_;
    double micronsPerPixel_;
    // The strokes of the finished drives, in order (finished drives no longer change).
    mutable std::mutex strokesMutex_;
    mutable std::size_t finishedDrives_ = 0;
    mutable std::vector<Stroke> finishedStrokes_;
};

} // namespace Simulators
