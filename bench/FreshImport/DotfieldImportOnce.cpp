// Opens one file as the program does when the operator opens it, in a process
// that has imported nothing before: `DotfieldImportOnce gerber|dxf FILE`.
// Exits with 0 when the file gave items, 1 otherwise.

#include <cstdio>
#include <exception>
#include <string_view>

#include "Dotfield/Platform/AllocatorSettings.hpp"
#include "VeltranePatterns/Source/Import/DXF/DXFPatternImport.hpp"
#include "VeltranePatterns/Source/Import/Gerber/GerberImport.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s gerber|dxf FILE\n", argv[0]);
        return 2;
    }
    Dotfield::keepFreedMemoryForReuse();
    const std::string_view kind = argv[1];
    try {
        const auto imported = kind == "gerber" ? VeltranePatterns::importGerberFile(argv[2])
                                               : VeltranePatterns::importDXFFile(argv[2]);
        if (!imported.pattern || imported.pattern->solutionLayers().empty()) {
            return 1;
        }
        for (const auto& layer : imported.pattern->solutionLayers()) {
            if (!layer.patternItems().empty()) {
                return 0;
            }
        }
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
