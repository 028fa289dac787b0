#include "transport/RecorderClass.h"

#include <algorithm>
#include <cmath>

#include "base/Settings.h"
#include "base/VGetTickCount.h"
#include "input/InputHandler.h"
#include "input/KeyAccessTable.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "model/ViewInterfaces.h"
#include "output/CHannelPlayerClass.h"
#include "output/GCM_Midi.h"
#include "output/GMPatchNames.h"
#include "output/RenderModule.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "transport/Player_Recorder.h"
#include "transport/RunServices.h"

namespace mvr {

std::array<std::int32_t, 128> NoteHoldCounts{};
bool RecLayoutClosed = false;

namespace {

constexpr std::int16_t kInUse = -1;
constexpr std::int32_t kRefreshMs = 10;
constexpr std::int32_t kNoteOffVelocity = 100;
constexpr std::uint8_t kStyleDistortedGuitar = 2;
constexpr double kStyleKeyLength = 100000.0;
constexpr std::int32_t kPracticeSlot = kScratchSlot_TestChannel;

std::unique_ptr<RecorderClass> gMainRecorder;
std::unique_ptr<RecorderClass> gPracticeRecorder;
// How many recorders are setting a run up now.
int gSettingUp = 0;

const ChannelRecord& Record(std::int32_t slot) { return ChannelTable[static_cast<std::size_t>(slot)]; }

// int(a x b) with both factors as 32-bit floats: to the nearest integer, halves to even.
std::int32_t ScaledVelocity(float a, float b) {
    const float product = a * b;
    return std::clamp(static_cast<std::int32_t>(RoundHalfEven(product)), 0, 127);
}

// The chord's notes as they sound for a chord of relative notes (its first note
// below 24) at octave Octave: each moved by Octave x 12 + 12.
std::int32_t RelativeNotesOffset(const QChordData& chord, std::int32_t octave) {
    return chord.Count > 0 && chord.Notes[0] < 24 ? octave * 12 + 12 : 0;
}

}  // namespace

// --- The run's players ------------------------------------------------------------------

struct RecorderClass::ChannelPlayer {
    std::unique_ptr<CHannelPlayerClass> Player;
    std::int32_t Slot = 0;
};

struct RecorderClass::AudioPlayer {
    std::unique_ptr<AudioRunPlayer> Player;
    std::int32_t ChannelID = 0;
    std::int32_t Slot = 0;
};

RecorderClass::RecorderClass() = default;

RecorderClass::~RecorderClass() = default;

bool RecorderClass::KeyIsDown(std::int32_t Key) const {
    return Key >= 0 && Key < kKeyMapEntries && keys_[static_cast<std::size_t>(Key)].Down;
}

bool RecorderClass::StopRequested() const { return EndRecording || RecLayoutClosed; }

// --- Start ----------------------------------------------------------------------------------

bool RecorderClass::StartRecording(double TimePos, float ClockFactor, std::int32_t ChannelID,
                                   std::int32_t RecordMode, bool UseMetronome, bool TimerMode) {
    if (!TimerMode) return SetUp(TimePos, ClockFactor, ChannelID, RecordMode, UseMetronome);
    // A timer tick of a running practice or test run: one pass, then the loop test.
    if (phase_ != Phase::Running) return false;
    Pass();
    if (StopRequested()) StopSequence(1);
    return false;
}

bool RecorderClass::LoopStep() {
    switch (phase_) {
        case Phase::WaitingForKey:
            if (StopRequested()) {
                // Nothing was played: the run ends without starting the clock.
                StopSequence(1);
                return false;
            }
            if (!Input_AnyKeyDown()) return true;
            return StartClock();
        case Phase::Running:
            if (StopRequested()) {
                StopSequence(1);
                return false;
            }
            Pass();
            return true;
        default:
            return false;
    }
}

bool RecorderClass::SetUp(double TimePos, float ClockFactor, std::int32_t ChannelID, std::int32_t RecordMode,
                          bool UseMetronome) {
    if (phase_ != Phase::Created || !Clock) return false;
    // Set up until the run is on; a set-up that fails leaves the recorder as it was.
    phase_ = Phase::SettingUp;
    ++gSettingUp;
    struct SetUpEnds {
        RecorderClass& rec;
        ~SetUpEnds() {
            --gSettingUp;
            if (rec.phase_ == Phase::SettingUp) rec.phase_ = Phase::Created;
        }
    } setUpEnds{*this};

    timePos_ = TimePos;
    curTime_ = TimePos;
    channelID_ = ChannelID;
    recordMode_ = RecordMode;
    useMetronome_ = UseMetronome;

    // The clock at the song tempo from the start position; any WAV preview ends.
    RecLayoutClosed = false;
    run::EndWavPreview();
    Clock->CurBPM = SongBPM;
    Clock->Factor = ClockFactor;
    Clock->AddValue = TimePos;
    Clock->UseTempoChanges = true;
    qPlayers_.clear();
    qKeys_.clear();
    mcPlayers_.clear();
    mcKeys_.clear();

    // The input.
    if (!Input_Start(Global_Current_Input)) {
        const std::size_t mode = static_cast<std::size_t>(std::clamp<std::int32_t>(Global_Current_Input, 0, 10));
        ui::MsgBox("Error initializing Input Device: " + InputDeviceNames[mode], ui::Buttons::OK, ui::Icon::Error);
        return false;
    }

    // No note held yet; the channel the run plays and records.
    NoteHoldCounts.fill(0);
    ClearHeldNoteCounts();
    recChannelI_ = PracticeMode ? kPracticeSlot : GetChannelIndexEx(ChannelID, false);
    if (recChannelI_ == -1) {
        // No such channel: the input started above stops again.
        Input_Stop();
        return false;
    }
    recIntensity_ = static_cast<float>(Record(recChannelI_).Intensity) / 100.0f;
    savedPlayPos_ = PlayPos;

    // The song around the recorded channel.
    if (!PracticeMode) {
        mixer_ = run::NewRunMixer();
        if (RunEditorView* ed = run::EventsEditorOf(recChannelI_)) {
            ed->TimePos_SetStartTime(TimePos, ScrollEventsEditor, false);
            if (ScrollEventsEditor) ed->Disable_H_Scrollbar();
        }
        audioPlayers_.clear();
        Get_ChannelsMuteStatus(muted_);
        for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot) {
            const ChannelRecord& r = Record(slot);
            if (r.InUse != kInUse) continue;
            if (IsAudioChannel(r)) {
                // Audio plays only at normal speed.
                if (ClockFactor != 1.0f || !mixer_) continue;
                std::unique_ptr<AudioRunPlayer> player = mixer_->AddChannel(slot, r.ChannelID, TimePos);
                if (!player) continue;
                if (muted_[static_cast<std::size_t>(slot)]) player->SetMuteStatus(true);
                audioPlayers_.push_back({std::move(player), r.ChannelID, slot});
                continue;
            }
            const bool recorded = slot == recChannelI_;
            // In overwrite mode the recorded channel's old events stay silent.
            if (recorded && RecordMode != kRecordMerge) continue;
            if (!recorded)
                if (RunEditorView* ed = run::EventsEditorOf(slot)) ed->TimePos_SetStartTime(TimePos, false, false);
            ChannelPlayer p{std::make_unique<CHannelPlayerClass>(), slot};
            p.Player->SetChannel(0, slot);
            p.Player->Ignora_Rec_ActiveNotes = !recorded;
            p.Player->InitChannel_MidiData();
            p.Player->SetTimePos(TimePos);
            if (muted_[static_cast<std::size_t>(slot)]) p.Player->MuteChannel();
            channelPlayers_.push_back(std::move(p));
        }
        if (mixer_) mixer_->Play();
        mutedApplied_ = muted_;
        UpdateSongLength_Enabled = false;
    }

