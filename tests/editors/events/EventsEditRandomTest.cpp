// Random edit scripts: gestures on random labels with Ctrl, Shift and Escape,
// the commands, and other senders' edits through the dispatcher, on events of
// every kind. After every step the editor's records equal records built from
// the event list, and its selection the one a plain set of IDs kept by the
// click rules gives; undo of a step brings back the channel's bytes before it,
// redo the bytes after it, under the step's caption.

#include "EditTestSupport.h"

#include <cctype>
#include <map>
#include <random>
#include <set>

namespace mvr::test {
namespace {

// Drives an events editor through seeded random scripts and compares it with models kept by the
// test. Populate fills the channel; a step then edits it by gesture, command or message, the test
// works out the expected selection from the IDs present before and after, and CheckRecords holds
// the editor's records and selection to those models. Bytes gives the channel's stored form, taken
// before and after an edit so that undo and redo can be compared with it. For commands and
// messages the undo step is pushed ahead of the edit it covers. The channel is shared fixture
// state, reached through CC().
class EditRandomTest : public EditTest {
protected:
    // Serialises the channel with its own undo writer, so two equal strings mean the same stored
    // state, event order included.
    std::string Bytes() {
        io::BinaryWriter w;
        CC().UNDO_SaveData_To_File(w);
        // Bytes 8..15 hold the cached channel length, which a song-length update refills.
        std::string bytes = w.Data();
        // Overwrites eight bytes with eight zeros, so the string keeps its size and the offsets
        // Differ reports still fit the saved data.
        bytes.replace(8, 8, 8, '\0');
        return bytes;
    }
    // Empty when equal, else where the bytes part.
    static std::string Differ(const std::string& a, const std::string& b) {
        // The empty result lets callers compare with "" and get the position printed on failure.
        // "abc" against "abd" gives sizes 3 and 3, first difference at 2; when one string is a
        // prefix of the other, the offset is the shorter size.
        if (a == b) return {};
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
               std::to_string(i);
    }
    // Takes IDs from the channel's chain rather than the editor's records, so events that have no
    // record are included. Comparing two of these sets shows what a step added or deleted.
    std::set<std::int32_t> ListIDs() {
        std::set<std::int32_t> ids;
        for (std::int32_t s : ChainSlots(CC())) ids.insert(CC().GetEvent_ID(s));
        return ids;
    }
    std::set<std::int32_t> Selection(const TestEditor& ed) const {
        std::set<std::int32_t> out;
        ed.ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
            if (r.Selected) out.insert(r.EventID);
        });
        return out;
    }
    // The editor's records against records built from the list.
    void CheckRecords(const TestEditor& ed, const std::set<std::int32_t>& selection, const std::string& where) {
        std::int32_t shown = 0;
        TestEditor fresh;
        // The second editor is loaded from scratch only to supply captions; the other fields are
        // compared with the record HandRecord fills in.
        if (ed.OwnRecords()) {
            fresh.CC = &CC();
            fresh.ChannelID = channel;
            fresh.LoadData_From_ChannelClass();
        }
        for (std::int32_t s : ChainSlots(CC())) {
            EventViewRecord want;
            // An event for which HandRecord returns false is expected to have no record, so it is
            // left out of the count as well.
            if (!HandRecord(CC(), s, want)) continue;
            ++shown;
            // Records are matched by event ID and not by position, so the editor may keep them in
            // another order than the chain.
            const std::int32_t i = ed.ViewRecords.FindByID(want.EventID);
            ASSERT_GE(i, 0) << where << ": no record for event " << want.EventID;
            const EventViewRecord& got = ed.ViewRecords[i];
            ASSERT_EQ(got.Kind, want.Kind) << where;
            ASSERT_DOUBLE_EQ(got.StartTime, want.StartTime) << where << " event " << want.EventID;
            ASSERT_DOUBLE_EQ(got.Length, want.Length) << where << " event " << want.EventID;
            ASSERT_EQ(got.Top, want.Top) << where << " event " << want.EventID;
            ASSERT_EQ(got.CanResize, want.CanResize) << where;
            ASSERT_EQ(got.CanChangeNote, want.CanChangeNote) << where;
            if (ed.OwnRecords()) {
                const std::int32_t f = fresh.ViewRecords.FindByID(want.EventID);
                ASSERT_GE(f, 0);
                ASSERT_EQ(got.Caption, fresh.ViewRecords[f].Caption) << where;
            }
        }
        // The loop proved that each expected event has a record; equal counts prove the other
        // direction, that no record of a deleted event is left over.
        ASSERT_EQ(ed.ViewRecords.UsedCount(), shown) << where;
        ASSERT_EQ(Selection(ed), selection) << where;
    }

