// The keyboard window, the QChord dialog and the piano layout window,
// offscreen, driven with clicks and keys: key functions and their editors,
// the layout buttons, channel templates, the style panels and their preview,
// practice, hot keys; the dialogs' messages, tests and limits.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include <QImage>

#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/FingerpickCatalogue.h"
#include "input/InputHandler.h"
#include "input/KeyAccessTable.h"
#include "input/KeyMap.h"
#include "input/KeyboardLayouts.h"
#include "input/KeyboardSetupLogic.h"
#include "input/NotesStuff.h"
#include "ui/input/SharedPopupMenus.h"
#include "ui/support/frmContainer.h"
#include "ui/keyboard/frmKeyboardSetup.h"
#include "ui/input/frmPianoLayout.h"
#include "ui/input/frmQChordConfig.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/ViewInterfaces.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/GCM_Midi.h"
#include "output/PartPlayers.h"
#include "output/midiapi.h"
#include "platform/files/PathUtil.h"
#include "platform/midi/LoopbackMidi.h"
#include "program/ChannelTemplate.h"
#include "program/HotKeyRunner.h"
#include "program/KeyboardSetupCommands.h"
#include "ui/program/WindowRoutines.h"
#include "support/CurrentChannelPanel.h"
#include "support/LoopbackSent.h"
#include "support/RecordingUi.h"
#include "support/SoundOutputState.h"
#include "support/TempDir.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "transport/TransportCommands.h"
#include "ui/controls/wbButton.h"

using namespace mvr;

namespace {

// Key numbers index KeyAssign, KeyNotes and the other key tables, while Label2, Label4 and Shape2
// take label numbers. The two numberings differ: Q is key 16 but label 25, and LabelTag(25) gives
// "16".
constexpr int kKeyQ = 16;        // label 25
constexpr int kKeyW = 17;        // label 26
constexpr int kKeyA = 30;        // label 35
// The channel's ID is not its slot: SetUp adds ID 7 at slot 0, so the tests pass 7 to the window
// and read the record back through ChannelTable[0].
constexpr std::int32_t kChannelID = 7;

// A part that plays `plays` ticks and logs its calls.
struct LoggedPart final : MCPartPlayer {
    void SetMuteStatus(std::int16_t) override {}
    // The log belongs to the test and the destructor still writes to it, so a part has to be
    // released before the test's vector goes out of scope.
    std::vector<std::string>& log;
    int id;
    int plays;
    LoggedPart(std::vector<std::string>& l, int i, int p) : log(l), id(i), plays(p) {}
    // Logging the release lets a test check when the owner drops a part, not just that it was
    // muted.
    ~LoggedPart() override { log.push_back(std::to_string(id) + " released"); }
    void SetStyle(std::int32_t s) override { log.push_back(std::to_string(id) + " style " + std::to_string(s)); }
    void SetClassParams(double, double, std::int32_t slot, bool) override {
        log.push_back(std::to_string(id) + " slot " + std::to_string(slot));
    }
    void LoadData(const std::array<std::uint8_t, 201>&) override {}
    // Counts down before comparing, so with plays = 3 the first two calls return true (2 and 1
    // left) and the third returns false.
    bool Play(double) override { return --plays > 0; }
    void MuteActiveNotes() override { log.push_back(std::to_string(id) + " mute"); }
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& l) override { return l; }
};

// Shared fixture: a temp folder in place of the user's folders, a loopback MIDI device in place of
// a real one, one channel and a visible keyboard window. Most of the program state it touches is
// global, so SetUp resets it before a test and TearDown clears it again after.
class KeyboardWindows : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths().Clear();
        // The paths file sends the config, temp, pattern and template folders into the temp
        // directory, so nothing a test saves lands elsewhere. The file itself lies there too and
        // is counted when a test counts files.
        AppPaths().LoadPaths(dir.Write("paths.cfg", "config=" + (dir / "config") + "\ntemp=" + (dir / "temp") +
                                                        "\npatterns=" + (dir / "patterns") +
                                                        "\ntemplates=" + (dir / "templates") + "\n"),
                             true);
        std::filesystem::create_directories(dir / "config/keyboard");
        std::filesystem::create_directories(dir / "templates/channels");
        // From here to FingerpickLast the globals of the previous test are wiped. The name, chord
        // and tuning tables are filled before the window is built, since its labels show names
        // taken from them.
        test::ResetSoundOutputState();
        InitNoteNames();
        InitGuitarTuning();
        InitGuitarOpenStrings();
        InitChordTypes();
        ResetKeyMap();
        ResetKeyboardLayouts();
        ResetInput();
        ResetRunServices();
        ResetRecorders();
        // Loading a layout transposes its notes by this tuning, so it has to start at 0 for stored
        // and shown notes to agree.
        KeyboardTuning = 0;
        Global_Notation = 0;
        // At 120 BPM a beat lasts 500 ms; the QChord dialog's tests count their ticks on that.
        SongBPM = 120;
        // C major: the chord menu builds its first seven entries from the song key.
        MCSong.KeyNote = 0;
        MCSong.KeyMode = 0;
        FingerpickPatterns.clear();
        FingerpickLast = -1;
        // The loopback backend has to be in place before OpenOutputDevice, or device 0 would be
        // opened on whatever backend was active before.
        loop_ = std::make_unique<midi::LoopbackMidi>(1, 0);
        use_ = std::make_unique<midi::ScopedBackend>(*loop_);
        OpenOutputDevice(0, true);
        // A failed assertion here ends SetUp and the test body is not run, but TearDown still is,
        // with the window pointer still empty.
        ASSERT_NE(MidiOutHandle, 0u);
        RegisterMainWindow(&main_, &main_, &hotKeyTimer_);
        // A hundred seconds, so that a hot-key timer started by a key release is still pending
        // when the test looks at it and does not fire in the middle of a check.
        hotKeyTimer_.setInterval(100000);
        ASSERT_EQ(AddChannel(kChannelID, false, 0, true, "Lead"), 0);
        // Output 3 becomes the low digit of the status byte: this channel's note-ons begin with 93
        // and its note-offs with 83.
        ChannelTable[0].OutputIndex = 3;
        ChannelTable[0].Intensity = 100;
        panel_.CurrentChannelID = kChannelID;
        window = std::make_unique<frmKeyboardSetup>();
        window->show();
        // Whatever was sent while the device, the channel and the window were set up is dropped,
        // so the first TakeSent of a test returns only that test's messages.
        loop_->ClearSent();
    }
    void TearDown() override {
        // The window goes first, while the recorders, services and MIDI device it may still use
        // exist.
        window.reset();
        // The dialogs have main_ as parent but are windows of their own, so they show up among the
        // top-level widgets. One that a test left open is deleted here, before the output device
        // is closed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmPianoLayout*>(w) || qobject_cast<frmQChordConfig*>(w)) delete w;
        ResetRecorders();
        ResetRunServices();
        ResetInput();
        // main_ and hotKeyTimer_ are members of the fixture and die with it, so the global
        // registration must not keep pointing at them.
        RegisterMainWindow(nullptr, nullptr, nullptr);
        // The device is closed while its backend is still installed; only then is the backend
        // taken away.
        CloseOutputDevice(true);
        use_.reset();
        ResetGCMMidi();
        ResetGlobalChannels();
        ResetModelServices();
        ResetPartPlayers();
        ResetKeyMap();
        ResetKeyboardLayouts();
        AppPaths().Clear();
        SongBPM = 80;
    }

    // Chooses a menu item by clicking it.
    static void Choose(QMenu* menu, QAction* item) {
        // The popup becomes visible only once events are processed. An ASSERT in a helper leaves
        // just the helper, so after a timeout the calling test goes on and its own checks fail as
        // well.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        // The click goes to the place the menu has laid the item out at, which is meaningful only
        // for a menu that is already shown.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    std::vector<std::string> TakeSent() { return test::TakeSentMessages(*loop_); }
    std::vector<std::string> TakeNotes() { return test::TakeSentNotes(*loop_); }
    template <typename T>
    static T* Find(QWidget* in, const char* name) {
        // Child widgets are found by type and object name together, so renaming a control or
        // changing its class breaks the lookup. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value; null is then still returned.
        T* w = in->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QColor TextColour(QLabel* l) { return l->palette().color(QPalette::WindowText); }
    static QPoint Mid(QWidget* w) { return w->rect().center(); }
    template <typename T>
    static T* OpenWindow() {
        T* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) found = t;
        return found;
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives everything
    // that might write into it.
    test::TempDir dir;
    // Takes the place of the message boxes and prompts: tests queue replies in answers and
    // textAnswers, and read what was shown from messages and inputs.
    test::RecordingUi ui;
    QWidget main_;
    QTimer hotKeyTimer_;
    // Says which channel is current. Tests change CurrentChannelID directly, and Const_NoValue
    // means that there is none.
    test::CurrentChannelPanel panel_;
    std::unique_ptr<frmKeyboardSetup> window;
    std::unique_ptr<midi::LoopbackMidi> loop_;
    // Declared after loop_ and so destroyed before it: the scope that installs the backend must
    // not outlive the backend it refers to.
    std::unique_ptr<midi::ScopedBackend> use_;
};

// ---- the keys and their functions ---------------------------------------------------------------

TEST_F(KeyboardWindows, AFreeKeySetToNotePlaysC4AtFullVelocityInDarkGreen) {
    QLabel* name = window->Label2(25);
    QLabel* plays = window->Label4(25);
    ASSERT_EQ(name->text(), QStringLiteral("Q"));
    // Grey marks a key without a function; once a function is assigned the name turns black.
    EXPECT_EQ(TextColour(name), QColor(128, 128, 128));
    EXPECT_TRUE(plays->isHidden());
    // On a key without a function a double click opens the function menu. On a key that has one it
    // opens the editor of that function, as later tests show.
    QTest::mouseDClick(name, Qt::LeftButton, {}, Mid(name));
    FunctionSelectMenu& menu = FunctionSelectMenu::Instance();
    Choose(menu.Menu(), menu.Item(kFunctionNote));
    // Assigned is a flag with -1 for yes and 0 for no, not a count or an index.
    EXPECT_EQ(KeyAssign[kKeyQ].Assigned, -1);
    EXPECT_EQ(KeyAssign[kKeyQ].Type, KeyType_Note);
    // Note numbers are shown with the octave number / 12 - 1, so 60 gives 5 - 1 = 4 and reads C4.
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 60);
    EXPECT_EQ(KeyNotes[kKeyQ].Velocity, 127);
    EXPECT_TRUE(LayoutModified);
    EXPECT_FALSE(plays->isHidden());
    EXPECT_EQ(plays->text(), QStringLiteral("C4"));
    EXPECT_EQ(TextColour(plays), QColor(0, 64, 0));
    EXPECT_EQ(TextColour(name), QColor(0, 0, 0));
    EXPECT_EQ(window->SelectedKeyN, kKeyQ);
}

