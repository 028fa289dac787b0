// The Music Creator's part boxes as a user finds them in the program: Melvora2
// started on a private X server (Qt's xcb platform), its Music Creator window
// opened from the main window's button, one lane of each style added with "Add
// channel" and an event placed on each at the song's start, whose boxes fill
// their defaults on the first redraw. Real clicks on the boxes on the canvas
// then choose a drum pattern and one of its optional rows, a piano chord and
// octave, a bass fill, a riff and its octave, and a clean-guitar picking
// pattern, speed and repeat, each with its one undo step; the Edit menu undoes
// and redoes them all; the project saved and opened again keeps every block;
// the MIDI export (read back by mido) plays what the boxes show.
//
// A second run records a piano style key into an ordinary channel and opens
// the recorded event's properties from the events editor: the real piano box,
// in properties mode, whose octave change comes back into the event.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../musiccreator/McPartBoxSupport.h"
#include "McPartBlockFacts.h"
#include "McSessionLanes.h"
#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/KeyboardClass.h"
#include "input/KeyMap.h"
#include "input/KeyboardSetupLogic.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCLanes.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/engine/PatternFiles.h"
#include "musiccreator/parts/CleanGuitarBoxLogic.h"
#include "musiccreator/parts/DrumsBoxLogic.h"
#include "musiccreator/parts/GuitarDistBoxLogic.h"
#include "musiccreator/parts/BassBoxLogic.h"
#include "musiccreator/parts/PianoBoxLogic.h"
#include "platform/files/AtomicFile.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "platform/vst/Melvora.h"
#include "program/ChannelTemplate.h"
#include "program/ChannelWizardLogic.h"
#include "program/ChannelsListLogic.h"
#include "program/MsgManager.h"
#include "project/ProjectState.h"
#include "support/ProgramSession.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/MidiReadout.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "ui/channels/ChannelsList.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEvEd_MCEventProperties.h"
#include "ui/editors/events/frmEventsEditor.h"
#include "ui/main/frmMain.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/musiccreator/parts/PartBoxWidget.h"
#include "ui/musiccreator/parts/mcCtrlPianoV2.h"
#include "ui/musiccreator/window/frmMC_AddChannel.h"
#include "ui/program/frmStartUp.h"
#include "ui/input/frmREC_PianoLayout.h"
#include "ui/project/frmNewFile.h"

namespace mvr::test::mc_session {
namespace {

using Block = std::array<std::uint8_t, 201>;
constexpr std::int32_t kDrums = 0, kClean = 1, kDist = 2, kBass = 3, kPiano = 4;

PartBlockFacts Facts(const std::map<std::int32_t, Block>& blocks, std::int32_t style) {
    return FactsOf(blocks.at(style).data());
}


// The blocks of the used events by their lanes' styles.
std::map<std::int32_t, Block> BlocksByStyle() {
    std::map<std::int32_t, Block> out;
    for (const MCData& e : MCSong.Events) {
        if (e.Used == 0) continue;
        for (const MCChannelData& lane : MCSong.Channels)
            if (lane.Used != 0 && lane.TrackID == e.TrackID) out[lane.Style] = e.CtrlData;
    }
    return out;
}

struct PartBoxesSession : ProgramSession {
    void SetUp() override {
        ProgramSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(CopyShippedTemplate("default.mvr"));
        std::filesystem::copy(std::string(MELVORA_OUTPUT_DIR) + "/templates/channels", dir / "prog/templates/channels",
                              std::filesystem::copy_options::recursive);
        // The patterns folder: a drum pattern, two bass fills and two riffs; no
        // "guitarclean.txt", so the clean guitar offers its built-in patterns.
        // The drum pattern's hits use the optional groups 1 and 3.
        dir.Write("prog/patterns/Drums/rock beat", DrumPatternBytes(SixRowPattern({0, 1, 3})));
        dir.Write("prog/patterns/bass/1 hit.txt", "0:0\r\n");
        dir.Write("prog/patterns/bass/walk.txt", "0:0\r\n1:2\r\n2:4\r\n3:2\r\n");
        dir.Write("prog/patterns/GuitarDist/1.txt", "0:0 on\r\n1:0 off\r\n");
        dir.Write("prog/patterns/GuitarDist/lift.txt", "0:0 on\r\n0.5:0 off\r\n1:7 on\r\n1.5:7 off\r\n");
    }

