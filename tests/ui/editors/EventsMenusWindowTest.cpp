// The events editor's context menus in the window, offscreen with real right
// clicks under the real dispatcher: which popup opens where, what its entries
// send, the dialogs they open; the Music Creator event dialog with a stand-in
// part box and a stand-in part player; the shared note menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "EditorFrame.h"
#include "editors/events/EditTestSupport.h"
#include "base/NoteNames.h"
#include "editors/EditorServices.h"
#include "input/NotesStuff.h"
#include "model/ChannelClass.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/PartPlayers.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "support/QtWaits.h"
#include "support/RecordingUi.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEvEd_MCEventProperties.h"
#include "ui/editors/events/frmEvEd_SetVol.h"
#include "ui/editors/events/frmEventsEditor.h"
#include "ui/input/SharedPopupMenus.h"
#include "ui/support/MCPartBox.h"
#include "ui/support/frmContainer.h"

namespace mvr::test {
namespace {

// A part box that keeps its block and records what reaches it.
class StandInBox : public QWidget, public MCPartBox {
public:
    explicit StandInBox(QWidget* parent) : QWidget(parent) {}
    QWidget* Widget() override { return this; }
    // The block is stored by value, so the reference GetDataOffset returns shows later loads and
    // stays valid as long as the box lives.
    void LoadData(const MCCtrlBlock& b) override { block = b; }
    const MCCtrlBlock& GetDataOffset() const override { return block; }
    void UpdateView() override { ++views; }
    void UserControl_Click() override { calls.push_back("click"); }
    void UserControl_MouseDown(std::int32_t b, std::int32_t s, std::int32_t x, std::int32_t y) override {
        calls.push_back(Say("down", b, s, x, y));
    }
    void UserControl_MouseMove(std::int32_t b, std::int32_t s, std::int32_t x, std::int32_t y) override {
        calls.push_back(Say("move", b, s, x, y));
    }
    void UserControl_MouseUp(std::int32_t b, std::int32_t s, std::int32_t x, std::int32_t y) override {
        calls.push_back(Say("up", b, s, x, y));
    }
    // Joins the handler's name and its four numbers with spaces, in the order button, shift, x, y:
    // a left press with Shift at (10, 42) becomes "down 1 1 10 42". The tests compare these
    // strings whole.
    static std::string Say(const char* what, std::int32_t b, std::int32_t s, std::int32_t x, std::int32_t y) {
        return std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) + " " +
               std::to_string(y);
    }
    // Looks and keys the borrowing dialog does not use.
    void ctrlSelect() override {}
    void ctrlUnSelect() override {}
    void SetKey(std::int32_t, std::int32_t) override {}
    void KeyChanged(std::int32_t, std::int32_t) override {}
    void LoadChordsInKey() override {}
    void IsTemplate(bool) override {}
    MCCtrlBlock block{};
    int views = 0;
    std::vector<std::string> calls;
};

// A part player whose notes sound from its first Play until they are ended.
class StandInPart : public MCPartPlayer {
public:
    void SetMuteStatus(std::int16_t) override {}
    // The log is kept by reference and must outlive the part, because even the destructor writes
    // to it. The number n tells successive parts apart in one shared log.
    StandInPart(std::vector<std::string>& log, int n) : log_(log), n_(n) {}
    // A part destroyed while its notes still sound adds " sounding" to its entry. That makes a
    // missing MuteActiveNotes visible as a difference in the expected log.
    ~StandInPart() override { log_.push_back(Name() + " released" + (sounding_ ? " sounding" : "")); }
    void SetStyle(std::int32_t s) override { log_.push_back(Name() + " style " + std::to_string(s)); }
    void SetClassParams(double start, double length, std::int32_t slot, bool rec) override {
        log_.push_back(Name() + " params " + std::to_string(start) + " " + std::to_string(length) + " " +
                       std::to_string(slot) + " " + std::to_string(rec));
    }
    void LoadData(const std::array<std::uint8_t, 201>& b) override {
        // Byte 0 alone is logged, which is enough to show that the part got the block as it stands
        // after the chord was changed.
        log_.push_back(Name() + " data " + std::to_string(b[0]));
    }
    bool Play(double t) override {
        // Only the first call is logged, so the log does not depend on how many timer ticks
        // follow. The starting value of -1 means "not played yet", which works because preview
        // times begin at 0.
        if (firstPlay_ < 0) {
            firstPlay_ = t;
            log_.push_back(Name() + " first play at " + std::to_string(t));
        }
        // Notes sound up to, but not including, beat 5.0, and the result turns false from there
        // on. Beat 5 is also the length the dialog passes to SetClassParams in the preview test.
        sounding_ = t < 5.0;
        return t < 5.0;
    }
    void MuteActiveNotes() override {
        log_.push_back(Name() + " mute");
        sounding_ = false;
    }
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& l) override { return l; }

private:
    std::string Name() const { return "part" + std::to_string(n_); }
    std::vector<std::string>& log_;
    int n_;
    double firstPlay_ = -1.0;
    bool sounding_ = false;
};

