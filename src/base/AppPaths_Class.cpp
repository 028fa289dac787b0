#include "base/AppPaths_Class.h"

#include <fstream>

#include "base/TextRoutines.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

// Replaces every occurrence of `what` (compared without regard to case) by `with`.
// Lower-casing keeps every byte position, so positions found in the lowered
// text hold in the original.
std::string ReplaceNoCase(const std::string& text, const std::string& what, const std::string& with) {
    const std::string lowerText = text::ToLower(text);
    const std::string lowerWhat = text::ToLower(what);
    std::string out;
    std::size_t i = 0;
    for (std::size_t at = lowerText.find(lowerWhat); at != std::string::npos; at = lowerText.find(lowerWhat, i)) {
        out.append(text, i, at - i);
        out += with;
        i = at + what.size();
    }
    out.append(text, i, std::string::npos);
    return out;
}

std::string KeyOf(const std::string& title) { return text::ToLower(text::TrimBlanks(title)); }

}  // namespace

bool AppPaths_Class::LoadPaths(const std::string& FileName, bool ResolveRelativePaths) {
    const auto real = fs::FindNoCase(FileName);
    if (!real || !fs::IsFile(*real)) return false;
    std::ifstream in(*real, std::ios::binary);
    if (!in) return false;
    std::string raw;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = text::Cp1252ToUtf8(raw);
        const auto parts = SplitText(line, '=');
        if (parts.size() != 2) continue;
        const std::string key = KeyOf(parts[0]);
        std::string value = text::TrimBlanks(parts[1]);
        if (key.empty() || value.empty()) continue;
        if (ResolveRelativePaths) value = ExpandPathVars(value);
        if (paths_.count(key) != 0) return false;
        paths_.emplace(key, value);
    }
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

std::string ExpandPathVars(const std::string& text) {
    const std::string documents = GetSpecialFolder(CSIDL_PERSONAL);
    const std::string appData = GetSpecialFolder(CSIDL_APPDATA);
    const std::string commonAppData = GetSpecialFolder(CSIDL_COMMON_APPDATA);
    const std::string localAppData = GetSpecialFolder(CSIDL_LOCAL_APPDATA);
    std::string out = ReplaceNoCase(text, "{AppEXE}", fs::ProgramFolder());
    out = ReplaceNoCase(out, "{MyDocuments}", documents);
    out = ReplaceNoCase(out, "{ApplicationData}", appData);
    out = ReplaceNoCase(out, "{CommonApplicationData}", commonAppData);
    out = ReplaceNoCase(out, "{LocalApplicationData}", localAppData);
    return out;
}

}  // namespace mvr
