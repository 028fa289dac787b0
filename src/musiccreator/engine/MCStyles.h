#pragma once
// The accompaniment styles of the Music Creator and the names that channel
// templates and pattern files give them.

#include <cstdint>
#include <string>
#include <string_view>

namespace mvr {

// MCStyle: the style code a channel and a Music Creator event carry.
enum MCStyle : std::uint8_t {
    MCStyle_Drums = 0,
    MCStyle_GuitarClean = 1,
    MCStyle_GuitarDist = 2,
    MCStyle_Bass = 3,
    MCStyle_Piano = 4,
};

// The style code of a style name compared without regard to case: "drums",
// "guitarclean", "guitardist", "bass", "piano"; any other text gives drums.
std::int16_t StyleNameToType(std::string_view Name);
// The name of a style code as channel templates write it: "drums",
// "guitarclean", "guitardist", "bass", "piano"; the empty text for any other code.
std::string StyleTypeToName(std::int32_t Style);

}  // namespace mvr
