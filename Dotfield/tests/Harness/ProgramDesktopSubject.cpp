/*
 * Gives the desktop check a Subject whose members are lambdas that find the program again on every
 * call, through the main window and the application's widget list, so the Subject keeps no state
 * of its own. ready needs the main window, every device's report and, when the command line named
 * a document, a shown document view; idle needs the dispenser's status to lack "not calibrated"
 * and no calibration controller to be calibrating. The print members act on the first visible
 * document view, and settings reads the persisted store from its file.
 */
#include "Dotfield/tests/Harness/ProgramDesktopSubject.hpp"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <QAbstractButton>
#include <QApplication>

#include "Dotfield/Calibration/UI/DispenserCalibrationController.hpp"
#include "Dotfield/Platform/Settings/PersistentDefaults.hpp"
#include "Dotfield/Platform/Settings/PropertyListFormat.hpp"
#include "Dotfield/Printing/Document/PatternDocument.hpp"
#include "Dotfield/tests/Harness/ProgramDocuments.hpp"
#include "Dotfield/tests/Harness/ProgramMainWindow.hpp"

namespace Dotfield::Harness {

namespace {

// Pending writes are flushed first, and the file is read only if that succeeds; a failed flush or
// an empty file gives an empty map. Each key maps to the text of a property list holding that key
// alone, not to its bare value.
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
        return main != nullptr && main->everyDeviceReported() && (!documentsNamedOnCommandLine() || shownDocumentView() != nullptr);
    };
    // The dispenser is calibrated at start, in a panel that closes when done.
    subject.idle = [] {
        const MainWindow* main = programMainWindow();
        // Judged from the status text the main window gives for the dispenser.
        if (main == nullptr || main->deviceStatus(ShellDevice::dispenser).contains("not calibrated")) {
            return false;
        }
        // Any calibration controller still calibrating, wherever it is shown, keeps the program
        // busy.
        for (QWidget* widget : QApplication::allWidgets()) {
            const auto* calibration = qobject_cast<DispenserCalibrationController*>(widget);
            if (calibration != nullptr && calibration->calibrationInProgress()) {
                return false;
            }
        }
        return true;
    };
    subject.printButton = []() -> QAbstractButton* {
        PatternDocumentWindow* document = shownDocumentView();
        return document != nullptr ? document->findChild<QAbstractButton*>("pauseButton") : nullptr;
    };
    subject.canPrint = [] {
        const PatternDocumentWindow* document = shownDocumentView();
        return document != nullptr && document->robotReadyToMove();
    };
    subject.printing = [] {
        PatternDocumentWindow* document = shownDocumentView();
        return document != nullptr && document->document().currentlyPrinting();
    };
    subject.documents = [] {
        QList<QWidget*> documents;
        for (PatternDocumentWindow* document : documentViews()) {
            documents.append(document);
        }
        return documents;
    };
    subject.settings = storedSettings;
    return subject;
}

} // namespace Dotfield::Harness
