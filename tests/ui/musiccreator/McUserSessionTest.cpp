// The Music Creator as a user finds it: Melvora2's start-up on a private X
// server (Qt's xcb platform), driven with real clicks and keys. The main
// window's Music Creator button brings the arranger, a picture on each of its
// toolbar's buttons; "Add channel" adds a drums and a bass lane; 100 is typed
// in the BPM box; the ruler's menu adds the mark "Verse" at bar 2 and a tempo
// change to 140 at bar 4. Events go in as the part
// boxes will put them (AddMCEvent, their blocks written at the blocks' offsets:
// the drums play a pattern of the test's own, the bass "1 hit"); bars 0..1 are
// copied and pasted at bar 4, a bar is inserted at bar 2 (message 1501), and the
// Edit menu's Undo and Redo take it out and in again. Picking "Verse" in the
// marks list scrolls there and moves the play position. The project saved, a
// new one made and the saved one opened again, File > Export to > "Midi file..."
// writes a file in which an independent reader (mido) finds every drum and bass
// note at its beat and the tempos 100 and 140.
//
// A lane's patch button opens the Patch List, which takes the server's clicks
// and keys as it does from the properties panel, and gives both windows back
// when it closes. Enter and Esc in the style, chord and pattern dialogs,
// pressed with xdotool on a desktop, are their buttons; Esc in the arranger
// itself leaves the tempo and only ends a bar drag. Under a window manager the
// dialogs' frames show their titles whole.
//
// Then pictures for a person to look at, from the same running program: the
// arranger with three lanes, the mark and the tempo labels, the style and chord
// dialogs, the drum pattern browser and the help pane.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "McSessionLanes.h"
#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/KeyMap.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/MsgTypes.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/ArrangerClipboard.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCLanes.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/GMPatchNames.h"
#include "platform/files/AtomicFile.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "platform/vst/Melvora.h"
#include "program/MsgManager.h"
#include "support/PrivateXServer.h"
#include "support/ProgramSession.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/MidiReadout.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/channels/frmChannelProperties.h"
#include "ui/channels/frmPatchSelectionWin.h"
#include "ui/channels/frmSetVol.h"
#include "ui/editors/events/frmEvEd_MCEventProperties.h"
#include "ui/editors/events/frmEvEd_TimePosProperties.h"
#include "ui/controls/wbButton.h"
#include "ui/main/frmMain.h"
#include "ui/musiccreator/drums/frmDrumsPatEd.h"
#include "ui/musiccreator/drums/frmDrumsSoundSelection.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/musiccreator/window/MCHelpPane.h"
#include "ui/musiccreator/window/frmMC_AddChannel.h"
#include "ui/musiccreator/window/frmMC_DrumsPatBrowser.h"
#include "ui/musiccreator/window/frmMC_SetChord.h"
#include "ui/program/QtUi.h"
#include "ui/program/frmStartUp.h"
#include "ui/project/frmNewFile.h"

namespace mvr::test::mc_user_session {
namespace {

// The drum pattern of the test: a kick on the bar's first beat, a snare on its third.
constexpr const char* kDrumPatternName = "Test - Kick and snare";
constexpr std::uint8_t kKick = 36, kSnare = 38;

DrumPattern KickAndSnare() {
    DrumPattern p;
    p.RowNotes = {kKick, kSnare, 42, 46, 49, 51};
    p.PatternLength = 304;
    p.Hits = {DrumHit{0, 0, 1, 100}, DrumHit{152, 0, 2, 100}};
    return p;
}

// The block of a part written byte by byte at its offsets: the common four
// bytes (chord root and type, initialised, no recompute), then the style's.
void PutInt16(MCData& d, std::size_t at, std::int16_t v) {
    d.CtrlData[at] = static_cast<std::uint8_t>(v & 0xFF);
    d.CtrlData[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
void PutText(MCData& d, std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < 40; ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        d.CtrlData[at + 2 * i] = static_cast<std::uint8_t>(c);
        d.CtrlData[at + 2 * i + 1] = 0;
    }
}
void WriteCommon(MCData& d, std::uint8_t root) {
    d.CtrlData.fill(0);
    d.CtrlData[0] = root;
    d.CtrlData[1] = 0;    // major
    d.CtrlData[2] = 255;  // initialised: no defaults filled in
    d.CtrlData[3] = 0;
}
void WriteDrumsBlock(MCData& d) {
    WriteCommon(d, 0);
    PutInt16(d, 4, -1);  // a pattern is named
    PutText(d, 6, kDrumPatternName);
    for (std::size_t g = 0; g < 5; ++g) PutInt16(d, 86 + 2 * g, 0);  // no optional hits
}
void WriteBassBlock(MCData& d, std::uint8_t root) {
    WriteCommon(d, root);
    PutText(d, 4, "1 hit");
    PutInt16(d, 84, -1);  // the fill is named
    PutText(d, 88, "");
    PutInt16(d, 168, 0);  // no lead-in
    d.CtrlData[170] = 0;  // the ladder of C major
}

// The starts of the used events of each lane, by the lane's style.
std::map<int, std::vector<float>> StartsByStyle() {
    std::map<int, std::vector<float>> out;
    for (const MCData& e : MCSong.Events) {
        if (e.Used == 0) continue;
        const std::int32_t lane = arranger::FindChannelByTrackID(e.TrackID);
        if (lane < 0) continue;
        out[MCSong.Channels[static_cast<std::size_t>(lane)].Style].push_back(e.StartTime);
    }
    for (auto& [style, starts] : out) std::sort(starts.begin(), starts.end());
    return out;
}
// The mark in use of this name, nullptr when none.
const MarkRecord* MarkNamed(const std::string& name) {
    for (const MarkRecord& m : MarksTable)
        if (m.InUse == -1 && m.Name == name) return &m;
    return nullptr;
}

// A grab of a widget written as build/window-pictures/<name>.png.
void SavePicture(QWidget* w, const char* name) {
    ASSERT_NE(w, nullptr) << name;
    const QImage picture = w->grab().toImage();
    ASSERT_FALSE(picture.isNull()) << name;
    const QString folder = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + "/" + QString::fromLatin1(name) + ".png")) << name;
}

struct MusicCreatorSession : ProgramSession {
    frmMusicCreator* mc = nullptr;

