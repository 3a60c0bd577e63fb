/*
 * Builds the placer's roles, naming windows by their controllers' names, which serve as object
 * names.
 */
#include "Dotfield/Application/UI/Shell/ProgramWindowRoles.hpp"

#include "Dotfield/Application/Windows/OperatorWindowRegistry.hpp"

namespace Dotfield {

WindowRoles programWindowRoles() {
    // The operator windows' object names are their controllers' names.
    const auto name = [](OperatorWindow window) {
        const std::string_view text = windowControllerName(window);
        // The view's bytes are read as Latin-1 with an explicit length, so no terminator is
        // needed.
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    };
    return {.lessUrgent = {name(OperatorWindow::camera), name(OperatorWindow::humidity)},
            .keepInSight = QStringLiteral("abortButton")};
}

} // namespace Dotfield
