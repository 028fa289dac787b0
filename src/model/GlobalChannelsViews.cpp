// The song length, the marks and the fan-out of changes to every open editor.

#include <algorithm>

#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"

namespace mvr {

namespace {

constexpr std::int16_t kTrue = -1;

// The pointers in here are tested before each use below, so a window that is not there is skipped.
ViewHub g_views;

// The editor of every channel in use, in slot order: the events editor of a MIDI
// channel, the audio editor of an audio channel.
template <typename FMidi, typename FAudio>
void ForEachChannelEditor(FMidi&& midi, FAudio&& audio) {
    for (int i = 0; i < kUserChannelSlots; ++i) {
        if (!ChannelSlotInUse(i)) continue;
        ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(i)];
        // The channel's kind picks the editor before any pointer is tested, so an audio channel
        // without an open audio editor is passed over and never falls through to the events
        // editor.
        if (IsAudioChannel(ChannelTable[static_cast<std::size_t>(i)])) {
            if (o.AudioEditor) audio(*o.AudioEditor);
        } else if (o.EventsEditor) {
            midi(*o.EventsEditor);
        }
    }
}

// Only the MIDI channels' events editors, or only the audio channels' audio editors.
template <typename F>
void ForEachEventsEditor(F&& f) {
    ForEachChannelEditor(f, [](AudioEditorView&) {});
}

template <typename F>
void ForEachAudioEditor(F&& f) {
    ForEachChannelEditor([](EventsEditorView&) {}, f);
}

// Sets one end of the recording area in every events editor; audio editors redraw their markers.
void SetRecTime(double EventsEditorView::*time, double Pos) {
    // Only the events editors receive Pos, written through the member pointer the caller chose.
    // The audio editors get no position here and must take it from elsewhere.
    ForEachChannelEditor(
        [&](EventsEditorView& e) {
            e.*time = Pos;
            e.Update_View();
        },
        [](AudioEditorView& e) { e.UpdateRecMarkers(); });
}

// Every open curve editor: the outputs' pan and volume editors, then the used
// audio curve slots' volume and pan editors.
template <typename F>
void ForEachOpenCurveEditor(F&& f) {
    // An output's editor counts as open only when its flag is set and its pointer is filled. The
    // audio slots below need the same pair, and the slot must be in use as well.
    for (int out = 0; out < 32; ++out) {
        for (const CurveEditorSlot* s : {&OutputPanEditors[static_cast<std::size_t>(out)],
                                         &OutputVolumeEditors[static_cast<std::size_t>(out)]})
            if (s->Open == kTrue && s->Editor) f(*s->Editor);
    }
    for (AudioPanVolSlot& s : AudioPanVolTable) {
        if (s.Used != kTrue) continue;
        if (s.VolumeEditorOpen == kTrue && s.VolumeEditor) f(*s.VolumeEditor);
        if (s.PanEditorOpen == kTrue && s.PanEditor) f(*s.PanEditor);
    }
}

}  // namespace

ViewHub& Views() { return g_views; }
// The hub is assigned over, not replaced by another object, so a reference obtained earlier from
// Views() stays valid and sees the cleared members.
void ResetViews() { g_views = ViewHub{}; }

// --- Song length ----------------------------------------------------------------------

void UpdateSongLength() {
    // Starts at 0, so a song without channels or events gets length 0 and an end time of 8.
    double length = 0.0;
    std::array<bool, kUserChannelSlots> visited{};
    for (int i = 0; i < kUserChannelSlots; ++i) {
        if (!ChannelSlotInUse(i)) continue;
        ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(i)].ChannelClass.get();
        if (!cc) continue;
        // Remembers which channels had an event list, because the scroll bar pass below covers
        // just those.
        visited[static_cast<std::size_t>(i)] = true;
        const double end = cc->Get_ChannelLength_Beats();
        if (end > length) length = end;
    }
    // The Music Creator's data can reach past the last channel event, and then it sets the song
    // length.
    if (MusicCreatorView* mc = Views().MusicCreator) {
        const double mcLength = mc->GetMCData_BeatsLength();
        if (mcLength > length) length = mcLength;
    }
    SongLength = length;

    // The exact comparison of doubles works because an unchanged length gives the identical sum.
    // With a last event ending at beat 30 the end time is 38; a second call finds 38 and leaves
    // the scroll bars alone, while a length of 32 moves it to 40. The new end is stored before the
    // editors are told.
    if (SongLength + 8.0 != SongEndTime) {
        SongEndTime = SongLength + 8.0;
        for (int i = 0; i < kUserChannelSlots; ++i) {
            if (!visited[static_cast<std::size_t>(i)]) continue;
            ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(i)];
            if (IsAudioChannel(ChannelTable[static_cast<std::size_t>(i)])) {
                if (o.AudioEditor) o.AudioEditor->UpdateHScrollBar();
            } else if (o.EventsEditor) {
                o.EventsEditor->Update_HScrollBar();
            }
        }
    }

    // The texts are rebuilt even when the length in beats is unchanged, since a tempo change
    // alters the time: 30 beats last 22.5 seconds at 80 BPM but 15 seconds at 120.
    const std::string barBeat = BeatsToBarBeatText(SongLength, 0);
    const std::string time = MsToTimeText(TimePos_To_TimeMS(SongLength));
    if (RecorderView* rec = Views().Recorder) rec->SetLengthText("Length: " + barBeat + "/" + time);
    if (MainWindowView* main = Views().Main) main->SetLengthText(barBeat + "/" + time);
}

