/*
 * Turns the text of a pattern file into named groups of picking patterns. Loading fetches the
 * bytes and hands them to the reader, which walks the lines: a heading opens a group and a valid
 * pattern line joins the group opened last. A broken limit discards everything read so far, so
 * callers get either the file's groups or the built-in one, not a mixture.
 */
#include "musiccreator/engine/PickingPatterns.h"

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"

namespace mvr {

std::vector<PickingPatternGroup> DefaultPickingPatternGroups() {
    return {{"Default", {"1 2 3 4 5 6", "6 5 4 3 2 1", "1 3 2 4", "1 4 2 3", "1 4 3 2"}}};
}

std::optional<std::string> PickingPatternText(std::string_view line) {
    const std::string reduced = SquashBlanks(std::string(line));
    const std::vector<std::string> words = SplitText(reduced, ' ');
    if (words.size() < 2 || words.size() > 9) return std::nullopt;
    for (const std::string& word : words) {
        // Rounding comes before the range test, so 6.5 becomes 6 and passes while 6.6 becomes 7
        // and fails. The negated test also rejects NaN.
        const double value = RoundHalfEven(LeadingNumber(word));
        if (!(value >= 0.0 && value <= 6.0)) return std::nullopt;
    }
    return reduced;
}

std::vector<PickingPatternGroup> ReadPickingPatternGroups(std::string_view bytes) {
    const std::string content = text::FromStoredText(bytes);
    std::vector<PickingPatternGroup> groups;
    std::size_t total = 0;
    for (const std::string& line : SplitLines(content)) {
        const std::string trimmed = text::TrimBlanks(line);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            if (groups.size() >= static_cast<std::size_t>(kPickingGroupsRead)) return DefaultPickingPatternGroups();
            groups.push_back({trimmed.substr(1, trimmed.size() - 2), {}});
            continue;
        }
        // The untrimmed line goes in, so a leading blank adds an empty first word to the count.
        // Lines that are neither heading nor pattern are skipped.
        const std::optional<std::string> pattern = PickingPatternText(line);
        if (!pattern) continue;
        // The empty test must come first, as back() needs a group to exist.
        if (groups.empty() || groups.back().Patterns.size() >= static_cast<std::size_t>(kPickingPatternsPerGroup))
            return DefaultPickingPatternGroups();
        groups.back().Patterns.push_back(*pattern);
        ++total;
    }
    // The total runs over all groups, so three headings with one pattern each are enough.
    if (total <= 2) return DefaultPickingPatternGroups();
    return groups;
}

std::vector<PickingPatternGroup> LoadPickingPatternGroups() {
    std::string bytes;
    std::string path;
    try {
        path = fs::Join(AppPaths().GetPath("patterns"), "guitarclean.txt");
    } catch (const PathLookupError&) {
        return DefaultPickingPatternGroups();  // the lookup has said so
    }
    if (!fs::ReadWholeFile(fs::Resolve(path), bytes)) return DefaultPickingPatternGroups();
    return ReadPickingPatternGroups(bytes);
}

}  // namespace mvr
