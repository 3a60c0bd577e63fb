#pragma once
// The main window's messages that only tell (an alert with one button, the
// dispenser's state): each a line of text with a Dismiss button, the newest
// on top, in an area above the documents that is hidden while it is empty.
// A message shown for a while goes by itself; one shown until dismissed
// stays until the operator dismisses it. Its buttons never take the
// keyboard, so a key typed elsewhere does not dismiss a message. Main thread.

#include <chrono>

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace Dotfield {

class MessageArea final : public QWidget {
    Q_OBJECT

  public:
    explicit MessageArea(QWidget* parent = nullptr);

    // Zero: until the operator dismisses it.
    void add(const QString& message, std::chrono::milliseconds shownFor);
    // The messages shown, newest first.
    QStringList messages() const;

  private:
    void removeRow(QWidget* row);

    QVBoxLayout* rows_ = nullptr;
};

} // namespace Dotfield
