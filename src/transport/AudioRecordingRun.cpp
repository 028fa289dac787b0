#include "transport/AudioRecordingRun.h"

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioFiles.h"
#include "audio/AudioRecorder.h"
#include "audio/WavSnapshot.h"
#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "base/VGetTickCount.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "model/ViewInterfaces.h"
#include "output/CHannelPlayerClass.h"
#include "output/GCM_Midi.h"
#include "output/PartPlayers.h"
#include "output/RenderModule.h"
#include "transport/Player_Recorder.h"
#include "transport/RunMetronome.h"
#include "transport/RunServices.h"

namespace mvr {

bool AudioRunActive = false;
bool AudioRunStop = false;

namespace {

constexpr std::int16_t kInUse = -1;
constexpr std::int32_t kPassIntervalMs = 1;
constexpr std::int32_t kRefreshMs = 10;
constexpr std::int32_t kPollMs = 80;

struct RecMidiPlayer {
    std::unique_ptr<CHannelPlayerClass> Player;
    std::int32_t Slot = 0;
};

// Every audio channel in use has an entry; its player is null when the channel
// cannot play (it then stays silent, its editor still follows the run).
struct RecAudioPlayer {
    std::unique_ptr<AudioRunPlayer> Player;
    std::int32_t ChannelID = 0;
    std::int32_t Slot = 0;
};

// The run, alive from its set-up to the end of its clean-up.
struct AudioRun {
    std::unique_ptr<VGetTickCount> Clock;  // the run's own song clock
    std::vector<RecMidiPlayer> RecMidiPlayers;
    std::vector<std::int32_t> RecMidiChannelI;  // the slot of each MIDI player, in order
    std::vector<RecAudioPlayer> RecAudioPlayers;
    std::unique_ptr<AudioRunMixer> RunMixer;
    ChannelFlags RunMuted{};
    ChannelFlags PrevMuted{};  // the effective mute last applied
    RunMetronome Metronome;
    std::int32_t LastRefreshMS = 0;
    std::int32_t LastPollMS = 0;
    std::int32_t ChannelI = 0;
    std::int32_t ChannelID = 0;  // of the recorded channel
    double TimePos = 0.0;
    bool AutoScroll = false;
    bool UseMetronome = false;
    bool EngineOn = false;
    std::function<void()> Ended;
};

std::unique_ptr<AudioRun> gRun;

const ChannelRecord& Record(std::int32_t slot) { return ChannelTable[static_cast<std::size_t>(slot)]; }

AudioEditorView* AudioEditorOf(std::int32_t slot) {
    return ChannelObjects[static_cast<std::size_t>(slot)].AudioEditor.get();
}

// The audio editor of the channel with ID ChannelID in slot, when the channel is
// still there at the run's end.
AudioEditorView* AudioEditorOf(std::int32_t slot, std::int32_t ChannelID) {
    return ChannelSlotInUse(slot) && Record(slot).ChannelID == ChannelID ? AudioEditorOf(slot) : nullptr;
}

// The players of every channel in use, in slot order, muted by the effective
// mute, with their editors set for the run.
void AddPlayers(AudioRun& run) {
    for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        const ChannelRecord& r = Record(slot);
        if (r.InUse != kInUse) continue;
        if (IsAudioChannel(r)) {
            RecAudioPlayer a{nullptr, r.ChannelID, slot};
            if (run.RunMixer) a.Player = run.RunMixer->AddChannel(slot, r.ChannelID, run.TimePos);
            if (a.Player && run.RunMuted[static_cast<std::size_t>(slot)]) a.Player->SetMuteStatus(true);
            if (run.AutoScroll)
                if (AudioEditorView* ed = AudioEditorOf(slot)) ed->play_HScrollEnabled(false);
            run.RecAudioPlayers.push_back(std::move(a));
            continue;
        }
        RecMidiPlayer m{std::make_unique<CHannelPlayerClass>(), slot};
        m.Player->SetChannel(0, slot);
        m.Player->Ignora_Rec_ActiveNotes = true;
        m.Player->InitChannel_MidiData();
        m.Player->SetTimePos(run.TimePos);
        if (run.RunMuted[static_cast<std::size_t>(slot)]) m.Player->MuteChannel();
        if (RunEditorView* ed = run::EventsEditorOf(slot)) {
            ed->SetPlayMode(true);
            ed->TimePos_SetStartTime(run.TimePos, run.AutoScroll, true);
        }
        if (ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get()) cc->Defrag_Data();
        if (run.AutoScroll)
            if (RunEditorView* ed = run::EventsEditorOf(slot)) ed->Disable_H_Scrollbar();
        run.RecMidiPlayers.push_back(std::move(m));
        run.RecMidiChannelI.push_back(slot);
    }
}

// The event player gets the rendered song at the start position.
void PrepareEventPlayer(const AudioRun& run) {
    StopPlayerAndWait();
    ThreadEngineRunning = true;
    run::Player().SetupPlayerOutput();
    RenderAllChannels(false, -1);
    run::Player().Player_SetPos(run.TimePos);
    SetPlayerChannels(run.RunMuted);
    run::Player().Player_SetRecChannelI(-1);
}

void Refresh(AudioRun& run, double t, std::int32_t ms) {
    PlayPos = t;
    if (ms - run.LastPollMS > kPollMs) {
        Poll_AudioRecording();
        run.LastPollMS = ms;
    }
    Get_ChannelsMuteStatus(run.RunMuted);
    ApplyRunMuteChanges(run.RunMuted, run.PrevMuted, run.EngineOn, [&run](std::int32_t slot, bool muted) {
        for (RecMidiPlayer& m : run.RecMidiPlayers) {
            if (m.Slot != slot) continue;
            if (muted)
                m.Player->MuteChannel();
            else
                m.Player->UnMuteChannel();
        }
        for (RecAudioPlayer& a : run.RecAudioPlayers)
            if (a.Slot == slot && a.Player) a.Player->SetMuteStatus(muted);
    });
    PlayPanAutomationAt(t);
    PlayVolumeAutomationAt(t);
    Show_TimePos(t);
    PanVolEditors_ShowTimeLine(t);
    EventsEditors_FollowPlay(run.RecMidiChannelI, t, run.AutoScroll);
    for (const RecAudioPlayer& a : run.RecAudioPlayers)
        if (AudioEditorView* ed = AudioEditorOf(a.Slot)) ed->UpdatePlayCursor(run.AutoScroll);
    if (MusicCreatorView* mc = Views().MusicCreator) mc->UpdatePlayPos(t, run::MC_ScrollOnPlayback());
    run.LastRefreshMS = ms;
}

// The end of the run. The recording is fetched a last time, stopped and its
// file completed; then, unless the run was abandoned before anything played,
// the sound stops; then the song's state is put back and the run's Ended called.
void EndRun(bool Abandoned) {
    std::unique_ptr<AudioRun> run = std::move(gRun);
    Poll_AudioRecording();
    Stop_AudioRecording();
    AudioRecordingActive = false;
    if (!Abandoned) {
        run::MC_MuteAll();
        if (run->EngineOn) StopPlayerAndWait();
        run->Metronome.EndClick();
        Midi_AllNotesOff();
    }

    // The mixer goes with the players in it; the chains stay for the next run.
    for (RecAudioPlayer& a : run->RecAudioPlayers) a.Player.reset();
    run->RunMixer.reset();

    for (RecMidiPlayer& m : run->RecMidiPlayers) {
        m.Player->MuteChannel();
        if (RunEditorView* ed = run::EventsEditorOf(m.Slot)) {
            ed->SetPlayMode(false);
            ed->TimePos_End();
            if (run->AutoScroll) ed->Enable_h_Scrollbar();
        }
    }
    run::SetPlayPos(run->TimePos);
    for (const RecAudioPlayer& a : run->RecAudioPlayers) {
        if (AudioEditorView* ed = AudioEditorOf(a.Slot, a.ChannelID)) {
            ed->UpdatePlayCursor(true);
            if (run->AutoScroll) ed->play_HScrollEnabled(true);
        }
    }
    if (AudioEditorView* ed = AudioEditorOf(run->ChannelI, run->ChannelID)) ed->SelTakeShape_RestoreColour();

    UpdateSongLength_Enabled = true;
    run::UpdateSongLength();
    AudioRunActive = false;
    SendAllPatches();
    run::ApplyAllOutChannelsFX();
    ApplyVolumeAutomationStart();
    ThreadEngineRunning = false;
    run->RecMidiPlayers.clear();
    run->RecAudioPlayers.clear();
    if (run->Ended) run->Ended();
}

class AudioTracksCalls final : public AudioRecordingCalls {
public:
    std::int32_t Get_FreeAudioFileN(std::int32_t StartN) override { return mvr::Get_FreeAudioFileN(StartN); }
    std::string Get_AudioFilePath(std::int32_t FileN) override { return mvr::Get_AudioFilePath(FileN); }
    std::string Get_SnapshotPath(std::int32_t FileN) override { return mvr::Get_SnapshotPath(FileN); }
    std::int32_t Start_AudioRecording(std::int32_t Device, std::int32_t Channels, const std::string& Path) override {
        return mvr::Start_AudioRecording(Device, Channels, Path);
    }
    void Cancel_AudioRecording(const std::string& Path) override {
        mvr::Stop_AudioRecording();
        KillFileQuiet(Path);
    }
    void RecordWithPlayback(std::int32_t Slot, double TimePos, bool AutoScroll, bool UseMetronome,
                            std::function<void()> Ended) override {
        mvr::RecordWithPlayback(Slot, TimePos, AutoScroll, UseMetronome, std::move(Ended));
    }
    bool Create_WavSnapshot(const std::string& WavPath, const std::string& SnpPath, std::int32_t MsPerBlock,
                            std::int32_t& LengthMS) override {
        return mvr::Create_WavSnapshot(WavPath, SnpPath, MsPerBlock, LengthMS);
    }
};

}  // namespace

