// The VST list file's reader on arbitrary bytes: it must never read out of
// bounds nor allocate beyond what the bytes can hold, must end the list with an
// end marker, and what it read must write and read back the same.

#include <cstdint>
#include <string>
#include <string_view>

#include "vst/VSTList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    mvr::VSTListTable before;
    before.Resize(1);
    before[0].DllPath = "/before.so";
    before[0].DllSize = 1;
    mvr::VSTListTable list = before;
    const mvr::VSTListReadResult r = mvr::ReadVSTListBytes(std::string(bytes), list);
    if (r.NegativeBound) {
        if (!(list == before)) __builtin_trap();
        return 0;
    }
    // Every record takes at least 1313 bytes.
    if (static_cast<std::size_t>(list.UpperBound()) > size / mvr::kVSTListRecordBytes + 1) __builtin_trap();
    if (list[list.UpperBound()].DllSize != 0) __builtin_trap();
    if (r.RecordsRead < list.UpperBound()) __builtin_trap();
    std::size_t names = 0;
    for (std::int32_t i = 0; i <= list.UpperBound(); ++i) names += mvr::GetVSTDisplayName(list[i]).size();
    if (names > size * 3) __builtin_trap();  // no name longer than its bytes in UTF-8
    // What was read writes and reads back the same (the alias may lose what has
    // no Windows-1252 form, so the second round must be exact).
    mvr::VSTListTable again;
    if (mvr::ReadVSTListBytes(mvr::VSTListBytes(list, false), again).Damaged) __builtin_trap();
    mvr::VSTListTable third;
    mvr::ReadVSTListBytes(mvr::VSTListBytes(again, false), third);
    if (!(third == again)) __builtin_trap();
    return 0;
}
