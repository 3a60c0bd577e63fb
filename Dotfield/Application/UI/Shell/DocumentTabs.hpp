#pragma once
// The open documents as tabs in the middle of the main window, each titled
// with its window's title and its contents in a scroll area (a small screen
// scrolls the document instead of growing the main window). A tab's close
// button closes its window, whose own close may ask (a print under way) or
// refuse; the tab goes when its window has closed. A window stays its
// owner's: the tab never deletes it. Main thread.

#include <QTabWidget>

namespace Dotfield {

class DocumentTabs final : public QTabWidget {
    Q_OBJECT

  public:
    explicit DocumentTabs(QWidget* parent = nullptr);

    // Shows the window in its tab (made the first time) and makes it current.
    void showDocument(QWidget& window);
    // The window in the current tab, if any.
    QWidget* currentDocument() const;
    QWidget* document(int index) const;
    // Hands every document's window back to its owner, unparented: the main
    // window is going.
    void releaseDocuments();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int tabOf(const QWidget& window) const;
    void removeDocument(QWidget& window);
};

} // namespace Dotfield
