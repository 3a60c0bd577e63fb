#pragma once
// Read-outs of the device windows. Text is made without the user's locale,
// so "1.5" stays "1.5" whatever the desktop uses.

#include <QString>

namespace Dotfield {

// The value with one decimal ("%.1f"), then the suffix.
QString oneDecimal(double value, const QString& suffix = {});

} // namespace Dotfield
