#pragma once
// Whether the user is answering a box: a message, an input box, a file, colour
// or folder dialog shown through the boxes of Ui.h. The keyboard is the box's
// meanwhile: a practice or a take that reads the keys leaves them to it.

#include <cstdint>

namespace mvr::ui {

// Whether one of those boxes waits for the user now.
bool BoxWaiting();
// How many of them have opened in this run, counted as each opens: a box that
// opened and closed between two looks tells by this.
std::uint64_t BoxesOpened();

}  // namespace mvr::ui
