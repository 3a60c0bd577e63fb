#include "Dotfield/tests/Desktop/DesktopObserver.hpp"

#include <array>
#include <iostream>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "Dotfield/tests/Desktop/DesktopPhase.hpp"
#include "Dotfield/tests/Desktop/DesktopReport.hpp"
#include "Dotfield/tests/Desktop/DesktopWidgets.hpp"

namespace Dotfield::DesktopCheck {

namespace {

constexpr int tickMilliseconds = 50;
// The bounds only keep a step that never comes about from holding the run
// for ever; a loaded machine takes a while to bring the instrument up.
constexpr qint64 startWaitMilliseconds = 120000;
constexpr qint64 stepWaitMilliseconds = 60000;
constexpr qint64 activationWaitMilliseconds = 5000;
constexpr qint64 entryPatienceMilliseconds = 5000;
constexpr qint64 stopWaitMilliseconds = 10000;
constexpr int stillTicksToSettle = 2;

// The keys an operator types by mistake into whatever holds the keyboard: a
// number with Enter twice (what sets a limit in a field that has the
// keyboard), a sign, a decimal point and a letter. Not the keys that move the
// keyboard on (Tab, the arrows), which a push button also takes.
constexpr std::array strayKeys{Qt::Key_7,     Qt::Key_3,      Qt::Key_Return, Qt::Key_9,
                               Qt::Key_Return, Qt::Key_Minus, Qt::Key_Period, Qt::Key_A};

class Observer : public QObject {
  public:
    Observer(Subject subject, QString reportFile, QString picturePrefix)
        : QObject(qApp), subject_(std::move(subject)), reportFile_(std::move(reportFile)),
          picturePrefix_(std::move(picturePrefix)) {
        record({Record::platform, QGuiApplication::platformName()});
        planRun();
        steps_.swap(planned_);
        stepTime_.start();
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(tickMilliseconds);
    }

  private:
    // A step runs on each tick until it returns true.
    struct Step {
        QString what;
        qint64 limitMilliseconds;
        std::function<bool()> run;
    };

    void planRun() {
        waitFor("the program to start up", startWaitMilliseconds, [this] { return subject_.ready(); });
        act([this] {
            observe(Record::start);
            outsideTick([this] { typeStrayKeys(); });
        });
        waitFor("the program's own start-up work to end", startWaitMilliseconds, [this] { return subject_.idle(); });
        act([this] { planWindowsMenu(); });
    }

    void planRestOfRun() {
        waitFor("the panels to settle", stepWaitMilliseconds, [] { return true; });
        act([this] { observe(Record::document); });
        waitFor("the document to be able to print", stepWaitMilliseconds, [this] {
            const QAbstractButton* print = subject_.printButton();
            return print != nullptr && print->isEnabled() && subject_.canPrint();
        });
        act([this] {
            QPointer<QAbstractButton> print = subject_.printButton();
            outsideTick([print] {
                // As a click with the pointer would, the keyboard goes to Print.
                if (print && (print->focusPolicy() & Qt::ClickFocus) != 0) {
                    print->setFocus(Qt::MouseFocusReason);
                }
                if (print) {
                    print->click();
                }
            });
        });
        waitFor("the print to start", stepWaitMilliseconds, [this] { return subject_.printing(); });
        act([this] {
            observe(Record::printing);
            outsideTick([this] { typeStrayKeys(); });
        });
        act([this] { clickInPanel(); });
        // The click makes the panel's window the active one, as the window
        // manager tells it; where it never does, the keys go all the same.
        planned_.push_back({QStringLiteral("the panel's window to take the keyboard"), stepWaitMilliseconds, [this] {
                                return panelClicked_ == nullptr || panelClicked_->isActiveWindow() ||
                                       stepTime_.elapsed() > activationWaitMilliseconds;
                            }});
        act([this] { outsideTick([this] { typeAbortShortcut(); }); });
        // A print that goes on past the bound is recorded as not stopped.
        waitFor("the print to stop on Abort's shortcut", stepWaitMilliseconds, [this] {
            if (abortShortcutRecord_ < 0) {
                return true;
            }
            if (subject_.printing()) {
                return stepTime_.elapsed() > stopWaitMilliseconds;
            }
            lines_[abortShortcutRecord_].chop(1);
            lines_[abortShortcutRecord_].append(flag(true));
            return true;
        });
    }

