#pragma once
// Channel templates: small text files in the "channels" folder of the templates
// folder that say how a new channel is set up (keyboard layout, output, patch,
// pan, volume, accompaniment style and its settings, and output effects with
// their presets). The channel wizard reads each one with Load_ChannelTemplate
// and copies the chosen one into LoadedChannelTemplate, which Msg_AddChannel
// applies to the new channel.
//
// The file is ANSI text. A line counts when it holds exactly one "=": the key is
// the text before it with every tab removed and blanks trimmed (any case), the
// value the text after it with every double quote made a blank and blanks
// trimmed. Other lines (section headers, blank lines, lines with two "=") are
// passed over; a key met twice keeps its later value.
//
//     [Channel parameters]
//         KeyboardSetupFile = "default"
//         Pan = 40
//         Style  = GuitarDist
//         DSFX_STANDARD_ECHO = Slap

#include <array>
#include <cstdint>
#include <string>

#include "model/GlobalChannelsManager.h"

namespace mvr {

inline constexpr int kTemplateEffects = 11;

struct TemplateEffect {
    std::string EffectName;  // "GUID_DSFX_..."; empty for an unused entry
    std::string PresetName;  // the preset file's name without ".dat"
};

struct ChannelTemplate {
    std::string InfoFile;           // an HTML page in the same folder, shown by the wizard
    std::string ChannelName;        // after reading the template's path; the wizard puts the new name here
    std::string RepStringFind;      // carried along, used by no part of the program
    std::string RepStringReplace;
    std::string KeyboardSetupFile;  // the keyboard layout the channel uses
    bool BasicTemplate = false;     // listed before all others
    std::int16_t Pan = 0;           // 0..127, 64 centre
    std::int16_t Vol = 0;           // percent; the channel's volume is Vol x 1.27
    std::int16_t PatchByte0 = 0;    // program
    std::int16_t PatchByte1 = 0;    // bank
    // -1 no fixed output (a melodic patch); 9 the drum output; another number
    // names one output, for which the wizard shows no patch.
    std::int16_t OutputChannel = -1;
    bool AddChannelCountToName = false;  // the adder appends the next free number
    std::int16_t Style = 0;              // the accompaniment style code
    ChannelStyleSettings StyleSettings;
    std::array<std::int32_t, 11> CustomInt{};  // "customint1".."customint4" fill 0..3
    std::array<TemplateEffect, kTemplateEffects> Effects;
};

// The template chosen in the channel wizard, as the channel adder applies it.
extern ChannelTemplate LoadedChannelTemplate;

// Reads a template into Record and sets its ChannelName to Path. OutputChannel
// becomes -1 first; other fields whose keys are absent keep what Record held.
// False, with Record untouched, when the file does not exist (checked unless
// SkipExistenceCheck), cannot be read, or gives a number too large for its field.
// Effect lines after the eleventh are passed over.
bool Load_ChannelTemplate(const std::string& Path, ChannelTemplate& Record, bool SkipExistenceCheck);

}  // namespace mvr
