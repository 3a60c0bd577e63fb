#pragma once
// The operator windows docked in the main window. A window shown for the
// first time is taken into a panel of its own (a dock widget named after the
// window, titled with its title, its contents in a scroll area so that a
// small screen scrolls the panel instead of growing the main window), placed
// where the saved layout had it, else at the right: the first panel alone,
// the second below it, later ones as tabs beside the latest while the tabs
// show their titles whole, else in a new row of tabs below it (where the
// side holds three titles a row; a narrower one, on a 1024-pixel screen,
// would need more rows than the screen's height holds, and narrows the tabs). The right side
// is widened, when a panel is placed there, to what the panel needs without
// a horizontal scroll bar. The operator
// may move, tab, float and close a panel; closing it closes its window (whose
// own close may refuse), and closing the window closes its panel. A panel
// shown again comes back where it was, in front of its tabs; a floated one
// whose saved place lies off the main window's screen comes back onto it. A window stays
// its controller's: the panel never deletes it. Main thread.

#include <map>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QDockWidget;
class QMainWindow;
class QWidget;

namespace Dotfield {

// The name of the panel that holds the window with this object name.
QString panelNameFor(const QString& windowName);

class PanelDocks final : public QObject {
    Q_OBJECT

  public:
    explicit PanelDocks(QMainWindow& window);

    // Shows the window's panel (made the first time) in front of its tabs.
    void show(QWidget& window);
    // Docks the window in a panel that the operator cannot close (the manual
    // controls, their saved positions), in the area given unless the saved
    // layout had it elsewhere, and shows it. A whole window's panel is never
    // smaller than the window needs; another scrolls, as the closable ones do.
    enum class Size { whole, scrolled };
    void showFixed(QWidget& window, Qt::DockWidgetArea area, Size size);
    // Shows the panel and gives it the keyboard.
    void focus(QWidget& window);
    // While one lives, a panel shown takes the keyboard (the operator asked
    // for it from a menu).
    class FocusShown {
      public:
        explicit FocusShown(PanelDocks& docks) : docks_(docks) { ++docks_.focusShown_; }
        ~FocusShown() { --docks_.focusShown_; }
        FocusShown(const FocusShown&) = delete;
        FocusShown& operator=(const FocusShown&) = delete;

      private:
        PanelDocks& docks_;
    };
    // Closes the panel that has the keyboard; false when none has it.
    bool closePanelWithKeyboard();

    // Hands every window back to its owner, unparented, but the fixed ones,
    // which the main window owns: the main window is going.
    void releaseWindows();

    QDockWidget* dockFor(const QWidget& window) const;
    // Whether the panel keeps its window whole (the manual controls): it
    // never becomes a tab of another.
    bool keepsItsSize(const QDockWidget& dock) const { return whole_.contains(&dock); }
    QList<QDockWidget*> docks() const;

    // The panels, by name, to keep in front of their tabs as the operator
    // left them: a panel the program shows by itself comes behind them,
    // until the operator chooses a panel (a Windows entry) or this is called
    // again (with none once the operator acts in the window, PanelTabs.hpp).
    void keepInFront(const QStringList& panelNames) { keptInFront_ = panelNames; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QDockWidget& dock(QWidget& window, bool closable, Qt::DockWidgetArea area = Qt::RightDockWidgetArea,
                      Size size = Size::scrolled);
    void place(QDockWidget& dock);
    void keepOnScreen(QDockWidget& dock) const;
    // Whether the tabs of `beside`, with one more for `added`, show their
    // titles whole in the width of the right side.
    bool tabsHoldTheirTitles(QDockWidget& beside, const QDockWidget& added) const;
    // Whether the right side is wide enough for rows of tabs.
    bool rowsOfTabsFit() const;
    void widenTheRightFor(QDockWidget& dock);
    void showDock(QDockWidget& dock);
    void keepWhole(QDockWidget& dock);
    void keepFrontsInFront(QDockWidget& shown);

    QMainWindow& window_;
    std::map<const QWidget*, QPointer<QDockWidget>> docks_;
    // In the order they were made.
    QList<QPointer<QDockWidget>> made_;
    QPointer<QDockWidget> first_;
    QList<const QDockWidget*> whole_;
    // The width the panels placed at the right need so far.
    int rightWidth_ = 0;
    // Set while a window is taken into its panel: its hiding then is the move.
    bool adopting_ = false;
    int focusShown_ = 0;
    QStringList keptInFront_;
};

} // namespace Dotfield
