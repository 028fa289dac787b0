/*
 * Drives the channel players of one run at a time, a live playback or an audio export, held in
 * gRun with its clock in gPlayClock. PlaySong builds the players, readies the outputs, starts the
 * event player when the engine is in use and hands PlaySong_Pass to run::Drive. Each pass reads
 * the clock, refreshes mutes and views when due, then steps the MIDI and audio players; once
 * IsPlaying is false the next pass tears the run down. An export calls BeginExportRun, does its
 * own stepping and must close with EndExportRun, or no other run can start.
 */
#include "transport/Player_Recorder.h"

#include <vector>

#include "base/Settings.h"
#include "base/VGetTickCount.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/TempoChangeClass.h"
#include "model/ViewInterfaces.h"
#include "output/CHannelPlayerClass.h"
#include "output/DueStamp.h"
#include "output/GCM_Midi.h"
#include "output/RenderModule.h"
#include "output/midiapi.h"
#include "platform/time/Clock.h"
#include "transport/RunServices.h"

namespace mvr {

bool IsPlaying = false;
bool PlayedToEnd = false;
// The step functions only set these two flags; a seek or the start of a new run clears them.
bool MidiPlayersDone = false;
bool AudioPlayersDone = false;
std::int64_t LastViewRefreshTick = 0;

namespace {

constexpr std::int16_t kInUse = -1;
constexpr std::int32_t kRefreshMs = 10;
constexpr std::int64_t kEditorsBudgetMs = 40;
// PendingSeekPos holds this value while no seek is waiting, which leaves 0.0 free as a real
// target, the song's start.
constexpr double kNoSeek = -1.0;

struct MidiPlayerEntry {
    std::unique_ptr<CHannelPlayerClass> Player;
    std::int32_t Slot = 0;
};

struct AudioPlayerEntry {
    std::unique_ptr<AudioRunPlayer> Player;
    std::int32_t Slot = 0;
    std::int32_t ChannelID = 0;
};

// One playback run: its clock, players and mixer, alive from PlaySong to its end.
struct PlaybackRun {
    VGetTickCount* Clock = nullptr;  // PlayClock
    std::vector<MidiPlayerEntry> MidiPlayers;
    std::vector<std::int32_t> MidiSlots;  // the slot of each MIDI player, in order
    std::vector<AudioPlayerEntry> AudioPlayers;
    std::unique_ptr<AudioRunMixer> Mixer;
    ChannelFlags Muted{};         // the effective mute, last computed
    ChannelFlags MutedApplied{};  // the mute last applied; all clear at the start
    bool ScrollEditors = false;
    bool EngineOn = false;
    double Cur = 0.0;
    std::int32_t LastRefreshMs = 0;
    std::function<void()> Ended;
};

std::unique_ptr<VGetTickCount> gPlayClock;
// Null means idle. PlaySong and BeginExportRun both refuse to start while it holds a run.
std::unique_ptr<PlaybackRun> gRun;

bool EngineInUse() { return Global_UseThreadEngine != 0; }

const ChannelRecord& Record(std::int32_t slot) { return ChannelTable[static_cast<std::size_t>(slot)]; }

// The event player's mute flag.
std::int32_t MuteFlag(bool muted) { return muted ? -1 : 0; }

// Applies every slot's effective mute that differs from the one applied last.
void ApplyMuteChanges(PlaybackRun& run) {
    ApplyRunMuteChanges(run.Muted, run.MutedApplied, run.EngineOn, [&run](std::int32_t slot, bool muted) {
        for (MidiPlayerEntry& m : run.MidiPlayers) {
            if (m.Slot != slot) continue;
            if (muted)
                m.Player->MuteChannel();
            else
                m.Player->UnMuteChannel();
        }
        for (AudioPlayerEntry& a : run.AudioPlayers)
            if (a.Slot == slot) a.Player->SetMuteStatus(muted);
    });
}

// Moves the running playback to PendingSeekPos. The event player is stopped before its position
// changes and started last, once the clock, the channel players and the Music Creator all stand at
// the new place. The caller's ms gets the clock's reading from after its reset.
void Seek(PlaybackRun& run, std::int32_t& ms) {
    const double p = PendingSeekPos;
    if (run.EngineOn) {
        Midi_AllNotesOff();
        StopPlayerAndWait();
        run::Player().Player_SetPos(p);
    }
    // A jump back can give finished players events again. Were both flags left set, the pass would
    // end the playback right after the seek.
    MidiPlayersDone = false;
    AudioPlayersDone = false;
    run.Clock->AddValue = p;
    run.Clock->Reset();
    run.Cur = p;
    ms = run.Clock->GetTimeMS();
    // Every MIDI player is muted first and only those not muted in run.Muted are let back in, so a
    // muted channel stays silent across the seek.
    for (MidiPlayerEntry& m : run.MidiPlayers) m.Player->MuteChannel();
    for (MidiPlayerEntry& m : run.MidiPlayers) {
        if (!run.Muted[static_cast<std::size_t>(m.Slot)]) m.Player->UnMuteChannel();
        m.Player->SetTimePos(p);
    }
    for (AudioPlayerEntry& a : run.AudioPlayers) a.Player->SetTimePos(p);
    run::MC_Seek(p);
    if (run.EngineOn) {
        run.Clock->Set_RenderDLL_Clock();
        run::Player().Player_Start();
    }
    // Without this, every later refresh would seek to the same place again.
    PendingSeekPos = kNoSeek;
}

// The order counts: a changed tempo reaches the clock before a seek resets it, and a seek may
// replace both run.Cur and ms, so the mutes, the automation and the views that follow already use
// the new position.
void Refresh(PlaybackRun& run, std::int32_t& ms) {
    PlayPos = run.Cur;
    if (TempoChanged) {
        run.Clock->UpdateClockTempo(run.Cur);
        TempoChanged = false;
    }
    if (PendingSeekPos != kNoSeek) Seek(run, ms);
    // The seek above worked with the mutes of the previous refresh; whatever the user changed
    // since is picked up here and applied as differences.
    Get_ChannelsMuteStatus(run.Muted);
    ApplyMuteChanges(run);
    PlayPanAutomationAt(run.Cur);
    PlayVolumeAutomationAt(run.Cur);
    Show_TimePos(run.Cur);
    PanVolEditors_ShowTimeLine(run.Cur);

    EventsEditors_FollowPlay(run.MidiSlots, run.Cur, run.ScrollEditors);
    for (AudioPlayerEntry& a : run.AudioPlayers)
        if (AudioEditorView* ed = ChannelObjects[static_cast<std::size_t>(a.Slot)].AudioEditor.get())
            ed->UpdatePlayCursor(run.ScrollEditors);
    if (MusicCreatorView* mc = Views().MusicCreator) mc->UpdatePlayPos(run.Cur, run::MC_ScrollOnPlayback());
    // After a seek, ms is the reading taken after the clock's reset. Keeping the older one could
    // hold refreshes back until the clock had passed it again.
    run.LastRefreshMs = ms;
}

// The end of a run. `fromStep` 3 skips the player's stop and the all-notes-off
// (the clock was refused: nothing was started).
void EndRun(int fromStep, double lastCur) {
    // gRun is emptied at once and the run lives on in this local, so the Ended callback, called
    // last, may start another playback without PlaySong finding a run in its way.
    std::unique_ptr<PlaybackRun> run = std::move(gRun);
    if (fromStep <= 1 && run->EngineOn) StopPlayerAndWait();
    if (fromStep <= 2) Midi_AllNotesOff();
    run::MC_MuteAll();
    for (MidiPlayerEntry& m : run->MidiPlayers) {
        m.Player->MuteChannel();
        if (RunEditorView* ed = run::EventsEditorOf(m.Slot)) {
            ed->SetPlayMode(false);
            ed->TimePos_End();
            if (run->ScrollEditors) ed->Enable_h_Scrollbar();
        }
    }
    IsPlaying = false;
    // A song that ran out rewinds to the start; one that was stopped keeps the position it had
    // reached.
    run::SetPlayPos(PlayedToEnd ? 0.0 : lastCur);
    run->AudioPlayers.clear();
    run->Mixer.reset();
    UpdateSongLength_Enabled = true;
    run::UpdateSongLength();
    SendAllPatches();
    run::ApplyAllOutChannelsFX();
    ApplyVolumeAutomationStart();
    ThreadEngineRunning = false;
    run->MidiPlayers.clear();
    if (run->Ended) run->Ended();
}

// A player for every channel in use, in slot order, muted by the effective mute.
// An export's players leave the editors and the event lists as they are.
void AddPlayers(PlaybackRun& run, double StartPos, bool ForExport) {
    for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        const ChannelRecord& r = Record(slot);
        if (r.InUse != kInUse) continue;
        const bool muted = run.Muted[static_cast<std::size_t>(slot)];
        if (IsAudioChannel(r)) {
            // Without a mixer, or when the mixer gives no player for the channel, the slot is
            // passed over and the rest of the song still plays.
            if (!run.Mixer) continue;
            std::unique_ptr<AudioRunPlayer> player = run.Mixer->AddChannel(slot, r.ChannelID, StartPos);
            if (!player) continue;
            if (muted) player->SetMuteStatus(true);
            run.AudioPlayers.push_back({std::move(player), slot, r.ChannelID});
            continue;
        }
        MidiPlayerEntry m{std::make_unique<CHannelPlayerClass>(), slot};
        m.Player->SetChannel(0, slot);
        m.Player->Ignora_Rec_ActiveNotes = true;
        m.Player->InitChannel_MidiData();
        m.Player->SetTimePos(StartPos);
        if (muted) m.Player->MuteChannel();
        // MidiSlots stays empty for an export, which is why ExportRunMidiSlots reads the slots
        // from the players instead.
        if (ForExport) {
            run.MidiPlayers.push_back(std::move(m));
            continue;
        }
        if (RunEditorView* ed = run::EventsEditorOf(slot)) {
            ed->SetPlayMode(true);
            ed->TimePos_SetStartTime(StartPos, run.ScrollEditors, false);
        }
        if (ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get()) cc->Defrag_Data();
        if (run.ScrollEditors)
            if (RunEditorView* ed = run::EventsEditorOf(slot)) ed->Disable_H_Scrollbar();
        run.MidiPlayers.push_back(std::move(m));
        run.MidiSlots.push_back(slot);
    }
}

}  // namespace

