/*
 * Builds the shell harness the application tests share. SetUp creates the simulated instrument and
 * installs a fake operator in place of the alert presenter. launch() creates the app delegate from
 * the fixture's settings and starts it, and TearDown shuts it down and restores the earlier
 * presenter. Alert titles and console lines go into one mutex-guarded event log, which logged()
 * searches, while pumpUntil serves the main thread so work the delegate posts there runs. A test
 * may set settings, humiditySleeper or beforeLaunch before calling launch().
 */
#include "Dotfield/tests/Application/ShellFixture.hpp"

#include <algorithm>
#include <chrono>

#include "Dotfield/Application/Humidity/HumidityPollingLoop.hpp"
#include "Dotfield/Instrument/Relay/Relay.hpp"
#include "Dotfield/Instrument/Settings/UserDefaults.hpp"
#include "Dotfield/Robotics/Robot.hpp"
#include "Dotfield/tests/Support/TestTiming.hpp"
#include "Dotfield/tests/Support/Eventually.hpp"

using namespace Dotfield;
using namespace Simulators;

void OperatorAtAlerts::setResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

std::vector<ErrorAlertContent> OperatorAtAlerts::shownAlerts() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

// The content is recorded and the responder copied under the lock, then the responder runs outside
// it, so it may call back into this object. Without a responder, the default button answers.
AlertResponse OperatorAtAlerts::runModalAlert(const ErrorAlertContent& content) {
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        shown_.push_back(content);
        responder = responder_;
    }
    record_("alert: " + content.messageText);
    return responder ? responder(content) : AlertResponse::defaultButton;
}

void ShellFixture::SetUp() {
    instrument = std::make_unique<Dotfield::Testing::TestInstrument>(options);
    electronicsPeer = instrument->electronics();
    relayBox = instrument->relayBox();
    humiditySensor = instrument->humiditySensor();
    positioner = instrument->positionerAs<SimulatedGenericPositioner>();
    // None only on an instrument a test built with an empty positioner cable.
    ASSERT_TRUE(positioner || !options.positioners.find(options.positionerModel));
    alerts = std::make_shared<OperatorAtAlerts>([this](const std::string& event) { record(event); });
    // Kept so TearDown can put the earlier presenter back.
    previousPresenter_ = installAlertPresenter(alerts);
}

void ShellFixture::TearDown() {
    // The delegate is shut down first, then the presenter restored, and only then the instrument
    // its links talk to destroyed.
    if (delegate) {
        delegate->shutDown();
        delegate.reset();
    }
    installAlertPresenter(previousPresenter_);
    instrument.reset();
}

std::vector<std::string> ShellFixture::positionerCommands() const {
    std::vector<std::string> lines;
    for (const auto& command : positioner->commands()) {
        lines.push_back(command.line);
    }
    return lines;
}

std::shared_ptr<AppDelegate> ShellFixture::makeDelegate() {
    AppDelegateEnvironment environment;
    // A test may preset settings; otherwise an empty dictionary is used.
    if (!settings) {
        settings = std::make_shared<UserDefaults>(UserDefaults::CustomDictionary{});
    }
    environment.userDefaults = settings;
    environment.console = [this](std::string_view line) { record("console: " + std::string(line)); };
    environment.serialPortTiming = serialTiming;
    // The wait between electronics reopen attempts is kept short.
    environment.electronicsReopenInterval = std::chrono::milliseconds(100);
    if (humiditySleeper) {
        environment.humiditySleeper = humiditySleeper;
    }
    // The DropwrightIIb is the test model over the generic positioner.
    environment.robotModels = [notices = movementNotices](const std::string& model) -> RobotModelFactory {
        if (model != "DropwrightIIb") {
            return {};
        }
        return [notices](std::shared_ptr<UserDefaults> defaults) -> std::shared_ptr<Robot> {
            auto robot = Robot::make<Dotfield::testing::GenericPositionerRobot>(std::move(defaults));
            robot->addObserverForMovementCompletion([notices](bool busy) { notices->push_back(busy); });
            return robot;
        };
    };
    auto made = AppDelegate::create(std::move(environment));
    made->setDeviceStatusObserver(
        [this](ShellDevice device, const std::string& text) { statusReports.emplace_back(device, text); });
    return made;
}

void ShellFixture::launch() {
    delegate = makeDelegate();
    if (beforeLaunch) {
        beforeLaunch(*delegate);
    }
    delegate->applicationDidFinishLaunching();
    // Launch counts as settled once the relay and the humidity sensor have each reported a status
    // and the positioner has reported one not ending in "connecting".
    ASSERT_TRUE(pumpUntil([this] {
        const auto reported = [this](ShellDevice device) {
            return std::any_of(statusReports.begin(), statusReports.end(),
                               [device](const auto& report) { return report.first == device; });
        };
        const bool positionerSettled = std::any_of(statusReports.begin(), statusReports.end(), [](const auto& report) {
            return report.first == ShellDevice::positioner && !report.second.ends_with("connecting");
        });
        return reported(ShellDevice::relay) && reported(ShellDevice::humiditySensor) && positionerSettled;
    }));
}

bool ShellFixture::pumpUntil(const std::function<bool()>& condition) {
    // Returns false if the condition is still false when eventuallyLimit runs out.
    return mainThread.pump().runUntil(condition, Dotfield::Testing::eventuallyLimit);
}

void ShellFixture::record(const std::string& event) {
    std::lock_guard lock(eventsMutex_);
    events_.push_back(event);
}

std::vector<std::string> ShellFixture::events() const {
    std::lock_guard lock(eventsMutex_);
    return events_;
}

bool ShellFixture::logged(const std::string& line) const {
    const auto all = events();
    // Console lines are stored with a "console: " prefix, so only a whole console line matches.
    // Alert titles, stored as "alert: ", never do.
    return std::find(all.begin(), all.end(), "console: " + line) != all.end();
}