    // The recording keyboard display.
    if (RecordingKeyboardView* keys = RunViews().RecordingKeyboard) {
        // Its caption, and how the run ends: only a recording records.
        std::string caption = "Piano layout (Rec)";
        std::string stopText = "Press ESC to stop recording.";
        if (PracticeMode) {
            stopText = "Press ESC to end the practice.";
            if (ChannelID == kPracticeChannelID) {
                caption = "Practice";
            } else if (ChannelID == kTestChannelID) {
                caption = "Test";
                stopText = "Press ESC to end the test.";
            } else {
                caption = "Practice [" + text::TrimBlanks(Record(kPracticeSlot).Name) + "]";
            }
        }
        keys->ShowFor(caption, stopText);
        ui::DoEvents();
    }

    // Patches and effects; the Music Creator from the start position.
    SendAllPatches();
    run::ApplyAllOutChannelsFX();
    if (PartPlayers().MC_PreparePlayback) PartPlayers().MC_PreparePlayback();
    run::MC_SetTimeOffset(0.0);
    run::MC_Seek(TimePos);
    // The lanes' players are made anew above: they get the run's mutes now.
    if (!PracticeMode)
        for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot)
            if (muted_[static_cast<std::size_t>(slot)] && ChannelSlotInUse(slot)) run::MC_SetChannelMute(slot, true);
    if (ChannelID == kPracticeChannelID) {
        const PatchEntry* first = PatchAt(MelodicPatchList, FindPatchIndex(0, 0, 0));
        Midi_SetPatch(0, 0, 0, first ? static_cast<std::int32_t>(first->Font) : 0);
        Midi_SetVolume(0, 127);
    }

    // The event player gets the song without (in overwrite mode) the recorded channel.
    engineOn_ = !PracticeMode && Global_UseThreadEngine != 0;
    if (engineOn_) {
        ThreadEngineRunning = true;
        StopPlayerAndWait();
        run::Player().SetupPlayerOutput();
        RenderAllChannels(false, static_cast<std::int16_t>(RecordMode == kRecordOverwrite ? recChannelI_ : -1));
        run::Player().Player_SetPos(TimePos);
        SetPlayerChannels(muted_);
        run::Player().Player_SetRecChannelI(recChannelI_);
        ClearLiveNoteCounts();
    }

    // Running, or waiting for the first key before the clock starts.
    EndRecording = false;
    Is_Recording = true;
    PlayedKeys_RunStarted();
    if (!PracticeMode && Global_Rec_WaitForKey) {
        phase_ = Phase::WaitingForKey;
        return true;
    }
    StartClock();
    return true;
}

