#pragma once
// For the desktop check, which must see the windows while a print runs: once
// every device has reported, the first shown pattern document can print and
// the file `goFile` exists (when named; the check makes it once it has judged
// the desktop with the document open), presses its Print button, and keeps
// the file `printingFile` present while that document prints (removed when
// the print ends), so the check knows a print is under way. Main thread,
// after the QApplication is made.

#include <QString>

namespace Dotfield::Harness {

void printOnceReady(const QString& printingFile, const QString& goFile);

} // namespace Dotfield::Harness