    void SetUp() override {
        ProgramSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(CopyShippedTemplate("default.mvr"));
        // The shipped patterns beside the program, and the test's drum pattern among them.
        const std::filesystem::path patterns = std::filesystem::path(MELVORA_OUTPUT_DIR) / "patterns";
        ASSERT_TRUE(std::filesystem::exists(patterns / "bass" / "1 hit.txt"))
            << "the build has not written " << patterns;
        std::filesystem::copy(patterns, dir / "prog/patterns", std::filesystem::copy_options::recursive);
        const std::string drumFile = dir / ("prog/patterns/Drums/" + std::string(kDrumPatternName));
        ASSERT_TRUE(WriteDrumPatternFile(drumFile, KickAndSnare()));
        // The system's General MIDI font: a sine on each of the 128 programs, and a kit.
        std::vector<SfPreset> gm;
        for (int program = 0; program < 128; ++program)
            gm.push_back(SfPreset{GMPatchNames[static_cast<std::size_t>(program)], 0, program, {SfZone{0}}});
        gm.push_back(SfPreset{"Standard", 128, 0, {SfZone{0}}});
        dir.Write("sf2/default-GM.sf2", SineFont("GM", gm));
    }
    void TearDown() override {
        ProgramSession::TearDown();
        arranger::ResetArrangerClipboard();
    }

    // "Add channel", the style's row in the dialog, then "Add" (or "Cancel").
    frmMC_AddChannel* OpenAddChannel() {
        QTest::mouseClick(Child<QPushButton>(mc, "Command3"), Qt::LeftButton);
        frmMC_AddChannel* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = mc->findChild<frmMC_AddChannel*>()) != nullptr; }, 5000));
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }
    void AddLane(int style) {
        ASSERT_NO_FATAL_FAILURE(AddLaneThroughDialog(*mc, style)) << testing::PrintToString(ui.Texts());
        ASSERT_NO_FATAL_FAILURE(SettleFocus(*mc));
    }
    std::int32_t XOfBeat(double beat) const {
        return static_cast<std::int32_t>(std::lround((beat - mc->ViewStartBeat()) * mc->PixelsPerBeat()));
    }
    // A right click on the ruler at the beat, the menu's entry `downs` down, the input box's answer.
    void RulerMenu(double beat, int downs, const std::string& answer) {
        ui.textAnswers = {answer};
        ChooseInNextPopup(downs);
        QWidget* ruler = mc->Ruler();
        QTest::mouseMove(ruler, QPoint(XOfBeat(beat), 10));
        QTest::mouseClick(ruler, Qt::RightButton, {}, QPoint(XOfBeat(beat), 10));
        QApplication::processEvents();
    }
    // The left edges of the boxes the canvas shows, and those the used events in view call for.
    std::multiset<std::int32_t> BoxLefts() const {
        std::multiset<std::int32_t> lefts;
        for (const arranger::BoxSpan& box : mc->ShownBoxes()) lefts.insert(box.Left);
        return lefts;
    }
    std::multiset<std::int32_t> EventLefts() const {
        std::multiset<std::int32_t> lefts;
        for (const MCData& e : MCSong.Events) {
            if (e.Used == 0) continue;
            const std::int32_t x = XOfBeat(e.StartTime);
            if (x < mc->Viewport()->width() && x + e.Length * mc->PixelsPerBeat() > 0) lefts.insert(x);
        }
        return lefts;
    }
    bool BoxesFollowTheEvents() const {
        return QTest::qWaitFor([&] { return !EventLefts().empty() && BoxLefts() == EventLefts(); }, 5000);
    }
    bool WaitCaption(const std::string& caption) {
        return QTest::qWaitFor([&] { return UndoModule::UndoCaptionText() == caption; }, 5000);
    }
    // A click of the server's pointer at a point of the widget, where the
    // server shows the widget's window.
    static void ClickOnServer(QWidget* w, QPoint at) {
        PrivateXServer& x = *ProgramX();
        const QPoint on = w->mapToGlobal(at);
        ASSERT_NE(w->window()->windowHandle(), nullptr);
        ASSERT_EQ(x.TopLevelAt(on.x(), on.y()), x.TopLevelOf(w->window()->windowHandle()->winId()))
            << "another window covers " << w->objectName().toStdString();
        ASSERT_TRUE(x.Click(on.x(), on.y()));
    }
    // The arranger brought with the main window's Music Creator button.
    void ShowArranger() {
        mc = dynamic_cast<frmMusicCreator*>(Views().MusicCreator);
        ASSERT_NE(mc, nullptr);
        QTest::mouseClick(Child<controls::wbButton>(main.get(), "Command2"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mc->isVisible() && !mc->isMinimized(); }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mc));
    }
};

