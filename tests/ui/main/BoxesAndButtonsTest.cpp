// The program's tempo, zoom and marks boxes take only what they mean, typed as
// a user types: the box clicked, the keys pressed one by one. A tempo box takes
// digits, a tempo out of its range or none is refused and the box shows the
// tempo it had; a zoom box takes the percentage of one of its entries; a marks
// box takes no typing. No key typed into any of them runs a hot key. And the
// drawn buttons show their state: the Fx (VST) tab's Add and Remove, disabled
// while a recording runs, are drawn greyed then.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/KeyAccessTable.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "platform/time/Clock.h"
#include "program/MsgManager.h"
#include "support/ProgramFolder.h"
#include "support/QtWaits.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "ui/audio/frmAudioEditor.h"
#include "ui/channels/frmChannelProperties.h"
#include "ui/controls/CoolTab.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"
#include "ui/editors/automation/PanVolCtrl.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmMainSongWindows.h"
#include "ui/musiccreator/drums/frmDrumsPatEd.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/musiccreator/window/frmMC_DrumsPatBrowser.h"
#include "ui/program/frmStartUp.h"
#include "ui/transport/frmTempo.h"

using namespace mvr;

namespace {

struct BoxesAndButtonsTest : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};
    test::ScopedEnv display{"DISPLAY", std::nullopt};
    test::RecordingUi ui;
    std::unique_ptr<frmMain> main;
    std::int32_t piano = 0;

    void SetUp() override {
        test::UseProgramFolder(dir);
        test::WriteSettingsAfterFirstRun(dir);
        AppPaths().Clear();
        ResetSettings();
        test::WriteSystemSoundFont(dir);
        SetSystemDir(test::SystemSoundFontFolder(dir));
        main.reset(Main(""));
        ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
        main->show();
        piano = GetFreeChannelID();
        AddChannel(piano, false, -1, true, "Piano");
        main->ChannelsList1().AddNew_Channel(piano, true);
        SendMsg(Msg_SelectChannel, piano);
        KeyAccessRequest.DialogClosedTime = clock::TickCount32() - 5000;
    }
    void TearDown() override {
        if (main) main->close();
        main.reset();
        if (frmStartUp* s = frmStartUp::Instance()) delete s;
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
        SetSystemDir("");
    }

    frmMusicCreator* Creator() { return dynamic_cast<frmMusicCreator*>(Views().MusicCreator); }
    std::int32_t NewChannel(bool Audio) {
        const std::int32_t id = SendMsg(Msg_AddChannel, Audio, false, false, MsgArg(), 0);
        ShowChannelEditor(id);
        QApplication::processEvents();
        return id;
    }
    // The control of this type a channel's (or a curve's) editor window is or holds.
    template <class Control, class View>
    static Control* Within(View* Editor) {
        if (auto* control = dynamic_cast<Control*>(Editor)) return control;
        auto* window = dynamic_cast<QWidget*>(Editor);
        return window != nullptr ? window->findChild<Control*>() : nullptr;
    }
    static ChannelObjectsEntry& ObjectsOf(std::int32_t Id) {
        return ChannelObjects[static_cast<std::size_t>(GetChannelIndex(Id))];
    }

    // The box's window in front and active, then a click into the box's text.
    static void ClickInto(QWidget* box) {
        ASSERT_NE(box, nullptr);
        QWidget* window = box->window();
        window->show();
        window->raise();
        window->activateWindow();
        MVR_WAIT_TRUE(QApplication::activeWindow() == window);
        auto* list = qobject_cast<QComboBox*>(box);
        QWidget* text = list != nullptr && list->lineEdit() != nullptr ? list->lineEdit() : box;
        ASSERT_TRUE(text->isVisible()) << box->objectName().toStdString();
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() / 2, text->height() / 2));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == box || box->isAncestorOf(focus)) << box->objectName().toStdString();
    }
    // Keys pressed and let go one by one where the focus is, as typed; none may
    // leave a hot key pending.
    void Type(const std::vector<int>& Keys, const std::string& Where) {
        for (const int key : Keys) {
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
            EXPECT_FALSE(main->GlobalKeyPressTimer()->isActive()) << Where << " key " << key;
        }
    }
    void TypeText(const QString& Text, const std::string& Where) {
        std::vector<int> keys;
        for (const QChar c : Text) keys.push_back(c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode());
        Type(keys, Where);
    }
    // A click into the box, Ctrl+A, then the text typed over what it held (Delete for none).
    void TypeOver(QWidget* Box, const QString& Text, const std::string& Where) {
        ASSERT_NO_FATAL_FAILURE(ClickInto(Box));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        if (Text.isEmpty()) Type({Qt::Key_Delete}, Where);
        else TypeText(Text, Where);
    }

    std::uint8_t Pan() const { return ChannelTable[static_cast<std::size_t>(GetChannelIndex(piano))].Pan; }
};

