#pragma once
// Small event hooks of the main window's panes: labels that act when clicked,
// and panes whose key releases run the hot keys.

#include <functional>

class QLabel;
class QWidget;

namespace mvr {

// Runs Click (guarded) when the label is clicked with the left button.
void OnLabelClick(QLabel* Label, std::function<void()> Click);

}  // namespace mvr