TEST_F(MusicCreatorSession, AUserArrangesDrumsAndBassAndExportsThem) {
    ASSERT_NO_FATAL_FAILURE(Start());

    // The arranger starts minimised; the Music Creator button brings it.
    mc = dynamic_cast<frmMusicCreator*>(Views().MusicCreator);
    ASSERT_NE(mc, nullptr);
    EXPECT_TRUE(mc->isMinimized());
    ASSERT_NO_FATAL_FAILURE(ShowArranger());
    mc->setGeometry(40, 140, 1000, 640);
    // Each of the toolbar's nine buttons shows a picture of its command.
    auto* toolbar = Child<controls::CoolToolBar>(mc, "CoolToolBar3");
    for (std::int32_t i = 0; i < 9; ++i) {
        ASSERT_TRUE(toolbar->ButtonIsUsed(i)) << i;
        EXPECT_FALSE(toolbar->zImg(i).isNull()) << "button " << i;
    }
    QApplication::processEvents();

    // A drums and a bass lane from "Add channel".
    ASSERT_NO_FATAL_FAILURE(AddLane(0));
    ASSERT_NO_FATAL_FAILURE(AddLane(3));
    const std::int32_t drums = LaneOfStyle(0), bass = LaneOfStyle(3);
    ASSERT_GE(drums, 0);
    ASSERT_GE(bass, 0);
    EXPECT_EQ(MidiChannelOfLane(drums), 9);
    EXPECT_EQ(mc->HelpPage(), "basics.html");

    // 100 typed in the BPM box.
    auto* bpmBox = Child<QLineEdit>(mc, "Text1");
    QTest::mouseClick(bpmBox, Qt::LeftButton);
    QTest::keyClick(bpmBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(bpmBox, QStringLiteral("100"));
    QTest::keyClick(bpmBox, Qt::Key_Return);
    EXPECT_EQ(SongBPM, 100);

    // The ruler's menu: "Add new mark..." "Verse" at bar 2, "Add new tempo change" 140 at bar 4.
    // (The default template's song has a mark "Start" at its first beat.)
    const std::int32_t marksBefore = MarksCount;
    RulerMenu(8.0, 1, "Verse");
    ASSERT_EQ(MarksCount, marksBefore + 1) << testing::PrintToString(ui.Texts());
    ASSERT_NE(MarkNamed("Verse"), nullptr);
    EXPECT_DOUBLE_EQ(MarkNamed("Verse")->StartPos, 8.0);
    EXPECT_DOUBLE_EQ(MarkNamed("Verse")->EndPos, -1.0);
    RulerMenu(16.0, 2, "140");
    std::int32_t id = 0, bpm = 0;
    double beat = 0;
    ASSERT_TRUE(TempoMap.GetTempoChange(0, id, beat, bpm));
    EXPECT_DOUBLE_EQ(beat, 16.0);
    EXPECT_EQ(bpm, 140);
    bool verseLabel = false;
    for (QLabel* label : mc->Ruler()->findChildren<QLabel*>())
        verseLabel = verseLabel || (label->objectName().startsWith("Label9_") && label->isVisible() &&
                                    label->text() == "Verse");
    EXPECT_TRUE(verseLabel);
    EXPECT_EQ(Child<QLabel>(mc, "TempoLabel_0")->text(), "BPM: 140");

    // Events as the boxes put them: bars 0 and 1 of each lane, the bass on C then G.
    for (std::int32_t bar : {0, 1}) {
        const std::int32_t d = arranger::AddMCEvent(drums, 4.0f * bar, 4.0f);
        ASSERT_GE(d, 0);
        WriteDrumsBlock(MCSong.Events[static_cast<std::size_t>(d)]);
        const std::int32_t b = arranger::AddMCEvent(bass, 4.0f * bar, 4.0f);
        ASSERT_GE(b, 0);
        WriteBassBlock(MCSong.Events[static_cast<std::size_t>(b)], bar == 0 ? 0 : 7);
    }
    const std::vector<MCData> written(MCSong.Events.begin(), MCSong.Events.end());
    mc->Update_View();
    QApplication::processEvents();
    // The boxes drawn from the blocks left them as written.
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i].Used != 0) {
            EXPECT_EQ(MCSong.Events[i].CtrlData, written[i].CtrlData) << "event " << i;
        }
    }

    // Bars 0..1 copied and pasted at bar 4.
    for (std::size_t b : {0u, 1u}) MCSong.Bars[b].Selected = -1;
    ASSERT_TRUE(arranger::CopySelectedBars());
    ASSERT_TRUE(arranger::PasteBars(4));
    const std::vector<float> pasted{0, 4, 16, 20};
    ASSERT_EQ(StartsByStyle(), (std::map<int, std::vector<float>>{{0, pasted}, {3, pasted}}));
    EXPECT_TRUE(BoxesFollowTheEvents()) << testing::PrintToString(BoxLefts()) << testing::PrintToString(EventLefts());

    // A free bar at bar 2 (message 1501): the later events move a bar on.
    SendMsg(Msg_InsertBars, 2, 1);
    ASSERT_TRUE(WaitCaption("Undo add free bar")) << UndoModule::UndoCaptionText();
    const std::vector<float> inserted{0, 4, 20, 24};
    ASSERT_EQ(StartsByStyle(), (std::map<int, std::vector<float>>{{0, inserted}, {3, inserted}}));
    EXPECT_TRUE(BoxesFollowTheEvents()) << testing::PrintToString(BoxLefts()) << testing::PrintToString(EventLefts());

    // Edit > Undo takes the bar out again, Edit > Redo puts it back.
    QMenu* edit = main->findChild<QMenu*>("mnuEditTop");
    ASSERT_NO_FATAL_FAILURE(Choose({edit}, Item("mnuEdit_0")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StartsByStyle()[0] == pasted; }, 5000))
        << testing::PrintToString(StartsByStyle());
    EXPECT_EQ(StartsByStyle()[3], pasted);
    EXPECT_TRUE(BoxesFollowTheEvents()) << testing::PrintToString(BoxLefts()) << testing::PrintToString(EventLefts());
    EXPECT_EQ(UndoModule::RedoCaptionText(), "Redo add free bar");
    ASSERT_NO_FATAL_FAILURE(Choose({edit}, Item("mnuEdit_1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return StartsByStyle()[0] == inserted; }, 5000))
        << testing::PrintToString(StartsByStyle());
    EXPECT_EQ(StartsByStyle()[3], inserted);
    EXPECT_TRUE(BoxesFollowTheEvents()) << testing::PrintToString(BoxLefts()) << testing::PrintToString(EventLefts());

    // "Verse" picked in the marks list: the view scrolls to it and the play position moves there.
    ASSERT_EQ(mc->ViewStartBeat(), 0);
    ASSERT_NO_FATAL_FAILURE(ChooseInCombo(Child<QComboBox>(mc, "Combo2"), QStringLiteral("Verse")));
    EXPECT_EQ(mc->ViewStartBeat(), 8);
    EXPECT_DOUBLE_EQ(PlayPos, 8.0);

    // Saved with File > Save as..., a new project made, the saved one opened again.
    const std::string saved = (dir / "songs") + "/arrangement.mvr";
    ASSERT_NO_FATAL_FAILURE(SaveWith("mnu_File_3", saved));
    ASSERT_NO_FATAL_FAILURE(NewFromFirstTemplate());
    ASSERT_TRUE(QTest::qWaitFor([] { return arranger::UsedLaneCount() == 0; }, 10000));
    ASSERT_TRUE(StartsByStyle().empty());
    ui.fileAnswers = {saved};
    ASSERT_NO_FATAL_FAILURE(Choose({main->FileMenu()}, Item("mnu_File_1")));
    ASSERT_TRUE(QTest::qWaitFor([] { return arranger::UsedLaneCount() == 2; }, 10000))
        << testing::PrintToString(ui.Texts());
    EXPECT_EQ(StartsByStyle(), (std::map<int, std::vector<float>>{{0, inserted}, {3, inserted}}));
    EXPECT_TRUE(BoxesFollowTheEvents()) << testing::PrintToString(BoxLefts()) << testing::PrintToString(EventLefts());
    EXPECT_EQ(SongBPM, 100);
    ASSERT_EQ(MarksCount, marksBefore + 1);
    ASSERT_NE(MarkNamed("Verse"), nullptr);
    EXPECT_DOUBLE_EQ(MarkNamed("Verse")->StartPos, 8.0);

    // File > Export to > "Midi file...": mido reads the notes and the tempos.
    const std::string mid = (dir / "songs") + "/arrangement.mid";
    MidiReadout read;
    ASSERT_NO_FATAL_FAILURE(ExportMidi(mid, MIDI_READER, read));
    const std::string& parsed = read.text;
    const std::int64_t division = read.division;
    const std::set<std::pair<std::int64_t, std::int32_t>>& tempos = read.tempos;  // tick, microseconds a beat
    const std::multiset<std::tuple<std::int32_t, std::int32_t, std::int64_t>> ons(read.ons.begin(),
                                                                                   read.ons.end());  // channel, key, tick
    std::map<std::int32_t, std::int32_t> programs = read.programs;                // channel, program
    ASSERT_GT(division, 0) << parsed;
    EXPECT_EQ(tempos, (std::set<std::pair<std::int64_t, std::int32_t>>{{0, 600000}, {16 * division, 428571}}))
        << parsed;
    std::multiset<std::tuple<std::int32_t, std::int32_t, std::int64_t>> drumHits, bassNotes;
    const std::int32_t drumChannel = MidiChannelOfLane(LaneOfStyle(0)), bassChannel = MidiChannelOfLane(LaneOfStyle(3));
    ASSERT_NE(drumChannel, bassChannel);
    // The bass lane's patch, "Electric Bass (finger)", and the drums' kit 0.
    EXPECT_EQ(programs[bassChannel], 33) << parsed;
    EXPECT_EQ(programs[drumChannel], 0) << parsed;
    for (const auto& on : ons) {
        if (std::get<0>(on) == drumChannel) drumHits.insert(on);
        else if (std::get<0>(on) == bassChannel) bassNotes.insert(on);
        else ADD_FAILURE() << "a note on channel " << std::get<0>(on);
    }
    std::multiset<std::tuple<std::int32_t, std::int32_t, std::int64_t>> expectedHits;
    for (float start : inserted) {
        expectedHits.insert({drumChannel, kKick, static_cast<std::int64_t>(start) * division});
        expectedHits.insert({drumChannel, kSnare, static_cast<std::int64_t>(start + 2) * division});
    }
    EXPECT_EQ(drumHits, expectedHits) << parsed;
    // "1 hit": one note a bar on the event's chord root, C, G, then the pasted C and G.
    ASSERT_EQ(bassNotes.size(), 4u) << parsed;
    const std::vector<std::pair<std::int64_t, std::int32_t>> roots{{0, 0}, {4, 7}, {20, 0}, {24, 7}};
    std::vector<std::pair<std::int64_t, std::int32_t>> found;  // beat, pitch class
    for (const auto& [channel, key, tick] : bassNotes) {
        EXPECT_EQ(tick % division, 0) << parsed;
        found.push_back({tick / division, key % 12});
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, roots) << parsed;

    // ---- Pictures for a person to look at ----
    // A third lane, the clean guitar, with one event whose box fills its defaults.
    ASSERT_NO_FATAL_FAILURE(AddLane(1));
    ASSERT_GE(arranger::AddMCEvent(LaneOfStyle(1), 8.0f, 4.0f), 0);
    mc->Update_View();
    QApplication::processEvents();
    SavePicture(mc, "mc-session-frmMusicCreator");

    // The style dialog ("Add channel") with a row chosen, then cancelled.
    frmMC_AddChannel* style = OpenAddChannel();
    ASSERT_NE(style, nullptr);
    QListWidget* styles = style->List1();
    QTest::mouseClick(styles->viewport(), Qt::LeftButton, {}, styles->visualItemRect(styles->item(4)).center());
    SavePicture(style, "mc-session-frmMC_AddChannel");
    style->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(arranger::UsedLaneCount(), 3);

    // The chord dialog in the song's key, a default chord chosen.
    frmMC_SetChord* chord = frmMC_SetChord::Open(mc);
    chord->SetPreviousChord(7, 0);
    chord->LoadChords(MCSong.KeyNote, MCSong.KeyMode);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chord));
    QListWidget* chords = chord->List1();
    QTest::mouseClick(chords->viewport(), Qt::LeftButton, {}, chords->visualItemRect(chords->item(3)).center());
    SavePicture(chord, "mc-session-frmMC_SetChord");
    chord->close();

    // The drum pattern browser over the shipped patterns and the test's own.
    frmMC_DrumsPatBrowser* browser = frmMC_DrumsPatBrowser::Open(mc);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    QListWidget* groups = browser->findChild<QListWidget*>("List1");
    ASSERT_NE(groups, nullptr);
    ASSERT_GT(groups->count(), 1);
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(groups->item(1)).center());
    SavePicture(browser, "mc-session-frmMC_DrumsPatBrowser");
    browser->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The help pane beside the lanes.
    ASSERT_TRUE(mc->HelpShown());
    SavePicture(mc->HelpPane(), "mc-session-help-pane");
}

