#pragma once
// What the recording run and song playback ask of the windows and of the
// subsystems around them, as plain interfaces and hooks. The program's wiring
// installs the services that exist (RunServices), the windows install
// themselves as they load (RunWindows), tests install doubles. Every hook left
// empty does the plain thing named beside it, so a run works (and is tested)
// without windows.
//
// Also here: the recording options as the transport window's check boxes hold
// them (kept in step by the dispatcher's option messages), and the driver that
// runs a run's passes from a timer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ServiceHooks.h"
#include "model/EventRecords.h"

namespace mvr {

class VGetTickCount;

// --- The recording options ------------------------------------------------------------

// The transport window's four check boxes and the main window's speed settings.
struct RecordingOptionState {
    bool UseMetronome = false;         // "Use Metronome"
    bool ViewPianoLayout = false;      // "View Piano layout on Playback"
    bool OverwriteData = false;        // "Overwrite data"
    bool ScrollEventsEditor = true;    // "Scroll events editor", ticked at load
    bool UseRecSpeed = false;          // the playback-options item "Use rec. speed"
    std::int32_t RecSpeedPercent = 100;  // the record-speed bar
};
RecordingOptionState& RecordingOptions();

// --- Windows a run moves ----------------------------------------------------------------

// The recording keyboard display: shows the notes that sound, swallows the keys of
// a recording and ends it when the user closes it.
class RecordingKeyboardView {
public:
    virtual ~RecordingKeyboardView() = default;
    // Shows the window modeless over the main window with its caption. StopText
    // says how the run it serves ends ("Press ESC to stop recording." for a
    // recording): the window then takes the focus and shows it. Empty, it only
    // shows a playback.
    virtual void ShowFor(const std::string& Caption, const std::string& StopText) = 0;
    // Closes it as the program does (not as the user's close).
    virtual void Unload() = 0;
    virtual void ShowNote(std::int32_t NoteN) = 0;
    virtual void HideNote(std::int32_t NoteN) = 0;
};

// A MIDI channel's events editor as a run moves its play line.
class RunEditorView {
public:
    virtual ~RunEditorView() = default;
    virtual bool IsVisible() const = 0;
    virtual void SetPlayMode(bool PlayMode) = 0;
    virtual void TimePos_SetStartTime(double StartTime, bool AutoScroll, bool JumpBackAtEnd) = 0;
    // True when the editor scrolled.
    virtual bool TimePos_SetCurTime(double CurTime, bool AutoScroll, bool UpdateMarkerOnly) = 0;
    virtual void TimePos_End() = 0;
    virtual void Disable_H_Scrollbar() = 0;
    virtual void Enable_h_Scrollbar() = 0;
};

// --- Audio channels during a run --------------------------------------------------------

// One audio channel playing into a run's mixer.
class AudioRunPlayer {
public:
    virtual ~AudioRunPlayer() = default;
    virtual void SetTimePos(double TimePos) = 0;
    // True while something still plays or is due.
    virtual bool Play(std::int32_t CurTimeMS, double CurTimeBeats) = 0;
    virtual void SetMuteStatus(bool Muted) = 0;
};

// A run's own mixer: created at the start of a run, freed at its end (with the
// players in it). Playing for playback and the recording runs; decoding for an
// export, which pulls it through its own mixer.
class AudioRunMixer {
public:
    virtual ~AudioRunMixer() = default;
    // The mixer stream (an audio library handle).
    virtual std::uint32_t MixerHandle() const = 0;
    // Puts the audio channel of slot `Slot` (ID ChannelID) into the mixer
    // through its effect chain, at StartPos; nullptr when it cannot play.
    virtual std::unique_ptr<AudioRunPlayer> AddChannel(std::int32_t Slot, std::int32_t ChannelID,
                                                       double StartPos) = 0;
    virtual void Play() = 0;
};

// --- Recording an audio channel ---------------------------------------------------------

// What recording an audio channel asks of the audio tracks.
class AudioRecordingCalls {
public:
    virtual ~AudioRecordingCalls() = default;
    // The first clip number from StartN that no clip uses, and the paths of a
    // clip's WAV file and waveform overview.
    virtual std::int32_t Get_FreeAudioFileN(std::int32_t StartN) = 0;
    virtual std::string Get_AudioFilePath(std::int32_t FileN) = 0;
    virtual std::string Get_SnapshotPath(std::int32_t FileN) = 0;
    // Opens the recording device and starts the WAV file: 0 when started, else
    // an error code (the device's, or 1 when the file cannot be written).
    virtual std::int32_t Start_AudioRecording(std::int32_t Device, std::int32_t Channels, const std::string& Path) = 0;
    // Takes back a start whose recording will not run: stops the device, closes
    // the empty take and removes its file.
    virtual void Cancel_AudioRecording(const std::string& Path) = 0;
    // The recording run with the song playing from TimePos; Ended runs once the
    // run has been stopped (AudioRecStopRequest) and has closed its file.
    virtual void RecordWithPlayback(std::int32_t Slot, double TimePos, bool AutoScroll, bool UseMetronome,
                                    std::function<void()> Ended) = 0;
    // Writes the waveform overview of a recorded file and gives its length in
    // milliseconds; false for a file that cannot be read.
    virtual bool Create_WavSnapshot(const std::string& WavPath, const std::string& SnpPath, std::int32_t MsPerBlock,
                                    std::int32_t& LengthMS) = 0;
};

// The level window that stands while an audio channel records.
class RecordingLevelView {
public:
    virtual ~RecordingLevelView() = default;
    // Shows it modeless over the main window with its caption.
    virtual void ShowFor(const std::string& Caption) = 0;
    // Hides it as the program does, which stops nothing (the user's close stops
    // the recording).
    virtual void HideView() = 0;
    // The value that fills the bar.
    virtual void SetMaxValue(std::int32_t MaxValue) = 0;
    // Draws the bar for Curvalue (limited to 0..MaxValue); ShowValue becomes the
    // window's level number unless it is Const_NoValue.
    virtual void UpdateView(std::int32_t Curvalue, std::int32_t ShowValue) = 0;
};

// --- The Music Creator during a run ---------------------------------------------------

class MusicCreatorRun {
public:
    virtual ~MusicCreatorRun() = default;
    virtual void MC_Seek(double TimePos) = 0;
    virtual void MC_SetChannelMute(std::int32_t Slot, bool Muted) = 0;
    // Starts due parts and plays the active ones; false when nothing is pending
    // or sounding.
    virtual bool MC_PlayTick(double TimePos) = 0;
    virtual void MC_MuteAll() = 0;
    // Beats taken off the time MC_PlayTick is given.
    virtual void MC_SetTimeOffset(double Offset) = 0;
    // Whether the window's "Scroll on Playback" box is not clear.
    virtual bool ScrollOnPlayback() const = 0;
    // A bass event's lead-in flag cleared, so that it plays without it.
    virtual void ClearBassPreFlag(MCEventData& Event) = 0;
};

// --- The event player as a run drives it ------------------------------------------------

class RunPlayerCalls {
public:
    virtual ~RunPlayerCalls() = default;
    // Hands the player the output's mode and handles.
    virtual void SetupPlayerOutput() = 0;
    virtual void Player_SetPos(double Beat) = 0;
    virtual void Channel_SetVolFactor(std::int32_t Slot, float Factor) = 0;
    virtual void Channel_SetMute(std::int32_t Slot, std::int32_t Muted) = 0;
    virtual void Player_SetRecChannelI(std::int32_t Slot) = 0;
    // 1 while the clock is not accepted for a start at StartBeat.
    virtual std::int32_t clock_CheckValid(double StartBeat) = 0;
    virtual void Player_Start() = 0;
};
// The program's event player.
RunPlayerCalls& EventPlayerRunCalls();

// --- The hooks ------------------------------------------------------------------------------

// What the program's wiring installs: the dispatcher's messages and the
// subsystems around the runs.
struct RunServices {
    // Messages to the dispatcher (unset: nothing is sent).
    std::function<void(std::int32_t Slot, std::int32_t EventType, double Start, const EventData& Data)>
        SendAddRecordedEvent;
    std::function<void(std::int32_t ChannelID, std::int32_t EventID)> SendDeleteEvent;
    std::function<void()> SendUpdateSongLength;
    std::function<void(double Pos)> SendSetPlayPos;
    std::function<void(double Pos)> SendSetRecStart;
    std::function<void(double Pos)> SendSetRecEnd;
    std::function<void(std::int32_t ChannelID, std::int32_t EventType, double Start, const EventData& Data)>
        SendAddEvent;
    std::function<void()> SendAddEventsDone;

