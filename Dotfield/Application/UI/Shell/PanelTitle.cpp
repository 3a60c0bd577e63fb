/*
 * Stores a window's panel title as a dynamic property on the window, which panelTitleOf prefers
 * over its title.
 */
#include "Dotfield/Application/UI/Shell/PanelTitle.hpp"

#include <QVariant>
#include <QWidget>

namespace Dotfield {

namespace {

constexpr const char* panelTitleProperty = "dotfieldPanelTitle";

} // namespace

void setPanelTitle(QWidget& window, const QString& title) {
    window.setProperty(panelTitleProperty, title);
}

QString panelTitleOf(const QWidget& window) {
    const QVariant named = window.property(panelTitleProperty);
    // Only a property never set falls back to windowTitle.
    return named.isValid() ? named.toString() : window.windowTitle();
}

} // namespace Dotfield