// Enter and Esc in the arranger's small dialogs on a desktop, pressed as its
// scripts press them (`xdotool key Return`): Enter, the keypad's too, is the
// dialog's "Add" or "Ok" on whichever control has the focus, and with nothing
// chosen it asks for a choice as the button does; Esc is "Cancel". What each
// dialog's close reports: the add-channel dialog's ExitValue and style (a lane
// of that style added on 1), the chord dialog's ExitValue, root and type, the
// pattern browser's choice and file.
TEST_F(MusicCreatorSession, EnterAndEscInTheSmallDialogsAreTheirButtons) {
    ASSERT_NO_FATAL_FAILURE(StartOnDesktop());
    ASSERT_NO_FATAL_FAILURE(ShowArranger());
    const std::int32_t lanesBefore = arranger::UsedLaneCount();

    QPointer<QWidget> dialog;
    std::vector<std::string> reports;
    const auto clickRow = [](QListWidget* list, int row) {
        ASSERT_LT(row, list->count());
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
    };
    // The dialog active, and the X server's keyboard focus, where xdotool's keys go, in it.
    const auto focusOn = [&](QWidget* d) {
        ASSERT_NO_FATAL_FAILURE(SettleFocusOn(*d));
    };
    const auto rowOf = [](QListWidget* list, const QString& text) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchFixedString);
        return found.isEmpty() ? list->count() : list->row(found.front());
    };
    // "Add channel", the style's row chosen unless it is -1, then the focus
    // on "Add" with Tab when asked.
    const auto openAddChannel = [&](int row, bool tabToAdd) {
        frmMC_AddChannel* d = OpenAddChannel();
        ASSERT_NE(d, nullptr);
        dialog = d;
        QObject::connect(d, &frmMC_AddChannel::Closed, [&](int exit, int style) {
            reports.push_back(std::to_string(exit) + " " + std::to_string(style));
        });
        ASSERT_NO_FATAL_FAILURE(focusOn(d));
        ASSERT_TRUE(QTest::qWaitFor([&] { return d->List1()->hasFocus(); }, 5000));
        if (row >= 0) {
            ASSERT_NO_FATAL_FAILURE(clickRow(d->List1(), row));
        }
        if (!tabToAdd) return;
        ASSERT_NO_FATAL_FAILURE(XdotoolKey("Tab"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Child<QPushButton>(d, "Command1")->hasFocus(); }, 5000));
    };
    // The chord dialog with D and "Minor" chosen.
    const auto openChord = [&] {
        frmMC_SetChord* d = frmMC_SetChord::Open(mc);
        d->LoadChords(MCSong.KeyNote, MCSong.KeyMode);
        dialog = d;
        QObject::connect(d, &frmMC_SetChord::Closed, [&](int exit, int note, int type) {
            reports.push_back(std::to_string(exit) + " " + std::to_string(note) + " " + std::to_string(type));
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        ASSERT_NO_FATAL_FAILURE(focusOn(d));
        ASSERT_NO_FATAL_FAILURE(clickRow(d->List3(), 2));
        ASSERT_NO_FATAL_FAILURE(clickRow(d->List2(), 1));
    };
    // "Pattern Selection" with the test's pattern chosen in its list.
    const auto openBrowser = [&] {
        frmMC_DrumsPatBrowser* b = frmMC_DrumsPatBrowser::Open(mc);
        dialog = b;
        QObject::connect(b, &frmMC_DrumsPatBrowser::Closed, [&](bool selected, const QString& file) {
            reports.push_back(std::string(selected ? "1 " : "0 ") + file.toStdString());
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(b));
        ASSERT_NO_FATAL_FAILURE(focusOn(b));
        ASSERT_NO_FATAL_FAILURE(clickRow(b->List1(), rowOf(b->List1(), QStringLiteral("test"))));
        ASSERT_NO_FATAL_FAILURE(clickRow(b->List2(), rowOf(b->List2(), QStringLiteral("kick and snare"))));
    };
    const std::string chosenPattern = std::string("1 ") + kDrumPatternName;
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* key;     // `xdotool key <key>`
        std::string report;  // empty: the dialog stays open
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"Add new channel: Return on the list", [&] { openAddChannel(0, false); }, "Return", "1 0", {}},
        {"Add new channel: KP_Enter on the list", [&] { openAddChannel(3, false); }, "KP_Enter", "1 3", {}},
        {"Add new channel: Return on the focused Add", [&] { openAddChannel(4, true); }, "Return", "1 4", {}},
        {"Add new channel: Return with nothing chosen", [&] { openAddChannel(-1, false); }, "Return", "",
         {kSelectStyleMessage}},
        {"Add new channel: Esc", [&] { openAddChannel(1, false); }, "Escape", "0 0", {}},
        {"Set chord: Return on a list", openChord, "Return", "1 2 1", {}},
        {"Set chord: KP_Enter on a list", openChord, "KP_Enter", "1 2 1", {}},
        {"Set chord: Esc", openChord, "Escape", "0 2 1", {}},
        {"Pattern Selection: Return on the list", openBrowser, "Return", chosenPattern, {}},
        {"Pattern Selection: KP_Enter on the list", openBrowser, "KP_Enter", chosenPattern, {}},
        {"Pattern Selection: Esc", openBrowser, "Escape", "0 ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        ui.messages.clear();
        ASSERT_NO_FATAL_FAILURE(c.open());
        ASSERT_NO_FATAL_FAILURE(XdotoolKey(c.key));
        // One that stays has had its key once its message came.
        const auto gone = [&] { return !dialog || !dialog->isVisible(); };
        const bool stays = c.report.empty();
        if (stays) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return ui.messages.size() == c.messages.size(); }, 5000));
        }
        const bool closed = stays ? gone() : QTest::qWaitFor(gone, 5000);
        EXPECT_EQ(closed, !stays) << (closed ? "closed" : "still open");
        if (!closed) dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        if (!stays) {
            EXPECT_EQ(reports, std::vector<std::string>{c.report});
        }
        EXPECT_EQ(ui.Texts(), c.messages);
        ASSERT_NO_FATAL_FAILURE(SettleFocus(*mc));
    }
    // The three styles added, and nothing else.
    EXPECT_EQ(arranger::UsedLaneCount(), lanesBefore + 3);
    for (std::int32_t style : {0, 3, 4}) EXPECT_GE(LaneOfStyle(style), 0) << style;
}

