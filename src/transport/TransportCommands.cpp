/*
 * Starts, stops and finishes the song's runs: MIDI recording, audio recording, playback and
 * practice. A command checks that it may run, prepares the shared channel table, clock and
 * interface, and hands over to passes called repeatedly by a driver or timer. Stopping mainly sets
 * shared flags that those passes read, so a run ends in its own pass and its closing steps still
 * happen. MainRecorder and PracticeRecorder hold the current recorder objects, and a new run
 * replaces the object, so an old pointer must not be kept across a start.
 */
#include "transport/TransportCommands.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/AudioFiles.h"
#include "audio/AudioRecorder.h"
#include "base/TextRoutines.h"
#include "base/VGetTickCount.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "model/UndoPush.h"
#include "model/ViewInterfaces.h"
#include "output/GCM_Midi.h"
#include "output/GMPatchNames.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "transport/AudioRecordingRun.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"

namespace mvr {

namespace {

constexpr std::int32_t kPracticeTimerMs = 5;
constexpr std::int32_t kLoopMs = 1;
constexpr double kPositionStep = 8.0;
constexpr std::int32_t kLevelMaxValue = 60;
constexpr std::int32_t kSnapshotMsPerBlock = 10;

// The slot of the current channel when it is a MIDI channel in use, else -1.
std::int32_t CurrentMidiSlot() {
    // The slot is checked for being negative before it indexes ChannelTable, because the current
    // channel's ID may no longer have a slot.
    const std::int32_t id = CurrentPropertiesChannelID();
    if (id == Const_NoValue) return -1;
    const std::int32_t slot = GetChannelIndex(id);
    if (slot < 0 || IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])) return -1;
    return slot;
}

// The channel the keyboard window's try-out plays when no MIDI channel is chosen.
void MakePianoScratchChannel() {
    ChannelRecord& r = ChannelTable[static_cast<std::size_t>(kScratchSlot_KeyboardTryOut)];
    // The whole record is reset first, so nothing from an earlier try-out stays in the scratch
    // slot. The ID set below is the one SetUpPractice gives the recorder when it falls back to
    // this channel.
    r = ChannelRecord{};
    r.Name = FixedChannelName("");
    r.InUse = -1;
    r.OutputIndex = 0;
    r.Pan = 64;
    r.Intensity = 100;
    r.Patch = 0;
    r.ChannelID = kPracticeChannelID;
}

// What follows an audio recording: the level window goes, and the recorded
// file becomes a clip of the channel when its overview can be made.
void FinishAudioRecording(std::int32_t ChannelID, std::int32_t Slot, std::int32_t FileN, const std::string& Path,
                          double Start) {
    if (RecordingLevelView* level = RunViews().RecordingLevel) level->HideView();
    MainFrameView* frame = Views().Frame;
    if (frame) frame->ShowStatus("Loading wav file", "", true);
    // Pending events run here, before the snapshot work. They may change the channels, which is
    // why the slot is looked up again below instead of relying on the Slot argument.
    ui::DoEvents();
    AudioRecordingCalls* audio = RunHooks().AudioRecording;
    std::int32_t lengthMS = 0;
    // The snapshot call also fills lengthMS, which the clip needs, so a failure adds neither a
    // clip nor to the file count.
    if (audio && audio->Create_WavSnapshot(Path, audio->Get_SnapshotPath(FileN), kSnapshotMsPerBlock, lengthMS)) {
        ++AudioFilesCreated;
        AudioClipData clip;
        clip.Used = 0;
        clip.LengthMS = lengthMS;
        clip.FadeInEndMS = -1;
        clip.FadeOutStartMS = -1;
        // The channel may have gone while it recorded; its clip then goes nowhere.
        const std::int32_t slot = GetChannelIndex(ChannelID);
        // The take number is read only when the channel still sits in the slot it recorded from; a
        // channel found in another slot gets its clip with take 0.
        clip.Take = slot == Slot && slot >= 0 ? ChannelTable[static_cast<std::size_t>(slot)].Take : 0;
        clip.FileN = FileN;
        if (slot >= 0) {
            run::AddEvent(ChannelID, EventType_AudioClip, Start, &clip);
            run::AddEventsDone();
        }
    } else {
        ui::MsgBox("Error parsing wav file", ui::Buttons::OK, ui::Icon::Error);
    }
    if (frame) frame->UnloadStatus();
}