bool RecorderClass::StartClock() {
    // The metronome's state, and the clock from the start position.
    metronome_.Start();
    Clock->Reset();
    phase_ = Phase::Running;
    // The event player starts once it accepts the clock.
    if (engineOn_) {
        if (!AcceptPlayerClock(*Clock, timePos_, [](double beat) { return run::Player().clock_CheckValid(beat); })) {
            // Nothing was started: the run ends from the practice timer's step on.
            StopSequence(2);
            return false;
        }
        run::Player().Player_Start();
    }
    return true;
}

// --- One pass ---------------------------------------------------------------------------------

void RecorderClass::Pass() {
    const double CurTime = Clock->GetTime();
    const std::int32_t CurMS = Clock->GetTimeMS();
    curTime_ = CurTime;
    metronome_.Pass(CurTime, useMetronome_ && RecordingOptions().UseMetronome);

    if (!PracticeMode) {
        if (EndTime != -1.0 && CurTime > EndTime) EndRecording = true;
        if (CurMS - lastRefreshMS_ >= kRefreshMs) Refresh(CurTime, CurMS);
        for (ChannelPlayer& p : channelPlayers_) p.Player->PlayNextEvent(CurTime);
        const std::int32_t ms = TimePos_To_TimeMS(CurTime);
        for (AudioPlayer& a : audioPlayers_) a.Player->Play(ms, CurTime);
        run::MC_PlayTick(CurTime);
    }

    Play_QChordNotes(CurTime, -1);
    for (auto& part : mcPlayers_)
        if (part) part->Play(CurTime);

    // The poller reads the keyboard only once it has reported every change it
    // holds, and then answers "none": a second round reports what that read
    // found in this pass instead of the next.
    std::int32_t mode = 0;
    for (int round = 0; round < 2; ++round) {
        for (std::int32_t key; (key = Input_GetNextMessage(mode)) != -1;) {
            if (mode == 0)
                KeyPressed(key);
            else
                KeyReleased(key);
        }
    }
}

