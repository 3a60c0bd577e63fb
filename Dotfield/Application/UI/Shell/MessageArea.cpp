/*
 * Shows passing messages as rows in a scroll area that grows only to a few lines of height. Each
 * add() builds a row with a selectable label and a Dismiss button, puts it on top and shows the
 * area. removeRow(), reached from Dismiss or from the row's timer, takes the row out and hides the
 * area once only the trailing stretch remains. messages() reads the rows' labels back by their
 * object name.
 */
#include "Dotfield/Application/UI/Shell/MessageArea.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace Dotfield {

namespace {

// The area grows to this many lines of text and scrolls beyond them, so a
// burst of messages never pushes the documents out of the window.
constexpr int visibleLines = 4;

} // namespace

MessageArea::MessageArea(QWidget* parent) : QWidget(parent) {
    setObjectName("messageArea");
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* list = new QWidget(scroll);
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(2);
    // The stretch stays last, below every row, so the rows pack at the top; removeRow() and
    // messages() both allow for it.
    rows_->addStretch(1);
    scroll->setWidget(list);
    // Each line counts its spacing plus 14 pixels: a line spacing of 16 caps the area at 4 × 30 =
    // 120 pixels.
    scroll->setMaximumHeight(visibleLines * (fontMetrics().lineSpacing() + 14));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    hide();
}

void MessageArea::add(const QString& message, std::chrono::milliseconds shownFor) {
    auto* row = new QFrame;
    row->setObjectName("message");
    row->setFrameShape(QFrame::StyledPanel);
    row->setStyleSheet("QFrame#message { background: #fff4cc; color: black; }");
    auto* text = new QLabel(message, row);
    text->setObjectName("messageText");
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* dismiss = new QPushButton("Dismiss", row);
    dismiss->setObjectName("dismissMessage");
    dismiss->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(text, 1);
    layout->addWidget(dismiss, 0, Qt::AlignTop);
    connect(dismiss, &QPushButton::clicked, this, [this, row] { removeRow(row); });
    // Zero or less sets no timer. The row is the timer's context, so Qt drops the call once the
    // row is deleted.
    if (shownFor.count() > 0) {
        QTimer::singleShot(shownFor, row, [this, row] { removeRow(row); });
    }
    // Index 0 puts the newest message on top, above the stretch.
    rows_->insertWidget(0, row);
    show();
}

QStringList MessageArea::messages() const {
    QStringList shown;
    for (int i = 0; i < rows_->count(); ++i) {
        // The stretch item has no widget and is skipped.
        if (QWidget* row = rows_->itemAt(i)->widget()) {
            shown.append(row->findChild<QLabel*>("messageText")->text());
        }
    }
    return shown;
}

void MessageArea::removeRow(QWidget* row) {
    rows_->removeWidget(row);
    row->deleteLater();
    // The stretch is left.
    setVisible(rows_->count() > 1);
}

} // namespace Dotfield
