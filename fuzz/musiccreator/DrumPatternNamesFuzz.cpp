// The drum pattern browser's grouping over an arbitrary folder listing (the
// bytes split at line feeds into file names): every pattern in exactly one
// group row, named groups distinct, trimmed, lower-case and in order of first
// appearance, a name without "-" in "--", and the rows' names as many as their
// entries.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../FuzzSupport.h"
#include "musiccreator/window/DrumPatternBrowserLogic.h"
#include "platform/text/Encoding.h"

namespace {

using mvr::fuzz::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> files;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            files.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    files.push_back(current);

    mvr::DrumPatternNames names;
    names.FillPatternList(files);
    Require(names.LastPatternI() == static_cast<std::int32_t>(files.size()) - 1);
    Require(names.GroupNames.size() == static_cast<std::size_t>(names.GroupCount) + 1);
    Require(names.GroupNames[0].empty());
    std::set<std::string> seen;
    for (std::int32_t g = 1; g <= names.GroupCount; ++g) {
        const std::string& group = names.GroupNames[static_cast<std::size_t>(g)];
        Require(!group.empty() && group == mvr::text::ToLower(mvr::text::TrimBlanks(group)));
        Require(seen.insert(group).second);
    }
    std::int32_t lastNewGroup = 0;
    for (std::size_t i = 0; i < names.PatternList.size(); ++i) {
        const mvr::DrumPatternEntry& e = names.PatternList[i];
        Require(e.FileName == files[i]);
        Require(e.GroupIndex >= 0 && e.GroupIndex <= names.GroupCount);
        // Groups are numbered as the listing first meets them.
        Require(e.GroupIndex <= lastNewGroup + 1);
        if (e.GroupIndex > lastNewGroup) lastNewGroup = e.GroupIndex;
        if (files[i].find('-') == std::string::npos) Require(e.GroupIndex == 0);
        else Require(e.Name.find('-') == std::string::npos);
        Require(e.Name == mvr::text::TrimBlanks(e.Name));
    }
    const std::vector<std::string> rows = names.GroupRows();
    Require(rows.size() == names.GroupNames.size() && rows[0] == mvr::kNoGroupCaption);
    std::size_t listed = 0;
    for (std::int32_t g = 0; g <= names.GroupCount; ++g) {
        const std::vector<std::int32_t> map = names.RowMap(g);
        Require(names.PatternRows(g).size() == map.size());
        for (std::size_t k = 0; k < map.size(); ++k) {
            Require(names.PatternList[static_cast<std::size_t>(map[k])].GroupIndex == g);
            if (k > 0) Require(map[k] > map[k - 1]);
        }
        listed += map.size();
    }
    Require(listed == names.PatternList.size());
    return 0;
}
