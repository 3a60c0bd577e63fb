#include "Dotfield/Camera/Capture/CameraQueues.hpp"

namespace Dotfield {

// Never destroyed: cameras may still hand work to them while the process exits.

SerialQueue& sharedImageProcessingQueue() {
    static auto* queue = new SerialQueue("com.veltrane.Dotfield.imageProcessingQueue", QueueRank::imageProcessing);
    return *queue;
}

SerialQueue& cameraCallbackQueue() {
    static auto* queue = new SerialQueue("com.veltrane.Dotfield.cameraCallbackQueue", QueueRank::cameraCallback);
    return *queue;
}

} // namespace Dotfield