class MenusWindowTest : public UndoDispatcherTest {
protected:
    // The note names, chord types, notation and song are globals shared by all tests. They are set
    // up again before each one, so that a key chosen in one test, such as KeyNote 7, does not
    // change the captions another test expects. The message recorder comes last, after the frame
    // exists.
    void SetUp() override {
        UndoDispatcherTest::SetUp();
        InitNoteNames();
        InitChordTypes();
        Global_Notation = 0;
        ResetMusicCreatorSong();
        area = OpenEditorFrame(frame);
        RecordEditorMessages(sent);
    }
    void TearDown() override {
        // Both factories are global and may hold lambdas that capture local variables of the
        // finished test by reference. They are cleared before any window closes, so nothing can
        // call into those dead locals.
        MCPartBoxes() = nullptr;
        PartPlayers().NewMCPart = nullptr;
        // Dialogs and popups can be top-level windows of their own, which resetting the frame
        // would not close. The frame is skipped here because its unique_ptr destroys it a few
        // lines later.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != frame.get()) w->close();
        ResetGlobalChannels();
        RemoveEditorWindows();
        frame.reset();
        // Carries out pending deleteLater requests now. No event loop runs at this point, so
        // without this the objects would still exist while the base class tears down what they may
        // use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UndoDispatcherTest::TearDown();
    }

    // Creates a channel and returns its events editor. It also stores the channel number that
    // CC(), AddNote and AddMC work on, so it must run before them. The fixed window size keeps
    // pixel positions used by the tests inside the panes, and processEvents lets the layout settle
    // before anyone reads coordinates.
    EventsEditorCtrl* NewEditor() {
        channel = NewChannel();
        auto* ctrl = dynamic_cast<EventsEditorCtrl*>(
            ChannelObjects[static_cast<std::size_t>(GetChannelIndex(channel))].EventsEditor.get());
        EditorFrameOf(ctrl)->resize(800, 500);
        QApplication::processEvents();
        return ctrl;
    }
    ChannelClass& CC() { return CCOf(channel); }
    // Returns the event's ID rather than the index AddNewEvent gives, because the helpers below
    // look events up by ID. The event goes to the channel's data; Reload then brings it into the
    // editor's view.
    std::int32_t AddNote(double start, std::uint8_t note, std::uint8_t velocity = 100) {
        const NoteData n{note, velocity, 1.0};
        return CC().GetEvent_ID(CC().AddNewEvent(EventType_Note, start, &n, false));
    }
    std::int32_t AddMC(double start, std::uint8_t root, std::uint8_t style) {
        MCEventData m;
        m.ChordNote = root;
        m.Length = 4.0;
        m.Style = style;
        m.Used = -1;
        // The root is stored twice, as ChordNote and as byte 0 of the settings, and byte 9 gets a
        // recognisable value. A test can then tell a change of the chord alone from a change of
        // the settings.
        m.CtrlData[0] = root;
        m.CtrlData[9] = 9;
        return CC().GetEvent_ID(CC().AddNewEvent(EventType_MCEvent, start, &m, false));
    }
    void Reload(EventsEditorCtrl* ctrl, std::initializer_list<std::int32_t> selected) {
        // Loading comes first because the selection is set on the editor's own view records, which
        // are filled from the channel here. The redraw comes last so that the drawn items show
        // both the new events and their selection.
        ctrl->LoadData_From_ChannelClass();
        for (std::int32_t id : selected) ctrl->ViewRecords.Edit(ctrl->ViewRecords.FindByID(id)).Selected = -1;
        ctrl->Update_View();
    }
    // A point inside the label of the event, the view scrolled to show it.
    QPoint OnLabel(EventsEditorCtrl* ctrl, std::int32_t eventID) {
        const std::int32_t index = ctrl->ViewRecords.FindByID(eventID);
        // Finds the drawn label whose Tag is the event's index in the view records. It is a lambda
        // because the search has to run twice, before and after scrolling.
        const auto find = [&]() -> const DrawnItem* {
            for (const DrawnItem& d : ctrl->Items[DrawnPane::NoteArea])
                if (d.Kind == DrawnKind::EventLabel && d.Tag == index) return &d;
            return nullptr;
        };
        const DrawnItem* item = find();
        if (!item) return {};
        // Scrolls so that a label far down comes into view with some room above it: a Y of 460
        // gives 360, while a Y of 60 gives 0 instead of -40.
        ctrl->VScroll1Bar()->setValue(std::max(0, item->Y - 100));
        QApplication::processEvents();
        // Scrolling redraws the pane, so the earlier pointer and its coordinates may no longer
        // hold; the label is looked up again.
        item = find();
        // The 4 pixel offset puts the point inside the label instead of on its edge. If no label
        // is found the result is a null point, which QTest::mouseClick treats as the widget's
        // centre, so callers check which menu opened.
        return item ? ctrl->NoteAreaOrigin() + QPoint(item->X + 4, item->Y + 4) : QPoint();
    }
    // Closes the open popups, as a click elsewhere does, so that the next click reaches the editor.
    static void ClosePopups() {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        // Menus waiting for deletion go now, so a menu found after the next click cannot be a
        // leftover of the previous one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QAction* Entry(EventsEditorCtrl* ctrl, const QString& name) {
        // The search is recursive, so entries of submenus are found by name too. Null means either
        // no open menu or no such entry; a test for a missing entry must therefore first assert
        // that the menu exists.
        return ctrl->PopupMenu() ? ctrl->PopupMenu()->findChild<QAction*>(name) : nullptr;
    }
    std::vector<std::string> SentWith(int code) const {
        // The opening parenthesis is part of the compared prefix, so code 160 does not match a
        // message that starts with "1600(".
        std::vector<std::string> out;
        for (const auto& s : sent)
            if (s.rfind(std::to_string(code) + "(", 0) == 0) out.push_back(s);
        return out;
    }

