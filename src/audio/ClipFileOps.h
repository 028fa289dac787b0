#pragma once
// Clip changes that write new files: a clip's audio never changes in place; an
// import, a gain change and a split each write new clip files and repoint the
// clips at them. The old files stay for undo until the clean-up finds them
// unused (AudioFiles.h).
//
// Each operation shows the frame's status window with its text while it works
// and switches the main windows off; both come back on every path. Files are
// read and written in pieces (40,000 samples for a gain, 100,000 bytes for a
// copy), so a long take needs little memory. A target appears only once it is
// complete: an operation that fails leaves no file of its own behind.

#include <cstdint>
#include <functional>
#include <string>

#include "audio/WavClipFormat.h"
#include "base/ServiceHooks.h"
#include "model/EventRecords.h"

namespace mvr {

// Copies Source into a new clip file of the project and builds its overview;
// false (after telling the user why) when the file cannot be taken. A WAV file
// of 24 or 32-bit integer or of 32 or 64-bit floating-point samples (mono or
// stereo, plain or extensible) is written as the clips' 16-bit PCM, each sample
// rounded to the nearest value (halves to even, no dither) and clipped; other
// WAV encodings are refused with "Invalid file" and the ones taken.
bool Import_WavFile(const std::string& Source, std::int32_t& FileN, std::int32_t& LengthMS);
// Whether an import writes a file of this format as 16-bit PCM (its samples of
// another encoding converted) rather than copying it.
bool ImportConverts(const WavClipFormat& Format);
// Writes the clip's audio times Factor to a new file and repoints the clip;
// when either the file or its overview cannot be made the clip stays as it was
// ("Error creating file").
void Change_AudioClipVolume(std::int32_t ChannelID, std::int32_t EventID, double Factor);
// Writes Source's 16-bit samples times Factor (rounded, clipped to 16 bits) to
// Target, whose data size field then holds the bytes it really has. False, with
// no Target, when Source is missing or cannot be read as 16-bit PCM ("Invalid
// file" for one that is no RIFF WAVE file) or Target cannot be written.
bool Apply_WavGain(const std::string& Source, const std::string& Target, double Factor);
// Writes the part of Source before SplitMS to Target1 and the rest to Target2;
// false (and neither target) when Source is no PCM WAV file, when the split
// would leave either part without data, or when a target cannot be written.
bool Split_WavFile(const std::string& Source, const std::string& Target1, const std::string& Target2,
                   std::int32_t SplitMS);
// Splits a clip SplitMS after its start into two clips with files of their own;
// the clip stays whole ("Error spliting file") when the split fails.
void Split_AudioClip(std::int32_t ChannelID, std::int32_t EventID, std::int32_t SplitMS);

// What the operations ask of the program above them, installed at start-up.
struct ClipFileServices {
    // Switch the main windows off while an operation works and on again
    // (unset: nothing).
    std::function<void()> DisableMainWindows;
    std::function<void()> EnableMainWindows;
    // The dispatcher's messages of a split: a clip added to a channel, the split
    // clip deleted, the channel's additions done (unset: not sent).
    std::function<void(std::int32_t ChannelID, double Start, const AudioClipData& Clip)> SendAddClip;
    std::function<void(std::int32_t ChannelID, std::int32_t EventID)> SendDeleteEvent;
    std::function<void(std::int32_t ChannelID)> SendAddEventsDone;
};

inline constexpr auto kClipFileServiceHooks = hooks::List(
    hooks::Hook("DisableMainWindows", &ClipFileServices::DisableMainWindows),
    hooks::Hook("EnableMainWindows", &ClipFileServices::EnableMainWindows),
    hooks::Hook("SendAddClip", &ClipFileServices::SendAddClip),
    hooks::Hook("SendDeleteEvent", &ClipFileServices::SendDeleteEvent),
    hooks::Hook("SendAddEventsDone", &ClipFileServices::SendAddEventsDone));
static_assert(hooks::ListsEveryMember<ClipFileServices>(kClipFileServiceHooks),
              "list every member of ClipFileServices");
ClipFileServices& ClipFileHooks();

}  // namespace mvr
