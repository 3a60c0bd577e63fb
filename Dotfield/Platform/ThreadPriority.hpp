#pragma once
// Lowers the calling thread to the system's idle class: it then runs only on
// a processor that has nothing else to run. Work the operator does not wait
// for at once (a large pattern's print order while its preview is drawn)
// takes no time from the main thread on a machine of one processor.

namespace Dotfield {

void runCurrentThreadAtIdlePriority();

} // namespace Dotfield
