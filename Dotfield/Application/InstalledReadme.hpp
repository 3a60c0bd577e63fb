#pragma once
// Where the install put the program's README, found from the program's own
// place: the install puts it at a fixed place relative to the program, under
// whatever prefix the install was given (cmake --install --prefix), which
// need not be the one the build was configured with.

#include <filesystem>
#include <optional>

namespace Dotfield {

// The README installed with the program at `program` (its path; a link to it
// is followed), or none when no README is there (a program run from its
// build tree).
std::optional<std::filesystem::path> installedReadme(const std::filesystem::path& program);

// The path of the running program, or none when the system does not tell it.
std::optional<std::filesystem::path> runningProgram();

} // namespace Dotfield