    std::unique_ptr<QMainWindow> frame;
    QMdiArea* area = nullptr;
    std::int32_t channel = 0;
    // Recorded messages as text, the code followed by its arguments in parentheses, as in
    // "1600(d:8,250)". Tests clear it just before the action they check, which drops what the
    // setup sent.
    std::vector<std::string> sent;
    RecordingUi ui;
};

TEST_F(MenusWindowTest, ARightClickOnSelectedNotesOpensTheNoteMenuAndAPresetSetsTheirVolume) {
    EventsEditorCtrl* ctrl = NewEditor();
    const std::int32_t a = AddNote(0, 100), b = AddNote(1, 101), c = AddNote(2, 102);
    Reload(ctrl, {a, b, c});
    // The click lands on one of three selected notes. The selection has to survive it, or the
    // preset below would reach fewer than three events.
    QTest::mouseClick(ctrl, Qt::RightButton, {}, OnLabel(ctrl, b));
    ASSERT_NE(ctrl->PopupMenu(), nullptr);
    EXPECT_EQ(ctrl->PopupMenu()->objectName(), QStringLiteral("PopMnu_Note"));
    EXPECT_TRUE(ctrl->PopupMenu()->isVisible());
    ASSERT_NE(Entry(ctrl, "Mnu_NoteProp_9"), nullptr);
    EXPECT_EQ(Entry(ctrl, "Mnu_NoteProp_9")->text(), QStringLiteral("Align to beats"));
    QAction* hundred = Entry(ctrl, "Mnu_SetVol2_2");
    ASSERT_NE(hundred, nullptr);
    EXPECT_EQ(hundred->text(), QStringLiteral("100"));
    // All three notes have AddNote's default velocity of 100, so the preset with that value
    // carries the check mark.
    EXPECT_TRUE(hundred->isChecked());
    QAction* eighty = Entry(ctrl, "Mnu_SetVol2_3");
    ASSERT_NE(eighty, nullptr);
    sent.clear();
    eighty->trigger();
    // One message goes out for each selected note, then a single closing message for the whole
    // change.
    EXPECT_EQ(SentWith(Msg_SetEventVolume).size(), 3u);
    EXPECT_EQ(SentWith(Msg_EventVolumeDone).size(), 1u);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change events volume");
}

