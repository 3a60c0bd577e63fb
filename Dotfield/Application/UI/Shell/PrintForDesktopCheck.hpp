#pragma once
// A hook for the desktop check (scripts/desktop-check.sh), which must see the
// windows while a print runs: once every device has reported, it presses
// Print in the first pattern document's window and keeps the file named
// present while that document prints (removed when the print ends), so the
// check knows a print is under way. The program starts it when
// DOTFIELD_PRINT_FOR_DESKTOP_CHECK names the file. Main thread.

#include <QString>

namespace Dotfield {

class MainWindow;

void printForDesktopCheck(const MainWindow& window, const QString& printingFile);

} // namespace Dotfield
