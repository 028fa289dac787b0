#include "transport/TransportCommands.h"

#include <memory>

#include "base/VGetTickCount.h"
#include "input/InputHandler.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "model/UndoPush.h"
#include "model/ViewInterfaces.h"
#include "output/GCM_Midi.h"
#include "output/GMPatchNames.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"

namespace mvr {

namespace {

constexpr std::int32_t kPracticeTimerMs = 5;
constexpr std::int32_t kLoopMs = 1;

// The slot of the current channel when it is a MIDI channel in use, else -1.
std::int32_t CurrentMidiSlot() {
    const std::int32_t id = CurrentPropertiesChannelID();
    if (id == Const_NoValue) return -1;
    const std::int32_t slot = GetChannelIndex(id);
    if (slot < 0 || IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])) return -1;
    return slot;
}

// The channel the keyboard window's try-out plays when no MIDI channel is chosen.
void MakePianoScratchChannel() {
    ChannelRecord& r = ChannelTable[static_cast<std::size_t>(kScratchSlot_KeyboardTryOut)];
    r = ChannelRecord{};
    r.Name = FixedChannelName("");
    r.InUse = -1;
    r.OutputIndex = 0;
    r.Pan = 64;
    r.Intensity = 100;
    r.Patch = 0;
    r.ChannelID = kPracticeChannelID;
}

}  // namespace

void Transport_Record() {
    if (IsBusy()) return;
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
    // Recording an audio channel comes with the audio tracks.
    if (IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])) return;

    Set_PlaybackControls_Disabled();
    UndoPush_ChannelEvents(slot, "Recording");
    const RecordingOptionState& options = RecordingOptions();
    MainRecorder() = std::make_unique<RecorderClass>();
    RecorderClass& rec = *MainRecorder();
    rec.Clock = &SharedSongClock;
    rec.EndTime = RecEndPos;
    rec.ScrollEventsEditor = options.ScrollEventsEditor;
    run::GenerateMCEventsData();
    const double start = RecStartPos < 0.0 ? 0.0 : RecStartPos;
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
    run::Drive(kLoopMs, [] { return MainRecorder() && MainRecorder()->LoopStep(); }, done);
}

void Transport_Play(bool ShowPianoLayout) {
    if (IsBusy()) return;
    Begin_PlaybackUI();
    const double start = PlayPos < 0.0 ? 0.0 : PlayPos;
    TrackChannelMods = true;

    bool showLayout = false;
    if (ShowPianoLayout) {
        const std::int32_t slot = CurrentMidiSlot();
        if (RecordingKeyboardView* keys = RunViews().RecordingKeyboard; keys && slot >= 0) {
            const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
            ShownOutChannelI = ChannelOutputNumber(slot);
            keys->ShowFor("Piano Layout (" + text::TrimBlanks(r.Name) + ")", false);
            showLayout = true;
        }
    }
    const RecordingOptionState& options = RecordingOptions();
    const float speed = options.UseRecSpeed ? static_cast<float>(options.RecSpeedPercent) / 100.0f : 1.0f;
    const auto ended = [showLayout] {
        if (showLayout)
            if (RecordingKeyboardView* keys = RunViews().RecordingKeyboard) keys->Unload();
        End_PlaybackUI();
        run::FocusMainPane();
        TrackChannelMods = false;
    };
    if (!PlaySong(start, options.ScrollEventsEditor, speed, ended)) ended();
}

void Transport_Stop() {
    run::EndWavPreview();
    if (MainRecorder()) MainRecorder()->EndRecording = true;
    IsPlaying = false;
}

namespace {

// A practice run still going ends now, with its end steps (its held notes end).
void EndPracticeRun() {
    RecorderClass* rec = PracticeRecorder().get();
    if (!rec || !rec->Is_Recording) return;
    rec->EndRecording = true;
    while (rec->Is_Recording) rec->StartRecording(0.0, 0.0f, 0, 0, true, true);
}

}  // namespace

bool SetUpPractice() {
    if (IsBusy()) return false;
    EndPracticeRun();
    if (KeyboardSetupView* kb = Views().KeyboardSetup) kb->ChannelSelected_Changed = false;
    // The keyboard is taken and let go once, so that no key pressed before
    // practice plays.
    Input_Start(kInputPCKeyboard);
    std::int32_t mode = 0;
    Input_GetNextMessage(mode);
    Input_Stop();

    PracticeRecorder() = std::make_unique<RecorderClass>();
    RecorderClass& rec = *PracticeRecorder();
    rec.Clock = &SharedSongClock;
    rec.EndTime = -1.0;
    rec.ScrollEventsEditor = false;
    rec.PracticeMode = true;

    MakePianoScratchChannel();
    std::int32_t source = CurrentMidiSlot();
    std::int32_t runID = 0;
    if (source >= 0) {
        runID = ChannelTable[static_cast<std::size_t>(source)].ChannelID;
    } else {
        source = kScratchSlot_KeyboardTryOut;
        runID = kPracticeChannelID;
        const PatchEntry* first = PatchAt(MelodicPatchList, FindPatchIndex(0, 0, 0));
        Midi_SetPatch(0, 0, 0, first ? static_cast<std::int32_t>(first->Font) : 0);
        Midi_SetVolume(0, 127);
        run::RebuildAudioRouting(false, -1);
    }
    run::GenerateMCEventsData();
    ChannelTable[static_cast<std::size_t>(kScratchSlot_TestChannel)] =
        ChannelTable[static_cast<std::size_t>(source)];

    return rec.StartRecording(0.0, 1.0f, runID, kRecordMerge, true, false);
}

bool StartPractice() {
    // Practice started again while it runs goes on with the same timer.
    const bool timerRuns = PracticeRecorderRecording();
    if (!SetUpPractice()) return false;
    if (!timerRuns) run::StartPracticeTimer(kPracticeTimerMs, PracticeTimer_Tick);
    return true;
}

bool PracticeTimer_Tick() {
    RecorderClass* rec = PracticeRecorder().get();
    if (!rec || !rec->Is_Recording) return false;
    rec->StartRecording(0.0, 0.0f, 0, 0, true, true);
    KeyboardSetupView* kb = Views().KeyboardSetup;
    if (kb && kb->ChannelSelected_Changed) {
        kb->ChannelSelected_Changed = false;
        if (CurrentMidiSlot() >= 0) {
            // Practice moves to the new channel: the old run ends, a new one starts.
            rec->EndRecording = true;
            while (rec->Is_Recording) {
                rec->StartRecording(0.0, 0.0f, 0, 0, true, true);
                ui::DoEvents();
            }
            // The same timer drives the new run.
            SetUpPractice();
            return PracticeRecorderRecording();
        }
    }
    return rec->Is_Recording;
}

void FinishRunsNow() {
    Transport_Stop();
    if (RecorderClass* rec = PracticeRecorder().get()) {
        rec->EndRecording = true;
        while (rec->Is_Recording) rec->StartRecording(0.0, 0.0f, 0, 0, true, true);
    }
    if (RecorderClass* rec = MainRecorder().get())
        while (rec->LoopStep()) {
        }
    while (PlaySong_Pass()) {
    }
}

}  // namespace mvr
