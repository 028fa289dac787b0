// The sound output's windows driven as a user drives them: the effect editor,
// the SoundFont list dialog, the SoundFont error window, the metronome dialog and
// the output device dialog. Boxes and file dialogs go through the recording seam.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <cmath>
#include <cstring>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/InputHandler.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/ViewInterfaces.h"
#include "model/UndoModule.h"
#include "model/UndoPush.h"
#include "output/AudioLibraryCalls.h"
#include "output/DLSListClass.h"
#include "output/FXRecords.h"
#include "output/GCM_Midi.h"
#include "output/MidiIn_Module.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "ui/output/frmFX_Config.h"
#include "ui/output/frmInstList.h"
#include "ui/output/frmMetronomeSetup.h"
#include "ui/output/frmSF2Error.h"
#include "ui/output/frmSetUpMidiDevice.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/midi/LoopbackMidi.h"
#include "program/Startup.h"
#include "support/ChosenRows.h"
#include "support/CurrentChannelPanel.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/SoundOutputState.h"
#include "support/SystemSoundFonts.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "../platform/audio/SoundFontBuilder.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(" | ")).toStdString() << '}'; }
QT_END_NAMESPACE

namespace mvr::test {
namespace {

// Types a text into a box as a user would: selects what is there and types over it.
void TypeInto(QWidget* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

void ClickRow(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr) << row;
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

float FloatAt(const std::string& bytes, int field) {
    float f = 0;
    std::memcpy(&f, bytes.data() + field * 4, 4);
    return f;
}

// A short stereo WAV file (a test sound need not be long).
std::string ShortWav(int frames) {
    std::string b;
    const auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    const auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    b += "RIFF";
    u32(36 + static_cast<std::uint32_t>(frames) * 4);
    b += "WAVEfmt ";
    u32(16); u16(1); u16(2); u32(44100); u32(44100 * 4); u16(4); u16(16);
    b += "data";
    u32(static_cast<std::uint32_t>(frames) * 4);
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
        u16(static_cast<std::uint16_t>(s));
        u16(static_cast<std::uint16_t>(s));
    }
    return b;
}

std::string Font(const std::string& title, const std::vector<SfPreset>& presets) { return SineFont(title, presets); }

struct SoundWindows : ::testing::Test {
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir / "cfg"};
    ScopedEnv noSound{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    RecordingUi ui;
    std::string configFolder;
    UndoPushTarget* previousUndo_ = nullptr;

    void SetUp() override {
        const std::string paths = UseProgramFolder(dir, kConfigPathsFile);
        AppPaths().Clear();
        ResetSettings();
        ASSERT_TRUE(AppPaths().LoadPaths(paths, true));
        configFolder = AppPaths().GetPath("config");
        ASSERT_TRUE(fs::CreateFolders(configFolder));
        ResetSoundOutputState();
        ResetFXTables();
        ResetDLSList();
        SetSystemDir(dir / "nosystem/");
        UndoEnabled = true;
        previousUndo_ = InstallUndoPushTarget(&UndoModule::Target());
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) left << w;
        for (const QPointer<QWidget>& w : left) delete w.data();
        ResetFXTables();
        ResetDLSList();
        ResetMidiIn();
        ActiveOutDevice = -1;
        ResetOutputDevices();
        ResetGlobalChannels();
        UndoModule::ResetUndoModule();
        UndoEnabled = false;
        InstallUndoPushTarget(previousUndo_);
        ProjectChanged = false;
        AppPaths().Clear();
        test::UseTestSystemSoundFonts();
    }
    void OpenSynth() {
        OpenOutputDevice(DirectXDeviceID, true);
        ASSERT_TRUE(SynthRunning);
        ActiveOutDevice = DirectXDeviceID;
    }
    // A channel in table slot `slot`: MIDI on output `output`, or audio on effect slot `audioSlot`.
    static void MakeChannel(int slot, int id, int output, int audioSlot = 0) {
        ChannelRecord& c = ChannelTable[static_cast<std::size_t>(slot)];
        c.InUse = -1;
        c.ChannelID = id;
        c.Name = "Channel " + std::to_string(id);
        c.OutputIndex = static_cast<std::uint8_t>(audioSlot != 0 ? 255 : output);
        c.IsAudio = audioSlot != 0 ? -1 : 0;
        c.AudioOutputIndex = static_cast<std::int16_t>(audioSlot);
    }
};

// --- The effect editor ---------------------------------------------------------------------

// The properties panel, noting which channels' effect switches it was told to refresh.
struct EffectSwitchesPanel final : test::CurrentChannelPanel {
    std::vector<std::int32_t> fxUpdates;
    void UpdateFX(std::int32_t ChannelID) override { fxUpdates.push_back(ChannelID); }
};

TEST_F(SoundWindows, EffectEditorShowsTheOutputsEffectAndOkStoresItWithAnUndoStep) {
    OpenSynth();
    MakeChannel(0, 1, 3);
    FXTables.FXReverb[3].InGain = -10.0f;
    SetFXEnabled(3, FXType_Reverb, false);
    EffectSwitchesPanel panel;
    frmFX_Config* w = ShowChannelFXEditor(0, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "FX Setup [Reverb]");
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(Child<QWidget>(w, "Picture1_2")->isVisible());
    for (const char* hidden : {"Picture1_0", "Picture1_1", "Picture1_3", "Picture1_4"})
        EXPECT_FALSE(Child<QWidget>(w, hidden)->isVisible()) << hidden;
    EXPECT_EQ(Child<QLabel>(w, "Label1_13")->text(), "Input Gain:");
    EXPECT_EQ(Child<QScrollBar>(w, "HScroll1_13")->value(), 21);
    EXPECT_EQ(Child<QComboBox>(w, "Combo1")->currentText(), "Preset");
    EXPECT_FALSE(Child<QCheckBox>(w, "Check1")->isChecked());

    // The reverb time slider one step up with a click on its right arrow, the
    // effect switched on, Ok.
    QScrollBar* time = Child<QScrollBar>(w, "HScroll1_15");
    const int before = time->value();
    QTest::mouseClick(time, Qt::LeftButton, {}, QPoint(time->width() - 3, time->height() / 2));
    EXPECT_EQ(time->value(), before + 1);
    Click(w, "Check1");
    Click(w, "cmdOK");
    EXPECT_EQ(FXTables.FXReverb[3].ReverbTime, static_cast<float>((before + 1) * 15));
    EXPECT_EQ(FXTables.FXReverb[3].InGain, -10.0f);
    EXPECT_TRUE(FXEnabled(3, FXType_Reverb));
    EXPECT_EQ(UndoModule::UndoCount(), 0);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo setup effect");
    EXPECT_TRUE(ProjectChanged);
    // The properties panel's switches of the channel were refreshed once.
    EXPECT_EQ(panel.fxUpdates, std::vector<std::int32_t>{1});
    // The output's stream carries its enabled effects again.
    EXPECT_EQ(audio::ChannelFx(GetSynthStream(3)).size(), 1u);
}

TEST_F(SoundWindows, EffectEditorEscapeAndCloseChangeNothing) {
    OpenSynth();
    MakeChannel(0, 1, 2);
    const std::string saved = FXRecordBytes(2, FXType_Echo);
    EffectSwitchesPanel panel;
    for (int way = 0; way < 2; ++way) {
        frmFX_Config* w = ShowChannelFXEditor(0, 3);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "FX Setup [Echo]");
        int result = -1;
        QObject::connect(w, &frmFX_Config::Closed, [&](bool, int r) { result = r; });
        QScrollBar* mix = Child<QScrollBar>(w, "HScroll1_8");
        QTest::mouseClick(mix, Qt::LeftButton, {}, QPoint(3, mix->height() / 2));
        if (way == 0) QTest::keyClick(mix, Qt::Key_Escape);
        else w->close();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(FXRecordBytes(2, FXType_Echo), saved);
        EXPECT_TRUE(panel.fxUpdates.empty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Without the synthesizer there is no editor.
    ActiveOutDevice = MidiMapperID;
    EXPECT_EQ(ShowChannelFXEditor(0, 0), nullptr);
}

TEST_F(SoundWindows, EffectEditorSavesLoadsAndDeletesPresetsWhateverTheirCase) {
    OpenSynth();
    MakeChannel(0, 1, 0);
    frmFX_Config* w = ShowChannelFXEditor(0, 1);  // chorus
    ASSERT_NE(w, nullptr);
    QComboBox* combo = Child<QComboBox>(w, "Combo1");
    QScrollBar* depth = Child<QScrollBar>(w, "HScroll1_1");

    // Save right after moving a slider stores the moved value, in 101 bytes.
    depth->setValue(150);
    TypeInto(combo->lineEdit(), "  warm  chorus ");
    Click(w, "cmdSave");
    const std::string file = dir / "cfg/Melvora/FxChorus/warm  chorus.dat";
    std::string bytes;
    ASSERT_TRUE(fs::ReadWholeFile(file, bytes));
    ASSERT_EQ(bytes.size(), 101u);
    EXPECT_EQ(FloatAt(bytes, 1), 75.0f);
    EXPECT_EQ(bytes.substr(28), std::string(73, '\0'));
    EXPECT_EQ(combo->currentText(), "Warm  Chorus");

    // A preset saved in lower case elsewhere is listed capitalised and loads by that name.
    FXChorusRecord other;
    other.Depth = 20.0f;
    dir.Write("cfg/Melvora/FxChorus/bright hall.dat", RecordBytes(other) + std::string(73, '\0'));
    Click(w, "cmdSave");  // refills the list
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    EXPECT_EQ(items, (QStringList{"Bright Hall", "Warm  Chorus"}));
    TypeInto(combo->lineEdit(), "Bright Hall");
    Click(w, "cmdLoad");
    EXPECT_EQ(depth->value(), 40);

    // A name with no preset: a clear message, the sliders as they were.
    TypeInto(combo->lineEdit(), "Nothing Here");
    Click(w, "cmdLoad");
    EXPECT_EQ(ui.Texts().back(), "There is no preset named \"Nothing Here\".");
    EXPECT_EQ(depth->value(), 40);
    // Blanks only: nothing at all.
    const std::size_t shown = ui.messages.size();
    TypeInto(combo->lineEdit(), "   ");
    Click(w, "cmdLoad");
    Click(w, "cmdDelete");
    EXPECT_EQ(ui.messages.size(), shown);

    // Delete asks with the file's path; No keeps it, Yes removes it.
    TypeInto(combo->lineEdit(), "Bright Hall");
    ui.answers = {ui::Answer::No, ui::Answer::Yes};
    Click(w, "cmdDelete");
    EXPECT_EQ(ui.messages.back().text, "Delete  ?\r\n" + (dir / "cfg/Melvora/FxChorus/bright hall.dat"));
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Question);
    EXPECT_TRUE(fs::IsFile(dir / "cfg/Melvora/FxChorus/bright hall.dat"));
    Click(w, "cmdDelete");
    EXPECT_FALSE(fs::IsFile(dir / "cfg/Melvora/FxChorus/bright hall.dat"));
    EXPECT_EQ(combo->count(), 1);

    // Enter anywhere is Ok.
    int result = -1;
    QObject::connect(w, &frmFX_Config::Closed, [&](bool, int r) { result = r; });
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(FXTables.FXChorus[0].Depth, 20.0f);
}

TEST_F(SoundWindows, EffectEditorTestOnAMidiChannelPutsOnlyThatEffectOnItsOutput) {
    OpenSynth();
    MakeChannel(0, 1, 5);
    SetFXEnabled(5, FXType_Chorus, true);
    SetFXEnabled(5, FXType_Echo, true);
    ApplyOutChannelFX(5, 0);
    ASSERT_EQ(audio::ChannelFx(GetSynthStream(5)).size(), 2u);
    frmFX_Config* w = ShowChannelFXEditor(0, 4);  // distortion
    ASSERT_NE(w, nullptr);
    Click(w, "cmdTest");
    const auto fx = audio::ChannelFx(GetSynthStream(5));
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_EQ(fx[0].type, audio::FxType::Distortion);
    // Closing without Ok puts the output's own effects back.
    w->close();
    EXPECT_EQ(audio::ChannelFx(GetSynthStream(5)).size(), 2u);
}

// The test sound of an audio channel frees itself when it has played; its
// effect record goes with it, so testing again and again does not fill the table.
TEST_F(SoundWindows, EffectEditorTestsOnAnAudioChannelDoNotFillTheEffectRecords) {
    OpenSynth();
    // Half a second: long enough that the effect is still on the sound when the
    // test looks at it, even on a slow, loaded machine.
    dir.Write("cfg/Melvora/fxtest.ogg", ShortWav(22050));
    MakeChannel(0, 7, 0, 40);
    frmFX_Config* w = ShowChannelFXEditor(0, 2);  // flanger
    ASSERT_NE(w, nullptr);
    QPushButton* test = Child<QPushButton>(w, "cmdTest");
    for (int i = 0; i < 2 * static_cast<int>(kFXSlotTableStart); ++i) {
        QTest::mouseClick(test, Qt::LeftButton);
        ASSERT_NE(w->TestStream(), 0);
        if (i % 100 == 0) {
            // Now and then the sound plays to its end and frees itself.
            const auto stream = static_cast<std::uint32_t>(w->TestStream());
            EXPECT_EQ(audio::ChannelFx(stream).size(), 1u);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !AudioLib::ChannelExists(stream); }, 5000));
        }
    }
    EXPECT_EQ(FXSlotTable.size(), kFXSlotTableStart);
    w->close();
    EXPECT_EQ(std::count_if(FXSlotTable.begin(), FXSlotTable.end(), [](const FXSlot& e) { return e.Used != 0; }), 0);
}

