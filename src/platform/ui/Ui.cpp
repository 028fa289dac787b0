#include "platform/ui/Ui.h"

#include "platform/ui/BoxesWaiting.h"
#include "platform/ui/DialogFlags.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/files/PathUtil.h"

namespace mvr::ui {
namespace {

// Used before any window exists and in programs without windows.
class ConsoleUi final : public UiSeam {
public:
    Answer ShowMessage(const Message& message) override {
        std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
        switch (message.buttons) {
            case Buttons::OK:
            case Buttons::OKCancel:
                return Answer::OK;
            case Buttons::YesNo:
            case Buttons::YesNoCancel:
                return Answer::Yes;
            case Buttons::RetryCancel:
                return Answer::Cancel;
            case Buttons::AbortRetryIgnore:
                return Answer::Abort;
        }
        return Answer::OK;
    }
    std::optional<std::string> AskText(const InputRequest&) override { return std::nullopt; }
};

ConsoleUi gConsoleUi;
std::atomic<UiSeam*> gSeam{nullptr};

}  // namespace

UiSeam* InstallUi(UiSeam* seam) { return gSeam.exchange(seam); }

UiSeam& Ui() {
    UiSeam* s = gSeam.load();
    return s != nullptr ? *s : gConsoleUi;
}

namespace {
std::uint64_t gMessagesShown = 0;
std::uint64_t gBoxesOpened = 0;
int gBoxesWaiting = 0;

// A box of the seam waiting for the user, from its opening to its answer.
class BoxShown {
public:
    BoxShown() {
        ++gBoxesOpened;
        ++gBoxesWaiting;
    }
    ~BoxShown() { --gBoxesWaiting; }
    BoxShown(const BoxShown&) = delete;
    BoxShown& operator=(const BoxShown&) = delete;
};
}  // namespace

Answer MsgBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title) {
    ++gMessagesShown;
    const BoxShown shown;
    return Ui().ShowMessage(Message{text, title, icon, buttons});
}

std::uint64_t MessagesShown() { return gMessagesShown; }
bool BoxWaiting() { return gBoxesWaiting > 0; }
std::uint64_t BoxesOpened() { return gBoxesOpened; }

std::string FileMessageText(const std::string& text, const std::string& path, const std::string& reason) {
    if (path.empty()) return text;
    return text + "\r\n" + path + (reason.empty() ? std::string() : "\r\n" + reason);
}

std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                    const std::string& defaultText) {
    const BoxShown shown;
    return Ui().AskText(InputRequest{prompt, title, defaultText});
}

namespace {
bool gProcessingEvents = false;
}  // namespace

void DoEvents() {
    if (gProcessingEvents) return;
    gProcessingEvents = true;
    struct Done {
        ~Done() { gProcessingEvents = false; }
    } done;
    Ui().ProcessEvents();
}

bool ProcessingEvents() { return gProcessingEvents; }

void SetClipboardText(const std::string& text) { Ui().SetClipboardText(text); }

