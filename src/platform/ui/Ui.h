#pragma once
// What the model and the engines may ask of the user interface, in plain C++.
// The windows install the Qt implementation at start-up; tests install a double
// that records every text and answers from a script. Without an installed seam
// the answers are the defaults and messages go to standard error.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mvr::ui {

enum class Icon { None, Error, Warning, Information, Question };
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { OK, Cancel, Yes, No, Retry, Abort, Ignore };

// The program's title, used where a message box names none.
inline constexpr const char* kProgramTitle = "Melvora";

struct Message {
    std::string text;   // exact text; line breaks are "\r\n" as the program writes them
    std::string title;  // caption of the box
    Icon icon = Icon::None;
    Buttons buttons = Buttons::OK;
};

struct InputRequest {
    std::string prompt;
    std::string title;
    std::string defaultText;
};

// An Open or Save dialog: its title, its filters (pairs of a description and a
// pattern such as "*.mvr") and the flags its caller sets.
struct FileDialogRequest {
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters;
    std::int32_t flags = 0;
};

// The choice of an Open or Save dialog. The full path is Folder followed by the
// one name of FileNames.
struct FileDialogResult {
    std::int16_t Count = 0;  // 1, or 0 when cancelled
    std::vector<std::string> FileNames;
    std::string Folder;  // with its trailing separator
    bool Cancelled = true;
    std::int32_t FilterIndex = 0;  // 1-based index of the filter selected at the end; 0 when cancelled
    std::string Path() const { return FileNames.empty() ? std::string() : Folder + FileNames.front(); }
};

// The choice of the colour dialog: a colour value (0x00BBGGRR), or Cancelled
// with Color 0.
struct ColorDialogResult {
    std::int32_t Color = 0;
    bool Cancelled = true;
};

// The flags the program's save dialogs pass: ask before overwriting, no
// read-only box, the current folder left as it was.
inline constexpr std::int32_t kSaveDialogFlags = 14;

struct ScreenInfo {
    std::int32_t dpiX = 96;
    std::int32_t dpiY = 96;
    std::int32_t widthPx = 1024;
    std::int32_t heightPx = 768;
};

class UiSeam {
public:
    virtual ~UiSeam() = default;
    // Shows a modal message box and returns the button chosen.
    virtual Answer ShowMessage(const Message& message) = 0;
    // Shows an input box; nullopt when cancelled.
    virtual std::optional<std::string> AskText(const InputRequest& request) = 0;
    // Lets pending window events run once. The user's input (clicks, keys) and
    // other sources that start commands wait for the main loop, so that a wait
    // inside a command cannot start a second one. Called through DoEvents.
    virtual void ProcessEvents() {}
    // Appends a line to the console window when it exists.
    virtual void ConsoleLog(const std::string& line) {}
    // Opens an address or document with the desktop's default program.
    virtual bool OpenExternal(const std::string& address) { return false; }
    // Resolution and size of the primary screen; nullopt when no screen is known.
    virtual std::optional<ScreenInfo> Screen() { return std::nullopt; }
    // Replaces the text of the system clipboard.
    virtual void SetClipboardText(const std::string& text) {}
    // The file dialogs, modal to the main window (default: cancelled).
    virtual FileDialogResult ShowOpenDialog(const FileDialogRequest& request) { return {}; }
    virtual FileDialogResult ShowSaveDialog(const FileDialogRequest& request) { return {}; }
    // The colour dialog, modal to the main window, opened on InitialColor (default: cancelled).
    virtual ColorDialogResult ShowColorDialog(std::int32_t InitialColor) { return {}; }
};

// Installs the seam (not owned; nullptr restores the default). Returns the previous one.
UiSeam* InstallUi(UiSeam* seam);
UiSeam& Ui();

// Shorthands in the program's usual form.
Answer MsgBox(const std::string& text, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
              const std::string& title = kProgramTitle);
inline void ShowError(const std::string& text, const std::string& title = kProgramTitle) {
    MsgBox(text, Buttons::OK, Icon::Error, title);
}
inline void ShowWarning(const std::string& text, const std::string& title = kProgramTitle) {
    MsgBox(text, Buttons::OK, Icon::Warning, title);
}
std::optional<std::string> InputBox(const std::string& prompt, const std::string& title = kProgramTitle,
                                    const std::string& defaultText = {});
// Lets pending window events run once (main thread only). A call made while
// they run (by an event handler that itself waits) returns at once: the queue
// is never drained from two depths.
void DoEvents();
// Whether DoEvents is running pending window events.
bool ProcessingEvents();
void SetClipboardText(const std::string& text);
FileDialogResult ShowOpenDialog(const FileDialogRequest& request);
FileDialogResult ShowSaveDialog(const FileDialogRequest& request);
ColorDialogResult ShowColorDialog(std::int32_t InitialColor);

// Marks a loop that lets pending window events run. A window event handled inside
// the loop may start the same loop again (a second click, a timer): the inner run
// sees `Nested()` and must do its work without letting events run, so the loops
// never stack up and nothing the outer loop still uses is pulled from under it.
class PumpGuard {
public:
    explicit PumpGuard(bool& busy) : busy_(busy), nested_(busy) { busy_ = true; }
    ~PumpGuard() {
        if (!nested_) busy_ = false;
    }
    PumpGuard(const PumpGuard&) = delete;
    PumpGuard& operator=(const PumpGuard&) = delete;
    bool Nested() const { return nested_; }
    // Lets pending events run unless this is a nested run.
    void DoEvents() const {
        if (!nested_) ui::DoEvents();
    }

private:
    bool& busy_;
    bool nested_;
};

}  // namespace mvr::ui
