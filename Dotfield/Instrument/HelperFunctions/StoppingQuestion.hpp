#pragma once
// The question asked before an operator's command stops work under way
// (quitting while the robot moves, closing a document while it prints):
// "<command> while <work>?", the command's button first and "Cancel" second,
// with Enter answering Cancel, since the command is the risky answer. When the
// operator agrees, the always-on log says what the command stopped:
// "<command> while <work>: <stopped>".

#include <string>

namespace Dotfield {

struct StoppingQuestion {
    // The command and its button: "Quit", "Close".
    std::string command;
    // What runs: "a print is running".
    std::string work;
    // The text under the question: what the command does to that work.
    std::string consequence;
    // The log line's account of what was stopped.
    std::string stopped;
};

// Asks (on the main thread, as presentError does); true when the operator agreed.
bool askBeforeStopping(const StoppingQuestion& question);

} // namespace Dotfield