// --- The SoundFont list dialog -------------------------------------------------------------

struct SoundFontListWindow : SoundWindows {
    std::string a, b, c;
    void SetUp() override {
        SoundWindows::SetUp();
        a = dir.Write("fonts/a.sf2", Font("Grand Piano", {{"Piano", 0, 0, {SfZone{0}}}, {"Kit", 128, 0, {SfZone{0}}}}));
        b = dir.Write("fonts/b.sf2", Font("", {{"Organ", 0, 16, {SfZone{0}}}}));
        c = dir.Write("fonts/c.sf2", Font("Strings", {{"Violin", 0, 40, {SfZone{0}}}}));
        dir.Write("fonts/bad.sf2", "not a soundfont");
        dir.Write("cfg/Melvora/defaultsf2.cfg", c + "\r\n");
        OpenSynth();
        DLSList().Load_DefaultList(true, true);
        DLSList().Set_CurList({a, b, c});
    }
    static QStringList Lines(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
};

TEST_F(SoundFontListWindow, ListsTitlesMarksAndPresetsAndMovesFiles) {
    frmInstList* w = ShowSoundFontListDialog();
    QListWidget* files = Child<QListWidget>(w, "List1");
    QListWidget* presets = Child<QListWidget>(w, "List2");
    EXPECT_EQ(Lines(files), (QStringList{"Grand Piano", "b.sf2", "Strings - default -"}));
    ClickRow(files, 0);
    EXPECT_EQ(Lines(presets), (QStringList{"Piano", "Kit*"}));
    EXPECT_EQ(Child<QLabel>(w, "Label3")->text(), QString::fromStdString("File path: " + a));

    // The second moves up and stays selected; up on the first and down on the
    // last do nothing; the presets keep showing the moved file.
    ClickRow(files, 1);
    EXPECT_EQ(Lines(presets), QStringList{"Organ"});
    Click(w, "cmdUp");
    EXPECT_EQ(Lines(files), (QStringList{"b.sf2", "Grand Piano", "Strings - default -"}));
    EXPECT_EQ(files->currentRow(), 0);
    EXPECT_EQ(Lines(presets), QStringList{"Organ"});
    Click(w, "cmdUp");
    EXPECT_EQ(files->currentRow(), 0);
    ClickRow(files, 2);
    Click(w, "cmdDown");
    EXPECT_EQ(Lines(files), (QStringList{"b.sf2", "Grand Piano", "Strings - default -"}));

    // Add: a name without extension with the first filter gets ".sf2"; a file
    // that is no SoundFont is listed and says so.
    ui.fileAnswers = {dir / "fonts/bad"};
    Click(w, "cmdAdd");
    EXPECT_EQ(ui.fileDialogs.back().title, "Open file");
    ASSERT_EQ(files->count(), 4);
    ClickRow(files, 3);
    EXPECT_EQ(Lines(presets), QStringList{"Invalid SF2 file"});
    Click(w, "cmdRemove");
    EXPECT_EQ(files->count(), 3);

    // Ok hands the list over and the fonts of the new list are loaded.
    Click(w, "cmdOK");
    EXPECT_EQ(DLSList().CurList(), (std::vector<std::string>{b, a, c}));
    EXPECT_TRUE(ProjectChanged);
}

TEST_F(SoundFontListWindow, ATestNoteIsReleasedBeforeTheNextAndAnotherFileGetsItsOwnStream) {
    frmInstList* w = ShowSoundFontListDialog();
    QListWidget* files = Child<QListWidget>(w, "List1");
    QListWidget* presets = Child<QListWidget>(w, "List2");
    // No preset selected: nothing.
    ClickRow(files, 0);
    Click(w, "cmdTest_0");
    EXPECT_EQ(w->TestStream(), 0u);
    presets->setCurrentRow(1);
    Click(w, "cmdTest_0");
    const std::uint32_t stream = w->TestStream();
    const std::uint32_t font = w->TestFont();
    EXPECT_NE(stream, 0u);
    EXPECT_NE(font, 0u);
    EXPECT_EQ(w->TimerKey(), 48);
    Click(w, "cmdTest_2");
    EXPECT_EQ(w->TestStream(), stream);  // the same file: the same stream
    EXPECT_EQ(w->TimerKey(), 72);
    ClickRow(files, 2);
    ClickRow(presets, 0);  // a click on a preset plays C4
    EXPECT_NE(w->TestStream(), stream);
    EXPECT_EQ(w->TimerKey(), 60);
    EXPECT_FALSE(AudioLib::ChannelExists(stream));
    w->close();
    EXPECT_EQ(w->TestStream(), 0u);
}

TEST_F(SoundFontListWindow, DefaultModeWritesTheDefaultListAndLeavesTheCurrentOne) {
    frmInstList* w = ShowSoundFontListDialog();
    w->DefaultList_mode = true;
    QListWidget* files = Child<QListWidget>(w, "List1");
    ClickRow(files, 2);
    Click(w, "cmdUp");
    Click(w, "cmdOK");
    EXPECT_EQ(dir.Read("cfg/Melvora/defaultsf2.cfg"), a + "\r\n" + c + "\r\n" + b + "\r\n");
    EXPECT_EQ(DLSList().DefaultList(), (std::vector<std::string>{a, c, b}));
    EXPECT_EQ(DLSList().CurList(), (std::vector<std::string>{a, b, c}));
}

TEST_F(SoundFontListWindow, ExportAndImportLists) {
    frmInstList* w = ShowSoundFontListDialog();
    QListWidget* files = Child<QListWidget>(w, "List1");
    // Export adds ".txt" and writes the dialog's list, confirmed or not.
    ClickRow(files, 1);
    Click(w, "cmdRemove");
    ui.fileAnswers = {dir / "lists/mine", dir / "nowhere/at/all/list.txt"};
    std::filesystem::create_directories(dir / "lists");
    w->OptionsMenu()->findChild<QAction*>("mnuOptions_1")->trigger();
    EXPECT_EQ(ui.fileDialogs.back().title, "Export list");
    EXPECT_EQ(dir.Read("lists/mine.txt"), a + "\r\n" + c + "\r\n");
    // A file that cannot be written: said so, the list as it was.
    w->OptionsMenu()->findChild<QAction*>("mnuOptions_1")->trigger();
    EXPECT_EQ(ui.Texts().back().rfind("Can't write the list to: " + (dir / "nowhere/at/all/list.txt"), 0), 0u);
    EXPECT_EQ(files->count(), 2);

    // Import: a missing file is searched for; cancelling drops its line; no
    // default marks come in.
    dir.Write("lists/in.txt", b + "\r\n  \r\n/gone/Lost.sf2\r\n" + c + "\r\n");
    ui.fileAnswers = {dir / "lists/in", ""};
    w->OptionsMenu()->findChild<QAction*>("mnuOptions_0")->trigger();
    EXPECT_EQ(ui.fileDialogs[ui.fileDialogs.size() - 2].title, "Import DLS list");
    EXPECT_EQ(ui.fileDialogs.back().title, "Search file Lost.sf2");
    EXPECT_EQ(Lines(files), (QStringList{"b.sf2", "Strings"}));
    // A list file that is not there: said so, the list kept.
    ui.fileAnswers = {dir / "lists/none"};
    w->OptionsMenu()->findChild<QAction*>("mnuOptions_0")->trigger();
    EXPECT_EQ(ui.Texts().back(), "Can't open file: " + (dir / "lists/none.txt"));
    EXPECT_EQ(files->count(), 2);
    // Cancel leaves the current list as it was.
    Click(w, "cmdCancel");
    EXPECT_EQ(DLSList().CurList(), (std::vector<std::string>{a, b, c}));
}

// --- The SoundFont error window ------------------------------------------------------------

// Runs the start-up's check with `act` done to the window once it is shown.
SoundFontCheck RunCheck(const std::function<void(frmSF2Error*)>& act) {
    int shown = 0;
    return Startup_CheckDefaultSoundFonts([&] {
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* e = qobject_cast<frmSF2Error*>(w); e != nullptr && e->isVisible()) act(e);
        });
        ++shown;
        EXPECT_LE(shown, 3) << "the window keeps coming back";
        if (shown > 3) return false;
        return RunSoundFontErrorWindow(nullptr);
    });
}

