/*
 * Drives the program through one WindowOpener, which is owned by the application object and does
 * one step on each 50 ms timer tick. Each tick first refreshes the per-window records and counts
 * how many ticks they stayed unchanged, then dismisses any shown alert. After that it moves
 * through the phases in order: wait for readiness, trigger one menu entry per tick, float one
 * panel, wait for the windows to settle, and write the report. The windows_ map and the lines_
 * list hold the report's state; finish writes them out together.
 */
#include "Dotfield/tests/Harness/OpenEveryWindow.hpp"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QList>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include "Dotfield/tests/Harness/ProgramDocuments.hpp"
#include "Dotfield/tests/Harness/ProgramMainWindow.hpp"
#include "Dotfield/tests/Support/DesktopPicture.hpp"

namespace Dotfield::Harness {

namespace {

// The bound only keeps a device that never reports from holding the run
// forever (a loaded machine under the sanitizers is slow to bring it up).
constexpr qint64 longestReportWaitMilliseconds = 120000;
// With the two-minute bound, the settling wait gives up after 120000 / 50 = 2400 ticks.
constexpr int tickMilliseconds = 50;

QString fields(const QStringList& values) {
    return values.join(QLatin1Char('\t'));
}

QString number(int value) {
    return QString::number(value);
}

// This is the key of windows_, so two shown windows with the same name keep only one record.
QString windowName(const QWidget& window) {
    return window.objectName().isEmpty() ? window.windowTitle() : window.objectName();
}

// The menu entries that open windows, in the menu's order, then Preferences.
QList<QAction*> windowEntries(const MainWindow& main) {
    QList<QAction*> entries;
    // The menus are found by object name; a menu that is not found adds no entries. Separators and
    // entries that open submenus are left out.
    for (const char* menuName : {"windowsMenu", "editMenu"}) {
        if (const auto* menu = main.menuBar()->findChild<QMenu*>(menuName)) {
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator() && action->menu() == nullptr) {
                    entries.append(action);
                }
            }
        }
    }
    return entries;
}

QString windowRecord(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QSize layoutMinimum = window.layout() != nullptr ? window.layout()->totalMinimumSize() : QSize(0, 0);
    return fields({"window", windowName(window), number(frame.x()), number(frame.y()), number(frame.width()),
                   number(frame.height()), number(window.width()), number(window.height()),
                   number(layoutMinimum.width()), number(layoutMinimum.height()), number(window.minimumWidth()),
                   number(window.minimumHeight())});
}

// How a push button of the main window shows its text.
QString buttonRecord(const QPushButton& button, const QWidget& main) {
    // The option is filled as the button fills it for painting, so the style's contents rectangle
    // is the room actually left for the text.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    // The button's rectangle is taken in the main window's coordinates, so the check passes only
    // if the whole button lies within the main window.
    const QRect inMain(button.mapTo(&main, QPoint(0, 0)), button.size());
    return fields({"button", button.objectName(), number(button.fontMetrics().horizontalAdvance(button.text())),
                   number(contents.width()), main.rect().contains(inMain) ? "1" : "0"});
}

class WindowOpener : public QObject {
  public:
    // Parenting to the application object keeps the opener alive with no owner of its own; the
    // timer starts at once, and so does the two-minute clock.
    explicit WindowOpener(QString reportFile) : QObject(qApp), reportFile_(std::move(reportFile)) {
        elapsed_.start();
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(tickMilliseconds);
    }

  private:
    void tick() {
        recordWindows();
        // Windows still being laid out or placed change between turns of the
        // event loop; the report is taken once they stood still for two.
        stillTicks_ = windows_ == previousWindows_ ? stillTicks_ + 1 : 0;
        previousWindows_ = windows_;
        // This returns after at most one dismissed alert, so several alerts take one tick each.
        if (dismissAlert() || opening_) {
            // An alert's own event loop runs while the entry that showed it waits.
            return;
        }
        MainWindow* main = programMainWindow();
        if (!started_) {
            const bool ready = main != nullptr && main->everyDeviceReported() &&
                               (!documentsNamedOnCommandLine() || shownDocumentView() != nullptr);
            // The wait is counted from construction, not from the first tick.
            if (!ready && elapsed_.elapsed() < longestReportWaitMilliseconds) {
                return;
            }
            if (!ready) {
                lines_.append(fields({"timeout", "the devices did not report"}));
                finish(1);
                return;
            }
            started_ = true;
            // The entries are read once here, so entries added to the menus later are never
            // opened.
            entries_ = windowEntries(*main);
            return;
        }
        if (next_ < entries_.size()) {
            // next_ advances for disabled entries too, so each entry, opened or skipped, takes one
            // tick.
            QAction* entry = entries_[next_++];
            const QString name = entry->objectName();
            if (!entry->isEnabled()) {
                lines_.append(fields({"skipped", name}));
                return;
            }
            lines_.append(fields({"opened", name}));
            // Outside this timer's turn: an alert's event loop turns it again.
            opening_ = true;
            // The QPointer makes the deferred call do nothing if the action was deleted before it
            // ran. opening_ is cleared only after trigger() returns, so ticks run inside an
            // alert's nested loop dismiss it but open nothing further.
            QTimer::singleShot(0, this, [this, entry = QPointer<QAction>(entry)] {
                if (entry) {
                    entry->trigger();
                }
                opening_ = false;
            });
            return;
        }
        if (!floated_) {
            floated_ = true;
            floatOnePanel(*main);
            return;
        }
        // The report waits until the window records stood unchanged for two ticks. If that never
        // happens, the 2400-tick bound ends the wait, and status 0 is still reported.
        if (stillTicks_ < 2 && ++settlingTicks_ < longestReportWaitMilliseconds / tickMilliseconds) {
            return;
        }
        finish(0);
    }

