#include "ui/program/ChoiceList.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>

namespace mvr {
namespace {

class CursorOnChoice final : public QObject {
public:
    explicit CursorOnChoice(QAbstractItemView* list) : QObject(list), list_(list) {
        list->installEventFilter(this);
        if (QItemSelectionModel* s = list->selectionModel())
            QObject::connect(s, &QItemSelectionModel::selectionChanged, this, [this] { DropCursorWithoutChoice(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Seen before the view's own focus handling, which puts a cursor on the
        // first row when none was ever set.
        if (watched == list_ && event->type() == QEvent::FocusIn) DropCursorWithoutChoice();
        return false;
    }

private:
    void DropCursorWithoutChoice() {
        const QItemSelectionModel* s = list_->selectionModel();
        if (s == nullptr || s->hasSelection()) return;
        // Also when there is no cursor yet: the view then counts its cursor as
        // set and leaves the rows alone as it takes the focus.
        list_->setCurrentIndex(QModelIndex());
    }

    QAbstractItemView* list_;
};

}  // namespace

void ShowOnlyTheChoice(QAbstractItemView* List) {
    if (List != nullptr) new CursorOnChoice(List);
}

}  // namespace mvr