void RecordWithPlayback(std::int32_t ChannelI, double TimePos, bool AutoScroll, bool UseMetronome,
                        std::function<void()> Ended) {
    if (gRun) {
        ConsoleLog("An audio recording run goes already: a second one does not start");
        return;
    }
    if (ChannelI < 0 || ChannelI >= kPlayerSlots) {
        ConsoleLog("Audio recording run: no channel in slot " + std::to_string(ChannelI));
        return;
    }
    auto run = std::make_unique<AudioRun>();
    run->ChannelI = ChannelI;
    run->ChannelID = Record(ChannelI).ChannelID;
    run->TimePos = TimePos;
    run->AutoScroll = AutoScroll;
    run->UseMetronome = UseMetronome;
    run->Ended = std::move(Ended);

    // The run's clock at the song tempo from the start position, and the metronome.
    run->Clock = run::NewPlayClock();
    VGetTickCount& clock = *run->Clock;
    clock.CurBPM = SongBPM;
    clock.AddValue = TimePos;
    clock.Factor = 1.0f;
    clock.UseTempoChanges = true;
    run->Metronome.Start();

    // The mixer, the mute states and a player for every channel in use.
    run->RunMixer = run::NewRunMixer();
    Get_ChannelsMuteStatus(run->RunMuted);
    run->PrevMuted = run->RunMuted;
    AddPlayers(*run);
    if (run->RunMixer) run->RunMixer->Play();
    if (AudioEditorView* ed = AudioEditorOf(ChannelI)) ed->SelTakeShape_SetRecordingColour(kRecordingTakeColour);

    // Patches and effects; the Music Creator from the start position.
    SendAllPatches();
    run::RemoveAllOutChannelsFX();
    run::ApplyAllOutChannelsFX();
    if (PartPlayers().MC_PreparePlayback) PartPlayers().MC_PreparePlayback();
    run::MC_SetTimeOffset(0.0);
    run::MC_Seek(TimePos);
    for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (ChannelSlotInUse(slot) && run->RunMuted[static_cast<std::size_t>(slot)]) run::MC_SetChannelMute(slot, true);

    run->EngineOn = Global_UseThreadEngine != 0;
    if (run->EngineOn) PrepareEventPlayer(*run);

    // The run is on. The recording starts here (its latency is measured from
    // now) and the clock right after it.
    UpdateSongLength_Enabled = false;
    AudioRunActive = true;
    AudioRunStop = false;
    RecInputLevel = 0;
    Measure_RecordLatency();
    clock.Reset();
    gRun = std::move(run);

    if (gRun->EngineOn) {
        if (!AcceptPlayerClock(clock, TimePos, [](double beat) { return run::Player().clock_CheckValid(beat); })) {
            // Abandoned: nothing plays; the recording ends with what it has.
            EndRun(true);
            return;
        }
        run::Player().Player_Start();
    }
    run::Drive(kPassIntervalMs, RecordWithPlayback_Pass, {});
}