// "None" clears only the Assigned flag. The note data survives, yet it does not come back:
// choosing "Note" again writes the defaults 60 and 127 over the old 72 and 50.
TEST_F(KeyboardWindows, NoneHidesTheKeysTextAndKeepsItsData) {
    KeyAssign[kKeyQ] = {-1, kKeyQ, KeyType_Note};
    KeyNotes[kKeyQ] = {72, 50, 0.0};
    // The tables were written directly, so the labels know nothing of it until the layout is drawn
    // again.
    window->UpdateLayout();
    QLabel* plays = window->Label4(25);
    EXPECT_EQ(plays->text(), QStringLiteral("C5"));
    // A right click on either label opens the function popup.
    QTest::mouseClick(plays, Qt::RightButton, {}, Mid(plays));
    EXPECT_EQ(window->LastMouseButton, 2);
    FunctionSelectMenu& menu = FunctionSelectMenu::Instance();
    Choose(menu.Menu(), menu.Item(kFunctionNone));
    EXPECT_EQ(KeyAssign[kKeyQ].Assigned, 0);
    // Still the old note, although the key now plays nothing and its text is hidden.
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 72);
    EXPECT_TRUE(plays->isHidden());
    EXPECT_EQ(TextColour(window->Label2(25)), QColor(128, 128, 128));
    QTest::mouseClick(window->Label2(25), Qt::RightButton, {}, Mid(window->Label2(25)));
    Choose(menu.Menu(), menu.Item(kFunctionNote));
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 60);
    EXPECT_EQ(KeyNotes[kKeyQ].Velocity, 127);
    // A left click only takes the focus.
    QTest::mouseClick(window->Label2(26), Qt::LeftButton, {}, Mid(window->Label2(26)));
    EXPECT_EQ(window->LastMouseButton, 1);
    EXPECT_FALSE(menu.Menu()->isVisible());
}

TEST_F(KeyboardWindows, TheHiddenLabelIsDrawnButCannotBeClicked) {
    // Key 500 belongs to label 0, the one label that stays hidden. Its text is still kept up to
    // date: 64 is 5 * 12 + 4 and so reads E4.
    KeyAssign[500] = {-1, 500, KeyType_Note};
    KeyNotes[500].Note = 64;
    window->UpdateLayout();
    EXPECT_TRUE(window->Label2(0)->isHidden());
    EXPECT_TRUE(window->Label4(0)->isHidden());
    EXPECT_EQ(window->Label4(0)->text(), QStringLiteral("E4"));
    // Every other label stands inside the keyboard picture, visible.
    for (const KeyLabelDef& d : KeyLabelDefs()) {
        if (d.Index == 0) continue;
        EXPECT_FALSE(window->Label2(d.Index)->isHidden()) << d.Index;
        EXPECT_TRUE(window->Picture3()->rect().contains(window->Label2(d.Index)->geometry())) << d.Index;
    }
    // The poller finds the keys by the labels' captions and tags.
    EXPECT_EQ(window->LabelTag(25), "16");
    // A label may have an empty caption, so a reader of the captions has to cope with one.
    EXPECT_EQ(window->LabelCaption(13), "");
    window->ShowKeyMark(25);
    EXPECT_FALSE(window->Shape2(25)->isHidden());
    // The mark is a red outline round the key's two labels, open inside.
    {
        QFrame* mark = window->Shape2(25);
        const QImage shot = mark->grab().toImage();
        const QRect r = mark->rect();
        // Loose limits instead of an exact colour, so that smoothing of the line does not matter;
        // grey or white fails on the green and blue parts.
        const auto red = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return c.red() > 180 && c.green() < 80 && c.blue() < 80;
        };
        // The samples lie one pixel inside each edge, at 1 and at width - 2 or height - 2, half
        // way along each side. The centre must not be red, or the mark would cover the key's text.
        EXPECT_TRUE(red(r.center().x(), 1));
        EXPECT_TRUE(red(1, r.center().y()));
        EXPECT_TRUE(red(r.width() - 2, r.center().y()));
        EXPECT_TRUE(red(r.center().x(), r.height() - 2));
        EXPECT_FALSE(red(r.center().x(), r.center().y()));
    }
    window->HideKeyMark(25);
    EXPECT_TRUE(window->Shape2(25)->isHidden());
}

// The keyboard picture has a cap under every key's labels, where the labels
// stand: its face in the middle, its antialiased outline on its two edges (half
// outline, half face), whichever cap it is.
TEST_F(KeyboardWindows, EveryLabelStandsOnItsCapOfTheKeyboardPicture) {
    auto* image = window->findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(image, nullptr);
    // The picture is read from the pixmap itself, not from a grab of the window, so the labels
    // standing on it do not cover the cap in the middle.
    const QImage picture = image->pixmap().toImage();
    const QColor face(236, 236, 240);
    for (const KeyLabelDef& d : KeyLabelDefs()) {
        // The hidden label's key has no cap in the picture.
        if (d.KeyN == kHiddenLabelKey) continue;
        // A label starts three pixels to the right of its cap's left edge.
        const int left = d.Left - 3;
        // Rows are 31 pixels apart and the integer division rounds a label's top down to its row.
        // A Top of 40 gives 36 / 31 = 1, so the cap starts at 3 + 31 = 34; Tops from 4 to 34 all
        // give 3.
        const int top = 3 + (d.Top - 4) / 31 * 31;
        // An ordinary cap is 31 - 2 = 29 pixels wide. Key 57 spans six places, 6 * 31 - 2 = 184.
        const int width = (d.KeyN == 57 ? 6 * 31 : 31) - 2;
        const int middle = top + 14;
        EXPECT_EQ(picture.pixelColor(left + width / 2, middle), face) << d.Caption;
        for (const int edge : {left, left + width - 1}) {
            // A half-covered outline pixel lies between the dark line and the face's red of 236.
            // The range 150 to 210 rejects a missing outline as well as one that falls fully on
            // the pixel.
            const int red = picture.pixelColor(edge, middle).red();
            EXPECT_GT(red, 150) << d.Caption << " at " << edge;
            EXPECT_LT(red, 210) << d.Caption << " at " << edge;
        }
    }
}

TEST_F(KeyboardWindows, AVariableOctaveNoteKeyOpensThePianoLayoutOnItsNote) {
    KeyAssign[kKeyQ] = {-1, kKeyQ, KeyType_Note};
    // Stored notes of a variable-octave key lie 80 above the note shown in the piano window: 140
    // selects 60 there, and choosing 50 stores 130.
    KeyNotes[kKeyQ] = {140, 90, 0.0};
    window->UpdateLayout();
    QTest::mouseDClick(window->Label2(25), Qt::LeftButton, {}, Mid(window->Label2(25)));
    frmPianoLayout* piano = window->PianoLayoutObj();
    ASSERT_NE(piano, nullptr);
    EXPECT_TRUE(piano->isVisible());
    EXPECT_EQ(piano->windowTitle(), QStringLiteral("Piano layout"));
    // The editor blocks the program by disabling the main window, so each way of closing it has to
    // enable that window again.
    EXPECT_FALSE(main_.isEnabled());
    EXPECT_TRUE(piano->Check1()->isChecked());
    EXPECT_TRUE(piano->Check1()->isVisibleTo(piano));
    EXPECT_EQ(piano->Logic().SelectedNotes(), std::vector<std::int32_t>{60});
    EXPECT_EQ(piano->GetVolume(), 90);
    // The channel's slot, not its ID: channel 7 sits in slot 0.
    EXPECT_EQ(piano->TestOutputChannel, 0);
    // D in the "+0" octave, a softer velocity, "Ok".
    QTest::mouseClick(piano->Key(26), Qt::LeftButton, {}, Mid(piano->Key(26)));
    EXPECT_EQ(piano->Logic().SelectedNotes(), std::vector<std::int32_t>{50});
    Find<QLineEdit>(piano, "Text1")->clear();
    QTest::keyClicks(Find<QLineEdit>(piano, "Text1"), "64");
    QTest::mouseClick(Find<QPushButton>(piano, "cmdOK"), Qt::LeftButton);
    EXPECT_TRUE(main_.isEnabled());
    // 50 + 80 = 130: the tick at "Variable Octave" is stored in the note number itself.
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 130);
    EXPECT_EQ(KeyNotes[kKeyQ].Velocity, 64);
    EXPECT_EQ(window->Label4(25)->text().toStdString(), NoteName(130, true));
    // A closed editor is deleted later, from the event loop, so the pointer turns null only after
    // events have run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->PianoLayoutObj() == nullptr; }, 2000));
}

