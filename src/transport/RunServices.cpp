/*
 * Connects the code of a run to whatever windows and subsystems are installed. Three file-wide
 * tables hold the options, the service hooks and the window hooks; accessors hand them out by
 * reference for installing, and the functions in run look their hook up at the moment of the call,
 * so a hook put in or taken out counts from the next call on. An empty hook leads to a no-op, an
 * empty result or a built-in fallback. The tables have no lock of their own.
 */
#include "transport/RunServices.h"

#include <chrono>
#include <thread>

#include "base/VGetTickCount.h"
#include "input/KeyMap.h"
#include "output/midiapi.h"
#include "platform/eventplayer/Corvane.h"

namespace mvr {

namespace {

RecordingOptionState gOptions;
RunServices gServices;
RunWindows gWindows;

// Stateless adapter to the event player. The mvr:: and corvane:: qualifiers are needed: inside the
// class the bare names would find these methods themselves and recurse without end.
class LibraryRunCalls final : public RunPlayerCalls {
public:
    void SetupPlayerOutput() override { mvr::SetupPlayerOutput(); }
    void Player_SetPos(double Beat) override { corvane::Player_SetPos(Beat); }
    void Channel_SetVolFactor(std::int32_t Slot, float Factor) override {
        corvane::Channel_SetVolFactor(Slot, Factor);
    }
    void Channel_SetMute(std::int32_t Slot, std::int32_t Muted) override { corvane::Channel_SetMute(Slot, Muted); }
    void Player_SetRecChannelI(std::int32_t Slot) override { corvane::Player_SetRecChannelI(Slot); }
    std::int32_t clock_CheckValid(double StartBeat) override { return corvane::clock_CheckValid(StartBeat); }
    void Player_Start() override { corvane::Player_Start(); }
};

}  // namespace

RecordingOptionState& RecordingOptions() { return gOptions; }
RunServices& RunHooks() { return gServices; }
RunWindows& RunViews() { return gWindows; }

RunPlayerCalls& EventPlayerRunCalls() {
    // Built at the first call and kept until the program ends, so the reference stays valid
    // between runs.
    static LibraryRunCalls calls;
    return calls;
}

namespace run {

// Without the hook the event is dropped, and the caller gets no sign of it; the other senders
// below work the same way.
void AddRecordedEvent(std::int32_t Slot, std::int32_t EventType, double Start, const EventData& Data) {
    if (gServices.SendAddRecordedEvent) gServices.SendAddRecordedEvent(Slot, EventType, Start, Data);
}

void DeleteEvent(std::int32_t ChannelID, std::int32_t EventID) {
    if (gServices.SendDeleteEvent) gServices.SendDeleteEvent(ChannelID, EventID);
}

void UpdateSongLength() {
    if (gServices.SendUpdateSongLength) gServices.SendUpdateSongLength();
}

void SetPlayPos(double Pos) {
    if (gServices.SendSetPlayPos) gServices.SendSetPlayPos(Pos);
}

void SetRecStart(double Pos) {
    if (gServices.SendSetRecStart) gServices.SendSetRecStart(Pos);
}

void SetRecEnd(double Pos) {
    if (gServices.SendSetRecEnd) gServices.SendSetRecEnd(Pos);
}

void AddEvent(std::int32_t ChannelID, std::int32_t EventType, double Start, const EventData& Data) {
    if (gServices.SendAddEvent) gServices.SendAddEvent(ChannelID, EventType, Start, Data);
}

void AddEventsDone() {
    if (gServices.SendAddEventsDone) gServices.SendAddEventsDone();
}

// A caller must test the result: it is nullptr whenever no hook is installed.
RunEditorView* EventsEditorOf(std::int32_t Slot) {
    return gWindows.EventsEditorOf ? gWindows.EventsEditorOf(Slot) : nullptr;
}

void SetPlaybackControlsEnabled(bool Enabled) {
    if (gWindows.SetPlaybackControlsEnabled) gWindows.SetPlaybackControlsEnabled(Enabled);
}

void FocusMainPane() {
    if (gWindows.FocusMainPane) gWindows.FocusMainPane();
}

// With a toolbar installed, NotesOctave is not written here; that is left to the button's handler.
void NotesOctaveButton(std::int32_t Index) {
    if (gWindows.CoolToolBar1_ButtonClicked)
        gWindows.CoolToolBar1_ButtonClicked(Index);
    else
        NotesOctave = Index;
}

void QChordsOctaveButton(std::int32_t Index) {
    if (gWindows.CoolToolBar2_ButtonClicked)
        gWindows.CoolToolBar2_ButtonClicked(Index);
    else
        QChordsOctave = Index;
}

void EndWavPreview() {
    if (gWindows.EndWavPreview) gWindows.EndWavPreview();
}

void GenerateMCEventsData() {
    if (gWindows.GenerateMCEventsData) gWindows.GenerateMCEventsData();
}

std::unique_ptr<AudioRunMixer> NewRunMixer(bool DecodeMode) {
    return gServices.NewRunMixer ? gServices.NewRunMixer(DecodeMode) : nullptr;
}

void ApplyAllOutChannelsFX() {
    if (gServices.ApplyAllOutChannelsFX) gServices.ApplyAllOutChannelsFX();
}

void RemoveAllOutChannelsFX() {
    if (gServices.RemoveAllOutChannelsFX) gServices.RemoveAllOutChannelsFX();
}

void RebuildAudioRouting(bool DecodeMode, std::int32_t Reserved) {
    if (gServices.RebuildAudioRouting) gServices.RebuildAudioRouting(DecodeMode, Reserved);
}

// The installed player is not owned here, so its installer must keep it alive while it is set.
RunPlayerCalls& Player() { return gServices.Player ? *gServices.Player : EventPlayerRunCalls(); }

std::unique_ptr<VGetTickCount> NewPlayClock() {
    return gServices.NewPlayClock ? gServices.NewPlayClock() : std::make_unique<VGetTickCount>();
}

// With a driver installed this returns while the run is still going, so what Pass and Done refer
// to must outlive the call. Without one it blocks until the run is over.
void Drive(std::int32_t IntervalMs, std::function<bool()> Pass, std::function<void()> Done) {
    if (gWindows.DriveRun) {
        gWindows.DriveRun(IntervalMs, std::move(Pass), std::move(Done));
        return;
    }
    // Sleeps first: with IntervalMs 10 and a Pass that returns false at its third call, at least
    // 30 ms go by before Done runs, once.
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(IntervalMs));
    } while (Pass());
    // StartPracticeTimer hands in an empty Done, and calling an empty std::function would throw.
    if (Done) Done();
}

