#pragma once
// One run of a program in a process of its own, as a user starts it: the wall
// time from its start to its end and the highest resident size it reached.

#include <optional>
#include <string>
#include <vector>

namespace FreshImport {

struct ChildRun {
    double seconds = 0.0;
    double peakMegabytes = 0.0;
};

// Runs the program with the arguments on the first `cores` processors this
// process may use (all of them when it may use fewer), with its standard
// output discarded, and waits for it. Nothing when it could not be started or
// did not exit with status 0.
std::optional<ChildRun> runChild(const std::vector<std::string>& command, int cores);

} // namespace FreshImport