    // Each Windows menu entry opened; each docked panel then closed and
    // opened again from its entry.
    void planWindowsMenu() {
        for (QAction* entry : windowsMenuEntries()) {
            auto opening = std::make_shared<EntryOpening>();
            opening->action = entry;
            triggerAndRecord(opening, QStringLiteral("opened"));
            act([this, opening] {
                // Its question is asked again, to be answered with the other key.
                if (opening->asked) {
                    triggerAndRecord(opening, QStringLiteral("asked again"));
                    return;
                }
                // A panel whose question was declined may have closed already.
                auto* dock = qobject_cast<QDockWidget*>(opening->panel.data());
                if (dock != nullptr && !opening->asked) {
                    dock->close();
                    waitFor("a closed panel to settle", stepWaitMilliseconds, [] { return true; });
                    triggerAndRecord(opening, QStringLiteral("reopened"));
                }
            });
        }
        planRestOfRun();
    }

    // An entry triggered: what showed before, the questions answered before,
    // and the panel it showed.
    struct EntryOpening {
        QPointer<QAction> action;
        QList<QPointer<QWidget>> showingBefore;
        int questionsBefore = 0;
        QPointer<QWidget> panel;
        bool asked = false;
    };

    void triggerAndRecord(const std::shared_ptr<EntryOpening>& opening, const QString& when) {
        act([this, opening] {
            opening->showingBefore.clear();
            for (QWidget* panel : panels()) {
                if (showing(panel)) {
                    opening->showingBefore.append(panel);
                }
            }
            opening->questionsBefore = questionsAnswered_;
            outsideTick([action = opening->action] {
                if (action) {
                    action->trigger();
                }
            });
        });
        // The panel may come to the front and take the keyboard only once the
        // window manager has answered the program; it is given a while, and
        // recorded as soon as it shows with the keyboard (a panel the program
        // then closes by itself, as a calibration that ends does, showed).
        planned_.push_back({QStringLiteral("a panel to show"), stepWaitMilliseconds, [this, opening, when] {
                                const bool settled = stillTicks_ >= stillTicksToSettle;
                                if (!entryShown(*opening) &&
                                    !(settled && stepTime_.elapsed() > entryPatienceMilliseconds)) {
                                    return false;
                                }
                                recordEntry(*opening, when);
                                return true;
                            }});
    }

    QList<QAction*> windowsMenuEntries() const {
        QList<QAction*> entries;
        QMainWindow* main = subject_.mainWindow();
        for (QAction* top : main->menuBar()->actions()) {
            const QMenu* menu = top->menu();
            if (menu == nullptr || (menu->objectName() != QLatin1String("windowsMenu") &&
                                    plainText(menu->title()) != QLatin1String("Windows"))) {
                continue;
            }
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator() && action->menu() == nullptr && action->isVisible()) {
                    entries.append(action);
                }
            }
        }
        return entries;
    }

    // The docked panels and the documents.
    QList<QWidget*> panels() const {
        QList<QWidget*> panels;
        for (QDockWidget* dock : subject_.mainWindow()->findChildren<QDockWidget*>()) {
            panels.append(dock);
        }
        return panels + subject_.documents();
    }