// Passes on the stored SongEndTime without computing it, so UpdateSongLength has to run first.
// Each curve is changed before its editor refreshes, otherwise the editor would show the old end.
void PanVolMaps_SongLengthChanged() {
    for (int out = 0; out < 32; ++out) {
        const auto o = static_cast<std::size_t>(out);
        OutputPanMaps[o].SongLength_Changed(SongEndTime);
        OutputVolumeMaps[o].SongLength_Changed(SongEndTime);
        for (const CurveEditorSlot* s : {&OutputPanEditors[o], &OutputVolumeEditors[o]}) {
            if (s->Open != kTrue || !s->Editor) continue;
            s->Editor->Update_HScrollBar();
            s->Editor->LoadData_From_Class();
            s->Editor->UpdateView();
        }
    }
    for (AudioPanVolSlot& s : AudioPanVolTable) {
        if (s.Used != kTrue) continue;
        if (s.VolumeCurve) s.VolumeCurve->SongLength_Changed(SongEndTime);
        if (s.PanCurve) s.PanCurve->SongLength_Changed(SongEndTime);
        // A closed editor enters this list as null and is skipped by the test inside the loop.
        for (PanVolEditorView* e : {s.VolumeEditorOpen == kTrue ? s.VolumeEditor.get() : nullptr,
                                    s.PanEditorOpen == kTrue ? s.PanEditor.get() : nullptr}) {
            if (!e) continue;
            e->Update_HScrollBar();
            e->ShowTimeLine(0.0);
            e->UpdateView();
        }
    }
}

// --- Marks ---------------------------------------------------------------------------------

bool AddMark(double StartPos, double EndPos, const std::string& Name) {
    // Marks fill the table from the front without gaps, so MarksCount is also the index of the
    // next free record. A full table refuses the mark and changes nothing. ChangeSpeed leaves an
    // EndPos of -1.0 unscaled.
    if (MarksCount < 0 || MarksCount >= kMarksSlots) return false;
    MarksTable[static_cast<std::size_t>(MarksCount)] = MarkRecord{kTrue, StartPos, EndPos, Name, kDefaultMarkColour};
    ++MarksCount;
    return true;
}

namespace {
// A valid index lies below MarksCount, and the second bound keeps the access inside the table
// whatever the count says.
bool MarkInUse(std::int32_t Index) { return Index >= 0 && Index < MarksCount && Index < kMarksSlots; }
}  // namespace

// Closes the gap by moving the last mark into it, so the order can change and an index kept for
// the last mark goes stale. With four marks, deleting index 1 copies record 3 to slot 1, frees
// slot 3 and leaves a count of 3. Deleting the last mark copies it onto itself before freeing it.
bool DeleteMark(std::int32_t Index) {
    if (!MarkInUse(Index)) return false;
    --MarksCount;
    MarksTable[static_cast<std::size_t>(Index)] = MarksTable[static_cast<std::size_t>(MarksCount)];
    MarksTable[static_cast<std::size_t>(MarksCount)].InUse = 0;
    return true;
}

bool RenameMark(std::int32_t Index, const std::string& Name) {
    if (!MarkInUse(Index)) return false;
    MarksTable[static_cast<std::size_t>(Index)].Name = Name;
    return true;
}

bool SetMarkColor(std::int32_t Index, std::int32_t Colour) {
    if (!MarkInUse(Index)) return false;
    MarksTable[static_cast<std::size_t>(Index)].Colour = Colour;
    return true;
}

void WriteMarksArray(io::BinaryWriter& w) {
    // Free records are written too, so the reader can expect a fixed number of records followed by
    // the count.
    for (const MarkRecord& m : MarksTable) io::WriteFields(w, m);
    w.WriteInt32(MarksCount);
}

LoadResult ReadMarksArray(io::BinaryReader& r) {
    // Reading goes into a local table, so a failed read leaves the current marks untouched.
    std::array<MarkRecord, kMarksSlots> marks;
    for (MarkRecord& m : marks) {
        io::ReadFields(r, m);
        if (!r.Ok()) return LoadResult{false, 0};
    }
    const std::int32_t count = r.ReadInt32();
    if (!r.Ok()) return LoadResult{false, 0};
    return AdoptMarksTable(marks, count);
}

