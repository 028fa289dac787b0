#pragma once
// Whether a control shows its text whole at the font it has (a font that
// stands in for the design's may be wider): the room its style leaves the text
// holds the text's width and height, and no control stacked above it covers
// that room.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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

// The first control of w's parent stacked above w that covers `room` (in the
// parent's coordinates), shown as far as the parent goes; none: nullptr.
inline const QWidget* CoveringSibling(const QWidget* w, const QRect& room) {
    const QWidget* parent = w->parentWidget();
    bool above = false;
    for (const QObject* o : parent->children()) {
        if (o == w) {
            above = true;
            continue;
        }
        const auto* sibling = qobject_cast<const QWidget*>(o);
        if (!above || !sibling || !sibling->isVisibleTo(parent) || sibling->isWindow()) continue;
        if (sibling->geometry().intersects(room)) return sibling;
    }
    return nullptr;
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
    if (w->parentWidget())
        if (const QWidget* sibling = CoveringSibling(w, used.translated(w->pos())))
            return ::testing::AssertionFailure() << what.toStdString() << ": covered by "
                                                 << sibling->objectName().toStdString();
    return ::testing::AssertionSuccess();
}

// Drawn texts and pictures, checked on the painted image (pixels of the
// control's own coordinates).

// What a control paints in `room` is what it paints there when that part is
// drawn alone (`alone`, the same control with nothing else on it): no other
// part lies over or under it.
inline ::testing::AssertionResult PaintedAlike(const QImage& shown, const QImage& alone, const QRect& room) {
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32);
    const QImage b = alone.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    QPoint first;
    for (int y = room.top(); y <= room.bottom(); ++y)
        for (int x = room.left(); x <= room.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels of the room (" << room.x() << ", " << room.y() << ", "
                                         << room.width() << " x " << room.height()
                                         << ") are painted otherwise than alone, the first at (" << first.x() << ", "
                                         << first.y() << ")";
}

// A drawn text (or sign) whole inside its room: the pixels where the control
// painted with the text (`with`) differs from it painted without (`without`)
// are the text's; all `ink` of them show (nothing drawn over the text hides
// any; -1: any number), they lie inside `room` (the inside of its outline or
// field, clear of its edges, so that none was cut there), and they stand at
// least `minHeight` pixels high (a text made smaller to fit stays legible).
inline ::testing::AssertionResult InkInside(const QImage& with, const QImage& without, const QRect& room, int ink,
                                           int minHeight = 0) {
    const QImage a = with.convertToFormat(QImage::Format_ARGB32);
    const QImage b = without.convertToFormat(QImage::Format_ARGB32);
    int shown = 0;
    QRect used;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++shown;
                used |= QRect(x, y, 1, 1);
            }
    if (shown == 0) return ::testing::AssertionFailure() << "no text shows";
    if (ink >= 0 && shown != ink)
        return ::testing::AssertionFailure() << shown << " of the text's " << ink << " pixels show";
    if (used.height() < minHeight)
        return ::testing::AssertionFailure() << "the text is " << used.height() << " pixels high, under " << minHeight;
    if (!room.contains(used))
        return ::testing::AssertionFailure() << "the text (" << used.x() << ", " << used.y() << ", " << used.width()
                                             << " x " << used.height() << ") leaves its room (" << room.x() << ", "
                                             << room.y() << ", " << room.width() << " x " << room.height() << ")";
    return ::testing::AssertionSuccess();
}

// A drawn text that shows its blanks: the columns of the pixels where `with`
// differs from `without` inside `room` (the text's ink) leave, between its
// words, one blank gap for each blank of `text`, each wider than every gap
// between the letters of a word (a blank narrowed to a pixel, or dropped, runs
// the words together: "Crashonone").
inline ::testing::AssertionResult InkShowsBlanks(const QImage& with, const QImage& without, const QRect& room,
                                                 const QString& text) {
    const QImage a = with.convertToFormat(QImage::Format_ARGB32);
    const QImage b = without.convertToFormat(QImage::Format_ARGB32);
    std::vector<int> gaps;
    int lastInk = -1;
    for (int x = room.left(); x <= room.right(); ++x) {
        bool ink = false;
        for (int y = room.top(); y <= room.bottom() && !ink; ++y) ink = a.pixel(x, y) != b.pixel(x, y);
        if (!ink) continue;
        if (lastInk >= 0 && x - lastInk > 1) gaps.push_back(x - lastInk - 1);
        lastInk = x;
    }
    const std::string what = "\"" + text.toStdString() + "\"";
    if (lastInk < 0) return ::testing::AssertionFailure() << what << ": no text shows";
    const auto blanks = static_cast<std::size_t>(text.simplified().count(QLatin1Char(' ')));
    std::vector<int> widest = gaps;
    std::sort(widest.begin(), widest.end(), std::greater<int>());
    std::string shown;
    for (const int g : gaps) shown += " " + std::to_string(g);
    if (widest.size() < blanks || (blanks > 0 && blanks < widest.size() && widest[blanks - 1] <= widest[blanks]))
        return ::testing::AssertionFailure() << what << ": " << blanks << " blanks, but the gaps between its ink are"
                                             << shown << " pixels wide";
    return ::testing::AssertionSuccess();
}

// A drawn button's caption whole inside the button's one-pixel outline, a
// pixel clear of it, and at least `minHeight` pixels high: the button as it
// paints with its caption against itself painted without one (for a button
// with Caption and SetCaption, such as the program's drawn push button).
template <class Button>
::testing::AssertionResult CaptionInkInside(Button* button, int minHeight) {
    const QString caption = button->Caption();
    const QImage with = button->grab().toImage();
    button->SetCaption(QString());
    const QImage without = button->grab().toImage();
    button->SetCaption(caption);
    ::testing::AssertionResult inside = InkInside(with, without, button->rect().adjusted(2, 2, -2, -2), -1, minHeight);
    if (!inside) return ::testing::AssertionFailure() << "\"" << caption.toStdString() << "\": " << inside.message();
    return inside;
}

