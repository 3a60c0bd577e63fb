#include "Dotfield/Application/UI/Shell/DotfieldProgram.hpp"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include "Dotfield/Application/AppDelegate.hpp"
#include "Dotfield/Application/ApplicationLocations.hpp"
#include "Dotfield/Application/ProductTypes.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Application/SimulatedInstrument/SimulatedInstrumentSession.hpp"
#include "Dotfield/Application/UI/Shell/ApplicationOptions.hpp"
#include "Dotfield/Application/UI/Shell/MainMenu.hpp"
#include "Dotfield/Application/UI/Shell/MainWindow.hpp"
#include "Dotfield/Application/UI/Shell/MainWindowLayout.hpp"
#include "Dotfield/Application/UI/Shell/OperatorWindowRegistration.hpp"
#include "Dotfield/Application/UI/Shell/ShellWindowPresenter.hpp"
#include "Dotfield/Application/UI/Shell/TerminationSignals.hpp"
#include "Dotfield/Calibration/UI/DispenserCalibrationController.hpp"
#include "Dotfield/Platform/Alerts/AlertPresenter.hpp"
#include "Dotfield/Platform/FileChoosers/OpenFileChooser.hpp"
#include "Dotfield/Platform/FileChoosers/SaveFileChooser.hpp"
#include "Dotfield/Platform/MainQueue.hpp"
#include "Dotfield/Platform/Qt/QtAlertPresenter.hpp"
#include "Dotfield/Platform/Qt/QtMainThreadBinding.hpp"
#include "Dotfield/Platform/Qt/QtOpenFileChooser.hpp"
#include "Dotfield/Platform/Qt/QtSaveFileChooser.hpp"
#include "Dotfield/Platform/Qt/QuestionSheet.hpp"
#include "Dotfield/Platform/Qt/WindowPresenter.hpp"

namespace Dotfield {

namespace {

constexpr int refusedExitStatus = 2;

std::string joined(const std::vector<std::string>& names) {
    if (names.empty()) {
        return "none";
    }
    std::string text;
    for (const auto& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// The simulated instrument the options ask for, or none; false when the
// program must stop with status 2.
bool prepareSimulatedInstrument(const ApplicationOptions& options,
                                std::unique_ptr<SimulatedInstrumentSession>& session) {
    if (!options.simulatedInstrument) {
        return true;
    }
    const auto& simulated = *options.simulatedInstrument;
    if (!SimulatedInstrumentSession::isAvailable(simulated.model)) {
        const std::string notBuilt =
            "dotfield: the simulated " + positionerModelName(simulated.model) + " is not built yet";
        if (simulated.modelNamed) {
            std::cerr << notBuilt << " (available: " << joined(SimulatedInstrumentSession::availableModels())
                      << ")\n";
            return false;
        }
        std::cerr << notBuilt << "; the simulated instrument runs without a positioner\n";
    }
    session = std::make_unique<SimulatedInstrumentSession>(simulated.model);
    return true;
}

// A termination signal ends the run whatever is on the screen: no alert opens
// from now on, the dialogs that are open are dismissed (their callers go on
// as after Cancel), and every event loop, the dialogs' own included, ends.
void endTheRun(AppDelegate& delegate) {
    delegate.beginTermination();
    // Questions are asked inside the main window: every dialog, not only
    // the top-level ones.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
            dialog->reject();
        }
    }
    QCoreApplication::exit(0);
}

} // namespace

int runDotfieldProgram(int argc, char** argv) {
    const auto parsed = parseApplicationOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* refused = std::get_if<std::string>(&parsed)) {
        std::cerr << *refused << "\n";
        return refusedExitStatus;
    }
    const auto& options = std::get<ApplicationOptions>(parsed);
    switch (options.action) {
    case ApplicationOptions::Action::showHelp:
        std::cout << applicationUsageText();
        return 0;
    case ApplicationOptions::Action::showVersion:
        std::cout << applicationVersionText();
        return 0;
    case ApplicationOptions::Action::run:
        break;
    }

    std::unique_ptr<SimulatedInstrumentSession> session;
    if (!prepareSimulatedInstrument(options, session)) {
        return refusedExitStatus;
    }
    const bool simulated = session != nullptr;
    useApplicationFileFolder(simulated);
    useApplicationLogFile(simulated);