    // The panel or document an entry showed: the one with its title (the one
    // in sight with the keyboard first, where several have it), else the one
    // that came into sight, else the one with the keyboard.
    QWidget* panelShown(const EntryOpening& opening, const QWidget* focus) const {
        const QString name = plainText(opening.action->text());
        const QList<QWidget*> all = panels();
        QWidget* titled = nullptr;
        int best = -1;
        for (QWidget* panel : all) {
            const int score = (showing(panel) ? 2 : 0) + (holds(panel, focus) ? 1 : 0);
            if (plainText(panel->windowTitle()) == name && score > best) {
                titled = panel;
                best = score;
            }
        }
        if (titled != nullptr) {
            return titled;
        }
        for (QWidget* panel : all) {
            if (showing(panel) && !opening.showingBefore.contains(panel)) {
                return panel;
            }
        }
        for (QWidget* panel : all) {
            if (holds(panel, focus)) {
                return panel;
            }
        }
        return nullptr;
    }

    // The panel an entry showed and where the keyboard is (while another
    // program holds the keyboard, where it goes once the operator comes back
    // to the panel's window).
    std::pair<QWidget*, QWidget*> entryPanelAndFocus(const EntryOpening& opening) const {
        QWidget* focus = QApplication::focusWidget();
        QWidget* panel = panelShown(opening, focus);
        if (focus == nullptr && panel != nullptr) {
            focus = panel->window()->focusWidget();
        }
        return {panel, focus};
    }

    bool entryShown(const EntryOpening& opening) const {
        if (opening.action == nullptr) {
            return true;
        }
        const auto [panel, focus] = entryPanelAndFocus(opening);
        return showing(panel) && holds(panel, focus);
    }

    void recordEntry(EntryOpening& opening, const QString& when) {
        if (opening.action == nullptr) {
            return;
        }
        const auto [panel, focus] = entryPanelAndFocus(opening);
        opening.panel = panel;
        opening.asked = questionsAnswered_ != opening.questionsBefore;
        record({Record::entry, field(plainText(opening.action->text())), when,
                panel != nullptr ? field(plainText(panel->windowTitle())) : QStringLiteral("-"),
                flag(showing(panel)), flag(holds(panel, focus)), widgetName(focus), flag(opening.asked)});
    }

    // Plans a step after the one that runs now (or first, before the run).
    void waitFor(const char* what, qint64 limit, std::function<bool()> condition) {
        planned_.push_back({QString::fromLatin1(what), limit,
                          [this, condition = std::move(condition)] { return stillTicks_ >= stillTicksToSettle && condition(); }});
    }

    void act(std::function<void()> action) {
        planned_.push_back({QStringLiteral("an action"), stepWaitMilliseconds, [action = std::move(action)] {
                              action();
                              return true;
                          }});
    }

    // Runs what may open a question (whose own event loop would hold this
    // timer's turn) after the turn, and waits for it to return.
    void outsideTick(std::function<void()> action) {
        busy_ = true;
        QTimer::singleShot(0, this, [this, action = std::move(action)] {
            action();
            busy_ = false;
            stillTicks_ = 0;
        });
    }

    void tick() {
        const QString now = fingerprint();
        stillTicks_ = now == fingerprint_ ? stillTicks_ + 1 : 0;
        fingerprint_ = now;
        if (answerDialogs() || busy_ || finished_ || subject_.mainWindow() == nullptr) {
            if (subject_.mainWindow() == nullptr && stepTime_.elapsed() > startWaitMilliseconds) {
                fail(QStringLiteral("the main window to show"));
            }
            return;
        }
        if (next_ >= steps_.size()) {
            finish(0);
            return;
        }
        const std::size_t current = next_;
        if (steps_[current].run()) {
            ++next_;
            steps_.insert(steps_.begin() + static_cast<std::ptrdiff_t>(next_), planned_.begin(), planned_.end());
            planned_.clear();
            stillTicks_ = 0;
            stepTime_.restart();
        } else if (stepTime_.elapsed() > steps_[current].limitMilliseconds) {
            fail(steps_[current].what);
        }
    }

