// The volume percent dialog and the channel properties panel, offscreen, driven
// with real clicks and keys under the program's own wiring and dispatcher.

#include <gtest/gtest.h>

// Before Qt, whose "slots" names nothing here.
#include "program/dispatcher/DispatcherTestSupport.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <map>
#include <variant>

#include "base/Settings.h"
#include "model/ChannelClass.h"
#include "model/PatchLists.h"
#include "output/FXConfigLogic.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "input/KeyAccessTable.h"
#include "program/HotKeyRunner.h"
#include "support/RecordingUi.h"
#include "support/TextFits.h"
#include "support/WindowPictures.h"
#include "ui/channels/frmChannelProperties.h"
#include "ui/channels/frmSetVol.h"
#include "ui/channels/frmMidiOutChannelSelect.h"
#include "ui/channels/frmPatchSelectionWin.h"
#include "ui/support/frmContainer.h"
#include "vst/VSTInstrumentFakes.h"
#include "ui/controls/ControlsLogic.h"
#include "ui/controls/CoolCheckBut.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/ControlSupport.h"
#include "ui/controls/CoolTab.h"
#include "ui/controls/NHScrollbar.h"
#include "ui/controls/wbButton.h"
#include "ui/output/frmFX_Config.h"
#include "ui/program/WindowRoutines.h"
#include "platform/text/Encoding.h"
#include "vst/ChannelFxChains.h"

