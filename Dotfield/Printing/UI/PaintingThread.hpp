#pragma once
// Runs a long painting of many small shapes into an image on a thread of
// Qt's global thread pool, and waits for it. Qt's raster painter splits every
// batch of more than about a hundred spans over the threads of that pool
// unless it already runs on one of them; for the few spans of one small
// shape, waking a thread and waiting for it costs far more than filling them,
// and on a loaded or virtual machine most of the painting went to it. From a
// thread of the pool each shape is filled where it is painted.
//
// The work must touch nothing that belongs to the calling thread alone (no
// widgets, no fonts): images, painters on images and plain data only. The
// caller is blocked until it ends, so the data it reads stays as it was.

#include <functional>

namespace Dotfield {

void runOnPaintingThread(const std::function<void()>& work);

} // namespace Dotfield
