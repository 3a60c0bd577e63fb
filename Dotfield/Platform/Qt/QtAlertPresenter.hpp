#pragma once
// Shows alerts as Qt message boxes, critical or informational by their style.
// Once the program has its main window: an alert that only tells (one
// button) goes to the window's messages (tellOperator()) and is answered at
// once with its button, and a question is asked inside the main window
// (QuestionSheet.hpp), where Abort stays usable. Before that, and in tests
// that set no window, each is a modal message box of its own.

#include <memory>

#include "Dotfield/Platform/Alerts/AlertPresenter.hpp"

namespace Dotfield {

class QuestionSheet;

class QtAlertPresenter final : public AlertPresenter {
  public:
    AlertResponse runModalAlert(const ErrorAlertContent& content) override;

    // Where questions are asked from now on (none: modal boxes again).
    void setQuestionSheet(std::shared_ptr<QuestionSheet> sheet) { sheet_ = std::move(sheet); }

  private:
    std::shared_ptr<QuestionSheet> sheet_;
};

} // namespace Dotfield
