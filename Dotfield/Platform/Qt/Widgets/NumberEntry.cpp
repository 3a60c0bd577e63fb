#include "Dotfield/Platform/Qt/Widgets/NumberEntry.hpp"

#include <cmath>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QToolTip>

#include "Zovudidova/NumberText.hpp"

namespace Dotfield {

namespace {

const char* const refusedProperty = "numberEntryRefused";
const char* const watchedProperty = "numberEntryWatched";
const char* const unitLabelName = "numberEntryUnit";
const QColor refusedEntryBackground(255, 222, 222);

// Keeps the unit label at the field's right end as the field changes size.
class UnitLabelPlacer final : public QObject {
  public:
    UnitLabelPlacer(QLineEdit& field, QLabel& label) : QObject(&field), field_(field), label_(label) {
        field.installEventFilter(this);
        place();
    }

    void place() {
        const QSize size = label_.sizeHint();
        const int margin = 6;
        label_.setGeometry(field_.width() - size.width() - margin, (field_.height() - size.height()) / 2,
                           size.width(), size.height());
        field_.setTextMargins(0, 0, size.width() + margin, 0);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &field_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            place();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QLineEdit& field_;
    QLabel& label_;
};

} // namespace

CheckedNumberEntry checkNumberEntry(const QString& text, const NumberLimits& limits) {
    const QString entry = text.trimmed();
    if (entry.isEmpty()) {
        return {std::nullopt, QStringLiteral("Enter a number")};
    }
    const std::optional<double> value = Zovudidova::parseDouble(entry.toStdString());
    if (!value || !std::isfinite(*value)) {
        return {std::nullopt, QStringLiteral("Not a number: \u201c%1\u201d").arg(entry)};
    }
    if (limits.wholeNumbers && std::trunc(*value) != *value) {
        return {std::nullopt, QStringLiteral("Enter a whole number")};
    }
    if (limits.minimumExcluded && !(*value > limits.minimum)) {
        return {std::nullopt,
                QStringLiteral("Must be more than %1").arg(numberWithUnit(limits.minimum, limits.unit))};
    }
    if (*value < limits.minimum) {
        return {std::nullopt,
                QStringLiteral("Must be at least %1").arg(numberWithUnit(limits.minimum, limits.unit))};
    }
    if (*value > limits.maximum) {
        return {std::nullopt,
                QStringLiteral("Must be at most %1").arg(numberWithUnit(limits.maximum, limits.unit))};
    }
    return {value, {}};
}

QString numberWithUnit(double value, const QString& unit) {
    // Whole numbers without a decimal point: "at most 357500 µm".
    const QString number = QString::fromStdString(std::trunc(value) == value && std::abs(value) < 1e15
                                                      ? Zovudidova::formatFixed(value == 0.0 ? 0.0 : value, 0)
                                                      : Zovudidova::formatDouble(value));
    return unit.isEmpty() ? number : number + QChar(' ') + unit;
}

void markRefusedEntry(QLineEdit& field, const QString& reason) {
    if (!field.property(watchedProperty).toBool()) {
        field.setProperty(watchedProperty, true);
        QObject::connect(&field, &QLineEdit::textEdited, &field, [&field] {
            if (isMarkedRefused(field)) {
                markRefusedEntry(field, {});
            }
        });
    }
    const bool refused = !reason.isEmpty();
    field.setProperty(refusedProperty, refused);
    field.setToolTip(reason);
    if (refused) {
        QPalette palette = field.palette();
        palette.setColor(QPalette::Base, refusedEntryBackground);
        field.setPalette(palette);
        if (field.isVisible()) {
            QToolTip::showText(field.mapToGlobal(QPoint(0, field.height())), reason, &field);
        }
    } else {
        // Back to the palette the field inherits.
        field.setPalette(QPalette());
        QToolTip::hideText();
    }
}

bool isMarkedRefused(const QLineEdit& field) {
    return field.property(refusedProperty).toBool();
}

void showUnitInField(QLineEdit& field, const QString& unit) {
    auto* label = field.findChild<QLabel*>(unitLabelName, Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(&field);
        label->setObjectName(unitLabelName);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    label->setText(unit);
    label->setVisible(!unit.isEmpty());
    auto* placer =
        field.findChild<QObject*>(QStringLiteral("numberEntryUnitPlacer"), Qt::FindDirectChildrenOnly);
    if (!placer) {
        auto* made = new UnitLabelPlacer(field, *label);
        made->setObjectName(QStringLiteral("numberEntryUnitPlacer"));
        made->place();
    } else {
        static_cast<UnitLabelPlacer*>(placer)->place();
    }
    if (unit.isEmpty()) {
        field.setTextMargins(0, 0, 0, 0);
    }
}

QString unitShownInField(const QLineEdit& field) {
    const auto* label = field.findChild<QLabel*>(unitLabelName, Qt::FindDirectChildrenOnly);
    return label && !label->isHidden() ? label->text() : QString();
}

} // namespace Dotfield
