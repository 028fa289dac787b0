// The hot-key file reader on arbitrary bytes: the function names and the two
// flags always stay the built-in ones, every key name the table can show is in
// range, and what is read writes back as 81 records that read the same.

#include <cstdint>
#include <string>

#include "input/KeyAccessTable.h"
#include "input/KeyAccessWindowLogic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mvr::Init_KeyAccessTable();
    const auto builtIn = mvr::KeyAccessTable();
    mvr::Read_KeyAccessBytes(std::string(reinterpret_cast<const char*>(data), size));
    const auto& table = mvr::KeyAccessTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].FunctionName != builtIn[i].FunctionName) __builtin_trap();
        if (table[i].Locked != builtIn[i].Locked || table[i].AllowWhenBusy != builtIn[i].AllowWhenBusy)
            __builtin_trap();
        // The window's key text reads the name table by the entry's key and mask.
        (void)mvr::KeyAccessWindowLogic::KeyText(table[i]);
    }
    const std::string written = mvr::KeyAccessFileBytes();
    const auto once = table;
    mvr::Init_KeyAccessTable();
    mvr::Read_KeyAccessBytes(written);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Names come back as written (an empty name keeps the built-in entry).
        if (once[i].DisplayName.empty()) continue;
        if (table[i].KeyCode != once[i].KeyCode || table[i].Shift != once[i].Shift) __builtin_trap();
    }
    // 81 records of at least 10 bytes each.
    if (written.size() < 81 * 10) __builtin_trap();
    return 0;
}
