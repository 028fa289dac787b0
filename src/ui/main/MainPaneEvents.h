#pragma once
// Small event hooks of the main window's panes: labels that act when clicked,
// and panes whose key releases run the hot keys.

#include <functional>

class QLabel;
class QWidget;

namespace mvr {

// Runs Click (guarded) when the label is clicked with the left button.
void OnLabelClick(QLabel* Label, std::function<void()> Click);

// The key releases in Pane post hot-key requests, for the keys whose press the
// pane saw (a dialog's Enter comes back released after the focus has returned).
void PostHotKeysFrom(QWidget* Pane);

}  // namespace mvr
