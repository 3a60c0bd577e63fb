#pragma once
// Says in the window, not only in the field's tooltip, why the last entry of
// a number field was refused: the field's caption (the label that heads its
// grid row, with the heading of its column where there is one) and the
// reason, "Manual speed Y: Must be more than 0 µm/s". Empty once an entry is
// taken or the operator types again.

#include <QLabel>

class QGridLayout;

namespace Dotfield {

class NumberField;

class RefusalReasonLabel final : public QLabel {
    Q_OBJECT

  public:
    explicit RefusalReasonLabel(QWidget* parent = nullptr);

    // Follows the field; its caption is looked up in the grid that holds it.
    void follow(NumberField& field);
};

// Puts a label under the rows of the pane's grid that follows every number
// field of the pane, and returns it.
RefusalReasonLabel& addRefusalReasonLabel(QWidget& pane, QGridLayout& grid);

} // namespace Dotfield
