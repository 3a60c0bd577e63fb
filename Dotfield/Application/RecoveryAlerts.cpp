/*
 * Builds the alert texts the application shows when recovering from device failures. Three reuse
 * the error's own title and text with OK and Cancel buttons; the rest are fixed texts. In the
 * brace lists the second entry is the alternate button, and nullopt leaves OK as the only button.
 */
#include "Dotfield/Application/RecoveryAlerts.hpp"

namespace Dotfield {

namespace {

// Keeps the error's title and text and replaces both button titles, whatever the description had
// set.
ErrorAlertContent withOKAndCancel(ErrorAlertContent content) {
    content.defaultButtonTitle = "OK";
    content.alternateButtonTitle = "Cancel";
    return content;
}

} // namespace

ErrorAlertContent launchConnectionAlertContent(const SerialPortConnectionError& error) {
    // The SerialPortConnectionError supplies the title and text; only the buttons are forced.
    return withOKAndCancel(error.presentableDescription());
}

ErrorAlertContent positionerConnectionAlertContent() {
    return {
        "OK", "Cancel", "The software was unable to connect to the robot.",
        "Dotfield found no positioner to connect to. Make sure that the positioner is switched on and that "
        "its cable is connected to the computer, then click OK to try again, or Cancel to go on without "
        "it."};
}

ErrorAlertContent relayRecoveryAlertContent(const RelayError& error) {
    return withOKAndCancel(error.presentableDescription());
}

ErrorAlertContent humidityRecoveryAlertContent(const HumiditySensorError& error) {
    return withOKAndCancel(error.presentableDescription());
}

ErrorAlertContent cameraRecoveryAlertContent() {
    return {
        "OK", "Cancel", "Camera connection lost.",
        "The connection to the camera has been lost; a recording under way was stopped and its movie kept. "
        "Check the connection between the computer and the camera and click OK to attempt reconnection."};
}

// The message is followed by a period and the instructions, so a message such as "Relay did not
// answer" reads "Relay did not answer. Switch the control electronics…".
ErrorAlertContent unsafeOutputAlertContent(const std::string& message) {
    return {"OK", std::nullopt, "The dispenser or the UV lamp may still be on.",
            message + ". Switch the control electronics and the UV lamp off at their power switches, then check "
                      "their connections before you go on."};
}

ErrorAlertContent unexpectedCommunicationsErrorAlertContent() {
    return {"OK", std::nullopt, "Unexpected communications error.",
            "The system encountered an unexpected communications error. Please exit out of Dotfield and restart "
            "to reconnect."};
}

} // namespace Dotfield
