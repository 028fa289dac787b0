// The messages that act on the song as a whole: the tempo map and the project
// tempo, the recording area and the play position, the song length, the marks,
// transposition and speed, the four recording options, the Music Creator's bars
// and the audio-clip operations.

#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "platform/time/Clock.h"
#include "program/MsgManagerHandlers.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"

namespace mvr::msg {
namespace {

constexpr std::int64_t kOverwriteGuardMs = 50;
// Whether Msg_SetOverwriteRecord has been applied in this run.
bool g_overwriteApplied = false;

// The views every tempo message refreshes, in the order of codes 0, 1600 and
// 1601 (BpmOrder: the order of code 1602), then the song length without the
// curve ends.
void TempoChangedViews(bool bpmOrder) {
    if (TempoView* t = Views().Tempo) t->Update_View();
    if (MusicCreatorView* mc = Views().MusicCreator) mc->Update_View();
    if (bpmOrder) {
        AudioEditors_Reload();
        EvEditors_UpdateTimeRule();
        TempoChanged = true;
    } else {
        EvEditors_UpdateTimeRule();
        TempoChanged = true;
        AudioEditors_Reload();
    }
    mvr::UpdateSongLength();
}

void RequireMarkIndex(std::int32_t index) {
    if (index < 0 || index >= kMarksSlots)
        throw ModelError(FailureKind::IndexOutOfRange, "mark " + std::to_string(index) + " is outside 0..99");
}

// The song length and the curve ends after the bars changed, while updates are on.
void BarsChanged() {
    if (!UpdateSongLength_Enabled) return;
    mvr::UpdateSongLength();
    PanVolMaps_SongLengthChanged();
}

AudioEditorView* AudioEditorOf(std::int32_t ChannelID) {
    return ChannelObjects[static_cast<std::size_t>(RequireChannelIndex(ChannelID))].AudioEditor.get();
}

}  // namespace

// --- Tempo --------------------------------------------------------------------------------

void MoveTempoChange(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    const double beat = ArgDouble(a[2]);
    RequireUndoStep(UndoPush(UndoPushKind::TempoMap, "Modify tempo change position"));
    TempoMap.SetTempoChange(id, beat, -1);
    TempoChangedViews(false);
}

void AddTempoChange(const MsgArgs& a) {
    const double beat = ArgDouble(a[1]);
    const std::int32_t bpm = ArgLong(a[2]);
    RequireUndoStep(UndoPush(UndoPushKind::TempoMap, "Add tempo change"));
    TempoMap.AddTempoChange(beat, bpm);
    TempoChangedViews(false);
}

void DeleteTempoChange(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    RequireUndoStep(UndoPush(UndoPushKind::TempoMap, "Delete tempo change"));
    TempoMap.DeleteTempoChange(id);
    TempoChangedViews(false);
}

void SetTempoChangeBPM(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    const std::int32_t bpm = ArgLong(a[2]);
    // A run of BPM edits from the tempo window is one undo step.
    if (PrevMsgCode != Msg_SetTempoChangeBPM) RequireUndoStep(UndoPush(UndoPushKind::TempoMap, "Modify tempo change BPM"));
    TempoMap.SetTempoChange(id, -1.0, bpm);
    TempoChangedViews(true);
}

void SetTempo(const MsgArgs& a) {
    const std::int32_t bpm = ArgLong(a[1]);
    // The tempo is kept with the project; setting the one it has changes nothing.
    if (bpm != SongBPM) ProjectChanged = true;
    SongBPM = bpm;
    const std::string text = ArgString(a[1]);
    if (MusicCreatorView* mc = Views().MusicCreator) mc->SetTempoText(text);
    if (MainWindowView* main = Views().Main) main->SetTempoText(text);
    AudioEditors_Reload();
    mvr::UpdateSongLength();
    TempoChanged = true;
}

// --- Recording area, play position, song length -----------------------------------------

void SetRecStart(const MsgArgs& a) {
    const double start = ArgDouble(a[1]);
    if (start >= RecEndPos) SendMsg(Msg_SetRecEnd, -1.0);
    RecStartPos = start;
    Editors_SetRecStartTime(RecStartPos);
    if (RecorderView* rec = Views().Recorder) rec->UpdateTimeDisplay(RecStartPos);
}

void SetRecEnd(const MsgArgs& a) {
    const double end = ArgDouble(a[1]);
    if (end != -1.0 && !(end > RecStartPos + 0.1)) return;
    RecEndPos = end;
    Editors_SetRecEndTime(RecEndPos);
}

void SetPlayPos(const MsgArgs& a) {
    const double pos = ArgDouble(a[1]);
    PlayPos = pos;
    Editors_SetPlayPos(pos);
    if (RecorderView* rec = Views().Recorder) rec->UpdateTimeDisplay(pos);
    if (MusicCreatorView* mc = Views().MusicCreator) mc->UpdatePlayPos(pos, false);
    PanVolEditors_ShowTimeLine(pos);
    PendingSeekPos = pos;
}

void UpdateSongLength(const MsgArgs&) {
    if (!UpdateSongLength_Enabled) return;
    mvr::UpdateSongLength();
    PanVolMaps_SongLengthChanged();
}

// --- Marks --------------------------------------------------------------------------------

void AddMark(const MsgArgs& a) {
    ProjectChanged = true;
    mvr::AddMark(ArgDouble(a[1]), ArgDouble(a[2]), ArgString(a[3]));
    MarksViews_Refresh();
}

void DeleteMark(const MsgArgs& a) {
    ProjectChanged = true;
    mvr::DeleteMark(ArgLong(a[1]));
    MarksViews_Refresh();
}

// An index inside 0..99 that holds no mark writes nothing: a free entry given a
// name or colour would not become a mark, and a later add would overwrite it.
void RenameMark(const MsgArgs& a) {
    ProjectChanged = true;
    const std::int32_t index = ArgLong(a[1]);
    RequireMarkIndex(index);
    mvr::RenameMark(index, ArgString(a[2]));
    MarksViews_Refresh();
}

void SetMarkColor(const MsgArgs& a) {
    ProjectChanged = true;
    const std::int32_t index = ArgLong(a[1]);
    RequireMarkIndex(index);
    mvr::SetMarkColor(index, ArgLong(a[2]));
    MarksViews_Refresh();
}

// --- Whole-song changes ------------------------------------------------------------------

void TransposeAll(const MsgArgs& a) { TransposeAllNotes(ArgLong(a[1])); }

void ChangeSpeed(const MsgArgs& a) {
    mvr::ChangeSpeed(ArgSingle(a[1]));
    SendMsg(Msg_UpdateSongLength);
}

// --- Recording options -----------------------------------------------------------------------

void SetRecordingOption(std::int32_t code, const MsgArgs& a) {
    const bool on = ArgBoolean(a[1]);
    RecorderView* rec = Views().Recorder;
    MainWindowView* main = Views().Main;
    const std::int32_t check = on ? 1 : 0;
    RecordingOptionState& options = RecordingOptions();
    switch (code) {
        case Msg_SetMetronome:
            options.UseMetronome = on;
            if (rec) rec->SetOptionCheck(RecorderOption::UseMetronome, check);
            if (main) {
                main->SetMenuCheck(OptionMenuEntry::Metronome_Enable, on);
                main->SetOptionPicture(0, on);
            }
            break;
        case Msg_SetShowPianoLayout:
            options.ViewPianoLayout = on;
            if (rec) rec->SetOptionCheck(RecorderOption::ViewPianoLayout, check);
            if (main) {
                main->SetMenuCheck(OptionMenuEntry::Playback_ShowPianoLayout, on);
                main->SetOptionPicture(2, on);
            }
            break;
        case Msg_SetUseRecSpeed:
            options.UseRecSpeed = on;
            if (main) {
                main->SetSpeedLabel(on ? "Rec/Play Speed:" : "Rec Speed:");
                main->SetMenuCheck(OptionMenuEntry::Playback_UseRecSpeed, on);
            }
            break;
        case Msg_SetOverwriteRecord: {
            // The check box reports a change back with the same code: the
            // second of such a pair, within 50 ms, is dropped.
            const std::int64_t now = MsgServices().NowMs ? MsgServices().NowMs() : clock::MonotonicMs();
            const std::int64_t elapsed = now - LastOverwriteMsgTime;
            if (g_overwriteApplied && elapsed >= 0 && elapsed < kOverwriteGuardMs) return;
            g_overwriteApplied = true;
            LastOverwriteMsgTime = now;
            options.OverwriteData = on;
            if (rec) rec->SetOptionCheck(RecorderOption::OverwriteData, check);
            if (main) {
                main->SetMenuCheck(OptionMenuEntry::Record_Overwrite, on);
                main->SetOptionPicture(1, on);
            }
            break;
        }
        case Msg_SetScrollEditor:
            options.ScrollEventsEditor = on;
            if (MainRecorder()) MainRecorder()->ScrollEventsEditor = on;
            if (rec) rec->SetOptionCheck(RecorderOption::ScrollEventsEditor, check);
            if (main) main->SetMenuCheck(OptionMenuEntry::Playback_AutoScroll, on);
            if (rec) rec->SetScrollEventsEditor(on);
            if (main) main->SetOptionPicture(3, on);
            break;
        default: break;
    }
}

void ResetOptionState() { g_overwriteApplied = false; }

// --- Music Creator bars --------------------------------------------------------------------

void SetBarChord(const MsgArgs& a) {
    const std::int32_t bar = ArgLong(a[1]);
    const std::int32_t root = ArgLong(a[2]);
    const std::int32_t type = ArgLong(a[3]);
    if (MusicCreatorView* mc = Views().MusicCreator) mc->BarNotes_SetChord(bar, root, type);
    EvEditors_UpdateMCNotesRule();
}

void InsertBars(const MsgArgs& a) {
    const std::int32_t first = ArgLong(a[1]);
    const std::int32_t count = ArgLong(a[2]);
    if (MusicCreatorView* mc = Views().MusicCreator) mc->Bars_AddFreeBars(first, count);
    EvEditors_UpdateMCNotesRule();
    if (Global_MC_BarsOpMovesMidiData != 0) mvr::InsertBars(first, count);
    BarsChanged();
}

void DeleteBars(const MsgArgs& a) {
    const std::int32_t first = ArgLong(a[1]);
    const std::int32_t count = ArgLong(a[2]);
    if (MusicCreatorView* mc = Views().MusicCreator) mc->Bars_DeleteBars(first, count);
    EvEditors_UpdateMCNotesRule();
    if (Global_MC_BarsOpMovesMidiData != 0) mvr::DeleteBars(first, count);
    BarsChanged();
}

// --- Audio clips ---------------------------------------------------------------------------

void SetAudioClipVolume(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    const std::int32_t eventID = ArgLong(a[2]);
    const double gain = ArgDouble(a[3]);
    if (MsgServices().ChangeAudioClipVolume) MsgServices().ChangeAudioClipVolume(id, eventID, gain);
}

void AudioClipsChanged(const MsgArgs& a) {
    if (AudioEditorView* ed = AudioEditorOf(ArgLong(a[1]))) ed->UpdateView();
}

void SplitAudioClip(const MsgArgs& a) {
    const std::int32_t id = ArgLong(a[1]);
    const std::int32_t eventID = ArgLong(a[2]);
    const std::int32_t splitMs = ArgLong(a[3]);
    RequireChannelIndex(id);
    if (MsgServices().SplitAudioClip) MsgServices().SplitAudioClip(id, eventID, splitMs);
    if (AudioEditorView* ed = AudioEditorOf(id)) ed->UpdateView();
}

}  // namespace mvr::msg
