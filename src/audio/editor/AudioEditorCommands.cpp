// The audio editor's commands: the toolbar's 16 buttons, the lane surface's
// click and its menu, the grid menu, the take labels and the volume dialog's
// answer. A command that changes the channel's clips records one undo step of
// the channel's events first and then sends its messages; the dispatcher
// changes the clips and calls the editor back.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/editor/AudioEditorModel.h"
#include "editors/EditorServices.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "model/UndoPush.h"
#include "platform/numeric/Rounding.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

// Turns button and menu indexes into edits of the selected clips, transport calls and view
// settings. Clip commands first check the selection, read a copy of the clip through
// ReadRecordClip and turn the play cursor into a millisecond offset; only then do they record the
// undo step and send messages that name the clip by its event ID. The lane menu and the volume
// dialog work in two steps: one method opens them and another receives the answer. The values
// below are the indexes the toolbar's click handler receives.
enum Button : std::int32_t {
    kSplit = 0,
    kFadeIn = 1,
    kFadeOut = 2,
    kCrossfade = 3,
    kChangeVolume = 4,
    kCut = 5,
    kCopy = 6,
    kPaste = 7,
    kDelete = 8,
    kRec = 9,
    kPlay = 10,
    kStop = 11,
    kViewGrid = 12,
    kAlignToGrid = 13,
    kUndo = 14,
    kRedo = 15,
};

// The lane menu's entries and the grid menu's.
enum LaneMenuItem : std::int32_t {
    kLanePlay = 0,
    kLaneTake = 2,
    kLaneRecStart = 4,
    kLaneRecEnd = 5,
    kLaneImport = 7,
    kLanePaste = 9,
};
enum AlignMenuItem : std::int32_t { kAlignNone = 0, kAlignWhole = 2 };

// Takes count from 0, so this one is shown to the user as take 21.
constexpr std::int32_t kHighestTake = 20;
constexpr std::int32_t kVolumeDialogRight = 20;  // the dialog's left edge right of the pointer
constexpr std::int32_t kVolumeDialogSet = 1;

const char* const kSplitTitle = "Split event";
const char* const kSplitText =
    "You need to select a single event, and then move the\r\nplay cursor at the position where you want to split it.";
const char* const kFadeTitle = "Fade in/out";
const char* const kFadeText =
    "You need to select a single event, and then move the\r\nplay cursor at the position where you want to start the "
    "fade in/out effect.";
const char* const kVolumeText = "You need to select at least one event to\r\nchange the volume";

// The undo step of the channel's events; false when it could not be recorded.
bool PushChannelEvents(std::int32_t ChannelID, const std::string& Caption) {
    return static_cast<bool>(UndoPush(UndoPushKind::ChannelEvents, Caption, GetChannelIndexEx(ChannelID, false)));
}

// The offset of a beat position into a clip starting at Start, in ms through the tempo map.
std::int32_t OffsetMs(double Start, double Pos) { return TimePos_To_TimeMS(Pos) - TimePos_To_TimeMS(Start); }

}  // namespace

// The entries follow the rising third value, not the button index: position 5 holds kUndo, which
// is 14. Look a button up by its first value, not by its place in the table.
const std::array<AudioEditorModel::ToolbarButton, 16> AudioEditorModel::kToolbarButtons{{
    {kSplit, "Split", 2},
    {kFadeIn, "Fade in", 32},
    {kFadeOut, "Fade out", 54},
    {kCrossfade, "Crossfade", 76},
    {kChangeVolume, "Change volume", 106},
    {kUndo, "Undo", 136},
    {kRedo, "Redo", 158},
    {kCut, "Cut", 188},
    {kCopy, "Copy", 210},
    {kPaste, "Paste", 232},
    {kDelete, "Delete", 262},
    {kRec, "Rec", 292},
    {kPlay, "Play", 314},
    {kStop, "Stop", 336},
    {kViewGrid, "View grid", 366},
    {kAlignToGrid, "Align to grid", 388},
}};

