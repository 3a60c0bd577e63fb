#pragma once
// What the window placer (WindowPlacer) knows of the program's windows: the
// less urgent ones, which the launch opens by itself and which may overlap
// each other or stay behind the others where the screen is short of room
// (the camera, the humidity graph), and the main window's Abort, which no
// window may cover. Each window is named by its kind: its object name.

#include "Dotfield/Platform/Qt/WindowPlacer.hpp"

namespace Dotfield {

WindowRoles programWindowRoles();

} // namespace Dotfield
