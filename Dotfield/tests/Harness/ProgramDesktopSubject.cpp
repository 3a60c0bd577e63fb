#include "Dotfield/tests/Harness/ProgramDesktopSubject.hpp"

#include <fstream>
#include <sstream>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>

#include "Dotfield/Platform/Settings/PersistentDefaults.hpp"
#include "Dotfield/Platform/Settings/PropertyListFormat.hpp"
#include "Dotfield/Printing/Document/PatternDocument.hpp"
#include "Dotfield/Printing/UI/PatternDocumentWindow.hpp"
#include "Dotfield/tests/Harness/ProgramMainWindow.hpp"

namespace Dotfield::Harness {

namespace {

QList<QWidget*> documentViews() {
    QList<QWidget*> documents;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (qobject_cast<PatternDocumentWindow*>(widget) != nullptr) {
            documents.append(widget);
        }
    }
    return documents;
}

PatternDocumentWindow* shownDocument() {
    for (QWidget* widget : documentViews()) {
        if (widget->isVisible()) {
            return static_cast<PatternDocumentWindow*>(widget);
        }
    }
    return nullptr;
}

// Documents named on the command line: any argument that is no option.
bool documentsNamed() {
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(QLatin1Char('-'))) {
            return true;
        }
    }
    return false;
}

std::map<std::string, std::string> storedSettings() {
    std::map<std::string, std::string> settings;
    const std::shared_ptr<PersistentDefaults> defaults = PersistentDefaults::standardUserDefaults();
    if (!defaults->flush()) {
        return settings;
    }
    std::ifstream file(defaults->file());
    std::stringstream text;
    text << file.rdbuf();
    if (text.str().empty()) {
        return settings;
    }
    for (auto& [key, value] : readPropertyList(text.str())) {
        settings[key] = writePropertyList({{key, value}});
    }
    return settings;
}

} // namespace

DesktopCheck::Subject programDesktopSubject() {
    DesktopCheck::Subject subject;
    subject.mainWindow = [] { return programMainWindow(); };
    subject.ready = [] {
        const MainWindow* main = programMainWindow();
        return main != nullptr && main->everyDeviceReported() && (!documentsNamed() || shownDocument() != nullptr);
    };
    subject.printButton = []() -> QAbstractButton* {
        PatternDocumentWindow* document = shownDocument();
        return document != nullptr ? document->findChild<QAbstractButton*>("pauseButton") : nullptr;
    };
    subject.canPrint = [] {
        const PatternDocumentWindow* document = shownDocument();
        return document != nullptr && document->robotReadyToMove();
    };
    subject.printing = [] {
        PatternDocumentWindow* document = shownDocument();
        return document != nullptr && document->document().currentlyPrinting();
    };
    subject.documents = documentViews;
    subject.settings = storedSettings;
    return subject;
}

} // namespace Dotfield::Harness