// Recording, playing, undo and redo do nothing while IsBusy() holds; the other commands are passed
// on without that test.
void AudioEditorModel::CoolToolBar1_ButtonClicked(std::int32_t Index) {
    switch (Index) {
        case kSplit: Split(); return;
        case kFadeIn: SetFade(true); return;
        case kFadeOut: SetFade(false); return;
        case kCrossfade: CrossfadeSelected(); return;
        case kChangeVolume: ChangeVolume(); return;
        case kCut: CutSelected(); return;
        case kCopy: Copy_SelectedEvents_To_Clipboard(); return;
        // The toolbar has no pointer position to paste at, so the left edge of the view serves as
        // the target.
        case kPaste: Paste_Events_From_Clipboard(ViewStartBeat); return;
        case kDelete: DeleteSelected(); return;
        case kRec:
            if (IsBusy()) return;
            EditorSendMsg(Msg_SelectChannel, ChannelID);
            // The channel and the start position have to be set before RunRecord, which gets no
            // arguments of its own.
            EditorSendMsg(Msg_SetRecStart, static_cast<double>(ViewStartBeat));
            RunRecord();
            return;
        case kPlay:
            if (IsBusy()) return;
            EditorSendMsg(Msg_SetPlayPos, static_cast<double>(ViewStartBeat));
            RunPlay();
            return;
        case kStop: RunStop(); return;
        case kViewGrid:
            ViewGrid = !ViewGrid;
            UpdateView();
            return;
        // The entry to mark comes from the division: GridDivision 1 gives 2, which is kAlignWhole.
        case kAlignToGrid: PopupAlignMenu(SnapToGrid ? GridDivision + 1 : kAlignNone); return;
        case kUndo:
            if (!IsBusy()) UndoModule::Undo();
            return;
        case kRedo:
            if (!IsBusy()) UndoModule::Redo();
            return;
        default: return;
    }
}

// ---- Clips -------------------------------------------------------------------------------------

bool AudioEditorModel::ReadRecordClip(std::int32_t I, std::int32_t& Index, double& Start,
                                      AudioClipData& Clip) const {
    // Accepts any record number, -1 included, so callers can pass on a failed lookup. Index and
    // Start may already be written when the result is false; use them only after true.
    if (!CC || I < 0 || static_cast<std::size_t>(I) >= ClipViews.size()) return false;
    const ClipViewRecord& r = ClipViews[static_cast<std::size_t>(I)];
    if (r.Used == 0) return false;
    Index = CC->GetEvent_I(r.EventID);
    std::int32_t type = -1, id = 0;
    EventData data;
    if (Index < 0 || CC->ReadEvent(Index, Start, type, id, data) < 0 || type != EventType_AudioClip) return false;
    const auto* clip = std::get_if<const AudioClipData*>(&data);
    if (!clip || !*clip) return false;
    // The caller gets its own copy: changing it leaves the channel alone until the copy is sent
    // with Msg_SetEventProperties.
    Clip = **clip;
    return true;
}

// Shared by the toolbar and the clip menu. The offset counts from the clip's start, so a clip of
// 4000 ms can be split from 1 to 3999. Both checks come before the undo step, so a refused split
// leaves none behind.
void AudioEditorModel::SplitClipAt(std::int32_t I, std::int32_t OffsetMs) {
    std::int32_t index = -1;
    double start = 0.0;
    AudioClipData clip;
    if (!ReadRecordClip(I, index, start, clip)) return;
    // At the clip's first or last millisecond one part would hold no audio.
    if (OffsetMs <= 0 || OffsetMs >= clip.LengthMS) {
        ui::ShowWarning(kSplitText, kSplitTitle);
        return;
    }
    if (!PushChannelEvents(ChannelID, "split event")) return;
    EditorSendMsg(Msg_SplitAudioClip, ChannelID, ClipViews[static_cast<std::size_t>(I)].EventID, OffsetMs);
}

// GetTotalSelected gives the number of selected clips less one: -1 for none, 0 for exactly one. A
// play cursor on either end of the clip passes here, but SplitClipAt then turns it down.
void AudioEditorModel::Split() {
    std::int32_t total = -1, first = 0;
    GetTotalSelected(total);
    GetFirstSelectedI(first);
    std::int32_t index = -1;
    double start = 0.0;
    AudioClipData clip;
    if (total != 0 || !ReadRecordClip(first, index, start, clip) || PlayPos < start ||
        PlayPos > start + CC->GetEvent_Length(index)) {
        ui::ShowWarning(kSplitText, kSplitTitle);
        return;
    }
    // At a steady 500 ms per beat, a clip at beat 4 and a cursor at beat 6 give an offset of 1000
    // ms.
    SplitClipAt(first, OffsetMs(start, PlayPos));
}