// Esc in the arranger, pressed as a desktop's scripts press it (`xdotool key
// Escape`) with the arranger active and no menu or dialog open, changes
// nothing: the tempo stays in the song, in the arranger's BPM box and in the
// main window's (each Esc took 4 off it). During a bar drag made with the
// server's mouse, Esc puts the bars back where the press found them, the rest
// of the press moves nothing, and the tempo stays too.
TEST_F(MusicCreatorSession, EscLeavesTheTempoAndCancelsABarDrag) {
    ASSERT_NO_FATAL_FAILURE(StartOnDesktop());
    ASSERT_NO_FATAL_FAILURE(ShowArranger());
    for (std::uint8_t b = 0; b <= 4; ++b) {
        MCSong.Bars[b].ChordNote = b;
        MCSong.Bars[b].HasChord = -1;
    }
    mc->Update_View();
    ASSERT_NO_FATAL_FAILURE(SettleFocusOn(*mc));
    const std::int32_t bpm = SongBPM;
    const std::string shown = std::to_string(bpm);
    const auto tempoAsItWas = [&] {
        EXPECT_EQ(SongBPM, bpm);
        EXPECT_EQ(Child<QLineEdit>(mc, "Text1")->text().toStdString(), shown);
        EXPECT_EQ(main->Text1()->text().toStdString(), shown);
    };
    // The Esc presses the arranger has had (one event goes up from the control
    // it reached through the arranger's own handlers).
    std::set<ulong> escs;
    struct EscWatch : QObject {
        frmMusicCreator* window;
        std::set<ulong>& seen;
        EscWatch(frmMusicCreator* w, std::set<ulong>& s) : window(w), seen(s) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* w = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::KeyPress && w && w->window() == window &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                seen.insert(static_cast<QKeyEvent*>(event)->timestamp());
            return false;
        }
    } watch(mc, escs);
    qApp->installEventFilter(&watch);
    const auto escape = [&] {
        const std::size_t before = escs.size();
        ASSERT_NO_FATAL_FAILURE(XdotoolKey("Escape"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return escs.size() > before; }, 5000)) << "Esc never reached the arranger";
        QApplication::processEvents();
    };

    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(QApplication::activeWindow(), mc);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        ASSERT_NO_FATAL_FAILURE(escape());
        tempoAsItWas();
    }

    // Bar 2 selected with a click on its chord, then dragged one bar to the left.
    PrivateXServer& x = *ProgramX();
    QLabel* label = Child<QLabel>(mc, "Label1_2");
    ASSERT_EQ(label->property("Tag").toInt(), 2);
    ASSERT_NO_FATAL_FAILURE(ClickOnServer(label, label->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([] { return MCSong.Bars[2].Selected != 0; }, 5000));
    const QPoint press = label->mapToGlobal(label->rect().center());
    const auto chords = [] {
        std::vector<int> out;
        for (std::size_t b = 0; b <= 4; ++b) out.push_back(MCSong.Bars[b].ChordNote);
        return out;
    };
    const std::vector<int> atPress = chords();
    const int bar = 4 * mc->PixelsPerBeat();
    ASSERT_TRUE(x.MoveTo(press.x(), press.y()));
    ASSERT_TRUE(x.Button(true));
    for (int step = 1; step <= 4; ++step) ASSERT_TRUE(x.MoveTo(press.x() - step * (bar + 8) / 4, press.y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chords() == std::vector<int>{0, 2, 1, 3, 4}; }, 5000))
        << testing::PrintToString(chords());
    ASSERT_NO_FATAL_FAILURE(escape());
    EXPECT_EQ(chords(), atPress);
    tempoAsItWas();
    // The rest of the press moves nothing.
    ASSERT_TRUE(x.MoveTo(press.x() - 2 * bar - 8, press.y()));
    ASSERT_TRUE(x.Button(false));
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }, 5000));
    EXPECT_EQ(chords(), atPress);
    tempoAsItWas();
    qApp->removeEventFilter(&watch);
}

