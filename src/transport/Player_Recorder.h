#pragma once
// Song playback: the whole project played from a beat until the user stops it
// or every channel has finished. The event player plays the rendered MIDI
// channels on its own clock; one in-process channel player per MIDI channel
// follows the same events (edits, the piano display, the end), audio channels
// play through the run's mixer and the Music Creator from its timeline. Between
// passes the run keeps the song clock and the event player's clock in step and
// takes up seeks (PendingSeekPos), tempo edits (TempoChanged) and mute and solo
// changes, and moves the play cursors of the views.
//
// The run is a sequence of passes driven from a timer (RunServices' DriveRun):
// PlaySong sets it up and hands its passes to the driver; each pass reads the
// clock, refreshes the views at most every 10 clock milliseconds and steps the
// players; a pass that finds IsPlaying cleared ends the run. Only one run exists
// at a time; window events run between passes, never inside one. Main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace mvr {

class VGetTickCount;
class AudioRunMixer;

inline constexpr int kPlayerSlots = 100;
using ChannelFlags = std::array<bool, kPlayerSlots>;

// The run's module state.
// The clock of the current run, created anew by each run.
VGetTickCount* PlayClock();
// True while a playback run is going; cleared by the stop and by the end of the song.
extern bool IsPlaying;
// The run ended because both sides finished.
extern bool PlayedToEnd;
// Set by the steps when their side has finished.
extern bool MidiPlayersDone;
extern bool AudioPlayersDone;
// System milliseconds of the last view refresh.
extern std::int64_t LastViewRefreshTick;

// The effective mute of every slot 0..99 by the solo rule: with any soloed
// channel in use only soloed ones sound (a soloed and muted one stays silent);
// without, every unmuted channel in use sounds; free slots count as muted.
void Get_ChannelsMuteStatus(ChannelFlags& Muted);

// What every run hands the event player before it starts: each MIDI channel in
// use gets its volume factor and its effective mute, so that a channel that mute
// or solo silences sends nothing from the run's first event on (the player hands
// its events over ahead of their time, before any refresh could mute them).
void SetPlayerChannels(const ChannelFlags& Muted);
// Before a run: a quiet note (key 64 at velocity 10, not live) on each of Slots'
// channels that sounds (not silenced by Muted) and plays no instrument. The
// caller ends the notes.
void SendQuietNotes(std::span<const std::int32_t> Slots, const ChannelFlags& Muted);

// What every run does at a view refresh with the effective mute: each slot whose
// flag differs from the one applied last goes to ToPlayers (the run's own
// players of that slot), to the Music Creator and, with EngineOn, to the event
// player; Applied then holds it.
void ApplyRunMuteChanges(const ChannelFlags& Muted, ChannelFlags& Applied, bool EngineOn,
                         const std::function<void(std::int32_t Slot, bool Muted)>& ToPlayers);
// Moves the play lines of the visible events editors of Slots to CurTime within
// about 40 ms: once one of them has scrolled (and redrawn) the rest move only
// their line, and those left when 40 ms have passed wait for the next refresh.
void EventsEditors_FollowPlay(std::span<const std::int32_t> Slots, double CurTime, bool AutoScroll);

// One step of every in-process player at the clock's time.
void Step_MidiPlayers();
// The same at song position t (beats) in place of the play clock's.
void Step_MidiPlayersAt(double t);
void Step_AudioPlayers();
// The transport window's time display.
void Show_TimePos(double TimePos);
// Switches off (and on again) the controls that could change the song.
void Set_PlaybackControls_Disabled();
void Set_PlaybackControls_Enabled();
void Begin_PlaybackUI();
void End_PlaybackUI();

// One playback run from StartPos (beats) at Speed (the clock factor); the events
// and audio editors scroll with it when ScrollEditors. Sets the run up and hands
// its passes to the driver; `Ended` runs after the run's last step. False when
// nothing was started (a run already goes, or the project has no channel: then
// `Ended` is not called).
bool PlaySong(double StartPos, bool ScrollEditors, float Speed, std::function<void()> Ended = {});
// One pass of the running playback; false once the run has ended (its end steps
// then ran in this call).
bool PlaySong_Pass();

// The players of an export: a player for every channel in use at beat 0, as a
// playback sets them up but without the editors, each MIDI player muted by the
// effective mute; the audio players join Mixer. Clock (in paused mode, fed by
// the export) becomes PlayClock. Step_MidiPlayers and Step_AudioPlayers then
// step them. False, and nothing kept, when a run goes or there is no player.
bool BeginExportRun(std::unique_ptr<VGetTickCount> Clock, std::unique_ptr<AudioRunMixer> Mixer);
// The effective mute and the slots of the MIDI players of the export run.
const ChannelFlags& ExportRunMutes();
std::vector<std::int32_t> ExportRunMidiSlots();
// Releases the export's players.
void EndExportRun();

// Forgets every run, as at program start; for tests.
void ResetSongPlayer();

}  // namespace mvr