TEST_F(SoundWindows, SoundFontErrorWindowUseTheMidiMapperForThisRun) {
    OpenSynth();
    Global_MidiSetup_OutDevice = DirectXDeviceID;
    midi::LoopbackMidi loop(1, 0);
    midi::ScopedBackend use(loop);
    std::string page;
    ASSERT_TRUE(fs::ReadWholeFile(std::string(MELVORA_SOURCE_DIR) + "/data/help/error-sf2.html", page));
    dir.Write("prog/help/error-sf2.html", page);
    bool pageShown = false;
    const SoundFontCheck r = RunCheck([&](frmSF2Error* e) {
        EXPECT_EQ(e->windowTitle(), "Sound Font files");
        pageShown = e->Browser()->toPlainText().contains("fluid-soundfont-gm");
        Click(e, "Command1");
    });
    EXPECT_EQ(r, SoundFontCheck::Usable);
    EXPECT_TRUE(pageShown);
    EXPECT_EQ(ActiveOutDevice, MidiMapperID);
    EXPECT_EQ(DirectXOutputActive, 0);
    EXPECT_EQ(Global_MidiSetup_OutDevice, DirectXDeviceID);  // the next start tries the synthesizer
}

TEST_F(SoundWindows, SoundFontErrorWindowTheCloseBoxActsAsTheMidiMapper) {
    OpenSynth();
    midi::LoopbackMidi loop(1, 0);
    midi::ScopedBackend use(loop);
    EXPECT_EQ(RunCheck([](frmSF2Error* e) { e->close(); }), SoundFontCheck::Usable);
    EXPECT_EQ(ActiveOutDevice, MidiMapperID);
}

