#pragma once
// Lowers the calling thread's priority (a niceness of 10): it then takes
// about a tenth of a processor the main thread also wants. Work the operator
// does not wait for at once (a large pattern's print order while its preview
// is drawn) leaves the main thread nearly all of a machine of one processor,
// and still goes on while other programs keep the processors busy.

namespace Dotfield {

void runCurrentThreadAtLowPriority();

} // namespace Dotfield
