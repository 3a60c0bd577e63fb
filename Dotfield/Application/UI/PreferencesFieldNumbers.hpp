#pragma once
// How the preferences window shows the numbers of its fields: without the
// user's locale.

#include <QString>

namespace Dotfield {

// The value rounded to a whole number (halves away from zero), without
// grouping: "1000", "-250".
QString wholeNumber(double value);

} // namespace Dotfield
