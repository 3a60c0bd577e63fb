#pragma once
// The checking of typed numbers, shared by every number field of the
// windows: the entry is read without the user's locale, held to the field's
// limits, and a refused entry is shown on the field (a reddish background and
// the reason in its tooltip, shown at once) while the field goes back to the
// value in force. Each field shows its unit at its right end.

#include <limits>
#include <optional>

#include <QString>

class QLineEdit;

namespace Dotfield {

// What a field takes. The reasons name the unit.
struct NumberLimits {
    double minimum = -std::numeric_limits<double>::infinity();
    // True: the minimum itself is refused ("more than 0").
    bool minimumExcluded = false;
    double maximum = std::numeric_limits<double>::infinity();
    bool wholeNumbers = false;
    QString unit;
};

// The entry's value, or why it is refused.
struct CheckedNumberEntry {
    std::optional<double> value;
    QString refusal;
};

// Reads the whole text (blanks around it allowed) as a finite number within
// the limits.
CheckedNumberEntry checkNumberEntry(const QString& text, const NumberLimits& limits);

// The value with its unit, "1 000" style grouping left out: "300000 µm".
QString numberWithUnit(double value, const QString& unit);

// Marks the field as holding a refused entry with the reason, or clears the
// mark (an empty reason). The mark also goes when the operator types again.
void markRefusedEntry(QLineEdit& field, const QString& reason);
bool isMarkedRefused(const QLineEdit& field);

// Shows the unit inside the field at its right end (text keeps clear of it).
void showUnitInField(QLineEdit& field, const QString& unit);
// The unit the field shows; empty when none.
QString unitShownInField(const QLineEdit& field);

} // namespace Dotfield
