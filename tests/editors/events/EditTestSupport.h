#pragma once
// The events editor's logic under the real dispatcher: channels made through
// the program's wiring get a TestEditor, every message the editor sends is
// recorded on its way to the dispatcher, and synthetic mouse gestures drive the
// labels as the window's mouse events do (screen pointer first, then the
// label's event with the position in the label's pixels).
//
// The records are compared with records built here by hand from the event
// list. Where the editor does not build records from the list yet (its
// LoadData_From_ChannelClass leaves the table empty), TestEditor fills them with
// the same hand-built records, so that the commands, the notifications and the
// gestures can be tested on their own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editors/EditorServices.h"
#include "editors/events/EventsEditorModel.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "model/ClipboardClass.h"
#include "platform/numeric/Rounding.h"
#include "program/dispatcher/DispatcherTestSupport.h"

namespace mvr::test {

// The record of the event in `slot` as the view keeps it (no caption); false
// for events without a record (type 2, audio clips) and free slots.
inline bool HandRecord(const ChannelClass& cc, std::int32_t slot, EventViewRecord& r) {
    double start = 0;
    std::int32_t type = -1, id = 0;
    EventData data;
    if (cc.ReadEvent(slot, start, type, id, data) < 0) return false;
    r = EventViewRecord{};
    r.Used = -1;
    r.EventID = id;
    r.StartTime = start;
    r.Kind = static_cast<std::uint8_t>(type);
    switch (type) {
        case EventType_Note: {
            const NoteData* n = std::get<const NoteData*>(data);
            r.Length = n->Length;
            r.Top = static_cast<std::int16_t>((127 - n->Note) * 18);
            r.CanResize = r.CanChangeNote = -1;
            r.DataRef = n->Note;
            r.VolumeOrStyle = n->Velocity;
            return true;
        }
        case EventType_QChord: {
            const QChordData* q = std::get<const QChordData*>(data);
            r.Length = q->Length;
            r.Top = static_cast<std::int16_t>((127 - q->Notes[0]) * 18 + 8);
            r.CanResize = r.CanChangeNote = -1;
            r.VolumeOrStyle = q->Volume;
            return true;
        }
        case EventType_PatchChange:
            r.Length = 500;
            r.Top = -1;
            r.DataRef = std::get<std::int32_t>(data);
            return true;
        case EventType_Block:
            r.Length = 500;
            r.Top = -1;
            return true;
        case EventType_MCEvent: {
            const MCEventData* m = std::get<const MCEventData*>(data);
            r.Length = m->Length;
            r.Top = static_cast<std::int16_t>((127 - (m->ChordNote + 48)) * 18);
            r.CanResize = r.CanChangeNote = -1;
            r.VolumeOrStyle = m->Style;
            r.ChordRoot = m->ChordNote;
            r.ChordTypeIndex = m->ChordType;
            return true;
        }
        default: return false;
    }
}

// Whether the editor builds its records from the event list itself.
inline bool EditorBuildsRecords() {
    ChannelClass cc;
    const NoteData n{60, 100, 1.0};
    cc.AddNewEvent(EventType_Note, 0.0, &n, false);
    EventsEditorModel m;
    m.CC = &cc;
    m.LoadData_From_ChannelClass();
    return m.ViewRecords.UsedCount() == 1;
}

class TestEditor : public EventsEditorModel {
public:
    TestEditor() : own_(EditorBuildsRecords()) {}
    bool OwnRecords() const { return own_; }