namespace mvr::test {
namespace {

// Searches the whole tree below w by object name and type, so a control of another type under that
// name counts as absent too. A miss is recorded with the name and null is returned; the test goes
// on, and a caller that uses the result at once will crash just after that message.
template <class T>
T* Find(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// ---------------------------------------------------------------------------------------------
// frmSetVol

struct VolDialog {
    // The value is read inside the Closed handler, while the dialog still exists. A test that read
    // it after the event loop had run would find the dialog gone.
    VolDialog() {
        QObject::connect(dialog, &frmSetVol::Closed, [this](int v) {
            closed.push_back(v);
            value = dialog->Curvalue();
        });
    }
    // The dialog deletes itself after closing, so this struct does not delete it. The QPointer
    // turns null at that moment, which is how the tests see the unloading.
    QPointer<frmSetVol> dialog = new frmSetVol;
    // Keeps each Closed code in order, so comparing with a one-element vector checks the code and
    // also that the signal came once.
    std::vector<int> closed;
    // Starts at -2 because Curvalue gives -1 for a greyed dialog; a value still at -2 means Closed
    // did not arrive.
    int value = -2;
};

TEST(SetVolWindowTest, TheDialogReportsItsChoiceAndEveryOtherCloseAsACancel) {
    {  // 100 at the default maximum: "= 100 %" and Set gives 100.
        VolDialog d;
        d.dialog->SetValue(100);
        d.dialog->show();
        EXPECT_EQ(d.dialog->Label1()->text(), "= 100 %");
        EXPECT_TRUE(d.dialog->Command1()->isEnabled());
        QTest::mouseClick(d.dialog->Command1(), Qt::LeftButton);
        EXPECT_EQ(d.closed, std::vector<int>{1});
        EXPECT_EQ(d.value, 100);
        // The click has already delivered Closed, but the deletion waits for the event loop.
        // Without this call the pointer checked next would still be set.
        QApplication::processEvents();
        EXPECT_TRUE(d.dialog.isNull());  // unloaded
    }
    {  // Grey until the slider moves; one step down from the top is 99.
        VolDialog d;
        // Greyed means no number in the label, Set disabled and -1 as the current value, so a
        // mixed value cannot be confirmed by accident. The first slider move ends that state.
        d.dialog->GreyValue();
        d.dialog->show();
        EXPECT_EQ(d.dialog->Label1()->text(), "= %");
        EXPECT_FALSE(d.dialog->Command1()->isEnabled());
        EXPECT_EQ(d.dialog->Curvalue(), -1);
        d.dialog->VScroll1()->setFocus();
        QTest::keyClick(d.dialog->VScroll1(), Qt::Key_Down);
        EXPECT_EQ(d.dialog->Label1()->text(), "= 99 %");
        EXPECT_TRUE(d.dialog->Command1()->isEnabled());
        EXPECT_EQ(d.dialog->Curvalue(), 99);
        d.dialog->close();
    }
    {  // Maximum 200: 100 stands in the middle, the top gives 200.
        VolDialog d;
        d.dialog->SetMaximum(200);
        d.dialog->SetValue(100);
        d.dialog->show();
        // At 100 of 200 the scroll bar's own value is 100 whichever end counts as zero, so this
        // line proves the middle and not the direction. The Home key below does that: it goes to
        // the top and must read 200.
        EXPECT_EQ(d.dialog->VScroll1()->value(), 100);
        d.dialog->VScroll1()->setFocus();
        QTest::keyClick(d.dialog->VScroll1(), Qt::Key_Home);
        EXPECT_EQ(d.dialog->Label1()->text(), "= 200 %");
        QTest::mouseClick(d.dialog->Command1(), Qt::LeftButton);
        EXPECT_EQ(d.value, 200);
    }
    // Cancel, Escape and the close box each give Closed(2), once.
    for (int way = 0; way < 3; ++way) {
        // A new dialog for each way of closing, since each pass ends with the dialog deleted.
        VolDialog d;
        d.dialog->SetValue(40);
        d.dialog->show();
        if (way == 0) QTest::mouseClick(d.dialog->Command2(), Qt::LeftButton);
        if (way == 1) QTest::keyClick(d.dialog->VScroll1(), Qt::Key_Escape);
        if (way == 2) {
            d.dialog->close();
        }
        EXPECT_EQ(d.closed, std::vector<int>{2}) << way;
        QApplication::processEvents();
        EXPECT_TRUE(d.dialog.isNull()) << way;
    }
}

// ---------------------------------------------------------------------------------------------
// frmChannelProperties under the program's own wiring


class ChannelPanelWindowTest : public DispatcherTest {
protected:
    // The base set-up runs first because the panel is installed into the program state it
    // prepares. The panel comes out of the installation hidden and is shown here, so tests begin
    // with a visible panel on its cover page.
    void SetUp() override {
        DispatcherTest::SetUp();
        mdi.resize(800, 600);
        panel = InstallChannelPropertiesWindow(&mdi);
        mdi.show();
        // As the start-up leaves it.
        EXPECT_FALSE(panel->isVisible());
        panel->show();
        // Records what the panel sends and then passes it on to the real dispatcher, so a test can
        // check both the message and its effect. Messages a test sends itself with SendMsg skip
        // this hook and do not appear in sent. Recording comes before dispatching, so anything the
        // panel sends in response is listed after its cause.
        panel->Logic().Send = [this](std::int32_t code, const std::vector<MsgArg>& args) {
            sent.push_back(Describe(code, args));
            // SendMsg is called with four arguments each time; those the panel did not give stay
            // default-constructed. Arguments past the fourth would show in the record but not be
            // passed on.
            MsgArg a[4];
            for (std::size_t i = 0; i < args.size() && i < 4; ++i) a[i] = args[i];
            SendMsg(code, a[0], a[1], a[2], a[3]);
        };
    }
    // Undoes the process-wide state that tests of this class change, since the next test runs in
    // the same process. The panel goes before the base tear-down, while the program state it was
    // installed into is still there, and the closing flag is set just around its deletion.
    void TearDown() override {
        SetProgramClosing(true);
        delete panel;
        SetProgramClosing(false);
        ActiveOutDevice = 0;
        DirectXOutputActive = 0;
        // A test may store the address of a local object in these hooks, so they must be emptied
        // before another test's panel can read them.
        ChannelFxHooks() = ChannelFxServices{};
        ResetKeyAccessTable();
        DispatcherTest::TearDown();
    }
    // A channel, selected as the list selects one; returns its ID.
    std::int32_t Selected(bool audio = false, const std::string& name = "Piano") {
        // The name is set before the selection, so the panel finds it when it fills its controls.
        // Both messages go straight to the dispatcher and leave sent empty, which lets tests
        // compare sent without clearing it first.
        const std::int32_t id = NewChannel(audio);
        SendMsg(Msg_SetChannelName, id, name, true);
        SendMsg(Msg_SelectChannel, id);
        QApplication::processEvents();
        return id;
    }
    static void Press(QWidget* w, Qt::MouseButton b = Qt::LeftButton, QPoint at = {}) {
        // With no position given, the click lands 6 pixels from the left edge at half height.
        // QPoint(0, 0) counts as null, so a caller cannot ask for the exact corner.
        if (at.isNull()) at = QPoint(6, w->height() / 2);
        QTest::mouseClick(w, b, {}, at);
    }
    template <class T = QWidget>
    T* C(const char* name) {
        // The default type QWidget is enough for visibility, enabled state and clicks. Name the
        // real control class to reach its value, caption or checked state.
        return Find<T>(panel, QString::fromLatin1(name));
    }

    QMdiArea mdi;
    // Created by the installation in SetUp and deleted in TearDown; valid for the whole body of a
    // test, also after the user's close, which hides it.
    frmChannelProperties* panel = nullptr;
    std::vector<std::string> sent;
    RecordingUi ui;
};

// Picture2 is the cover and Picture1_0 the first page; one of the two shows at a time. Selecting a
// channel swaps them and sets the title, and deleting that channel must bring back the cover, the
// plain title and Const_NoValue as the current ID.
TEST_F(ChannelPanelWindowTest, TheCoverPageHidesThePagesUntilAChannelIsSelected) {
    EXPECT_EQ(Views().ChannelProperties, panel);
    EXPECT_EQ(panel->CurrentChannelID, Const_NoValue);
    EXPECT_EQ(panel->windowTitle(), "Channel Properties");
    EXPECT_FALSE(C("Picture1_0")->isVisible());
    EXPECT_TRUE(C("Picture2")->isVisible());
    const std::int32_t id = Selected();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(C("Picture2")->isVisible());
    EXPECT_TRUE(C("Picture1_0")->isVisible());
    EXPECT_EQ(panel->windowTitle(), "Piano (Properties)");
    EXPECT_EQ(C<QLineEdit>("Text1")->text(), "Piano");
    SendMsg(Msg_DeleteChannel, id);
    EXPECT_EQ(panel->CurrentChannelID, Const_NoValue);
    EXPECT_TRUE(C("Picture2")->isVisible());
    EXPECT_EQ(panel->windowTitle(), "Channel Properties");
}

TEST_F(ChannelPanelWindowTest, ATabChosenWithoutAChannelShowsWhenOneIsSelected) {
    auto* tabs = C<controls::CoolTab>("CoolTab1");
    // Where each tab's caption is, found by clicking along the strip.
    std::map<std::int32_t, int> xOf;
    // Clicks every 3 pixels so the test need not know the caption widths. emplace ignores a key it
    // already has, so each tab keeps the first x that chose it.
    for (int x = 2; x < tabs->width(); x += 3) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(x, tabs->height() / 2));
        xOf.emplace(panel->CurrentTab(), x);
    }
    // Fatal on purpose: with a tab missing, xOf[3] below would insert an entry with x = 0 and the
    // click would land on the wrong tab.
    ASSERT_EQ(xOf.size(), 4u);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(xOf[3], tabs->height() / 2));
    EXPECT_EQ(panel->CurrentTab(), 3);
    // The tab number is remembered although no page may show yet; the selection below then opens
    // page 3 and not the first page.
    for (const char* page : {"Picture1_0", "Picture1_1", "Picture1_2", "Picture1_3"}) EXPECT_FALSE(C(page)->isVisible());
    EXPECT_TRUE(C("Picture2")->isVisible());
    Selected();
    EXPECT_TRUE(C("Picture1_3")->isVisible());
    EXPECT_FALSE(C("Picture1_0")->isVisible());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(xOf[1], tabs->height() / 2));
    EXPECT_TRUE(C("Picture1_1")->isVisible());
    EXPECT_FALSE(C("Picture1_3")->isVisible());
}