TEST_F(KeyboardWindows, CancellingAnEditorChangesNothing) {
    KeyAssign[kKeyQ] = {-1, kKeyQ, KeyType_Note};
    KeyNotes[kKeyQ] = {60, 100, 0.0};
    window->UpdateLayout();
    // Cleared by hand so that the last check proves the cancelled editor did not set it.
    LayoutModified = false;
    QTest::mouseDClick(window->Label2(25), Qt::LeftButton, {}, Mid(window->Label2(25)));
    frmPianoLayout* piano = window->PianoLayoutObj();
    ASSERT_NE(piano, nullptr);
    // 60 is an ordinary note, so the editor must not open with "Variable Octave" ticked.
    EXPECT_TRUE(piano->Check1()->isHidden() || !piano->Check1()->isChecked());
    // Another note, 24 + 40 = 64, is picked first; without it the test could not tell a cancel
    // from an "Ok" that stored the same note.
    QTest::mouseClick(piano->Key(40), Qt::LeftButton, {}, Mid(piano->Key(40)));
    QTest::keyClick(piano, Qt::Key_Escape);
    EXPECT_TRUE(main_.isEnabled());
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 60);
    EXPECT_FALSE(LayoutModified);
}

TEST_F(KeyboardWindows, AQChordKeyOpensTheQChordDialog) {
    KeyAssign[kKeyA] = {-1, kKeyA, KeyType_QChord};
    // Choosing the function fills in a default chord, C major, which the label then shows.
    ChooseKeyFunction(kKeyA, kFunctionQChord);
    window->UpdateLayout();
    EXPECT_EQ(window->Label4(35)->text(), QStringLiteral("C"));
    EXPECT_EQ(TextColour(window->Label4(35)), QColor(0, 0, 255));
    QTest::mouseDClick(window->Label4(35), Qt::LeftButton, {}, Mid(window->Label4(35)));
    frmQChordConfig* dialog = window->QChordConfigObj();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(main_.isEnabled());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("QChord Config"));
    auto* octave = Find<QComboBox>(dialog, "Combo1");
    EXPECT_EQ(octave->currentText(), QStringLiteral("Use Active Octave"));
    EXPECT_EQ(Find<QLineEdit>(dialog, "Text3")->text(), QStringLiteral("C"));
    auto* types = Find<QListWidget>(dialog, "List2");
    // Lists take mouse events on their viewport, so the click is sent there, at the place of the
    // second entry.
    QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(types->item(1)).center());
    EXPECT_EQ(Find<QLineEdit>(dialog, "Text3")->text(), QStringLiteral("Cm"));
    // Return in the dialog does what its "Ok" button does.
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(main_.isEnabled());
    EXPECT_EQ(KeyQChords[kKeyA].ChordType, 1);
    // Notes are kept as semitones above the root; the second one falls from the major third, 4, to
    // the minor third, 3.
    EXPECT_EQ(KeyQChords[kKeyA].Notes[1], 3);
    EXPECT_EQ(window->Label4(35)->text(), QStringLiteral("Cm"));
}

TEST_F(KeyboardWindows, AStyleKeyOffersTheChordsOfTheSongKey) {
    ChooseKeyFunction(kKeyW, kFunctionStyle);
    window->UpdateLayout();
    EXPECT_EQ(window->Label4(26)->text(), QStringLiteral("C"));
    EXPECT_EQ(TextColour(window->Label4(26)), QColor(192, 64, 0));
    // Reads the menu's first seven entries anew at each call, since they are rewritten whenever
    // the menu opens.
    const auto captions = [] {
        std::vector<std::string> out;
        for (int i = 0; i < 7; ++i) out.push_back(ChordSelectionMenu::Instance().Item(i)->text().toStdString());
        return out;
    };
    ChordSelectionMenu& menu = ChordSelectionMenu::Instance();
    QTest::mouseDClick(window->Label2(26), Qt::LeftButton, {}, Mid(window->Label2(26)));
    // All seven triads are plain major or minor; the seventh degree is offered as Bm.
    EXPECT_EQ(captions(), (std::vector<std::string>{"C", "Dm", "Em", "F", "G", "Am", "Bm"}));
    Choose(menu.Menu(), menu.Item(5));
    // The chord's root is counted in semitones from C, so A is 9; type 1 is minor.
    EXPECT_EQ(KeyStyles[kKeyW].ChordNote, 9);
    EXPECT_EQ(KeyStyles[kKeyW].ChordType, 1);
    EXPECT_EQ(window->Label4(26)->text(), QStringLiteral("Am"));

    // Root 9 with mode 1 is A minor. The list starts from the new tonic, though the key itself
    // still holds Am.
    MCSong.KeyNote = 9;
    MCSong.KeyMode = 1;
    QTest::mouseDClick(window->Label2(26), Qt::LeftButton, {}, Mid(window->Label2(26)));
    EXPECT_EQ(captions(), (std::vector<std::string>{"Am", "Bm", "C", "Dm", "Em", "F", "G"}));
    // A chord-type submenu: D of "Minor Seventh".
    QMenu* m7 = menu.TypeMenu(4);
    EXPECT_EQ(m7->title(), QStringLiteral("Minor Seventh"));
    // The submenu lists the twelve roots in semitone order from C, so index 2 is D. Triggering the
    // action directly spares the test from opening the submenu with the mouse.
    m7->actions()[2]->trigger();
    EXPECT_EQ(window->Label4(26)->text(), QStringLiteral("Dm7"));
    MCSong.KeyNote = 0;
    MCSong.KeyMode = 0;
    QTest::mouseDClick(window->Label2(26), Qt::LeftButton, {}, Mid(window->Label2(26)));
    EXPECT_EQ(captions(), (std::vector<std::string>{"C", "Dm", "Em", "F", "G", "Am", "Bm"}));
    menu.Menu()->close();  // no choice: nothing changes
    EXPECT_EQ(window->Label4(26)->text(), QStringLiteral("Dm7"));
}

// The chord menu's roots are named in the notation of the moment: in every
// submenu, whether it had opened before the notation changed or opens after.
TEST_F(KeyboardWindows, TheChordMenusRootsFollowTheNotation) {
    ChordSelectionMenu& menu = ChordSelectionMenu::Instance();
    (void)menu.TypeMenu(0);  // one submenu made before the change
    // The notation is switched and then switched back, so submenus that already exist have to be
    // renamed both times; the loop also leaves the global at 0.
    for (const std::int32_t notation : {1, 0}) {
        Global_Notation = notation;
        menu.SetRootCaptions();
        for (std::int32_t type = 0; type < 12; ++type) {
            const QList<QAction*> roots = menu.TypeMenu(type)->actions();
            // ASSERT rather than EXPECT, because the loop below indexes all twelve entries.
            ASSERT_EQ(roots.size(), 12) << type;
            for (std::size_t r = 0; r < 12; ++r)
                EXPECT_EQ(roots[static_cast<qsizetype>(r)]->text().toStdString(),
                          NoteNameTable[static_cast<std::size_t>(CurrentNotation())][r])
                    << notation << " " << type << " " << r;
        }
    }
}

// ---- layouts and templates ----------------------------------------------------------------------

TEST_F(KeyboardWindows, SaveWritesTheLayoutButKeepsTheChannelsLayout) {
    QComboBox* combo = window->Combo1();
    auto* save = Find<controls::wbButton>(window.get(), "wbButton2");
    // A name of blanks alone is trimmed to nothing: the click neither writes a file nor shows a
    // message.
    combo->setEditText(QStringLiteral("    "));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir / "config/keyboard"));

    CurSettingsFile = "default";
    ChooseKeyFunction(kKeyQ, kFunctionNote);
    // The blanks round the name are cut off before it becomes the file name, and the box then
    // shows the trimmed name.
    combo->setEditText(QStringLiteral("  Mine "));
    QTest::mouseClick(save, Qt::LeftButton);
    // A layout file has a fixed size, whatever the number of keys assigned.
    EXPECT_EQ(dir.Read("config/keyboard/Mine.dat").size(), static_cast<std::size_t>(kLayoutFileBytes));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Mine"));
    // Saving writes a copy only. The layout in use keeps its old name and still counts as
    // modified.
    EXPECT_EQ(CurSettingsFile, "default");
    EXPECT_TRUE(LayoutModified);

    // Delete asks, then lists the layouts again.
    ui.answers = {ui::Answer::Yes};
    // Typed in lower case on purpose: "mine" still finds and deletes Mine.dat.
    combo->setEditText(QStringLiteral("mine"));
    QTest::mouseClick(Find<controls::wbButton>(window.get(), "wbButton3"), Qt::LeftButton);
    EXPECT_FALSE(std::filesystem::exists(dir / "config/keyboard/Mine.dat"));
    EXPECT_EQ(combo->count(), 0);

    // Load: the layout of that name, transposed to the tuning.
    ResetKeyMap();
    KeyAssign[kKeyQ] = {-1, kKeyQ, KeyType_Note};
    KeyNotes[kKeyQ].Note = 48;
    SaveLayoutFile(LayoutFilePath("Low"), true);
    // The key map is emptied after the file is written, so the note checked below can only have
    // come from loading it.
    ResetKeyMap();
    KeyboardTuning = 3;
    LayoutModified = false;
    combo->setEditText(QStringLiteral("Low"));
    QTest::mouseClick(Find<controls::wbButton>(window.get(), "wbButton1"), Qt::LeftButton);
    // 48 stored plus a tuning of 3 gives 51, which is 4 * 12 + 3 and reads D#3.
    EXPECT_EQ(KeyNotes[kKeyQ].Note, 51);
    EXPECT_EQ(CurSettingsFile, "Low");
    EXPECT_EQ(window->Label4(25)->text(), QStringLiteral("D#3"));
}

