#pragma once
// The order in which the program's windows take their places beside the main
// window (WindowPlacer): the windows the launch opens first (the camera, the
// humidity sensor's as it connects, the documents named on the command line),
// then the calibrations, then the rest. Each window is named by its kind: its
// object name, or the document windows' class name.

#include <QStringList>

namespace Dotfield {

QStringList windowPlacementOrder();

} // namespace Dotfield
