#include "Dotfield/Platform/ThreadName.hpp"

#include <pthread.h>

#include <algorithm>
#include <array>

namespace Dotfield {

void nameCurrentThread(std::string_view name) {
    constexpr std::size_t longest = 15;
    std::array<char, longest + 1> text{};
    std::copy_n(name.begin(), std::min(name.size(), longest), text.begin());
    // A name the kernel refuses leaves the thread's old one: nothing to report.
    ::pthread_setname_np(::pthread_self(), text.data());
}

} // namespace Dotfield
