// The sound output's project sections on arbitrary bytes: the SoundFont list
// ("SFList_Data") and the effect settings ("FX_Data", versions 1 and 2). The first
// byte chooses the reader. Whatever is read is written again the same way.

#include <cstdint>
#include <string>

#include "output/DLSListClass.h"
#include "output/OutputFX.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            // No output device is open: the list reads no file of its own.
            mvr::DLSListClass list;
            mvr::io::BinaryReader r(bytes);
            if (!list.Load_From_File_V1(r, 1)) return 0;
            mvr::io::BinaryWriter once;
            list.Save_to_File_V1(once, 1);
            const std::string first = once.Take();
            mvr::io::BinaryReader again(first);
            if (!list.Load_From_File_V1(again, 1)) __builtin_trap();
            mvr::io::BinaryWriter twice;
            list.Save_to_File_V1(twice, 1);
            if (twice.Take() != first) __builtin_trap();
            break;
        }
        default: {
            mvr::ResetFXTables();
            mvr::io::BinaryReader r(bytes);
            if (!mvr::ReadFXData(r, data[0] % 3)) return 0;
            mvr::io::BinaryWriter w;
            mvr::WriteFXData(w);
            const std::string saved = w.Take();
            if (saved.size() != static_cast<std::size_t>(mvr::kFXDataBytes)) __builtin_trap();
            mvr::io::BinaryReader back(saved);
            if (!mvr::ReadFXData(back, 2)) __builtin_trap();
            mvr::io::BinaryWriter w2;
            mvr::WriteFXData(w2);
            if (w2.Take() != saved) __builtin_trap();
            break;
        }
    }
    return 0;
}
