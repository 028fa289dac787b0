#include "ui/main/MainPaneEvents.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <set>

#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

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

class PaneHotKeys final : public QObject {
public:
    explicit PaneHotKeys(QWidget* pane) : QObject(pane) { pane->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat()) {
                if (event->type() == QEvent::KeyPress)
                    pressed_.insert(key->key());
                else if (pressed_.erase(key->key()) > 0)
                    PostHotKeyRequest(key);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::set<int> pressed_;
};

}  // namespace

void OnLabelClick(QLabel* Label, std::function<void()> Click) { new LabelClicks(Label, std::move(Click)); }

void PostHotKeysFrom(QWidget* Pane) { new PaneHotKeys(Pane); }

}  // namespace mvr