// Recording an audio channel: the main window's recording device into a new
// clip file while the song plays.
void RecordAudioChannel(std::int32_t ChannelID, std::int32_t Slot) {
    const RunWindows& w = RunViews();
    // A missing callback counts the same as no device chosen, and both lead to the message.
    const std::optional<std::int32_t> device = w.RecordingDevice ? w.RecordingDevice() : std::nullopt;
    if (!device) {
        ui::MsgBox("Please select the audio device to record from", ui::Buttons::OK, ui::Icon::Warning);
        return;
    }
    AudioRecordingCalls* audio = RunHooks().AudioRecording;
    if (!audio) {
        ConsoleLog("Audio channels cannot be recorded yet: the audio tracks are missing");
        return;
    }
    const std::int32_t fileN = audio->Get_FreeAudioFileN(0);
    const std::string path = audio->Get_AudioFilePath(fileN);
    const bool mono = w.RecordingInputMono && w.RecordingInputMono();
    // The device is opened before the undo step is pushed, so a device that fails to open leaves
    // no "Recording" step behind.
    const std::int32_t result = audio->Start_AudioRecording(*device, mono ? 1 : 2, path);
    if (result != 0) {
        ui::MsgBox("Error initializing input device\r\nError: " + std::to_string(result), ui::Buttons::OK,
                   ui::Icon::Error);
        return;
    }
    // A recording that could not be undone does not run (the push said why):
    // the device opened for it stops and its empty take goes.
    if (!UndoPush(UndoPushKind::ChannelEvents, "Recording", Slot)) {
        audio->Cancel_AudioRecording(path);
        return;
    }
    if (RecordingLevelView* level = w.RecordingLevel) {
        level->ShowFor("Recording [" + text::TrimBlanks(ChannelTable[static_cast<std::size_t>(Slot)].Name) + "]");
        level->SetMaxValue(kLevelMaxValue);
    }
    InputLevelMeterOn = true;
    AudioRecordingActive = true;
    // A stop asked for before this recording does not end it.
    AudioRecStopRequest = false;
    // A negative start means that no recording area is set, as after Marks_SelectNone; recording
    // then begins at beat 0.
    const double start = RecStartPos < 0.0 ? 0.0 : RecStartPos;
    // The callback captures its values by copy because it may run after this function has returned
    // and its locals are gone.
    audio->RecordWithPlayback(Slot, start, true, RecordingOptions().UseMetronome,
                              [ChannelID, Slot, fileN, path, start] {
                                  FinishAudioRecording(ChannelID, Slot, fileN, path, start);
                              });
}

}  // namespace

void Transport_Record() {
    // The refusals down to the practice check come before any change to the song or the controls,
    // so a refused call leaves both as they were.
    if (IsBusy() || RunSettingUp()) return;
    const std::int32_t id = CurrentPropertiesChannelID();
    if (id == Const_NoValue || GetChannelIndex(id) < 0) {
        ui::MsgBox("Please select a channel");
        run::FocusMainPane();
        return;
    }
    if (PracticeRecorderRecording()) {
        ui::MsgBox("You need to close the Practice window to start recording", ui::Buttons::OK, ui::Icon::Warning);
        run::FocusMainPane();
        return;
    }
    if (ChannelsListView* list = Views().ChannelsList) list->SetInfoStatus(false, 0);
    const std::int32_t slot = GetChannelIndexEx(id, false);
    if (IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])) {
        RecordAudioChannel(id, slot);
        return;
    }

    // A recording that could not be undone does not start (the push said why),
    // and the controls stay as they were.
    if (!UndoPush(UndoPushKind::ChannelEvents, "Recording", slot)) {
        run::FocusMainPane();
        return;
    }
    // From here on, each way out has to go through done, or the playback controls would stay
    // disabled.
    Set_PlaybackControls_Disabled();
    const RecordingOptionState& options = RecordingOptions();
    MainRecorder() = std::make_unique<RecorderClass>();
    RecorderClass& rec = *MainRecorder();
    // The clock is shared with practice, so done sets its Factor back to 1 after a recording at
    // another speed.
    rec.Clock = &SharedSongClock;
    rec.EndTime = RecEndPos;
    rec.ScrollEventsEditor = options.ScrollEventsEditor;
    run::GenerateMCEventsData();
    const double start = RecStartPos < 0.0 ? 0.0 : RecStartPos;
    // The percentage becomes a factor: 50 gives 0.5.
    const float factor = static_cast<float>(options.RecSpeedPercent) / 100.0f;
    const auto done = [] {
        SharedSongClock.Factor = 1.0f;
        Set_PlaybackControls_Enabled();
        run::FocusMainPane();
    };
    if (!rec.StartRecording(start, factor, id, options.OverwriteData ? kRecordOverwrite : kRecordMerge, true, false)) {
        done();
        return;
    }
    // The pass asks for MainRecorder anew each time instead of capturing rec, so a recorder that
    // is gone ends the loop and a dead reference is never used.
    run::Drive(kLoopMs, [] { return MainRecorder() && MainRecorder()->LoopStep(); }, done);
}