    // What must stand still for the windows to be settled: every shown
    // window's frame and exposure, every docked panel, Abort and the keyboard.
    QString fingerprint() const {
        QString print;
        for (const QWidget* window : shownWindows()) {
            const QWindow* handle = window->windowHandle();
            print += widgetName(window) + rectFields(window->frameGeometry()) +
                     flag(handle != nullptr && handle->isExposed());
            for (const QDockWidget* dock : window->findChildren<QDockWidget*>()) {
                print += rectFields(dock->geometry()) + flag(dock->isVisible());
            }
            if (const auto* abort = window->findChild<QAbstractButton*>(QStringLiteral("abortButton"))) {
                print += rectFields(QRect(abort->mapTo(window, QPoint()), abort->size()));
            }
        }
        return print + widgetName(QApplication::focusWidget());
    }

    // Answers a question with its safe choice, closes an alert; true when it
    // found one. A question may stand in a window of its own or inside one.
    bool answerDialogs() {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible()) {
                continue;
            }
            const auto* box = qobject_cast<QMessageBox*>(dialog);
            const QString text = box != nullptr ? box->text() : QString();
            // A message that only tells may stand inside the main window.
            if (onlyTells(dialog) && dialog->isWindow()) {
                record({Record::alert, field(text)});
                dialog->reject();
                return true;
            }
            // Typed where the question holds the keyboard, as a stray key would be.
            const bool enter = questionsAsked_[text]++ % 2 == 0;
            const QString position = positionText();
            QWidget* keyboard = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
            QTest::keyClick(keyboard, enter ? Qt::Key_Return : Qt::Key_Escape);
            const bool answered = !dialog->isVisible();
            record({Record::question, field(dialog->windowTitle()), field(text),
                    enter ? QStringLiteral("Enter") : QStringLiteral("Escape"), flag(answered), field(position)});
            ++questionsAnswered_;
            if (!answered) {
                dialog->reject();
            }
            return true;
        }
        return false;
    }

    // Where the positioner stands, as the manual controls show it.
    QString positionText() const {
        QMainWindow* main = subject_.mainWindow();
        const auto* shown = main != nullptr ? main->findChild<QLabel*>(QStringLiteral("coordinateDisplay")) : nullptr;
        return shown != nullptr ? shown->text() : QStringLiteral("-");
    }

    void observe(QLatin1String phase) {
        QMainWindow& main = *subject_.mainWindow();
        lines_.append(phaseRecords(main, phase));
        record({Record::position, field(positionText())});
        const QString file = picturePrefix_ + QLatin1Char('-') + phase + QStringLiteral(".png");
        if (!savePicture(main, file)) {
            std::cerr << "desktop observer: could not save " << file.toStdString() << "\n";
        }
    }

    // Where the keyboard goes: the widget that has it, else the one the main
    // window gives it to when the operator comes back to it, else the main
    // window itself.
    QWidget* keyboardWidget() const {
        if (QWidget* focus = QApplication::focusWidget()) {
            return focus;
        }
        QMainWindow* main = subject_.mainWindow();
        return main->focusWidget() != nullptr ? main->focusWidget() : main;
    }

    void typeStrayKeys() {
        const std::vector<FieldText> fieldsBefore = editableFields();
        const std::map<std::string, std::string> settingsBefore = subject_.settings();
        record({Record::keys, widgetName(keyboardWidget())});
        // Each key goes straight to the widget, shortcuts first, with no turn
        // of the event loop between: what changes then, the keys changed (a
        // print under way changes fields of its own between turns).
        for (const Qt::Key key : strayKeys) {
            QTest::keyClick(keyboardWidget(), key);
        }
        for (const FieldText& before : fieldsBefore) {
            if (before.field && fieldText(before.field) != before.text) {
                record({Record::fieldChanged, widgetName(before.field), field(before.text),
                        field(fieldText(before.field))});
            }
        }
        const std::map<std::string, std::string> settingsAfter = subject_.settings();
        for (const auto& [key, value] : settingsAfter) {
            const auto before = settingsBefore.find(key);
            if (before == settingsBefore.end() || before->second != value) {
                record({Record::settingChanged, field(QString::fromStdString(key))});
            }
        }
        for (const auto& [key, value] : settingsBefore) {
            if (settingsAfter.count(key) == 0) {
                record({Record::settingChanged, field(QString::fromStdString(key))});
            }
        }
    }

    // Puts the keyboard in the first docked panel that takes it, as a click
    // in it would, and asks for its window to be the active one.
    void clickInPanel() {
        for (const QDockWidget* dock : subject_.mainWindow()->findChildren<QDockWidget*>()) {
            for (QWidget* widget : dock->findChildren<QWidget*>()) {
                if (panelClicked_ == nullptr && showing(widget) && widget->isEnabled() &&
                    (widget->focusPolicy() & Qt::ClickFocus) != 0) {
                    panelClicked_ = widget;
                }
            }
        }
        if (panelClicked_ != nullptr) {
            panelClicked_->setFocus(Qt::MouseFocusReason);
            panelClicked_->activateWindow();
        }
    }

    // Types Abort's shortcut to the clicked panel's window; the record's
    // last field says whether the print stopped.
    void typeAbortShortcut() {
        QMainWindow* main = subject_.mainWindow();
        QKeySequence shortcut;
        if (const auto* abort = main->findChild<QAbstractButton*>(QStringLiteral("abortButton"))) {
            shortcut = abort->shortcut();
        }
        // Else the action that presses it: titled or named after it.
        for (const QAction* action : main->findChildren<QAction*>()) {
            const bool abortAction = plainText(action->text()).compare(QLatin1String("Abort"), Qt::CaseInsensitive) == 0 ||
                                     action->objectName().contains(QLatin1String("abort"), Qt::CaseInsensitive);
            if (shortcut.isEmpty() && abortAction) {
                shortcut = action->shortcut();
            }
        }
        record({Record::abortShortcut, field(shortcut.toString(QKeySequence::PortableText)), widgetName(panelClicked_),
                flag(panelClicked_ != nullptr && panelClicked_->isActiveWindow()), flag(false)});
        QWindow* window = panelClicked_ != nullptr ? panelClicked_->window()->windowHandle() : nullptr;
        if (!shortcut.isEmpty() && window != nullptr) {
            abortShortcutRecord_ = lines_.size() - 1;
            QTest::keySequence(window, shortcut);
        }
    }

    void record(const QStringList& fields) {
        lines_.append(fields.join(QLatin1Char('\t')));
    }

    void fail(const QString& what) {
        record({Record::timeout, field(what)});
        std::cerr << "desktop observer: waited in vain for " << what.toStdString() << "\n";
        finish(1);
    }

    void finish(int status) {
        finished_ = true;
        if (status == 0) {
            record({Record::end});
        }
        QFile file(reportFile_);
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             file.write((lines_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) > 0;
        if (!written) {
            std::cerr << "desktop observer: could not write " << reportFile_.toStdString() << "\n";
        }
        if (!written || status != 0) {
            timer_.stop();
            QApplication::exit(written ? status : 1);
            return;
        }
        // Quits as the operator does, by closing the main window; where a
        // question keeps it open (it is declined), the run ends all the same.
        outsideTick([this] {
            QMainWindow* main = subject_.mainWindow();
            if (main == nullptr || !main->close()) {
                QApplication::exit(0);
            }
        });
    }

    Subject subject_;
    QString reportFile_;
    QString picturePrefix_;
    QTimer timer_;
    QElapsedTimer stepTime_;
    std::vector<Step> steps_;
    std::vector<Step> planned_;
    std::size_t next_ = 0;
    // The abort-shortcut record whose print is to stop, once the keys went.
    qsizetype abortShortcutRecord_ = -1;
    QPointer<QWidget> panelClicked_;
    int questionsAnswered_ = 0;
    // How often each question (by its text) was asked.
    std::map<QString, int> questionsAsked_;
    bool busy_ = false;
    // The report is written; only questions are still answered.
    bool finished_ = false;
    QString fingerprint_;
    int stillTicks_ = 0;
    QStringList lines_;
};

} // namespace

void observeDesktop(Subject subject, const QString& reportFile, const QString& picturePrefix) {
    new Observer(std::move(subject), reportFile, picturePrefix);
}

} // namespace Dotfield::DesktopCheck