    // In the open popup menu, the arrow keys down to the entry of this text,
    // then Key on it (Return chooses, Right opens its submenu).
    static void Pick(const QString& text, Qt::Key key = Qt::Key_Return, QWidget* notThis = nullptr) {
        QMenu* menu = NextPopup(notThis);
        ASSERT_NE(menu, nullptr) << "no menu for " << text.toStdString();
        const auto on = [&] { return menu->activeAction() != nullptr && menu->activeAction()->text() == text; };
        for (int i = 0; i < 64 && !on(); ++i) QTest::keyClick(menu, Qt::Key_Down);
        QStringList entries;
        for (QAction* a : menu->actions()) entries << a->text();
        ASSERT_TRUE(on()) << text.toStdString() << " not in " << entries.join(", ").toStdString();
        QTest::keyClick(menu, key);
    }
    // A chord type's submenu, then the root in it.
    static void PickInSubmenu(const QString& group, const QString& entry) {
        QMenu* top = NextPopup();
        ASSERT_NE(top, nullptr);
        ASSERT_NO_FATAL_FAILURE(Pick(group, Qt::Key_Right));
        ASSERT_NO_FATAL_FAILURE(Pick(entry, Qt::Key_Return, top));
    }

    frmMusicCreator* Creator() const { return dynamic_cast<frmMusicCreator*>(Views().MusicCreator); }
    // The box on the canvas showing the event of a style's lane.
    PartBoxWidget* BoxOf(std::int32_t style) const {
        MCCanvasHost* host = Creator()->CanvasHost();
        for (std::int32_t i = 0; i <= host->EventBoxesLast; ++i) {
            const MC_CtrlInterfaceClass& proxy = *host->EventBoxes[static_cast<std::size_t>(i)];
            if (proxy.DataType == style && proxy.Box() != nullptr) return dynamic_cast<PartBoxWidget*>(proxy.Box());
        }
        return nullptr;
    }
    // What the boxes on the canvas show: the drum pattern, the clean guitar's
    // pattern and speed, the riff and its octave, the bass fill, the piano chord and octave.
    std::vector<std::string> Shown() const {
        const PartBoxWidget *drums = BoxOf(kDrums), *clean = BoxOf(kClean), *dist = BoxOf(kDist),
                            *bass = BoxOf(kBass), *piano = BoxOf(kPiano);
        if (!drums || !clean || !dist || !bass || !piano) return {};
        const auto& c = static_cast<const CleanGuitarBoxLogic&>(clean->Logic());
        const auto& d = static_cast<const GuitarDistBoxLogic&>(dist->Logic());
        const auto& p = static_cast<const PianoBoxLogic&>(piano->Logic());
        // A blank at a field's end is not seen.
        std::string pattern = c.PatternField();
        while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
        return {static_cast<const DrumsBoxLogic&>(drums->Logic()).PatternCaption(),
                pattern,
                c.SpeedCaption(),
                d.RiffField(),
                d.OctaveField(),
                static_cast<const BassBoxLogic&>(bass->Logic()).FillField(),
                p.ChordCaption(),
                p.OctaveField()};
    }
    // A click on the canvas at the middle of a box's item, as the user points at it.
    void ClickItem(std::int32_t style, std::int32_t code) {
        PartBoxWidget* box = BoxOf(style);
        ASSERT_NE(box, nullptr) << style;
        ASSERT_TRUE(box->isVisible()) << style;
        const PartItem* item = box->Logic().FindItem(code);
        ASSERT_NE(item, nullptr) << style << ":" << code;
        const QPoint at = box->geometry().topLeft() + QPoint(item->Left + item->Width / 2, item->Top + item->Height / 2);
        QWidget* canvas = Creator()->Canvas();
        QTest::mouseMove(canvas, at);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    }
    // Waits for the undo stack to reach Depth steps with the caption on top.
    static void ExpectStep(std::int32_t depth, const std::string& caption) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return UndoModule::UndoCount() == depth; }, 5000))
            << UndoModule::UndoCount() << " steps, want " << depth << " (" << caption << ")";
        EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo " + caption);
    }
    // The row of the channel list showing this channel; -1 for none.
    std::int32_t RowOf(std::int32_t channelID) const {
        ChannelsList* list = main->ChannelsPane();
        for (std::int32_t row = 0; row < 20; ++row) {
            const ChannelsListRowParts parts = list->Logic().RowParts(row);
            if (parts.Visible && parts.ChannelID == channelID) return row;
        }
        return -1;
    }
    QPoint RowPoint(std::int32_t channelID) const {
        const ChannelsListRowParts parts = main->ChannelsPane()->Logic().RowParts(RowOf(channelID));
        return QPoint(parts.NumberBox.x + parts.NumberBox.w / 2, parts.NumberBox.y + parts.NumberBox.h / 2);
    }
};

