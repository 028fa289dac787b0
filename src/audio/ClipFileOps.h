#pragma once
// Clip changes that write new files: a clip's audio never changes in place; an
// import, a gain change and a split each write new clip files and repoint the
// clips at them.

#include <cstdint>
#include <string>

namespace mvr {

// Copies Source into a new clip file of the project and builds its overview;
// false (after telling the user why) when the file cannot be taken.
bool Import_WavFile(const std::string& Source, std::int32_t& FileN, std::int32_t& LengthMS);
// Writes the clip's audio times Factor to a new file and repoints the clip.
void Change_AudioClipVolume(std::int32_t ChannelID, std::int32_t EventID, double Factor);
// Writes Source's samples times Factor (clipped to 16 bits) to Target.
void Apply_WavGain(const std::string& Source, const std::string& Target, double Factor);
// Writes the part of Source before SplitMS to Target1 and the rest to Target2.
bool Split_WavFile(const std::string& Source, const std::string& Target1, const std::string& Target2,
                   std::int32_t SplitMS);
// Splits a clip SplitMS after its start into two clips with files of their own.
void Split_AudioClip(std::int32_t ChannelID, std::int32_t EventID, std::int32_t SplitMS);

}  // namespace mvr
