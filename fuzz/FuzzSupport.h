#pragma once
// What every fuzz target uses: a check that stops the run where a fault
// shows, and message boxes that answer without a word.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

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

// A folder of the run's own, made from a mkdtemp template ("/tmp/name-XXXXXX")
// and removed with everything in it when the run ends.
class RunFolder {
public:
    explicit RunFolder(std::string Template) : path_(std::move(Template)) {
        Require(::mkdtemp(path_.data()) != nullptr);
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace mvr::fuzz
