// PLACEHOLDER: the riff reader; its owner replaces this file.
#include "musiccreator/engine/RiffFile.h"

namespace mvr {

std::vector<RiffItem> ParseRiff(std::string_view) { return {}; }

}  // namespace mvr
