#pragma once
// The audio clip files of a project: clip k of the project with ID i is the WAV
// file "i-k.wav" in the projects audio folder (Projects_AudioPath), with its
// waveform overview "i-k.snp" beside it. A project that has never been saved
// with audio channels has ID 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mvr {

// The project's ID for its audio clip files; 0 until it is first saved with an
// audio channel. IDs run from 1 to kMaxProjectID.
extern std::int32_t ProjectID;
inline constexpr std::int32_t kMaxProjectID = 1000000;

inline constexpr const char* kAudioClipExtension = ".wav";
inline constexpr const char* kAudioOverviewExtension = ".snp";

// The number of clip files the project has created; saved with the project.
extern std::int32_t AudioFilesCreated;

// The path of a clip's file with the extension given (".wav" or ".snp").
std::string AudioClipPath(std::int32_t ProjectID, std::int32_t ClipN, std::string_view Extension);

// A file of the projects audio folder named as a clip of a project.
struct AudioClipFile {
    std::string Path;
    // The clip number: the text between the hyphen and the extension as a
    // number; nullopt when it is none.
    std::optional<std::int32_t> ClipN;
};
// The files "<ProjectID>-*<Extension>" of the projects audio folder (the
// extension compared without regard to case), in name order.
std::vector<AudioClipFile> ListAudioClipFiles(std::int32_t ProjectID, std::string_view Extension);

// ---- The clip numbers of the current project (ProjectID) ----------------------------

// The ".wav" and ".snp" paths of clip number FileN.
std::string Get_AudioFilePath(std::int32_t FileN);
std::string Get_SnapshotPath(std::int32_t FileN);
// The first number from StartN up whose ".wav" file does not exist (the ".snp"
// alone does not take a number).
std::int32_t Get_FreeAudioFileN(std::int32_t StartN);
// Notes clip number FileN as used by a clip; called back (through the model's
// Mark_AudioFileUsed hook) for every clip of a channel's list while the list of
// used numbers is built. A negative number names no file and is not noted.
void Mark_AudioFileUsed(std::int32_t FileN);
// Rebuilds the list of the numbers the project's clips use (with IncludeUndo,
// also those only an undo or redo step holds). Throws what reading an undo
// step's file throws.
void Build_UsedAudioFileList(bool IncludeUndo);
// Whether the list built last holds FileN.
bool AudioFileUsed(std::int32_t FileN);
// Rebuilds the list and deletes the project's clip files (the ".wav" and its
// ".snp") that no clip uses, among the numbers from 0 to the list's bound: 10,
// raised to n + 50 by each used number n marked above the bound as it stood.
// A stray file above the bound stays, and so does every file when the list
// cannot be built (no Mark_AudioFileUsed hook, an unreadable undo step).
void Delete_UnusedAudioFiles(bool IncludeUndo);

// ---- Clips that cannot be played ---------------------------------------------------------

// A clip of an audio channel whose file cannot be played (the channel plays the
// clip silent): the channel's name, the clip's start, its file and why.
struct UnreadableClip {
    std::string ChannelName;
    double StartBeats = 0.0;
    std::string Path;
    std::string Reason;  // "the file is missing", "the file is damaged or is no sound file", ...
};
// The clips of the audio channels in use whose ".wav" file is missing or is not
// one a clip stream can be made of, in channel-table order and, within a
// channel, in time order. Reads each file's header only.
std::vector<UnreadableClip> FindUnreadableClips();
// The one message that lists them (channel, place in bars and beats, file and
// reason, one clip a line); "" for none.
std::string UnreadableClipsMessage(const std::vector<UnreadableClip>& Clips);

}  // namespace mvr
