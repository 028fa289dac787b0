#pragma once
// Boxes that take only what they mean. A tempo box takes digits; a zoom list
// whose text can be typed takes a percentage; a marks list takes no typing at
// all. Typing, pasting or dropping anything else into one leaves it as it was.
// The keys typed into them stay theirs (ControlKeys.h): none runs a hot key.

class QComboBox;
class QLineEdit;

namespace mvr {

// A box for a whole number: a change that would put anything but digits into
// it is refused. The window decides what Enter or leaving the box does with
// the number (TypedWholeNumber, base/TextRoutines.h).
void TakeDigitsOnly(QLineEdit* Box);

// An editable zoom list whose entries read "<percent> %": only digits, a blank
// and "%" can be typed. Enter, or leaving the box after typing, chooses the
// entry of the typed percentage as a click on it does (the list's `activated`);
// a percentage no entry has, or an empty text, is refused and the box shows
// again what it showed before the typing.
void MakeZoomBox(QComboBox* Box);

// An editable list of marks: its text shows the chosen mark or the caption the
// window gives it ("Marks"); nothing can be typed into it. A mark is chosen
// from the list, with the pointer or the arrow keys.
void MakeMarksBox(QComboBox* Box);

}  // namespace mvr