TEST_F(SoundWindows, SoundFontErrorWindowAChosenFileBecomesTheDefaultList) {
    OpenSynth();
    const std::string font = dir.Write("mine/Piano.sf2", Font("Piano", {{"Piano", 0, 0, {SfZone{0}}}}));
    // First a name with no file behind it (the window stays), then the name
    // without its extension with the first filter.
    ui.fileAnswers = {dir / "mine/Nothing", dir / "mine/Piano"};
    const SoundFontCheck r = RunCheck([](frmSF2Error* e) {
        Click(e, "Command2");
        EXPECT_TRUE(e->isVisible());
        Click(e, "Command2");
    });
    EXPECT_EQ(r, SoundFontCheck::Usable);
    EXPECT_EQ(ui.fileDialogs[0].title, "Open File");
    EXPECT_EQ(ui.fileDialogs[0].filters.front().first, "SoundFont Files (*.sf2)");
    EXPECT_EQ(ui.Texts().front(), "Can't open file: " + (dir / "mine/Nothing") + ".sf2");
    EXPECT_EQ(dir.Read("cfg/Melvora/defaultsf2.cfg"), font + "\r\n");
    EXPECT_EQ(ActiveOutDevice, DirectXDeviceID);
    EXPECT_EQ(DLSList().CurList(), std::vector<std::string>{font});
}

