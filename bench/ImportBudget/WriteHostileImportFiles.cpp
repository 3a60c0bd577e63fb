// Writes every hostile kind of import file at the size it was found at into
// a folder: `WriteHostileImportFiles FOLDER`. Each is named after its kind,
// with .dxf or .gbr.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "VeltranePatterns/tests/Import/HostileImportFiles.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const auto& file : HostileImportFiles::hostileFiles()) {
        const auto path = folder / (std::string(file.name) +
                                    (file.format == HostileImportFiles::Format::dxf ? ".dxf" : ".gbr"));
        std::ofstream(path, std::ios::binary) << file.text(file.fullCount);
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
