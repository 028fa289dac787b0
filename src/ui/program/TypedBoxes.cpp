#include "ui/program/TypedBoxes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "base/TextRoutines.h"
#include "ui/program/CommandGuard.h"

namespace mvr {
namespace {

// How many characters of a text a box does not take.
int Foreign(const QString& Text, const QString& Taken) {
    return static_cast<int>(std::count_if(Text.cbegin(), Text.cend(), [&](QChar c) {
        return !(c.isDigit() && c.unicode() < 128) && !Taken.contains(c);
    }));
}

// The percentage a zoom text names ("150 %", "150%" or "150"), or none.
std::optional<std::int32_t> Percent(QString Text) {
    Text = Text.trimmed();
    if (Text.endsWith(QLatin1Char('%'))) Text.chop(1);
    return TypedWholeNumber(Text.toStdString(), 1, std::numeric_limits<std::int32_t>::max());
}

// Refuses every change the user makes to a box's text that would add a
// character the box does not take (digits always, and Taken): the text stays as
// it was, and nothing hears of the change. What the program itself writes into
// the box is never refused: a caption such as "Zoom" can be rubbed out, but no
// letter typed to it. With a list (Zoom), Enter and leaving the box after
// typing choose the entry of the typed percentage.
class TypedText final : public QValidator {
public:
    TypedText(QLineEdit* Edit, QString Taken, QComboBox* Zoom)
        : QValidator(Edit), edit_(Edit), taken_(std::move(Taken)), zoom_(Zoom), current_(Edit->text()) {
        QObject::connect(edit_, &QLineEdit::textChanged, this, [this](const QString& Text) {
            previous_ = current_;
            current_ = Text;
        });
        edit_->setValidator(this);
        if (zoom_ == nullptr) return;
        QObject::connect(edit_, &QLineEdit::textEdited, this, [this](const QString& Text) {
            // What the box showed before the typing began (textChanged may be
            // reported before textEdited or after it).
            if (!typing_) shown_ = current_ == Text ? previous_ : current_;
            typing_ = true;
        });
        edit_->installEventFilter(this);
        zoom_->installEventFilter(this);
    }

    State validate(QString& Input, int&) const override {
        // The user types only into the box that has the focus.
        if (putting_ || !edit_->hasFocus()) return Acceptable;
        // Checked before the change is reported: current_ is still the text before it.
        return Foreign(Input, taken_) > Foreign(current_, taken_) ? Invalid : Acceptable;
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        switch (Event->type()) {
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(Event)->key();
                if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !typing_ || zoom_->view()->isVisible())
                    return false;
                RunGuarded(QStringLiteral("a zoom box"), [this] { Choose(); });
                return true;
            }
            case QEvent::FocusOut:
                // Before the box's own end of editing, which then finds its text an entry's
                // (the list or its text, whichever has the focus, sees it first).
                // The list opening takes the focus for a while only: the typing goes on after it.
                if (typing_ && static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason)
                    RunGuarded(QStringLiteral("a zoom box"), [this] { Choose(); });
                return false;
            default: return false;
        }
    }

private:
    void Choose() {
        typing_ = false;
        putting_ = true;
        const std::optional<std::int32_t> typed = Percent(edit_->text());
        int entry = -1;
        for (int i = 0; typed && entry < 0 && i < zoom_->count(); ++i)
            if (Percent(zoom_->itemText(i)) == typed) entry = i;
        if (entry < 0) {
            edit_->setText(shown_);
        } else {
            zoom_->setCurrentIndex(entry);
            edit_->setText(zoom_->itemText(entry));
            Q_EMIT zoom_->activated(entry);
        }
        putting_ = false;
    }

    QLineEdit* edit_;
    QString taken_;
    QComboBox* zoom_;
    // The box's text and the one before it.
    QString current_, previous_;
    // While the box writes its own text.
    bool putting_ = false;
    // Whether the user has changed the text since it was last chosen or put back,
    // and what it showed before.
    bool typing_ = false;
    QString shown_;
};

}  // namespace

void TakeDigitsOnly(QLineEdit* Box) {
    if (Box != nullptr) new TypedText(Box, QString(), nullptr);
}

void MakeZoomBox(QComboBox* Box) {
    if (Box == nullptr || Box->lineEdit() == nullptr) return;
    Box->setInsertPolicy(QComboBox::NoInsert);
    // No completion: a typed "1" would otherwise read as the first entry it begins.
    Box->setCompleter(nullptr);
    new TypedText(Box->lineEdit(), QStringLiteral(" %"), Box);
}

void MakeMarksBox(QComboBox* Box) {
    if (Box == nullptr || Box->lineEdit() == nullptr) return;
    Box->setInsertPolicy(QComboBox::NoInsert);
    Box->lineEdit()->setReadOnly(true);
    // An editable box takes the end of an edit (the focus leaving it) whose
    // text names an entry other than the current one as a choice of that
    // entry. Here nothing is typed: a refilled list that still shows the mark
    // chosen before would otherwise choose it again when the user clicks
    // elsewhere, scrolling back to it and moving the play position there.
    QObject::disconnect(Box->lineEdit(), &QLineEdit::editingFinished, Box, nullptr);
}

}  // namespace mvr