TEST_F(MenusWindowTest, TheMusicCreatorMenuHasNoSecondEntryAndItsPropertiesOpenTheDialog) {
    EventsEditorCtrl* ctrl = NewEditor();
    const std::int32_t m = AddMC(0, 2, 99);  // a style without a part box
    Reload(ctrl, {m});
    QTest::mouseClick(ctrl, Qt::RightButton, {}, OnLabel(ctrl, m));
    ASSERT_NE(ctrl->PopupMenu(), nullptr);
    EXPECT_EQ(ctrl->PopupMenu()->objectName(), QStringLiteral("PopMnu_MCEventProp"));
    EXPECT_NE(Entry(ctrl, "Mnu_MCEventProp_1"), nullptr);
    EXPECT_EQ(Entry(ctrl, "Mnu_MCEventProp_2"), nullptr);
    Entry(ctrl, "Mnu_MCEventProp_0")->trigger();
    // A QPointer is used because closing the dialog may delete it. The check after the click
    // accepts either a deleted or a hidden dialog.
    QPointer<frmEvEd_MCEventProperties> dialog = ctrl->frmMCEventPropOBJ;
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->PartBox(), nullptr);
    EXPECT_EQ(dialog->Command1()->text(), QStringLiteral("D"));
    // Without a box the chord alone goes to the event; its settings stay.
    dialog->ApplyChord(7, 0);
    sent.clear();
    QTest::mouseClick(dialog->Command2(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    ASSERT_EQ(SentWith(Msg_SetEventProperties).size(), 1u);
    double start = 0;
    std::int32_t type = 0, id = 0;
    EventData data;
    // ReadEvent takes an index, so the ID kept from AddMC is converted first.
    CC().ReadEvent(CC().GetEvent_I(m), start, type, id, data);
    const MCEventData* after = std::get<const MCEventData*>(data);
    // Only ChordNote moved from 2 to 7. Byte 0 still holds the 2 and byte 9 the 9 that AddMC
    // wrote, which shows that the settings were left alone.
    EXPECT_EQ(after->ChordNote, 7);
    EXPECT_EQ(after->CtrlData[0], 2);
    EXPECT_EQ(after->CtrlData[9], 9);
}

TEST_F(MenusWindowTest, TheRulesTheMarksAndTheEmptyAreaOpenTheirMenus) {
    EventsEditorCtrl* ctrl = NewEditor();
    // These two messages supply the mark label and the tempo label that are looked up further
    // down; Update_View draws them.
    SendMsg(Msg_AddMark, 1.0, -1.0, std::string("intro"));
    SendMsg(Msg_AddTempoChange, 2.0, 140);
    ctrl->Update_View();
    const QRect c = ctrl->ContainerRect();

    // The empty note area.
    QTest::mouseClick(ctrl, Qt::RightButton, {}, QPoint(300, c.top() + 120));
    ASSERT_NE(ctrl->PopupMenu(), nullptr);
    EXPECT_EQ(ctrl->PopupMenu()->objectName(), QStringLiteral("PopMnu_PictureRClick"));
    EXPECT_EQ(ctrl->MenuAreaX, 300);

    // The bar rule, away from its labels: the tempo-change menu at the clicked beat.
    ClosePopups();
    // At 14 pixels a beat, beat 8 starts at x = 112. The extra 3 pixels give 115, still within
    // beat 8, which is the beat expected in the message.
    const QPoint ruleAt = ctrl->PaneOrigin(DrawnPane::TimeRule) + QPoint(14 * 8 + 3, 6);
    QTest::mouseClick(ctrl, Qt::RightButton, {}, ruleAt);
    ASSERT_NE(ctrl->PopupMenu(), nullptr);
    EXPECT_EQ(ctrl->PopupMenu()->objectName(), QStringLiteral("PopMnu_TimeRuleRClick"));
    // The answer is queued before the entry is triggered, because the entry asks for the tempo
    // during the trigger. The 300 entered arrives as 250 in the message, so the value is limited
    // on the way.
    ui.textAnswers.push_back(std::string("300"));
    sent.clear();
    Entry(ctrl, "Mnu_TimeRuleRClick_0")->trigger();
    EXPECT_EQ(sent, std::vector<std::string>{"1600(d:8,250)"});

    // A tempo label: the shared tempo menu for its change.
    const DrawnItem* tempo = nullptr;
    for (const DrawnItem& d : ctrl->Items[DrawnPane::TimeRule])
        if (d.Kind == DrawnKind::TempoLabel) tempo = &d;
    ASSERT_NE(tempo, nullptr);
    // The Tag is copied before the click, since a redraw can replace the drawn items this pointer
    // refers to.
    const std::int32_t tempoID = tempo->Tag;
    ClosePopups();
    QTest::mouseClick(ctrl, Qt::RightButton, {},
                      ctrl->PaneOrigin(DrawnPane::TimeRule) + QPoint(tempo->X + 3, tempo->Y + 4));
    EXPECT_EQ(mnuTempoWorkID, tempoID);
    EXPECT_TRUE(frmContainer::Instance().Menu(frmContainer::SharedMenu::TempoProperties_Top)->isVisible());
    frmContainer::Instance().Menu(frmContainer::SharedMenu::TempoProperties_Top)->hide();

    // A mark label: the mark menu; "Delete" deletes that mark.
    const DrawnItem* mark = nullptr;
    for (const DrawnItem& d : ctrl->Items[DrawnPane::MarksStrip])
        if (d.Kind == DrawnKind::MarkLabel) mark = &d;
    ASSERT_NE(mark, nullptr);
    const std::int32_t slot = mark->Tag;
    ClosePopups();
    QTest::mouseClick(ctrl, Qt::RightButton, {},
                      ctrl->PaneOrigin(DrawnPane::MarksStrip) + QPoint(mark->X + 2, mark->Y + 4));
    ASSERT_NE(ctrl->PopupMenu(), nullptr);
    EXPECT_EQ(ctrl->PopupMenu()->objectName(), QStringLiteral("mnuMarkClickTop"));
    sent.clear();
    Entry(ctrl, "mnuMarkClick_2")->trigger();
    // The message carries the Tag of the clicked label, so the menu has to remember which mark it
    // was opened for.
    EXPECT_EQ(sent, std::vector<std::string>{"1203(" + std::to_string(slot) + ")"});
    // A left click on a mark opens nothing.
    ClosePopups();
    QTest::mouseClick(ctrl, Qt::LeftButton, {}, ctrl->PaneOrigin(DrawnPane::MarksStrip) + QPoint(5, 5));
    // This holds only because ClosePopups has just removed the mark menu opened by the right
    // click.
    EXPECT_EQ(ctrl->PopupMenu(), nullptr);
}

TEST_F(MenusWindowTest, AChordRuleLabelOpensTheBarMenuDisabledWithoutAMusicCreatorWindow) {
    EventsEditorCtrl* ctrl = NewEditor();
    ctrl->Update_View();
    const auto rightClickBar = [&](std::int32_t bar) {
        ClosePopups();
        for (const DrawnItem& d : ctrl->Items[DrawnPane::BarRule])
            if (d.Kind == DrawnKind::ChordLabel && d.Tag == bar) {
                // The function returns straight after the click, without continuing the loop,
                // because handling the click may rebuild the list being walked. A result of false
                // means that no chord label was drawn for the bar.
                QTest::mouseClick(ctrl, Qt::RightButton, {},
                                  ctrl->PaneOrigin(DrawnPane::BarRule) + QPoint(d.X + 5, d.Y + 4));
                return true;
            }
        return false;
    };
    ASSERT_TRUE(rightClickBar(2));
    ASSERT_NE(ctrl->PopupMenu(), nullptr);
    EXPECT_EQ(ctrl->PopupMenu()->objectName(), QStringLiteral("PopMnu_BarRClick"));
    EXPECT_EQ(Entry(ctrl, "Mnu_BarRClick_1")->text(), QStringLiteral("Dm"));
    // Triggering a disabled QAction does nothing, so this is asserted first; otherwise a disabled
    // entry would only show up as an unexplained empty message list.
    ASSERT_TRUE(Entry(ctrl, "Mnu_BarRClick_8")->isEnabled());
    sent.clear();
    Entry(ctrl, "Mnu_BarRClick_8")->trigger();
    EXPECT_EQ(sent, std::vector<std::string>{"1501(2,i16:1)"});

    // The menu is opened a second time after the window pointer is cleared, so that its entries
    // are set up for the new state.
    Views().MusicCreator = nullptr;
    ASSERT_TRUE(rightClickBar(2));
    ASSERT_NE(ctrl->PopupMenu(), nullptr);
    for (QAction* a : ctrl->PopupMenu()->actions())
        if (!a->isSeparator()) { EXPECT_FALSE(a->isEnabled()) << a->text().toStdString(); }
}

TEST_F(MenusWindowTest, TheVolumeDialogOfADeletedChannelsEditorChangesNothing) {
    EventsEditorCtrl* ctrl = NewEditor();
    const std::int32_t a = AddNote(0, 100, 64);
    Reload(ctrl, {a});
    QTest::mouseClick(ctrl, Qt::RightButton, {}, OnLabel(ctrl, a));
    ASSERT_NE(Entry(ctrl, "Mnu_SetVol2_4"), nullptr);
    // The note's velocity of 64 matches one of the presets, and the dialog opened from "..."
    // starts at the same value.
    EXPECT_EQ(Entry(ctrl, "Mnu_SetVol2_4")->text(), QStringLiteral("64"));
    ASSERT_NE(Entry(ctrl, "Mnu_SetVol2_8"), nullptr);
    ASSERT_EQ(Entry(ctrl, "Mnu_SetVol2_8")->text(), QStringLiteral("..."));
    Entry(ctrl, "Mnu_SetVol2_8")->trigger();
    QPointer<frmEvEd_SetVol> dialog = ctrl->frmVolumeObj;
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->GetVolume(), 64);
    EXPECT_TRUE(frame->isEnabled());  // the editor stays usable
    // The channel is deleted while the dialog is still open. Clearing the record afterwards leaves
    // only what the button itself sends, and the dialog must still exist to be clicked.
    SendMsg(Msg_DeleteChannel, channel);
    sent.clear();
    ASSERT_FALSE(dialog.isNull());
    QTest::mouseClick(dialog->Command2(), Qt::LeftButton);
    EXPECT_TRUE(sent.empty());
}