// The exact text expected of a saved template: 23 lines, plus whatever `extra` adds at the end.
// String5 is spelled with the single byte E9 because the file uses a one-byte character set, while
// the program holds the same letter as the two UTF-8 bytes C3 A9.
std::string TemplateOf(const std::string& style, const std::string& extra) {
    return "[Template Info]\r\n"
           "\tInfofile = \"info.html\"\r\n"
           "\trepstring_find  = \"\"\r\n"
           "\trepstring_replace  = \"\"\r\n"
           "[Channel parameters]\r\n"
           "\tKeyboardSetupFile = \"My Keys\"\r\n"
           "\tBasicTemplate = false\r\n"
           "\tPan = 40\r\n"
           "\tVol = 100\r\n"
           "\tPatchByte0  = 29\r\n"
           "\tPatchByte1  = 8\r\n"
           "\tStyle  = " + style + "\r\n"
           "[Style settings]\r\n"
           "\tint1 = 1\r\n"
           "\tint2 = 0\r\n"
           "\tint3 = -3\r\n"
           "\tint4 = 0\r\n"
           "\tint5 = 32767\r\n"
           "\tstring1 = \"Heavy\"\r\n"
           "\tstring2 = \"2\"\r\n"
           "\tstring3 = \"\"\r\n"
           "\tstring4 = \"\"\r\n"
           "\tstring5 = \"Caf\xE9\"\r\n" + extra;
}

