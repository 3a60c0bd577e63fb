#pragma once
// Names the calling thread, so that top, gdb and /proc tell the program's
// threads apart (the idle benchmark reports processor time by thread name).

#include <string_view>

namespace Dotfield {

// The kernel keeps 15 characters of a thread's name; a longer name is cut.
void nameCurrentThread(std::string_view name);

} // namespace Dotfield