// M, L, L: letters that are hot keys (the metronome, the channel's pan) typed
// into a box, the cursor between the digits typed before them.
const std::vector<int> kLettersAmidTheDigits = {Qt::Key_Left, Qt::Key_M, Qt::Key_L, Qt::Key_L};

// Every tempo box: "80" with M, L, L typed amid it is 80; an empty box and a
// tempo out of its range are refused and the box shows the tempo it had.
TEST_F(BoxesAndButtonsTest, TempoBoxesTakeDigitsWithinTheirRangeAndRefuseTheRest) {
    frmMusicCreator* creator = Creator();
    ASSERT_NE(creator, nullptr);
    creator->ShowNormalAndFocus();
    SendMsg(Msg_AddTempoChange, 8.0, 100);
    if (!main->SongWindowSet().Tempo()->isVisible()) main->SongWindowSet().ToggleTempo();
    const auto enter = [this] { Type({Qt::Key_Return}, "Enter"); };
    frmMC_DrumsPatBrowser* browser = nullptr;
    frmDrumsPatEd* drums = nullptr;
    struct TempoBox {
        const char* where;
        std::function<QLineEdit*()> open;      // shows the box's window, gives the box
        std::function<void()> take;            // what makes the window take the box's tempo
        std::function<std::int32_t()> tempo;   // the tempo it took
        std::int32_t step;                     // what taking it adds
        std::int32_t lowest, highest;
        std::function<void()> close;           // a dialog's close
    };
    const auto songTempo = [] { return SongBPM; };
    const TempoBox boxes[] = {
        {"the main window's tempo box", [this] { return main->Text1(); }, enter, songTempo, 0, 30, 250, {}},
        {"the Music Creator's BPM box", [&] { return creator->findChild<QLineEdit*>("Text1"); }, enter, songTempo,
         0, 30, 250, {}},
        {"the tempo list's tempo box",
         [this] { return main->SongWindowSet().Tempo()->findChild<QLineEdit*>("Text2_0"); }, enter,
         [] {
             std::int32_t id = 0, bpm = 0;
             double beat = 0;
             TempoMap.GetTempoChange(0, id, beat, bpm);
             return bpm;
         },
         0, 30, 250, {}},
        {"the drum pattern browser's tempo box",
         [&] {
             browser = frmMC_DrumsPatBrowser::Open(creator);
             return browser->findChild<QLineEdit*>("Text1");
         },
         enter, [&] { return browser->Listening().PreviewBPM(); }, 0, 30, 250, [&] { browser->close(); }},
        {"the drum pattern editor's tempo box",
         [&] {
             drums = ShowDrumsPatEd(creator);
             return drums->findChild<QLineEdit*>("Text3");
         },
         [&] { QTest::mouseClick(drums->findChild<QWidget*>("wbButton1_0"), Qt::LeftButton); },
         [&] { return std::stoi(drums->Logic().TempoText); }, 10, 20, 250, [&] { drums->close(); }},
    };
    const bool metronome = RecordingOptions().UseMetronome;
    const std::uint8_t pan = Pan();
    for (const TempoBox& b : boxes) {
        SCOPED_TRACE(b.where);
        QLineEdit* box = b.open();
        ASSERT_NE(box, nullptr);
        // "80" with the letters typed between its digits.
        TypeOver(box, QStringLiteral("80"), b.where);
        Type(kLettersAmidTheDigits, b.where);
        EXPECT_EQ(box->text(), "80");
        b.take();
        std::int32_t kept = 80 + b.step;
        EXPECT_EQ(b.tempo(), kept);
        EXPECT_EQ(box->text(), QString::number(kept));
        // Refused: nothing, and a tempo just out of the range either side.
        for (const QString& typed : {QString(), QString::number(b.highest + 1), QString::number(b.lowest - 1)}) {
            TypeOver(box, typed, b.where);
            b.take();
            kept += b.step;
            EXPECT_EQ(b.tempo(), kept) << typed.toStdString();
            EXPECT_EQ(box->text(), QString::number(kept)) << typed.toStdString();
        }
        // The range's own ends are taken.
        TypeOver(box, QString::number(b.lowest), b.where);
        b.take();
        EXPECT_EQ(b.tempo(), b.lowest + b.step);
        EXPECT_EQ(RecordingOptions().UseMetronome, metronome);
        EXPECT_EQ(Pan(), pan);
        EXPECT_FALSE(IsBusy());
        if (b.close) b.close();
    }
}

