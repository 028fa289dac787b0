// The overlay chooser, the channel-list developer window and the shared popup of
// the VST effects, driven as a user drives them over the program's own
// dispatcher, with recording windows and a recording plug-in menu model.

#include <gtest/gtest.h>

// Before Qt, whose "slots" keyword the model tests' helpers use as a name.
#include "program/dispatcher/DispatcherTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <filesystem>
#include <set>

#include "base/AppPaths_Class.h"
#include "support/RecordingUi.h"
#include "support/WindowControls.h"
#include "ui/channels/frmSelChannelsView.h"
#include "ui/channels/frmTestChannelClass.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/support/frmContainer.h"
#include "vst/VSTInstrumentFakes.h"

namespace mvr::test {
namespace {

class ChannelDialogsTest : public DispatcherTest {
protected:
    void TearDown() override {
        // The popup menu belongs to a singleton that outlives the test, so it is spared. Windows
        // that delete themselves on closing do so by a posted event, which is sent here so that
        // they are gone before the base class's teardown.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != VstListMenu::Instance().Menu()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DispatcherTest::TearDown();
    }
    std::int32_t Named(const std::string& name, bool audio = false) {
        const std::int32_t id = NewChannel(audio);
        SendMsg(Msg_SetChannelName, id, name);
        return id;
    }
    static void ClickRow(QListWidget* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    RecordingUi ui;
};

// The list leaves out the channel passed as its own and keeps the order of creation: row 0 is a,
// row 1 voice, row 2 b. Names are trimmed, which makes rows 0 and 2 look alike; the IDs handed
// back tell them apart. They come in row order, so preset b and a click on row 1 give voice, then
// b.
TEST_F(ChannelDialogsTest, TheChooserListsOtherChannelsAndHandsBackTheChosenIDs) {
    const std::int32_t own = Named("Editor's own");
    const std::int32_t a = Named("  Twin ");
    const std::int32_t voice = Named("Voice", true);
    const std::int32_t b = Named("Twin");

    struct Case {
        const char* what;
        std::vector<std::int32_t> preset;  // SelectChannel before the user acts
        std::vector<int> clicked;          // rows toggled
        const char* button;
        std::vector<int> closed;           // Closed's values
        std::vector<std::int32_t> chosen;
    };
    const Case cases[] = {
        {"the editor's overlays, one more clicked", {b}, {1}, "cmdOk", {1}, {voice, b}},
        {"a click toggles a preset row off", {a, b}, {2}, "cmdOk", {1}, {a}},
        {"everything deselected", {a}, {}, "cmdDeselectAll", {1}, {}},
        {"select all", {}, {}, "cmdSelectAll", {1}, {a, voice, b}},
        {"Cancel", {a}, {1}, "cmdCancel", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        views.log.clear();
        frmSelChannelsView* w = ShowSelChannelsView(own);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Visible Channels"));
        EXPECT_EQ(w->size(), QSize(304, 254));
        auto* list = Child<QListWidget>(w, "List1");
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Twin"));
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Voice"));
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("Twin"));
        // TotalSelected is the highest index and not a count: -1 with nothing chosen, which is why
        // the loop in the handler runs up to and including it.
        EXPECT_EQ(w->TotalSelected(), -1);
        for (std::int32_t id : c.preset) w->SelectChannel(id);
        for (int row : c.clicked) ClickRow(list, row);
        std::vector<int> closed;
        std::vector<std::int32_t> chosen;
        // The IDs are read while Closed is being raised, since the window is deleted afterwards.
        // Cancel raises no Closed, so both vectors stay empty.
        QObject::connect(w, &frmSelChannelsView::Closed, [&](int v) {
            closed.push_back(v);
            for (std::int32_t i = 0; i <= w->TotalSelected(); ++i) chosen.push_back(w->GetSelectedID(i));
        });
        QPointer<frmSelChannelsView> alive(w);
        Click(w, c.button);
        // These two buttons change the selection and leave the window open, so OK must still be
        // clicked.
        if (std::string(c.button) == "cmdDeselectAll" || std::string(c.button) == "cmdSelectAll") Click(w, "cmdOk");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(views.log, CallLog{"frame.Enable_And_SetFocus()"});
    }
}

// A format-0 MIDI file with one note.
std::string OneNoteMidi() {
    // The lengths are given explicitly because the strings hold zero bytes, at which a plain C
    // string would end.
    std::string f = std::string("MThd") + std::string("\0\0\0\6\0\0\0\1\0\x60", 10);
    const std::string track = std::string("\0\x90\x3C\x64\x60\x80\x3C\0\0\xFF\x2F\0", 12);
    f += "MTrk";
    // The chunk's length takes four bytes, highest first; the 12 bytes of the track fit in the
    // last one, so three zeros go before it.
    f += std::string("\0\0\0", 3) + static_cast<char>(track.size());
    return f + track;
}

TEST_F(ChannelDialogsTest, TheDeveloperWindowShowsItsOwnListChecksQChordsAndImportsTheTempFile) {
    TempDir dir;
    std::filesystem::create_directories(dir / "temp");
    // The paths are shared state: they are cleared before the load, and again at the end so that
    // the path to this test's temporary folder does not reach later tests.
    AppPaths().Clear();
    ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", "temp = " + (dir / "temp") + "\n"), true));
    dir.Write("temp/temp.mid", OneNoteMidi());

    // The window embeds the editor control itself, with or without a view factory.
    Views().Factory = nullptr;
    frmTestChannelClass w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Channel Class Test"));
    ASSERT_NE(w.Editor(), nullptr);
    EXPECT_EQ(w.findChild<EventsEditorCtrl*>(QStringLiteral("EventsEditorCtrl1")), w.Editor());
    EXPECT_EQ(w.Editor()->CC, &w.CC());
    EXPECT_EQ(Child<QLineEdit>(&w, "Text1_2")->text(), QStringLiteral("-2147483648"));
    EXPECT_EQ(Child<QPushButton>(&w, "Command6")->text(), QStringLiteral("Probar Copia de Qchords en Channel Class"));

    // The check twice: 202 QChords kept without loss.
    Click(&w, "Command6");
    Click(&w, "Command6");
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"49", "0", "49", "0"}));
    EXPECT_EQ(w.CC().GetStoreCount(1), 202);