    void LoadData_From_ChannelClass() override {
        if (own_) return EventsEditorModel::LoadData_From_ChannelClass();
        ViewRecords.Reset();
        if (!CC) return;
        for (std::int32_t s = CC->FirstEventI; s >= 0; s = CC->Get_NextEventI(s)) {
            EventViewRecord r;
            if (HandRecord(*CC, s, r)) ViewRecords.Store(ViewRecords.LowestFreeSlot(), r);
        }
    }
    void AddEvent(std::int32_t ID, std::int32_t CC_Index, bool RecMode, bool SelectEvent) override {
        if (own_) return EventsEditorModel::AddEvent(ID, CC_Index, RecMode, SelectEvent);
        EventViewRecord r;
        if (!CC || !HandRecord(*CC, CC_Index, r)) return;
        r.Selected = SelectEvent ? -1 : 0;
        ViewRecords.Store(ViewRecords.LowestFreeSlot(), r);
        Update_View();  // its label
    }
    void EventPropertiesChanged(std::int32_t EventID) override {
        EventsEditorModel::EventPropertiesChanged(EventID);
        if (own_) return;
        const std::int32_t index = ViewRecords.FindByID(EventID);
        EventViewRecord r;
        if (index < 0 || !HandRecord(*CC, CC->GetEvent_I(EventID), r)) return;
        r.Selected = ViewRecords[index].Selected;
        ViewRecords.Store(index, r);
    }
    void EventNoteChanged(std::int32_t EventID, std::int32_t NewNote, std::int32_t AddNote) override {
        EventsEditorModel::EventNoteChanged(EventID, NewNote, AddNote);
        if (!own_) EventPropertiesChanged(EventID);
    }
    // The labels in view, as the drawing lists them, when the editor draws none.
    void Update_View() override {
        ++redraws;
        EventsEditorModel::Update_View();
        if (own_) return;
        DrawnList& list = Items[DrawnPane::NoteArea];
        list.clear();
        ViewRecords.ForEachUsed([&](std::int32_t i, const EventViewRecord& r) {
            const std::int32_t x1 = TimeToPixel(r.StartTime), x2 = TimeToPixel(r.StartTime + r.Length);
            if (x1 > ScrollX + NoteAreaWidth() || x2 < ScrollX) return;
            DrawnItem it;
            it.Kind = DrawnKind::EventLabel;
            it.X = x1 - ScrollX;
            it.Y = std::max<std::int32_t>(r.Top, 0);
            it.W = ClampToLong(RoundHalfEven(r.Length / CurZoom));
            it.H = 15;
            it.Tag = i;
            list.push_back(it);
        });
    }
    std::int32_t TickMs() const override { return now; }
    void DragCancelled() override { ++cancels; }

    std::int32_t now = 100000;
    int redraws = 0;
    int cancels = 0;

private:
    bool own_;
};

class EditorFactory : public FakeViewFactory {
public:
    using FakeViewFactory::FakeViewFactory;
    std::unique_ptr<EventsEditorView> CreateEventsEditor(bool) override {
        auto ed = std::make_unique<TestEditor>();
        made.push_back(ed.get());
        return ed;
    }
    std::vector<TestEditor*> made;
};

// Every message an editor sends goes on to the dispatcher and, described, into `sent`.
inline void RecordEditorMessages(std::vector<std::string>& sent) {
    auto real = EditorHooks().SendMsg;
    EditorHooks().SendMsg = [&sent, real](std::int32_t code, std::span<const MsgArg> args) {
        sent.push_back(Describe(code, std::vector<MsgArg>(args.begin(), args.end())));
        return real(code, args);
    };
}

class EditTest : public UndoDispatcherTest {
protected:
    void SetUp() override {
        UndoDispatcherTest::SetUp();
        Views().Factory = &factory;
        InitNoteNames();
        Global_Notation = 0;
        ResetClipboards();
        RecordEditorMessages(sent);
    }
    void TearDown() override {
        ResetClipboards();
        UndoDispatcherTest::TearDown();
    }

    // A MIDI channel with its editor, sized as a window of 700 x 400 shows it.
    TestEditor& NewEditor() {
        channel = NewChannel();
        TestEditor& ed = *static_cast<TestEditor*>(ChannelObjects[static_cast<std::size_t>(GetChannelIndex(channel))]
                                                       .EventsEditor.get());
        ed.ContainerWidth = 698;
        ed.ContainerHeight = 400;
        ed.HScroll1.Max = 100000;
        ed.VScroll1.Max = 400 - 2304;
        return ed;
    }
    ChannelClass& CC() { return CCOf(channel); }

