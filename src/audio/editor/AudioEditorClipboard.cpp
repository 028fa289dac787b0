// Copying the selected clips to the program's clipboard, pasting clips from
// it, and crossfading selected clips that overlap in time.

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/editor/AudioEditorModel.h"
#include "editors/EditorServices.h"
#include "model/ChannelClass.h"
#include "model/ClipboardClass.h"
#include "model/TempoChangeClass.h"
#include "model/UndoPush.h"

namespace mvr {
namespace {

// Moves clips between the channel and one of six clipboard slots, and sets the fades of
// overlapping clips. Copying fills a new board from the selected records; pasting sends the stored
// clips one by one, shifted as a group. Crossfading compares the selected clips in pairs and sends
// both altered copies of a match. The channel itself changes through EditorSendMsg, with a closing
// message after the batch.
std::unique_ptr<ClipboardClass>& SlotInUse() {
    return Clipboards[static_cast<std::size_t>(std::clamp(ClipboardIndex, 0, 5))];
}

}  // namespace

void AudioEditorModel::Copy_SelectedEvents_To_Clipboard() {
    if (!CC) return;
    ClipboardClass* board = nullptr;
    for (std::size_t i = 0; i < ClipViews.size(); ++i) {
        if (!RecordSelected(static_cast<std::int32_t>(i))) continue;
        // The slot is replaced only once a selected clip turns up, so a copy with nothing selected
        // keeps the earlier content.
        if (!board) {
            SlotInUse() = std::make_unique<ClipboardClass>();
            board = SlotInUse().get();
            board->Clipboard_Is_Empty = false;
            board->ClipboardType = 0;
        }
        double start = 0.0;
        std::int32_t type = -1, id = 0;
        EventData data;
        if (CC->ReadEvent(CC->GetEvent_I(ClipViews[i].EventID), start, type, id, data) < 0) continue;
        board->CC.AddNewEvent(type, start, data, false);
    }
}

void AudioEditorModel::Paste_Events_From_Clipboard(double AddStartTime) {
    const ClipboardClass* board = SlotInUse().get();
    if (!board || board->ClipboardType != 0 || board->Clipboard_Is_Empty) return;
    // Clips copied in another project name that project's audio files.
    if (board->ProjectSession != CurrentProjectSession()) return;
    UnselectAllClips(-1);
    // Taking the base off keeps the clips' spacing: with a base of 8 and a target of 4, clips at 8
    // and 10 land at 4 and 6.
    const double base = board->Get_Events_Starttime_SubVal();
    if (AddStartTime < 0) AddStartTime = 0;
    for (std::int32_t i = 0; i <= board->CC.GetTotalEvents(); ++i) {
        double start = 0.0;
        std::int32_t type = -1, id = 0;
        EventData data;
        if (board->CC.ReadEvent(i, start, type, id, data) < 0 || type != EventType_AudioClip) continue;
        const auto* clip = std::get_if<const AudioClipData*>(&data);
        if (!clip || !*clip) continue;
        EditorSendMsg(Msg_AddEvent, ChannelID, type, start + AddStartTime - base, *clip, true);
    }
    EditorSendMsg(Msg_AddEventsDone, ChannelID);
}

std::int32_t AudioEditorModel::CrossfadeSelected() {
    const std::int32_t slot = ChannelSlot();
    if (!CC || slot < 0) return 0;
    std::vector<std::int32_t> selected;
    for (std::size_t i = 0; i < ClipViews.size(); ++i)
        if (RecordSelected(static_cast<std::int32_t>(i))) selected.push_back(static_cast<std::int32_t>(i));
    // A selected clip as the channel holds it now: the changes of earlier pairs count.
    struct ClipNow {
        double Start = 0.0, End = 0.0;
        AudioClipData Data;
    };
    const auto read = [this](std::int32_t I, ClipNow& out) {
        std::int32_t index = -1;
        if (!ReadRecordClip(I, index, out.Start, out.Data)) return false;
        out.End = out.Start + CC->GetEvent_Length(index);
        return true;
    };
    bool crossfaded = false;
    for (std::int32_t a : selected) {
        for (std::int32_t b : selected) {
            ClipNow A, B;
            if (a == b || !read(a, A) || !read(b, B)) continue;
            // A must start first and end no later than B, so a pair matches in one order only;
            // equal starts, or a B that ends before A does, give no crossfade.
            if (!(B.Start > A.Start && B.Start < A.End && B.End >= A.End)) continue;
            // With A on beats 0 to 8, B on 6 to 12 and 500 ms per beat, A fades out from 3000 ms
            // and B fades in until 1000 ms, both counted from the clip's own start.
            A.Data.FadeOutStartMS = TimePos_To_TimeMS(B.Start) - TimePos_To_TimeMS(A.Start);
            B.Data.FadeInEndMS = TimePos_To_TimeMS(A.End) - TimePos_To_TimeMS(B.Start);
            LimitFadeIn(A.Data);
            LimitFadeOut(B.Data);
            // The first matching pair records the undo step for the whole run; without any match
            // there is none.
            if (!crossfaded) {
                if (!UndoPush(UndoPushKind::ChannelEvents, "crossfade", slot)) return 0;
                crossfaded = true;
            }
            EditorSendMsg(Msg_SetEventProperties, ChannelID, ClipViews[static_cast<std::size_t>(a)].EventID, &A.Data);
            EditorSendMsg(Msg_SetEventProperties, ChannelID, ClipViews[static_cast<std::size_t>(b)].EventID, &B.Data);
        }
    }
    if (crossfaded) EditorSendMsg(Msg_EventPropertiesDone, ChannelID);
    return 0;
}

// The fade-in gives way here: an end of 4000 ms against a fade-out start of 3000 becomes 3000. A
// value of -1 means no such fade and leaves the clip as it is.
void AudioEditorModel::LimitFadeIn(AudioClipData& Clip) {
    if (Clip.FadeInEndMS != -1 && Clip.FadeOutStartMS != -1 && Clip.FadeOutStartMS < Clip.FadeInEndMS)
        Clip.FadeInEndMS = Clip.FadeOutStartMS;
}

void AudioEditorModel::LimitFadeOut(AudioClipData& Clip) {
    if (Clip.FadeOutStartMS != -1 && Clip.FadeOutStartMS < Clip.FadeInEndMS) Clip.FadeOutStartMS = Clip.FadeInEndMS;
}

}  // namespace mvr