// The dialogs' titles as a window manager (openbox) draws them in their
// frames at 96 dots per inch: whole, as wide as with the dialog 400 pixels
// wider ("Change c… el's name", "FX Setup…istortion]" and "Insert …e bars"
// were cut). The input boxes of Edit > "Set channel's name..." and of the
// chord menu's "Insert multiple bars...", Edit > "Set up channel FX" >
// "Distortion", and the other small dialogs whose frames were narrower than
// their titles.
TEST_F(MusicCreatorSession, TheDialogsAreWideEnoughForTheirTitles) {
    if (!XWindowManager::Available()) GTEST_SKIP() << "openbox is not installed";
    ASSERT_NO_FATAL_FAILURE(StartOnDesktop());
    ASSERT_GT(ChannelCount, 0);
    SendMsg(Msg_SelectChannel, ChannelTable[0].ChannelID);
    // The input boxes as the program shows them.
    QtUi boxes;
    ui::UiSeam* const recording = ui::InstallUi(&boxes);
    struct Reinstall {
        ui::UiSeam* seam;
        ~Reinstall() { ui::InstallUi(seam); }
    } reinstall{recording};
    // The dialog of this title, once the program shows it: its title checked,
    // then closed as its cancel button would (for a box the program waits on).
    std::map<std::string, std::string> found;  // title: "" when whole, else what was wrong
    const auto checkWhenShown = [&found](const QString& title) {
        auto* timer = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [&found, timer, tries, title] {
            QWidget* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == title) dialog = w;
            if (dialog == nullptr && ++*tries < 500) return;
            timer->stop();
            timer->deleteLater();
            if (dialog == nullptr) return;
            const ::testing::AssertionResult whole = TitleShownWhole(*dialog);
            found[title.toStdString()] = whole ? "" : whole.message();
            if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
            else dialog->close();
        });
        timer->start(10);
    };
    const auto expectWhole = [&found](const char* title) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return found.count(title) != 0; }, 20000)) << title << " never showed";
        EXPECT_EQ(found[title], "") << title;
    };

    QMenu* edit = main->findChild<QMenu*>("mnuEditTop");
    checkWhenShown(QStringLiteral("Change current channel's name"));
    ASSERT_NO_FATAL_FAILURE(Choose({edit}, Item("mnuEdit_4")));
    expectWhole("Change current channel's name");
    checkWhenShown(QStringLiteral("FX Setup [Distortion]"));
    ASSERT_NO_FATAL_FAILURE(
        Choose({edit, main->findChild<QMenu*>("mnuSetChannel_FXTop")}, Item("mnuSetChannel_FX_4")));
    expectWhole("FX Setup [Distortion]");

    // The chord menu of bar 1 ("..." beside its chord), "Insert multiple bars...".
    ASSERT_NO_FATAL_FAILURE(ShowArranger());
    auto* dots = Child<QPushButton>(mc, "Command1_1");
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* insert = menu ? menu->findChild<QAction*>(QStringLiteral("mnuChordSel_12")) : nullptr;
        if (insert == nullptr) return;
        timer->stop();
        timer->deleteLater();
        QTest::mouseMove(menu, menu->actionGeometry(insert).center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(insert).center());
    });
    timer->start(10);
    checkWhenShown(QStringLiteral("Insert multiple bars"));
    QTest::mouseClick(dots, Qt::LeftButton);
    expectWhole("Insert multiple bars");

    // The small dialogs of the events editor and the channel list.
    for (QWidget* dialog : std::initializer_list<QWidget*>{new frmSetVol(main.get()),
                                                           new frmEvEd_MCEventProperties(main.get()),
                                                           new frmEvEd_TimePosProperties(main.get())}) {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        checkWhenShown(dialog->windowTitle());
        const std::string title = dialog->windowTitle().toStdString();
        dialog->show();
        expectWhole(title.c_str());
    }
}