TEST_F(ChannelPanelWindowTest, WhileBusyTheButtonsAndToolsDoNothing) {
    // With a MIDI device the effect set-up would answer with a warning, so the empty message list
    // below shows that the busy check comes before the device check.
    ActiveOutDevice = MidiMapperID;
    const std::int32_t id = Selected();
    NoteData note;
    note.Note = 60;
    note.Length = 1.0;
    // A start of 0.7 lies on neither the whole-beat nor the half-beat grid, so an alignment that
    // slipped through would move the note and be noticed.
    CCOf(id).AddNewEvent(EventType_Note, 0.7, &note, false);
    // The one switch that makes the program busy here. It is cleared again near the end, and the
    // same button must then work, which shows that the earlier clicks did reach their buttons and
    // were refused.
    ChannelServices().IsSongPlaying = [] { return true; };
    const std::int32_t channels = CountChannels();
    undo.steps.clear();
    // Shown directly, without a click on the tab strip, so that the tool buttons on this page can
    // take mouse clicks.
    C("Picture1_3")->show();
    Press(C("wbButton1"), Qt::LeftButton, QPoint(10, 10));
    Press(C("wbButton3"), Qt::LeftButton, QPoint(10, 10));
    Press(C("wbButton2"), Qt::LeftButton, QPoint(10, 10));
    Press(C("wbButton4"), Qt::LeftButton, QPoint(10, 10));
    panel->wbButton6_Click(0);
    EXPECT_EQ(panel->OutputPicker(), nullptr);
    EXPECT_EQ(SharedPatchSelectionWin(), nullptr);
    EXPECT_EQ(CountChannels(), channels);
    EXPECT_TRUE(undo.steps.empty());
    EXPECT_TRUE(ui.messages.empty());
    double start = -1;
    // The channel holds a single note, so start ends as that note's start; -1 would mean the note
    // is gone.
    CCOf(id).ForEachEventInOrder([&](std::int32_t, double s, std::int32_t, std::int32_t, const EventData&) {
        start = s;
        return false;
    });
    EXPECT_EQ(start, 0.7);
    ChannelServices().IsSongPlaying = nullptr;
    Press(C("wbButton1"), Qt::LeftButton, QPoint(10, 10));
    ASSERT_NE(panel->OutputPicker(), nullptr);
    panel->OutputPicker()->close();
}

TEST_F(ChannelPanelWindowTest, NotificationsSetTheShownChannelsControlsOnly) {
    // Made but not selected, so the panel must ignore each notification that carries its ID.
    const std::int32_t other = NewChannel();
    const std::int32_t id = Selected();
    auto* volume = C<controls::CoolHBar>("CoolHBar2");
    auto* pan = C<controls::NHScrollbar>("NHScrollbar1");
    const int volumeBefore = volume->Value();
    const int panBefore = pan->Value();
    panel->VolumeChanged(other, 10);
    panel->PanChanged(other, 3);
    panel->NameChanged(other, "Other");
    panel->MuteChanged(other, true);
    EXPECT_EQ(volume->Value(), volumeBefore);
    EXPECT_EQ(pan->Value(), panBefore);
    EXPECT_EQ(C<QLineEdit>("Text1")->text(), "Piano");
    EXPECT_FALSE(C<controls::CoolCheckBut>("MuteCheck")->Checked());
    // 64 on the 0..127 scale shows 50 %.
    panel->VolumeChanged(id, 64);
    // 64 * 100 / 127 is 50.4, shown as 50.
    EXPECT_EQ(volume->Value(), 50);
    EXPECT_TRUE(sent.empty());  // notifications send nothing back
}