// An installed timer gets neither IntervalMs nor Pass, which are then dropped.
void StartPracticeTimer(std::int32_t IntervalMs, std::function<bool()> Pass) {
    if (gWindows.StartPracticeTimer)
        gWindows.StartPracticeTimer();
    else
        Drive(IntervalMs, std::move(Pass), {});
}

void MC_Seek(double TimePos) {
    if (gServices.MusicCreator) gServices.MusicCreator->MC_Seek(TimePos);
}

void MC_SetChannelMute(std::int32_t Slot, bool Muted) {
    if (gServices.MusicCreator) gServices.MusicCreator->MC_SetChannelMute(Slot, Muted);
}

// The pointer test comes first, so without a Music Creator this is false and nothing is
// dereferenced.
bool MC_PlayTick(double TimePos) {
    return gServices.MusicCreator && gServices.MusicCreator->MC_PlayTick(TimePos);
}

void MC_MuteAll() {
    if (gServices.MusicCreator) gServices.MusicCreator->MC_MuteAll();
}

void MC_SetTimeOffset(double Offset) {
    if (gServices.MusicCreator) gServices.MusicCreator->MC_SetTimeOffset(Offset);
}

bool MC_ScrollOnPlayback() { return gServices.MusicCreator && gServices.MusicCreator->ScrollOnPlayback(); }

}  // namespace run

// Assigning fresh objects brings back the member defaults, such as RecSpeedPercent 100 rather than
// 0. References handed out earlier stay valid, and objects behind the raw pointers are let go, not
// deleted.
void ResetRunServices() {
    gOptions = RecordingOptionState{};
    gServices = RunServices{};
    gWindows = RunWindows{};
}

}  // namespace mvr