// AtMs is the new fade point from the clip's start, or -1 to remove the fade. The fade being set
// wins and the other one yields: a fade-in end of 3000 moves a fade-out start of 2000 to 3000, so
// the two never overlap.
void AudioEditorModel::SetClipFade(std::int32_t I, bool FadeIn, std::int32_t AtMs, const std::string& Caption) {
    std::int32_t index = -1;
    double start = 0.0;
    AudioClipData clip;
    if (!ReadRecordClip(I, index, start, clip)) return;
    if (!PushChannelEvents(ChannelID, Caption)) return;
    if (FadeIn) {
        clip.FadeInEndMS = AtMs;
        if (clip.FadeOutStartMS != -1 && clip.FadeOutStartMS < AtMs) clip.FadeOutStartMS = AtMs;
    } else {
        clip.FadeOutStartMS = AtMs;
        // The test for -1 is needed because -1 is below any set fade-in end; without it, removing
        // the fade-out would wipe the fade-in as well.
        if (AtMs != -1 && AtMs < clip.FadeInEndMS) clip.FadeInEndMS = AtMs;
    }
    EditorSendMsg(Msg_SetEventProperties, ChannelID, ClipViews[static_cast<std::size_t>(I)].EventID,
                  static_cast<const AudioClipData*>(&clip));
    EditorSendMsg(Msg_EventPropertiesDone, ChannelID);
}

void AudioEditorModel::SetFade(bool FadeIn) {
    std::int32_t total = -1, first = 0;
    GetTotalSelected(total);
    GetFirstSelectedI(first);
    std::int32_t index = -1;
    double start = 0.0;
    AudioClipData clip;
    if (total != 0 || !ReadRecordClip(first, index, start, clip)) {
        ui::ShowWarning(kFadeText, kFadeTitle);
        return;
    }
    const bool inside = start <= PlayPos && PlayPos <= start + CC->GetEvent_Length(index);
    // A play cursor outside the clip removes the fade, as -1 stands for none; both ends of the
    // clip count as inside.
    SetClipFade(first, FadeIn, inside ? OffsetMs(start, PlayPos) : -1, "set event fade in/out");
}

// Only opens the dialog; the clips change in VolumeDialog_Closed, which reads the selection anew
// when the answer comes.
void AudioEditorModel::ChangeVolume() {
    std::int32_t total = -1;
    GetTotalSelected(total);
    if (total < 0) {
        ui::ShowWarning(kVolumeText);
        return;
    }
    const auto [x, y] = PointerOnScreen();
    OpenVolumeDialog(x + kVolumeDialogRight, y);
}

void AudioEditorModel::VolumeDialog_Closed(std::int32_t Exitvalue, std::int32_t Curvalue) {
    // Comes before the test of the exit value, so a cancelled dialog enables the windows too.
    EnableMainWindowsAfterDialog();
    if (Exitvalue != kVolumeDialogSet) return;
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < ClipViews.size(); ++i)
        if (RecordSelected(static_cast<std::int32_t>(i))) ids.push_back(ClipViews[i].EventID);
    if (ids.empty() || !PushChannelEvents(ChannelID, "change volume")) return;
    // The dialog's value is a percentage: 150 gives a factor of 1.5.
    const double factor = Curvalue / 100.0;
    for (std::int32_t id : ids) EditorSendMsg(Msg_SetAudioClipVolume, ChannelID, id, factor);
    EditorSendMsg(Msg_AudioClipsChanged, ChannelID);
}

// Serves cut and delete from both toolbar and clip menu. An empty selection returns early, with no
// undo step and the clipboard untouched.
void AudioEditorModel::DeleteSelectedClips(const std::string& Caption, bool Copy, bool ClampTake) {
    // The deletions free the records as they go: the list is taken first.
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < ClipViews.size(); ++i)
        if (RecordSelected(static_cast<std::int32_t>(i))) ids.push_back(ClipViews[i].EventID);
    if (ids.empty()) return;
    if (!PushChannelEvents(ChannelID, Caption)) return;
    // Copying has to come before the deletions, since it reads the selected records that they
    // free.
    if (Copy) Copy_SelectedEvents_To_Clipboard();
    // Switched off for the loop so that the length is brought up to date once, by the message at
    // the end; that message must follow the switch back to true.
    UpdateSongLength_Enabled = false;
    for (std::int32_t id : ids) EditorSendMsg(Msg_DeleteEvent, ChannelID, id);
    UpdateSongLength_Enabled = true;
    if (ClampTake) ClampPlaybackTake(true);
    EditorSendMsg(Msg_UpdateSongLength);
}

