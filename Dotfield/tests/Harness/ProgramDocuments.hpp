#pragma once
// The program's pattern documents as the harness's hooks find them: each
// document's view wherever it stands (a window of its own or a tab of the
// main window), and whether the command line named any.

#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QStringList>
#include <QWidget>

#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"

namespace Dotfield::Harness {

inline QList<PatternDocumentWindow*> documentViews() {
    QList<PatternDocumentWindow*> documents;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* document = qobject_cast<PatternDocumentWindow*>(widget)) {
            documents.append(document);
        }
    }
    return documents;
}

inline PatternDocumentWindow* shownDocumentView() {
    for (PatternDocumentWindow* document : documentViews()) {
        if (document->isVisible()) {
            return document;
        }
    }
    return nullptr;
}

// Documents named on the command line: any argument that is no option.
inline bool documentsNamedOnCommandLine() {
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(QLatin1Char('-'))) {
            return true;
        }
    }
    return false;
}

} // namespace Dotfield::Harness