TEST_F(MenusWindowTest, TheMusicCreatorDialogEditsTheBoxsCopyAndPreviewsWithoutLeavingNotes) {
    std::vector<StandInBox*> boxes;
    MCPartBoxes() = [&](std::int32_t, QWidget* parent) {
        // The box belongs to its Qt parent, which deletes it; the vector only keeps a pointer for
        // inspection.
        boxes.push_back(new StandInBox(parent));
        return boxes.back();
    };
    std::vector<std::string> log;
    int made = 0;
    // Each preview asks for a new part, so the counter names them part1, part2 and so on in the
    // log.
    PartPlayers().NewMCPart = [&] { return std::make_unique<StandInPart>(log, ++made); };
    std::int64_t ms = 0;
    MCSong.KeyNote = 7;  // G major
    MCSong.KeyMode = 0;

    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t, bool>> closed;
    auto* dialog = new frmEvEd_MCEventProperties;
    QPointer<frmEvEd_MCEventProperties> alive(dialog);
    QObject::connect(dialog, &frmEvEd_MCEventProperties::Closed,
                     [&](std::int32_t mode, std::int32_t note, std::int32_t type, const MCCtrlBlock* block) {
                         closed.emplace_back(mode, note, type, block != nullptr);
                     });
    // Replaces the dialog's clock with the local variable ms. Together with direct calls to
    // PlayTimer_Timer, this lets the test move time forward without waiting.
    dialog->PreviewMs = [&] { return ms; };
    dialog->ChannelI = 4;
    MCCtrlBlock block{};
    // Byte 0 is the one the chosen chord will overwrite, while byte 7 is a marker that must come
    // through unchanged.
    block[0] = 5;
    block[7] = 33;
    // A note and type of -1 stand for chords that differ, and the button shows them as "--".
    dialog->Set_Properties(3, -1, -1, block);  // a bass part, chords differing
    dialog->show();
    ASSERT_EQ(boxes.size(), 1u);
    StandInBox* box = boxes[0];
    EXPECT_EQ(dialog->Command1()->text(), QStringLiteral("--"));
    EXPECT_EQ(box->block, block);
    EXPECT_TRUE(box->special_CCEventPropertiesMode);
    // The box sits 22 pixels above the top of the part area, so its upper strip is cut off. A
    // point at y = 20 in the area is therefore y = 42 in the box.
    EXPECT_EQ(box->geometry(), QRect(0, -22, dialog->Picture1()->width(), 300));

    // The note menu lists the key's roots; "B" gives B with type 0.
    QTest::mouseClick(dialog->Command1(), Qt::LeftButton);
    NoteSelectionMenu& notes = NoteSelectionMenu::Instance();
    ASSERT_TRUE(notes.Menu()->isVisible());
    QStringList captions;
    for (int i = 0; i < 7; ++i) captions << notes.Item(i)->text();
    // The list starts at the key's own root, so in G major entry 2 is B, which is note 11.
    EXPECT_EQ(captions, (QStringList{"G", "A", "B", "C", "D", "E", "F#"}));
    notes.Item(2)->trigger();
    notes.Menu()->hide();
    EXPECT_EQ(dialog->Logic().Note, 11);
    EXPECT_EQ(dialog->Logic().ChordType, 0);
    EXPECT_EQ(dialog->Command1()->text(), QStringLiteral("B"));
    EXPECT_EQ(box->block[0], 11);
    EXPECT_EQ(box->block[3], 255);
    EXPECT_EQ(box->block[7], 33);

    // The part area hands the mouse to the box 22 pixels lower.
    QTest::mouseClick(dialog->Picture1(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
    EXPECT_EQ(box->calls, (std::vector<std::string>{"down 1 1 10 42", "up 1 1 10 42", "click"}));

    // Play twice: the first preview ends its notes before the second starts from beat 0.
    box->ctrlPlayClicked();
    dialog->PlayTimer_Timer();
    // The second Play comes when the clock stands at 1000. Part2 must still start at 0.000000, so
    // the start time is taken anew for each preview.
    ms = 1000;
    dialog->PlayTimer_Timer();
    box->ctrlPlayClicked();
    dialog->PlayTimer_Timer();
    ms = 1500;
    dialog->PlayTimer_Timer();
    EXPECT_TRUE(dialog->PlayTimer()->isActive());
    // In each preview the style, parameters and data come before the first Play. For part1, "mute"
    // precedes "released", and the release has no " sounding" suffix. The 4 in the parameters is
    // the ChannelI set above.
    const std::vector<std::string> expected = {
        "part1 style 3", "part1 params 0.000000 5.000000 4 0", "part1 data 11", "part1 first play at 0.000000",
        "part1 mute", "part1 released", "part2 style 3", "part2 params 0.000000 5.000000 4 0", "part2 data 11",
        "part2 first play at 0.000000"};
    EXPECT_EQ(log, expected);
    // Cancel: Closed(0) with the box's block; the preview ends.
    QTest::mouseClick(dialog->Command3(), Qt::LeftButton);
    ASSERT_EQ(closed.size(), 1u);
    // Cancel is told apart by mode 0 alone; the note, the type and a block are still passed along.
    EXPECT_EQ(closed[0], std::make_tuple(0, 11, 0, true));
    EXPECT_EQ(log[log.size() - 1], "part2 released");
    EXPECT_EQ(log[log.size() - 2], "part2 mute");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Enter (the main key or the keypad's) is "Set" and Esc "Cancel", whichever
// of the dialog's controls has the focus: one Closed each, with its mode.
TEST_F(MenusWindowTest, TheMusicCreatorDialogsEnterIsSetAndEscIsCancel) {
    MCPartBoxes() = [](std::int32_t, QWidget* parent) { return new StandInBox(parent); };
    struct Case {
        Qt::Key Key;
        bool OnChordButton;  // else on the part area
        std::int32_t Mode;
    };
    for (const Case& c : {Case{Qt::Key_Return, true, 1}, Case{Qt::Key_Enter, false, 1},
                          Case{Qt::Key_Escape, true, 0}, Case{Qt::Key_Escape, false, 0}}) {
        SCOPED_TRACE(QTest::toString(c.Key));
        auto* dialog = new frmEvEd_MCEventProperties;
        QPointer<frmEvEd_MCEventProperties> alive(dialog);
        std::vector<std::int32_t> modes;
        QObject::connect(dialog, &frmEvEd_MCEventProperties::Closed,
                         [&](std::int32_t mode, std::int32_t, std::int32_t, const MCCtrlBlock*) { modes.push_back(mode); });
        dialog->Set_Properties(3, 0, 0, MCCtrlBlock{});
        dialog->show();
        // Keyboard focus needs an active window, and offscreen there is no window manager to
        // activate the dialog.
        QApplication::setActiveWindow(dialog);
        QWidget* focus = c.OnChordButton ? static_cast<QWidget*>(dialog->Command1()) : dialog->Picture1();
        focus->setFocusPolicy(Qt::StrongFocus);
        focus->setFocus();
        // Qt reports the keypad's Enter as Key_Enter with KeypadModifier, while the main key is
        // Key_Return, so the two are sent differently.
        QTest::keyClick(focus, c.Key, c.Key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // Comparing the whole list also rules out a second Closed, for instance a cancel sent when
        // the window closes after "Set".
        EXPECT_EQ(modes, std::vector<std::int32_t>{c.Mode});
        MVR_WAIT_TRUE(alive.isNull() || !alive->isVisible());
        // The connected lambda writes to modes by reference. Deleting the dialog here ends the
        // connection before modes goes out of scope at the end of the pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MenusWindowTest, ThePianoDialogsChordMenuTakesAChordOfATypeSubmenu) {
    MCSong.KeyNote = 9;  // A minor
    MCSong.KeyMode = 1;
    auto* dialog = new frmEvEd_MCEventProperties;
    dialog->Set_Properties(4, 0, 0, MCCtrlBlock{});
    dialog->show();
    EXPECT_EQ(dialog->Command1()->text(), QStringLiteral("C"));
    QTest::mouseClick(dialog->Command1(), Qt::LeftButton);
    ChordSelectionMenu& chords = ChordSelectionMenu::Instance();
    QStringList captions;
    for (int i = 0; i < 7; ++i) captions << chords.Item(i)->text();
    // As in the note menu the list starts at the key's root, here A, so C is entry 2 although its
    // note number is 0.
    EXPECT_EQ(captions, (QStringList{"Am", "Bm", "C", "Dm", "Em", "F", "G"}));
    // The submenus run chromatically from C instead of following the key: C, C#, D, so index 2 is
    // note 2. The submenu's own index, 3, becomes the chord type.
    chords.TypeMenu(3)->actions().at(2)->trigger();  // "Seventh", "D"
    chords.Menu()->hide();
    EXPECT_EQ(dialog->Logic().Note, 2);
    EXPECT_EQ(dialog->Logic().ChordType, 3);
    EXPECT_EQ(dialog->Command1()->text(), QStringLiteral("D7"));
    dialog->close();
}

TEST_F(MenusWindowTest, TheSharedNoteMenuHasTheKeysRootsAndAllTwelveNotes) {
    NoteSelectionMenu& menu = NoteSelectionMenu::Instance();
    EXPECT_EQ(menu.Menu()->objectName(), QStringLiteral("mnuNoteSelectionTop"));
    const QList<QAction*> top = menu.Menu()->actions();
    // Seven roots, a separator and the "..." entry make nine.
    ASSERT_EQ(top.size(), 9);
    EXPECT_TRUE(top[7]->isSeparator());
    EXPECT_EQ(top[8]->text(), QStringLiteral("..."));
    ASSERT_EQ(menu.AllNotesMenu()->actions().size(), 12);
    EXPECT_EQ(menu.AllNotesMenu()->actions().at(1)->text(), QStringLiteral("C#"));
    // Starting both fields at -1 shows which of them a choice writes.
    menu.mnu_SelectedNote = -1;
    menu.mnu_SelectedChordType = -1;
    int chosen = 0;
    menu.Popup(QPoint(10, 10), [&] { ++chosen; });
    menu.AllNotesMenu()->actions().at(4)->trigger();
    EXPECT_EQ(menu.mnu_SelectedNote, 4);
    EXPECT_EQ(menu.mnu_SelectedChordType, 0);
    menu.mnu_SelectedChordType = -1;
    // The callback given to Popup still applies to this second choice. Unlike the twelve-note
    // submenu, which set the type to 0, a root entry leaves the type at -1, so a caller can tell
    // the two kinds of choice apart.
    menu.Item(5)->trigger();
    EXPECT_EQ(menu.mnu_SelectedNote, 5);
    EXPECT_EQ(menu.mnu_SelectedChordType, -1);
    EXPECT_EQ(chosen, 2);
    menu.Menu()->hide();
}

}  // namespace
}  // namespace mvr::test