bool RecordWithPlayback_Pass() {
    if (!gRun) return false;
    AudioRun& run = *gRun;
    // The transport's stop (its button, the level window) reaches the run here,
    // and so does a take that has grown as large as a WAV file may be.
    if (AudioRecStopRequest || AudioRecordingFull()) AudioRunStop = true;
    if (AudioRunStop) {
        EndRun(false);
        return false;
    }
    const double t = run.Clock->GetTime();
    const std::int32_t ms = run.Clock->GetTimeMS();
    if (RecEndPos != -1.0 && t > RecEndPos) {
        AudioRunStop = true;
        EndRun(false);
        return false;
    }
    run.Metronome.Pass(t, run.UseMetronome);
    if (ms - run.LastRefreshMS >= kRefreshMs) Refresh(run, t, ms);
    Step_RecMidiPlayers();
    Step_RecAudioPlayers();
    return true;
}

bool Step_RecMidiPlayers() {
    if (!gRun) return false;
    const double t = gRun->Clock->GetTime();
    for (RecMidiPlayer& m : gRun->RecMidiPlayers) m.Player->PlayNextEvent(t);
    return run::MC_PlayTick(t);
}

void Step_RecAudioPlayers() {
    if (!gRun) return;
    const double t = gRun->Clock->GetTime();
    const std::int32_t ms = TimePos_To_TimeMS(t);
    for (RecAudioPlayer& a : gRun->RecAudioPlayers)
        if (a.Player) a.Player->Play(ms, t);
}

AudioRecordingCalls& AudioTracksRecording() {
    static AudioTracksCalls calls;
    return calls;
}

void ResetAudioRecordingRun() {
    gRun.reset();
    AudioRunActive = false;
    AudioRunStop = false;
}

}  // namespace mvr