LoadResult AdoptMarksTable(std::array<MarkRecord, kMarksSlots>& marks, std::int32_t count) {
    // Only a count outside the table is refused. One inside it may still be wrong and is corrected
    // from the flags further down.
    if (count < 0 || count > kMarksSlots) return LoadResult{false, 0};
    LoadResult result;
    // The marks are the records in use, at the front of the table. A record in use
    // behind a free one moves up, the marks keeping their order; free records keep
    // their fields, as a deleted mark's record does. Any set flag reads as True,
    // as a version-3 record's flag does.
    for (MarkRecord& m : marks)
        if (m.InUse != 0) m.InUse = kTrue;
    // Relies on the loop above: a flag of 1, not yet turned into kTrue, would count as free here.
    const auto inUse = [](const MarkRecord& m) { return m.InUse == kTrue; };
    if (!std::is_partitioned(marks.begin(), marks.end(), inUse)) {
        std::stable_partition(marks.begin(), marks.end(), inUse);
        ++result.repaired;
    }
    const auto marksInUse = static_cast<std::int32_t>(std::count_if(marks.begin(), marks.end(), inUse));
    // Example: records used, free, used with a count of 3 need one repair for the order and one
    // for the count, which becomes 2.
    if (count != marksInUse) ++result.repaired;
    // The caller's array is moved from here, so its contents must not be used after a successful
    // call.
    MarksTable = std::move(marks);
    MarksCount = marksInUse;
    return result;
}

// --- Broadcasts ----------------------------------------------------------------------------

void EvEditors_AddChannelToView(std::int32_t ChannelID) {
    ForEachEventsEditor([&](EventsEditorView& e) { e.CView_AddChannel_wCondition(ChannelID); });
}

void EvEditors_UpdateChannel(std::int32_t ChannelID) {
    ForEachEventsEditor([&](EventsEditorView& e) { e.CView_UpdateChannel(ChannelID); });
}

void EvEditors_HideChannelEvents(std::int32_t ChannelID) {
    ForEachEventsEditor([&](EventsEditorView& e) { e.CView_HideEventsFromChannel(ChannelID); });
}

void EvEditors_UpdateTimeRule() {
    ForEachEventsEditor([](EventsEditorView& e) { e.UpdateTimeRule(); });
}

void EvEditors_UpdateMCNotesRule() {
    ForEachEventsEditor([](EventsEditorView& e) { e.UpdateMCNotesRule(); });
}

void EvEditors_ReloadAll() {
    ForEachEventsEditor([](EventsEditorView& e) {
        if (Global_EVEd_View_Always_NoteReference != 0) e.Show_RefLines();
        else e.Hide_RefLines();
        e.Update_RefLabels_Captions();
        // The selection is carried across the reload by event ID: listed before the load, applied
        // again after it, and drawn last.
        e.UNDO_Create_SelectedIDs_List();
        e.LoadData_From_ChannelClass();
        e.UNDO_Load_SelectedIDs_List();
        e.Update_View();
    });
}

void Editors_SetRecStartTime(double Pos) { SetRecTime(&EventsEditorView::Rec_StartTime, Pos); }

void Editors_SetRecEndTime(double Pos) { SetRecTime(&EventsEditorView::Rec_EndTime, Pos); }

void Editors_SetPlayPos(double Pos) {
    ForEachChannelEditor([&](EventsEditorView& e) { e.PlayPos_Set(Pos); },
                         [](AudioEditorView& e) { e.UpdatePlayCursor(false); });
}

void Editors_LoadMarks() {
    ForEachChannelEditor([](EventsEditorView& e) { e.LoadMarks(); }, [](AudioEditorView& e) { e.LoadMarks(); });
}

void PanVolEditors_LoadMarks() {
    ForEachOpenCurveEditor([](PanVolEditorView& e) { e.LoadMarks(); });
}

// Adding, deleting, renaming or colouring a mark changes only the table, so the caller has to run
// this afterwards for the views to follow.
void MarksViews_Refresh() {
    if (MusicCreatorView* mc = Views().MusicCreator) {
        mc->View_UpdateMarks();
        mc->UpdateMarksComboBox();
    }
    if (MarksView* m = Views().Marks) m->Update_View();
    Editors_LoadMarks();
    PanVolEditors_LoadMarks();
}

void PanVolEditors_ShowTimeLine(double Pos) {
    ForEachOpenCurveEditor([&](PanVolEditorView& e) { e.ShowTimeLine(Pos); });
}

void PanVolEditors_UpdateOutput(std::int32_t OutputIndex) {
    // An output outside 0..31 is ignored without an error.
    if (OutputIndex < 0 || OutputIndex > 31) return;
    const auto o = static_cast<std::size_t>(OutputIndex);
    for (const CurveEditorSlot* s : {&OutputPanEditors[o], &OutputVolumeEditors[o]})
        if (s->Open == kTrue && s->Editor) s->Editor->UpdateView();
}

void AudioEditors_Reload() {
    ForEachAudioEditor([](AudioEditorView& e) {
        // Passing true keeps the selection, unlike the reload after a whole-song edit, which
        // passes false.
        e.LoadData_From_CC(true);
        e.UpdateView();
    });
}

void AudioEditors_UpdateView() {
    ForEachAudioEditor([](AudioEditorView& e) { e.UpdateView(); });
}

}  // namespace mvr
