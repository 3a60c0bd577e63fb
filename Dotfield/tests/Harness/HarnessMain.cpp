// dotfield-test-harness: the program `dotfield` with hooks the tests need,
// built only with the tests and never installed.
//
// dotfield-test-harness [--screenshot-and-quit FILE.png] [--print-while FILE [--print-after FILE]]
//                       [--] [dotfield arguments...]
//
// --screenshot-and-quit saves the windows once the devices have reported and
// quits (ScreenshotAndQuit.hpp); --print-while presses Print in the first
// pattern document once it can print (and, with --print-after, once that
// file exists) and keeps FILE while it prints (PrintOnceReady.hpp). The rest
// goes to the program's own entry as its command line.

#include <iostream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include "Dotfield/Application/UI/Shell/DotfieldProgram.hpp"
#include "Dotfield/Platform/AllocatorSettings.hpp"
#include "Dotfield/tests/Harness/PrintOnceReady.hpp"
#include "Dotfield/tests/Harness/ScreenshotAndQuit.hpp"

namespace {

// The hooks asked for, started once the program has made its QApplication.
QString screenshotFile;
QString printingFile;
QString printGoFile;

void startHooks() {
    if (!screenshotFile.isEmpty()) {
        Dotfield::Harness::screenshotAndQuit(screenshotFile);
    }
    if (!printingFile.isEmpty()) {
        Dotfield::Harness::printOnceReady(printingFile, printGoFile);
    }
}

} // namespace

int main(int argc, char** argv) {
    Dotfield::keepFreedMemoryForReuse();
    std::vector<char*> programArguments{argv[0]};
    int i = 1;
    for (; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            ++i;
            break;
        }
        QString* file = option == "--screenshot-and-quit" ? &screenshotFile
                        : option == "--print-while"       ? &printingFile
                        : option == "--print-after"       ? &printGoFile
                                                          : nullptr;
        if (file == nullptr) {
            break;
        }
        if (i + 1 >= argc) {
            std::cerr << "dotfield-test-harness: " << option << " needs a file\n";
            return 2;
        }
        *file = QString::fromLocal8Bit(argv[++i]);
    }
    programArguments.insert(programArguments.end(), argv + i, argv + argc);
    programArguments.push_back(nullptr);
    qAddPreRoutine(startHooks);
    return Dotfield::runDotfieldProgram(static_cast<int>(programArguments.size()) - 1, programArguments.data());
}