VGetTickCount* PlayClock() { return gPlayClock.get(); }

// Prepares an export's players at beat 0 and takes over the clock and the mixer. On false, because
// a run is on or no channel got a player, both are destroyed with the call, so a raw pointer the
// caller kept to the clock is then dangling.
bool BeginExportRun(std::unique_ptr<VGetTickCount> Clock, std::unique_ptr<AudioRunMixer> Mixer) {
    if (gRun) return false;
    auto run = std::make_unique<PlaybackRun>();
    MidiPlayersDone = false;
    AudioPlayersDone = false;
    Get_ChannelsMuteStatus(run->Muted);
    // AddPlayers mutes the new players from these flags itself, so they count as applied already.
    run->MutedApplied = run->Muted;
    ClearHeldNoteCounts();
    run->Mixer = std::move(Mixer);
    AddPlayers(*run, 0.0, true);
    if (run->MidiPlayers.empty() && run->AudioPlayers.empty()) return false;
    if (run->Mixer) run->Mixer->Play();
    gPlayClock = std::move(Clock);
    run->Clock = gPlayClock.get();
    gRun = std::move(run);
    return true;
}

const ChannelFlags& ExportRunMutes() {
    // With no run the reference goes to this static set, all clear. With a run it points into gRun
    // and is valid only until EndExportRun.
    static const ChannelFlags kNone{};
    return gRun ? gRun->Muted : kNone;
}