    // The subsystems around the runs (unset: none of it plays).
    std::function<std::unique_ptr<AudioRunMixer>(bool DecodeMode)> NewRunMixer;
    MusicCreatorRun* MusicCreator = nullptr;
    // The output effects on the synthesizer's streams (unset: there are none).
    std::function<void()> ApplyAllOutChannelsFX;
    std::function<void()> RemoveAllOutChannelsFX;
    // Rebuilds the mixer graph (unset: nothing to rebuild).
    std::function<void(bool DecodeMode, std::int32_t Reserved)> RebuildAudioRouting;
    // Recording audio channels (unset: an audio channel cannot be recorded).
    AudioRecordingCalls* AudioRecording = nullptr;

    // The event player (unset: the program's).
    RunPlayerCalls* Player = nullptr;
    // A new clock for a playback (unset: one on the program's clock that hands
    // its parameters to the event player).
    std::function<std::unique_ptr<VGetTickCount>()> NewPlayClock;
};

// Every member of RunServices, for the start-up wiring's check.
inline constexpr auto kRunServiceHooks = hooks::List(
    hooks::Hook("SendAddRecordedEvent", &RunServices::SendAddRecordedEvent),
    hooks::Hook("SendDeleteEvent", &RunServices::SendDeleteEvent),
    hooks::Hook("SendUpdateSongLength", &RunServices::SendUpdateSongLength),
    hooks::Hook("SendSetPlayPos", &RunServices::SendSetPlayPos),
    hooks::Hook("SendSetRecStart", &RunServices::SendSetRecStart),
    hooks::Hook("SendSetRecEnd", &RunServices::SendSetRecEnd),
    hooks::Hook("SendAddEvent", &RunServices::SendAddEvent),
    hooks::Hook("SendAddEventsDone", &RunServices::SendAddEventsDone),
    hooks::Hook("NewRunMixer", &RunServices::NewRunMixer),
    hooks::Hook("MusicCreator", &RunServices::MusicCreator),
    hooks::Hook("ApplyAllOutChannelsFX", &RunServices::ApplyAllOutChannelsFX),
    hooks::Hook("RemoveAllOutChannelsFX", &RunServices::RemoveAllOutChannelsFX),
    hooks::Hook("RebuildAudioRouting", &RunServices::RebuildAudioRouting),
    hooks::Hook("AudioRecording", &RunServices::AudioRecording),
    hooks::Hook("Player", &RunServices::Player),
    hooks::Hook("NewPlayClock", &RunServices::NewPlayClock));
static_assert(hooks::ListsEveryMember<RunServices>(kRunServiceHooks), "list every member of RunServices");
RunServices& RunHooks();

// What the windows install as they load, and take back as they go (unset: no
// window is shown or moved).
struct RunWindows {
    RecordingKeyboardView* RecordingKeyboard = nullptr;
    std::function<RunEditorView*(std::int32_t Slot)> EventsEditorOf;
    // Switches the controls that could change the song off (false) and on.
    std::function<void(bool Enabled)> SetPlaybackControlsEnabled;
    std::function<void()> FocusMainPane;
    // The octave toolbars' buttons (unset: NotesOctave or QChordsOctave is set).
    std::function<void(std::int32_t Index)> CoolToolBar1_ButtonClicked;
    std::function<void(std::int32_t Index)> CoolToolBar2_ButtonClicked;
    // Ends a WAV preview that may be playing (unset: there is none).
    std::function<void()> EndWavPreview;
    // The style keys take the style panel's settings (unset: they keep theirs).
    std::function<void()> GenerateMCEventsData;
    // Calls Pass every IntervalMs until it returns false, then Done; returns at
    // once (unset: the passes run here, sleeping IntervalMs before each).
    std::function<void(std::int32_t IntervalMs, std::function<bool()> Pass, std::function<void()> Done)> DriveRun;
    // The main window's recording-device list: the device number of the chosen
    // entry, nullopt when none is chosen (unset: none is).
    std::function<std::optional<std::int32_t>()> RecordingDevice;
    // Whether the main window's mono/stereo label shows mono (unset: stereo).
    std::function<bool()> RecordingInputMono;
    RecordingLevelView* RecordingLevel = nullptr;
    // Starts the keyboard window's practice timer, whose ticks run
    // PracticeTimer_Tick until it returns false (unset: the run driver does).
    std::function<void()> StartPracticeTimer;
};
RunWindows& RunViews();

// The hooks above, each doing its plain thing when empty.
namespace run {
void AddRecordedEvent(std::int32_t Slot, std::int32_t EventType, double Start, const EventData& Data);
void DeleteEvent(std::int32_t ChannelID, std::int32_t EventID);
void UpdateSongLength();
void SetPlayPos(double Pos);
void SetRecStart(double Pos);
void SetRecEnd(double Pos);
void AddEvent(std::int32_t ChannelID, std::int32_t EventType, double Start, const EventData& Data);
void AddEventsDone();
RunEditorView* EventsEditorOf(std::int32_t Slot);
void SetPlaybackControlsEnabled(bool Enabled);
void FocusMainPane();
void NotesOctaveButton(std::int32_t Index);
void QChordsOctaveButton(std::int32_t Index);
void EndWavPreview();
void GenerateMCEventsData();
// A playing run mixer, or with DecodeMode one that the caller pulls.
std::unique_ptr<AudioRunMixer> NewRunMixer(bool DecodeMode = false);
void ApplyAllOutChannelsFX();
void RemoveAllOutChannelsFX();
void RebuildAudioRouting(bool DecodeMode, std::int32_t Reserved);
RunPlayerCalls& Player();
std::unique_ptr<VGetTickCount> NewPlayClock();
void Drive(std::int32_t IntervalMs, std::function<bool()> Pass, std::function<void()> Done);
// The practice run's passes: the keyboard window's timer, else Drive runs Pass
// every IntervalMs.
void StartPracticeTimer(std::int32_t IntervalMs, std::function<bool()> Pass);
// The Music Creator's calls; without it nothing is pending.
void MC_Seek(double TimePos);
void MC_SetChannelMute(std::int32_t Slot, bool Muted);
bool MC_PlayTick(double TimePos);
void MC_MuteAll();
void MC_SetTimeOffset(double Offset);
bool MC_ScrollOnPlayback();
}  // namespace run

// Empties every hook of both and puts the options back to a program start's; for tests.
void ResetRunServices();

}  // namespace mvr