void RecorderClass::Refresh(double CurTime, std::int32_t CurMS) {
    Show_TimePos(CurTime);
    if (RunEditorView* ed = run::EventsEditorOf(recChannelI_)) {
        ed->SetPlayMode(true);
        ed->TimePos_SetCurTime(CurTime, ScrollEventsEditor, false);
    }
    for (ChannelPlayer& p : channelPlayers_) {
        if (p.Slot == recChannelI_) continue;
        if (RunEditorView* ed = run::EventsEditorOf(p.Slot); ed && ed->IsVisible())
            ed->TimePos_SetCurTime(CurTime, false, true);
    }
    lastRefreshMS_ = CurMS;
    PanVolEditors_ShowTimeLine(CurTime);
    recIntensity_ = static_cast<float>(Record(recChannelI_).Intensity) / 100.0f;
    Get_ChannelsMuteStatus(muted_);
    ApplyRunMuteChanges(muted_, mutedApplied_, engineOn_, [this](std::int32_t slot, bool muted) {
        for (ChannelPlayer& p : channelPlayers_) {
            if (p.Slot != slot) continue;
            if (muted)
                p.Player->MuteChannel();
            else
                p.Player->UnMuteChannel();
        }
        for (AudioPlayer& a : audioPlayers_)
            if (a.Slot == slot) a.Player->SetMuteStatus(muted);
    });
    if (MusicCreatorView* mc = Views().MusicCreator) mc->UpdatePlayPos(CurTime, run::MC_ScrollOnPlayback());
}

// --- Stop -----------------------------------------------------------------------------------

void RecorderClass::StopSequence(int fromStep) {
    if (phase_ == Phase::Stopped) return;
    phase_ = Phase::Stopped;
    // The event player stops and every sounding note ends.
    if (fromStep <= 1) {
        if (engineOn_) StopPlayerAndWait();
        Midi_AllNotesOff();
    }
    metronome_.EndClick();
    // Every key the run holds is released as if let go now, so that what it
    // plays ends and is recorded with its length up to now. That includes a key
    // whose release the last poll read but never reported.
    for (std::int32_t key = 0; key < kKeyMapEntries; ++key)
        if (keys_[static_cast<std::size_t>(key)].Down) KeyReleased(key);

    // The take is committed.
    if (!PracticeMode) {
        run::MC_MuteAll();
        for (ChannelPlayer& p : channelPlayers_) p.Player->MuteChannel();
        if (recordMode_ == kRecordOverwrite) {
            if (ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(recChannelI_)].ChannelClass.get()) {
                // Collected first: each deletion changes the list being walked.
                std::vector<std::int32_t> doomed;
                cc->ForEachEventInOrder([&](std::int32_t, double start, std::int32_t, std::int32_t id, const EventData&) {
                    if (start >= timePos_ && start < curTime_) doomed.push_back(id);
                    return true;
                });
                for (std::int32_t id : doomed) run::DeleteEvent(channelID_, id);
            }
        }
        if (ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(recChannelI_)].ChannelClass.get())
            cc->CopyRecEvents();
        // Every editor the run started leaves run mode, hidden or not, whether it
        // scrolled or not: one left in it would keep its play line where the run
        // left it and stop following the play position.
        for (ChannelPlayer& p : channelPlayers_)
            if (p.Slot != recChannelI_)
                if (RunEditorView* ed = run::EventsEditorOf(p.Slot)) ed->TimePos_End();
        if (RunEditorView* ed = run::EventsEditorOf(recChannelI_)) {
            ed->SetPlayMode(false);
            ed->Enable_h_Scrollbar();
            ed->TimePos_End();
        }
        mixer_.reset();
        UpdateSongLength_Enabled = true;
        run::UpdateSongLength();
        EvEditors_UpdateChannel(channelID_);
        run::SetPlayPos(savedPlayPos_);
        ThreadEngineRunning = false;
    }

    // The input stops; patches, effects and volumes as before the run.
    Input_Stop();
    SendAllPatches();
    run::ApplyAllOutChannelsFX();
    ApplyVolumeAutomationStart();
    audioPlayers_.clear();
    channelPlayers_.clear();
    if (RecordingKeyboardView* keys = RunViews().RecordingKeyboard) keys->Unload();
    Is_Recording = false;
    PlayedKeys_RunEnded();
    if (RecStopped) RecStopped();
}

// --- Keys -----------------------------------------------------------------------------------

