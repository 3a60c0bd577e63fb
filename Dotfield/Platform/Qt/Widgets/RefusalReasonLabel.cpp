#include "Dotfield/Platform/Qt/Widgets/RefusalReasonLabel.hpp"

#include <algorithm>

#include <QGridLayout>
#include <QPalette>

#include "Dotfield/Platform/Qt/Widgets/NumberField.hpp"

namespace Dotfield {

namespace {

// The text of the label in the grid cell, without a trailing colon; empty
// when the cell holds no label.
QString cellCaption(const QGridLayout& grid, int row, int column) {
    const QLayoutItem* item = grid.itemAtPosition(row, column);
    const auto* label = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr;
    if (!label) {
        return {};
    }
    QString caption = label->text().trimmed();
    if (caption.endsWith(QChar(':'))) {
        caption.chop(1);
    }
    return caption;
}

// The field's caption from the grid of its parent: its row's label, and its
// column's heading when the field sits under one.
QString fieldCaption(const NumberField& field) {
    const auto* grid = field.parentWidget() ? qobject_cast<const QGridLayout*>(field.parentWidget()->layout())
                                            : nullptr;
    const int index = grid ? grid->indexOf(&field) : -1;
    if (index < 0) {
        return {};
    }
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    QString caption = column > 0 ? cellCaption(*grid, row, 0) : QString();
    if (const QString heading = row > 0 && column > 0 ? cellCaption(*grid, 0, column) : QString();
        !heading.isEmpty()) {
        caption = caption.isEmpty() ? heading : caption + QChar(' ') + heading;
    }
    return caption;
}

} // namespace

RefusalReasonLabel::RefusalReasonLabel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("refusalReason"));
    setWordWrap(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(176, 0, 0));
    setPalette(palette);
    // A line kept free, so the pane does not jump when a reason appears.
    setMinimumHeight(fontMetrics().height());
}

void RefusalReasonLabel::follow(NumberField& field) {
    connect(&field, &NumberField::refusalChanged, this, [this, &field](const QString& reason) {
        const QString caption = fieldCaption(field);
        setText(reason.isEmpty() || caption.isEmpty() ? reason : caption + QStringLiteral(": ") + reason);
    });
}

RefusalReasonLabel& addRefusalReasonLabel(QWidget& pane, QGridLayout& grid) {
    auto* label = new RefusalReasonLabel(&pane);
    grid.addWidget(label, grid.rowCount(), 0, 1, std::max(grid.columnCount(), 1));
    for (NumberField* field : pane.findChildren<NumberField*>()) {
        label->follow(*field);
    }
    return *label;
}

} // namespace Dotfield