// The pan read-out stands beside the bar, the fill and the centre mark: each
// of its texts is whole, and the bar shows whole wherever it stands, a step off
// the centre too (the read-out once covered the middle and hid the bar there).
TEST_F(ChannelPanelWindowTest, ThePanReadOutAndTheBarAreWholeWhereverTheBarStands) {
    const std::int32_t id = Selected();
    auto* pan = C<controls::NHScrollbar>("NHScrollbar1");
    const QColor bar = controls::ToQColor(static_cast<std::uint32_t>(pan->BarColor()));
    int centre = -1;
    // 64 has to come first: it sets centre, which the later values are compared with. The list
    // then covers both ends, six steps off the centre to either side, and one and two steps off.
    for (const std::int32_t value : {64, 0, 127, 70, 58, 65, 63, 66, 62}) {
        SCOPED_TRACE(value);
        panel->PanChanged(id, value);
        ASSERT_TRUE(pan->ReadoutShown());
        ASSERT_FALSE(pan->ReadoutText().isEmpty());
        const QImage painted = pan->grab().toImage();
        EXPECT_TRUE(DrawnTextUncovered(painted, pan->ReadoutArea(), Qt::AlignCenter, pan->ReadoutText(),
                                       controls::DefaultControlFont(), pan->palette().color(QPalette::WindowText),
                                       controls::ToQColor(static_cast<std::uint32_t>(pan->BackColor()))));
        // The rectangle is the bar's full width and height at its present place, and all of it
        // must have the bar's colour. Read-out text or fill painted over it would fail here.
        EXPECT_TRUE(PaintedWhole(painted, QRect(pan->BarLeft(), 0, controls::pan::kBarWidth, pan->height()), bar));
        if (value == 64) {
            centre = pan->BarLeft();
        } else if (std::abs(value - 64) <= 2) {
            EXPECT_NE(pan->BarLeft(), centre) << "a pan a step or two off the centre draws its bar at the centre";
        }
    }
    // The loop ends at 62, so the pan goes back to the centre for the text check and for the saved
    // picture.
    panel->PanChanged(id, 64);
    EXPECT_EQ(pan->ReadoutText(), "Center");
    EXPECT_TRUE(panel->grab().save(WindowPictureFile(QStringLiteral(MELVORA_WINDOW_PICTURES_DIR),
                                                     QStringLiteral("frmChannelProperties"))));
}

// The patch button shows the patch's name whole inside its outline ("29 -
// Overdrive Guitar" lost its first and last letters), drawn smaller where it
// needs but legible, at the panel's font and at a desktop's larger one.
TEST_F(ChannelPanelWindowTest, ThePatchNameShowsWholeOnItsButton) {
    // Copies the global patch list before the test changes it and puts it back in the destructor,
    // so it is restored also when a fatal assertion leaves the test early.
    struct KeptPatches {
        std::vector<PatchEntry> List = MelodicPatchList;
        ~KeptPatches() { MelodicPatchList = List; }
    } kept;
    // Grows the list to at least 128 entries and does not shrink a longer one, so indexes 29 and
    // 25 are valid whatever was loaded.
    MelodicPatchList.resize(std::max<std::size_t>(MelodicPatchList.size(), 128));
    MelodicPatchList[29] = PatchEntry{"Overdrive Guitar", 29, 0, 0};
    MelodicPatchList[25] = PatchEntry{"Acoustic Guitar (steel)", 25, 0, 0};
    MelodicPatchList[0] = PatchEntry{"Acoustic Grand Piano", 0, 0, 0};
    const std::int32_t id = Selected();
    auto* patch = C<controls::wbButton>("wbButton3");
    const QFont panelFont = patch->Font();
    QFont desktopFont = panelFont;
    desktopFont.setPointSizeF(11);
    // The fonts are applied to the button itself. Within each pass the names change in length
    // under one font, so a size chosen for the long name must not harm the next one.
    for (const QFont& font : {panelFont, desktopFont}) {
        SCOPED_TRACE(font.toString().toStdString());
        patch->SetFont(font);
        for (const std::int32_t number : {29, 25, 0}) {
            SendMsg(Msg_SetChannelPatch, id, number);
            QApplication::processEvents();
            const std::string name = MelodicPatchList[static_cast<std::size_t>(number)].Name;
            // The caption is number, blank, dash, blank, name, as in "29 - Overdrive Guitar". It
            // is checked separately from the drawing: the text stays complete even when it is
            // painted smaller.
            EXPECT_EQ(patch->Caption().toStdString(), std::to_string(number) + " - " + name);
            EXPECT_TRUE(CaptionInkInside(patch, 7));
        }
    }
}

