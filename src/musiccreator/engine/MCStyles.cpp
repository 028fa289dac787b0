#include "musiccreator/engine/MCStyles.h"

#include "platform/text/Encoding.h"

namespace mvr {

std::int16_t StyleNameToType(std::string_view Name) {
    const std::string lower = text::ToLower(Name);
    if (lower == "piano") return MCStyle_Piano;
    if (lower == "guitarclean") return MCStyle_GuitarClean;
    if (lower == "guitardist") return MCStyle_GuitarDist;
    if (lower == "bass") return MCStyle_Bass;
    return MCStyle_Drums;
}

}  // namespace mvr
