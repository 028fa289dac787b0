#pragma once
// Whether a control shows its text whole at the font it has (a font that
// stands in for the design's may be wider): the room its style leaves the text
// holds the text's width and height, and no control stacked above it covers
// that room.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QWidget>

namespace mvr::test {

// The room, in the control's own coordinates, that its style leaves its text.
inline QRect TextRoom(const QWidget* w) {
    QStyle* style = w->style();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.rect = edit->rect();
        opt.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        const QMargins m = edit->textMargins();
        // The line edit keeps two pixels each side of its text.
        return style->subElementRect(QStyle::SE_LineEditContents, &opt, edit)
            .adjusted(m.left() + 2, m.top(), -m.right() - 2, -m.bottom());
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        if (const QLineEdit* edit = combo->lineEdit()) return TextRoom(edit).translated(edit->pos());
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.rect = combo->rect();
        return style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        return style->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    }
    return w->rect();
}

// Text (the control's own text when empty) shown whole by the control.
inline ::testing::AssertionResult ShowsWholeText(const QWidget* w, QString text = {}) {
    if (text.isEmpty()) {
        if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) text = edit->text();
        if (const auto* combo = qobject_cast<const QComboBox*>(w)) text = combo->currentText();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    }
    const QFontMetrics fm(w->font());
    const QRect room = TextRoom(w);
    const int width = fm.horizontalAdvance(text);
    const QString what = w->objectName() + " \"" + text + "\"";
    if (width > room.width())
        return ::testing::AssertionFailure() << what.toStdString() << ": " << width << " pixels of text in " << room.width();
    if (fm.height() > room.height())
        return ::testing::AssertionFailure() << what.toStdString() << ": a line of " << fm.height() << " pixels in "
                                             << room.height();
    // The text's own part of the room: a label's text starts at its left.
    QRect used = room;
    if (qobject_cast<const QLabel*>(w)) used.setWidth(width);
    if (const QWidget* parent = w->parentWidget()) {
        const QRect inParent = used.translated(w->pos());
        bool above = false;
        for (const QObject* o : parent->children()) {
            if (o == w) {
                above = true;
                continue;
            }
            const auto* sibling = qobject_cast<const QWidget*>(o);
            if (!above || !sibling || !sibling->isVisibleTo(parent) || sibling->isWindow()) continue;
            if (sibling->geometry().intersects(inParent))
                return ::testing::AssertionFailure() << what.toStdString() << ": covered by "
                                                     << sibling->objectName().toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace mvr::test
