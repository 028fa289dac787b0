// The RIFF chunk reader and the SoundFont preset-table read on arbitrary bytes:
// no read out of bounds, and a table that keeps its own rules (owners before
// the chunks they hold, every chunk inside its container and the file).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/SoundFontData.h"
#include "platform/files/RiffParserClass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    mvr::io::RiffParserClass riff;
    riff.OpenMemory(bytes);
    riff.ParseFile();
    const std::int64_t length = riff.FileLength();
    for (std::int32_t i = 0; i <= riff.LastChunkIndex(); ++i) {
        const mvr::io::RiffChunk& c = riff.Chunk(i);
        if (c.DataSize < 0 || c.DataSize > c.DeclaredSize || c.DataPos < 9) __builtin_trap();
        if (c.DataPos - 1 + c.DataSize > length) __builtin_trap();
        if (c.OwnerChunkI >= i || c.OwnerChunkI < -1) __builtin_trap();
        if (c.OwnerChunkI >= 0) {
            const mvr::io::RiffChunk& owner = riff.Chunk(c.OwnerChunkI);
            if (c.Level != owner.Level + 1) __builtin_trap();
            if (c.DataPos + c.DataSize > owner.DataPos + owner.DataSize) __builtin_trap();
        } else if (c.Level != -1) {
            __builtin_trap();
        }
        std::string text;
        riff.ReadData(i, text, c.DataSize > 4096 ? 4096 : -1);
        std::vector<std::uint8_t> raw;
        riff.ReadData_BytesArray(i, raw, 64);
        if (raw.size() > 64) __builtin_trap();
        if (riff.FindChunk(0, c.Id(), c.Type(), c.OwnerChunkI) > i && c.OwnerChunkI >= 0) __builtin_trap();
    }
    riff.FindChunk(0, "phdr", "", mvr::io::RiffParserClass::kAnywhere);

    mvr::audio::SoundFontData::PresetTable table;
    mvr::audio::SoundFontData::ParsePresetTable(bytes, table);
    if (table.title.size() > 256) __builtin_trap();
    if (!table.valid && !table.headers.empty()) __builtin_trap();
    return 0;
}
