#pragma once
// The program as the desktop check's observer sees it (DesktopObserver.hpp):
// its main window, ready once every device has reported and the documents
// named on the command line are shown, idle once the dispenser's calibration
// at start has ended; the first shown pattern document's
// Print button and print; the settings store, read from its file once
// everything pending is written.

#include "Dotfield/tests/Desktop/DesktopObserver.hpp"

namespace Dotfield::Harness {

DesktopCheck::Subject programDesktopSubject();

} // namespace Dotfield::Harness