void RecorderClass::KeyPressed(std::int32_t Key) {
    if (Key < 0 || Key >= kKeyMapEntries) return;
    const KeyAssignRecord& assign = KeyAssign[static_cast<std::size_t>(Key)];
    HeldKey& held = keys_[static_cast<std::size_t>(Key)];
    if (assign.Assigned != -1 || held.Down) return;
    const std::int32_t entry = assign.DataIndex;
    const bool validEntry = entry >= 0 && entry < kKeyMapEntries;
    switch (assign.Type) {
        case KeyType_Note: {
            if (!validEntry) return;
            std::int32_t note = KeyNotes[static_cast<std::size_t>(entry)].Note;
            if (note >= 128) note = NotesOctave * 12 + note - 116;
            // A variable-octave note above the MIDI range does not sound, and its
            // release then finds no press to end.
            if (note < 0 || note > 127) return;
            held.Down = true;
            held.Type = KeyType_Note;
            NoteKey_Pressed(Key, note);
            MarkKeyPlayed(Key);  // its release is the note's, not a hot key
            return;
        }
        case KeyType_QChord:
            if (!validEntry) return;
            held.Down = true;
            held.Type = KeyType_QChord;
            QChordKey_Pressed(Key);
            MarkKeyPlayed(Key);
            return;
        case KeyType_Style:
            if (!validEntry) return;
            held.Down = true;
            held.Type = KeyType_Style;
            StyleKey_Pressed(Key);
            MarkKeyPlayed(Key);
            return;
        case KeyType_Special:
            held.Down = true;
            held.Type = KeyType_Special;
            SpecialKey_Pressed(Key);
            return;
        default:
            held.Down = true;
            held.Type = assign.Type;
            return;
    }
}

void RecorderClass::KeyReleased(std::int32_t Key) {
    if (Key < 0 || Key >= kKeyMapEntries) return;
    HeldKey& held = keys_[static_cast<std::size_t>(Key)];
    if (!held.Down) return;
    held.Down = false;
    // By the type the key had at its press: a layout changed meanwhile does not
    // send a note's release down the chord path.
    switch (held.Type) {
        case KeyType_Note: NoteKey_Released(Key); break;
        case KeyType_QChord: QChordKey_Released(Key); break;
        case KeyType_Style: StyleKey_Released(Key); break;
        default: break;
    }
}

void RecorderClass::HoldNote(std::int32_t Note, std::int32_t Velocity) {
    std::int32_t& count = NoteHoldCounts[static_cast<std::size_t>(Note)];
    // Only the first hold starts the note: a second key on it (or a MIDI key and
    // a PC key) would leave the event player's live count one up after both let go.
    if (++count == 1) Channel_NoteOn(recChannelI_, Note, Velocity, true);
}

void RecorderClass::LetGoNote(std::int32_t Note) {
    std::int32_t& count = NoteHoldCounts[static_cast<std::size_t>(Note)];
    if (count <= 0) return;  // nothing of this run holds it
    if (--count == 0) Channel_NoteOff(recChannelI_, Note, kNoteOffVelocity, true);
}

void RecorderClass::ShowNote(std::int32_t Note) {
    if (RecordingKeyboardView* keys = RunViews().RecordingKeyboard) keys->ShowNote(Note);
}

void RecorderClass::HideNote(std::int32_t Note) {
    if (RecordingKeyboardView* keys = RunViews().RecordingKeyboard) keys->HideNote(Note);
}

void RecorderClass::NoteKey_Pressed(std::int32_t Key, std::int32_t Note) {
    HeldKey& held = keys_[static_cast<std::size_t>(Key)];
    // The velocity of a MIDI key is written by the MIDI input's thread.
    held.Note.Note = static_cast<std::uint8_t>(Note);
    held.Note.Velocity = LoadKeyVelocity(Key);
    held.Note.Length = 0.0;
    held.StartTime = Clock->GetTime();
    HoldNote(Note, ScaledVelocity(static_cast<float>(held.Note.Velocity), recIntensity_));
    ShowNote(Note);
}

void RecorderClass::NoteKey_Released(std::int32_t Key) {
    HeldKey& held = keys_[static_cast<std::size_t>(Key)];
    held.Note.Length = Clock->GetTime() - held.StartTime;
    if (!PracticeMode) run::AddRecordedEvent(recChannelI_, EventType_Note, held.StartTime, &held.Note);
    LetGoNote(held.Note.Note);
    HideNote(held.Note.Note);
}

