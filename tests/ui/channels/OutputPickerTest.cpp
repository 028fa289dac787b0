// The output picker driven as a user drives it, over the program's own
// dispatcher and recording doubles of the plug-in host and its menus: its rows,
// its popups opened by clicks in their columns, what its closing ways send and
// rebuild, and the effects after OK on the synthesizer.

#include <gtest/gtest.h>

// Before Qt, whose "slots" keyword the model tests' helpers use as a name.
#include "program/dispatcher/DispatcherTestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "base/Settings.h"
#include "model/OutputChannels.h"
#include "output/FXRecords.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "ui/channels/frmMidiOutChannelSelect.h"
#include "vst/VSTInstrumentFakes.h"

namespace mvr::test {
namespace {

class OutputPickerTest : public DispatcherTest {
protected:
    void SetUp() override {
        DispatcherTest::SetUp();
        VSTInstrumentHooks().Host = &host;  // over the program's own, which the wiring installed
        VSTInstrumentHooks().Menus = &menus;
        host.Add("k1", "Synth", 501);
        menus.loadedMenu.push_back({"Synth", "k1"});
        menus.loadMenu = {{"Organ", "7"}};
        host.loadable[7] = "Organ";
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DispatcherTest::TearDown();
    }

    // Opens the picker for a new channel on output 3, as the panel does.
    frmMidiOutChannelSelect* Open() {
        channel = NewChannel();
        Rec(GetChannelIndex(channel)).OutputIndex = 3;
        views.log.clear();
        undo.steps.clear();
        services.clear();
        frmMidiOutChannelSelect* w = ShowMidiOutChannelSelect(channel, 3);
        QObject::connect(w, &frmMidiOutChannelSelect::ChannelSelected, [this](int index) {
            selected.push_back(index);
            SendMsg(Msg_SetOutputChannel, channel, index, true);
        });
        QObject::connect(w, &frmMidiOutChannelSelect::FormClosed, [this] { ++closed; });
        return w;
    }
    // Clicks row `output` of the list in column `column` (0-based).
    static void ClickCell(frmMidiOutChannelSelect* w, int output, int column) {
        auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        QTreeWidgetItem* item = list->topLevelItem(output);
        list->scrollToItem(item);
        const QRect row = list->visualItemRect(item);
        const int x = list->header()->sectionViewportPosition(column) + 5;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, row.center().y()));
    }
    static QAction* Item(QMenu* menu, const char* name) {
        auto* a = menu->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    static QString Cell(frmMidiOutChannelSelect* w, int output, int column) {
        return w->findChild<QTreeWidget*>(QStringLiteral("ListView1"))->topLevelItem(output)->text(column);
    }

    FakeVSTInstrumentHost host;
    FakeVSTMenuModels menus;
    RecordingUi ui;
    std::int32_t channel = 0;
    std::vector<int> selected;
    int closed = 0;
};

TEST_F(OutputPickerTest, ClicksOpenThePopupOfTheirColumnAndItsCommandsBindAtOnce) {
    frmMidiOutChannelSelect* w = Open();
    auto* list = Child<QTreeWidget>(w, "ListView1");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Midi Channels list"));
    ASSERT_EQ(list->topLevelItemCount(), 32);
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 3);
    EXPECT_EQ(Cell(w, 9, 0), QStringLiteral("Channel 10 (Drums)"));
    EXPECT_EQ(Cell(w, 9, 1), QStringLiteral("Drums"));
    EXPECT_EQ(Cell(w, 3, 3), QString::fromStdString(Rec(GetChannelIndex(channel)).Name).trimmed());

