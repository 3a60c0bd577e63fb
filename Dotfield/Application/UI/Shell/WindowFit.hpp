#pragma once
// Keeps the main window's least size within the room its screen gives it,
// whatever the font, its size or the screen's scale. Each time the window's
// layout changes (a panel shown or moved, a font or style changed) or the
// window moves to another screen, panels stacked in a column give up height
// by becoming tabs of the group above them, the bottom group first, until the
// window's least size fits; the manual controls' panel keeps its size and is
// never made a tab. Where that is not enough the documents give up height,
// down to a floor. The window's least size is then set to what its layout
// needs, bounded by the room, so that it never asks a window manager or a
// compositor for more than the screen holds: under Wayland a maximised
// window that asks for more breaks the protocol, and the program is ended.
//
// The room is the screen's available area less what the platform does not
// report there: the window's frame (measured once the window has one, else
// a title bar and borders assumed) and, under Wayland, a desktop's panels,
// which a compositor keeps out of a maximised window but never tells its
// clients about. Main thread.

#include <QObject>
#include <QPointer>
#include <QSize>

class QDockWidget;
class QMainWindow;
class QWidget;

namespace Dotfield {

class PanelDocks;

class WindowFit final : public QObject {
    Q_OBJECT

  public:
    // `documents` is the widget of the main area that may give up height;
    // its least size when there is room is `documentsLeast`.
    WindowFit(QMainWindow& window, PanelDocks& panels, QWidget& documents, QSize documentsLeast);

    // The room the window's screen gives the window, frame included.
    QSize room() const;
    // Fits the window's least size to the room now.
    void fit();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Makes the bottom group of panels of a column tabs of the group above
    // it; false when no column holds two groups that may be merged.
    bool mergeOneGroup();
    // Whether the panels at a side, rather than the documents' column, set
    // the window's least height.
    bool panelsSetTheHeight() const;
    QSize layoutLeast() const;

    QMainWindow& window_;
    PanelDocks& panels_;
    QPointer<QWidget> documents_;
    QSize documentsLeast_;
    bool fitting_ = false;
    bool fitLater_ = false;
};

} // namespace Dotfield