TEST_F(KeyboardWindows, SaveAsTemplateWritesTheChannelsSettings) {
    ChannelRecord& r = ChannelTable[0];
    r.Pan = 40;
    r.PatchByte0 = 29;
    r.PatchByte1 = 8;
    r.Style = 2;
    r.StyleSettings.String1 = "Heavy";
    r.StyleSettings.String2 = "2";
    r.StyleSettings.String5 = "Caf\xC3\xA9";
    r.StyleSettings.Int1 = 1;
    r.StyleSettings.Int3 = -3;
    r.StyleSettings.Int5 = 32767;
    r.CustomInt[0] = 123456;
    r.CustomInt[1] = -1;
    // The channel's volume runs to 127 but the template holds a percentage, so full volume is
    // written as "Vol = 100".
    SetChannelVolume(kChannelID, 127);
    // KeyboardSetupFile is taken from the text in the layout box; no layout of that name has to
    // exist.
    window->Combo1()->setEditText(QStringLiteral("My Keys"));
    ui.textAnswers = {std::string("Dist")};
    QTest::mouseClick(Find<QPushButton>(window.get(), "Command3"), Qt::LeftButton);
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].prompt, "Filename");
    const std::string dist = dir.Read("templates/channels/Dist.txt");
    // Style 2 is written by its name, and the channel's custom integers follow at the very end of
    // the file.
    EXPECT_EQ(dist, TemplateOf("guitardist", "\tcustomint1 = 123456\r\n\tcustomint2 = -1\r\n"));
    EXPECT_EQ(std::count(dist.begin(), dist.end(), '\n'), 25);

    // The custom integers are still set in the record, but a template of this style leaves them
    // out, which takes the file from 25 lines back to 23.
    r.Style = 4;
    ui.textAnswers = {std::string("Keys")};
    QTest::mouseClick(Find<QPushButton>(window.get(), "Command3"), Qt::LeftButton);
    const std::string piano = dir.Read("templates/channels/Keys.txt");
    EXPECT_EQ(piano, TemplateOf("piano", ""));
    EXPECT_EQ(std::count(piano.begin(), piano.end(), '\n'), 23);

    // The template reader gets back what was written.
    ChannelTemplate t;
    // Reading the file back checks that writer and reader agree on the style names, the negative
    // number and the character set.
    ASSERT_TRUE(Load_ChannelTemplate(dir / "templates/channels/Dist.txt", t, false));
    EXPECT_EQ(t.KeyboardSetupFile, "My Keys");
    EXPECT_EQ(t.Pan, 40);
    EXPECT_EQ(t.Vol, 100);
    EXPECT_EQ(t.Style, 2);
    EXPECT_EQ(t.StyleSettings.String1, "Heavy");
    EXPECT_EQ(t.StyleSettings.String5, "Caf\xC3\xA9");
    EXPECT_EQ(t.StyleSettings.Int3, -3);
    EXPECT_EQ(t.CustomInt[0], 123456);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(KeyboardWindows, ATemplateNameCannotLeaveTheChannelsFolder) {
    // One reply for each of the four clicks. Slashes and backslashes become blanks, so "..\..\x"
    // turns into the plain file name ".. .. x". The empty reply, and the one that is blank once
    // its slash is replaced, save nothing.
    ui.textAnswers = {std::string("..\\..\\x"), std::string("a/b"), std::string(""), std::string("  /  ")};
    for (int i = 0; i < 4; ++i) QTest::mouseClick(Find<QPushButton>(window.get(), "Command3"), Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(dir / "templates/channels/.. .. x.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "templates/channels/a b.txt"));
    std::size_t files = 0;
    // Counts the whole temp directory, not just the channels folder: a name that climbed two
    // levels from templates/channels would put its file at the top of it.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 3u);  // the two templates and the paths file
    EXPECT_TRUE(ui.messages.empty());

    // Without a current channel nothing is asked.
    panel_.CurrentChannelID = Const_NoValue;
    QTest::mouseClick(Find<QPushButton>(window.get(), "Command3"), Qt::LeftButton);
    // Still the four prompts of the loop above; the fifth click asked nothing.
    EXPECT_EQ(ui.inputs.size(), 4u);
}

TEST_F(KeyboardWindows, ATemplateThatCannotBeWrittenIsReported) {
    // "channels" is a file here: the template cannot be created.
    std::filesystem::remove_all(dir / "templates/channels");
    dir.Write("templates/channels", "not a folder");
    ui.textAnswers = {std::string("Lead")};
    QTest::mouseClick(Find<QPushButton>(window.get(), "Command3"), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error saving file\r\n" + fs::Join(fs::Join(dir / "templates", "channels"), "Lead.txt"));
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    // The failed save must leave the file that stands in the folder's place as it was.
    EXPECT_EQ(dir.Read("templates/channels"), "not a folder");

    // A missing folder is made.
    std::filesystem::remove(dir / "templates/channels");
    ui.textAnswers = {std::string("Lead")};
    // With nothing in its place any more, the folder is created as part of the save.
    QTest::mouseClick(Find<QPushButton>(window.get(), "Command3"), Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(dir / "templates/channels/Lead.txt"));
}

// ---- the style panels -----------------------------------------------------------------------------

TEST_F(KeyboardWindows, TheStylePanelFollowsTheChannelAndWidensTheWindow) {
    // The pattern files may be empty here, because the panel lists them by name only.
    dir.Write("patterns/GuitarDist/chug.txt", "");
    dir.Write("patterns/GuitarDist/gallop.txt", "");
    ChannelTable[0].Style = 2;
    // The stored name is matched without regard to case; the list shows it as "Gallop".
    ChannelTable[0].StyleSettings.String1 = "GALLOP";
    ChannelTable[0].StyleSettings.String2 = "2";
    // Away from the screen's left edge, since the panel makes the window grow 105 pixels to the
    // left.
    window->move(300, 200);
    const int left = window->x();
    const int right = window->x() + window->width();
    window->UpdateChannelStyle(2, kChannelID, false);
    EXPECT_EQ(window->mode, 2);
    EXPECT_TRUE(window->StylePicture(2)->isVisibleTo(window.get()));
    EXPECT_FALSE(window->StylePicture(1)->isVisibleTo(window.get()));
    // 484 + 105 = 589. The window moves left by the same 105 pixels, so its right edge stays put.
    EXPECT_EQ(window->width(), 589);
    EXPECT_EQ(window->x(), left - 105);
    EXPECT_EQ(window->x() + window->width(), right);
    auto* riffs = Find<QComboBox>(window.get(), "Combo4");
    EXPECT_EQ(riffs->count(), 2);
    EXPECT_EQ(riffs->currentText(), QStringLiteral("Gallop"));
    EXPECT_EQ(Find<QComboBox>(window.get(), "Combo5")->currentText(), QStringLiteral("2"));

    // Leaving the channel stores the panel; deleting it removes the panel.
    riffs->setCurrentIndex(0);
    // The panel's choices reach the channel record only by this call, so it has to come before the
    // panel is switched to another channel.
    window->SaveStyleSettings(kChannelID);
    EXPECT_EQ(ChannelTable[0].StyleSettings.String1, "Chug");
    EXPECT_EQ(ChannelTable[0].StyleSettings.String2, "2");
    // Style -1 with no channel is what a deleted channel leaves: the panel goes, and the window
    // returns to its old width and place.
    window->UpdateChannelStyle(-1, Const_NoValue, false);
    EXPECT_EQ(window->mode, 0);
    EXPECT_FALSE(window->StylePicture(2)->isVisibleTo(window.get()));
    EXPECT_EQ(window->width(), 484);
    EXPECT_EQ(window->x(), left);
    // A panel of a style without one stores nothing.
    window->SaveStyleSettings(kChannelID);
    EXPECT_EQ(ChannelTable[0].StyleSettings.String1, "Chug");

    // The bass panel: "--" and the pre patterns, then the fill patterns.
    dir.Write("patterns/bass/intro.pre", "");
    dir.Write("patterns/bass/walk.txt", "");
    // A name that is not in the list falls back to entry 0, the "--".
    ChannelTable[0].StyleSettings.String1 = "nothing";
    window->UpdateChannelStyle(3, kChannelID, false);
    auto* pre = Find<QComboBox>(window.get(), "Combo2");
    ASSERT_EQ(pre->count(), 2);
    EXPECT_EQ(pre->itemText(0), QStringLiteral("--"));
    EXPECT_EQ(pre->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>(window.get(), "Combo3")->currentText(), QStringLiteral("Walk"));
}

// A style key carries its own copy of the panel's settings. The copy is made when a run's events
// are generated, not when the function is chosen or the panel is edited.
TEST_F(KeyboardWindows, StyleKeysTakeThePanelWhenARunStarts) {
    ChannelTable[0].StyleSettings.String1 = "1 3 2 4";
    ChannelTable[0].StyleSettings.String2 = "1/8";
    window->UpdateChannelStyle(1, kChannelID, false);
    ChooseKeyFunction(kKeyW, kFunctionStyle);
    // Zero before the run shows that choosing the function has not copied the panel yet.
    EXPECT_EQ(KeyStyles[kKeyW].CtrlData[64], 0);
    run::GenerateMCEventsData();  // what a recording or practice asks first
    EXPECT_EQ(KeyStyles[kKeyW].Style, 1);
    EXPECT_EQ(KeyStyles[kKeyW].CtrlData[64], 3);
    // The pattern's digits are stored as characters, four bytes apart for the first two: '1' at 65
    // and '3' at 69.
    EXPECT_EQ(KeyStyles[kKeyW].CtrlData[65], '1');
    EXPECT_EQ(KeyStyles[kKeyW].CtrlData[69], '3');
    // A panel edit alone changes no key.
    Find<QComboBox>(window.get(), "Combo6")->setCurrentIndex(0);
    EXPECT_EQ(KeyStyles[kKeyW].CtrlData[64], 3);
}

TEST_F(KeyboardWindows, APreviewPlaysOnTheCurrentChannelAndSilencesTheOneBefore) {
    std::vector<std::string> log;
    int made = 0;
    // Each preview asks this factory for a part. The parts are numbered from 1, so the log tells
    // the old one from the new one.
    PartPlayers().NewMCPart = [&] { return std::make_unique<LoggedPart>(log, ++made, 3); };
    window->UpdateChannelStyle(1, kChannelID, false);
    QPushButton* play = Find<QPushButton>(window.get(), "Command2_2");
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(window->MCPlayTimer()->isActive());
    // The style is set before the class parameters, and the part gets the channel's slot 0, not
    // its ID 7.
    EXPECT_EQ(log, (std::vector<std::string>{"1 style 1", "1 slot 0"}));
    log.clear();
    QTest::mouseClick(play, Qt::LeftButton);
    // The part playing before is muted and released before the new one is set up, so two previews
    // never sound together.
    EXPECT_EQ(log, (std::vector<std::string>{"1 mute", "1 released", "2 style 1", "2 slot 0"}));
    log.clear();
    // The ticks are made by calling the handler directly, which makes their number exact. The
    // third one gets false from Play, and that stops the timer and releases the part.
    window->MCPlayTimer_Timer();
    window->MCPlayTimer_Timer();
    EXPECT_TRUE(window->MCPlayTimer()->isActive());
    window->MCPlayTimer_Timer();
    EXPECT_FALSE(window->MCPlayTimer()->isActive());
    EXPECT_EQ(log, (std::vector<std::string>{"2 mute", "2 released"}));

    // No current channel: no preview.
    panel_.CurrentChannelID = Const_NoValue;
    QTest::mouseClick(play, Qt::LeftButton);
    // The factory was not asked for a third part.
    EXPECT_EQ(made, 2);
}

TEST_F(KeyboardWindows, ThePickPatternChooser) {
    // The first number identifies the pattern and is what the channel stores. The second is its
    // chord type, and the menu lists only the patterns of type 0.
    FingerpickPatterns = {{12, 0, "Travis", -1, 0}, {13, 1, "Minor walk", -1, 0}};
    FingerpickLast = 1;
    window->UpdateChannelStyle(1, kChannelID, false);
    auto* text = Find<QLineEdit>(window.get(), "Text1");
    // A channel without a stored pattern shows the built-in default.
    EXPECT_EQ(text->text(), QStringLiteral("1 2 3 4 5 6"));
    QTest::mouseClick(Find<QPushButton>(window.get(), "Command1"), Qt::LeftButton);
    SharedPatternMenu& menu = SharedPatternMenu::Instance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.Menu()->isVisible(); }, 2000));
    QMenu* fingers = menu.Menu()->findChild<QMenu*>(QStringLiteral("mnu_Shared_SubGrp10"));
    ASSERT_NE(fingers, nullptr);
    ASSERT_EQ(fingers->actions().size(), 1);  // chord type 0 only
    QMenu* builtIn = menu.Menu()->findChild<QMenu*>(QStringLiteral("mnu_Shared_SubGrp0"));
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->title(), QStringLiteral("Default"));
    EXPECT_TRUE(builtIn->actions()[0]->isChecked());  // the pattern shown now
    fingers->actions()[0]->trigger();
    EXPECT_EQ(text->text(), QStringLiteral("Travis"));
    window->SaveStyleSettings(kChannelID);
    // Int2 tells which list the pattern comes from, 1 for the fingerpick catalogue and 0 for the
    // built-in ones; Int3 holds the catalogue number, here 12 for "Travis".
    EXPECT_EQ(ChannelTable[0].StyleSettings.Int2, 1);
    EXPECT_EQ(ChannelTable[0].StyleSettings.Int3, 12);

    QTest::mouseClick(Find<QPushButton>(window.get(), "Command1"), Qt::LeftButton);
    menu.Menu()->findChild<QMenu*>(QStringLiteral("mnu_Shared_SubGrp0"))->actions()[2]->trigger();
    EXPECT_EQ(text->text(), QStringLiteral("1 3 2 4"));
    window->SaveStyleSettings(kChannelID);
    EXPECT_EQ(ChannelTable[0].StyleSettings.Int2, 0);
    // Int3 has a meaning only while Int2 is 1, so code that reads it has to look at Int2 first.
    EXPECT_EQ(ChannelTable[0].StyleSettings.Int3, 12);  // the number stays

    QTest::mouseClick(Find<QPushButton>(window.get(), "Command1"), Qt::LeftButton);
    menu.Menu()->close();
    EXPECT_EQ(text->text(), QStringLiteral("1 3 2 4"));
}

// ---- practice, hot keys, closing ------------------------------------------------------------------

TEST_F(KeyboardWindows, PracticeRunsFromTheWindowsTimerUntilEsc) {
    KeyAssign[kKeyQ] = {-1, kKeyQ, KeyType_Note};
    KeyNotes[kKeyQ] = {60, 100, 0.0};
    // The special keys have to be loaded before practice, or Esc would not be known as the key
    // that ends it.
    LoadSpecialKeys();
    QTest::mouseClick(Find<controls::wbButton>(window.get(), "wbButton4"), Qt::LeftButton);
    ASSERT_TRUE(PracticeRecorderRecording());
    EXPECT_TRUE(window->PracticeModeTimer()->isActive());
    EXPECT_EQ(window->PracticeModeTimer()->interval(), 5);
    // Practice plays through a scratch slot that takes on the current channel's ID.
    EXPECT_EQ(ChannelTable[kScratchSlot_TestChannel].ChannelID, kChannelID);
    TakeSent();
    KeyboardReader().SetKeyState(kKeyQ, KeyboardClass::kDown);
    // Two ticks with the key held give a single note-on: a held key does not sound again.
    window->PracticeModeTimer_Timer();
    window->PracticeModeTimer_Timer();
    // 93 is a note-on for output 3, 3C is note 60 and 64 is velocity 100 in hexadecimal.
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"93 3C 64"});  // the channel's output 3
    // Practice again while it runs: the old run ends (its held note with it) and a
    // new one goes on from the same timer.
    RecorderClass* first = PracticeRecorder().get();
    QTest::mouseClick(Find<controls::wbButton>(window.get(), "wbButton4"), Qt::LeftButton);
    // The old recorder may be gone by now, so `first` is read only if it is still the current one.
    EXPECT_FALSE(first == PracticeRecorder().get() && first->Is_Recording);
    EXPECT_TRUE(PracticeRecorderRecording());
    EXPECT_TRUE(window->PracticeModeTimer()->isActive());
    // Only the note-off of the old run is there: the new run has had no tick yet and so has sent
    // nothing.
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"83 3C 64"});
    KeyboardReader().SetKeyState(kKeyEsc, KeyboardClass::kDown);
    // At most four ticks, so a run that failed to end would fail the checks below instead of
    // looping for ever.
    for (int i = 0; i < 4 && window->PracticeModeTimer()->isActive(); ++i) window->PracticeModeTimer_Timer();
    EXPECT_FALSE(window->PracticeModeTimer()->isActive());
    EXPECT_FALSE(PracticeRecorderRecording());
}

