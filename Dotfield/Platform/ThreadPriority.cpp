#include "Dotfield/Platform/ThreadPriority.hpp"

#include <sched.h>

namespace Dotfield {

void runCurrentThreadAtIdlePriority() {
#if defined(SCHED_IDLE)
    // The calling thread only (a pid of 0); failing leaves it as it was,
    // which costs time but nothing else.
    const sched_param parameters{};
    (void)::sched_setscheduler(0, SCHED_IDLE, &parameters);
#endif
}

} // namespace Dotfield
