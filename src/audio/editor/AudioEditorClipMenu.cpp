// The clip menu of the audio editor (a right click on a clip view) and the
// preview of a clip (a double click): the clip's file played once, straight on
// the output with the effects of the channel's audio slot, until a timer of the
// clip's length ends it.

#include <string>

#include "audio/AudioFiles.h"
#include "audio/editor/AudioEditorModel.h"
#include "editors/EditorServices.h"
#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"
#include "output/AudioLibraryCalls.h"
#include "output/OutputFX.h"

namespace mvr {
namespace {

enum ClipMenuItem : std::int32_t {
    kClipPlay = 0,
    kClipFadeIn = 2,
    kClipFadeOut = 3,
    kClipVolume = 5,
    kClipCut = 8,
    kClipCopy = 9,
    kClipSplit = 11,
    kClipDelete = 14,
};

// Where the volume dialog's top-left corner goes from the pointer.
constexpr std::int32_t kVolumeDialogLeftOfPointer = 40;
constexpr std::int32_t kVolumeDialogAbovePointer = 80;

}  // namespace

void AudioEditorModel::ClipMenu_RightClick(std::int32_t Index) {
    const std::int32_t r = RecordOfView(Index);
    if (r < 0 || ClipViews[static_cast<std::size_t>(r)].Used == 0) return;
    WavViewLogic& view = WavView(Index);
    if (!IsBusy()) EditorSendMsg(Msg_SetPlayPos, SnapTimePos((view.Left + ReleaseX) / PixelsPerBeat + ViewStartBeat));
    ClipViewRecord& rec = ClipViews[static_cast<std::size_t>(r)];
    if (!RecordSelected(r)) {
        UnselectAllClips(Index);
        rec.Selected = -1;
        view.ctrlSelect(true);
    }
    ClipMenuView = Index;
    ClipMenuOffsetMs = TimePos_To_TimeMS(rec.StartTime + ReleaseX / PixelsPerBeat) - TimePos_To_TimeMS(rec.StartTime);
    PopupClipMenu();
}

void AudioEditorModel::ClipMenuChosen(std::int32_t Index) {
    const std::int32_t r = RecordOfView(ClipMenuView);
    switch (Index) {
        case kClipPlay:
            if (!IsBusy()) RunPlay();
            return;
        case kClipFadeIn:
        case kClipFadeOut:
            SetClipFade(r, Index == kClipFadeIn, ClipMenuOffsetMs, "change event fade in/out settings");
            return;
        case kClipVolume: {
            const auto [x, y] = PointerOnScreen();
            OpenVolumeDialog(x - kVolumeDialogLeftOfPointer, y - kVolumeDialogAbovePointer);
            return;
        }
        case kClipCut: DeleteSelectedClips("cut events", true, false); return;
        case kClipCopy: Copy_SelectedEvents_To_Clipboard(); return;
        case kClipSplit: SplitClipAt(r, ClipMenuOffsetMs); return;
        case kClipDelete: DeleteSelectedClips("delete event(s)", false, true); return;
        default: return;
    }
}

// ---- Preview -------------------------------------------------------------------------------

void AudioEditorModel::WavView_DblClick(std::int32_t Index) {
    if (ReleaseButton != 1) return;
    const std::int32_t r = RecordOfView(Index);
    if (r < 0 || ClipViews[static_cast<std::size_t>(r)].Used == 0) return;
    if (!RecordSelected(r)) {
        UnselectAllClips(Index);
        ClipViews[static_cast<std::size_t>(r)].Selected = -1;
        WavView(Index).ctrlSelect(true);
    }
    EndPreview();
    std::int32_t index = -1;
    double start = 0.0;
    AudioClipData clip;
    if (!ReadRecordClip(r, index, start, clip)) return;
    const AudioLib::Handle stream = AudioLib::StreamCreateFile(false, Get_AudioFilePath(clip.FileN), 0, 0, 0);
    if (stream != 0) {
        const std::int32_t slot = ChannelSlot();
        if (slot >= 0) ApplyOutChannelFX(ChannelTable[static_cast<std::size_t>(slot)].AudioOutputIndex, stream);
        AudioLib::ChannelPlay(stream, true);
    }
    // A file that cannot be opened plays nothing; the timer runs all the same.
    StartPreview(stream, clip.LengthMS);
}

void AudioEditorModel::EndPreview() {
    PreviewTimerOn = false;
    if (PreviewStreamHeadless == 0) return;
    AudioLib::StreamFree(PreviewStreamHeadless);
    FreeStreamFXSlot(PreviewStreamHeadless);
    PreviewStreamHeadless = 0;
}

void AudioEditorModel::StartPreview(std::uint32_t Stream, std::int32_t LengthMs) {
    PreviewStreamHeadless = Stream;
    PreviewIntervalMs = LengthMs;
    PreviewTimerOn = true;
    // The timer's interval is the clip's length: a clip without any ends at once.
    if (LengthMs <= 0) PreviewTimer_Timer();
}

void AudioEditorModel::PreviewTimer_Timer() {
    if (PreviewTimerOn) EndPreview();
}

}  // namespace mvr
