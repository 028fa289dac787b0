/*
 * Translates between style names and MCStyle codes; the name is lower-cased once, so the
 * comparisons can be exact.
 */
#include "musiccreator/engine/MCStyles.h"

#include "platform/text/Encoding.h"

namespace mvr {

std::int16_t StyleNameToType(std::string_view Name) {
    const std::string lower = text::ToLower(Name);
    if (lower == "piano") return MCStyle_Piano;
    if (lower == "guitarclean") return MCStyle_GuitarClean;
    if (lower == "guitardist") return MCStyle_GuitarDist;
    if (lower == "bass") return MCStyle_Bass;
    // A failed match is not reported: a misspelt "pianno" gives 0 just as "drums" does, so callers
    // cannot tell them apart.
    return MCStyle_Drums;
}

std::string StyleTypeToName(std::int32_t Style) {
    switch (Style) {
        case MCStyle_Drums: return "drums";
        case MCStyle_GuitarClean: return "guitarclean";
        case MCStyle_GuitarDist: return "guitardist";
        case MCStyle_Bass: return "bass";
        case MCStyle_Piano: return "piano";
        default: return {};
    }
}

}  // namespace mvr