// Practice started anew while it runs: its set-up yields to the window events
// once (as the recording display shows), and what they run meanwhile finds the
// run as good as on. The practice timer's tick keeps the timer for the new run,
// a deferred "Record" and "Practice" again start nothing, and a hot key waits.
TEST_F(KeyboardWindows, WhatPracticesSetUpLetsRunKeepsItsTimerAndStartsNoOtherRun) {
    struct : RecordingKeyboardView {
        void ShowFor(const std::string&, const std::string&) override {}
        void Unload() override {}
        void ShowNote(std::int32_t) override {}
        void HideNote(std::int32_t) override {}
    } display;
    // The global keeps a bare pointer to a local object, so it has to be cleared before the test
    // returns.
    RunViews().RecordingKeyboard = &display;
    // A take would be driven by the main window's timer, which is not here.
    RunViews().DriveRun = [](std::int32_t, std::function<bool()>, std::function<void()>) {};
    ASSERT_TRUE(KeyboardSetup_StartPractice());
    const RecorderClass* first = PracticeRecorder().get();
    int yields = 0;
    // Called whenever the program lets window events run. Everything inside therefore happens half
    // way through the second StartPractice, after the first run and before the new one is on.
    ui.onProcessEvents = [&] {
        ++yields;
        // Noted before the calls below, to check that none of them replaces the recorder being set
        // up.
        const RecorderClass* settingUp = PracticeRecorder().get();
        window->PracticeModeTimer_Timer();
        Transport_Record();
        EXPECT_FALSE(MainRecorderRecording()) << "a take started beside the practice";
        EXPECT_FALSE(StartPractice());
        // True tells the timer to keep the hot key and try again later.
        EXPECT_TRUE(GlobalKeyPressTimer_Tick(nullptr)) << "a hot key ran during the set-up";
        EXPECT_EQ(PracticeRecorder().get(), settingUp) << "the run being set up was replaced";
    };
    ASSERT_TRUE(KeyboardSetup_StartPractice());
    // The hook refers to this test's locals and must not run again during the checks or the
    // clean-up.
    ui.onProcessEvents = nullptr;
    EXPECT_EQ(yields, 1);
    EXPECT_NE(PracticeRecorder().get(), first);
    EXPECT_TRUE(PracticeRecorderRecording());
    EXPECT_TRUE(window->PracticeModeTimer()->isActive());
    EXPECT_FALSE(MainRecorderRecording());
    EXPECT_TRUE(ui.messages.empty()) << testing::PrintToString(ui.Texts());
    FinishRunsNow();
    RunViews().RecordingKeyboard = nullptr;
    RunViews().DriveRun = nullptr;
}

// "Practice" is ignored while a song plays; an audio channel chosen during
// practice leaves the run on the channel it started with.
TEST_F(KeyboardWindows, PracticeWaitsForTheSongAndKeepsItsChannelForAnAudioOne) {
    // The whole set of services is copied, so one assignment puts everything back after the song
    // has been faked.
    const ChannelManagerServices before = ChannelServices();
    ChannelServices().IsSongPlaying = [] { return true; };
    auto* practice = Find<controls::wbButton>(window.get(), "wbButton4");
    QTest::mouseClick(practice, Qt::LeftButton);
    EXPECT_EQ(PracticeRecorder(), nullptr);
    EXPECT_FALSE(window->PracticeModeTimer()->isActive());
    ChannelServices() = before;

    QTest::mouseClick(practice, Qt::LeftButton);
    ASSERT_TRUE(PracticeRecorderRecording());
    RecorderClass* run = PracticeRecorder().get();
    // The second argument makes this an audio channel; it takes the next slot, 1.
    ASSERT_EQ(AddChannel(8, true, 1, true, "Voice"), 1);
    panel_.CurrentChannelID = 8;
    window->ChannelSelected_Changed = true;  // as the channel selection message leaves it
    window->PracticeModeTimer_Timer();
    // The change has been noted and dealt with, though the run was deliberately left as it was.
    EXPECT_FALSE(window->ChannelSelected_Changed);
    EXPECT_EQ(PracticeRecorder().get(), run);
    EXPECT_TRUE(run->Is_Recording);
    EXPECT_TRUE(window->PracticeModeTimer()->isActive());
    EXPECT_EQ(ChannelTable[kScratchSlot_TestChannel].ChannelID, kChannelID);
    // Ending the run does not stop the window's timer at once. Its next tick finds no run and
    // stops it.
    FinishRunsNow();
    window->PracticeModeTimer_Timer();
    EXPECT_FALSE(window->PracticeModeTimer()->isActive());
}

TEST_F(KeyboardWindows, TheHotKeysAndMenusReachTheWindowsCommands) {
    KeyAssign[kKeyQ] = {-1, kKeyQ, KeyType_Note};
    KeyNotes[kKeyQ].Note = 62;
    // The free functions reach the window through its global registration, so callers need no
    // pointer to it.
    KeyboardSetup_UpdateLayout();
    EXPECT_EQ(window->Label4(25)->text(), QStringLiteral("D4"));
    ASSERT_TRUE(KeyboardSetup_StartPractice());
    EXPECT_TRUE(window->PracticeModeTimer()->isActive());
    FinishRunsNow();
    window->PracticeModeTimer_Timer();
    EXPECT_FALSE(window->PracticeModeTimer()->isActive());
}

TEST_F(KeyboardWindows, TheLayoutLoadedAtStartUpIsSelectedInTheList) {
    window->ShowLayoutList({"Default", "Low"});
    // Filling the list selects nothing by itself.
    EXPECT_EQ(window->Combo1()->currentText(), QString());
    window->SelectLayoutEntry("DEFAULT");
    EXPECT_EQ(window->Combo1()->currentText(), QStringLiteral("Default"));
    // A name that is not in the list leaves the selection alone.
    window->SelectLayoutEntry("missing");
    EXPECT_EQ(window->Combo1()->currentText(), QStringLiteral("Default"));
}

TEST_F(KeyboardWindows, KeyReleasesPostHotKeysExceptInTextBoxes) {
    window->Picture3()->setFocus();
    QTest::keyRelease(window->Picture3(), Qt::Key_F5);
    EXPECT_TRUE(hotKeyTimer_.isActive());
    // The request holds the Windows virtual key code, 116 for F5, and not Qt's own key number.
    EXPECT_EQ(KeyAccessRequest.KeyCode, 116);
    EXPECT_EQ(KeyAccessRequest.EntryI, -1);
    QTest::keyRelease(window->Combo1()->lineEdit(), Qt::Key_A);
    // A release inside the text box starts no hot key, and the one still pending from F5 is
    // dropped as well.
    EXPECT_FALSE(hotKeyTimer_.isActive());
}

TEST_F(KeyboardWindows, TheWindowsMenuShowsAndHidesItInTheFrame) {
    QMainWindow main;
    auto* frame = new QMdiArea(&main);
    main.setCentralWidget(frame);
    // "Help" is there before the keyboard window is installed, so the test can see that "Windows"
    // is put in front of it.
    QMenu* help = main.menuBar()->addMenu(QStringLiteral("&Help"));
    main.resize(1000, 700);
    // This is a second keyboard window, placed in the frame; the fixture's own one stays outside
    // it.
    frmKeyboardSetup* keyboard = InstallKeyboardSetupWindow(&main, frame);
    const QList<QAction*> menus = main.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("&Windows"));
    EXPECT_EQ(menus[1], help->menuAction());
    QAction* item = main.menuBar()->findChild<QAction*>(QStringLiteral("mnuWindows_1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Keyboard setup"));
    EXPECT_TRUE(keyboard->Frame()->isHidden());
    // The main window is shown first, because the frame's viewport has its real size only then and
    // the corner is reckoned from it.
    main.show();
    ArrangeKeyboardSetupWindow(frame);
    QWidget* sub = keyboard->Frame();
    // Inside the frame the window is wrapped in a subwindow, so place and visibility belong to
    // Frame() and not to the window itself.
    EXPECT_NE(sub, keyboard);
    EXPECT_FALSE(sub->isHidden());
    // In the frame's bottom-right corner.
    EXPECT_EQ(sub->x() + sub->width(), frame->viewport()->width() - 10);
    EXPECT_EQ(sub->y() + sub->height(), frame->viewport()->height() - 6);
    item->trigger();
    EXPECT_TRUE(sub->isHidden());
    item->trigger();
    EXPECT_FALSE(sub->isHidden());
    // The user's close hides it; it stays in the frame.
    sub->close();
    EXPECT_TRUE(sub->isHidden());
    EXPECT_EQ(frame->subWindowList().size(), 1);
    // The panel of a style widens it at its left; the right edge stays.
    item->trigger();
    const int right = sub->x() + sub->width();
    keyboard->UpdateChannelStyle(1, kChannelID, false);
    EXPECT_EQ(sub->x() + sub->width(), right);
    // At least 589, since the subwindow's own border adds to the width of its content.
    EXPECT_GE(sub->width(), 589);
}