// Under a window manager that raises the window it activates: a row's sound
// picked in the pattern editor's sound picker with "Set" gives the focus back
// to the pattern editor, which stays in front with the arranger; and when the
// user clicks into the main window, both come back above it, their owner, the
// pattern editor in front. The arranger still goes down to an icon alone.
TEST_F(MusicCreatorSession, AfterSetInTheSoundPickerTheToolWindowsStayAboveTheMainWindow) {
    if (!XWindowManager::Available()) GTEST_SKIP() << "openbox is not installed";
    XWindowManager wm(*ProgramX());
    ASSERT_TRUE(wm.Running());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ShowArranger());

    // The drums box's "Edit...", then a double click on the first row's sound.
    frmDrumsPatEd* editor = ShowDrumsPatEd(mc);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    QTest::mouseDClick(Child<QLineEdit>(editor, "Text2_0"), Qt::LeftButton);
    frmDrumsSoundSelection* picker = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (picker = editor->SoundPicker()) != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    QListWidget* sounds = Child<QListWidget>(picker, "List1");
    QTest::mouseClick(sounds->viewport(), Qt::LeftButton, {}, sounds->visualItemRect(sounds->item(9)).center());
    QTest::mouseClick(Child<QPushButton>(picker, "Command1"), Qt::LeftButton);  // "Set"
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->SoundPicker() == nullptr; }, 5000));

    PrivateXServer& x = *ProgramX();
    const auto inFrontOfMain = [&](QWidget* w) { return x.StackPlace(w->winId()) > x.StackPlace(main->winId()); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == editor; }, 5000))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    EXPECT_TRUE(QTest::qWaitFor([&] { return inFrontOfMain(editor) && inFrontOfMain(mc); }, 5000));

    // The user clicks into the main window, which the window manager brings to
    // the front: in front of another program's window, not of its own.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    const QRect frame = main->geometry();
    other.setGeometry(frame.center().x(), frame.y(), frame.width() / 2, frame.height());
    other.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return x.StackPlace(other.winId()) > x.StackPlace(main->winId()); }, 5000));
    // Where the frame's window area is bare: a point of it the server shows
    // the main window at, no other window over it (the window manager places
    // the tool windows where it finds room and frames the other program's).
    QWidget* area = main->centralWidget();
    const unsigned long mainFrame = x.TopLevelOf(main->winId());
    ASSERT_NE(mainFrame, 0u);
    QPoint bare(-1, -1);
    for (int y = area->height() - 10; y > 10 && bare.x() < 0; y -= 20)
        for (int across = 10; across < area->width() - 10 && bare.x() < 0; across += 20) {
            const QPoint at = area->mapToGlobal(QPoint(across, y));
            if (x.TopLevelAt(at.x(), at.y()) == mainFrame) bare = at;
        }
    ASSERT_GE(bare.x(), 0) << "other windows cover the whole main window";
    ASSERT_TRUE(x.Click(bare.x(), bare.y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return x.StackPlace(main->winId()) > x.StackPlace(other.winId()); }, 5000))
        << "the click reached top-level " << x.TopLevelAt(bare.x(), bare.y()) << ", the main window's is " << mainFrame;
    EXPECT_TRUE(QTest::qWaitFor([&] { return inFrontOfMain(editor) && inFrontOfMain(mc); }, 5000));
    EXPECT_GT(x.StackPlace(editor->winId()), x.StackPlace(mc->winId()));
    editor->close();
    mc->close();  // its close box minimises it
    EXPECT_TRUE(QTest::qWaitFor([&] { return mc->isMinimized() && !x.Viewable(mc->winId()); }, 5000));
}