    QApplication application(argc, argv);
    QApplication::setApplicationName("Dotfield");
    QApplication::setApplicationVersion(DOTFIELD_VERSION);
    QGuiApplication::setDesktopFileName("com.veltrane.Dotfield");
    const auto previousBinding = MainQueue::main().bind(std::make_shared<QtMainThreadBinding>());
    const auto alertPresenter = std::make_shared<QtAlertPresenter>();
    const auto previousPresenter = installAlertPresenter(alertPresenter);
    const auto previousChooser = installSaveFileChooser(std::make_shared<QtSaveFileChooser>());
    const auto previousOpenChooser = installOpenFileChooser(std::make_shared<QtOpenFileChooser>());

    int status = 0;
    {
        AppDelegateEnvironment environment;
        environment.userDefaults = applicationUserDefaults(simulated);
        if (options.simulatedInstrument) {
            // The simulated positioner is the model named: the robot made must be that one.
            const std::string model = positionerModelName(options.simulatedInstrument->model);
            if (const auto productType = productTypeSelecting(model)) {
                environment.userDefaults->setString(*productType, "productType");
            }
        }
        auto delegate = AppDelegate::create(std::move(environment));
        DispenserCalibrationController dispenserCalibrationWindow(
            DispenserCalibrationEnvironment{delegate->userDefaults(), std::nullopt, {}});
        delegate->setDispenserCalibration(dispenserCalibrationWindow.sharedCalibration());
        MainWindow window(simulated);
        // Every operator window is a panel or a document tab of the main
        // window, every message that only tells is one of its messages.
        const auto previousWindowPresenter = installWindowPresenter(std::make_shared<ShellWindowPresenter>(window));
        // Questions are asked inside it, with Abort still usable.
        auto questions = std::make_shared<QuestionSheet>(window, [&window] { return window.questionArea(); });
        questions->keepUsable(window.abortStrip());
        questions->keepUsable(window.abortAction());
        alertPresenter->setQuestionSheet(questions);
        MainMenu menu(window, *delegate);
        OperatorWindowRegistration registration{delegate->windows(), window, menu.openRecentMenu()};
        registerOperatorWindows(registration);
        // The calibration window is made above with the calibration it shows.
        delegate->windows().add(
            OperatorWindow::dispenserCalibration,
            {.make = [](AppDelegate&, WindowCallbacks&) {},
             .show = [&dispenserCalibrationWindow] { dispenserCalibrationWindow.showCalibrationWindow(); },
             .close =
                 [&dispenserCalibrationWindow] { dispenserCalibrationWindow.closeCalibrationWindow(); }});
        delegate->windows().setWindowsChangedObserver([&menu] { menu.revalidate(); });
        delegate->setDeviceStatusObserver([&window, &menu](ShellDevice device, const std::string& text) {
            window.showDeviceStatus(device, QString::fromStdString(text));
            // A link came or went.
            menu.revalidate();
        });
        // Closing the main window (the manual controls) closes the others; the
        // program ends with its last window.
        window.setWindowClosingOperation([&delegate] { delegate->closeOperatorWindows(); });
        window.setLayoutSaver([&window, &delegate] { saveMainWindowLayout(window, *delegate->userDefaults()); });
        TerminationSignals terminationSignals;
        QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &application,
                         [&delegate] { endTheRun(*delegate); });
        // Quit saves the layout as closing the window does, while the panels
        // still stand where the operator left them.
        QObject::connect(&application, &QCoreApplication::aboutToQuit, [&window, &delegate] {
            if (window.isVisible()) {
                saveMainWindowLayout(window, *delegate->userDefaults());
            }
        });
        QObject::connect(&application, &QCoreApplication::aboutToQuit, [&delegate] { delegate->shutDown(); });
        showMainWindowAsLeft(window, *delegate->userDefaults());
        QTimer::singleShot(0, &application, [&delegate, &options] {
            delegate->applicationDidFinishLaunching();
            // Files named on the command line open once the documents are wired.
            const auto open = delegate->windows().hooks().openDocumentFile;
            for (const auto& file : options.files) {
                if (open) {
                    open(file);
                } else {
                    std::cerr << "dotfield: " << file << ": pattern documents cannot be opened yet\n";
                }
            }
        });
        status = QApplication::exec();
        delegate->shutDown();
        delegate->windows().clear();
        delegate->pollWindows().update([](DispenserStatusPollWindows& windows) { windows = {}; });
        alertPresenter->setQuestionSheet(nullptr);
        installWindowPresenter(previousWindowPresenter);
    }
    installOpenFileChooser(previousOpenChooser);
    installSaveFileChooser(previousChooser);
    installAlertPresenter(previousPresenter);
    MainQueue::main().bind(previousBinding);
    return status;
}

} // namespace Dotfield
