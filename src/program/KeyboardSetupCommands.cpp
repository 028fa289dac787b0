/*
 * Forwards the keyboard window's two commands to the transport and the layout view, keeping no
 * state.
 */
#include "program/KeyboardSetupCommands.h"

#include "input/KeyboardLayouts.h"
#include "transport/TransportCommands.h"

namespace mvr {

bool KeyboardSetup_StartPractice() { return StartPractice(); }

void KeyboardSetup_UpdateLayout() {
    if (KeyboardLayoutView* view = LayoutView()) view->UpdateLayout();
}

}  // namespace mvr