    // A channel of every kind of event.
    void Populate(std::mt19937& rng) {
        // Gives 0 to n - 1 from the seeded generator, so n must be above zero. All draws share one
        // generator: adding or removing a draw changes everything after it in the script.
        const auto R = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
        for (int i = 0; i < 240; ++i) {
            // Starts fall on quarter beats from 0 to 59.75. With 240 events on 240 possible
            // places, events sharing a start are to be expected.
            const double start = R(240) / 4.0;
            switch (R(12)) {
                case 0: AddQChordEvent(start, static_cast<std::uint8_t>(R(100)), 0.25 + R(16) / 4.0, 90); break;
                case 1: AddQChordEvent(start, static_cast<std::uint8_t>(R(3)), 1.0, 100); break;
                case 2: AddMCEvent(start, static_cast<std::uint8_t>(R(12)), static_cast<std::uint8_t>(R(5)), 2.0); break;
                case 3: AddPatchEvent(start, R(8)); break;
                case 4: {
                    BlockPayload block{};
                    // The loop index stays below 240 and so fits a byte, which gives each block
                    // different contents; a mix-up of two blocks then shows in the byte
                    // comparison.
                    block[0] = static_cast<std::uint8_t>(i);
                    CC().AddNewEvent(EventType_Block, start, &block, false);
                    break;
                }
                case 5: {
                    AudioClipData clip;
                    clip.Used = -1;
                    clip.LengthMS = 500;
                    CC().AddNewEvent(EventType_AudioClip, start, &clip, false);
                    break;
                }
                default:
                    // Six of the twelve draws end here, so about half the events are notes. One
                    // note in four is put at the ends of the range, 0 to 2 or 125 to 127, where
                    // vertical moves meet the limits; the others lie from 30 to 89. Lengths run
                    // from 0.1 to 3.9.
                    AddNoteEvent(start, static_cast<std::uint8_t>(R(4) == 0 ? R(3) + (R(2) ? 125 : 0) : 30 + R(60)),
                                 0.1 + R(20) / 5.0, static_cast<std::uint8_t>(40 + R(80)));
            }
        }
    }
};

