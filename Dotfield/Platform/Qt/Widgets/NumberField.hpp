#pragma once
// A field bound to one number: it shows the value in force with its unit and
// hands each entry the operator made to its setter when editing ends (Return,
// or focus leaving). An entry that is not a number, lies outside the field's
// limits, fails the field's check or that the setter refuses is marked on
// the field with the reason (NumberEntry.hpp) and the field shows the value
// in force again.

#include <functional>

#include <QLineEdit>
#include <QString>

#include "Dotfield/Platform/Qt/Widgets/NumberEntry.hpp"

namespace Dotfield {

class NumberField final : public QLineEdit {
    Q_OBJECT

  public:
    // The value in force; NaN shows an empty field.
    using Getter = std::function<double()>;
    // Answers false to refuse the value.
    using Setter = std::function<bool(double)>;
    using Format = std::function<QString(double)>;
    // Why a value within the limits is refused all the same (a value that
    // only makes sense with others); empty to take it.
    using Check = std::function<QString(double)>;

    NumberField(Getter getter, Setter setter, QWidget* parent = nullptr);

    // What the field takes; the unit is shown in the field.
    void setLimits(NumberLimits limits);
    const NumberLimits& limits() const { return limits_; }
    // How the value in force is written (by default the shortest text that
    // reads back as the same number).
    void setFormat(Format format);
    // Checks each entry within the limits before the setter has it.
    void setCheck(Check check) { check_ = std::move(check); }

    // Shows the value in force (after a change made elsewhere).
    void showValueInForce();
    // Why the last entry was refused; empty when it was taken.
    QString refusal() const { return toolTip(); }

  signals:
    // An entry was refused for the reason, or (empty) taken, or the operator
    // typed again after a refusal.
    void refusalChanged(const QString& reason);

  private:
    void commit();

    Getter getter_;
    Setter setter_;
    Format format_;
    Check check_;
    NumberLimits limits_;
};

} // namespace Dotfield