    // Row 10 opens nothing, in either column; the Name column neither.
    ClickCell(w, 9, 1);
    EXPECT_FALSE(w->OutputMenu()->isVisible());
    ClickCell(w, 4, 0);
    EXPECT_FALSE(w->OutputMenu()->isVisible());
    // The Output column: the loaded instruments from item 5 on, no Unload for an unbound row.
    ClickCell(w, 4, 1);
    ASSERT_TRUE(w->OutputMenu()->isVisible());
    EXPECT_FALSE(Item(w->OutputMenu(), "mnuOutput_1")->isVisible());
    EXPECT_EQ(Item(w->OutputMenu(), "mnuOutput_5")->text(), QStringLiteral("Synth"));
    EXPECT_EQ(Item(w->OutputMenu(), "mnuVstList_0")->text(), QStringLiteral("Organ"));
    Item(w->OutputMenu(), "mnuOutput_5")->trigger();
    w->OutputMenu()->hide();
    EXPECT_EQ(Cell(w, 4, 0), QStringLiteral("Synth - 1"));
    EXPECT_EQ(Cell(w, 4, 1), QStringLiteral("Synth"));
    EXPECT_EQ(Cell(w, 4, 2), QStringLiteral("1"));
    EXPECT_EQ(OutputChannels[4].VSTiKey, "k1");
    EXPECT_TRUE(services.empty());  // binding a loaded instrument leaves the routing to OK

    // "New VSTi" loads and binds, and rebuilds the routing.
    ClickCell(w, 5, 1);
    Item(w->OutputMenu(), "mnuVstList_0")->trigger();
    w->OutputMenu()->hide();
    EXPECT_EQ(Cell(w, 5, 0), QStringLiteral("Organ - 1"));
    EXPECT_EQ(services, CallLog{"RebuildAudioRouting(0,0)"});

    // The Channel column: the channel of another output on the same instrument is disabled.
    ClickCell(w, 6, 1);
    Item(w->OutputMenu(), "mnuOutput_5")->trigger();
    w->OutputMenu()->hide();
    ClickCell(w, 6, 2);
    ASSERT_TRUE(w->MidiChannelMenu()->isVisible());
    EXPECT_FALSE(Item(w->MidiChannelMenu(), "mnuMidiChannel_0")->isEnabled());
    EXPECT_TRUE(Item(w->MidiChannelMenu(), "mnuMidiChannel_1")->isEnabled());
    Item(w->MidiChannelMenu(), "mnuMidiChannel_7")->trigger();
    w->MidiChannelMenu()->hide();
    EXPECT_EQ(Cell(w, 6, 2), QStringLiteral("8"));
    EXPECT_EQ(OutputChannels[6].Name, "Synth - 8");