TEST_F(SoundWindows, SoundFontErrorWindowDownloadEndsTheProgram) {
    OpenSynth();
    const SoundFontCheck r = RunCheck([](frmSF2Error* e) { Click(e, "Command3"); });
    EXPECT_EQ(r, SoundFontCheck::EndProgram);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                              "This will close Melvora and download a soundfont using\r\nyour default browser. Once the "
                              "download is complete, run\r\nthe downloaded file to install the soundfont."});
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::OK);
    EXPECT_EQ(ui.opened, std::vector<std::string>{kSoundFontDownloadAddress});
}

// --- The metronome dialog ------------------------------------------------------------------

TEST_F(SoundWindows, MetronomeDialogClampsItsRowsAndSetsTheTempo) {
    SongBPM = 120;
    MetronomeNote = 44;
    MetronomeVolume = 70;
    frmMetronomeSetup* w = ShowMetronomeDialog();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Metronome setup");
    auto* tempo = Child<QLineEdit>(w, "Text1_0");
    auto* tempoBar = Child<QScrollBar>(w, "HScroll1_0");
    EXPECT_EQ(tempo->text(), "120");
    EXPECT_EQ(tempoBar->value(), 120);
    EXPECT_EQ(Child<QScrollBar>(w, "HScroll1_1")->value(), 17);
    TypeInto(tempo, "300");
    EXPECT_EQ(tempoBar->value(), 250);
    EXPECT_EQ(tempo->text(), "250");
    // A note below the row's offset leaves its bar; the volume bar writes its box.
    TypeInto(Child<QLineEdit>(w, "Text1_1"), "20");
    EXPECT_EQ(Child<QScrollBar>(w, "HScroll1_1")->value(), 17);
    QScrollBar* volume = Child<QScrollBar>(w, "HScroll1_2");
    QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(volume->width() - 3, volume->height() / 2));
    EXPECT_EQ(Child<QLineEdit>(w, "Text1_2")->text(), "71");
    TypeInto(tempo, "10");
    Click(w, "Command1");
    EXPECT_EQ(SongBPM, 20);
    EXPECT_EQ(MetronomeNote, 44);
    EXPECT_EQ(MetronomeVolume, 71);
}

