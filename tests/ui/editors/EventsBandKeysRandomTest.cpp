// Random scripts of rubber bands and keys on the events editor, offscreen with
// real drags and key presses on an editor the main window's view factory made
// under the real dispatcher and undo stacks: bands with Shift, Ctrl or both
// drawn in any direction from the empty area, the arrows, Home and End,
// Delete, Ctrl+C, Ctrl+X and Ctrl+V, and Ctrl+Z and Ctrl+Y through the main
// window's hot keys. After every step the channel's notes, the editor's
// records, its labels and its selection equal those of a small model kept
// here: a map of notes by ID, a set of selected IDs, a clipboard, the scroll
// position and the undo and redo stacks of (before, after) note maps.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "EditorFrame.h"
#include "editors/events/EditTestSupport.h"
#include "base/NoteNames.h"
#include "input/KeyAccessTable.h"
#include "model/ChannelClass.h"
#include "model/ClipboardClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "platform/time/Clock.h"
#include "program/HotKeyRunner.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEventsEditor.h"

namespace mvr::test {
namespace {

struct Note {
    double start = 0, length = 0;
    int key = 0;
    friend bool operator==(const Note&, const Note&) = default;
};
using Notes = std::map<std::int32_t, Note>;  // by event ID
using IDs = std::set<std::int32_t>;

std::string Print(const Notes& notes) {
    std::string s;
    for (const auto& [id, n] : notes)
        s += std::to_string(id) + ":" + std::to_string(n.start) + "/" + std::to_string(n.key) + " ";
    return s;
}

class BandKeysRandomTest : public UndoDispatcherTest {
protected:
    void SetUp() override {
        UndoDispatcherTest::SetUp();
        InitNoteNames();
        Global_Notation = 0;
        ResetClipboards();
        area = OpenEditorFrame(frame);
        // Ctrl+Z is undo's own hot key; the user gives redo Ctrl+Y.
        Init_KeyAccessTable();
        for (KeyAccessEntry& e : KeyAccessTable())
            if (e.FunctionName == "Redo last action") {
                e.KeyCode = 'Y';
                e.Shift = kShiftMask_Ctrl;
            }
        KeyAccessRequest = KeyAccessRequestRecord{};
        KeyAccessRequest.DialogClosedTime = clock::TickCount32() - 5000;
    }
    void TearDown() override {
        ResetHotKeyRunner();
        ResetKeyAccessTable();
        ResetGlobalChannels();
        RemoveEditorWindows();
        frame.reset();
        ResetClipboards();
        UndoDispatcherTest::TearDown();
    }

    EventsEditorCtrl* Open(std::int32_t id) {
        auto* c = dynamic_cast<EventsEditorCtrl*>(
            ChannelObjects[static_cast<std::size_t>(GetChannelIndex(id))].EventsEditor.get());
        c->TimerClock = [this] { return ms; };
        c->ShowEditor();
        EditorFrameOf(c)->resize(700, 500);
        QApplication::processEvents();
        c->VScroll1.Value = -950;
        c->VScroll1_Change();
        c->LoadData_From_ChannelClass();
        c->Update_HScrollBar();
        c->Update_View();
        return c;
    }
    // The notes of the channel, by ID.
    static Notes NotesOf(std::int32_t id) {
        Notes out;
        CCOf(id).ForEachEventInOrder([&](std::int32_t, double start, std::int32_t type, std::int32_t eventID,
                                         const EventData& data) {
            if (type == EventType_Note) {
                const NoteData* n = std::get<const NoteData*>(data);
                out[eventID] = Note{start, n->Length, n->Note};
            }
            return true;
        });
        return out;
    }
    static IDs Selected(const EventsEditorCtrl* c) {
        IDs ids;
        c->ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
            if (r.Selected != 0) ids.insert(r.EventID);
        });
        return ids;
    }
    // A point of the control at note-area x (of the visible part) and y.
    static QPoint P(const EventsEditorCtrl* c, int x, int y) {
        return {x, EventsEditorCtrl::kToolbarHeight + c->NoteAreaTop + y};
    }
    void Advance(EventsEditorCtrl* c, int by) {
        ms += by;
        c->RunDueTimers();
    }
    void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods) {
        QTest::mousePress(w, Qt::LeftButton, mods, from);
        for (QPoint p : {(from + to) / 2, to}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                             mods);
            QApplication::sendEvent(w, &move);
        }
        QTest::mouseRelease(w, Qt::LeftButton, mods, to);
    }

    std::unique_ptr<QMainWindow> frame;
    QMdiArea* area = nullptr;
    std::int32_t ms = 500000;
};

