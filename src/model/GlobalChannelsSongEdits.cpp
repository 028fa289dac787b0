// Edits of the whole song: transposing, inserting and deleting bars, changing
// the speed. Each hands one event list to ChannelClass and one curve to
// PanVol_Class, then refreshes the editors that show them.

#include <vector>

#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"

namespace mvr {
namespace {

constexpr std::int16_t kTrue = -1;

// The editor of a channel after its list changed: an audio channel's audio
// editor reloads its clips without keeping a selection, a MIDI channel's events
// editor reloads.
void ReloadChannelEditor(std::int32_t slot) {
    ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(slot)];
    if (IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])) {
        if (AudioEditorView* ed = o.AudioEditor.get()) {
            ed->LoadData_From_CC(false);
            ed->UpdateView();
        }
    } else if (EventsEditorView* ed = o.EventsEditor.get()) {
        ed->LoadData_From_ChannelClass();
        ed->Update_View();
    }
}

// Applies one change to every channel's list, every output's two curves and
// every audio channel's two curves, refreshing the open editors after each.
template <typename OnList, typename OnCurve>
void ChangeWholeSong(OnList&& onList, OnCurve&& onCurve) {
    for (std::int32_t i = 0; i < kUserChannelSlots; ++i) {
        if (!ChannelSlotInUse(i)) continue;
        if (ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(i)].ChannelClass.get()) onList(*cc);
        ReloadChannelEditor(i);
    }
    for (std::int32_t out = 0; out < kOutputChannelCount; ++out) {
        const auto o = static_cast<std::size_t>(out);
        onCurve(OutputPanMaps[o]);
        onCurve(OutputVolumeMaps[o]);
        for (const CurveEditorSlot* s : {&OutputPanEditors[o], &OutputVolumeEditors[o]}) {
            if (s->Open != kTrue || !s->Editor) continue;
            s->Editor->LoadData_From_Class();
            s->Editor->UpdateEventsView();
            s->Editor->Update_HScrollBar();
            s->Editor->UpdateView();
        }
    }
    for (AudioPanVolSlot& s : AudioPanVolTable) {
        if (s.Used != kTrue) continue;
        if (s.VolumeCurve) onCurve(*s.VolumeCurve);
        if (s.PanCurve) onCurve(*s.PanCurve);
        for (PanVolEditorView* e : {s.VolumeEditorOpen == kTrue ? s.VolumeEditor.get() : nullptr,
                                    s.PanEditorOpen == kTrue ? s.PanEditor.get() : nullptr}) {
            if (!e) continue;
            e->LoadData_From_Class();
            e->Update_HScrollBar();
            e->ShowTimeLine(0.0);
            e->UpdateView();
        }
    }
}

}  // namespace

void TransposeAllNotes(std::int32_t Semitones) {
    for (std::int32_t i = 0; i < kUserChannelSlots; ++i) {
        if (!ChannelSlotInUse(i) || IsAudioChannel(ChannelTable[static_cast<std::size_t>(i)])) continue;
        ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(i)];
        ChannelClass* cc = o.ChannelClass.get();
        if (!cc) continue;
        // The IDs first: an event moved out of 0..127 is deleted while the walk would run.
        std::vector<std::int32_t> ids;
        for (std::int32_t e = cc->FirstEventI; e >= 0 && ids.size() <= static_cast<std::size_t>(cc->GetTotalEvents());
             e = cc->Get_NextEventI(e))
            ids.push_back(cc->GetEvent_ID(e));
        for (std::int32_t id : ids) cc->Set_Event_Note(id, 0, Semitones);
        if (EventsEditorView* ed = o.EventsEditor.get()) {
            ed->LoadData_From_ChannelClass();
            ed->Update_View();
        }
    }
}

void InsertBars(std::int32_t StartBar, std::int32_t Bars) {
    ChangeWholeSong([&](ChannelClass& cc) { cc.MC_MoveBarEvents(StartBar, Bars); },
                    [&](PanVol_Class& c) { c.MC_MoveBarEvents(StartBar, Bars); });
}

void DeleteBars(std::int32_t StartBar, std::int32_t Bars) {
    ChangeWholeSong([&](ChannelClass& cc) { cc.MC_DeleteBarEvents(StartBar, Bars); },
                    [&](PanVol_Class& c) { c.MC_DeleteBarEvents(StartBar, Bars); });
}

void ChangeSpeed(float Factor) {
    ChangeWholeSong([&](ChannelClass& cc) { cc.Project_ChangeSpeed(Factor); },
                    [&](PanVol_Class& c) { c.Project_ChangeSpeed(Factor); });
    for (MarkRecord& m : MarksTable) {
        if (m.InUse != kTrue) continue;
        m.StartPos *= Factor;
        if (m.EndPos != -1.0) m.EndPos *= Factor;
    }
}

}  // namespace mvr