namespace {

// What the run's file dialogs of one kind (the files of their first filter)
// remember, and what the colour dialogs share (main thread only).
struct FileDialogMemory {
    std::string fileName;          // the path last chosen in this run
    std::string folder;            // its folder, or the one the settings kept
    std::int32_t filterIndex = 0;  // the filter last chosen, 1-based
};
struct CommonDialogState {
    std::map<std::string, FileDialogMemory> files;  // by kind
    std::vector<std::uint32_t> customColors;
};
CommonDialogState gDialogs;

std::string KindKey(std::string kind) {
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return kind;
}

// A dialog's kind: the pattern of its first filter, in lower case. A MIDI import
// never opens with the name of an exported WAV file.
std::string DialogKind(const FileDialogRequest& request) {
    return KindKey(request.filters.empty() ? std::string() : request.filters.front().second);
}

// A folder as the dialogs compare and show it: "/" separators, no trailing one.
std::string FolderForm(const std::string& folder) {
    std::string f = fs::ToNative(folder);
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

// An existing folder named in full: a relative name would be taken from the
// current folder.
bool IsExistingFolder(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path path = fs::ToPath(folder);
    return path.is_absolute() && std::filesystem::is_directory(path, ec);
}

// The folder of a chosen path.
std::string FolderOfPath(const std::string& path) {
    return FolderForm(fs::FromPath(fs::ToPath(path).parent_path()));
}

// Where a dialog opens: the first of these folders that exists, so that a
// folder since removed or renamed is passed over; the user's documents (made
// when missing, as the desktop makes it) and the home folder come last, and the
// current folder (the program's own) never.
std::string StartFolder(std::initializer_list<std::string> named) {
    for (const std::string& folder : named)
        if (IsExistingFolder(folder)) return FolderForm(folder);
    const std::string documents = fs::GetSpecialFolderPath(fs::SpecialFolder::Documents);
    if (IsExistingFolder(documents)) return FolderForm(documents);
    const std::string home = fs::HomeFolder();
    if (IsExistingFolder(home)) return FolderForm(home);
    return "/";
}

void BackToProgramFolder() {
    const std::string folder = fs::ProgramFolder();
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::current_path(fs::ToPath(folder), ec);
}

FileDialogResult RunFileDialog(FileDialogRequest request, bool save) {
    FileDialogMemory& memory = gDialogs.files[DialogKind(request)];
    request.filterIndex = memory.filterIndex;
    request.folder = StartFolder({request.folder, memory.folder});
    if (save) {
        request.initialName.clear();
        if (request.flags == 0) request.flags = kSaveDialogDefaultFlags;
    } else {
        const bool inFolder = !memory.fileName.empty() && FolderOfPath(memory.fileName) == request.folder;
        request.initialName = inFolder ? memory.fileName : std::string();
        request.flags = kOpenDialogUsedFlags | (request.flags & kReturnLinksFlag);
    }
    FileDialogResult result = [&] {
        const BoxShown shown;
        return save ? Ui().ShowSaveDialog(request) : Ui().ShowOpenDialog(request);
    }();
    if (result.Cancelled || result.FileNames.empty() || result.FileNames.front().empty()) {
        result = FileDialogResult{};
    } else {
        result.Count = 1;
        result.FileNames.resize(1);
        // A name never carries what follows a NUL.
        std::string& name = result.FileNames.front();
        if (const auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
        memory.fileName = result.Path();
        memory.folder = FolderOfPath(memory.fileName);
        if (result.FilterIndex > 0) memory.filterIndex = result.FilterIndex;
    }
    BackToProgramFolder();
    return result;
}

}  // namespace

FileDialogResult ShowOpenDialog(const FileDialogRequest& request) { return RunFileDialog(request, false); }
FileDialogResult ShowSaveDialog(const FileDialogRequest& request) { return RunFileDialog(request, true); }

const std::vector<std::uint32_t>& CustomColors() {
    if (gDialogs.customColors.empty()) gDialogs.customColors.assign(16, 0x00FEFEFEu);
    return gDialogs.customColors;
}

ColorDialogResult ShowColorDialog(std::uint32_t initial) {
    ColorDialogRequest request{initial, CustomColors()};
    ColorDialogResult result = [&] {
        const BoxShown shown;
        return Ui().ShowColorDialog(request);
    }();
    if (request.customColors.size() == 16) gDialogs.customColors = request.customColors;
    if (result.Cancelled) result.Color = 0;
    return result;
}

std::string BrowseForFolder(const std::string& prompt) {
    // The browser shows the user's own folders from their top, as the desktop's does.
    std::string folder = [&] {
        const BoxShown shown;
        return Ui().BrowseForFolder(prompt, StartFolder({fs::HomeFolder()}));
    }();
    if (const auto nul = folder.find('\0'); nul != std::string::npos) folder.resize(nul);
    return folder;
}

std::string DialogFolder(const std::string& kind) {
    const auto it = gDialogs.files.find(KindKey(kind));
    return it == gDialogs.files.end() ? std::string() : it->second.folder;
}

void SetDialogFolder(const std::string& kind, const std::string& folder) {
    gDialogs.files[KindKey(kind)].folder = folder.empty() ? std::string() : FolderForm(folder);
}

void ResetCommonDialogs() { gDialogs = CommonDialogState{}; }

}  // namespace mvr::ui
