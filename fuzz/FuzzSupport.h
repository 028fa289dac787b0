#pragma once
// What every fuzz target uses: a check that stops the run where a fault
// shows, and message boxes that answer without a word.

#include <optional>
#include <string>

#include "platform/ui/Ui.h"

namespace mvr::fuzz {

inline void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// Every message box answers OK; no text is given.
class QuietUi : public ui::UiSeam {
public:
    ui::Answer ShowMessage(const ui::Message&) override { return ui::Answer::OK; }
    std::optional<std::string> AskText(const ui::InputRequest&) override { return std::nullopt; }
};

}  // namespace mvr::fuzz
