/*
 * Builds the tab-separated records of one phase and saves its picture. phaseRecords writes, in
 * order, a phase line, the available area of the main window's screen, one line per shown window
 * with its kind, a name and its frame, the main window's inside size, and then Abort's records
 * from abortRecords.
 */
#include "Dotfield/tests/Desktop/DesktopPhase.hpp"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QRegion>
#include <QScreen>

#include "Dotfield/tests/Desktop/DesktopReport.hpp"
#include "Dotfield/tests/Desktop/DesktopWidgets.hpp"

namespace Dotfield::DesktopCheck {

namespace {

QString joined(const QStringList& fields) {
    return fields.join(QLatin1Char('\t'));
}

// Without a child named "abortButton" only a single abort record is written, with the shown flag
// false and two empty rectangles.
void abortRecords(QMainWindow& main, QStringList& records) {
    const auto* abort = main.findChild<QAbstractButton*>(QStringLiteral("abortButton"));
    if (abort == nullptr) {
        records.append(joined({Record::abort, flag(false), rectFields(QRect()), rectFields(QRect())}));
        return;
    }
    // visibleRegion and childAt use different coordinates, so Abort's place is taken once in the
    // main window's coordinates and reused for both.
    const QRect inMain(abort->mapTo(&main, QPoint()), abort->size());
    records.append(joined({Record::abort, flag(abort->isVisible()), rectFields(inMain),
                           rectFields(QRect(abort->mapToGlobal(QPoint()), abort->size()))}));
    // The region is in Abort's own coordinates and is shifted by inMain's top-left to land in the
    // main window's.
    for (const QRect& piece : abort->visibleRegion()) {
        records.append(joined({Record::abortRegion, rectFields(piece.translated(inMain.topLeft()))}));
    }
    // Nine samples sit at 1/6, 3/6 and 5/6 of each side, so none lies on an edge: for Abort at x
    // 100 and width 60, the columns are x 110, 130 and 150.
    for (const int column : {1, 3, 5}) {
        for (const int row : {1, 3, 5}) {
            const QPoint point(inMain.x() + inMain.width() * column / 6, inMain.y() + inMain.height() * row / 6);
            const QWidget* hit = main.childAt(point);
            if (!holds(abort, hit)) {
                records.append(joined({Record::abortCovered, QString::number(point.x()),
                                       QString::number(point.y()), widgetName(hit)}));
            }
        }
    }
}

} // namespace

QStringList phaseRecords(QMainWindow& main, const QString& phase) {
    QStringList records{joined({Record::phase, phase})};
    const QScreen* screen = main.screen();
    // A window with no screen gets an empty rectangle, so the record keeps its field count.
    records.append(joined({Record::screen, rectFields(screen != nullptr ? screen->availableGeometry() : QRect())}));
    for (const QWidget* window : shownWindows()) {
        const QString title = plainText(window->windowTitle());
        // A window with an empty title is named by widgetName instead.
        records.append(joined({Record::window, windowKind(window, &main),
                               title.isEmpty() ? widgetName(window) : field(title),
                               rectFields(window->frameGeometry())}));
    }
    records.append(joined({Record::main, QString::number(main.width()), QString::number(main.height())}));
    abortRecords(main, records);
    return records;
}

bool savePicture(QMainWindow& main, const QString& file) {
    QPixmap picture;
    // grabWindow(0) asks for the whole screen and is skipped on Wayland; a null pixmap from it
    // also falls back to rendering the main window alone.
    if (QScreen* screen = main.screen(); screen != nullptr && QGuiApplication::platformName() != "wayland") {
        picture = screen->grabWindow(0);
    }
    if (picture.isNull()) {
        picture = main.grab();
    }
    return picture.save(file, "PNG");
}

} // namespace Dotfield::DesktopCheck
