#pragma once
// Asks a question inside a window instead of in a window of its own: the
// message box is shown as a framed sheet centred over an area of the host
// window, with the keyboard on its Enter button, and run until answered.
// While it is up, input reaches only the newest question and the objects
// kept usable (the Abort button and its shortcut): clicks, keys, shortcuts
// and the window's close anywhere else wait, as behind a modal dialog (a
// click elsewhere leaves the keyboard with the question), so
// the operator can still stop a move but cannot start a second command
// before answering. Main thread.

#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QFrame;
class QMessageBox;
class QWidget;

namespace Dotfield {

class QuestionSheet final : public QObject {
  public:
    // `area`: where in the host the question goes, in the host's coordinates.
    QuestionSheet(QWidget& host, std::function<QRect()> area);
    ~QuestionSheet() override;

    // Input to the object or its children passes while a question is up.
    void keepUsable(QObject& object);
    // Shows the box over the host and returns once it is answered (or the
    // host has gone); a hidden host's question is a modal dialog of its own.
    // The box is the caller's; it is handed back unparented.
    void ask(QMessageBox& box);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool usable(const QObject* object) const;
    // The keyboard to the question's Enter button.
    static void focusAnswer(QFrame& sheet);
    void centre(QFrame& sheet) const;

    QPointer<QWidget> host_;
    std::function<QRect()> area_;
    QList<QPointer<QObject>> usable_;
    // The sheets up, the newest last.
    QList<QPointer<QFrame>> sheets_;
};

} // namespace Dotfield
