#pragma once
// A list the user picks one row from shows a row as chosen only when it is.
//
// An item view frames its current row (the keyboard cursor) while it has the
// focus, and when it takes the focus with no current row it makes the first row
// current without selecting it: a dialog whose command asks for a choice then
// shows its first row framed as if chosen, while the command finds nothing
// chosen. Here the cursor stands on the chosen row or on none: a list that
// takes the focus with nothing chosen has no current row, and a choice taken
// away (a selection cleared) takes the cursor with it. Space then chooses
// nothing; an arrow key chooses the first row, drawn and chosen at once.

class QAbstractItemView;

namespace mvr {

// For a single-choice list whose model is set (a QListWidget from its making).
void ShowOnlyTheChoice(QAbstractItemView* List);

}  // namespace mvr