    void recordWindows() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Only visible top-level plain windows are recorded; a window later hidden keeps its
            // last record.
            if (window->isVisible() && window->windowType() == Qt::Window) {
                windows_[windowName(*window)] = windowRecord(*window);
            }
        }
    }

    // The Topography Map's panel out of the main window, into the bottom
    // right corner of the screen.
    void floatOnePanel(MainWindow& main) {
        auto* panel = main.findChild<QDockWidget*>("TopographyMappingWindowControllerPanel");
        if (panel == nullptr || main.screen() == nullptr) {
            return;
        }
        panel->setFloating(true);
        const QRect area = main.screen()->availableGeometry();
        const QSize size = panel->size().boundedTo(area.size() / 2);
        // bottomRight() is inclusive, hence the +1. For example, area 0,0 1920x1080 and size
        // 400x300 give a top-left corner of 1520,780, so the panel ends exactly at the area's
        // edge.
        panel->setGeometry(QRect(area.bottomRight() - QPoint(size.width(), size.height()) + QPoint(1, 1), size));
        // The geometry is read back, so the report holds where the panel actually stands rather
        // than what was asked for.
        const QRect frame = panel->geometry();
        lines_.append(fields({"floated", panel->objectName(), number(frame.x()), number(frame.y()),
                              number(frame.width()), number(frame.height())}));
    }

    bool dismissAlert() {
        // Asked inside the main window or in a box of its own.
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
                lines_.append(fields({"alert", box->text()}));
                const QList<QAbstractButton*> buttons = box->buttons();
                if (!buttons.isEmpty()) {
                    buttons.last()->click();
                } else {
                    box->reject();
                }
                return true;
            }
        }
        return false;
    }

    // The report's order is: the screen, the open panels, the buttons, the window records sorted
    // by name, then the event lines in the order they happened.
    void finish(int status) {
        timer_.stop();
        recordWindows();
        QStringList report;
        QList<QWidget*> shown;
        if (MainWindow* main = programMainWindow()) {
            // With no screen the area is an empty rectangle, and the screen record reads 0 0 0 0.
            const QRect area = main->screen() != nullptr ? main->screen()->availableGeometry() : QRect();
            report.append(fields({"screen", number(area.x()), number(area.y()), number(area.width()),
                                  number(area.height())}));
            // The panels open as the program quits (and saves its layout),
            // tabbed behind another or not.
            for (const QDockWidget* panel : main->findChildren<QDockWidget*>()) {
                if (panel->toggleViewAction()->isChecked()) {
                    report.append(fields({"open", panel->objectName()}));
                }
            }
            for (const QPushButton* button : main->findChildren<QPushButton*>()) {
                if (button->isVisible() && !button->objectName().isEmpty()) {
                    report.append(buttonRecord(*button, *main));
                }
            }
            const QString stem =
                reportFile_.endsWith(".txt", Qt::CaseInsensitive) ? reportFile_.chopped(4) : reportFile_;
            main->grab().save(stem + ".png", "PNG");
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window != main && window->isVisible() && window->windowType() == Qt::Window) {
                    shown.append(window);
                }
            }
            // The main window over the others, as the placement stacks it.
            shown.append(main);
            // The windows are passed in stacking order, with the last one on top, so the main
            // window is appended last.
            Testing::desktopPicture(area, shown).save(stem + "-desktop.png", "PNG");
        }
        report.append(windows_.values());
        report.append(lines_);
        QFile file(reportFile_);
        // If the file cannot be opened or nothing is written, the exit status becomes 1 whatever
        // status was passed in.
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             file.write((report.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) > 0;
        QApplication::exit(written ? status : 1);
    }

    QString reportFile_;
    QTimer timer_;
    QElapsedTimer elapsed_;
    bool started_ = false;
    bool opening_ = false;
    bool floated_ = false;
    // These are the snapshot of menu entries; next_ indexes the next one to take.
    QList<QAction*> entries_;
    qsizetype next_ = 0;
    // Each window as it last stood while shown, by name.
    QMap<QString, QString> windows_;
    QMap<QString, QString> previousWindows_;
    // This counts consecutive ticks with windows_ equal to previousWindows_.
    int stillTicks_ = 0;
    qint64 settlingTicks_ = 0;
    QStringList lines_;
};

} // namespace

void openEveryWindowAndQuit(const QString& reportFile) {
    // The opener is owned by the application object; each call starts another, independent opener.
    new WindowOpener(reportFile);
}

} // namespace Dotfield::Harness
