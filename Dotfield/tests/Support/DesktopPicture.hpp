#pragma once
// A picture of the desktop as the windows stand on it, for the window tests
// that check where windows open: each window's frame (its title bar and
// borders, with its title or object name) and its grabbed contents at their
// places on the screen, later windows over earlier ones. The offscreen
// platform draws no desktop of its own.

#include <algorithm>

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace Dotfield::Testing {

inline QImage desktopPicture(const QRect& screen, const QList<QWidget*>& windows) {
    QImage picture(screen.size(), QImage::Format_RGB32);
    picture.fill(QColor(46, 64, 83));
    QPainter painter(&picture);
    painter.translate(-screen.topLeft());
    for (QWidget* window : windows) {
        const QRect frame = window->frameGeometry();
        const QRect inside = window->geometry();
        painter.fillRect(frame, QColor(214, 214, 214));
        painter.drawPixmap(inside.topLeft(), window->grab());
        painter.setPen(Qt::black);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        const QString title = window->windowTitle().isEmpty() ? window->objectName() : window->windowTitle();
        const QRect titleBar(frame.left() + 6, frame.top(), frame.width() - 12,
                             std::max(inside.top() - frame.top(), painter.fontMetrics().height()));
        painter.drawText(titleBar, Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    return picture;
}

} // namespace Dotfield::Testing
