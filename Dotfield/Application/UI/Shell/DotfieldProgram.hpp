#pragma once
// The program `dotfield`: reads its command line, puts the simulated
// instrument in place when asked, starts Qt, shows the main window and hands
// the launch to the application delegate, with the operator windows
// registered (OperatorWindowList.cpp) and the menus. Quit, closing the main
// window, SIGINT, SIGTERM and SIGHUP end it in order (the delegate's
// shutDown()). Answers the exit status: 0 after a normal end, 2 for a
// command line it refuses or a simulated model that is not built. Nothing
// in it starts work on the instrument by itself; the tests' hooks live in
// their own program (Dotfield/tests/Harness), which runs this entry.

namespace Dotfield {

int runDotfieldProgram(int argc, char** argv);

} // namespace Dotfield