TEST_F(KeyboardWindows, ClosingHidesTheWindow) {
    window->close();
    EXPECT_TRUE(window->isHidden());
    // A closed window stays registered, so layout changes can still reach it while it is hidden.
    EXPECT_EQ(Views().KeyboardSetup, window.get());
    EXPECT_EQ(LayoutView(), window.get());
    // Destroying it is what takes it out of the view tables and the input hooks; a pointer left
    // there would dangle.
    window.reset();
    EXPECT_EQ(Views().KeyboardSetup, nullptr);
    EXPECT_EQ(LayoutView(), nullptr);
    EXPECT_EQ(InputHooks().Labels, nullptr);
}

// ---- the QChord dialog --------------------------------------------------------------------------

class QChordDialog : public KeyboardWindows {
protected:
    // Opens the dialog on a C major chord of octave 3 at volume 100, notes 48, 52 and 55, with the
    // clock in the test's hands.
    void SetUp() override {
        KeyboardWindows::SetUp();
        dialog = new frmQChordConfig(&main_);
        dialog->TestOutputChannel = 0;
        // The dialog asks this clock instead of the real one, so a test can let seconds pass
        // without waiting.
        dialog->TestClockSource = [this] { return nowMs; };
        dialog->SetAllowVariableOctave(true);
        QChordData q{};
        BuildQChord(q, 0, 0, 3, true);
        q.Volume = 100;
        q.StepTime = -1;
        dialog->Load_WorkStruct(q);
        // Collects the exit code of each closing; accepting the dialog gives 1.
        QObject::connect(dialog, &frmQChordConfig::Closed, [this](std::int32_t e) { exits.push_back(e); });
        dialog->Show();
        TakeSent();
    }
    // Moves the clock first and then runs the timer handler, so the handler sees the new time.
    void Tick(std::int64_t ms) {
        nowMs += ms;
        dialog->TestTimer_Timer();
    }
    // A closed dialog deletes itself from the event loop; the guarded pointer then turns null
    // instead of dangling.
    QPointer<frmQChordConfig> dialog;
    std::vector<std::int32_t> exits;
    std::int64_t nowMs = 1000;
};

TEST_F(QChordDialog, ThePickingMessagesLetTheDialogCloseWithoutPicking) {
    QTest::mouseClick(Find<QCheckBox>(dialog, "Check1"), Qt::LeftButton);
    auto* pattern = Find<QLineEdit>(dialog, "Text2");
    pattern->clear();
    // Nine steps, one over the limit of eight.
    QTest::keyClicks(pattern, "1 2 3 4 5 6 1 2 3");
    QTest::mouseClick(Find<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"The number of the notes of the pattern must be between 2 and 8."});
    // The message does not hold the dialog open: it still closes as accepted.
    EXPECT_EQ(exits, std::vector<std::int32_t>{1});
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000));
}

TEST_F(QChordDialog, AnInvalidStepIsNamed) {
    QTest::mouseClick(Find<QCheckBox>(dialog, "Check1"), Qt::LeftButton);
    auto* pattern = Find<QLineEdit>(dialog, "Text2");
    pattern->clear();
    QTest::keyClicks(pattern, "1 7");
    QTest::keyClick(pattern, Qt::Key_Return);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Invalid value: 7");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(exits, std::vector<std::int32_t>{1});
}

TEST_F(QChordDialog, EditPicksTheNotesOfACustomChord) {
    QTest::mouseClick(Find<QRadioButton>(dialog, "Option1_2"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(dialog, "Command3"), Qt::LeftButton);
    frmPianoLayout* piano = dialog->PianoLayout();
    ASSERT_NE(piano, nullptr);
    EXPECT_FALSE(dialog->isEnabled());
    // The editor opens on the notes the chord had, C, E and G from 48.
    EXPECT_EQ(piano->Logic().SelectedNotes(), (std::vector<std::int32_t>{48, 52, 55}));
    // A click on a selected key takes it out again: keys 24, 28 and 31 are notes 48, 52 and 55, so
    // the old chord is cleared before the new one is picked.
    for (int k : {24, 28, 31}) QTest::mouseClick(piano->Key(k), Qt::LeftButton, {}, Mid(piano->Key(k)));
    // Keys 36 and 43 are notes 60 and 67, shown below as C4 and G4.
    QTest::mouseClick(piano->Key(36), Qt::LeftButton, {}, Mid(piano->Key(36)));
    QTest::mouseClick(piano->Key(43), Qt::LeftButton, {}, Mid(piano->Key(43)));
    QTest::mouseClick(Find<QPushButton>(piano, "cmdOK"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_EQ(Find<QLabel>(dialog, "Label7")->text(), QStringLiteral("Notes: C4 G4"));
    QTest::mouseClick(Find<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    ASSERT_EQ(exits, std::vector<std::int32_t>{1});
    QChordData q{};
    // The dialog has closed but is deleted only later, so its record can still be read here.
    dialog->Get_WorkStruct(q);
    // 255 marks a chord picked by hand instead of one from the list of types.
    EXPECT_EQ(q.ChordType, 255);
    EXPECT_EQ(q.Count, 2);

    // An empty record: "No chord selected", and the dialog stays.
    auto* second = new frmQChordConfig(&main_);
    // A record of zeros has no notes, so neither "Ok" nor the test has anything to work with.
    second->Load_WorkStruct(QChordData{});
    second->Show();
    QTest::mouseClick(Find<QPushButton>(second, "Command1"), Qt::LeftButton);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"No chord selected"});
    EXPECT_TRUE(second->isVisible());
    QTest::mouseClick(Find<QPushButton>(second, "Command5"), Qt::LeftButton);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"No chord selected", "No chord selected"}));
    EXPECT_FALSE(second->Testing());
    second->close();
}

TEST_F(QChordDialog, ATestWithoutPickingEndsByItselfAfterEightBeats) {
    QPushButton* test = Find<QPushButton>(dialog, "Command5");
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(test->text(), QStringLiteral("Stop"));
    Tick(10);
    // 30, 34 and 37 are 48, 52 and 55 in hexadecimal, and 64 is the volume of 100.
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"93 30 64", "93 34 64", "93 37 64"}));  // slot 0: output 3
    // 3910 ms have passed now, just short of 8 * 500 = 4000 ms, so the chord still sounds.
    Tick(3900);
    EXPECT_TRUE(dialog->Testing());
    Tick(200);  // 8 beats at 120 BPM have passed
    EXPECT_FALSE(dialog->Testing());
    EXPECT_EQ(test->text(), QStringLiteral("Test chord"));
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"83 30 64", "83 34 64", "83 37 64"}));
    // The end of the test must not close the dialog.
    EXPECT_TRUE(exits.empty());
}

TEST_F(QChordDialog, ARepeatingPatternPlaysUntilStopped) {
    QTest::mouseClick(Find<QCheckBox>(dialog, "Check1"), Qt::LeftButton);
    QTest::mouseClick(Find<QCheckBox>(dialog, "Check2"), Qt::LeftButton);
    QTest::mouseClick(Find<QRadioButton>(dialog, "Option2_2"), Qt::LeftButton);  // 1/4
    auto* pattern = Find<QLineEdit>(dialog, "Text2");
    pattern->clear();
    QTest::keyClicks(pattern, "1 2 3");
    QPushButton* test = Find<QPushButton>(dialog, "Command5");
    QTest::mouseClick(test, Qt::LeftButton);
    // 100 ticks of 100 ms are 10 seconds, well past the eight beats at which a test without
    // repetition would have ended.
    for (int i = 0; i < 100; ++i) Tick(100);  // 20 beats
    EXPECT_TRUE(dialog->Testing());
    const std::vector<std::string> played = TakeNotes();
    EXPECT_GT(played.size(), 40u);
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_FALSE(dialog->Testing());
    // Whatever sounded at the stop is switched off; nothing stays on.
    std::map<std::string, int> held;
    // The two characters at position 3 are the note byte. A note-on counts up and a note-off down,
    // so what is above zero was still sounding at the stop.
    for (const std::string& m : played) held[m.substr(3, 2)] += m[0] == '9' ? 1 : -1;
    for (const std::string& m : TakeNotes()) {
        EXPECT_EQ(m[0], '8');
        held[m.substr(3, 2)] -= 1;
    }
    // Zero for each note means that every note-on got its own note-off, with none to spare.
    for (const auto& [note, count] : held) EXPECT_EQ(count, 0) << note;
}

TEST_F(QChordDialog, TheVolumeBoxMovesTheBarOnlyWithinRange) {
    auto* box = Find<QLineEdit>(dialog, "Text4");
    auto* bar = Find<QScrollBar>(dialog, "VScroll1");
    box->clear();
    QTest::keyClicks(box, "200");
    // The bar follows each valid step of the typing and ignores 200, which is above 127, so it
    // stays at 20.
    EXPECT_EQ(bar->value(), 20);  // "2" and "20" on the way
    box->clear();
    QTest::keyClicks(box, "64");
    EXPECT_EQ(bar->value(), 64);
    bar->setValue(100);
    // The other direction: moving the bar rewrites the box, and the record takes the value too.
    EXPECT_EQ(box->text(), QStringLiteral("100"));
    EXPECT_EQ(dialog->Logic().Work.Volume, 100);
}

