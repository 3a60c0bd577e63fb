/*
 * Finds the readme installed next to the running program. It resolves the program path, appends
 * the build-set relative path to its directory, and answers it only when a regular file is there.
 */
#include "Dotfield/Application/InstalledReadme.hpp"

#include <system_error>

namespace Dotfield {

std::optional<std::filesystem::path> installedReadme(const std::filesystem::path& program) {
    std::error_code error;
    // Symbolic links are resolved, so the readme is looked for beside the real program.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(program, error);
    if (error) {
        return std::nullopt;
    }
    const std::filesystem::path readme = (resolved.parent_path() / DOTFIELD_README_FROM_PROGRAM).lexically_normal();
    if (!std::filesystem::is_regular_file(readme, error)) {
        return std::nullopt;
    }
    return readme;
}

std::optional<std::filesystem::path> runningProgram() {
    std::error_code error;
    // /proc/self/exe is the Linux link to the current executable; when it cannot be read, there is
    // no answer.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return program;
}

} // namespace Dotfield
