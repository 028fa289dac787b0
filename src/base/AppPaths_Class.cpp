/*
 * Loads key and folder pairs into a map and answers lookups from it. Keys go through the same
 * normalisation when stored and when looked up, so another case or outer blanks still find the
 * same folder. When asked to, loading expands the brace placeholders from the program's and the
 * system's folders before storing, so lookups return finished paths. A key that was not loaded
 * ends in a message and an exception, so LoadPaths has to run before GetPath.
 */
#include "base/AppPaths_Class.h"

#include <fstream>
#include <utility>

#include "base/TextRoutines.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

// Replaces every occurrence of the placeholder `what` (compared without regard to
// case) by `with`. A placeholder starts with "{", which has no case: only the text
// from each "{" on is compared, and lowering keeps the length.
std::string ReplacePlaceholder(std::string text, const std::string& what, const std::string& with) {
    // With "x{AppEXE}/y" the match is at 1 and i becomes 9, so the tail appended last is "/y".
    // Inserted text goes to out only and is not searched again in this call.
    const std::string lowerWhat = text::ToLower(what);
    std::string out;
    std::size_t i = 0;
    for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
        if (at < i || text::ToLower(std::string_view(text).substr(at, what.size())) != lowerWhat) continue;
        out.append(text, i, at - i);
        out += with;
        i = at + what.size();
    }
    if (i == 0) return text;  // nothing replaced
    out.append(text, i, std::string::npos);
    return out;
}

std::string KeyOf(const std::string& title) { return text::ToLower(text::TrimBlanks(title)); }

}  // namespace

// Keys already in the map count as repeats, so loading the same file again needs Clear first.
bool AppPaths_Class::LoadPaths(const std::string& FileName, bool ResolveRelativePaths) {
    const auto real = fs::FindNoCase(FileName);
    if (!real || !fs::IsFile(*real)) return false;
    std::ifstream in(*real, std::ios::binary);
    if (!in) return false;
    std::string raw;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = text::FromStoredText(raw);
        const auto parts = SplitText(line, '=');
        // Only a line that splits into exactly two parts is an entry; others are passed over
        // without failing the load.
        if (parts.size() != 2) continue;
        const std::string key = KeyOf(parts[0]);
        std::string value = text::TrimBlanks(parts[1]);
        if (key.empty() || value.empty()) continue;
        // An expanded folder is a path of this system: the paths file's "\"
        // separators become "/", so that no path built on it mixes the two.
        if (ResolveRelativePaths) value = fs::ToNative(ExpandPathVars(value));
        if (paths_.count(key) != 0) return false;
        paths_.emplace(key, value);
    }
    // getline also stops at the normal end of the file, so only bad(), a real read error, counts
    // as a failure here.
    if (in.bad()) return false;
    return true;
}

bool AppPaths_Class::HasPath(const std::string& PathTitle) const { return paths_.count(KeyOf(PathTitle)) != 0; }

std::string AppPaths_Class::GetPath(const std::string& PathTitle) const {
    const auto it = paths_.find(KeyOf(PathTitle));
    if (it == paths_.end()) {
        ui::MsgBox("Error retrieving path: \r\n" + PathTitle, ui::Buttons::OK, ui::Icon::Error);
        throw PathLookupError(PathTitle);
    }
    return it->second;
}

// Constructed on the first call, so it can be used whatever the order of static initialisation.
AppPaths_Class& AppPaths() {
    static AppPaths_Class instance;
    return instance;
}

std::string GetSpecialFolder(std::int32_t csidl) {
    switch (csidl) {
        case CSIDL_PERSONAL:
            return fs::GetSpecialFolderPath(fs::SpecialFolder::Documents);
        case CSIDL_APPDATA:
            return fs::GetSpecialFolderPath(fs::SpecialFolder::ApplicationData);
        case CSIDL_LOCAL_APPDATA:
            return fs::GetSpecialFolderPath(fs::SpecialFolder::LocalApplicationData);
        case CSIDL_COMMON_APPDATA:
            return fs::GetSpecialFolderPath(fs::SpecialFolder::CommonApplicationData);
        default:
            return {};
    }
}

// Each pass works on the result of the one before; braces around any other name stay as they are.
std::string ExpandPathVars(const std::string& text) {
    const std::string documents = GetSpecialFolder(CSIDL_PERSONAL);
    const std::string appData = GetSpecialFolder(CSIDL_APPDATA);
    const std::string commonAppData = GetSpecialFolder(CSIDL_COMMON_APPDATA);
    const std::string localAppData = GetSpecialFolder(CSIDL_LOCAL_APPDATA);
    std::string out = ReplacePlaceholder(text, "{AppEXE}", fs::ProgramFolder());
    out = ReplacePlaceholder(std::move(out), "{MyDocuments}", documents);
    out = ReplacePlaceholder(std::move(out), "{ApplicationData}", appData);
    out = ReplacePlaceholder(std::move(out), "{CommonApplicationData}", commonAppData);
    out = ReplacePlaceholder(std::move(out), "{LocalApplicationData}", localAppData);
    return out;
}

}  // namespace mvr