TEST_F(SoundWindows, MetronomeDialogEnterSetsEscapeCancelsAndTheTestClicks) {
    midi::LoopbackMidi loop(1, 0);
    midi::ScopedBackend use(loop);
    OpenOutputDevice(0, true);
    SongBPM = 100;
    MetronomeNote = 44;
    MetronomeVolume = 50;
    frmMetronomeSetup* w = ShowMetronomeDialog();
    auto* tempo = Child<QLineEdit>(w, "Text1_0");
    TypeInto(tempo, "90");
    QTest::keyClick(tempo, Qt::Key_Escape);
    EXPECT_EQ(SongBPM, 100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    w = ShowMetronomeDialog();
    QPushButton* test = Child<QPushButton>(w, "Command3");
    TypeInto(Child<QLineEdit>(w, "Text1_0"), "250");
    loop.ClearSent();
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(test->text(), "Stop");
    // The first click at once: note 44 on the drum channel at velocity 64.
    ASSERT_FALSE(loop.Sent().empty());
    EXPECT_EQ(loop.Sent()[0].message, 0x99u + 44u * 256u + 64u * 65536u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->TestClicks() >= 3; }, 5000));
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(test->text(), "Test Metronome");
    TypeInto(Child<QLineEdit>(w, "Text1_0"), "140");
    QTest::keyClick(Child<QLineEdit>(w, "Text1_0"), Qt::Key_Return);
    EXPECT_EQ(SongBPM, 140);
}

