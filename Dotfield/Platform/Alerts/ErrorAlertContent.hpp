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
    // The second button ("Cancel"), or none for a one-button alert. A
    // question's second button is its safe answer: it starts no motion, no
    // dispensing, no relay and no calibration, and discards nothing. The
    // presenter makes it the answer of Enter and of Escape, so only a
    // deliberate choice of the first button acts.
    std::optional<std::string> alternateButtonTitle;
    // The alert's title line.
    std::string messageText;
    // The recovery instructions.
    std::string informativeText;
    AlertStyle style = AlertStyle::critical;

    friend bool operator==(const ErrorAlertContent&, const ErrorAlertContent&) = default;
};

} // namespace Dotfield