void Transport_Play(bool ShowPianoLayout) {
    if (IsBusy()) return;
    // Begin_PlaybackUI and TrackChannelMods are undone by ended below, which therefore has to run
    // both after a finished playback and after a refused start.
    Begin_PlaybackUI();
    const double start = PlayPos < 0.0 ? 0.0 : PlayPos;
    TrackChannelMods = true;

    bool showLayout = false;
    if (ShowPianoLayout) {
        const std::int32_t slot = CurrentMidiSlot();
        if (RecordingKeyboardView* keys = RunViews().RecordingKeyboard; keys && slot >= 0) {
            const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
            // The output number is set before the display is shown for that channel.
            ShownOutChannelI = ChannelOutputNumber(slot);
            keys->ShowFor("Piano Layout (" + text::TrimBlanks(r.Name) + ")", {});
            showLayout = true;
        }
    }
    const RecordingOptionState& options = RecordingOptions();
    const float speed = options.UseRecSpeed ? static_cast<float>(options.RecSpeedPercent) / 100.0f : 1.0f;
    // showLayout is captured by value, so the end step unloads the keyboard display only if this
    // call opened it.
    const auto ended = [showLayout] {
        if (showLayout)
            if (RecordingKeyboardView* keys = RunViews().RecordingKeyboard) keys->Unload();
        End_PlaybackUI();
        run::FocusMainPane();
        TrackChannelMods = false;
    };
    // When PlaySong refuses, no run exists to call ended later, so it is called here at once.
    if (!PlaySong(start, options.ScrollEventsEditor, speed, ended)) ended();
}

void Transport_Stop() {
    run::EndWavPreview();
    // The recorder is only flagged, not destroyed, since its passes still have to carry out the
    // end steps.
    if (MainRecorder()) MainRecorder()->EndRecording = true;
    IsPlaying = false;
    AudioRecStopRequest = true;
}

void Transport_StopAll() {
    Transport_Stop();
    if (PracticeRecorder()) PracticeRecorder()->EndRecording = true;
}

std::optional<double> PositionButtonTarget(std::int32_t Index, double PlayPos, double SongLength) {
    switch (Index) {
        case 0: return 0.0;
        // The position is cut to a whole beat before the step: from 13.7, back gives 5 and forward
        // gives 21, or 20 in a song 20 beats long.
        case 1: return std::max(0.0, std::floor(PlayPos) - kPositionStep);
        case 2: {
            const double on = std::floor(PlayPos) + kPositionStep;
            return on > SongLength ? std::nearbyint(SongLength) : on;
        }
        case 3: return SongLength;
        default: return std::nullopt;
    }
}

void Transport_MovePlayPos(std::int32_t Index) {
    // Only a main recording blocks the move; a playback does not.
    if (MainRecorderRecording()) return;
    if (const std::optional<double> target = PositionButtonTarget(Index, PlayPos, SongLength)) run::SetPlayPos(*target);
}

std::string TimeDisplayText(double Pos) {
    return BeatsToBarBeatText(Pos, 0) + "/" + MsToTimeText(TimePos_To_TimeMS(Pos));
}

void Marks_SelectMark(std::int32_t Slot) {
    if (Slot < 0 || Slot >= kMarksSlots || MarksTable[static_cast<std::size_t>(Slot)].InUse == 0) return;
    const MarkRecord& m = MarksTable[static_cast<std::size_t>(Slot)];
    // m refers into MarksTable, so the end is read before SetRecStart runs, and both values come
    // from the same state of the mark.
    const double end = m.EndPos;
    run::SetRecStart(m.StartPos);
    run::SetRecEnd(end);
}

void Marks_SelectNone() {
    // Negative values stand for no area; Transport_Record turns a negative start into beat 0.
    run::SetRecStart(-1.0);
    run::SetRecEnd(-1.0);
}

void Marks_SetStartAtPlayPos() { run::SetRecStart(PlayPos); }

void Marks_SetEndAtPlayPos() { run::SetRecEnd(PlayPos); }

namespace {

// A practice run still going ends now, with its end steps (its held notes end).
void EndPracticeRun() {
    RecorderClass* rec = PracticeRecorder().get();
    if (!rec || !rec->Is_Recording) return;
    // The flag has to be set before the loop, because the passes below end only once the recorder
    // sees it. A final argument of true makes StartRecording carry on the run in progress rather
    // than begin one.
    rec->EndRecording = true;
    while (rec->Is_Recording) rec->StartRecording(0.0, 0.0f, 0, 0, true, true);
}

}  // namespace

