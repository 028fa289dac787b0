#pragma once
// Channel templates as the keyboard window writes them ("Save as template"):
// the current channel's output settings, accompaniment style and style
// settings, and the keyboard layout it uses, as a template text file in the
// "channels" folder of the templates folder, in the keys Load_ChannelTemplate
// reads. Each line ends with CR LF; the text is ANSI (Windows-1252).

#include <cstdint>
#include <string>

#include "model/GlobalChannelsManager.h"

namespace mvr {

// The template's text for channel record `Record`: 23 lines, 25 for a
// distorted-guitar channel (its two custom numbers). VolumePercent is the
// channel's volume; LayoutName the keyboard layout named in it, as typed.
std::string ChannelTemplateText(const ChannelRecord& Record, std::int32_t VolumePercent,
                                const std::string& LayoutName);

// The file a template name is written to: the name made a safe file name (no
// folder separators or other characters a file name cannot hold) and trimmed,
// in the "channels" folder, with ".txt". Empty when nothing of the name is left.
std::string ChannelTemplatePath(const std::string& Name);

// Writes the template of the channel `ChannelID` under `Name`, replacing an
// existing one without a question and creating the "channels" folder when it is
// missing. The file is replaced only once it is complete; a failure says
// "Error saving file" with the path (warning) and leaves no file behind. False
// when nothing was written (no such channel, an empty name, a failure).
bool Save_ChannelTemplate(std::int32_t ChannelID, const std::string& Name, const std::string& LayoutName);

}  // namespace mvr
