#pragma once
// What the effect editor decides, without its window: which effect a name
// stands for (caption, preset folder, record size), how its sliders (0..200) map
// to the fields of the effect's parameter record and back, and the preset files
// of each effect (the record, then zeros, 101 bytes; one folder per effect in the
// config folder). Preset names are matched to files without regard to case, so a
// preset listed as "Bright Hall" is the file "bright hall.dat".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mvr {

inline constexpr int kFXSliderCount = 28;
inline constexpr int kFXSliderMax = 200;

struct FXEffectInfo {
    std::string_view Name;          // "GUID_DSFX_WAVES_REVERB", ...
    std::int32_t Type;              // FXType_...
    std::string_view Caption;       // "FX Setup [Reverb]"
    std::int32_t Panel;             // the panel that holds its sliders
};

// The five effects in the caller's order (0 reverb, 1 chorus, 2 flanger, 3 echo,
// 4 distortion).
const std::array<FXEffectInfo, 5>& FXEffects();
// nullptr for a name that is none of the five.
const FXEffectInfo* FXEffectByName(std::string_view Name);

// One slider of an effect: its index among the 28 and its label.
struct FXSliderInfo {
    std::int32_t Index;
    std::string_view Label;
};
// The sliders of an effect type, top to bottom.
std::vector<FXSliderInfo> FXSlidersOf(std::int32_t Type);

// The editor's 28 sliders.
using FXSliderValues = std::array<std::int32_t, kFXSliderCount>;

// Sets the sliders of the record's effect from the record's bytes (16, 28 or 20
// bytes, shorter taken as zeros); the other sliders stay. Values outside 0..200
// are limited to it.
void FXRecordToSliders(std::int32_t Type, std::string_view Record, FXSliderValues& Sliders);
// The record of an effect type from its sliders.
std::string FXSlidersToRecord(std::int32_t Type, const FXSliderValues& Sliders);

// --- Presets -------------------------------------------------------------------

// The config folder's preset folder of an effect.
std::string FXPresetFolderPath(const std::string& ConfigFolder, const FXEffectInfo& Effect);
// How a preset file is listed: the name without its last four characters, each
// word with a capital first letter and the rest in lower case.
std::string FXPresetDisplayName(const std::string& FileName);
// The presets of a folder (its "*.dat" files, in listing order), creating the
// folder when it is missing.
std::vector<std::string> FXListPresets(const std::string& Folder);
// The name a preset box's text stands for: blanks trimmed, then SafeFileName;
// empty when nothing is left.
std::string FXPresetName(const std::string& BoxText);
// The file of a preset name in a folder, found without regard to case; nullopt
// when there is none.
std::optional<std::string> FXFindPresetFile(const std::string& Folder, const std::string& Name);
// The path a preset of that name is saved to: the existing file of that name in
// any letter case, else a new "<name>.dat".
std::string FXPresetSavePath(const std::string& Folder, const std::string& Name);

}  // namespace mvr
