#pragma once
// Counts the presses and releases (repeats included) of one key that reach a
// control of any window while a condition holds, for as long as this lives: a
// key the program keeps from its windows never reaches one.

#include <QApplication>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace mvr::test {

class KeysReachingWindows final : public QObject {
public:
    KeysReachingWindows(int Key, std::function<bool()> While) : key_(Key), while_(std::move(While)) {
        qApp->installEventFilter(this);
    }
    ~KeysReachingWindows() override { qApp->removeEventFilter(this); }
    KeysReachingWindows(const KeysReachingWindows&) = delete;
    KeysReachingWindows& operator=(const KeysReachingWindows&) = delete;

    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            static_cast<QKeyEvent*>(event)->key() == key_ && qobject_cast<QWidget*>(watched) != nullptr && while_())
            ++Count;
        return false;
    }

private:
    int key_;
    std::function<bool()> while_;
};

}  // namespace mvr::test