    // Adds events straight to the list and reloads the editor, as a load does.
    std::int32_t AddNoteEvent(double start, std::uint8_t note, double length = 1.0, std::uint8_t velocity = 100) {
        const NoteData n{note, velocity, length};
        return CC().GetEvent_ID(CC().AddNewEvent(EventType_Note, start, &n, false));
    }
    std::int32_t AddQChordEvent(double start, std::uint8_t first, double length = 1.0, std::uint8_t volume = 100) {
        QChordData q;
        q.Count = 3;
        q.SetNameText("C");
        q.Length = length;
        q.Root = static_cast<std::uint8_t>(first % 12);
        q.Notes = {first, static_cast<std::uint8_t>(first + 4), static_cast<std::uint8_t>(first + 7), 0, 0, 0};
        q.Volume = volume;
        return CC().GetEvent_ID(CC().AddNewEvent(EventType_QChord, start, &q, false));
    }
    std::int32_t AddMCEvent(double start, std::uint8_t root, std::uint8_t style, double length = 4.0) {
        MCEventData m;
        m.ChordNote = root;
        m.Length = length;
        m.Style = style;
        m.Used = -1;
        m.CtrlData[0] = root;
        m.CtrlData[2] = 7;
        return CC().GetEvent_ID(CC().AddNewEvent(EventType_MCEvent, start, &m, false));
    }
    std::int32_t AddPatchEvent(double start, std::int32_t patch) {
        return CC().GetEvent_ID(CC().AddNewEvent(EventType_PatchChange, start, patch, false));
    }
    void Reload(TestEditor& ed) {
        ed.LoadData_From_ChannelClass();
        ed.Update_View();
    }
    std::int32_t Rec(const TestEditor& ed, std::int32_t eventID) { return ed.ViewRecords.FindByID(eventID); }
    void Select(TestEditor& ed, std::initializer_list<std::int32_t> ids) {
        ed.ClearSelection();
        for (std::int32_t id : ids) ed.ViewRecords.Edit(Rec(ed, id)).Selected = -1;
    }
    std::vector<std::string> SentWith(int code) const {
        std::vector<std::string> out;
        for (const auto& s : sent)
            if (s.rfind(std::to_string(code) + "(", 0) == 0) out.push_back(s);
        return out;
    }

    // ---- Synthetic mouse: positions in note-area pixels of the visible part ----
    // The note area's origin on the screen.
    static constexpr std::int32_t kOriginX = 300, kOriginY = 200;
    void PointerAt(TestEditor& ed, std::int32_t x, std::int32_t y) {
        ed.PointerScreenX = kOriginX + x;
        ed.PointerScreenY = kOriginY + y + ed.NoteAreaTop;
    }
    // Press at (dx, dy) inside the label of the event, move by the steps, release.
    void Press(TestEditor& ed, std::int32_t eventID, std::int32_t dx, std::int32_t dy, std::int32_t button = 1,
               std::int32_t shift = 0) {
        const std::int32_t index = Rec(ed, eventID);
        const auto box = ed.LabelRect(index);
        pressIndex = index;
        at = {box.X + dx, box.Y + dy};
        PointerAt(ed, at[0], at[1]);
        ed.Label1_MouseDown(index, button, shift, dx, dy);
    }
    void MoveBy(TestEditor& ed, std::int32_t ddx, std::int32_t ddy, std::int32_t button = 1, std::int32_t shift = 0) {
        at[0] += ddx;
        at[1] += ddy;
        PointerAt(ed, at[0], at[1]);
        const auto box = ed.LabelRect(pressIndex);
        ed.Label1_MouseMove(pressIndex, button, shift, at[0] - box.X, at[1] - box.Y);
    }
    void Release(TestEditor& ed, std::int32_t button = 1, std::int32_t shift = 0) {
        const auto box = ed.LabelRect(pressIndex);
        ed.Label1_MouseUp(pressIndex, button, shift, at[0] - box.X, at[1] - box.Y);
        ed.Label1_Click(pressIndex);
    }
    // A hover (no button) at x inside the label of the event.
    void Hover(TestEditor& ed, std::int32_t eventID, std::int32_t x) {
        const std::int32_t index = Rec(ed, eventID);
        const auto box = ed.LabelRect(index);
        PointerAt(ed, box.X + x, box.Y + 5);
        ed.Label1_MouseMove(index, 0, 0, x, 5);
    }
    static std::int32_t Steps() { return UndoModule::UndoCount() + 1; }

    EditorFactory factory{views.log};
    std::vector<std::string> sent;
    std::int32_t channel = 0;
    std::int32_t pressIndex = -1;
    std::array<std::int32_t, 2> at{};
};

}  // namespace mvr::test
