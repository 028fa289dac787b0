#pragma once
// The song the audio editor benchmarks run on: a clean project with its audio
// folder in the temporary folder, 120 BPM, the note and chord names, and one
// audio channel in the channel table's first slot.

#include <cstdint>
#include <filesystem>
#include <string>

#include "audio/AudioFiles.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::bench {

// The folder of the project's clip files.
inline std::filesystem::path PrepareAudioEditorSong(const std::string& FolderName, std::int32_t ChannelID) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / FolderName;
    std::filesystem::create_directories(dir);
    Projects_AudioPath = dir.string();
    ProjectID = 1;
    ResetGlobalChannels();
    ResetModelGlobals();
    TempoMap.Clear();
    ResetMusicCreatorSong();
    InitNoteNames();
    InitChordTypes();
    SongBPM = 120;
    ChannelRecord& r = ChannelTable[0];
    r.InUse = -1;
    r.IsAudio = -1;
    r.ChannelID = ChannelID;
    return dir;
}

}  // namespace mvr::bench