TEST_F(PartBoxesSession, EachBoxsChoicesByClicksUndoSaveReopenAndExport) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The main window's Music Creator button brings its window.
    auto* button = main->findChild<controls::wbButton*>(QStringLiteral("Command2"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 20));
    frmMusicCreator* mc = Creator();
    ASSERT_NE(mc, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mc->isVisible() && !mc->isMinimized(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mc));
    mc->resize(std::max(mc->width(), 900), std::max(mc->height(), 760));

    for (std::int32_t style : {kDrums, kClean, kDist, kBass, kPiano}) ASSERT_NO_FATAL_FAILURE(AddLaneThroughDialog(*mc, style));
    ASSERT_NO_FATAL_FAILURE(SettleFocus(*mc));
    ASSERT_EQ(arranger::UsedLaneCount(), 5);
    for (std::int32_t style = 0; style < 5; ++style) {
        ASSERT_GE(LaneOfStyle(style), 0) << style;
        ASSERT_GE(arranger::AddMCEvent(LaneOfStyle(style), 0.0f, 4.0f), 0);
    }
    mc->Update_View();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mc->CanvasHost()->EventBoxesLast == 4; }, 5000));

    // The first redraw filled each kind's defaults.
    const std::map<std::int32_t, Block> defaults = BlocksByStyle();
    ASSERT_EQ(defaults.size(), 5u);
    EXPECT_EQ(defaults.at(kDrums), Block{}) << "the drums have no defaults";
    {
        const PartBlockFacts piano = Facts(defaults, kPiano), clean = Facts(defaults, kClean),
                             dist = Facts(defaults, kDist), bass = Facts(defaults, kBass);
        EXPECT_EQ(piano.ChordOctave, 4);
        EXPECT_EQ(piano.ChordNotes, (std::vector<int>{60, 64, 67}));
        EXPECT_EQ(clean.ChordNotes, (std::vector<int>{48, 52, 55, 60, 64}));
        EXPECT_EQ(clean.SpeedExp, 1);
        EXPECT_EQ(clean.PickPattern, "--") << "no pattern";
        EXPECT_EQ(dist.RiffName, "1");
        EXPECT_EQ(dist.Octave, 0);
        EXPECT_EQ(bass.FillName, "1 hit");
        EXPECT_EQ(bass.PreSet, 0) << "no lead-in";
    }
    const std::vector<std::string> shownDefaults = Shown();
    const std::int32_t base = UndoModule::UndoCount();

    // Drums: "Rock Beat" from the pattern menu, then its first optional row (group 1).
    ClickItem(kDrums, DrumsBoxLogic::kPatternButton);
    ASSERT_NO_FATAL_FAILURE(Pick(QStringLiteral("Rock Beat")));
    ASSERT_NO_FATAL_FAILURE(ExpectStep(base + 1, "change event pattern"));
    ClickItem(kDrums, DrumsBoxLogic::kFirstRow);
    ASSERT_NO_FATAL_FAILURE(ExpectStep(base + 2, "change event pattern"));

    // Piano: "Seventh" > "G" (no step), then octave "5".
    ClickItem(kPiano, PianoBoxLogic::kChordButton);
    ASSERT_NO_FATAL_FAILURE(PickInSubmenu(QStringLiteral("Seventh"), QStringLiteral("G")));
    ASSERT_TRUE(QTest::qWaitFor([] { return FactsOf(BlocksByStyle().at(kPiano).data()).ChordNote == 7; }, 5000));
    EXPECT_EQ(UndoModule::UndoCount(), base + 2);
    ClickItem(kPiano, PianoBoxLogic::kOctaveSelector);
    ASSERT_NO_FATAL_FAILURE(Pick(QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(ExpectStep(base + 3, "change event octave"));

    // Bass: the fill "Walk".
    ClickItem(kBass, BassBoxLogic::kFillSelector);
    ASSERT_NO_FATAL_FAILURE(Pick(QStringLiteral("Walk")));
    ASSERT_NO_FATAL_FAILURE(ExpectStep(base + 4, "change event fill"));

    // Distorted guitar: the riff "Lift", then octave "2".
    ClickItem(kDist, GuitarDistBoxLogic::kRiffSelector);
    ASSERT_NO_FATAL_FAILURE(Pick(QStringLiteral("Lift")));
    ASSERT_NO_FATAL_FAILURE(ExpectStep(base + 5, "change event riff"));
    ClickItem(kDist, GuitarDistBoxLogic::kOctaveSelector);
    ASSERT_NO_FATAL_FAILURE(Pick(QStringLiteral("2")));
    ASSERT_NO_FATAL_FAILURE(ExpectStep(base + 6, "change event octave"));

    // Clean guitar: "1 3 2 4" of the built-in "Default" group, "+" and Repeat.
    ClickItem(kClean, CleanGuitarBoxLogic::kPatternSelector);
    ASSERT_NO_FATAL_FAILURE(PickInSubmenu(QStringLiteral("Default"), QStringLiteral("1 3 2 4")));
    ASSERT_NO_FATAL_FAILURE(ExpectStep(base + 7, "change event setup"));
    ClickItem(kClean, CleanGuitarBoxLogic::kFaster);
    ASSERT_NO_FATAL_FAILURE(ExpectStep(base + 8, "change event speed"));
    ClickItem(kClean, CleanGuitarBoxLogic::kRepeat);
    ASSERT_NO_FATAL_FAILURE(ExpectStep(base + 9, "change event setup"));

    const std::map<std::int32_t, Block> chosen = BlocksByStyle();
    const std::vector<std::string> shownChosen = Shown();
    ASSERT_EQ(shownChosen.size(), shownDefaults.size());
    for (std::size_t i = 0; i < shownChosen.size(); ++i) EXPECT_NE(shownChosen[i], shownDefaults[i]) << i;
    {
        const Block& drums = chosen.at(kDrums);
        EXPECT_EQ(Facts(chosen, kDrums).PatternName, "Rock Beat");
        EXPECT_EQ(Facts(chosen, kDrums).PatternSet, -1);
        EXPECT_EQ((std::vector<int>{drums[86], drums[87], drums[90], drums[91]}), (std::vector<int>{255, 255, 0, 0}))
            << "group 1 on, group 3 off";
        EXPECT_EQ(Facts(chosen, kPiano).ChordNotes, (std::vector<int>{79, 83, 86, 89}));
        EXPECT_EQ(Facts(chosen, kPiano).ChordOctave, 5);
        EXPECT_EQ(Facts(chosen, kBass).FillName, "Walk");
        EXPECT_EQ(Facts(chosen, kDist).RiffName, "Lift");
        EXPECT_EQ(Facts(chosen, kDist).Octave, 1);
        const PartBlockFacts clean = Facts(chosen, kClean);
        EXPECT_EQ(clean.PickPattern, "1 3 2 4");
        EXPECT_EQ(clean.SpeedExp, 2);
        EXPECT_EQ(clean.ChordRepeat, 1);
    }

    // Edit > Undo nine times gives back the defaults; Edit > Redo nine times the choices.
    QMenu* edit = main->findChild<QMenu*>(QStringLiteral("mnuEditTop"));
    ASSERT_NE(edit, nullptr);
    for (std::int32_t step = 9; step > 0; --step) {
        ASSERT_NO_FATAL_FAILURE(Choose({edit}, Item("mnuEdit_0")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return UndoModule::UndoCount() == base + step - 1; }, 5000)) << step;
    }
    EXPECT_EQ(BlocksByStyle(), defaults);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() == shownDefaults; }, 2000)) << testing::PrintToString(Shown());
    for (std::int32_t step = 1; step <= 9; ++step) {
        ASSERT_NO_FATAL_FAILURE(Choose({edit}, Item("mnuEdit_1")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return UndoModule::UndoCount() == base + step; }, 5000)) << step;
    }
    EXPECT_EQ(BlocksByStyle(), chosen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() == shownChosen; }, 2000)) << testing::PrintToString(Shown());

    // File > Save, File > New (the song goes), File > Open: the same blocks.
    const std::string saved = dir / "songs/parts.mvr";
    ASSERT_NO_FATAL_FAILURE(SaveWith("mnu_File_2", saved));
    ASSERT_NO_FATAL_FAILURE(NewFromFirstTemplate());
    ASSERT_TRUE(QTest::qWaitFor([] { return BlocksByStyle().empty(); }, 10000));
    ui.fileAnswers = {saved};
    ASSERT_NO_FATAL_FAILURE(Choose({main->FileMenu()}, Item("mnu_File_1")));
    ASSERT_TRUE(QTest::qWaitFor([] { return BlocksByStyle().size() == 5; }, 10000)) << testing::PrintToString(ui.Texts());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() == shownChosen; }, 5000)) << testing::PrintToString(Shown());
    EXPECT_EQ(BlocksByStyle(), chosen);

    // File > Export to > "Midi file...", read back by mido.
    const std::string mid = dir / "songs/parts.mid";
    MidiReadout read;
    ASSERT_NO_FATAL_FAILURE(ExportMidi(mid, MIDI_READER, read));
    const std::string& parsed = read.text;
    const std::int64_t division = read.division;
    std::map<std::int32_t, std::vector<std::pair<std::int64_t, int>>> ons;  // MIDI channel -> (tick, key)
    for (const auto& [ch, key, tick] : read.ons) ons[ch].emplace_back(tick, key);
    ASSERT_GT(division, 0) << parsed;
    for (auto& [ch, notes] : ons) std::sort(notes.begin(), notes.end());
    const auto keysOn = [&](std::int32_t style) {
        std::set<int> keys;
        for (const auto& [tick, key] : ons[MidiChannelOfLane(LaneOfStyle(style))]) keys.insert(key);
        return keys;
    };
    // The drums on MIDI channel 10: the hit of no group and the ticked group 1's, not group 3's.
    EXPECT_EQ(MidiChannelOfLane(LaneOfStyle(kDrums)), 9);
    ASSERT_EQ(ons[9].size(), 2u) << parsed;
    EXPECT_EQ(keysOn(kDrums), std::set<int>{36});
    EXPECT_EQ(keysOn(kPiano), (std::set<int>{79, 83, 86, 89})) << parsed;
    // The riff on C: 48 and 55 at octave "1", an octave higher at "2".
    const auto& riff = ons[MidiChannelOfLane(LaneOfStyle(kDist))];
    EXPECT_EQ(keysOn(kDist), (std::set<int>{60, 67})) << parsed;
    ASSERT_GE(riff.size(), 2u) << parsed;
    EXPECT_EQ(riff[0], (std::pair<std::int64_t, int>{0, 60}));
    EXPECT_EQ(riff[1], (std::pair<std::int64_t, int>{division, 67}));
    // Notes 1, 3, 2 and 4 of C major (48, 52, 55, 60, 64) every quarter beat, to the event's end.
    std::vector<std::pair<std::int64_t, int>> picked;
    const std::array<int, 4> order = {48, 55, 52, 60};
    for (std::int64_t i = 0; i < 16; ++i) picked.emplace_back(i * division / 4, order[static_cast<std::size_t>(i % 4)]);
    EXPECT_EQ(ons[MidiChannelOfLane(LaneOfStyle(kClean))], picked) << parsed;
}