std::vector<std::int32_t> ExportRunMidiSlots() {
    std::vector<std::int32_t> slots;
    if (gRun)
        for (const MidiPlayerEntry& m : gRun->MidiPlayers) slots.push_back(m.Slot);
    return slots;
}

void EndExportRun() {
    if (!gRun) return;
    // Members are destroyed in reverse order of declaration, which would free the mixer before the
    // audio players it made; clearing them by hand turns that around. The clock stays in
    // gPlayClock until another run replaces it.
    gRun->AudioPlayers.clear();
    gRun->Mixer.reset();
    gRun->MidiPlayers.clear();
    gRun.reset();
}

// Sends only differences and records them in Applied. With slot 3 muted in Muted but not in
// Applied, ToPlayers and the Music Creator get the mute, the event player gets -1 if the engine is
// on, and the next call finds both equal and skips the slot.
void ApplyRunMuteChanges(const ChannelFlags& Muted, ChannelFlags& Applied, bool EngineOn,
                         const std::function<void(std::int32_t Slot, bool Muted)>& ToPlayers) {
    for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        const bool muted = Muted[s];
        if (muted == Applied[s]) continue;
        ToPlayers(slot, muted);
        run::MC_SetChannelMute(slot, muted);
        Applied[s] = muted;
        if (EngineOn) run::Player().Channel_SetMute(slot, MuteFlag(muted));
    }
}

