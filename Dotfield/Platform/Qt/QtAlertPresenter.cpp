#include "Dotfield/Platform/Qt/QtAlertPresenter.hpp"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "Dotfield/Platform/Log.hpp"
#include "Dotfield/Platform/Qt/QuestionSheet.hpp"
#include "Dotfield/Platform/Qt/WindowPresenter.hpp"

namespace Dotfield {

namespace {

QMessageBox::Icon messageBoxIcon(AlertStyle style) {
    switch (style) {
    case AlertStyle::warning:
        return QMessageBox::Warning;
    case AlertStyle::informational:
        return QMessageBox::Information;
    case AlertStyle::critical:
        break;
    }
    return QMessageBox::Critical;
}

} // namespace

AlertResponse QtAlertPresenter::runModalAlert(const ErrorAlertContent& content) {
    // The log says what the operator was told or is asked (the run waits
    // for the answer to a question).
    writeLogLine("Alert: " + content.messageText);
    if (sheet_ && !content.alternateButtonTitle && currentWindowPresenter()) {
        QString message = QString::fromStdString(content.messageText);
        if (!content.informativeText.empty()) {
            message += QStringLiteral("\n") + QString::fromStdString(content.informativeText);
        }
        tellOperator(message);
        return AlertResponse::defaultButton;
    }
    QMessageBox box;
    box.setIcon(messageBoxIcon(content.style));
    box.setText(QString::fromStdString(content.messageText));
    box.setInformativeText(QString::fromStdString(content.informativeText));
    QPushButton* defaultButton =
        box.addButton(QString::fromStdString(content.defaultButtonTitle), QMessageBox::AcceptRole);
    // Enter and Escape give a question's safe answer, its second button; a
    // notice's one button is both.
    QPushButton* safeButton = defaultButton;
    if (content.alternateButtonTitle) {
        safeButton = box.addButton(QString::fromStdString(*content.alternateButtonTitle), QMessageBox::RejectRole);
    }
    box.setEscapeButton(safeButton);
    box.setDefaultButton(safeButton);
    if (sheet_) {
        sheet_->ask(box);
    } else {
        box.exec();
    }
    return box.clickedButton() == defaultButton ? AlertResponse::defaultButton
                                                : AlertResponse::alternateButton;
}

} // namespace Dotfield
