#pragma once
// The step an editor's child window takes when the owner of its control lets
// the control go (a channel deleted, a curve slot emptied): the window forgets
// the control, which is already being destroyed, takes it out of its own
// children so that it is not destroyed twice, and goes itself.

#include <QWidget>

namespace mvr {

template <class Control>
void CloseWindowOfReleasedControl(QWidget* Window, Control*& HeldControl) {
    Control* control = HeldControl;
    HeldControl = nullptr;
    if (control) control->setParent(nullptr);
    Window->hide();
    delete Window;
}

}  // namespace mvr
