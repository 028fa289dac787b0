// The toolbar's commands that the editor's keys run (cut, copy, paste, delete,
// play), until the toolbar brings the full set.

#include "editors/EditorServices.h"
#include "editors/events/EventsEditorModel.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoPush.h"
#include "platform/numeric/Rounding.h"
#include "transport/RecorderClass.h"
#include "transport/TransportCommands.h"

namespace mvr {

void EventsEditorModel::CoolToolBar1_ButtonClicked(std::int32_t Button_Index, std::int32_t) {
    const bool recording = MainRecorderRecording();
    switch (Button_Index) {
        case 3:
            // Cut, paste and delete do nothing during a recording, and stop before any change if
            // the undo step can't be pushed. Copy alters no events, so it needs neither check.
            if (recording || !UndoPush(UndoPushKind::ChannelAndMaps, "Cut events", UndoChannelIndex())) return;
            // The copy has to come first, because it reads the selection that the delete then
            // removes.
            Copy_SelectedEvents_To_Clipboard();
            DeleteSelectedEvents();
            return;
        case 4: Copy_SelectedEvents_To_Clipboard(); return;
        case 5:
            if (recording || !UndoPush(UndoPushKind::ChannelEvents, "Paste events", UndoChannelIndex())) return;
            // Pastes at the view's left edge: ScrollX 200 at CurZoom 0.5 is song time 100, then
            // snapped to the grid.
            Paste_Events_From_Clipboard(SnapToGrid(ScrollX * CurZoom));
            return;
        case 6:
            if (recording || !UndoPush(UndoPushKind::ChannelAndMaps, "Delete events", UndoChannelIndex())) return;
            DeleteSelectedEvents();
            return;
        case 8: {
            if (IsBusy()) return;
            const std::int32_t b = ClampToLong(RoundHalfEven(PlayPos / CurZoom));
            // Play starts from the left edge when the play position is out of view. With ScrollX
            // 200, width 600 and CurZoom 0.5, position 450 is pixel 900, past 800, so 100 is sent.
            if (b < ScrollX || b > ScrollX + ContainerWidth) EditorSendMsg(Msg_SetPlayPos, ScrollX * CurZoom);
            Transport_Play(false);
            return;
        }
        default: return;
    }
}

}  // namespace mvr