constexpr int kKeyQ = 16;  // the key map's entry of the Q key

// The shipped "Pop - Ballad" cut to half its size and chosen in the drums box's
// menu: the box shows no pattern, and the user is told once which file is
// damaged and how, as the drum player tells it. Chosen again, or the box
// redrawn, it is not told again.
TEST_F(PartBoxesSession, ADamagedDrumPatternChosenInTheBoxIsToldOnce) {
    ResetDamagedPatternNotices();
    std::string shipped;
    ASSERT_TRUE(fs::ReadWholeFile(std::string(MELVORA_OUTPUT_DIR) + "/patterns/Drums/Pop - Ballad", shipped));
    const DrumPatternRead whole = ParseDrumPattern(shipped);
    ASSERT_EQ(whole.Status, DrumPatternStatus::Ok);
    const std::size_t hits = whole.Pattern.Hits.size(), head = shipped.size() - hits * 7, cut = shipped.size() / 2;
    ASSERT_GT(cut, head) << "half the file ends in its hits";
    const std::string file = dir.Write("prog/patterns/Drums/Pop - Ballad", shipped.substr(0, cut));
    const std::string told = "The drum pattern \"" + file + "\" is damaged: the file holds " +
                             std::to_string((cut - head) / 7) + " of its " + std::to_string(hits) +
                             " hits. It plays as an empty pattern.";

    ASSERT_NO_FATAL_FAILURE(Start());
    auto* button = main->findChild<controls::wbButton*>(QStringLiteral("Command2"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 20));
    frmMusicCreator* mc = Creator();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mc->isVisible() && !mc->isMinimized(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mc));
    ASSERT_NO_FATAL_FAILURE(AddLaneThroughDialog(*mc, kDrums));
    ASSERT_NO_FATAL_FAILURE(SettleFocus(*mc));
    ASSERT_GE(arranger::AddMCEvent(LaneOfStyle(kDrums), 0.0f, 4.0f), 0);
    mc->Update_View();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mc->CanvasHost()->EventBoxesLast == 0; }, 5000));
    const auto warnings = [&] {
        std::vector<std::string> out;
        for (const ui::Message& m : ui.messages)
            if (m.icon == ui::Icon::Warning) out.push_back(m.text);
        return out;
    };
    const auto caption = [&] { return static_cast<const DrumsBoxLogic&>(BoxOf(kDrums)->Logic()).PatternCaption(); };

    ClickItem(kDrums, DrumsBoxLogic::kPatternButton);
    ASSERT_NO_FATAL_FAILURE(Pick(QStringLiteral("Pop - Ballad")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !warnings().empty(); }, 5000)) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(warnings(), std::vector<std::string>{told});
    EXPECT_EQ(caption(), "--");

    ClickItem(kDrums, DrumsBoxLogic::kPatternButton);
    ASSERT_NO_FATAL_FAILURE(Pick(QStringLiteral("Pop - Ballad")));
    mc->Update_View();
    QTest::qWait(1000);  // the main window tells what was noted every 250 ms
    EXPECT_EQ(warnings(), std::vector<std::string>{told});
    EXPECT_EQ(caption(), "--");
}