// Gives the event player its full starting state, since later mute changes reach it only as
// differences. Intensity is a percentage: 80 becomes a factor of 0.8.
void SetPlayerChannels(const ChannelFlags& Muted) {
    for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        const ChannelRecord& r = Record(slot);
        if (r.InUse != kInUse || IsAudioChannel(r)) continue;
        run::Player().Channel_SetVolFactor(slot, static_cast<float>(r.Intensity) / 100.0f);
        run::Player().Channel_SetMute(slot, MuteFlag(Muted[static_cast<std::size_t>(slot)]));
    }
}

// Sends no note-offs; both callers follow with Midi_AllNotesOff, the export after a wait of one
// second.
void SendQuietNotes(std::span<const std::int32_t> Slots, const ChannelFlags& Muted) {
    for (const std::int32_t slot : Slots)
        if (!Muted[static_cast<std::size_t>(slot)] && OutputKindOf(ChannelOutputNumber(slot)) != OutputKind::VSTi)
            Channel_NoteOn(slot, 64, 10, false);
}

void EventsEditors_FollowPlay(std::span<const std::int32_t> Slots, double CurTime, bool AutoScroll) {
    LastViewRefreshTick = clock::MonotonicMs();
    // Once one editor returns true, this stays true for all editors after it in the same round.
    bool markerOnly = false;
    for (const std::int32_t slot : Slots) {
        if (RunEditorView* ed = run::EventsEditorOf(slot); ed && ed->IsVisible())
            markerOnly = ed->TimePos_SetCurTime(CurTime, AutoScroll, markerOnly) || markerOnly;
        // Checked after each slot, so the first editor always gets its update. Past 40 ms the
        // later slots miss this round, which keeps slow drawing from holding up the pass that
        // feeds the players.
        if (clock::MonotonicMs() - LastViewRefreshTick > kEditorsBudgetMs) break;
    }
}

// Starts with every slot muted, unused ones included. If any used channel is soloed, only soloed
// channels can sound, and their own mute still counts: with slot 0 soloed, slot 1 plain and slot 2
// soloed and muted, only slot 0 is heard. Without a solo, each used channel whose Mute is 0
// sounds.
void Get_ChannelsMuteStatus(ChannelFlags& Muted) {
    Muted.fill(true);
    bool solo = false;
    for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        const ChannelRecord& r = Record(slot);
        if (r.InUse == kInUse && r.Solo == -1) {
            Muted[static_cast<std::size_t>(slot)] = r.Mute != 0;
            solo = true;
        }
    }
    if (solo) return;
    for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        const ChannelRecord& r = Record(slot);
        if (r.InUse == kInUse && r.Mute == 0) Muted[static_cast<std::size_t>(slot)] = false;
    }
}

void Step_MidiPlayers() {
    if (!gRun || !gPlayClock) return;
    Step_MidiPlayersAt(gPlayClock->GetTime());
}

// Takes the time from the caller because the export steps these players ahead of its clock, while
// playback passes the clock's own time.
void Step_MidiPlayersAt(double t) {
    if (!gRun) return;
    bool allDone = true;
    for (MidiPlayerEntry& m : gRun->MidiPlayers) {
        m.Player->PlayDueEvents(t);
        allDone = allDone && m.Player->Done;
    }
    // Makes what the Music Creator sends in the tick below due at t, whatever time was set before.
    stamp::DueAt(t);
    // The tick stands first in the condition so that it runs at every step. Behind allDone, the
    // short circuit would keep the Music Creator silent until the last MIDI player had ended.
    if (!run::MC_PlayTick(t) && allDone) MidiPlayersDone = true;
}

void Step_AudioPlayers() {
    if (!gRun || !gPlayClock) return;
    const double t = gPlayClock->GetTime();
    const std::int32_t ms = TimePos_To_TimeMS(t);
    bool playing = false;
    // Play stands left of the || so that each player is stepped even when an earlier one is still
    // playing. With no audio players the result stays false and the flag is set at once, so a song
    // of MIDI channels alone can end.
    for (AudioPlayerEntry& a : gRun->AudioPlayers) playing = a.Player->Play(ms, t) || playing;
    if (!playing) AudioPlayersDone = true;
}

void Show_TimePos(double TimePos) {
    if (RecorderView* rec = Views().Recorder) rec->UpdateTimeDisplay(TimePos);
}

void Set_PlaybackControls_Disabled() { run::SetPlaybackControlsEnabled(false); }
void Set_PlaybackControls_Enabled() { run::SetPlaybackControlsEnabled(true); }
void Begin_PlaybackUI() { Set_PlaybackControls_Disabled(); }
void End_PlaybackUI() { Set_PlaybackControls_Enabled(); }

