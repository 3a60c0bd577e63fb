#pragma once
// The complete content of one modal alert: its buttons, its title line and the
// recovery instructions shown beneath it.

#include <optional>
#include <string>

namespace Dotfield {

// Recovery and confirmation alerts are critical; a confirmation that warns of
// what the operator is about to start is a warning; notices are informational.
enum class AlertStyle { critical, warning, informational };

struct ErrorAlertContent {
    // The first button, which answers the recovery ("OK" or "Home").
    std::string defaultButtonTitle;
    // The second button ("Cancel"), or none for a one-button alert.
    std::optional<std::string> alternateButtonTitle;
    // The alert's title line.
    std::string messageText;
    // The recovery instructions.
    std::string informativeText;
    AlertStyle style = AlertStyle::critical;
    // Enter chooses the second button rather than the first: for a question
    // whose first answer is the risky one.
    bool enterChoosesAlternate = false;

    friend bool operator==(const ErrorAlertContent&, const ErrorAlertContent&) = default;
};

} // namespace Dotfield