// Every zoom box takes the percentage of one of its entries, typed with or
// without " %", on Enter or when the box is left; anything else is refused.
TEST_F(BoxesAndButtonsTest, ZoomBoxesTakeThePercentageOfAnEntryAndRefuseTheRest) {
    frmMusicCreator* creator = Creator();
    ASSERT_NE(creator, nullptr);
    auto* events = Within<EventsEditorCtrl>(ObjectsOf(NewChannel(false)).EventsEditor.get());
    ASSERT_NE(events, nullptr);
    auto* audio = Within<frmAudioEditor>(ObjectsOf(NewChannel(true)).AudioEditor.get());
    ASSERT_NE(audio, nullptr);
    struct ZoomBox {
        const char* where;
        QComboBox* box;
        std::function<double()> zoom;  // pixels per beat, or the lanes' height
        double at150, at120;
    };
    const ZoomBox boxes[] = {
        {"the Music Creator's zoom box", creator->findChild<QComboBox*>("Combo4"),
         [creator] { return creator->PixelsPerBeat(); }, 21, 17},
        {"the events editor's zoom box", events->Combo1(), [events] { return 1.0 / events->CurZoom; }, 21, 16.8},
        {"the audio editor's horizontal zoom box", audio->Combo1(), [audio] { return audio->PixelsPerBeat; }, 21, 17},
        {"the audio editor's vertical zoom box", audio->Combo2(), [audio] { return audio->LaneHeight; }, 150, 120},
    };
    const bool metronome = RecordingOptions().UseMetronome;
    for (const ZoomBox& b : boxes) {
        SCOPED_TRACE(b.where);
        ASSERT_NE(b.box, nullptr);
        const int entries = b.box->count();
        TypeOver(b.box, QStringLiteral("150"), b.where);
        Type(kLettersAmidTheDigits, b.where);
        EXPECT_EQ(b.box->currentText(), "150");
        Type({Qt::Key_End, Qt::Key_Space, Qt::Key_Percent}, b.where);
        EXPECT_EQ(b.box->currentText(), "150 %");
        Type({Qt::Key_Return}, b.where);
        EXPECT_EQ(b.box->currentText(), "150 %");
        EXPECT_NEAR(b.zoom(), b.at150, 1e-3);
        // 160 % is no entry; 9999 % none either; nothing is nothing.
        for (const QString& typed : {QStringLiteral("160"), QStringLiteral("9999"), QString()}) {
            TypeOver(b.box, typed, b.where);
            Type({Qt::Key_Return}, b.where);
            EXPECT_EQ(b.box->currentText(), "150 %") << typed.toStdString();
            EXPECT_NEAR(b.zoom(), b.at150, 1e-3) << typed.toStdString();
        }
        // Leaving the box (Tab) takes what it holds.
        TypeOver(b.box, QStringLiteral("120"), b.where);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(b.box->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(b.box->currentText(), "120 %");
        EXPECT_NEAR(b.zoom(), b.at120, 1e-3);
        EXPECT_EQ(b.box->count(), entries);
    }
    EXPECT_EQ(RecordingOptions().UseMetronome, metronome);
    EXPECT_FALSE(IsBusy());
}

// Every marks box shows its caption or the mark chosen; typing enters nothing.
TEST_F(BoxesAndButtonsTest, MarksBoxesTakeNoTyping) {
    frmMusicCreator* creator = Creator();
    ASSERT_NE(creator, nullptr);
    SendMsg(Msg_AddMark, 8.0, -1.0, std::string("Verse"));
    auto* events = Within<EventsEditorCtrl>(ObjectsOf(NewChannel(false)).EventsEditor.get());
    ASSERT_NE(events, nullptr);
    auto* audio = Within<frmAudioEditor>(ObjectsOf(NewChannel(true)).AudioEditor.get());
    ASSERT_NE(audio, nullptr);
    SendMsg(Msg_OpenVolumeMap, 0);
    QApplication::processEvents();
    auto* curve = Within<PanVolCtrl>(OutputVolumeEditors[0].Editor.get());
    ASSERT_NE(curve, nullptr);
    const std::pair<const char*, QComboBox*> boxes[] = {
        {"the Music Creator's marks box", creator->findChild<QComboBox*>("Combo2")},
        {"the events editor's marks box", events->Combo2()},
        {"the audio editor's marks box", audio->Combo3()},
        {"the volume curve's marks box", curve->Combo2()},
    };
    const bool metronome = RecordingOptions().UseMetronome;
    const std::uint8_t pan = Pan();
    for (const auto& [where, box] : boxes) {
        SCOPED_TRACE(where);
        ASSERT_NO_FATAL_FAILURE(ClickInto(box));
        const QString shown = box->currentText();
        const int entries = box->count();
        Type({Qt::Key_M, Qt::Key_L, Qt::Key_L}, where);
        EXPECT_EQ(box->currentText(), shown);
        Type({Qt::Key_Backspace, Qt::Key_Return}, where);
        EXPECT_EQ(box->currentText(), shown);
        EXPECT_EQ(box->count(), entries);
    }
    EXPECT_EQ(RecordingOptions().UseMetronome, metronome);
    EXPECT_EQ(Pan(), pan);
    EXPECT_FALSE(IsBusy());
}

// The darkest pixel of a picture, as a grey level: a caption's ink.
int Darkest(const QImage& Picture) {
    int darkest = 255;
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x) darkest = std::min(darkest, qGray(Picture.pixel(x, y)));
    return darkest;
}

