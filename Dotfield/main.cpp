// The entry of the program `dotfield`.

#include "Dotfield/Application/UI/Shell/DotfieldProgram.hpp"
#include "Dotfield/Platform/AllocatorSettings.hpp"

int main(int argc, char** argv) {
    Dotfield::keepFreedMemoryForReuse();
    return Dotfield::runDotfieldProgram(argc, argv);
}