void RecorderClass::QChordKey_Pressed(std::int32_t Key) {
    HeldKey& held = keys_[static_cast<std::size_t>(Key)];
    const ChannelRecord& r = Record(recChannelI_);
    const std::int32_t output = ChannelOutputNumber(recChannelI_);
    if (r.Style == kStyleDistortedGuitar && OutputCurrentPatch[static_cast<std::size_t>(output)] != r.Patch)
        Channel_SetPatch(recChannelI_, r.Patch);
    held.Chord = KeyQChords[static_cast<std::size_t>(KeyAssign[static_cast<std::size_t>(Key)].DataIndex)];
    held.StartTime = curTime_;
    std::unique_ptr<QChordPlayer> player = PartPlayers().NewQChord ? PartPlayers().NewQChord() : nullptr;
    if (player) {
        player->WorkClock = Clock;
        player->SetQchordData(held.Chord, static_cast<std::int16_t>(QChordsOctave), curTime_);
    }
    held.PlayerIndex = static_cast<std::int32_t>(qPlayers_.size());
    qPlayers_.push_back(std::move(player));
    qKeys_.push_back(Key);
    const std::int32_t offset = RelativeNotesOffset(held.Chord, QChordsOctave);
    held.ShownCount = std::min<std::int32_t>(held.Chord.Count, 6);
    for (std::int32_t i = 0; i < held.ShownCount; ++i) {
        held.ShownNotes[static_cast<std::size_t>(i)] = held.Chord.Notes[static_cast<std::size_t>(i)] + offset;
        ShowNote(held.ShownNotes[static_cast<std::size_t>(i)]);
    }
}

void RecorderClass::Play_QChordNotes(double Time, std::int32_t Index) {
    const auto play = [&](QChordPlayer& player, double t) {
        QChordPlayer::NoteArray notes{}, msgs{};
        const std::int32_t last = std::min(player.GetMsg_On_Time(t, notes, msgs), QChordPlayer::kMaxMessages - 1);
        for (std::int32_t k = 0; k <= last; ++k) {
            const std::int32_t note = notes[static_cast<std::size_t>(k)];
            if (note > 127) continue;
            if (msgs[static_cast<std::size_t>(k)] == QChordPlayer::kMsgNoteOn)
                HoldNote(note, ScaledVelocity(recIntensity_, static_cast<float>(player.NotesVolume)));
            else if (msgs[static_cast<std::size_t>(k)] == QChordPlayer::kMsgNoteOff)
                LetGoNote(note);
        }
    };
    if (Index != -1) {
        if (Index >= 0 && Index < static_cast<std::int32_t>(qPlayers_.size()) && qPlayers_[static_cast<std::size_t>(Index)])
            play(*qPlayers_[static_cast<std::size_t>(Index)], -1.0);
        return;
    }
    for (auto& player : qPlayers_)
        if (player) play(*player, Time);
}

void RecorderClass::QChordKey_Released(std::int32_t Key) {
    HeldKey& held = keys_[static_cast<std::size_t>(Key)];
    const std::int32_t index = held.PlayerIndex;
    Play_QChordNotes(0.0, index);
    QChordData copy = held.Chord;
    const QChordPlayer* player =
        index >= 0 && index < static_cast<std::int32_t>(qPlayers_.size()) ? qPlayers_[static_cast<std::size_t>(index)].get()
                                                                            : nullptr;
    const std::int32_t workOctave = player ? player->WorkOctave : copy.Octave;
    copy.Octave = static_cast<std::uint8_t>(std::clamp(workOctave, 0, 255));
    copy.Length = curTime_ - held.StartTime;
    // A chord of relative notes becomes absolute at the octave it played in. At
    // octave 0 it stays relative: played back it takes octave 0's place again,
    // where made absolute it would sound an octave higher.
    if (workOctave != 0) {
        const std::int32_t offset = RelativeNotesOffset(copy, workOctave);
        for (std::int32_t i = 0; i < std::min<std::int32_t>(copy.Count, 6); ++i) {
            std::uint8_t& n = copy.Notes[static_cast<std::size_t>(i)];
            n = static_cast<std::uint8_t>(std::clamp(n + offset, 0, 127));
        }
    }
    for (std::int32_t i = 0; i < held.ShownCount; ++i) HideNote(held.ShownNotes[static_cast<std::size_t>(i)]);
    if (!PracticeMode) run::AddRecordedEvent(recChannelI_, EventType_QChord, held.StartTime, &copy);
    if (index >= 0 && index < static_cast<std::int32_t>(qPlayers_.size())) {
        const auto i = static_cast<std::size_t>(index);
        qPlayers_[i] = std::move(qPlayers_.back());
        qKeys_[i] = qKeys_.back();
        qPlayers_.pop_back();
        qKeys_.pop_back();
        if (i < qKeys_.size()) keys_[static_cast<std::size_t>(qKeys_[i])].PlayerIndex = index;
    }
    held.PlayerIndex = -1;
}

