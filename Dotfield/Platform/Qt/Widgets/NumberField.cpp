#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"

#include <cmath>
#include <utility>

#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

NumberField::NumberField(Getter getter, Setter setter, QWidget* parent)
    : QLineEdit(parent), getter_(std::move(getter)), setter_(std::move(setter)),
      format_([](double value) { return QString::fromStdString(Zovudidova::formatDouble(value)); }) {
    setAlignment(Qt::AlignRight);
    showValueInForce();
    connect(this, &QLineEdit::editingFinished, this, &NumberField::commit);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (isMarkedRefused(*this)) {
            emit refusalChanged({});
        }
    });
}

void NumberField::setLimits(NumberLimits limits) {
    limits_ = std::move(limits);
    showUnitInField(*this, limits_.unit);
}

void NumberField::setFormat(Format format) {
    format_ = std::move(format);
    showValueInForce();
}

void NumberField::showValueInForce() {
    const double value = getter_();
    setText(std::isnan(value) ? QString() : format_(value));
    setModified(false);
}

void NumberField::commit() {
    // Only an entry the operator changed is taken, once: Return and the loss
    // of focus both end an editing.
    if (!isModified()) {
        return;
    }
    setModified(false);
    CheckedNumberEntry entry = checkNumberEntry(text(), limits_);
    if (entry.value && check_) {
        if (QString refusal = check_(*entry.value); !refusal.isEmpty()) {
            entry = {std::nullopt, std::move(refusal)};
        }
    }
    if (!entry.value) {
        markRefusedEntry(*this, entry.refusal);
    } else if (!setter_(*entry.value)) {
        markRefusedEntry(*this,
                         QStringLiteral("Not taken: %1").arg(numberWithUnit(*entry.value, limits_.unit)));
    } else {
        markRefusedEntry(*this, {});
    }
    emit refusalChanged(refusal());
    showValueInForce();
}

} // namespace Dotfield
