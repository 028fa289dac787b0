// PLACEHOLDER: the drum pattern file's reader and writer; its owner replaces this file.
#include "musiccreator/engine/DrumPatternFile.h"

namespace mvr {

DrumPatternRead ParseDrumPattern(std::string_view) { return {}; }
DrumPatternRead ParseDrumPatternHeader(std::string_view) { return {}; }
std::string DrumPatternBytes(const DrumPattern&) { return {}; }
std::optional<DrumPatternRead> ReadDrumPatternFile(std::string_view) { return std::nullopt; }
bool WriteDrumPatternFile(const std::string&, const DrumPattern&) { return false; }

}  // namespace mvr
