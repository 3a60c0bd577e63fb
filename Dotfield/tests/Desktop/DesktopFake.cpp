// dotfield-desktop-fake: a tiny X client that stands in for the program, so
// that scripts/desktop-check.sh can show the check tells a sound desktop
// from an unsettled one and from a keyboard taken, on a real X server.
//
// dotfield-desktop-fake still|moving|grabbing
//
// Every mode shows a main window titled "Dotfield (fake)" and, beside it, a
// window titled "Side" that refuses the keyboard. `moving` moves the side
// window every 0.2 s for ever; `grabbing` gives the side window the keyboard
// from 2 s to 3 s after the start, then gives it back to the main window.
// The windows' class is the program's ("Dotfield"). Runs until killed.

#include <cstdio>
#include <string>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Dotfield");
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "still" && mode != "moving" && mode != "grabbing") {
        std::fprintf(stderr, "usage: %s still|moving|grabbing\n", argv[0]);
        return 2;
    }
    QWidget main;
    main.setWindowTitle("Dotfield (fake)");
    main.setGeometry(40, 60, 400, 200);
    main.show();

    QWidget side;
    side.setWindowTitle("Side");
    side.setGeometry(600, 60, 200, 150);
    // Mapped without a user time and refusing the keyboard: no window
    // manager gives it the keyboard as it appears.
    side.setAttribute(Qt::WA_ShowWithoutActivating);
    side.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    QTimer::singleShot(500, &side, [&side] { side.show(); });

    QTimer moves;
    if (mode == "moving") {
        QObject::connect(&moves, &QTimer::timeout, &side, [&side] { side.move(side.x() == 600 ? 620 : 600, 60); });
        moves.start(200);
    } else if (mode == "grabbing") {
        QTimer::singleShot(2000, &side, [&side] {
            side.windowHandle()->setFlags(side.windowHandle()->flags() & ~Qt::WindowDoesNotAcceptFocus);
            side.activateWindow();
        });
        QTimer::singleShot(3000, &main, [&main] { main.activateWindow(); });
    }
    return QApplication::exec();
}