// The Patch List opened with a click on a lane's patch button takes the
// user's keys and clicks: the arrows and Enter set a patch, a click on a row and
// "Cancel" change nothing. After each the main window and the arranger take
// input again, the arranger with the keyboard, and the lane's button, the
// channel and the properties panel show the patch the channel has.
TEST_F(MusicCreatorSession, ThePatchListOfALaneTakesKeysAndClicksAndGivesTheWindowsBack) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ShowArranger());
    mc->setGeometry(40, 140, 1000, 640);
    ASSERT_NO_FATAL_FAILURE(AddLane(2));  // "Distorted Guitar"
    const std::int32_t lane = LaneOfStyle(2);
    ASSERT_GE(lane, 0);
    const std::int32_t id = MCSong.Channels[static_cast<std::size_t>(lane)].ChannelID;
    // The properties panel shows the lane's channel.
    SendMsg(Msg_SelectChannel, id);
    auto* panel = dynamic_cast<frmChannelProperties*>(Views().ChannelProperties);
    ASSERT_NE(panel, nullptr);
    auto* laneButton = Child<controls::wbButton>(mc, "wbButton3_0");
    auto* panelButton = Child<controls::wbButton>(panel, "wbButton3");
    const auto patch = [&] { return ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))].Patch; };
    const auto shown = [&] {
        return std::vector<std::string>{laneButton->Caption().toStdString(), panelButton->Caption().toStdString()};
    };
    ASSERT_EQ(shown(), (std::vector<std::string>{"29 - Overdriven Guitar", "29 - Overdriven Guitar"}));

    // A click on the lane's button opens the list on the lane's patch, the
    // list's own keys and clicks reaching it.
    const auto openList = [&](frmPatchSelectionWin*& list) {
        mc->raise();
        ASSERT_NO_FATAL_FAILURE(SettleFocus(*mc));
        ASSERT_NO_FATAL_FAILURE(ClickOnServer(laneButton, laneButton->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return (list = SharedPatchSelectionWin()) != nullptr && list->isVisible(); },
                                    5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == list; }, 5000));
        ASSERT_NO_FATAL_FAILURE(SettleFocus(*list));
        EXPECT_TRUE(list->isEnabled()) << "the list is greyed";
        EXPECT_EQ(list->ChannelID, id);
        EXPECT_EQ(Child<QListWidget>(list, "List1")->currentRow(), patch());
    };
    // Closed: both windows take input, the arranger has the keyboard.
    const auto windowsBack = [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return SharedPatchSelectionWin() == nullptr; }, 5000));
        EXPECT_TRUE(main->isEnabled());
        EXPECT_TRUE(mc->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return HasFocus(mc); }, 5000))
            << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->objectName().toStdString() : "none");
    };

    // Down twice, then Enter (Set).
    frmPatchSelectionWin* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(openList(list));
    QListWidget* rows = Child<QListWidget>(list, "List1");
    const std::string chosen = rows->item(31)->text().toStdString();
    for (int i = 0; i < 2; ++i) HoldKey(XK_Down, 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->currentRow() == 31; }, 5000)) << rows->currentRow();
    HoldKey(XK_Return, 40);
    ASSERT_NO_FATAL_FAILURE(windowsBack());
    EXPECT_EQ(patch(), 31);
    EXPECT_EQ(shown(), (std::vector<std::string>{chosen, chosen}));

    // A click on a row beside the patch's, then "Cancel".
    ASSERT_NO_FATAL_FAILURE(openList(list));
    rows = Child<QListWidget>(list, "List1");
    const auto inView = [&](int r) { return rows->viewport()->rect().contains(rows->visualItemRect(rows->item(r))); };
    const int other = inView(32) ? 32 : 30;
    ASSERT_TRUE(inView(other)) << "neither row beside the patch's is in view";
    ASSERT_NO_FATAL_FAILURE(ClickOnServer(rows->viewport(), rows->visualItemRect(rows->item(other)).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->currentRow() == other; }, 5000)) << rows->currentRow();
    auto* cancel = Child<QPushButton>(list, "Command2");
    ASSERT_NO_FATAL_FAILURE(ClickOnServer(cancel, cancel->rect().center()));
    ASSERT_NO_FATAL_FAILURE(windowsBack());
    EXPECT_EQ(patch(), 31);
    EXPECT_EQ(shown(), (std::vector<std::string>{chosen, chosen}));
}

}  // namespace
}  // namespace mvr::test::mc_user_session

int main(int argc, char** argv) { return mvr::test::RunProgramTests(argc, argv); }