// The slider was given its value while its page lay hidden, before its width
// had reached it: the bar stood off its value, with a wide fill, until the pan
// moved. One pan draws the same whatever came before.
TEST_F(ChannelPanelWindowTest, OnePanDrawsTheSameWhateverCameBefore) {
    // Selected() is not used here because the pan has to be stored before the panel first shows
    // the channel. That makes the slider take its value during the selection, the case under test.
    const std::int32_t id = NewChannel(false);
    SendMsg(Msg_SetChannelPan, id, std::int32_t{64}, true);
    SendMsg(Msg_SelectChannel, id);
    QApplication::processEvents();
    auto* pan = C<controls::NHScrollbar>("NHScrollbar1");
    ASSERT_TRUE(pan->isVisible());
    const QImage first = pan->grab().toImage();
    // Moves away to 100 and back, so the second picture of 64 is drawn after ordinary changes.
    // Both pictures must match pixel for pixel.
    for (const std::int32_t value : {100, 64}) panel->PanChanged(id, value);
    EXPECT_EQ(pan->Value(), 64);
    EXPECT_EQ(pan->grab().toImage(), first);
}

TEST_F(ChannelPanelWindowTest, TheUsersActsSendTheirMessages) {
    const std::int32_t id = Selected();
    const std::string n = std::to_string(id);
    auto* volume = C<controls::CoolHBar>("CoolHBar2");
    // Finds the leftmost pixel that stands for 50, using the bar's own formula. On a narrow bar
    // the values could jump from 49 to 51, so the assertion after the loop makes sure that 50
    // itself was hit.
    int x50 = 0;
    while (x50 < volume->width() && controls::hbar::ValueAt(x50, volume->width(), 100) < 50) ++x50;
    ASSERT_EQ(controls::hbar::ValueAt(x50, volume->width(), 100), 50);

    // The volume bar released at 50 %.
    QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(x50, volume->height() / 2));
    // The bar counts 0 to 100 but the message carries the 0 to 127 scale: 50 * 127 / 100 = 63.5,
    // sent as a double and not rounded. The notification that comes back must show 50 again.
    EXPECT_EQ(sent, std::vector<std::string>{"1033(" + n + ",d:63.5)"});
    EXPECT_EQ(volume->Value(), 50);

    // A right click on the pan records "Change pan" and sends the centre, also at the centre.
    const std::int32_t out = ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))].OutputIndex;
    // In the second round the pan already stands at 64. The step and the message are still
    // expected, so a shortcut for an unchanged value would break this.
    for (int round = 0; round < 2; ++round) {
        sent.clear();
        undo.steps.clear();
        auto* pan = C<controls::NHScrollbar>("NHScrollbar1");
        QTest::mouseClick(pan, Qt::RightButton, {}, QPoint(pan->width() / 2, pan->height() / 2));
        EXPECT_EQ(undo.steps, CallLog{"PanMap(" + std::to_string(out) + ",Change pan)"});
        // The record shows argument types: the centring sends a 16-bit value, marked i16, while
        // the left press further down sends a plain number without a mark.
        EXPECT_EQ(sent, std::vector<std::string>{"1005(" + n + ",i16:64)"});
        EXPECT_EQ(ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))].Pan, 64);
    }

    // A left press on the pan records the step, then sends the value under the pointer.
    sent.clear();
    undo.steps.clear();
    auto* pan = C<controls::NHScrollbar>("NHScrollbar1");
    // Three pixels from the right edge is well past the centre. The exact value depends on the
    // width, so it is read from the control afterwards. One message is expected for the pair, so
    // the release must not send again.
    QTest::mousePress(pan, Qt::LeftButton, {}, QPoint(pan->width() - 3, pan->height() / 2));
    QTest::mouseRelease(pan, Qt::LeftButton, {}, QPoint(pan->width() - 3, pan->height() / 2));
    EXPECT_EQ(undo.steps, CallLog{"PanMap(" + std::to_string(out) + ",Change pan)"});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "1005(" + n + "," + std::to_string(pan->Value()) + ")");
    EXPECT_GT(pan->Value(), 64);

    // Enter in the name box, then leaving it: the name goes out twice.
    sent.clear();
    auto* name = C<QLineEdit>("Text1");
    // The name box needs the focus in an active window, otherwise moving the focus away below
    // would not tell it that the user has left.
    panel->activateWindow();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Lead");
    QTest::keyClick(name, Qt::Key_Return);
    C<controls::NHScrollbar>("NHScrollbar1")->setFocus();
    QApplication::processEvents();
    // Leaving the box sends the name even though Enter has just sent the same one.
    EXPECT_EQ(sent, (std::vector<std::string>{"1003(" + n + ",'Lead')", "1003(" + n + ",'Lead')"}));
    EXPECT_EQ(panel->windowTitle(), "Lead (Properties)");

    // Solo and mute toggle.
    sent.clear();
    Press(C("SoloCheck"));
    Press(C("MuteCheck"));
    // Both messages carry the channel ID and no new state: the receiver toggles what it has.
    EXPECT_EQ(sent, (std::vector<std::string>{"1008(" + n + ")", "1011(" + n + ")"}));
    EXPECT_TRUE(C<controls::CoolCheckBut>("MuteCheck")->Checked());
}

