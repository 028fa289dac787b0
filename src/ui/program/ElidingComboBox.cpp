/*
 * Paints a combo box with its text cut to the room the style leaves for it, and offers the whole
 * text as a tooltip when it was cut. Both work from ShownText, which measures afresh on each call,
 * so they follow a resized box.
 */
#include "ui/program/ElidingComboBox.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>


namespace mvr {

ElidingComboBox::ElidingComboBox(QWidget* Parent) : QComboBox(Parent) {}

QString ElidingComboBox::ShownText() const {
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style draws the text a pixel in from each side of the edit field.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(opt.currentText, Qt::ElideRight, field.width() - 2);
}

void ElidingComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    // With no entry chosen the index is -1, and the placeholder is passed on without eliding.
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        opt.palette.setBrush(QPalette::ButtonText, opt.palette.placeholderText());
        opt.currentText = placeholderText();
    } else if (!isEditable()) {
        // An editable box is left out, since its line edit draws the text itself.
        opt.currentText = ShownText();
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

bool ElidingComboBox::event(QEvent* Event) {
    // A tooltip set on the box itself takes precedence and is left to QComboBox.
    if (Event->type() == QEvent::ToolTip && toolTip().isEmpty() && ShownText() != currentText()) {
        QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(), currentText(), this);
        return true;
    }
    return QComboBox::event(Event);
}

}  // namespace mvr