// False means that a run is already on or no channel got a player, and Ended is not called. True
// also covers a clock the event player refused; EndRun has then called Ended before this returns.
bool PlaySong(double StartPos, bool ScrollEditors, float Speed, std::function<void()> Ended) {
    if (gRun) return false;
    auto run = std::make_unique<PlaybackRun>();
    run->Ended = std::move(Ended);
    run->ScrollEditors = ScrollEditors;
    run->Cur = StartPos;

    // A new clock; any WAV preview ends.
    gPlayClock = run::NewPlayClock();
    VGetTickCount& clock = *gPlayClock;
    run::EndWavPreview();
    PendingSeekPos = kNoSeek;
    clock.CurBPM = SongBPM;
    clock.AddValue = StartPos;
    clock.Factor = Speed;
    clock.UseTempoChanges = true;

    // The mute states, the held-note counts and the run's audio mixer.
    MidiPlayersDone = false;
    AudioPlayersDone = false;
    Get_ChannelsMuteStatus(run->Muted);
    run->MutedApplied = run->Muted;
    ClearHeldNoteCounts();
    PlayedToEnd = false;
    run->Mixer = run::NewRunMixer();

    AddPlayers(*run, StartPos, false);

    // An empty project plays nothing.
    if (run->Mixer) run->Mixer->Play();
    if (run->MidiPlayers.empty() && run->AudioPlayers.empty()) return false;

    // Patches, and a quiet note through the outputs of the channels that sound.
    SendAllPatches();
    // The effects are off while the quiet notes sound and return only after the all-notes-off.
    run::RemoveAllOutChannelsFX();
    SendQuietNotes(run->MidiSlots, run->Muted);
    Midi_AllNotesOff();
    run::ApplyAllOutChannelsFX();

    // The Music Creator from the start position.
    if (PartPlayers().MC_PreparePlayback) PartPlayers().MC_PreparePlayback();
    run::MC_SetTimeOffset(0.0);
    run::MC_Seek(StartPos);
    for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (ChannelSlotInUse(slot) && run->Muted[static_cast<std::size_t>(slot)]) run::MC_SetChannelMute(slot, true);

    // The event player gets the rendered song.
    run->EngineOn = EngineInUse();
    if (run->EngineOn) {
        // Stopped before its output is set up and the song rendered; position, volumes and mutes
        // follow, all ahead of Player_Start.
        StopPlayerAndWait();
        ThreadEngineRunning = true;
        run::Player().SetupPlayerOutput();
        RenderAllChannels(false, -1);
        run::Player().Player_SetPos(StartPos);
        SetPlayerChannels(run->Muted);
        run::Player().Player_SetRecChannelI(-1);
    }

    // The run is on: the clock starts from the start position.
    UpdateSongLength_Enabled = false;
    IsPlaying = true;
    TempoChanged = false;
    run->Clock = gPlayClock.get();
    clock.Reset();
    // Must come before the lines below: EndRun takes the run from gRun, and PlaySong_Pass gives up
    // when it is null.
    gRun = std::move(run);
    if (gRun->EngineOn) {
        if (!AcceptPlayerClock(clock, StartPos,
                               [](double beat) { return run::Player().clock_CheckValid(beat); })) {
            EndRun(3, 0.0);
            return true;
        }
        run::Player().Player_Start();
    }
    run::Drive(1, PlaySong_Pass, {});
    return true;
}

bool PlaySong_Pass() {
    if (!gRun) return false;
    PlaybackRun& run = *gRun;
    if (!IsPlaying) {
        // EndRun destroys the run that the reference points to, so nothing may touch it
        // afterwards.
        EndRun(1, run.Cur);
        return false;
    }
    run.Cur = run.Clock->GetTime();
    std::int32_t ms = run.Clock->GetTimeMS();
    // With the last refresh at 120 ms, a pass at 127 only steps the players; one at 131 refreshes,
    // and the next is due from 141.
    if (ms - run.LastRefreshMs >= kRefreshMs) Refresh(run, ms);
    Step_MidiPlayers();
    Step_AudioPlayers();
    // The teardown waits for the next pass, so this one still returns true.
    if (MidiPlayersDone && AudioPlayersDone) {
        IsPlaying = false;
        PlayedToEnd = true;
    }
    return true;
}

// Drops the run and the clock as they stand, without the steps of EndRun, so Ended is not called.
void ResetSongPlayer() {
    gRun.reset();
    gPlayClock.reset();
    IsPlaying = false;
    PlayedToEnd = false;
    MidiPlayersDone = false;
    AudioPlayersDone = false;
    LastViewRefreshTick = 0;
}

}  // namespace mvr
