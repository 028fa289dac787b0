// The design text reader on arbitrary bytes: it must never read out of bounds, and
// what it keeps must write out as text that reads back whole and the same.

#include <cstdint>
#include <string_view>

#include "base/DesignStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const mvr::DesignParseResult first = mvr::DesignFileFromText(text);
    const std::string written = mvr::DesignFileToText(first.file);
    const mvr::DesignParseResult again = mvr::DesignFileFromText(written);
    if (!again.refusedLines.empty()) __builtin_trap();
    if (!(again.file == first.file)) __builtin_trap();
    if (mvr::DesignFileToText(again.file) != written) __builtin_trap();
    return 0;
}