TEST_F(ChannelPanelWindowTest, AnAudioChannelHasNoOutputOrPatch) {
    Selected(true, "Voice");
    for (const char* b : {"wbButton1", "wbButton3"}) {
        EXPECT_EQ(C<controls::wbButton>(b)->Caption(), "- Not Available -");
        EXPECT_FALSE(C(b)->isEnabled());
    }
    EXPECT_FALSE(C("CoolHBar1")->isEnabled());
    EXPECT_EQ(C<controls::CoolHBar>("CoolHBar1")->Value(), 0);
    // The buttons are disabled and would not take mouse clicks, so the handlers are called
    // directly. They must refuse an audio channel themselves, because other callers do not pass
    // through the button.
    panel->wbButton1_Click();
    panel->wbButton3_Click();
    EXPECT_EQ(panel->OutputPicker(), nullptr);
    EXPECT_EQ(SharedPatchSelectionWin(), nullptr);
}

TEST_F(ChannelPanelWindowTest, TheToolsCloneAndAlignTheShownChannel) {
    const std::int32_t id = Selected();
    NoteData note;
    note.Note = 60;
    note.Length = 1.0;
    // 3.74 is 0.24 from 3.5 and 0.26 from 4, so on the half-beat grid the nearest line is 3.5,
    // while on whole beats it would be 4. The result therefore also tells which grid was used.
    CCOf(id).AddNewEvent(EventType_Note, 3.74, &note, false);
    // The grid: "1/2 beats", then clicking it again leaves "1/1 beats".
    auto* whole = C<controls::CoolCheckBut>("CoolCheckBut2_0");
    auto* half = C<controls::CoolCheckBut>("CoolCheckBut2_1");
    C("Picture1_3")->show();
    // The two boxes act as a pair with exactly one checked; clearing the half-beat box checks the
    // whole-beat one. The third press turns half beats on again for the alignment below.
    Press(half);
    EXPECT_TRUE(half->Checked());
    EXPECT_FALSE(whole->Checked());
    Press(half);
    EXPECT_TRUE(whole->Checked());
    EXPECT_FALSE(half->Checked());
    Press(half);

    undo.steps.clear();
    Press(C("wbButton4"));
    double start = -1;
    CCOf(id).ForEachEventInOrder([&](std::int32_t, double s, std::int32_t, std::int32_t, const EventData&) {
        start = s;
        return false;
    });
    EXPECT_EQ(start, 3.5);
    // One step covers the whole alignment, and it names the channel by its table index, not by its
    // ID.
    EXPECT_EQ(undo.steps, CallLog{"ChannelAndMaps(" + std::to_string(GetChannelIndex(id)) + ",Align Events)"});

    // Clone without its events.
    Press(C("CoolCheckBut1"));
    EXPECT_FALSE(C<controls::CoolCheckBut>("CoolCheckBut1")->Checked());
    const std::int32_t before = CountChannels();
    Press(C("wbButton2"));
    ASSERT_EQ(CountChannels(), before + 1);
    std::int32_t clone = Const_NoValue;
    // The clone's ID is not returned by the click, so it is looked up by name. The stored name is
    // trimmed first, as blanks around it would spoil the comparison.
    for (std::int32_t i = 0; i < kUserChannelSlots; ++i)
        if (ChannelSlotInUse(i) && text::TrimBlanks(ChannelTable[static_cast<std::size_t>(i)].Name) == "Clone of Piano")
            clone = ChannelTable[static_cast<std::size_t>(i)].ChannelID;
    ASSERT_NE(clone, Const_NoValue);
    // A negative first index means an empty event list. The source channel has a note, so a clone
    // that copied events would have an index of 0 or more here.
    EXPECT_LT(CCOf(clone).FirstEventI, 0);
}

TEST_F(ChannelPanelWindowTest, TheThreeHotKeysReachThePanel) {
    // The program's own key table: entry 14 "Set output channel", 8 "Set channel
    // Patch", 19 "Set Channel FX: Echo".
    Init_KeyAccessTable();
    ASSERT_EQ(KeyAccessTable()[14].FunctionName, "Set output channel");
    ASSERT_EQ(KeyAccessTable()[8].FunctionName, "Set channel Patch");
    ASSERT_EQ(KeyAccessTable()[19].FunctionName, "Set Channel FX: Echo");
    const std::int32_t id = Selected();
    // Puts the output at 4 first, so that picking 6 is a real change. The list is then cleared to
    // leave just what the hot keys cause.
    SendMsg(Msg_SetOutputChannel, id, 4, false);
    sent.clear();
    // The output picker for the shown channel; its OK sets the output through the dispatcher.
    Run_KeyAccessFunction(0, 0, 14);
    // A QPointer, because the picker deletes itself after OK and the test checks that below.
    QPointer<frmMidiOutChannelSelect> picker = panel->OutputPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->ChannelID, id);
    picker->SelectOutput(6);
    QTest::mouseClick(Find<QPushButton>(picker, QStringLiteral("Command1")), Qt::LeftButton);
    // The choice travels through the panel's Send, is recorded there and then carried out by the
    // dispatcher, which is why the channel table already holds 6 on the next line.
    EXPECT_EQ(sent, std::vector<std::string>{"1012(" + std::to_string(id) + ",6,b:1)"});
    EXPECT_EQ(ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))].OutputIndex, 6);
    QApplication::processEvents();
    EXPECT_TRUE(picker.isNull());

    // The shared patch picker for the shown channel.
    Run_KeyAccessFunction(0, 0, 8);
    frmPatchSelectionWin* patches = SharedPatchSelectionWin();
    ASSERT_NE(patches, nullptr);
    EXPECT_EQ(patches->ChannelID, id);
    patches->close();
    QApplication::processEvents();

    // The effect set-up with a MIDI device: the warning and nothing else.
    ActiveOutDevice = MidiMapperID;
    Run_KeyAccessFunction(0, 0, 19);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                              "Effects are only available when using DirectX\r\nas Output device (Options->Output device Setup)"});
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<frmFX_Config*>(w), nullptr);
}

