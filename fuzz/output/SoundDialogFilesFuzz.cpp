// The files the sound output's dialogs read, on arbitrary bytes: an imported
// SoundFont list (first byte even) and an effect preset shown on the effect
// editor's sliders (first byte odd; its value chooses the effect).

#include <cstdint>
#include <string>

#include "output/FXConfigLogic.h"
#include "output/FXRecords.h"
#include "output/SoundFontListEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        // Lines of odd length "exist"; the others are replaced by a name of their own.
        const auto lines = mvr::ParseSoundFontList(
            bytes, [](const std::string& line) { return line.size() % 2 == 1; },
            [](const std::string& line) -> std::optional<std::string> {
                if (line.size() % 4 == 0) return std::nullopt;
                return "found/" + line;
            });
        for (const std::string& line : lines) {
            if (line.empty() || line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
            if (line.front() == ' ' || line.back() == ' ') __builtin_trap();
        }
        // Written out and read again, the list is the same.
        const auto again = mvr::ParseSoundFontList(
            mvr::SoundFontListText(lines), [](const std::string&) { return true; }, nullptr);
        if (again != lines) __builtin_trap();
        return 0;
    }
    const mvr::FXEffectInfo& effect = mvr::FXEffects()[static_cast<std::size_t>((data[0] / 2) % 5)];
    mvr::FXSliderValues sliders{};
    mvr::FXRecordToSliders(effect.Type, bytes, sliders);
    for (std::int32_t v : sliders)
        if (v < 0 || v > mvr::kFXSliderMax) __builtin_trap();
    const std::string record = mvr::FXSlidersToRecord(effect.Type, sliders);
    if (static_cast<std::int32_t>(record.size()) != mvr::FXRecordSize(effect.Type)) __builtin_trap();
    return 0;
}
