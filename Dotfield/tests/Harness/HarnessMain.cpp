// dotfield-test-harness: the program `dotfield` with hooks the tests need,
// built only with the tests and never installed.
//
// dotfield-test-harness [--screenshot-and-quit FILE.png] [--open-every-window-and-quit REPORT]
//                       [--desktop-check REPORT [--desktop-pictures PREFIX]] [--] [dotfield arguments...]
//
// --screenshot-and-quit saves the windows once the devices have reported and
// quits (ScreenshotAndQuit.hpp); --open-every-window-and-quit opens every
// window from the menus, reports how each stands and quits
// (OpenEveryWindow.hpp); --desktop-check runs the desktop check's observer
// (Dotfield/tests/Desktop/DesktopObserver.hpp), which prints the first
// pattern document, writes REPORT, saves PREFIX-<phase>.png (REPORT without
// ".txt" when no prefix is named) and quits. The rest goes to the program's
// own entry as its command line. --help shows the harness's usage, then the
// program's.

#include <iostream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include "Dotfield/Application/UI/Shell/DotfieldProgram.hpp"
#include "Dotfield/Platform/AllocatorSettings.hpp"
#include "Dotfield/tests/Harness/OpenEveryWindow.hpp"
#include "Dotfield/tests/Harness/ProgramDesktopSubject.hpp"
#include "Dotfield/tests/Harness/ScreenshotAndQuit.hpp"

namespace {

// The hooks asked for, started once the program has made its QApplication.
QString screenshotFile;
QString windowReportFile;
QString desktopReportFile;
QString desktopPicturePrefix;

void startHooks() {
    if (!screenshotFile.isEmpty()) {
        Dotfield::Harness::screenshotAndQuit(screenshotFile);
    }
    if (!windowReportFile.isEmpty()) {
        Dotfield::Harness::openEveryWindowAndQuit(windowReportFile);
    }
    if (!desktopReportFile.isEmpty()) {
        const QString prefix = !desktopPicturePrefix.isEmpty()                      ? desktopPicturePrefix
                               : desktopReportFile.endsWith(".txt", Qt::CaseInsensitive) ? desktopReportFile.chopped(4)
                                                                                    : desktopReportFile;
        Dotfield::DesktopCheck::observeDesktop(Dotfield::Harness::programDesktopSubject(), desktopReportFile, prefix);
    }
}

} // namespace

int main(int argc, char** argv) {
    Dotfield::keepFreedMemoryForReuse();
    if (argc > 1 && std::string(argv[1]) == "--help") {
        std::cout << "Usage: dotfield-test-harness [--screenshot-and-quit FILE.png] "
                     "[--open-every-window-and-quit REPORT]\n"
                     "                            [--desktop-check REPORT [--desktop-pictures PREFIX]] [--] "
                     "[dotfield arguments...]\n\n"
                  << std::flush;
    }
    std::vector<char*> programArguments{argv[0]};
    int i = 1;
    for (; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            ++i;
            break;
        }
        QString* file = option == "--screenshot-and-quit"          ? &screenshotFile
                        : option == "--open-every-window-and-quit" ? &windowReportFile
                        : option == "--desktop-check"              ? &desktopReportFile
                        : option == "--desktop-pictures"           ? &desktopPicturePrefix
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
