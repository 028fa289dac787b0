#pragma once
// The keys of the hot-key table are Windows virtual-key codes (the numbers the
// table and keys.dat store); windows get Qt key events. One mapping between them.

namespace mvr::ui {

// The virtual-key code of a Qt key (Qt::Key value); `keypad` says the key is on
// the number pad (Qt::KeypadModifier), whose digits and operators have codes of
// their own. A shifted symbol maps to its key's code on a US keyboard ("!" is
// the "1" key). 0 when the key has no code.
int VirtualKeyFromQtKey(int qtKey, bool keypad);

// The modifier mask of Qt keyboard modifiers (Qt::KeyboardModifiers as an int):
// 1 Shift, 2 Ctrl, 4 Alt, summed.
int ShiftMaskFromQtModifiers(int modifiers);

}  // namespace mvr::ui