void AudioEditorModel::CutSelected() { DeleteSelectedClips("cut event(s)", true, false); }
void AudioEditorModel::DeleteSelected() { DeleteSelectedClips("delete event(s)", false, true); }

// Lowers the playback take to the highest one in use and never raises it: take 3 becomes 1 when no
// clip lies above take 1.
void AudioEditorModel::ClampPlaybackTake(bool Redraw) {
    const std::int32_t slot = ChannelSlot();
    if (slot < 0) return;
    ChannelRecord& rec = ChannelTable[static_cast<std::size_t>(slot)];
    const std::int32_t highest = MaxTakeInUse();
    if (rec.Take <= highest) return;
    rec.Take = static_cast<std::int16_t>(highest);
    if (Redraw) UpdateView();
}

// ---- Lane surface, grid menu, take labels ----------------------------------------------------------

void AudioEditorModel::Picture4_MouseUp(std::int32_t Button, std::int32_t Shift, double X, double Y) {
    // The click handler gets no position or button, so the release stores them for it; this event
    // has to arrive first.
    LastClick = {Button, Shift, ClampToLong(RoundHalfEven(X)), ClampToLong(RoundHalfEven(Y))};
}

void AudioEditorModel::Picture4_Click() {
    if (LastClick.Button != 1 && LastClick.Button != 2) return;
    // At 20 pixels per beat and a view starting at beat 8, a click at pixel 100 means beat 13.
    const double pos = LastClick.X / PixelsPerBeat + ViewStartBeat;
    if (!IsBusy()) EditorSendMsg(Msg_SetPlayPos, SnapTimePos(pos));
    if (LastClick.Button != 2) return;
    const std::int32_t lane = LastClick.Y < 0 ? 0 : LastClick.Y / LanePitch();
    // At most one lane past the highest take in use can be chosen: with a pitch of 60, a click at
    // 250 is lane 4, but with takes 0 and 1 in use it becomes 2.
    LaneMenuTake = std::min({lane, MaxTakeInUse() + 1, kHighestTake});
    // Kept unsnapped; the menu's record and import entries snap it themselves, while paste uses it
    // as it is.
    LaneMenuPos = pos;
    const std::int32_t slot = ChannelSlot();
    const bool played = slot >= 0 && ChannelTable[static_cast<std::size_t>(slot)].Take == LaneMenuTake;
    PopupLaneMenu("Use take " + std::to_string(LaneMenuTake + 1) + " on playback", played);
}

void AudioEditorModel::LaneMenuChosen(std::int32_t Index) {
    switch (Index) {
        case kLanePlay:
            if (!IsBusy()) RunPlay();
            return;
        case kLaneTake: EditorSendMsg(Msg_SetAudioTake, ChannelID, LaneMenuTake); return;
        case kLaneRecStart: EditorSendMsg(Msg_SetRecStart, SnapTimePos(LaneMenuPos)); return;
        case kLaneRecEnd: EditorSendMsg(Msg_SetRecEnd, SnapTimePos(LaneMenuPos)); return;
        case kLaneImport: ImportWavFile(static_cast<std::int16_t>(LaneMenuTake), SnapTimePos(LaneMenuPos)); return;
        case kLanePaste: Paste_Events_From_Clipboard(LaneMenuPos); return;
        default: return;
    }
}

void AudioEditorModel::AlignMenuChosen(std::int32_t Index) {
    if (Index != kAlignNone && Index != kAlignWhole) return;
    SnapToGrid = Index == kAlignWhole;
    // Set for both entries, so the toolbar's GridDivision + 1 marks kAlignWhole the next time
    // snapping is on.
    GridDivision = 1;
}

void AudioEditorModel::TakeLabel_Click(std::int32_t Take) { EditorSendMsg(Msg_SetAudioTake, ChannelID, Take); }

}  // namespace mvr
