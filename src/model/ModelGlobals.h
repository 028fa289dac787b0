#pragma once
// Project-wide values the channel model reads, and the services it asks of other
// parts of the program. The services are installed by their owners at start-up
// (the dispatcher, the chord and Music Creator code, the audio tracks, the
// windows); tests install doubles. Without an installed service the model does
// the plain thing each entry below names.

#include <cstdint>
#include <functional>
#include <string>

#include "base/ServiceHooks.h"

namespace mvr {

struct QChordData;
struct MCEventData;

// Stands for no channel, or for an argument not given (as a Double too).
inline constexpr std::int32_t Const_NoValue = 268435455;
inline constexpr double Const_NoValueD = 268435455.0;

// The project tempo at beat 0 (integer BPM); tempo changes take over from their beat.
extern std::int32_t SongBPM;
// Set for the duration of a song playback: the event lists log their changes then.
extern bool TrackChannelMods;
// Set by every change of the tempo map or the project tempo: a running playback
// re-clocks its song clock from the tempo map between its passes and clears it.
extern bool TempoChanged;
// The end of the last event of the song, in beats, and SongLength + 8: the
// editors' time range and the end every automation curve's last point stands for.
extern double SongLength;
extern double SongEndTime;
// A request to a running playback, read between its passes: move to this beat
// (-1.0 for none). Every play-position message writes it.
extern double PendingSeekPos;
// Song-length updates run while this is on; runs and batch edits switch it off.
extern bool UpdateSongLength_Enabled;

// Back to the values of a program start (tempo 80, no playback, no tempo or seek
// request, song-length updates on, empty song).
void ResetModelGlobals();

struct ModelServices {
    // Sends the delete-event message for an event of a channel (an edit pushed
    // it out of range). Without it the event list deletes the event itself.
    std::function<void(std::int32_t ChannelID, std::int32_t EventID)> SendDeleteEvent;
    // Sends the song-length message. Without it nothing happens.
    std::function<void()> SendUpdateSongLength;
    // Rebuilds a QChord's notes from root, chord type and octave (and its name
    // when SetName). Without it root, chord type and octave are stored and the
    // notes are moved by the change of the first note (see ChannelClass).
    std::function<void(QChordData& Chord, std::int32_t Root, std::int32_t ChordType, std::int32_t Octave,
                       bool SetName)>
        BuildQChord;
    // Recomputes the derived part of a Music Creator event after its root
    // changed. Without it the record is left as it is.
    std::function<void(MCEventData& Event)> MCEventData_Update;
    // Fills a Music Creator event's settings block with its style's defaults.
    // Without it the block's initialised byte is cleared, so that the part
    // player takes its style's defaults when it loads the block.
    std::function<void(MCEventData& Event)> MCEventData_SetDefaults;
    // Marks an audio file number as referenced. Without it nothing happens.
    std::function<void(std::int32_t FileN)> Mark_AudioFileUsed;
    // Replaces the text of the system clipboard. Without it nothing happens.
    std::function<void(const std::string& Text)> SetClipboardText;
};

// Every member of ModelServices, for the start-up wiring's check.
inline constexpr auto kModelServiceHooks = hooks::List(
    hooks::Hook("SendDeleteEvent", &ModelServices::SendDeleteEvent),
    hooks::Hook("SendUpdateSongLength", &ModelServices::SendUpdateSongLength),
    hooks::Hook("BuildQChord", &ModelServices::BuildQChord),
    hooks::Hook("MCEventData_Update", &ModelServices::MCEventData_Update),
    hooks::Hook("MCEventData_SetDefaults", &ModelServices::MCEventData_SetDefaults),
    hooks::Hook("Mark_AudioFileUsed", &ModelServices::Mark_AudioFileUsed),
    hooks::Hook("SetClipboardText", &ModelServices::SetClipboardText));
static_assert(hooks::ListsEveryMember<ModelServices>(kModelServiceHooks), "list every member of ModelServices");

ModelServices& Services();
void ResetModelServices();

}  // namespace mvr
