#pragma once
// The keyboard window's commands as the hot keys and the main window's menus run
// them. Without the window, practice still starts (with a timer of its own) and
// redrawing the keys does nothing.

namespace mvr {

// The Practice button: practice on the current MIDI channel (nothing while a
// run goes). True when practice runs.
bool KeyboardSetup_StartPractice();
// Redraws every key label from the key map.
void KeyboardSetup_UpdateLayout();

}  // namespace mvr
