// dotfield-desktop-fake: a tiny stand-in for the program, observed as the
// program is (DesktopObserver.hpp), so that scripts/desktop-check.sh shows on
// a real desktop that the judgement passes a sound window and fails each
// fault it is there to catch.
//
// dotfield-desktop-fake sound|covered|second-window|keyboard-taken REPORT PREFIX
//
// Every mode shows one main window: Abort (shortcut Esc) and Print in its
// centre, a docked panel "Panel" with a field whose Enter stores its text as
// a setting, and a Windows menu whose entry shows the panel and puts the
// keyboard in its field. Print starts a print that runs until Abort.
// `covered` lays a frame over Abort, `second-window` opens a second
// top-level window, `keyboard-taken` starts with the keyboard in the field.

#include <cstdio>
#include <map>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "Dotfield/tests/Desktop/DesktopObserver.hpp"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode != "sound" && mode != "covered" && mode != "second-window" && mode != "keyboard-taken") {
        std::fprintf(stderr, "usage: %s sound|covered|second-window|keyboard-taken REPORT PREFIX\n", argv[0]);
        return 2;
    }
    QMainWindow main;
    main.setWindowTitle("Dotfield (stand-in)");
    auto* centre = new QWidget;
    auto* layout = new QVBoxLayout(centre);
    auto* print = new QPushButton("Print");
    auto* abort = new QPushButton("Abort (Esc)");
    abort->setObjectName("abortButton");
    abort->setShortcut(QKeySequence(Qt::Key_Escape));
    layout->addWidget(print);
    layout->addWidget(abort);
    main.setCentralWidget(centre);

    auto* dock = new QDockWidget("Panel", &main);
    auto* field = new QLineEdit;
    field->setObjectName("panelField");
    dock->setWidget(field);
    main.addDockWidget(Qt::RightDockWidgetArea, dock);
    QAction* entry = main.menuBar()->addMenu("Windows")->addAction("Panel");
    QObject::connect(entry, &QAction::triggered, dock, [dock, field] {
        dock->show();
        dock->raise();
        field->setFocus(Qt::OtherFocusReason);
    });

    std::map<std::string, std::string> settings{{"field", ""}};
    QObject::connect(field, &QLineEdit::returnPressed, field,
                     [&settings, field] { settings["field"] = field->text().toStdString(); });
    bool printing = false;
    QObject::connect(print, &QPushButton::clicked, print, [&printing] { printing = true; });
    QObject::connect(abort, &QPushButton::clicked, abort, [&printing] { printing = false; });

    QWidget second;
    main.resize(480, 320);
    main.show();
    if (mode == "covered") {
        auto* cover = new QFrame(centre);
        cover->setFrameShape(QFrame::Box);
        cover->setAutoFillBackground(true);
        cover->setGeometry(0, 0, 480, 320);
        cover->show();
        cover->raise();
    } else if (mode == "second-window") {
        second.setWindowTitle("Second");
        // Closing the main window ends the run, as the program's does.
        second.setAttribute(Qt::WA_QuitOnClose, false);
        second.resize(200, 100);
        second.show();
    } else if (mode == "keyboard-taken") {
        field->setFocus(Qt::OtherFocusReason);
    }

    Dotfield::DesktopCheck::Subject subject;
    subject.mainWindow = [&main] { return &main; };
    subject.ready = [] { return true; };
    subject.idle = [] { return true; };
    subject.printButton = [print] { return print; };
    subject.canPrint = [] { return true; };
    subject.printing = [&printing] { return printing; };
    subject.documents = [] { return QList<QWidget*>(); };
    subject.settings = [&settings] { return settings; };
    Dotfield::DesktopCheck::observeDesktop(subject, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    return QApplication::exec();
}