// ---- the piano layout window ----------------------------------------------------------------------

class PianoLayoutWindow : public KeyboardWindows {
protected:
    // The Closed signal carries two numbers: 1 for accepted or 0 for cancelled, then 1 if
    // "Variable Octave" was ticked.
    void SetUp() override {
        KeyboardWindows::SetUp();
        piano = new frmPianoLayout(&main_);
        piano->TestOutputChannel = 0;
        QObject::connect(piano, &frmPianoLayout::Closed,
                         [this](std::int32_t e, std::int32_t v) { exits.push_back({e, v}); });
        piano->Show();
    }
    // Key k is note 24 + k. In chord mode a second click on a key takes it out again.
    void ClickKey(int k) { QTest::mouseClick(piano->Key(k), Qt::LeftButton, {}, Mid(piano->Key(k))); }
    QPointer<frmPianoLayout> piano;
    std::vector<std::pair<std::int32_t, std::int32_t>> exits;
};

TEST_F(PianoLayoutWindow, ChordModeNeedsTwoToSixNotes) {
    ClickKey(36);
    QTest::mouseClick(Find<QPushButton>(piano, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"You must select two notes"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::None);
    // Together with key 36 that makes seven notes, one more than a chord may have.
    for (int k : {38, 40, 41, 43, 45, 47}) ClickKey(k);
    QTest::keyClick(piano, Qt::Key_Return);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Chord must have less than 7 notes");
    EXPECT_EQ(ui.messages[1].icon, ui::Icon::Warning);
    EXPECT_TRUE(exits.empty());
    // These clicks take four of the seven out again, leaving keys 40, 43 and 47, that is 64, 67
    // and 71.
    for (int k : {36, 38, 41, 45}) ClickKey(k);  // three keys left
    // A key's letter is part of the key.
    QLabel* letterC = Find<QLabel>(piano, "Label4_48");
    // The letter is a child widget lying on key 48, so its click has to be passed on to the key,
    // which adds note 72.
    QTest::mouseClick(letterC, Qt::LeftButton, {}, Mid(letterC));
    EXPECT_EQ(piano->Logic().SelectedNotes(), (std::vector<std::int32_t>{64, 67, 71, 72}));
    QTest::mouseClick(Find<QPushButton>(piano, "cmdOK"), Qt::LeftButton);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0], std::make_pair(1, 0));
}

TEST_F(PianoLayoutWindow, SingleNoteModeNeedsANote) {
    piano->SetMode(PianoLayoutLogic::kSingleNoteMode);
    EXPECT_TRUE(Find<QScrollBar>(piano, "HScroll1")->isVisibleTo(piano));
    EXPECT_TRUE(piano->Check1()->isVisibleTo(piano));
    QTest::mouseClick(Find<QPushButton>(piano, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"You must select a note"});
    // With "Variable Octave" ticked the outer octaves take no click.
    QTest::mouseClick(piano->Check1(), Qt::LeftButton);
    EXPECT_FALSE(piano->Key(10)->isEnabled());
    EXPECT_EQ(Find<QLabel>(piano, "Label3_2")->text(), QStringLiteral("+0"));
    EXPECT_EQ(Find<QLabel>(piano, "Label3_0")->text(), QStringLiteral(""));
    // Key 24 is the first key of the "+0" octave and so still takes a click.
    ClickKey(24);
    QTest::mouseClick(Find<QPushButton>(piano, "cmdOK"), Qt::LeftButton);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0], std::make_pair(1, 1));
}

TEST_F(PianoLayoutWindow, ARightClickSoundsTheKeyWhileHeld) {
    QWidget* key = piano->Key(36);
    QTest::mousePress(key, Qt::RightButton, {}, Mid(key));
    // Velocity 6E is 110. A key heard this way goes out on channel 0, unlike the test button,
    // which uses the channel's output.
    EXPECT_EQ(TakeSent(), std::vector<std::string>{"90 3C 6E"});
    QTest::mouseRelease(key, Qt::RightButton, {}, Mid(key));
    EXPECT_EQ(TakeSent(), std::vector<std::string>{"80 3C 6E"});
    EXPECT_TRUE(piano->Logic().SelectedNotes().empty());
    // Closing with the button still held ends the note too.
    QTest::mousePress(piano->Key(37), Qt::RightButton, {}, Mid(piano->Key(37)));
    piano->close();
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"90 3D 6E", "80 3D 6E"}));
    EXPECT_EQ(exits, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}}));
}

TEST_F(PianoLayoutWindow, TestSoundsEverySelectedNoteForTwoSeconds) {
    piano->SetMode(PianoLayoutLogic::kSingleNoteMode);
    piano->SetVolume(0);
    ClickKey(36);
    QPushButton* test = Find<QPushButton>(piano, "cmdTest");
    QTest::mouseClick(test, Qt::LeftButton);
    // Volume 0 would be silent, since a note-on of velocity 0 counts as a note-off, so 110 is
    // played instead.
    EXPECT_EQ(TakeSent(), std::vector<std::string>{"93 3C 6E"});  // volume 0 plays at 110, slot 0 on output 3
    EXPECT_TRUE(piano->Timer1()->isActive());
    EXPECT_EQ(piano->Timer1()->interval(), 2000);
    piano->SetVolume(90);
    QTest::mouseClick(test, Qt::LeftButton);  // the first test's notes end first
    // The note-off still carries 6E, the velocity the note was started with, although the volume
    // is 90 (5A) by now.
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"83 3C 6E", "93 3C 5A"}));
    // Called by hand in place of waiting two seconds.
    piano->Timer1_Timer();
    EXPECT_EQ(TakeSent(), std::vector<std::string>{"83 3C 6E"});
    EXPECT_FALSE(piano->Timer1()->isActive());
}

TEST_F(PianoLayoutWindow, ATestOfMoreThanTwentyOneKeysEndsEveryNote) {
    // Keys 0 to 24 are 25 notes. The limit of six notes applies to "Ok" and not to the test
    // button.
    for (int k = 0; k < 25; ++k) ClickKey(k);
    QTest::mouseClick(Find<QPushButton>(piano, "cmdTest"), Qt::LeftButton);
    EXPECT_EQ(piano->TestNotes().size(), 25u);
    EXPECT_EQ(TakeNotes().size(), 25u);
    piano->close();  // closing ends a sounding test
    const std::vector<std::string> offs = TakeNotes();
    ASSERT_EQ(offs.size(), 25u);
    // The notes end in key order: key 0 is note 24, 18 in hexadecimal, and key 24 is note 48, 30
    // in hexadecimal.
    for (int k = 0; k < 25; ++k) EXPECT_EQ(offs[static_cast<std::size_t>(k)], "83 " + test::HexMsg(24 + k).substr(0, 2) + " 6E");
}

}  // namespace

// ---- pictures -------------------------------------------------------------------------------------

// Pictures of the three windows for a look by eye:
//   MELVORA_SCREENSHOT_DIR=/tmp/shots keyboard_window_tests --gtest_filter='*Pictures*'
// (offscreen, or under Xvfb with QT_QPA_PLATFORM=xcb).
TEST_F(KeyboardWindows, PicturesOfTheWindows) {
    const char* folder = std::getenv("MELVORA_SCREENSHOT_DIR");
    // Skipping returns from the test at once; the fixture's TearDown still runs.
    if (!folder) GTEST_SKIP() << "set MELVORA_SCREENSHOT_DIR to take the pictures";
    std::filesystem::create_directories(folder);
    const auto save = [folder](QWidget* w, const char* name) {
        // The folder comes from the environment in the system's own encoding, while the names in
        // this test are plain Latin text.
        const QString path = QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(w->grab().save(path)) << name;
    };
    ChooseKeyFunction(kKeyQ, kFunctionNote);
    ChooseKeyFunction(kKeyW, kFunctionQChord);
    ChooseKeyFunction(kKeyA, kFunctionStyle);
    // Key 31 gets a variable-octave note, 140, so the picture shows each kind of key text at once.
    KeyAssign[31] = {-1, 31, KeyType_Note};
    KeyNotes[31] = {140, 100, 0.0};
    window->UpdateLayout();
    // Label 35 is the A key.
    window->ShowKeyMark(35);
    save(window.get(), "keyboard.png");
    window->UpdateChannelStyle(1, kChannelID, false);
    save(window.get(), "keyboard-clean-guitar.png");
    window->UpdateChannelStyle(3, kChannelID, false);
    save(window.get(), "keyboard-bass.png");

    auto* dialog = new frmQChordConfig(&main_);
    dialog->SetAllowVariableOctave(true);
    QChordData q{};
    BuildQChord(q, 9, 4, 3, true);
    q.Volume = 100;
    q.StepTime = -1002;
    // The count has to match the steps filled in on the next line.
    q.StepCount = 4;
    q.Steps = {1, 3, 2, 4};
    dialog->Load_WorkStruct(q);
    dialog->Show();
    save(dialog, "qchord.png");
    dialog->close();

    auto* piano = new frmPianoLayout(&main_);
    piano->SetMode(PianoLayoutLogic::kSingleNoteMode);
    const std::uint8_t chord[2] = {1, 64};
    piano->SetChord(chord);
    piano->Show();
    save(piano, "piano-layout.png");
    piano->Check1()->setChecked(true);
    save(piano, "piano-layout-variable.png");
    piano->close();
}