// Runs four seeds of 160 steps. Each step follows the same order: snapshot, one edit, update of
// the kept selection, comparison, and for about a third of the edits an undo and a redo. The
// snapshot has to come first, since it is what undo must bring back.
TEST_F(EditRandomTest, RecordsFollowTheListAndUndoRedoComeBackToItsBytes) {
    std::map<std::string, int> made;  // steps by caption, and undone ones
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const auto R = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
        UndoModule::ClearAllSteps();
        TestEditor& ed = NewEditor();
        ed.SnapOn = static_cast<std::int16_t>(R(2) ? -1 : 0);
        ed.Setup->GridDivision = 1 << R(5);
        Populate(rng);
        // Populate wrote to the channel directly, so the editor has to load the events before its
        // records can be compared.
        Reload(ed);
        std::set<std::int32_t> selection;
        CheckRecords(ed, selection, "loaded");

        for (int step = 0; step < 160; ++step) {
            const std::string where = "step " + std::to_string(step);
            const std::string before = Bytes();
            const std::set<std::int32_t> idsBefore = ListIDs();
            const int stepsBefore = Steps();
            // Stays empty for a step that must leave the undo history alone; the checks after the
            // edit branch on it.
            std::string caption;
            // What the click rules do to the kept selection when the gesture commits nothing.
            std::function<void()> onClick;
            bool pasted = false;

            // Of twenty draws, eleven are gestures, one scrolls, one each deletes, aligns, pastes
            // and adds, and four are messages. Delete, align and paste need a selection; without
            // one their draws fall through to the adding branch.
            const int what = R(20);
            if (what < 11) {
                // A gesture on a random label in view.
                // Half of the gestures start on a selected label.
                const bool onSelected = R(2) == 0;
                std::vector<const DrawnItem*> labels;
                for (const DrawnItem& it : ed.Items[DrawnPane::NoteArea])
                    if (it.Kind == DrawnKind::EventLabel && (!onSelected || ed.ViewRecords[it.Tag].Selected))
                        labels.push_back(&it);
                // With nothing selected in view, a gesture meant for a selected label has no
                // target. The step is dropped whole, before any check.
                if (labels.empty()) continue;
                const DrawnItem label = *labels[static_cast<std::size_t>(R(static_cast<int>(labels.size())))];
                // Tag is an index into ViewRecords. The ID is taken before the gesture starts, as
                // the click rules need a key that does not depend on record positions.
                const std::int32_t id = ed.ViewRecords[label.Tag].EventID;
                const std::int32_t button = R(8) == 0 ? 2 : 1;
                // Zero three times in four, otherwise 1, 2 or 3. It is passed only to the release;
                // the press gets 0 and the moves draw their own state.
                const std::int32_t shift = R(3) == 0 ? R(4) : 0;
                const std::int32_t px = R(std::max(label.W, 1)), py = R(15);
                Hover(ed, id, px);
                Press(ed, id, px, py, button, 0);
                const int moves = R(5);
                for (int m = 0; m < moves; ++m) {
                    MoveBy(ed, R(81) - 40, R(4) == 0 ? R(101) - 50 : R(7) - 3, button, R(4) == 0 ? 2 : 0);
                    // The two key calls are drawn independently, so a drag can meet a key release
                    // without a press, or a press that is not released before the mouse button.
                    if (R(10) == 0) ed.Drag_KeyDown(17, 2);
                    if (R(10) == 0) ed.Drag_KeyUp(17, 0);
                }
                if (R(10) == 0) ed.Drag_KeyPress(27);
                ui.answers = {R(3) == 0 ? ui::Answer::No : ui::Answer::Yes};
                const bool wasSelected = selection.count(id) != 0;
                // The lambda runs after this block has ended, so the block's own variables are
                // captured by value; only selection, which outlives the step, is used by
                // reference. The right button keeps a selection that already holds the label.
                // Shift state 3 takes the last branch and selects the label alone.
                onClick = [&, id, button, shift, wasSelected] {
                    if (button == 2) {
                        if (!wasSelected) selection = {id};
                    } else if (shift == 1) {
                        selection.insert(id);
                    } else if (shift == 2) {
                        if (wasSelected) selection.erase(id);
                        else selection.insert(id);
                    } else {
                        selection = {id};
                    }
                };
                // The label's rectangle is read again after the moves, because the release takes
                // offsets inside the label and not positions in the pane.
                const auto box = ed.LabelRect(pressIndex);
                ed.Label1_MouseUp(pressIndex, button, shift, at[0] - box.X, at[1] - box.Y);
                ed.Label1_Click(pressIndex);
                // An answer no question asked for must not be left to a later step.
                ui.answers.clear();
                // Marks only that copies are possible. If no new IDs turn up, the flag has no
                // effect.
                pasted = (shift & 2) != 0;
                // A new undo step is the sign that the gesture committed a change. The click rule
                // is then dropped, and the kept selection stands unless copies replace it. A
                // caption other than resize is taken as a move, which the caption check below
                // confirms.
                if (Steps() != stepsBefore) {
                    caption = UndoModule::UndoCaptionText() == "Undo resize events" ? "Resize events" : "Move Events";
                    onClick = nullptr;
                }
            } else if (what < 12) {
                ed.ScrollX = R(400);
                ed.Update_View();
            } else if (what < 13 && !selection.empty()) {
                caption = "Delete events";
                ASSERT_TRUE(UndoPush(UndoPushKind::ChannelAndMaps, caption, GetChannelIndex(channel)));
                ed.DeleteSelectedEvents();
            } else if (what < 14 && !selection.empty()) {
                caption = "Align Events";
                ASSERT_TRUE(UndoPush(UndoPushKind::ChannelAndMaps, caption, GetChannelIndex(channel)));
                ed.AlignSelectedToGrid(1 << R(5));
            } else if (what < 15 && !selection.empty()) {
                ed.Copy_SelectedEvents_To_Clipboard();
                caption = "Paste events";
                ASSERT_TRUE(UndoPush(UndoPushKind::ChannelEvents, caption, GetChannelIndex(channel)));
                // Targets run from -2.0 to 47.75, so some pastes aim before the song's start.
                ed.Paste_Events_From_Clipboard(R(200) / 4.0 - 2.0);
                pasted = true;
            } else if (what < 16) {
                caption = R(2) ? "Add note" : "Add Chord";
                ASSERT_TRUE(UndoPush(UndoPushKind::ChannelEvents, caption, GetChannelIndex(channel)));
                // What is added here does not join the selection, unlike an event added by message
                // below.
                if (caption == "Add note") ed.AddNoteAt(R(700), R(2304));
                else ed.AddQChordAt(R(700), R(2304));
            } else {
                // Another sender's edit of a random event.
                const auto ids = ChainSlots(CC());
                if (ids.empty()) continue;
                // The chosen value is a chain slot, while messages address events by ID. Events
                // without a record can be picked too.
                const std::int32_t id = CC().GetEvent_ID(ids[static_cast<std::size_t>(R(static_cast<int>(ids.size())))]);
                switch (R(4)) {
                    case 0:
                        caption = "Change events volume";
                        ASSERT_TRUE(UndoPush(UndoPushKind::ChannelEvents, caption, GetChannelIndex(channel)));
                        SendMsg(Msg_SetEventVolume, channel, id, R(128), Const_NoValue);
                        SendMsg(Msg_EventVolumeDone, channel);
                        break;
                    case 1:
                        caption = "Change events time properties";
                        ASSERT_TRUE(UndoPush(UndoPushKind::ChannelAndMaps, caption, GetChannelIndex(channel)));
                        // One length in three is 0.01, far shorter than the other nonzero choices;
                        // the rest run from 0 to 3.75 in quarters, so zero is tried as well.
                        SendMsg(Msg_SetEventLength, channel, id, R(3) == 0 ? 0.01 : R(16) / 4.0, Const_NoValueD);
                        SendMsg(Msg_SetEventStart, channel, id, R(100) / 2.0, Const_NoValueD);
                        SendMsg(Msg_EventLengthDone, channel);
                        SendMsg(Msg_EventStartDone, channel);
                        break;
                    case 2:
                        caption = "Delete events";
                        ASSERT_TRUE(UndoPush(UndoPushKind::ChannelAndMaps, caption, GetChannelIndex(channel)));
                        SendMsg(Msg_DeleteEvent, channel, id);
                        break;
                    default: {
                        caption = "Add note";
                        ASSERT_TRUE(UndoPush(UndoPushKind::ChannelEvents, caption, GetChannelIndex(channel)));
                        const NoteData n{static_cast<std::uint8_t>(R(128)), 90, 1.0};
                        SendMsg(Msg_AddEvent, channel, EventType_Note, R(200) / 4.0, &n, true);
                        SendMsg(Msg_AddEventsDone);
                        const auto added = ListIDs();
                        for (std::int32_t x : added)
                            if (!idsBefore.count(x)) selection.insert(x);
                        break;
                    }
                }
            }

            // The kept selection: a click's rule, or the copies of a paste, less deleted events.
            const std::set<std::int32_t> after = ListIDs();
            // The order matters: the click rule works on the old selection, copies then replace
            // the result, and deleted IDs go last. With {3, 5} selected and 5 deleted, {3}
            // remains.
            if (onClick) onClick();
            std::set<std::int32_t> added;
            for (std::int32_t x : after)
                if (!idsBefore.count(x)) added.insert(x);
            if (pasted && !added.empty()) selection = added;
            for (auto it = selection.begin(); it != selection.end();)
                it = after.count(*it) ? std::next(it) : selection.erase(it);
            // Audio clips have no record: they cannot be selected.
            CheckRecords(ed, selection, where);
            // A failed ASSERT inside CheckRecords only leaves that function, so the test has to
            // stop itself here.
            if (HasFailure()) return;

            if (caption.empty()) {
                ASSERT_EQ(Steps(), stepsBefore) << where;
                continue;
            }
            ASSERT_EQ(Steps(), stepsBefore + 1) << where;
            std::string lower = caption;
            // The undo text carries the caption in lower case: "Move Events" becomes "Undo move
            // events". The cast keeps tolower's argument in its permitted range.
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            ASSERT_EQ(UndoModule::UndoCaptionText(), "Undo " + lower) << where;
            ++made[caption];
            // Two edits in three are left standing, so later steps work on a channel shaped by
            // many edits.
            if (R(3) != 0) continue;
            ++made["undone"];
            const std::string edited = Bytes();
            UndoModule::Undo();
            ASSERT_EQ(Differ(Bytes(), before), "") << where << " undo " << caption;
            // Undo takes away events the step added, and their IDs leave the selection. Events it
            // brings back are not reselected: after deleting {4, 7} and undoing, both exist again
            // and the selection stays empty.
            for (auto it = selection.begin(); it != selection.end();)
                it = ListIDs().count(*it) ? std::next(it) : selection.erase(it);
            CheckRecords(ed, selection, where + " undo");
            ASSERT_EQ(UndoModule::RedoCaptionText(), "Redo " + lower) << where;
            UndoModule::Redo();
            ASSERT_EQ(Differ(Bytes(), edited), "") << where << " redo " << caption;
            for (auto it = selection.begin(); it != selection.end();)
                it = ListIDs().count(*it) ? std::next(it) : selection.erase(it);
            CheckRecords(ed, selection, where + " redo");
            if (HasFailure()) return;
        }
    }
    // The scripts went through every kind of step.
    for (const char* c : {"Move Events", "Resize events", "Delete events", "Align Events", "Paste events", "Add note",
                          "Add Chord", "Change events volume", "Change events time properties", "undone"})
        EXPECT_GT(made[c], 0) << c;
}

}  // namespace
}  // namespace mvr::test
