#include "Dotfield/Platform/ThreadPriority.hpp"

#include <sys/resource.h>
#include <unistd.h>

namespace Dotfield {

void runCurrentThreadAtLowPriority() {
    // On Linux a thread has a niceness of its own, named by its thread id.
    // Failing leaves it as it was, which costs time but nothing else.
    constexpr int lowPriority = 10;
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), lowPriority);
}

} // namespace Dotfield
