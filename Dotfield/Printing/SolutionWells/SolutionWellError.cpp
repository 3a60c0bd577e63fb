/*
 * Builds the three refusals of a solution well, each carrying the well's name, and renders them as
 * a short case text for logs and as an alert for the user. Construction goes only through the
 * named factories, so kind and name always arrive together. Both texts take the kind from the same
 * field that code() reports as its number.
 */
#include "Dotfield/Printing/SolutionWells/SolutionWellError.hpp"

#include <optional>

namespace Dotfield {

SolutionWellError SolutionWellError::wellWithoutPosition(std::string wellName) {
    // The private constructor is reachable only through these factories.
    return SolutionWellError(Kind::wellWithoutPosition, std::move(wellName));
}

SolutionWellError SolutionWellError::reloadTimeNotFinite(std::string wellName) {
    return SolutionWellError(Kind::reloadTimeNotFinite, std::move(wellName));
}

SolutionWellError SolutionWellError::timeToEmptyNotFinite(std::string wellName) {
    return SolutionWellError(Kind::timeToEmptyNotFinite, std::move(wellName));
}

std::string SolutionWellError::domain() const {
    // The same domain for every kind, so kind() and code() tell the cases apart.
    return "Dotfield.SolutionWellError";
}

std::string SolutionWellError::caseDescription() const {
    // wellWithoutPosition breaks out to the return after the switch, so every path, even a kind
    // value outside the enum, yields a string.
    switch (kind_) {
    case Kind::reloadTimeNotFinite:
        return "reloadTimeNotFinite(" + wellName_ + ")";
    case Kind::timeToEmptyNotFinite:
        return "timeToEmptyNotFinite(" + wellName_ + ")";
    case Kind::wellWithoutPosition:
        break;
    }
    return "wellWithoutPosition(" + wellName_ + ")";
}

ErrorAlertContent SolutionWellError::presentableDescription() const {
    // The name is set in typographic quotation marks.
    const std::string well = "The solution well \u201c" + wellName_ + "\u201d";
    switch (kind_) {
    case Kind::reloadTimeNotFinite:
    case Kind::timeToEmptyNotFinite: {
        // The two time kinds share one message and differ only in the phrase naming the time.
        const std::string time = kind_ == Kind::reloadTimeNotFinite ? "reload time" : "time to empty";
        // OK is the only button text given; the second slot stays empty.
        return {"OK", std::nullopt, well + " has a " + time + " that is not a number of seconds.",
                "The stored settings of the well may be damaged. Enter its " + time +
                    " in the Solution Wells window before using the well."};
    }
    case Kind::wellWithoutPosition:
        break;
    }
    // Reached for wellWithoutPosition and for any kind the switch does not return for.
    return {
        "OK", std::nullopt, well + " has no position on its plate.",
        "Its row or column lies outside its plate. Choose one of the plate's rows and columns, or a custom "
        "position, in the Solution Wells window before using the well."};
}

} // namespace Dotfield