    // "Test get vlength" imports temp.mid of the temp folder as channels.
    const std::int32_t before = CountChannels();
    // The file and the configured temp folder must both be in place before this click.
    Click(&w, "Command15");
    EXPECT_GT(CountChannels(), before);
    AppPaths().Clear();
}

TEST_F(ChannelDialogsTest, LoadDataShowsEveryEventOfTheWindowsListInTheEmbeddedEditor) {
    Views().Factory = nullptr;
    frmTestChannelClass w;
    w.show();
    QApplication::processEvents();
    ChannelClass& cc = w.CC();
    // Notes in view and far right of it, a patch change and an audio clip (which has no record).
    for (int i = 0; i < 6; ++i) {
        const NoteData n{static_cast<std::uint8_t>(50 + i), 100, 1.0};
        cc.AddNewEvent(EventType_Note, i * 3.0, &n, false);
    }
    const NoteData far{70, 90, 2.0};
    cc.AddNewEvent(EventType_Note, 900.0, &far, false);
    cc.AddNewEvent(EventType_PatchChange, 1.0, std::int32_t{5}, false);
    // 202 QChords at random starts below 1000 beats.
    Click(&w, "Command6");
    Click(&w, "Command6");
    EventsEditorCtrl& ed = *w.Editor();
    // The window's list and the editor's records are separate: events added to cc leave the editor
    // without records until Command3 loads them.
    EXPECT_EQ(ed.ViewRecords.UsedCount(), 0);

    Click(&w, "Command3");
    // A record for every event of the list, at its start.
    std::int32_t events = 0;
    for (std::int32_t slot : ChainSlots(cc)) {
        ++events;
        // A slot of the list and an index of the records are different numbers; the event's ID
        // links the two.
        const std::int32_t index = ed.ViewRecords.FindByID(cc.GetEvent_ID(slot));
        ASSERT_GE(index, 0) << "slot " << slot;
        EXPECT_EQ(ed.ViewRecords[index].StartTime, cc.GetEventSlot(slot).StartTime);
    }
    // Six notes, the far note, the patch change and twice 101 QChords make 210, and the equal
    // UsedCount below rules out records without an event.
    EXPECT_EQ(events, 6 + 1 + 1 + 202);
    EXPECT_EQ(ed.ViewRecords.UsedCount(), events);
    // A label for each record in view, none for the others.
    std::int32_t inView = 0;
    // The QChords' random starts allow no fixed number, so the records in view are counted here:
    // one counts if its span from x1 to x2 meets the area from ScrollX to ScrollX plus its width,
    // the edges included.
    ed.ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        const std::int32_t x1 = ed.TimeToPixel(r.StartTime), x2 = ed.TimeToPixel(r.StartTime + r.Length);
        inView += x1 <= ed.ScrollX + ed.NoteAreaWidth() && x2 >= ed.ScrollX;
    });
    std::set<std::int32_t> shown;
    for (const DrawnItem& it : ed.Items[DrawnPane::NoteArea])
        if (it.Kind == DrawnKind::EventLabel) {
            // A label's Tag is the index of its record, and Used is -1 for a record in use. The
            // set counts a record once even if it had several labels.
            EXPECT_EQ(ed.ViewRecords[it.Tag].Used, -1);
            shown.insert(it.Tag);
        }
    EXPECT_GE(inView, 7);  // the six notes and the patch change at least
    EXPECT_LT(inView, events);  // the note at 900 lies far right
    EXPECT_EQ(static_cast<std::int32_t>(shown.size()), inView);
}

