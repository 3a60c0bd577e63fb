/*
 * Formats a field's value as a whole number; a rounded negative zero, such as from -0.3, prints
 * "0".
 */
#include "Dotfield/Application/UI/PreferencesFieldNumbers.hpp"

#include <cmath>

#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

QString wholeNumber(double value) {
    const double rounded = std::round(value);
    return QString::fromStdString(Zovudidova::formatFixed(rounded == 0.0 ? 0.0 : rounded, 0));
}

} // namespace Dotfield
