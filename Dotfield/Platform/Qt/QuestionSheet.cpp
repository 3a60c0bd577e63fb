#include "Dotfield/Platform/Qt/QuestionSheet.hpp"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace Dotfield {

namespace {

// The input a question holds back from the rest of the program.
bool isOperatorInput(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

bool isWithin(const QObject* object, const QObject* ancestor) {
    for (; object != nullptr; object = object->parent()) {
        if (object == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

QuestionSheet::QuestionSheet(QWidget& host, std::function<QRect()> area) : host_(&host), area_(std::move(area)) {
    qApp->installEventFilter(this);
}

QuestionSheet::~QuestionSheet() { qApp->removeEventFilter(this); }

void QuestionSheet::keepUsable(QObject& object) { usable_.append(&object); }

void QuestionSheet::ask(QMessageBox& box) {
    // A host gone or hidden (the end of the run) could not show the
    // question: it is a dialog of its own then.
    if (!host_ || !host_->isVisible()) {
        box.exec();
        return;
    }
    const QPointer<QWidget> previousFocus = QApplication::focusWidget();
    auto* sheet = new QFrame(host_);
    sheet->setObjectName("questionSheet");
    sheet->setFrameShape(QFrame::StyledPanel);
    sheet->setFrameShadow(QFrame::Raised);
    sheet->setLineWidth(2);
    sheet->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(sheet);
    box.setParent(sheet, Qt::Widget);
    layout->addWidget(&box);
    sheets_.append(sheet);
    centre(*sheet);
    sheet->show();
    sheet->raise();
    box.show();
    focusAnswer(*sheet);

    QEventLoop answered;
    QObject::connect(&box, &QDialog::finished, &answered, &QEventLoop::quit);
    QObject::connect(host_.data(), &QObject::destroyed, &answered, &QEventLoop::quit);
    if (box.isVisible()) {
        answered.exec();
    }

    sheets_.removeAll(sheet);
    if (host_) {
        layout->removeWidget(&box);
        box.hide();
        box.setParent(nullptr);
        delete sheet;
    }
    if (previousFocus) {
        previousFocus->setFocus(Qt::OtherFocusReason);
    }
}

void QuestionSheet::centre(QFrame& sheet) const {
    const QRect area = area_ ? area_() : host_->rect();
    const QSize size = sheet.sizeHint().boundedTo(area.size()).expandedTo(sheet.minimumSizeHint());
    sheet.setGeometry(QRect(QPoint(area.center().x() - size.width() / 2, area.top() + (area.height() - size.height()) / 3),
                            size));
}

bool QuestionSheet::usable(const QObject* object) const {
    for (const QPointer<QObject>& kept : usable_) {
        if (kept && isWithin(object, kept)) {
            return true;
        }
    }
    return false;
}

bool QuestionSheet::eventFilter(QObject* watched, QEvent* event) {
    if (sheets_.isEmpty()) {
        return false;
    }
    if (watched == host_ && event->type() == QEvent::Resize && sheets_.last()) {
        centre(*sheets_.last());
        return false;
    }
    // Events to the program's windows (the window system's) pass on to their widgets, which are judged here.
    if (!isOperatorInput(*event) || (!watched->isWidgetType() && event->type() != QEvent::Shortcut)) {
        return false;
    }
    // The program closing a window of its own (a finished print's document) goes on.
    if (event->type() == QEvent::Close && !event->spontaneous()) {
        return false;
    }
    if ((sheets_.last() && isWithin(watched, sheets_.last())) || usable(watched)) {
        return false;
    }
    // A click elsewhere has moved the keyboard before it reached here: it
    // goes back to the question, so Enter still answers it.
    if (event->type() == QEvent::MouseButtonPress && sheets_.last()) {
        focusAnswer(*sheets_.last());
    }
    // A close refused, not carried out.
    event->ignore();
    return true;
}

void QuestionSheet::focusAnswer(QFrame& sheet) {
    if (auto* box = sheet.findChild<QMessageBox*>()) {
        if (QPushButton* enter = box->defaultButton()) {
            enter->setFocus(Qt::OtherFocusReason);
        }
    }
}

} // namespace Dotfield
