/*
 * Gives a plain label a click command through an event filter that lives as long as the label.
 */
#include "ui/main/MainPaneEvents.h"

#include <QLabel>
#include <QMouseEvent>

#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

// Being a child of the label, the filter is deleted with it, so nobody keeps a pointer to it. It
// consumes the left release; other events go on to the label.
class LabelClicks final : public QObject {
public:
    LabelClicks(QLabel* label, std::function<void()> click) : QObject(label), click_(std::move(click)) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            RunGuarded(watched->objectName(), click_);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> click_;
};

}  // namespace

void OnLabelClick(QLabel* Label, std::function<void()> Click) { new LabelClicks(Label, std::move(Click)); }

}  // namespace mvr
