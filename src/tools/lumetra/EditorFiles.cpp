#include "tools/lumetra/EditorFiles.h"

#include <filesystem>
#include <functional>

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "base/Utilities.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogFlags.h"
#include "platform/ui/Ui.h"
#include "tools/lumetra/ScriptModel.h"

namespace mvr::lumetra {
namespace {

// The program's dialogs make the program folder current again afterwards; this
// program leaves the current folder as the dialog left it.
ui::FileDialogResult InCurrentFolder(const std::function<ui::FileDialogResult()>& dialog) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    ui::FileDialogResult r = dialog();
    if (!folder.empty()) std::filesystem::current_path(folder, ec);
    return r;
}

constexpr const char* kLruFileName = "lru.txt";

// The kind of the script dialogs: the pattern of their first filter.
constexpr const char* kScriptKind = "*.videodemo";

}  // namespace

std::string OpenFileDialog(const std::string& typeName, const std::string& extension, const std::string& folder) {
    ui::FileDialogRequest request;
    request.title = "Open File";
    request.filters = {{typeName + " (*." + extension + ")", "*." + extension}, {"All Files (*.*)", "*.*"}};
    request.flags = ui::kReturnLinksFlag;
    request.folder = folder;
    const ui::FileDialogResult r = InCurrentFolder([&] { return ui::ShowOpenDialog(request); });
    if (r.Cancelled || r.FileNames.empty()) return {};
    const std::string asked = r.Path();
    std::string path = asked;
    if (r.FilterIndex == 1 && !fs::Exists(path)) path += "." + extension;
    if (fs::Exists(path)) return path;
    // Neither is there: the message names the file the user chose, not the
    // name tried with the extension added.
    TellCannotOpen(asked);
    return {};
}

void TellCannotOpen(const std::string& path) {
    ui::MsgBox("Can't open file: " + path, ui::Buttons::OK, ui::Icon::Error, kLumetraTitle);
}

std::string ShowSaveScriptDialog() {
    ui::FileDialogRequest request;
    request.title = "Save File";
    request.filters = {{"Video Demonstration File (*.videodemo)", kScriptKind}};
    request.flags = ui::kSaveDialogFlags;
    const ui::FileDialogResult r = InCurrentFolder([&] { return ui::ShowSaveDialog(request); });
    if (r.Cancelled || r.FileNames.empty()) return {};
    std::string path = r.Path();
    if (text::ToLower(path).find(".videodemo") == std::string::npos) path += ".videodemo";
    return path;
}

std::string LruFilePath() {
    // The program folder need not be writable: where the program's paths file
    // names a config folder, the file lives there.
    AppPaths_Class paths;
    paths.LoadPaths(fs::Join(fs::ProgramFolder(), "paths.cfg"), true);
    if (paths.HasPath("config")) return fs::Join(paths.GetPath("config"), kLruFileName);
    return fs::Join(fs::ProgramFolder(), kLruFileName);
}

bool WriteLruFile(const std::string& currentFile) {
    const std::string path = LruFilePath();
    std::string why;
    // The path is kept as the system names it (UTF-8), so that any name reopens.
    fs::CreateFolders(Get_PathDir(path));
    if (!fs::ReplaceFileAtomically(path, currentFile + "\r\n", &why)) {
        ConsoleLog("Lumetra: cannot write " + path + ": " + why);
        return false;
    }
    return true;
}

void RememberScriptsFolder() {
    const std::string last = ReadLruFile();
    if (!last.empty() && ui::DialogFolder(kScriptKind).empty()) ui::SetDialogFolder(kScriptKind, Get_PathDir(last));
}

std::string ReadLruFile() {
    std::string bytes;
    if (!fs::ReadWholeFile(LruFilePath(), bytes)) return {};
    const std::vector<std::string> lines = SplitLines(bytes);
    return lines.empty() ? std::string() : lines.front();
}

}  // namespace mvr::lumetra