EventsEditorCtrl* EditorOf(std::int32_t slot) {
    return dynamic_cast<EventsEditorCtrl*>(ChannelObjects[static_cast<std::size_t>(slot)].EventsEditor.get());
}
// The channel's Music Creator events: ID and data.
std::vector<std::pair<std::int32_t, MCEventData>> MCEventsOf(std::int32_t slot) {
    std::vector<std::pair<std::int32_t, MCEventData>> out;
    ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass->ForEachEventInOrder(
        [&](std::int32_t, double, std::int32_t type, std::int32_t id, const EventData& data) {
            if (type == EventType_MCEvent)
                if (const auto* const* e = std::get_if<const MCEventData*>(&data); e && *e) out.emplace_back(id, **e);
            return true;
        });
    return out;
}

TEST_F(PartBoxesSession, ARecordedPianoStyleEventsPropertiesShowThePianoBoxAndKeepItsOctave) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // A piano channel from the new-channel wizard's template, and Q a "Style based event" key.
    ASSERT_TRUE(Load_ChannelTemplate(dir / "prog/templates/channels/Piano.txt", LoadedChannelTemplate, false));
    const std::optional<std::int32_t> id = ApplyChannelWizardResult(1, Const_NoValue);
    ASSERT_TRUE(id.has_value());
    const std::int32_t slot = GetChannelIndex(*id);
    ASSERT_GE(slot, 0);
    ASSERT_EQ(ChannelTable[static_cast<std::size_t>(slot)].Style, kPiano);
    ChooseKeyFunction(kKeyQ, kFunctionStyle);

    // The channel's row clicked, Rec, Q held, Stop.
    ChannelsList* list = main->ChannelsPane();
    ASSERT_GE(RowOf(*id), 0);
    QTest::mouseClick(list, Qt::LeftButton, {}, RowPoint(*id));
    ClickToolButton(main->CoolToolBar3(), 3);
    ASSERT_TRUE(QTest::qWaitFor([] { return Recording(); }, 10000)) << testing::PrintToString(ui.Texts());
    ASSERT_TRUE(DirectInputReady) << "the keyboard library did not open the X server's keyboard";
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    ProgramX()->Key(XK_q, true);
    QTest::qWait(700);
    ProgramX()->Key(XK_q, false);
    QTest::qWait(150);
    // The recording keyboard stands over the main window: out of the toolbar's way.
    if (QWidget* piano = main->RecPianoLayout())
        piano->move(main->frameGeometry().left(), main->frameGeometry().top() + 400);
    QApplication::processEvents();
    ClickToolButton(main->CoolToolBar3(), 5);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Recording() && !IsBusy(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return MCEventsOf(slot).size() == 1; }, 5000)) << MCEventsOf(slot).size();
    const auto [eventID, recorded] = MCEventsOf(slot)[0];
    EXPECT_EQ(recorded.Style, kPiano);
    const PartBlockFacts before = FactsOf(recorded.CtrlData.data());
    ASSERT_EQ(before.ChordOctave, 4) << "the piano worker's default octave";
    ASSERT_EQ(before.ChordNotes.size(), 3u);

    // Its editor opened with a double click on the row; "Properties" from the event's menu.
    EventsEditorCtrl* ed = EditorOf(slot);
    ASSERT_NE(ed, nullptr);
    QTest::mouseDClick(list, Qt::LeftButton, {}, RowPoint(*id));
    QWidget* frame = EditorFrameOf(ed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->resize(700, 460);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ed->ResizeRedrawPending; }, 5000));
    const auto label = [&]() -> const DrawnItem* {
        const std::int32_t rec = ed->ViewRecords.FindByID(eventID);
        for (const DrawnItem& d : ed->Items[DrawnPane::NoteArea])
            if (d.Kind == DrawnKind::EventLabel && d.Tag == rec) return &d;
        return nullptr;
    };
    ASSERT_NE(label(), nullptr);
    ed->VScroll1Bar()->setValue(std::max(0, label()->Y - 100));
    QApplication::processEvents();
    ASSERT_NE(label(), nullptr);
    const QPoint on = ed->NoteAreaOrigin() + QPoint(label()->X + 4, label()->Y + 4);
    QTest::mouseMove(ed, on);
    QTest::mouseClick(ed, Qt::RightButton, {}, on);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->PopupMenu() && ed->PopupMenu()->isVisible(); }, 5000));
    QMenu* menu = ed->PopupMenu();
    ASSERT_EQ(menu->objectName(), QStringLiteral("PopMnu_MCEventProp"));
    QAction* properties = menu->findChild<QAction*>(QStringLiteral("Mnu_MCEventProp_0"));
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseMove(menu, menu->actionGeometry(properties).center());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(properties).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ed->frmMCEventPropOBJ && ed->frmMCEventPropOBJ->isVisible(); }, 5000));
    QPointer<frmEvEd_MCEventProperties> dialog = ed->frmMCEventPropOBJ;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

    // The real piano box, flat in the panel's colour, over the event's block.
    auto* piano = dynamic_cast<mcCtrlPianoV2*>(dialog->PartBox());
    ASSERT_NE(piano, nullptr) << "not the piano box";
    EXPECT_TRUE(piano->special_CCEventPropertiesMode);
    EXPECT_EQ(piano->Kind().OctaveField(), "4");
    const PartItem* octave = piano->Logic().FindItem(PianoBoxLogic::kOctaveSelector);
    ASSERT_NE(octave, nullptr);
    // The part area takes the click and hands it to the box.
    const QPoint at =
        piano->geometry().topLeft() + QPoint(octave->Left + octave->Width / 2, octave->Top + octave->Height / 2);
    ASSERT_TRUE(dialog->Picture1()->rect().contains(at));
    QTest::mouseMove(dialog->Picture1(), at);
    QTest::mouseClick(dialog->Picture1(), Qt::LeftButton, {}, at);
    ASSERT_NO_FATAL_FAILURE(Pick(QStringLiteral("6")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return piano->Kind().OctaveField() == "6"; }, 5000));

    // Closed with "Set": the event has the box's octave and its notes two octaves up.
    QTest::mouseClick(dialog->Command2(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return MCEventsOf(slot).size() == 1 && FactsOf(MCEventsOf(slot)[0].second.CtrlData.data()).ChordOctave == 6; },
        5000));
    std::vector<int> twoUp = before.ChordNotes;
    for (int& n : twoUp) n += 24;
    EXPECT_EQ(FactsOf(MCEventsOf(slot)[0].second.CtrlData.data()).ChordNotes, twoUp);
}

}  // namespace
}  // namespace mvr::test::mc_session

int main(int argc, char** argv) { return mvr::test::RunProgramTests(argc, argv); }
