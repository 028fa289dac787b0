// The picking-pattern file on arbitrary bytes: at most eleven groups of at most
// 51 patterns, every pattern 2 to 9 string numbers 0..6 with single blanks, and
// a file that cannot be used gives the built-in group.

#include <cstdint>
#include <string_view>

#include "musiccreator/engine/PickingPatterns.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto groups = mvr::ReadPickingPatternGroups(std::string_view(reinterpret_cast<const char*>(data), size));
    if (groups.empty() || groups.size() > static_cast<std::size_t>(mvr::kPickingGroupsRead)) __builtin_trap();
    std::size_t total = 0;
    for (const auto& g : groups) {
        if (g.Patterns.size() > static_cast<std::size_t>(mvr::kPickingPatternsPerGroup)) __builtin_trap();
        for (const auto& p : g.Patterns) {
            // A stored pattern is a pattern as it stands, with no run of blanks.
            if (mvr::PickingPatternText(p) != p || p.find("  ") != std::string::npos) __builtin_trap();
            ++total;
        }
    }
    if (total < 3) __builtin_trap();
    return 0;
}