// --- The output device dialog --------------------------------------------------------------

struct DeviceWindow : SoundWindows {
    midi::LoopbackMidi loop{2, 1};
    midi::ScopedBackend use{loop};
    void SetUp() override {
        SoundWindows::SetUp();
        ActiveOutDevice = 0;
        Global_MidiSetup_OutDevice = 0;
        Global_BASSBufferSize = 100;
        Global_MidiSetup_InDevice = -1;
        OpenOutputDevice(0, true);
    }
};

TEST_F(DeviceWindow, ListsTheDevicesAndAnotherDeviceWaitsForTheNextStart) {
    frmSetUpMidiDevice* w = ShowOutputDeviceDialog();
    EXPECT_EQ(w->windowTitle(), "Output device setup");
    QListWidget* outs = Child<QListWidget>(w, "List1");
    ASSERT_EQ(outs->count(), MidiOutLast + 1);
    EXPECT_EQ(outs->currentRow(), 1);  // the mapper, then device 0
    EXPECT_FALSE(Child<QScrollBar>(w, "HScroll1")->isEnabled());
    // Choosing the synthesizer starts it for the dialog and enables the slider.
    ClickRow(outs, MidiOutLast);
    EXPECT_TRUE(SynthRunning);
    EXPECT_TRUE(Child<QScrollBar>(w, "HScroll1")->isEnabled());
    Click(w, "Command2");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Changes will be applied next time you start Melvora"});
    EXPECT_EQ(Global_MidiSetup_OutDevice, DirectXDeviceID);
    EXPECT_EQ(ActiveOutDevice, 0);
    EXPECT_EQ(DirectXOutputActive, 0);  // the device of this run is open again
    EXPECT_NE(MidiOutHandle, 0u);
    EXPECT_TRUE(SynthRunning);  // started for the dialog, not the output
    EXPECT_EQ(Global_MidiSetup_InDevice, -1);
}

TEST_F(DeviceWindow, TheOutputTestPlaysTheChordOnAMidiDeviceAndTheSoundOnTheSynthesizer) {
    frmSetUpMidiDevice* w = ShowOutputDeviceDialog();
    QPushButton* test = Child<QPushButton>(w, "Command4");
    loop.ClearSent();
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(test->text(), "Stop");
    // The first note of the chord at once on output 0, the next 300 ms later.
    ASSERT_FALSE(loop.Sent().empty());
    EXPECT_EQ(loop.Sent()[0].message, 0x90u + 60u * 256u + 127u * 65536u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return loop.Sent().size() >= 3; }, 5000));
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(test->text(), "Test");
    // The chord's second note follows as a QChord arpeggio does: the first ends, the second starts.
    const auto sent = loop.Sent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[1].message & 0xFFFFu, 0x80u + 60u * 256u);
    EXPECT_EQ(sent[2].message, 0x90u + 64u * 256u + 127u * 65536u);
    // Stopped: every note started has ended.
    int sounding = 0;
    for (const auto& m : sent) sounding += (m.message & 0xF0u) == 0x90u ? 1 : (m.message & 0xF0u) == 0x80u ? -1 : 0;
    EXPECT_EQ(sounding, 0);

    // With the synthesizer the test sound of the config folder plays to its end.
    dir.Write("cfg/Melvora/dxtest.ogg", ShortWav(2205));
    ClickRow(Child<QListWidget>(w, "List1"), MidiOutLast);
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_NE(w->TestStream(), 0u);
    EXPECT_EQ(test->text(), "Stop");
    EXPECT_TRUE(QTest::qWaitFor([&] { return test->text() == "Test"; }, 5000));
    EXPECT_EQ(w->TestStream(), 0u);
}

