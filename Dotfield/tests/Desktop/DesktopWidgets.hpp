#pragma once
// How the desktop check reads a program's widgets and writes them into its
// report (DesktopReport.hpp): record fields, names and titles as an
// operator reads them, the windows shown, what is in sight, and the fields
// the keyboard can change. Main thread.

#include <vector>

#include <QLatin1String>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

namespace Dotfield::DesktopCheck {

// One field of a record: no tabs or line ends inside, "-" for nothing.
QString field(QString text);
QString rectFields(const QRect& rect);
QString flag(bool value);
// A widget as the report names it: its object name (else its class), after
// its parent's; "-" for none.
QString widgetName(const QWidget* widget);
// An action's or a window's title as an operator reads it: no mnemonic, no
// shortcut text, no trailing ellipsis, no modified mark.
QString plainText(QString text);

// The top-level windows an operator sees: menus, tool tips and the desktop
// are not windows.
QList<QWidget*> shownWindows();
// A message box with at most one button only tells; any other dialog asks.
bool onlyTells(const QWidget* window);
// The report's kind of a shown window: main, question, alert or window.
QLatin1String windowKind(const QWidget* window, const QWidget* main);
// Whether the widget is the panel or lies in it.
bool holds(const QWidget* panel, const QWidget* widget);
// Shown and not wholly hidden behind a sibling (a panel tabbed behind another).
bool showing(const QWidget* widget);

// The fields the keyboard can change (line edits and spin boxes that are not
// read-only), with their texts.
struct FieldText {
    QPointer<QWidget> field;
    QString text;
};
QString fieldText(const QWidget* field);
std::vector<FieldText> editableFields();

} // namespace Dotfield::DesktopCheck
