#pragma once
// The title of the panel that docks a window: the window's own title, unless
// the window names another for its panel. A window whose title follows what
// it shows (the preferences' current page) names its panel as its menu entry
// does, so the panel's title, its tab and the entry agree. Main thread.

#include <QString>

class QWidget;

namespace Dotfield {

void setPanelTitle(QWidget& window, const QString& title);
QString panelTitleOf(const QWidget& window);

} // namespace Dotfield