TEST_F(DeviceWindow, OkNeedsAnOutputAndCancelRestoresTheBuffer) {
    ActiveOutDevice = 7;  // not in the list: nothing selected
    frmSetUpMidiDevice* w = ShowOutputDeviceDialog();
    Click(w, "Command2");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please select an Output device"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_TRUE(w->isVisible());
    QListWidget* outs = Child<QListWidget>(w, "List1");
    ClickRow(outs, MidiOutLast);
    QScrollBar* slider = Child<QScrollBar>(w, "HScroll1");
    slider->setValue(slider->minimum() + 40);
    EXPECT_EQ(Child<QLabel>(w, "Label8")->text(), QString::number(slider->value()) + " ms");
    EXPECT_EQ(Global_BASSBufferSize, slider->value());
    EXPECT_EQ(AudioLib::GetConfig(AudioLib::kConfigBuffer), static_cast<std::uint32_t>(slider->value()));
    QTest::keyClick(slider, Qt::Key_Escape);
    EXPECT_EQ(Global_BASSBufferSize, 100);
    // The engine runs with the restored length again.
    EXPECT_EQ(AudioLib::GetConfig(AudioLib::kConfigBuffer), 100u);
    EXPECT_FALSE(w->isVisible());
}

// Without a MIDI-in device its list frames none as Tab passes it, and "Ok"
// takes none (the first used to be taken as the list took the focus).
TEST_F(DeviceWindow, TheMidiInListTakesNoDeviceItDoesNotDrawChosen) {
    frmSetUpMidiDevice* w = ShowOutputDeviceDialog();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QListWidget* ins = Child<QListWidget>(w, "List2");
    ASSERT_GE(ins->count(), 1);
    ASSERT_TRUE(TabTo(ins));
    EXPECT_EQ(RowsDrawnChosen(ins), std::vector<int>{});
    Click(w, "Command2");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Global_MidiSetup_InDevice, -1);
}

// No buffer shorter than the device keeps up with (plus 10 ms) can be chosen: a
// stored shorter one is shown, and kept, as that minimum.
TEST_F(DeviceWindow, TheSynthesizersBufferStartsAtTheDevicesMinimumPlusTen) {
    Global_BASSBufferSize = 1;
    frmSetUpMidiDevice* w = ShowOutputDeviceDialog();
    ClickRow(Child<QListWidget>(w, "List1"), MidiOutLast);
    AudioLib::Info info;
    ASSERT_TRUE(AudioLib::GetInfo(info));
    QScrollBar* slider = Child<QScrollBar>(w, "HScroll1");
    EXPECT_EQ(slider->minimum(), info.MinBuffer + 10);
    EXPECT_EQ(slider->value(), info.MinBuffer + 10);
    EXPECT_EQ(slider->maximum(), 300);
    EXPECT_EQ(Child<QLabel>(w, "Label8")->text(), QString::number(info.MinBuffer + 10) + " ms");
    Click(w, "Command2");
    EXPECT_EQ(Global_BASSBufferSize, info.MinBuffer + 10);
}

TEST_F(DeviceWindow, MidiInTestShowsTheNoteAndTheKeyboardInputGoesOnAfterwards) {
    // The input poller has the MIDI keyboard open.
    Global_MidiSetup_InDevice = 0;
    ASSERT_EQ(MidiIn_Open(0), "");
    MidiInOpenedByInput = true;
    frmSetUpMidiDevice* w = ShowOutputDeviceDialog();
    QListWidget* ins = Child<QListWidget>(w, "List2");
    EXPECT_EQ(ins->currentRow(), 0);
    Click(w, "Command1");
    ASSERT_TRUE(loop.Feed(0, {0x90, 60, 100}));
    QLabel* label = Child<QLabel>(w, "Label2");
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->isVisible(); }, 5000));
    EXPECT_EQ(label->text(), "Note on message received");
    EXPECT_FALSE(MidiInIsOpen);  // the first change ends the test
    Click(w, "Command3");
    // Closing the dialog does not leave the MIDI keyboard dead for the rest of the run.
    EXPECT_TRUE(MidiInIsOpen);
    EXPECT_TRUE(MidiInOpenedByInput);
    ASSERT_TRUE(loop.Feed(0, {0x90, 64, 90}));
    EXPECT_EQ(MidiInKeyState[64].load(), 1);
    MidiInOpenedByInput = false;
}

TEST_F(DeviceWindow, AMidiInDeviceThatFailsToOpenIsReported) {
    frmSetUpMidiDevice* w = ShowOutputDeviceDialog();
    ClickRow(Child<QListWidget>(w, "List2"), 0);
    loop.FailOpens(midi::OpenError::Allocated);
    Click(w, "Command1");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("Error initializing Midi In device\r\n", 0), 0u);
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    loop.FailOpens(midi::OpenError::None);
}

}  // namespace
}  // namespace mvr::test
