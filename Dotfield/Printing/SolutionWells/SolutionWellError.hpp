#pragma once
// A solution well that a loading, emptying or rinsing sequence cannot use: a
// plate well whose row or column lies outside its plate has no place on the
// deck, and going there would send the dispenser to the end of its travel;
// a reload time or time to empty that is not a finite number of seconds
// (only damaged settings hold one: the window takes numbers) would hold the
// robot's queue for good. The sequence refuses the well, naming it, before
// anything moves.

#include <string>

#include "Dotfield/Instrument/Errors/PresentableError.hpp"

namespace Dotfield {

class SolutionWellError final : public PresentableError {
  public:
    enum class Kind { wellWithoutPosition, reloadTimeNotFinite, timeToEmptyNotFinite };

    static SolutionWellError wellWithoutPosition(std::string wellName);
    static SolutionWellError reloadTimeNotFinite(std::string wellName);
    static SolutionWellError timeToEmptyNotFinite(std::string wellName);

    Kind kind() const { return kind_; }
    const std::string& wellName() const { return wellName_; }

    int code() const override { return static_cast<int>(kind_); }
    std::string domain() const override;
    std::string caseDescription() const override;
    // "The solution well “name” has no position on its plate." (or "has a
    // reload time that is not a number of seconds.", "has a time to empty
    // that is not a number of seconds.") with OK alone.
    ErrorAlertContent presentableDescription() const override;

  private:
    SolutionWellError(Kind kind, std::string wellName) : kind_(kind), wellName_(std::move(wellName)) {}

    Kind kind_;
    std::string wellName_;
};

} // namespace Dotfield
