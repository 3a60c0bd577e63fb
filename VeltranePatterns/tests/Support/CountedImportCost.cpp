// Linked into every test program: imports that are given no meter count what
// their stages draw instead of measuring the machine, so that whether a test's
// file imports does not depend on the machine's speed or load. Tests of the
// measuring itself give their budgets the system's meter.

#include "VeltranePatterns/Source/Import/ImportMeter.hpp"
#include "VeltranePatterns/tests/Support/ImportTestMeters.hpp"

namespace {

ImportTestMeters::CountingMeter countingMeter;

const bool installed = [] {
    VeltranePatterns::ImportMeter::setStandard(&countingMeter);
    return true;
}();

} // namespace