TEST_F(ChannelDialogsTest, TheVstListPopupIsOneMenuThatHandsTheChoiceToItsCaller) {
    FakeVSTMenuModels menus;
    menus.effectsMenu = {{"Delay", "3"}, {"Phaser", "5"}, {"Broken", "6", true, false}};
    VstListMenu& popup = VstListMenu::Instance();
    EXPECT_EQ(&popup, &VstListMenu::Instance());
    EXPECT_EQ(popup.Menu()->objectName(), QStringLiteral("mnuVstListTOP"));

    struct Case {
        const char* what;
        const char* item;  // nullptr: dismissed
        std::int32_t clicked;
        int handled;
    };
    const Case cases[] = {{"a choice", "mnuVstList_1", 1, 1}, {"dismissed", nullptr, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clicked index is shared and keeps its last value, so it goes back to -1 before each
        // popup; after a dismissal it must still be that.
        Shared_mnuEventClick_ClickedI = -1;
        int handled = 0;
        std::int32_t seen = -2;
        popup.Popup(QPoint(10, 10), [&] {
            ++handled;
            // Reading the index inside the handler shows that the choice is stored before the
            // caller is told.
            seen = Shared_mnuEventClick_ClickedI;
        });
        ASSERT_TRUE(popup.Menu()->isVisible());
        if (c.item) popup.Menu()->findChild<QAction*>(QString::fromLatin1(c.item))->trigger();
        // Popup does not wait for a choice. Triggering an action from code leaves the menu open,
        // so hide closes it; in the second case hide is itself the dismissal.
        popup.Menu()->hide();
        EXPECT_EQ(Shared_mnuEventClick_ClickedI, c.clicked);
        EXPECT_EQ(handled, c.handled);
        if (c.handled) { EXPECT_EQ(seen, c.clicked); }
    }
    EXPECT_EQ(popup.Tag(1), "5");
    EXPECT_FALSE(popup.Menu()->actions()[2]->isEnabled());

    // Refilled at each popup: items past the model are hidden.
    menus.effectsMenu = {{"none", "", true, false}};
    popup.Popup(QPoint(10, 10), nullptr);
    popup.Menu()->hide();
    const QList<QAction*> items = popup.Menu()->actions();
    // The menu keeps its three actions: a shorter model hides those it does not fill and removes
    // none.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("none"));
    EXPECT_FALSE(items[1]->isVisible());
    EXPECT_FALSE(items[2]->isVisible());
}

}  // namespace
}  // namespace mvr::test