// The Fx (VST) tab's Add and Remove look disabled while a recording runs, and
// as before once it ends.
TEST_F(BoxesAndButtonsTest, TheFxTabsAddAndRemoveLookDisabledDuringARun) {
    auto* panel = main->findChild<frmChannelProperties*>();
    ASSERT_NE(panel, nullptr);
    panel->show();
    auto* tabs = panel->findChild<controls::CoolTab*>("CoolTab1");
    for (int x = 2; x < tabs->width() && panel->CurrentTab() != 2; x += 3)
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(x, tabs->height() / 2));
    ASSERT_EQ(panel->CurrentTab(), 2);
    std::map<std::string, QImage> before;
    for (const char* name : {"wbAddVSTButton", "wbDeleteVst"}) {
        auto* button = panel->findChild<controls::wbButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        before[name] = button->grab().toImage();
    }
    test::ClickToolButton(main->CoolToolBar3(), 3);  // Rec
    MVR_WAIT_TRUE(MainRecorder() && MainRecorder()->Is_Recording);
    for (const auto& [name, image] : before) {
        auto* button = panel->findChild<controls::wbButton*>(QString::fromStdString(name));
        EXPECT_FALSE(button->isEnabled()) << name;
        const QImage during = button->grab().toImage();
        EXPECT_NE(during, image) << name;
        // The caption's ink is grey: much lighter than the enabled one's.
        EXPECT_GT(Darkest(during), Darkest(image) + 60) << name;
    }
    test::ClickToolButton(main->CoolToolBar3(), 5);  // Stop
    MVR_WAIT_TRUE(!(MainRecorder() && MainRecorder()->Is_Recording) && !IsBusy());
    for (const auto& [name, image] : before)
        EXPECT_EQ(panel->findChild<controls::wbButton*>(QString::fromStdString(name))->grab().toImage(), image) << name;
}

}  // namespace
