#pragma once
// For the desktop check, which must see the windows while a print runs: once
// every device has reported and the first shown pattern document can print,
// presses its Print button, and keeps the file named present while that
// document prints (removed when the print ends), so the check knows a print
// is under way. Main thread, after the QApplication is made.

#include <QString>

namespace Dotfield::Harness {

void printOnceReady(const QString& printingFile);

} // namespace Dotfield::Harness