void RecorderClass::StyleKey_Pressed(std::int32_t Key) {
    HeldKey& held = keys_[static_cast<std::size_t>(Key)];
    held.Style = KeyStyles[static_cast<std::size_t>(KeyAssign[static_cast<std::size_t>(Key)].DataIndex)];
    held.StartTime = curTime_;
    std::unique_ptr<MCPartPlayer> part = PartPlayers().NewMCPart ? PartPlayers().NewMCPart() : nullptr;
    if (part) {
        part->ShowKeyStatus = true;
        part->AutoAddPreLength = false;
        part->PlayBassPreEvent = false;
        part->SetStyle(held.Style.Style);
        part->SetClassParams(curTime_, kStyleKeyLength, recChannelI_, true);
        part->LoadData(held.Style.CtrlData);
    }
    held.PlayerIndex = static_cast<std::int32_t>(mcPlayers_.size());
    mcPlayers_.push_back(std::move(part));
    mcKeys_.push_back(Key);
}

void RecorderClass::StyleKey_Released(std::int32_t Key) {
    HeldKey& held = keys_[static_cast<std::size_t>(Key)];
    const std::int32_t index = held.PlayerIndex;
    held.PlayerIndex = -1;
    if (index < 0 || index >= static_cast<std::int32_t>(mcPlayers_.size())) return;
    const auto i = static_cast<std::size_t>(index);
    std::unique_ptr<MCPartPlayer> part = std::move(mcPlayers_[i]);
    mcPlayers_[i] = std::move(mcPlayers_.back());
    mcKeys_[i] = mcKeys_.back();
    mcPlayers_.pop_back();
    mcKeys_.pop_back();
    if (i < mcKeys_.size()) keys_[static_cast<std::size_t>(mcKeys_[i])].PlayerIndex = index;
    if (!part) return;  // no part played: nothing to record
    const double pre = part->PrePatternLength;
    part.reset();  // ends the part's sounding notes
    MCEventData copy = held.Style;
    copy.PrePatternLength = pre;
    copy.Length = curTime_ - held.StartTime;
    if (held.StartTime - pre < 0.0) {
        // Its lead-in would begin before the song: the event plays without it,
        // from its own start.
        if (MusicCreatorRun* mc = RunHooks().MusicCreator) mc->ClearBassPreFlag(copy);
        copy.PrePatternLength = 0.0;
    }
    if (!PracticeMode) run::AddRecordedEvent(recChannelI_, EventType_MCEvent, held.StartTime, &copy);
}

void RecorderClass::SpecialKey_Pressed(std::int32_t Key) {
    if (Key >= kKeyF1 && Key <= kKeyF1 + 5)
        run::NotesOctaveButton(Key - kKeyF1);
    else if (Key >= kKeyF1 + 6 && Key <= kKeyF10)
        run::QChordsOctaveButton(Key - (kKeyF1 + 6));
    else if (Key == kKeyF11 || Key == kKeyF12)
        run::QChordsOctaveButton(Key - 83);
    else if (Key == kKeyEsc) {
        EndRecording = true;
        MarkRunEndingKey(Key);
    } else
        return;
    MarkKeyPlayed(Key);  // the run's key: its release runs no hot key
}

// --- The program's two recorders ---------------------------------------------------------

std::unique_ptr<RecorderClass>& MainRecorder() { return gMainRecorder; }
std::unique_ptr<RecorderClass>& PracticeRecorder() { return gPracticeRecorder; }
bool MainRecorderRecording() { return gMainRecorder && gMainRecorder->Is_Recording; }
bool PracticeRecorderRecording() { return gPracticeRecorder && gPracticeRecorder->Is_Recording; }
bool RunSettingUp() { return gSettingUp > 0; }

void ResetRecorders() {
    gMainRecorder.reset();
    gPracticeRecorder.reset();
    NoteHoldCounts.fill(0);
    RecLayoutClosed = false;
}

}  // namespace mvr