TEST_F(ChannelPanelWindowTest, TheEffectSetUpsOkSetsTheBoxAndSendsTheChange) {
    ActiveOutDevice = DirectXDeviceID;
    const std::int32_t id = Selected();
    // Effect settings are kept by output, while the change message names the channel ID, hence the
    // different numbers in the checks below.
    const std::int32_t out = ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))].OutputIndex;
    // The number at the end of the box's name is the index into FXEffects(), so box 3_3 and button
    // 6_3 both belong to entry 3, echo.
    auto* echo = C<controls::CoolCheckBut>("CoolCheckBut3_3");
    // The box itself: stored, sent, no step.
    C("Picture1_1")->show();
    undo.steps.clear();
    // Cleared so that the check after the click shows that the box itself marks the project as
    // changed. Unlike the set-up dialog's OK, the box records no undo step.
    ProjectChanged = false;
    Press(echo);
    EXPECT_TRUE(FXEnabled(out, FXEffects()[3].Type));
    EXPECT_TRUE(ProjectChanged);
    EXPECT_TRUE(undo.steps.empty());
    EXPECT_EQ(sent, std::vector<std::string>{"1800(" + std::to_string(id) + ")"});

    // The set-up of echo, OK with "Enabled" cleared: off, unchecked, sent.
    sent.clear();
    Press(C("wbButton6_3"), Qt::LeftButton, QPoint(10, 10));
    // The dialog is not handed out by the panel, so it is searched for among the top-level
    // windows. The visibility test skips one that has been closed but not yet deleted.
    frmFX_Config* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmFX_Config*>(w); d && d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    // Proves that the dialog was loaded from the stored state, since the box was switched on just
    // before.
    EXPECT_TRUE(dialog->Enabled()->isChecked());
    dialog->Enabled()->setChecked(false);
    QTest::mouseClick(Find<QPushButton>(dialog, QStringLiteral("cmdOK")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(FXEnabled(out, FXEffects()[3].Type));
    EXPECT_FALSE(echo->Checked());
    EXPECT_EQ(undo.steps, CallLog{"ChannelFX(" + std::to_string(out) + ",SetUp Effect)"});
    EXPECT_EQ(sent, std::vector<std::string>{"1800(" + std::to_string(id) + ")"});

    // Cancel stores nothing, sends nothing and leaves the box.
    sent.clear();
    undo.steps.clear();
    // The whole record is compared, not just the enabled flag, so a cancel that changed another
    // setting would be found too.
    const std::string before = FXRecordBytes(out, FXEffects()[3].Type);
    Press(C("wbButton6_3"), Qt::LeftButton, QPoint(10, 10));
    dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmFX_Config*>(w); d && d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    // Makes a difference for Cancel to throw away; without it the unchanged record would prove
    // nothing.
    dialog->Enabled()->setChecked(true);
    QTest::mouseClick(Find<QPushButton>(dialog, QStringLiteral("cmdCancel")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(FXEnabled(out, FXEffects()[3].Type));
    EXPECT_FALSE(echo->Checked());
    EXPECT_EQ(FXRecordBytes(out, FXEffects()[3].Type), before);
    EXPECT_TRUE(undo.steps.empty());
    EXPECT_TRUE(sent.empty());
}

// A chain host for one list of effects that writes down the calls it gets. Removing, adding and
// bypassing are logged without changing the chain, so of these calls a move alone alters what the
// panel's list shows.
class ListedChain : public ChannelFxChainHost {
public:
    std::vector<ChainEffect> chain;
    std::vector<std::string> calls;
    // Gives the same chain for whatever channel is asked, and always a present value, so an empty
    // chain differs from none at all.
    std::optional<std::vector<ChainEffect>> GetChannelFxChain(std::int32_t) override { return chain; }
    std::string AddVST(std::int32_t, std::int32_t index) override {
        calls.push_back("AddVST " + std::to_string(index));
        return "9";
    }
    bool RemoveVST(std::int32_t, const std::string& key) override {
        calls.push_back("RemoveVST " + key);
        return false;
    }
    bool MoveFX_Up(std::int32_t, const std::string& key) override {
        calls.push_back("MoveFX_Up " + key);
        // Starts at 1 because the first effect has nothing above it; for that one the result is
        // false and the order stays. Moving key 3 in the order 1, 2, 3 swaps the last two and
        // gives 1, 3, 2.
        for (std::size_t i = 1; i < chain.size(); ++i)
            if (chain[i].Key == key) {
                std::swap(chain[i], chain[i - 1]);
                return true;
            }
        return false;
    }
    bool MoveFX_Down(std::int32_t, const std::string&) override { return false; }
    bool SetBypass(const std::string& key, bool bypass) override {
        calls.push_back("SetBypass " + key + (bypass ? " on" : " off"));
        return true;
    }
    bool KnownProblem(std::int32_t) override { return false; }
    std::string GetVSTDisplayName(std::int32_t) override { return ""; }
};

TEST_F(ChannelPanelWindowTest, ThePluginListShowsTheChainAndOnlyTheUserBypasses) {
    ListedChain host;
    // Each entry is key, name and bypass. The check box shows the opposite of the bypass:
    // "Crusher" is bypassed and so appears unchecked.
    host.chain = {{"1", "Delay", false}, {"2", "Crusher", true}, {"3", "Verb", false}};
    // The hook and the active output are set before Selected(), because the list is filled during
    // the selection.
    ChannelFxHooks().Chains = &host;
    DirectXOutputActive = -1;
    const std::int32_t id = Selected();
    auto* list = C<QTreeWidget>("ListView1");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Crusher");
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(2)->checkState(0), Qt::Checked);
    // Filling the list again changes no bypass.
    SendMsg(Msg_ChannelVSTChanged, id);
    panel->UpdateVSTDsp(id);
    // Filling the list sets check states too, and those changes must not be taken for the user's.
    // Otherwise each refresh would send bypass calls to the host.
    EXPECT_TRUE(host.calls.empty());

    // The move buttons show arrows drawn for them: up, then down.
    const auto inkRows = [](const QImage& picture, int from, int to) {
        int ink = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < picture.width(); ++x) ink += qAlpha(picture.pixel(x, y)) > 128;
        return ink;
    };
    for (int i = 0; i < 2; ++i) {
        const QImage picture = C<controls::wbButton>(i == 0 ? "wbButtonMove_0" : "wbButtonMove_1")->Picture();
        ASSERT_FALSE(picture.isNull()) << i;
        const int h = picture.height();
        const int top = inkRows(picture, 0, h / 2), bottom = inkRows(picture, h / 2, h);
        EXPECT_GT(top + bottom, 0) << i;
        EXPECT_EQ(top < bottom, i == 0) << "button " << i << ": " << top << " above, " << bottom << " below";
    }

    // The last one moved up is second and stays selected.
    C("Picture1_2")->show();
    list->setCurrentItem(list->topLevelItem(2));
    Press(C("wbButtonMove_0"), Qt::LeftButton, QPoint(10, 10));
    EXPECT_EQ(host.calls, std::vector<std::string>{"MoveFX_Up 3"});
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Verb");
    // The list was filled again after the move, so the selection has to follow the effect to its
    // new row. That lets the user press the button again to move the same effect further.
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(0), "Verb");

    // The user's check box bypasses; the remove takes the key as text.
    host.calls.clear();
    // Changing the state of an item outside a refill counts as the user's act, even when done from
    // code. Unchecked means bypass on, for the item's key and not its row.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    list->setCurrentItem(list->topLevelItem(0));
    Press(C("wbDeleteVst"), Qt::LeftButton, QPoint(10, 10));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"SetBypass 1 on", "RemoveVST 1"}));

    // "Add" pops the shared effects menu up; its choice's VST list index is added.
    FakeVSTMenuModels menus;
    // Each entry is a caption and an index in the VST list. The menu action mnuVstList_1 is the
    // second entry, so choosing it must add 5, not the position 1.
    menus.effectsMenu = {{"Delay", "3"}, {"Phaser", "5"}};
    // The first pass closes the menu without a choice and must do nothing. The cast is needed
    // because a braced list in a for loop must have one element type, which a bare nullptr beside
    // a string would not give.
    for (const char* item : {static_cast<const char*>(nullptr), "mnuVstList_1"}) {
        host.calls.clear();
        sent.clear();
        Press(C("wbAddVSTButton"), Qt::LeftButton, QPoint(10, 10));
        QMenu* popup = VstListMenu::Instance().Menu();
        ASSERT_TRUE(popup->isVisible());
        if (item) popup->findChild<QAction*>(QString::fromLatin1(item))->trigger();
        popup->hide();
        QApplication::processEvents();
        if (item) {
            EXPECT_EQ(host.calls, std::vector<std::string>{"AddVST 5"});
            EXPECT_EQ(sent, std::vector<std::string>{"1801(" + std::to_string(id) + ")"});
        } else {
            EXPECT_TRUE(host.calls.empty());
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(ChannelPanelWindowTest, TheUsersCloseHidesThePanelAndTheStartUpPlacesIt) {
    Selected();
    ArrangeChannelPropertiesWindow(&mdi);
    // The start-up place is the lower left: 10 pixels from the left and 6 above the bottom of the
    // viewport, worked out from the panel's own height.
    EXPECT_EQ(panel->x(), 10);
    EXPECT_EQ(panel->y() + panel->height(), mdi.viewport()->height() - 6);
    panel->close();
    QApplication::processEvents();
    EXPECT_FALSE(panel->isVisible());
    // The close hides the window and destroys nothing, so the program's pointer stays valid and
    // the panel keeps its channel. Selecting that same channel again must be enough to bring it
    // back.
    EXPECT_EQ(Views().ChannelProperties, panel);
    SendMsg(Msg_SelectChannel, panel->CurrentChannelID);
    EXPECT_TRUE(panel->isVisible());
}

}  // namespace
}  // namespace mvr::test
