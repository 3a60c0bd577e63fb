/*
 * Turns Qt widgets into the tab-separated text of the desktop check's report and picks out what
 * that report covers. The value formatters keep each field on one line and in its own column. The
 * name helpers give the strings a record uses for widgets and titles. The window and widget tests
 * read Qt's top-level list and widget tree at the moment of the call, and no function keeps state
 * between calls.
 */
#include "Dotfield/tests/Desktop/DesktopWidgets.hpp"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include "Dotfield/tests/Desktop/DesktopReport.hpp"

namespace Dotfield::DesktopCheck {

QString field(QString text) {
    // Records are tab-separated lines, as rectFields shows, so a stray tab or line end would shift
    // columns or split a record; an empty value still fills its column.
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString rectFields(const QRect& rect) {
    return QStringList{QString::number(rect.x()), QString::number(rect.y()), QString::number(rect.width()),
                       QString::number(rect.height())}
        .join(QLatin1Char('\t'));
}

QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString widgetName(const QWidget* widget) {
    if (widget == nullptr) {
        return QStringLiteral("-");
    }
    const auto own = [](const QObject* object) {
        return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                              : object->objectName();
    };
    // Only the direct parent is prefixed: an unnamed QLineEdit inside a widget named settings
    // gives settings/QLineEdit, whatever lies above settings.
    return widget->parent() != nullptr ? own(widget->parent()) + QLatin1Char('/') + own(widget) : own(widget);
}

QString plainText(QString text) {
    // Save &As... followed by a tab and Ctrl+S ends as Save As: the part after the tab goes, then
    // the ampersand, then the ellipsis once the text is trimmed.
    text = text.section(QLatin1Char('\t'), 0, 0);
    // A doubled ampersand is parked as a control character while the single mnemonic ampersands
    // are removed, then comes back as one literal ampersand, so Fish && Chips gives Fish & Chips.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1String("\x01"), QLatin1String("&"));
    text.remove(QLatin1String("[*]"));
    text = text.trimmed();
    for (const QString& ellipsis : {QStringLiteral("..."), QStringLiteral("\u2026")}) {
        if (text.endsWith(ellipsis)) {
            text.chop(ellipsis.size());
        }
    }
    return text.trimmed();
}

QList<QWidget*> shownWindows() {
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop) {
            windows.append(widget);
        }
    }
    return windows;
}

bool onlyTells(const QWidget* window) {
    const auto* box = qobject_cast<const QMessageBox*>(window);
    return box != nullptr && box->buttons().size() <= 1;
}

QLatin1String windowKind(const QWidget* window, const QWidget* main) {
    if (window == main) {
        return Record::mainKind;
    }
    if (onlyTells(window)) {
        return Record::alertKind;
    }
    // QMessageBox derives from QDialog, so a box with two or more buttons falls through to the
    // question kind. The main window is tested first and keeps its kind whatever its class.
    return qobject_cast<const QDialog*>(window) != nullptr ? Record::questionKind : Record::windowKind;
}

bool holds(const QWidget* panel, const QWidget* widget) {
    return panel != nullptr && widget != nullptr && (panel == widget || panel->isAncestorOf(widget));
}

bool showing(const QWidget* widget) {
    return widget != nullptr && widget->isVisible() && !widget->visibleRegion().isEmpty();
}

QString fieldText(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    return qobject_cast<const QAbstractSpinBox*>(widget)->text();
}

std::vector<FieldText> editableFields() {
    std::vector<FieldText> fields;
    for (QWidget* widget : QApplication::allWidgets()) {
        const auto* edit = qobject_cast<QLineEdit*>(widget);
        const auto* spin = qobject_cast<QAbstractSpinBox*>(widget);
        // A spin box's own line edit is read through the spin box.
        const bool inSpinBox = edit != nullptr && qobject_cast<QAbstractSpinBox*>(widget->parent()) != nullptr;
        if ((edit != nullptr && !edit->isReadOnly() && !inSpinBox) || (spin != nullptr && !spin->isReadOnly())) {
            fields.push_back({widget, fieldText(widget)});
        }
    }
    return fields;
}

} // namespace Dotfield::DesktopCheck
