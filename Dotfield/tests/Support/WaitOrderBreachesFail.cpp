// Compiled into every Dotfield test program: a wait that breaks the wait
// order fails the test it happens in, naming both sides, on whichever thread
// it happens. The program itself only logs it and refuses the wait.

#include <gtest/gtest.h>

#include "Dotfield/Platform/WaitOrder.hpp"

namespace {

const bool breachesFailTests = [] {
    Dotfield::setWaitOrderBreachHandler([](const Dotfield::WaitOrderBreach& breach) {
        ADD_FAILURE() << "Wait order broken: " << breach.waiter() << " while it is behind "
                      << breach.blocker();
    });
    return true;
}();

} // namespace
