/*
 * Reads the help topic list and matches page addresses to its rows. ReadHelpIndex loads the file
 * and hands its bytes to ParseHelpIndex, which fills two lists kept in step, so one index names
 * both a title and its page.
 */
#include "musiccreator/window/MCHelpIndex.h"

#include "base/TextRoutines.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"

namespace mvr {

HelpIndex ParseHelpIndex(std::string_view Text) {
    HelpIndex index;
    const std::string utf8 = text::FromStoredText(Text);
    for (const std::string& raw : SplitLines(utf8)) {
        const std::string line = text::TrimBlanks(raw);
        if (line.empty()) continue;
        const std::vector<std::string> parts = SplitText(line, ';');
        // A title that itself holds a ";" makes three parts, so its line is skipped.
        if (parts.size() != 2) continue;
        // Tested only for a well-formed line: 31 topics alone do not set Failed, and bad lines
        // after them do no harm.
        if (static_cast<std::int32_t>(index.HelpFiles.size()) >= kHelpTopicSlots) {
            index.Failed = true;
            break;
        }
        index.Titles.push_back(text::TrimBlanks(parts[0]));
        index.HelpFiles.push_back(text::TrimBlanks(parts[1]));
    }
    return index;
}

HelpIndex ReadHelpIndex(const std::string& Path) {
    std::string bytes;
    const std::optional<std::string> found = fs::FindNoCase(Path);
    if (!found || !fs::IsFile(*found) || !fs::ReadWholeFile(*found, bytes)) {
        HelpIndex failed;
        failed.Failed = true;
        return failed;
    }
    // An empty file that can be read gives no topics, yet is not Failed.
    return ParseHelpIndex(bytes);
}

std::string MCHelpFolder() { return fs::Join(fs::ProgramFolder(), "help/mc"); }

std::string MCHelpPagePath(std::string_view HtmlFile) { return fs::Resolve(fs::Join(MCHelpFolder(), HtmlFile)); }

std::string Help_FileNameOfURL(std::string_view Text) {
    const std::size_t cut = Text.find_last_of("\\/");
    // "help/mc/basics.html" gives "basics.html"; a text ending in a slash gives an empty name.
    return std::string(cut == std::string_view::npos ? Text : Text.substr(cut + 1));
}

std::int32_t HelpTopicOfAddress(const std::vector<std::string>& HelpFiles, std::string_view Address) {
    const std::string name = text::ToLower(Help_FileNameOfURL(Address));
    for (std::size_t i = 0; i < HelpFiles.size(); ++i)
        if (text::ToLower(HelpFiles[i]) == name) return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace mvr
