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
    // The folder the dialog opens in. A caller may name one (the project dialogs
    // name the folder of the most recent project); ShowOpenDialog and
    // ShowSaveDialog below replace it by the one the dialog really opens in.
    std::string folder{};
    // Set by ShowOpenDialog and ShowSaveDialog below, not by their callers: the
    // name the dialog opens with (the path last chosen in an open or save dialog
    // of the same kind in the run, for open dialogs only, when it lies in the
    // folder the dialog opens in) and the filter it preselects (1-based, the one
    // chosen in the last file dialog of that kind; 0 none chosen yet). A dialog's
    // kind is the pattern of its first filter.
    std::string initialName{};
    std::int32_t filterIndex = 0;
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

// The flags the program's save dialogs pass: ask before overwriting, no
// read-only box, the current folder left as it was.
inline constexpr std::int32_t kSaveDialogFlags = 14;
// The flags the program's open dialogs pass (long names, the file must exist, the
// current folder left as it was, no read-only box), and those the open dialog
// always uses in their place (explorer style, long names, no read-only box).
inline constexpr std::int32_t kOpenDialogFlags = 2101260;
inline constexpr std::int32_t kOpenDialogUsedFlags = 2621444;
// A save dialog whose caller set no flags: the open dialog's and asking before
// overwriting.
inline constexpr std::int32_t kSaveDialogDefaultFlags = 2621446;

// The colour dialog: the colour it opens with and the 16 custom colours it
// offers (colours are 0x00BBGGRR as the program stores them).
struct ColorDialogRequest {
    std::uint32_t initial = 0;
    std::vector<std::uint32_t> customColors;
};
struct ColorDialogResult {
    std::uint32_t Color = 0;  // 0 when cancelled
    bool Cancelled = true;
};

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
    // The colour dialog; it writes the custom colours back when they changed
    // (default: cancelled).
    virtual ColorDialogResult ShowColorDialog(ColorDialogRequest& request) { return {}; }
    // The folder browser with a prompt, opening in `folder`; the chosen folder,
    // or empty when cancelled (default: cancelled).
    virtual std::string BrowseForFolder(const std::string& prompt, const std::string& folder) { return {}; }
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
// The message of a file that could not be read or written: the program's own
// text ("Error loading file") on the first line, the file's path on the next,
// then the reason ("Permission denied"); the text alone without a path.
std::string FileMessageText(const std::string& text, const std::string& path, const std::string& reason);
// How many message boxes MsgBox has shown in this run: a caller tells from it
// whether a routine it called has said something of its own.
std::uint64_t MessagesShown();
std::optional<std::string> InputBox(const std::string& prompt, const std::string& title = kProgramTitle,
                                    const std::string& defaultText = {});
// Lets pending window events run once (main thread only). A call made while
// they run (by an event handler that itself waits) returns at once: the queue
// is never drained from two depths.
void DoEvents();
// Whether DoEvents is running pending window events.
bool ProcessingEvents();
void SetClipboardText(const std::string& text);
// The program's file dialogs. The run keeps a file name, a folder and a filter
// index for each kind of dialog (the pattern of its first filter: "*.mid",
// "*.wav"). A dialog opens in the first existing folder of: the one its caller
// names, the one a file of its kind was last chosen in (DialogFolder), the
// user's documents folder, the home folder; never in the current folder. An
// open dialog opens with the path last chosen in a dialog of its kind when that
// path lies in the folder it opens in (a save dialog always opens blank), and
// every dialog preselects the filter chosen in the last one of its kind that was
// not cancelled.
// The open dialog's flags are always kOpenDialogUsedFlags; a save dialog keeps its
// caller's, or kSaveDialogDefaultFlags when they are 0. Cancelled or failed:
// Cancelled true, Count 0, no names, empty Folder and FilterIndex 0. Afterwards
// the program folder is the current folder again.
FileDialogResult ShowOpenDialog(const FileDialogRequest& request);
FileDialogResult ShowSaveDialog(const FileDialogRequest& request);
// The colour dialog. The first call of the run makes 16 custom colours of
// 0xFEFEFE; the dialog's changes to them are kept for the rest of the run.
ColorDialogResult ShowColorDialog(std::uint32_t initial);
// The custom colours the next colour dialog offers.
const std::vector<std::uint32_t>& CustomColors();
// The folder browser, opening in the user's home folder: the chosen folder
// without a trailing NUL, or empty.
std::string BrowseForFolder(const std::string& prompt);
// The folder a file of this kind ("*.mid", any case) was last chosen in; empty
// when none was. The settings keep it from run to run and give it back at the
// next start with SetDialogFolder.
std::string DialogFolder(const std::string& kind);
void SetDialogFolder(const std::string& kind, const std::string& folder);
// Forgets the run's file names, folders, filter indexes and custom colours, as a
// new start of the program finds them.
void ResetCommonDialogs();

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