    // Unload: every output of the instrument is named after itself again.
    ClickCell(w, 6, 1);
    QAction* unload = Item(w->OutputMenu(), "mnuOutput_1");
    ASSERT_TRUE(unload->isVisible());
    EXPECT_EQ(unload->text(), QStringLiteral("Unload Synth"));
    unload->trigger();
    w->OutputMenu()->hide();
    EXPECT_EQ(Cell(w, 4, 0), QStringLiteral("Channel 5"));
    EXPECT_EQ(Cell(w, 6, 0), QStringLiteral("Channel 7"));
    EXPECT_EQ(host.log, (std::vector<std::string>{"Load(7)", "Unload(k1)", "BuildLoadedVSTiMenu"}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(OutputPickerTest, ClosingWithoutOkKeepsTheBindingsSendsNothingAndRebuildsTheRoutingUnlessBusy) {
    struct Case {
        const char* what;
        bool bind;
        bool busy;
        std::function<void(frmMidiOutChannelSelect*)> close;
        CallLog rebuilt;
    };
    const auto esc = [](frmMidiOutChannelSelect* w) {
        QTest::keyClick(w->findChild<QTreeWidget*>(QStringLiteral("ListView1")), Qt::Key_Escape);
    };
    const Case cases[] = {
        {"Esc after a binding", true, false, esc, {"RebuildAudioRouting(0,0)"}},
        {"close box after a binding", true, false, [](frmMidiOutChannelSelect* w) { w->close(); },
         {"RebuildAudioRouting(0,0)"}},
        {"Esc after a binding while a song plays", true, true, esc, {}},
        {"Esc without a change", false, false, esc, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitOutputChannels();
        selected.clear();
        closed = 0;
        ChannelServices().IsSongPlaying = [busy = c.busy] { return busy; };
        frmMidiOutChannelSelect* w = Open();
        if (c.bind) {
            ClickCell(w, 4, 1);
            Item(w->OutputMenu(), "mnuOutput_5")->trigger();
            w->OutputMenu()->hide();
        }
        QPointer<frmMidiOutChannelSelect> alive(w);
        c.close(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(selected.empty());
        EXPECT_EQ(services, c.rebuilt);
        EXPECT_EQ(OutputChannels[4].IsVSTi, c.bind ? -1 : 0);
        EXPECT_EQ(Rec(GetChannelIndex(channel)).OutputIndex, 3);
        EXPECT_TRUE(undo.steps.empty());
        // Only the main windows got their input back.
        EXPECT_EQ(views.log, CallLog{"frame.Enable_And_SetFocus()"});
        SendMsg(Msg_DeleteChannel, channel);
    }
    ChannelServices().IsSongPlaying = nullptr;
}

TEST_F(OutputPickerTest, OkSetsTheOutputAndSharesTheInstrumentsEffectsWithNewOutputs) {
    OutputChannels[2].IsVSTi = -1;
    OutputChannels[2].VSTiKey = "k1";
    SetFXEnabled(2, FXType_Echo, true);
    frmMidiOutChannelSelect* w = Open();
    auto* list = Child<QTreeWidget>(w, "ListView1");
    // Nothing selected: a box, and the window stays.
    list->clearSelection();
    Click(w, "Command1");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please select a Midi Channel from the list"});
    EXPECT_TRUE(selected.empty());

    ClickCell(w, 4, 1);
    Item(w->OutputMenu(), "mnuOutput_5")->trigger();
    w->OutputMenu()->hide();
    EXPECT_EQ(OutputChannels[4].VSTiMidiChannel, 1);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(selected, std::vector<int>{4});
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Rec(GetChannelIndex(channel)).OutputIndex, 4);
    EXPECT_TRUE(FXEnabled(4, FXType_Echo));
    // The effects of the channel changed once (the panel is told).
    EXPECT_EQ(std::count(views.log.begin(), views.log.end(), "props.UpdateFX(" + Num(channel) + ")"), 1);
}

// With the synthesizer: OK leaves the outputs' effects on their streams.
class OutputPickerSynthTest : public OutputPickerTest {
protected:
    void SetUp() override {
        OutputPickerTest::SetUp();
        ResetOutputDevices();
        OpenOutputDevice(DirectXDeviceID, true);
        ASSERT_TRUE(SynthRunning);
        ActiveOutDevice = DirectXDeviceID;
    }
    void TearDown() override {
        ActiveOutDevice = -1;
        ResetOutputDevices();
        OutputPickerTest::TearDown();
    }
    ScopedEnv noSound_{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
};

TEST_F(OutputPickerSynthTest, OkLeavesTheEffectsSounding) {
    SetFXEnabled(3, FXType_Reverb, true);
    SetFXEnabled(5, FXType_Chorus, true);
    ApplyAllOutChannelsFX();
    ASSERT_EQ(audio::ChannelFx(GetSynthStream(3)).size(), 1u);
    ASSERT_EQ(audio::ChannelFx(GetSynthStream(5)).size(), 1u);
    frmMidiOutChannelSelect* w = Open();
    Click(w, "Command1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(selected, std::vector<int>{3});
    EXPECT_EQ(audio::ChannelFx(GetSynthStream(3)).size(), 1u);
    EXPECT_EQ(audio::ChannelFx(GetSynthStream(5)).size(), 1u);
}

}  // namespace
}  // namespace mvr::test