// A text a control draws itself, placed by `align` in `area` of its painted
// image: the text's own room lies inside the area (no part of it is cut), and
// there the control paints just what the text alone paints on the control's
// ground `back` (nothing else lies over or under it).
inline ::testing::AssertionResult DrawnTextUncovered(const QImage& painted, const QRect& area, int align,
                                                    const QString& text, const QFont& font, const QColor& ink,
                                                    const QColor& back) {
    const QRect room = QFontMetrics(font).boundingRect(area, align, text);
    if (!area.contains(room))
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" (" << room.width() << " x "
                                             << room.height() << ") does not fit in " << area.width() << " x "
                                             << area.height();
    QImage alone(painted.size(), painted.format());
    alone.fill(back);
    {
        QPainter p(&alone);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(area, align, text);
    }
    ::testing::AssertionResult same = PaintedAlike(painted, alone, room);
    if (!same) return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\": " << same.message();
    return same;
}

// An item view's cell shown whole: the room its column gives the cell holds what
// the cell needs (its check box, its text and the style's margins), and the
// column lies within the view's visible width.
inline ::testing::AssertionResult ShowsWholeCell(const QTreeWidget* view, const QTreeWidgetItem* item, int column) {
    const QModelIndex index = view->indexFromItem(item, column);
    QStyleOptionViewItem opt;
    opt.initFrom(view->viewport());
    opt.font = view->font();
    opt.fontMetrics = view->fontMetrics();
    const int needed = view->itemDelegateForIndex(index)->sizeHint(opt, index).width();
    const QRect cell = view->visualRect(index);
    const std::string what = view->objectName().toStdString() + " \"" + item->text(column).toStdString() + "\"";
    if (needed > cell.width())
        return ::testing::AssertionFailure() << what << ": " << needed << " pixels needed in a cell of " << cell.width();
    if (cell.right() >= view->viewport()->width() || cell.left() < 0)
        return ::testing::AssertionFailure() << what << ": the cell (" << cell.left() << " to " << cell.right()
                                             << ") lies outside the view's " << view->viewport()->width() << " pixels";
    return ::testing::AssertionSuccess();
}

// A part a control draws in one colour (a bar, a mark) shown whole: every pixel
// of `part` in the painted image has `colour`, so nothing drawn over it hides
// any of it.
inline ::testing::AssertionResult PaintedWhole(const QImage& painted, const QRect& part, const QColor& colour) {
    const QImage a = painted.convertToFormat(QImage::Format_ARGB32);
    if (!a.rect().contains(part))
        return ::testing::AssertionFailure() << "the part (" << part.x() << ", " << part.y() << ", " << part.width()
                                             << " x " << part.height() << ") lies outside the control";
    int hidden = 0;
    QPoint first;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (QColor(a.pixel(x, y)).rgb() != colour.rgb() && hidden++ == 0) first = QPoint(x, y);
    if (hidden == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << hidden << " of the part's " << part.width() * part.height()
                                         << " pixels are not in its colour, the first at (" << first.x() << ", "
                                         << first.y() << ")";
}

// A check box's square, where its style draws it, whole inside the check box's
// window and at least `room` pixels clear of each of the window's edges (a
// square flush with the window's right edge reads as cut there).
inline ::testing::AssertionResult SquareInsideWindow(const QCheckBox* check, int room) {
    QStyleOptionButton opt;
    opt.initFrom(check);
    const QWidget* window = check->window();
    const QRect square = check->style()
                             ->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, check)
                             .translated(check->mapTo(window, QPoint(0, 0)));
    const QRect inside = window->rect().adjusted(room, room, -room, -room);
    if (inside.contains(square)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << check->objectName().toStdString() << ": its square (" << square.x() << ", "
                                         << square.y() << ", " << square.width() << " x " << square.height()
                                         << ") is not " << room << " pixels inside its window (" << window->width()
                                         << " x " << window->height() << ")";
}

// A control's text in view whole on the screen: its room lies inside every
// window and scroller around the control (none cuts it off), and no window or
// control stacked above the control, or above any window around it, covers it
// (another window of the main window's frame slid over it, say).
inline ::testing::AssertionResult InViewWhole(const QWidget* w) {
    const std::string what = w->objectName().toStdString();
    if (!w->isVisible()) return ::testing::AssertionFailure() << what << " is not shown";
    QRect room = TextRoom(w);
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        // A label's text stands where its alignment puts it in its room.
        const QFontMetrics fm(w->font());
        const QSize text(std::min(room.width(), fm.horizontalAdvance(label->text())), std::min(room.height(), fm.height()));
        room = QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, room);
    }
    for (const QWidget* inner = w; inner->parentWidget() && !inner->isWindow(); inner = inner->parentWidget()) {
        const QWidget* outer = inner->parentWidget();
        room.translate(inner->pos());
        if (!outer->rect().contains(room))
            return ::testing::AssertionFailure() << what << ": its text (" << room.x() << ", " << room.y() << ", "
                                                 << room.width() << " x " << room.height() << " in "
                                                 << outer->objectName().toStdString() << ") is cut off by "
                                                 << outer->objectName().toStdString() << " (" << outer->width()
                                                 << " x " << outer->height() << ")";
        if (const QWidget* sibling = CoveringSibling(inner, room))
            return ::testing::AssertionFailure() << what << ": covered by " << sibling->objectName().toStdString();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace mvr::test
