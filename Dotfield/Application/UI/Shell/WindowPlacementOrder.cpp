/*
 * Builds the order in which windows are placed beside the main window. Each operator window's
 * controller name becomes a QString, and the document windows' class name is slotted in third.
 */
#include "Dotfield/Application/UI/Shell/WindowPlacementOrder.hpp"

#include "Dotfield/Application/Windows/OperatorWindowRegistry.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"

namespace Dotfield {

QStringList windowPlacementOrder() {
    // The operator windows' object names are their controllers' names.
    const auto name = [](OperatorWindow window) {
        const std::string_view text = windowControllerName(window);
        // The string_view need not end in a null, so its size is passed explicitly instead of
        // relying on a terminator.
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    };
    // The list order is the placement order. manualControls is absent, and the document entry
    // comes from Qt's meta-object because windowControllerName has no case for it.
    return {
        name(OperatorWindow::camera),
        name(OperatorWindow::humidity),
        QString::fromLatin1(PatternDocumentWindow::staticMetaObject.className()),
        name(OperatorWindow::dispenserCalibration),
        name(OperatorWindow::surfaceCantCalibration),
        name(OperatorWindow::topographyMap),
        name(OperatorWindow::rotationalCalibration),
        name(OperatorWindow::solutionWells),
        name(OperatorWindow::dispenserDiagnostics),
        name(OperatorWindow::relayControls),
        name(OperatorWindow::dispenserControls),
        name(OperatorWindow::preferences),
        name(OperatorWindow::performanceTesting),
    };
}

} // namespace Dotfield
