// PLACEHOLDER: the bass pattern readers and ladder; its owner replaces this file.
#include "musiccreator/engine/BassPatterns.h"

namespace mvr {

std::optional<std::vector<BassItem>> ParseBassFill(std::string_view, int) { return std::nullopt; }
std::optional<std::vector<BassItem>> ParseBassLeadIn(std::string_view, double& Length, int) {
    Length = 0.0;
    return std::nullopt;
}
BassLadder BuildBassLadder(std::int32_t, std::int32_t) { return {}; }
std::optional<std::int32_t> BassDegreeNote(const BassLadder&, std::int32_t) { return std::nullopt; }

}  // namespace mvr
