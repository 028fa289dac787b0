/*
 * Turns a folder of tutorial XML files into entries and the drop-down items made from them.
 * LoadVideoList gives each file the number of its place in Entries, and FillVideoListItems then
 * picks entries by ascending index. Items refer to entries by that number, so a change to the
 * order of Entries needs a new fill.
 */
#include "program/VideoList.h"

#include <algorithm>
#include <cctype>

#include "base/TextRoutines.h"
#include "base/UTIL_XMLRead.h"
#include "platform/files/PathUtil.h"
#include "platform/numeric/Rounding.h"

namespace mvr {

namespace {

std::string Text(UTIL_XMLRead& xml, const char* element, const std::string& fallback) {
    UTIL_XMLRead::XMLValue value;
    xml.ReadElement(element, value, fallback, false);
    // A value of another type than text also gives the fallback.
    const std::string* s = std::get_if<std::string>(&value);
    return s != nullptr ? *s : fallback;
}

bool IsListFile(const std::string& name) {
    // Shorter names would make the subtraction below wrap around.
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".xml";
}

}  // namespace

VideoListEntry ReadVideoListEntry(const std::string& Text_, std::int32_t N, const std::string& FileName) {
    std::string text = Text_;
    StripXmlDeclaration(text);
    UTIL_XMLRead xml;
    xml.SetHasMasterTag(true);
    xml.ReadElementType = false;
    xml.SetXMLString(text);
    VideoListEntry e;
    e.Title = Text(xml, "title", "");
    e.Description = Text(xml, "description", "");
    e.Category = Text(xml, "category", "");
    // The third entry without an index element reads "3" and sorts as 3.
    const std::string index = Text(xml, "index", std::to_string(N));
    e.Index = RoundToLong(LeadingNumber(index)).value_or(kUnlistedVideoIndex);
    // "intro.part1.xml" gives "intro"; a name without a dot is kept whole.
    e.Name = FileName.substr(0, FileName.find('.'));
    return e;
}

void FillVideoListItems(VideoList& List) {
    List.Items.clear();
    List.SelectedItem = -1;
    // Entry 0 must be present, or the count wraps around.
    const std::size_t n = List.Entries.size() - 1;
    // Starting at -1 makes 0 the lowest index that can be listed.
    std::int64_t last = -1;
    for (std::size_t round = 0; round < n; ++round) {
        std::int64_t best = kUnlistedVideoIndex;
        std::size_t found = 0;
        for (std::size_t i = 1; i <= n; ++i) {
            const std::int64_t index = List.Entries[i].Index;
            // Both tests are strict, so indexes 100, 5, 100 list entry 2, then entry 1; entry 3 is
            // passed over and the third round ends the loop.
            if (index > last && index < best) {
                best = index;
                found = i;
            }
        }
        // An untitled entry still uses up its index, hiding later entries that share it.
        if (found != 0 && !List.Entries[found].Title.empty()) {
            List.Items.push_back(VideoListItem{List.Entries[found].Title, static_cast<std::int32_t>(found)});
            if (best == 100) List.SelectedItem = static_cast<std::int32_t>(List.Items.size()) - 1;
        }
        last = best;
        if (found == 0) break;  // nothing above `last` is left
    }
}

VideoList LoadVideoList(const std::string& Folder) {
    VideoList list;
    for (const fs::FolderEntry& f : fs::ListFolder(Folder)) {
        if (f.isFolder || !IsListFile(f.name)) continue;
        const std::string text = ReadFileText(f.path);
        if (text.empty()) continue;
        // Entry 0 is counted, so the first file read gets 1; skipped files use no number.
        const auto n = static_cast<std::int32_t>(list.Entries.size());
        list.Entries.push_back(ReadVideoListEntry(text, n, f.name));
    }
    FillVideoListItems(list);
    return list;
}

}  // namespace mvr