TEST_F(BandKeysRandomTest, BandsAndKeysKeepTheModelsNotesSelectionAndUndoSteps) {
    std::map<std::string, int> made;
    for (std::uint32_t seed = 11; seed <= 14; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const auto R = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
        ResetClipboards();
        const std::int32_t id = NewChannel();
        UndoModule::ClearAllSteps();  // Ctrl+Z never takes the channel away
        // Notes on the rows in view (tops 990 .. 1242), over about 160 beats.
        for (int i = 0; i < 120; ++i) {
            const NoteData n{static_cast<std::uint8_t>(58 + R(15)), 100, 0.25 * (1 + R(12))};
            CCOf(id).AddNewEvent(EventType_Note, R(640) / 4.0, &n, false);
        }
        UpdateSongLength();
        EventsEditorCtrl* c = Open(id);
        c->SnapOn = 0;
        c->setFocus();
        ASSERT_TRUE(c->HScroll1.Enabled);
        ASSERT_GT(c->HScroll1.Max, 0);

        // The model.
        Notes notes = NotesOf(id);
        IDs selection;
        std::vector<Note> clipboard;
        std::int32_t scroll = 0;
        struct Step {
            std::string caption;
            Notes before, after;
        };
        std::vector<Step> undo, redo;
        const std::int32_t scrollStep = ClampToLong(RoundHalfEven(5000.0 / c->CurZoom));
        // The note area's rows that lie open between the rules and the marks strip.
        const int top = EventsEditorCtrl::kBarRuleTop + EventsEditorCtrl::kBarRuleHeight + 25;
        const int bottom = c->ContainerHeight - EventsEditorCtrl::kMarksStripHeight - 25;
        ASSERT_GT(bottom - top, 150);
        const auto onLabel = [&](int x, int y) {
            for (const DrawnItem& d : c->Items[DrawnPane::NoteArea])
                if (d.Kind == DrawnKind::EventLabel && QRect(d.X, d.Y, d.W, d.H).adjusted(-3, -3, 3, 3).contains(x, y))
                    return true;
            return false;
        };

        for (int step = 0; step < 120; ++step) {
            const std::string where = "step " + std::to_string(step);
            const Notes before = notes;
            std::string caption;  // of the undo step the act records, if any
            std::string act;
            const int what = R(16);
            if (what < 6) {
                // A band from a free place of the open area to another place in it.
                int x1 = 0, y1 = 0;
                bool free = false;
                for (int tries = 0; tries < 50 && !free; ++tries) {
                    x1 = 40 + R(c->ContainerWidth - 80);
                    y1 = -c->NoteAreaTop + top + R(bottom - top);
                    free = !onLabel(x1, y1);
                }
                if (!free) continue;
                const int x2 = 40 + R(c->ContainerWidth - 80), y2 = -c->NoteAreaTop + top + R(bottom - top);
                if (std::abs(x2 - x1) < 5 && std::abs(y2 - y1) < 5) continue;
                static const Qt::KeyboardModifiers kMods[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                                              Qt::ShiftModifier | Qt::ControlModifier};
                const int m = R(4);
                act = "band " + std::to_string(m) + " (" + std::to_string(x1) + "," + std::to_string(y1) + ")-(" +
                      std::to_string(x2) + "," + std::to_string(y2) + ")";
                Drag(c, P(c, x1, y1), P(c, x2, y2), kMods[m]);
                // What the band holds: its time span (song pixels) and the label tops in its rows.
                const double t1 = (std::min(x1, x2) + scroll) * c->CurZoom, t2 = (std::max(x1, x2) + scroll) * c->CurZoom;
                IDs inside;
                for (const auto& [e, n] : notes) {
                    const double s = n.start, end = n.start + n.length;
                    const int labelTop = (127 - n.key) * 18;
                    const bool across = (s >= t1 && s <= t2) || (end >= t1 && end <= t2) || (s <= t1 && end >= t2);
                    if (across && labelTop >= std::min(y1, y2) && labelTop <= std::max(y1, y2)) inside.insert(e);
                }
                if (m == 2) {
                    for (std::int32_t e : inside)
                        if (!selection.erase(e)) selection.insert(e);
                } else if (m == 1) {
                    selection.insert(inside.begin(), inside.end());
                } else {
                    selection = inside;
                }
                ++made["band " + std::to_string(m)];
            } else {
                struct Key {
                    const char* name;
                    Qt::Key key;
                    Qt::KeyboardModifiers mods;
                };
                static const Key kKeys[] = {
                    {"Right", Qt::Key_Right, {}},           {"Left", Qt::Key_Left, {}},
                    {"Home", Qt::Key_Home, {}},             {"End", Qt::Key_End, {}},
                    {"Delete", Qt::Key_Delete, {}},         {"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
                    {"Ctrl+X", Qt::Key_X, Qt::ControlModifier}, {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
                    {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier}, {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier},
                };
                const Key& k = kKeys[R(10)];
                act = k.name;
                QTest::keyClick(c, k.key, k.mods);
                Advance(c, 50);
                ++made[k.name];
                const std::string name = k.name;
                const auto copy = [&] {
                    if (selection.empty()) return;
                    clipboard.clear();
                    for (std::int32_t e : selection) clipboard.push_back(notes.at(e));
                };
                const auto remove = [&] {
                    for (std::int32_t e : selection) notes.erase(e);
                    selection.clear();
                };
                if (name == "Right") scroll = std::min(scroll + scrollStep, c->HScroll1.Max);
                else if (name == "Left") scroll = std::max(scroll - scrollStep, 0);
                else if (name == "Home") scroll = 0;
                else if (name == "End") scroll = c->HScroll1.Max;
                else if (name == "Ctrl+C") copy();
                else if (name == "Delete") {
                    caption = "Delete events";
                    remove();
                } else if (name == "Ctrl+X") {
                    caption = "Cut events";
                    copy();
                    remove();
                } else if (name == "Ctrl+V") {
                    caption = "Paste events";
                    if (!clipboard.empty()) {
                        // At the left edge, the earliest copied note first; the copies are selected.
                        double earliest = clipboard[0].start;
                        for (const Note& n : clipboard) earliest = std::min(earliest, n.start);
                        const double offset = scroll * c->CurZoom - earliest;
                        const Notes now = NotesOf(id);
                        std::multiset<std::tuple<double, int, double>> want, got;
                        for (const Note& n : clipboard) want.insert({n.start + offset, n.key, n.length});
                        selection.clear();
                        for (const auto& [e, n] : now)
                            if (!notes.count(e)) {
                                got.insert({n.start, n.key, n.length});
                                notes[e] = n;
                                selection.insert(e);
                            }
                        ASSERT_EQ(got.size(), want.size()) << where;
                        for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
                            ASSERT_NEAR(std::get<0>(*g), std::get<0>(*w), 1e-9) << where;
                            ASSERT_EQ(std::get<1>(*g), std::get<1>(*w)) << where;
                            ASSERT_EQ(std::get<2>(*g), std::get<2>(*w)) << where;
                        }
                    }
                } else if (name == "Ctrl+Z") {
                    if (!undo.empty()) {
                        notes = undo.back().before;
                        redo.push_back(undo.back());
                        undo.pop_back();
                    }
                } else if (name == "Ctrl+Y") {
                    if (!redo.empty()) {
                        notes = redo.back().after;
                        undo.push_back(redo.back());
                        redo.pop_back();
                    }
                }
                // Undo and redo keep what is still there selected.
                for (auto it = selection.begin(); it != selection.end();)
                    it = notes.count(*it) ? std::next(it) : selection.erase(it);
            }
            if (!caption.empty()) {
                undo.push_back({caption, before, notes});
                redo.clear();
            }
            SCOPED_TRACE(where + ": " + act);
            // A song grown shorter takes the view back with the end of the bar's range.
            scroll = std::min(scroll, c->HScroll1.Max);

            // The channel, the editor and the undo stacks against the model.
            ASSERT_EQ(NotesOf(id), notes) << Print(NotesOf(id)) << "\n" << Print(notes);
            ASSERT_EQ(Selected(c), selection);
            ASSERT_EQ(c->ScrollX, scroll) << "bar " << c->HScroll1.Value << " of " << c->HScroll1.Min << ".." << c->HScroll1.Max;
            ASSERT_EQ(c->ViewRecords.UsedCount(), static_cast<std::int32_t>(notes.size()));
            for (const auto& [e, n] : notes) {
                const std::int32_t i = c->ViewRecords.FindByID(e);
                ASSERT_GE(i, 0) << e;
                EXPECT_EQ(c->ViewRecords[i].StartTime, n.start) << e;
                EXPECT_EQ(c->ViewRecords[i].Length, n.length) << e;
                EXPECT_EQ(c->ViewRecords[i].Top, (127 - n.key) * 18) << e;
            }
            // The labels in view show the selection: white ones are the selected notes.
            for (const DrawnItem& d : c->Items[DrawnPane::NoteArea])
                if (d.Kind == DrawnKind::EventLabel) {
                    const std::int32_t e = c->ViewRecords[d.Tag].EventID;
                    EXPECT_EQ(d.Fill == (Rgb{255, 255, 255}), selection.count(e) == 1) << e;
                }
            // The stack counts from -1 when empty.
            ASSERT_EQ(UndoModule::UndoCount() + 1, static_cast<std::int32_t>(undo.size()));
            if (!undo.empty()) {
                std::string lower = undo.back().caption;
                for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                ASSERT_EQ(UndoModule::UndoCaptionText(), "Undo " + lower);
            }
            if (HasFailure()) return;
        }
        RemoveChannel(id);
    }
    // The scripts went through every kind of act.
    for (const char* a : {"band 0", "band 1", "band 2", "band 3", "Right", "Left", "Home", "End", "Delete", "Ctrl+C",
                          "Ctrl+X", "Ctrl+V", "Ctrl+Z", "Ctrl+Y"})
        EXPECT_GT(made[a], 0) << a;
}

}  // namespace
}  // namespace mvr::test