bool SetUpPractice() {
    if (IsBusy() || RunSettingUp()) return false;
    // The old run has to finish before the new recorder is assigned below, since that assignment
    // destroys the old object along with any end steps still due.
    EndPracticeRun();
    // A channel change noted before this start is already covered by it; left set, the flag would
    // make the first tick restart practice needlessly.
    if (KeyboardSetupView* kb = Views().KeyboardSetup) kb->ChannelSelected_Changed = false;
    PracticeRecorder() = std::make_unique<RecorderClass>();
    RecorderClass& rec = *PracticeRecorder();
    rec.Clock = &SharedSongClock;
    rec.EndTime = -1.0;
    rec.ScrollEventsEditor = false;
    rec.PracticeMode = true;

    // The scratch channel is built even when a MIDI channel is current, so the fallback below
    // finds it ready.
    MakePianoScratchChannel();
    std::int32_t source = CurrentMidiSlot();
    std::int32_t runID = 0;
    if (source >= 0) {
        runID = ChannelTable[static_cast<std::size_t>(source)].ChannelID;
    } else {
        // With no current MIDI channel, the scratch slot becomes the source, and output 0 gets
        // patch 0 and volume 127. The font is taken from the patch list, or is 0 when the list has
        // no such entry.
        source = kScratchSlot_KeyboardTryOut;
        runID = kPracticeChannelID;
        const PatchEntry* first = PatchAt(MelodicPatchList, FindPatchIndex(0, 0, 0));
        Midi_SetPatch(0, 0, 0, first ? static_cast<std::int32_t>(first->Font) : 0);
        Midi_SetVolume(0, 127);
        run::RebuildAudioRouting(false, -1);
    }
    run::GenerateMCEventsData();
    // The copy comes after the source is settled, so the test slot mirrors either the current
    // channel or the scratch one.
    ChannelTable[static_cast<std::size_t>(kScratchSlot_TestChannel)] =
        ChannelTable[static_cast<std::size_t>(source)];

    return rec.StartRecording(0.0, 1.0f, runID, kRecordMerge, true, false);
}

bool StartPractice() {
    // Practice started again while it runs goes on with the same timer.
    const bool timerRuns = PracticeRecorderRecording();
    if (!SetUpPractice()) return false;
    // timerRuns was read before the set-up, because afterwards the new run would make the answer
    // true even where no timer exists yet. A second timer would double the passes.
    if (!timerRuns) run::StartPracticeTimer(kPracticeTimerMs, PracticeTimer_Tick);
    return true;
}

bool PracticeTimer_Tick() {
    RecorderClass* rec = PracticeRecorder().get();
    // Practice started anew while it ran: the timer is the new run's, whose
    // set-up lets it tick before the run is on.
    if (rec && rec->SettingUp()) return true;
    // Returning false stops the timer, so this test has to follow the one for a run being set up,
    // which is not recording yet either.
    if (!rec || !rec->Is_Recording) return false;
    rec->StartRecording(0.0, 0.0f, 0, 0, true, true);
    KeyboardSetupView* kb = Views().KeyboardSetup;
    if (kb && kb->ChannelSelected_Changed) {
        // The flag is cleared even if the newly chosen channel is not a MIDI channel; practice
        // then goes on with the channel it has.
        kb->ChannelSelected_Changed = false;
        if (CurrentMidiSlot() >= 0) {
            // Practice moves to the new channel: the old run ends, a new one starts.
            rec->EndRecording = true;
            // The old run is driven to its end here because no further tick can do it while this
            // one is still working. Events are handled between passes so that the interface keeps
            // responding.
            while (rec->Is_Recording) {
                rec->StartRecording(0.0, 0.0f, 0, 0, true, true);
                ui::DoEvents();
            }
            // The same timer drives the new run.
            SetUpPractice();
            // The set-up may have replaced the recorder, so rec can no longer be used; the state
            // is asked of the current recorder instead.
            return PracticeRecorderRecording();
        }
    }
    return rec->Is_Recording;
}

void FinishRunsNow() {
    // The stop flags are set first, as the loops below end only when the passes notice them.
    // Transport_Stop does not reach practice, which is flagged separately.
    Transport_Stop();
    if (RecorderClass* rec = PracticeRecorder().get()) {
        rec->EndRecording = true;
        while (rec->Is_Recording) rec->StartRecording(0.0, 0.0f, 0, 0, true, true);
    }
    if (RecorderClass* rec = MainRecorder().get())
        while (rec->LoopStep()) {
        }
    // Each pass function returns true while its run still has work, so the empty loops for
    // recording, playback and audio recording do everything in their conditions.
    while (PlaySong_Pass()) {
    }
    while (RecordWithPlayback_Pass()) {
    }
}

}  // namespace mvr
