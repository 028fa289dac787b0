// The arranger as a user finds it, from Melvora2's start-up on a private X
// server (Qt's xcb platform) to a saved song, with real clicks and keys only.
// Four lanes from "Add channel" (drums, bass, clean guitar, piano); C for bar 0
// from its label's "..." menu fills the Auto lanes with the workers' defaults;
// the drum event takes a pattern from its box and becomes the drums lane's
// template; Am, F, G, C, Am, F for bars 1..6 and G seventh from "More
// chords..." for bar 7 give every lane its events, each drum event with the
// template's pattern. Bar 3's bass event is shortened to two beats and moved a
// beat later by dragging its box; bar 0's piano event becomes the piano lane's
// template with octave 5 and every piano event takes its settings; bars 0..3
// are copied from the bar menu and pasted at bar 8; a MIDI export is read by
// mido. Then a free bar goes in at bar 4 and the key becomes D major in the key
// box. The song saved, Undo steps back with the toolbar's button to the empty
// arrangement, each step's caption and song as they were; the saved song opened
// again exports the piano two semitones up, the clean guitar on the new chords,
// the drums at their pitches, and everything from bar 4 on one bar later.
//
// Pictures for a person to look at, from the same run (build/window-pictures/,
// "mc-story-*"): the window with four lanes and chords, a bar selection, a box
// drag with its outlines and placeholders, and each menu open.

#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QElapsedTimer>
#include <functional>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "McPartBlockFacts.h"
#include "McSessionLanes.h"
#include "model/UndoModule.h"
#include "musiccreator/engine/ArrangerClipboard.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCLanes.h"
#include "musiccreator/engine/MCUndoSnapshot.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/parts/DrumsBoxLogic.h"
#include "musiccreator/parts/PianoBoxLogic.h"
#include "output/GMPatchNames.h"
#include "support/ProgramFolder.h"
#include "project/ProjectState.h"
#include "support/ProgramSession.h"
#include "support/WindowControls.h"
#include "support/WindowPictures.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/musiccreator/parts/PartBoxWidget.h"
#include "ui/musiccreator/window/MCBarMenus.h"
#include "ui/musiccreator/window/MCBoxInteraction.h"
#include "ui/musiccreator/window/MCCanvasHost.h"
#include "ui/musiccreator/window/frmMC_SetChord.h"

namespace mvr::test::mc_story {
namespace {

using mc_session::FactsOf;
constexpr std::int32_t kDrums = 0, kClean = 1, kBass = 3, kPiano = 4;

// The test's drum pattern: a kick on the bar's first beat, a snare on its third.
constexpr const char* kDrumPatternFile = "Test - Kick and snare";
DrumPattern KickAndSnare() {
    DrumPattern p;
    p.RowNotes = {36, 38, 42, 46, 49, 51};
    p.PatternLength = 304;
    p.Hits = {DrumHit{0, 0, 1, 100}, DrumHit{152, 0, 2, 100}};
    return p;
}

QString PictureFile(const char* Name) {
    return WindowPictureFile(QStringLiteral(MELVORA_WINDOW_PICTURES_DIR), "mc-story-" + QString::fromLatin1(Name));
}
void SavePicture(QWidget* W, const char* Name) {
    ASSERT_NE(W, nullptr) << Name;
    EXPECT_TRUE(W->grab().save(PictureFile(Name))) << Name;
}

// In the popup menu that opens next (one running its own loop included), Down
// until the entry whose object name or text is Entry is the active one, then
// Return; with a Picture name the open menu's picture is saved first. An empty
// Entry closes the menu with Esc (for its picture). It waits for the menu at
// most kMenuWaitMs; *Chosen tells whether the entry was found.
constexpr int kMenuWaitMs = 15000;

std::shared_ptr<bool> ChooseInNextMenu(const QString& Entry, const char* Picture = nullptr) {
    auto chosen = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    // A loaded machine may take seconds to show the first popup: the menu is
    // looked for until kMenuWaitMs have passed, and the waits for the choice
    // allow for that (both end as soon as the menu is there).
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    const QString picture = Picture ? PictureFile(Picture) : QString();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* target = nullptr;
        if (menu && menu->isVisible())
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->isEnabled() &&
                    (a->objectName() == Entry || a->text().compare(Entry, Qt::CaseInsensitive) == 0))
                    target = a;
        if (!menu || !menu->isVisible() || (!Entry.isEmpty() && !target)) {
            if (waited->elapsed() < kMenuWaitMs) return;
            timer->stop();
            timer->deleteLater();
            if (menu) menu->close();
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (!picture.isEmpty()) {
            EXPECT_TRUE(menu->grab().save(picture)) << picture.toStdString();
        }
        if (Entry.isEmpty()) {
            QTest::keyClick(menu, Qt::Key_Escape);
            *chosen = true;
            return;
        }
        for (int i = 0; i < 40 && menu->activeAction() != target; ++i) QTest::keyClick(menu, Qt::Key_Down);
        *chosen = menu->activeAction() == target;
        QTest::keyClick(menu, Qt::Key_Return);
    });
    timer->start(10);
    return chosen;
}

// Waits until ChooseInNextMenu has chosen, for as long as it looks for its menu.
bool WaitChosen(const std::shared_ptr<bool>& Chosen) {
    return QTest::qWaitFor([&] { return *Chosen; }, kMenuWaitMs + 2000);
}

// Clicks until Done holds, as a user clicks again when a busy program let a
// click pass.
bool ClickUntil(const std::function<bool()>& Done, const std::function<void()>& Click) {
    for (int attempt = 0; attempt < 5 && !Done(); ++attempt) {
        Click();
        (void)QTest::qWaitFor(Done, 3000);
    }
    return Done();
}

// Clicks until the menu the click opens has been chosen from: a click goes only
// while no popup is open, so a menu that is up is never clicked over.
bool ClickUntilChosen(const std::shared_ptr<bool>& Chosen, const std::function<void()>& Click) {
    return ClickUntil([&] { return *Chosen; }, [&] {
        if (!QApplication::activePopupWidget()) Click();
    });
}

// What the user made of the song, without what is only selected: the used
// lanes, the used events (by their ID order) and the chords of the bars, the key.
std::string Song() {
    std::ostringstream out;
    out << "key " << MCSong.KeyNote << " " << MCSong.KeyMode << "\n";
    for (const MCChannelData& c : MCSong.Channels)
        if (c.Used != 0) out << "lane " << c.TrackID << " " << int(c.Style) << " " << c.Auto << " " << c.ChannelID << "\n";
    std::vector<const MCData*> events;
    for (const MCData& e : MCSong.Events)
        if (e.Used != 0) events.push_back(&e);
    std::sort(events.begin(), events.end(), [](const MCData* a, const MCData* b) { return a->ID < b->ID; });
    for (const MCData* e : events) {
        out << "event " << e->ID << " " << e->TrackID << " " << e->StartTime << " " << e->Length << " " << e->IsTemplate;
        for (std::size_t i = 0; i < 200; ++i) out << " " << int(e->CtrlData[i]);
        out << "\n";
    }
    for (std::size_t b = 0; b < MCSong.Bars.size(); ++b)
        if (MCSong.Bars[b].HasChord != 0)
            out << "bar " << b << " " << int(MCSong.Bars[b].ChordNote) << " " << int(MCSong.Bars[b].ChordType) << "\n";
    return out.str();
}

// An action's undo steps: the depth before and after it, its caption, and the song before it.
struct Step {
    std::int32_t DepthBefore;
    std::int32_t Depth;
    std::string Caption;
    std::string SongBefore;
};

struct ArrangerStory : ProgramSession {
    frmMusicCreator* mc = nullptr;
    std::vector<Step> steps;
    std::int32_t depthBefore = 0;
    std::string songBefore;

    void SetUp() override {
        ProgramSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(CopyShippedTemplate("default.mvr"));
        const std::filesystem::path patterns = std::filesystem::path(MELVORA_OUTPUT_DIR) / "patterns";
        ASSERT_TRUE(std::filesystem::exists(patterns / "bass" / "1 hit.txt")) << "the build has not written " << patterns;
        std::filesystem::copy(patterns, dir / "prog/patterns", std::filesystem::copy_options::recursive);
        ASSERT_TRUE(WriteDrumPatternFile(dir / ("prog/patterns/Drums/" + std::string(kDrumPatternFile)), KickAndSnare()));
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

    // The song and undo depth before an action, then the steps it left with the top one's caption.
    void Before() {
        depthBefore = UndoModule::UndoCount();
        songBefore = Song();
    }
    void Record(const std::string& Caption) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return mc->ToolbarButtonCaption(0) == "Undo " + Caption; }, 5000))
            << mc->ToolbarButtonCaption(0) << ", want " << Caption;
        ASSERT_GT(UndoModule::UndoCount(), depthBefore) << Caption;
        steps.push_back({depthBefore, UndoModule::UndoCount(), Caption, songBefore});
    }

    // ---- The chord ruler ----
    QLabel* LabelOf(std::int32_t Bar) const {
        for (QLabel* l : mc->ChordRuler()->ChordLabels())
            if (l->isVisible() && l->property("Tag").toInt() == Bar) return l;
        return nullptr;
    }
    QPushButton* DotsOf(std::int32_t Bar) const {
        for (QPushButton* b : mc->ChordRuler()->ChordButtons())
            if (b->isVisible() && b->property("Tag").toInt() == Bar) return b;
        return nullptr;
    }
    // Whether bar Bar's label lies whole on the ruler with its "..." button.
    bool BarInView(std::int32_t Bar) const {
        const QLabel* l = LabelOf(Bar);
        return l && DotsOf(Bar) && l->x() >= 0 && l->x() + l->width() <= mc->Ruler()->width();
    }
    // The scroll bar's arrows and page areas clicked until bar Bar is in view.
    void ScrollToBar(std::int32_t Bar) {
        auto* bar = Child<QScrollBar>(mc, "HScroll1");
        for (int i = 0; i < 100 && !BarInView(Bar); ++i) {
            const std::int32_t want = 4 * Bar, at = mc->ViewStartBeat();
            QStyleOptionSlider opt;
            opt.initFrom(bar);
            opt.orientation = Qt::Horizontal;
            opt.state |= QStyle::State_Horizontal;
            opt.minimum = bar->minimum();
            opt.maximum = bar->maximum();
            opt.sliderPosition = opt.sliderValue = bar->value();
            opt.singleStep = bar->singleStep();
            opt.pageStep = bar->pageStep();
            opt.subControls = QStyle::SC_All;
            const bool right = want > at;
            const bool page = std::abs(want - at) > bar->pageStep() + 4;
            const QStyle::SubControl part = right ? (page ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarAddLine)
                                                  : (page ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarSubLine);
            const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
            ASSERT_TRUE(r.isValid()) << "no scroll bar part " << part;
            QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
            QApplication::processEvents();
        }
        ASSERT_TRUE(BarInView(Bar)) << "bar " << Bar << " not reached; view at beat " << mc->ViewStartBeat();
    }
    // The "..." button of Bar and the chord menu's entry Entry.
    void ChordMenu(std::int32_t Bar, const QString& Entry, const char* Picture = nullptr) {
        ASSERT_NO_FATAL_FAILURE(ScrollToBar(Bar));
        const auto chosen = ChooseInNextMenu(Entry, Picture);
        ASSERT_TRUE(ClickUntilChosen(chosen, [&] { QTest::mouseClick(DotsOf(Bar), Qt::LeftButton); }))
            << Entry.toStdString() << " in bar " << Bar << "'s chord menu";
    }
    // A left (or right, choosing Entry in the bar menu) click on bar Bar's label.
    void ClickBar(std::int32_t Bar, Qt::KeyboardModifiers Keys = {}) {
        ASSERT_NO_FATAL_FAILURE(ScrollToBar(Bar));
        QLabel* l = LabelOf(Bar);
        QTest::mouseClick(l, Qt::LeftButton, Keys, l->rect().center());
    }
    void BarMenu(std::int32_t Bar, const QString& Entry, const char* Picture = nullptr) {
        ASSERT_NO_FATAL_FAILURE(ScrollToBar(Bar));
        const auto chosen = ChooseInNextMenu(Entry, Picture);
        ASSERT_TRUE(ClickUntilChosen(chosen, [&] {
            QLabel* l = LabelOf(Bar);
            QTest::mouseClick(l, Qt::RightButton, {}, l->rect().center());
        })) << Entry.toStdString() << " in bar " << Bar << "'s menu";
    }

    // ---- Events and their boxes ----
    // The used events of a style's lane by start.
    static std::vector<std::int32_t> EventsOf(std::int32_t Style) {
        std::vector<std::int32_t> out;
        const std::int32_t lane = LaneOfStyle(Style);
        for (std::size_t i = 0; i < MCSong.Events.size(); ++i)
            if (MCSong.Events[i].Used != 0 && lane >= 0 && MCSong.Events[i].TrackID == MCSong.Channels[static_cast<std::size_t>(lane)].TrackID)
                out.push_back(static_cast<std::int32_t>(i));
        std::sort(out.begin(), out.end(), [](std::int32_t a, std::int32_t b) {
            return MCSong.Events[static_cast<std::size_t>(a)].StartTime < MCSong.Events[static_cast<std::size_t>(b)].StartTime;
        });
        return out;
    }
    static std::vector<float> StartsOf(std::int32_t Style) {
        std::vector<float> starts;
        for (std::int32_t i : EventsOf(Style)) starts.push_back(MCSong.Events[static_cast<std::size_t>(i)].StartTime);
        return starts;
    }
    static MCData& Event(std::int32_t I) { return MCSong.Events[static_cast<std::size_t>(I)]; }
    // The event of a style's lane starting at Beat (-1 when none).
    static std::int32_t EventAt(std::int32_t Style, float Beat) {
        for (std::int32_t i : EventsOf(Style))
            if (Event(i).StartTime == Beat) return i;
        return -1;
    }
    const MC_CtrlInterfaceClass* ProxyOf(std::int32_t EventI) const {
        MCCanvasHost* host = mc->CanvasHost();
        for (std::int32_t i = 0; i <= host->EventBoxesLast; ++i) {
            const MC_CtrlInterfaceClass& p = *host->EventBoxes[static_cast<std::size_t>(i)];
            if (p.ID == Event(EventI).ID && p.Box() != nullptr) return &p;
        }
        return nullptr;
    }
    PartBoxWidget* BoxOf(std::int32_t EventI) const {
        const MC_CtrlInterfaceClass* p = ProxyOf(EventI);
        return p ? dynamic_cast<PartBoxWidget*>(p->Box()) : nullptr;
    }
    // A click on the canvas at the middle of an item of the event's box.
    void ClickItem(std::int32_t EventI, std::int32_t Code) {
        PartBoxWidget* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = BoxOf(EventI)) && box->isVisible(); }, 5000)) << EventI;
        const PartItem* item = box->Logic().FindItem(Code);
        ASSERT_NE(item, nullptr) << Code;
        const QPoint at = box->geometry().topLeft() + QPoint(item->Left + item->Width / 2, item->Top + item->Height / 2);
        QTest::mouseMove(mc->Canvas(), at);
        QTest::mouseClick(mc->Canvas(), Qt::LeftButton, {}, at);
    }
    // A right click on the event's box and the event menu's entry Entry.
    void EventMenu(std::int32_t EventI, const char* Entry, const char* Picture = nullptr) {
        const MC_CtrlInterfaceClass* p = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (p = ProxyOf(EventI)) != nullptr; }, 5000)) << EventI;
        const auto chosen = ChooseInNextMenu(QString::fromLatin1(Entry), Picture);
        QTest::mouseClick(mc->Canvas(), Qt::RightButton, {}, QPoint(p->left + p->Width / 2, p->top + p->Height - 4));
        ASSERT_TRUE(WaitChosen(chosen)) << Entry;
    }
    void MoveOnCanvas(QPoint P, Qt::MouseButtons Buttons) {
        QMouseEvent e(QEvent::MouseMove, QPointF(P), QPointF(mc->Canvas()->mapToGlobal(P)), Qt::NoButton, Buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(mc->Canvas(), &e);
    }
    // A drag on the event's box by DeltaX pixels: from its right edge (a resize)
    // or from a place without a button (a move); Picture: the window's picture
    // before the release.
    void DragBox(std::int32_t EventI, bool FromRightEdge, std::int32_t DeltaX, const char* Picture = nullptr) {
        PartBoxWidget* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = BoxOf(EventI)) && box->isVisible(); }, 5000)) << EventI;
        const QRect g = box->geometry();
        QPoint local(-1, -1);
        if (FromRightEdge) {
            local = QPoint(g.width() - 2, g.height() / 2);
        } else {
            for (int y = g.height() - 3; y > 2 && local.x() < 0; y -= 2)
                for (int x = 4; x < g.width() - 8 && local.x() < 0; x += 2)
                    if (box->Logic().HitTest(x, y) == -1) local = QPoint(x, y);
        }
        ASSERT_GE(local.x(), 0) << "no free place on the box";
        const QPoint p = g.topLeft() + local;
        MoveOnCanvas(p, Qt::NoButton);
        QTest::mousePress(mc->Canvas(), Qt::LeftButton, {}, p);
        for (int i = 1; i <= 8; ++i) MoveOnCanvas(p + QPoint(DeltaX * i / 8, 0), Qt::LeftButton);
        ASSERT_TRUE(mc->CanvasHost()->BoxDrag_Active);
        if (Picture) SavePicture(mc, Picture);
        QTest::mouseRelease(mc->Canvas(), Qt::LeftButton, {}, p + QPoint(DeltaX, 0));
    }
};

// Notes by MIDI channel: (tick, key), sorted.
using Notes = std::map<std::int32_t, std::vector<std::pair<std::int64_t, std::int32_t>>>;
Notes ByChannel(const MidiReadout& R) {
    Notes out;
    for (const auto& [ch, key, tick] : R.ons) out[ch].emplace_back(tick, key);
    for (auto& [ch, notes] : out) std::sort(notes.begin(), notes.end());
    return out;
}

TEST_F(ArrangerStory, FourLanesChordsTemplatesDragsBarsAndTheSongKeyFromStartToExportAndUndo) {
    ASSERT_NO_FATAL_FAILURE(Start());
    mc = dynamic_cast<frmMusicCreator*>(Views().MusicCreator);
    ASSERT_NE(mc, nullptr);
    QTest::mouseClick(Child<controls::wbButton>(main.get(), "Command2"), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mc->isVisible() && !mc->isMinimized(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mc));
    mc->setGeometry(10, 40, 1260, 940);
    QApplication::processEvents();
    const std::int32_t base = UndoModule::UndoCount();
    const std::string empty = Song();

    // ---- Four lanes from "Add channel" ----
    Before();
    for (std::int32_t style : {kDrums, kBass, kClean, kPiano}) ASSERT_NO_FATAL_FAILURE(AddLaneThroughDialog(*mc, style));
    ASSERT_NO_FATAL_FAILURE(SettleFocus(*mc));
    ASSERT_EQ(arranger::UsedLaneCount(), 4);
    for (std::int32_t style : {kDrums, kBass, kClean, kPiano}) ASSERT_EQ(MCSong.Channels[static_cast<std::size_t>(LaneOfStyle(style))].Auto, -1);
    // The free-space menu, for its picture.
    {
        const auto shown = ChooseInNextMenu(QString(), "free-space-menu");
        QTest::mouseClick(mc->Canvas(), Qt::RightButton, {}, QPoint(40, 10));
        EXPECT_TRUE(QTest::qWaitFor([&] { return *shown; }, 3000));
    }
    ASSERT_NO_FATAL_FAILURE(Record("add mc channel"));
    SavePicture(mc, "lanes");

    // ---- C for bar 0 from its "..." menu: the workers' defaults ----
    Before();
    ASSERT_NO_FATAL_FAILURE(ChordMenu(0, QStringLiteral("C"), "chord-menu"));
    ASSERT_NO_FATAL_FAILURE(Record("change chord"));
    for (std::int32_t style : {kDrums, kBass, kClean, kPiano}) ASSERT_EQ(StartsOf(style), std::vector<float>{0}) << style;
    EXPECT_EQ(LabelOf(0)->text(), "C");
    {
        const mc_session::PartBlockFacts piano = FactsOf(Event(EventsOf(kPiano)[0]).CtrlData.data());
        EXPECT_EQ(piano.ChordOctave, 4);
        EXPECT_EQ(piano.ChordNotes, (std::vector<int>{60, 64, 67}));
        EXPECT_EQ(FactsOf(Event(EventsOf(kBass)[0]).CtrlData.data()).FillName, "1 hit");
        EXPECT_EQ(FactsOf(Event(EventsOf(kClean)[0]).CtrlData.data()).ChordNotes, (std::vector<int>{48, 52, 55, 60, 64}));
    }

    // ---- The drum event's pattern from its box; then the drums lane's template ----
    const std::int32_t drum0 = EventsOf(kDrums)[0];
    Before();
    ClickItem(drum0, DrumsBoxLogic::kPatternButton);
    {
        const auto chosen = ChooseInNextMenu(QStringLiteral("Test - Kick And Snare"));
        ASSERT_TRUE(WaitChosen(chosen));
    }
    ASSERT_NO_FATAL_FAILURE(Record("change event pattern"));
    const std::string pattern = FactsOf(Event(drum0).CtrlData.data()).PatternName;
    EXPECT_EQ(QString::fromStdString(pattern).toLower().toStdString(), "test - kick and snare");
    ASSERT_NO_FATAL_FAILURE(EventMenu(drum0, "mnuCtrl_RClick_0", "event-menu"));
    EXPECT_EQ(Event(drum0).IsTemplate, -1);

    // ---- Am, F, G, C, Am, F for bars 1..6; G seventh from "More chords..." for bar 7 ----
    const std::vector<QString> chords{"Am", "F", "G", "C", "Am", "F"};
    for (std::size_t b = 0; b < chords.size(); ++b) {
        Before();
        ASSERT_NO_FATAL_FAILURE(ChordMenu(static_cast<std::int32_t>(b + 1), chords[b]));
        ASSERT_NO_FATAL_FAILURE(Record("change chord"));
    }
    Before();
    ASSERT_NO_FATAL_FAILURE(ChordMenu(7, QStringLiteral("mnuChordSel_9")));
    frmMC_SetChord* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = mc->BarMenus()->ChordDialog()) && dialog->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    for (const char* list : {"List3", "List2"}) {
        auto* l = Child<QListWidget>(dialog, list);
        const QList<QListWidgetItem*> found = l->findItems(list[4] == '3' ? "G" : "seventh", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << list;
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(found[0]).center());
    }
    QTest::mouseClick(Child<QPushButton>(dialog, "Command4"), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(Record("change chord"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return LabelOf(7) && LabelOf(7)->text() == "G7"; }, 5000));
    const std::vector<float> eightBars{0, 4, 8, 12, 16, 20, 24, 28};
    for (std::int32_t style : {kDrums, kBass, kClean, kPiano}) ASSERT_EQ(StartsOf(style), eightBars) << style;
    for (std::int32_t e : EventsOf(kDrums)) EXPECT_EQ(FactsOf(Event(e).CtrlData.data()).PatternName, pattern) << e;
    EXPECT_EQ(FactsOf(Event(EventsOf(kPiano)[7]).CtrlData.data()).ChordNotes.size(), 4u) << "G7 has four notes";

    // ---- Bar 3's bass event: two beats shorter, then one beat later ----
    ASSERT_NO_FATAL_FAILURE(ScrollToBar(0));
    const std::int32_t ppb = mc->PixelsPerBeat();
    const std::int32_t bass3 = EventAt(kBass, 12);
    Before();
    ASSERT_NO_FATAL_FAILURE(DragBox(bass3, true, -2 * ppb));
    ASSERT_NO_FATAL_FAILURE(Record("resize events"));
    EXPECT_EQ(Event(bass3).Length, 2.0f);
    EXPECT_EQ(Event(bass3).StartTime, 12.0f);
    Before();
    ASSERT_NO_FATAL_FAILURE(DragBox(bass3, false, ppb + ppb / 3, "box-drag"));
    ASSERT_NO_FATAL_FAILURE(Record("move events"));
    EXPECT_EQ(Event(bass3).StartTime, 13.0f);
    EXPECT_EQ(Event(bass3).Length, 2.0f);
    SavePicture(mc, "window");

    // ---- Bar 0's piano event the template, octave 5; every piano event takes its settings ----
    const std::int32_t piano0 = EventsOf(kPiano)[0];
    ASSERT_NO_FATAL_FAILURE(EventMenu(piano0, "mnuCtrl_RClick_0"));
    EXPECT_EQ(Event(piano0).IsTemplate, -1);
    Before();
    ClickItem(piano0, PianoBoxLogic::kOctaveSelector);
    {
        const auto chosen = ChooseInNextMenu(QStringLiteral("5"));
        ASSERT_TRUE(WaitChosen(chosen));
    }
    ASSERT_NO_FATAL_FAILURE(Record("change event octave"));
    EXPECT_EQ(FactsOf(Event(piano0).CtrlData.data()).ChordOctave, 5);
    // Bars 0..7 clicked, "Select bars events" from the piano row's "Options".
    for (std::int32_t b = 0; b <= 7; ++b) ASSERT_NO_FATAL_FAILURE(ClickBar(b));
    for (std::int32_t b = 0; b <= 7; ++b) EXPECT_EQ(MCSong.Bars[static_cast<std::size_t>(b)].Selected, -1) << b;
    ASSERT_NO_FATAL_FAILURE(ScrollToBar(0));
    {
        // The rows show the lanes in their order.
        const std::int32_t row = LaneOfStyle(kPiano);
        const auto chosen = ChooseInNextMenu(QStringLiteral("mnuTrackOptions_8"), "track-menu");
        QTest::mouseClick(Child<QWidget>(mc, ("wbButton1_" + std::to_string(row)).c_str()), Qt::LeftButton);
        ASSERT_TRUE(WaitChosen(chosen));
    }
    for (std::int32_t e : EventsOf(kPiano)) EXPECT_EQ(Event(e).Selected, -1) << e;
    Before();
    ASSERT_NO_FATAL_FAILURE(EventMenu(EventsOf(kPiano)[1], "mnuCtrl_RClick_1"));
    ASSERT_NO_FATAL_FAILURE(Record("change event(s) settings"));
    {
        const std::vector<std::int32_t> piano = EventsOf(kPiano);
        const std::vector<int> roots{0, 9, 5, 7, 0, 9, 5, 7};
        for (std::size_t i = 0; i < piano.size(); ++i) {
            const mc_session::PartBlockFacts f = FactsOf(Event(piano[i]).CtrlData.data());
            EXPECT_EQ(f.ChordOctave, 5) << i;
            EXPECT_EQ(f.ChordNote, roots[i]) << i << ": each keeps its chord";
        }
    }

    // ---- Bars 0..3 selected and copied from the bar menu, pasted at bar 8 ----
    for (std::int32_t b = 0; b <= 3; ++b) ASSERT_NO_FATAL_FAILURE(ClickBar(b));
    for (std::int32_t b = 0; b <= 7; ++b) EXPECT_EQ(MCSong.Bars[static_cast<std::size_t>(b)].Selected, b <= 3 ? -1 : 0) << b;
    SavePicture(mc, "bar-selection");
    ASSERT_NO_FATAL_FAILURE(BarMenu(0, QStringLiteral("mnuBarRightClick_3"), "bar-menu"));
    EXPECT_EQ(arranger::ArrangerClipboard().ClipboardKind, arranger::ClipboardKind_Bars);
    EXPECT_EQ(arranger::ArrangerClipboard().ClipboardLastBar, 3);
    Before();
    ASSERT_NO_FATAL_FAILURE(BarMenu(8, QStringLiteral("mnuBarRightClick_0")));
    ASSERT_NO_FATAL_FAILURE(Record("paste"));
    EXPECT_EQ(LabelOf(8)->text(), "C");
    ASSERT_NO_FATAL_FAILURE(ScrollToBar(11));
    EXPECT_EQ(LabelOf(11)->text(), "G");
    EXPECT_EQ(StartsOf(kDrums), (std::vector<float>{0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44}));
    EXPECT_EQ(StartsOf(kBass), (std::vector<float>{0, 4, 8, 13, 16, 20, 24, 28, 32, 36, 40, 45}));

    // The song as it is now, exported.
    MidiReadout before;
    std::filesystem::create_directories(dir / "songs");
    ASSERT_NO_FATAL_FAILURE(ExportMidi(dir / "songs/before.mid", MIDI_READER, before));
    const Notes a = ByChannel(before);
    std::map<std::int32_t, std::int32_t> channelOf;  // style -> MIDI channel
    for (std::int32_t style : {kDrums, kBass, kClean, kPiano}) channelOf[style] = MidiChannelOfLane(LaneOfStyle(style));

    // ---- A free bar at bar 4 from its chord menu; D major in the key box ----
    Before();
    ASSERT_NO_FATAL_FAILURE(ChordMenu(4, QStringLiteral("mnuChordSel_11")));
    ASSERT_NO_FATAL_FAILURE(Record("add free bar"));
    EXPECT_EQ(LabelOf(4)->text(), "--");
    ASSERT_NO_FATAL_FAILURE(ScrollToBar(0));
    Before();
    {
        // The key box's list opened with a click; Down twice from C to D, then Return.
        auto* key = Child<QComboBox>(mc, "Combo1");
        QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
        QAbstractItemView* view = key->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        for (int i = 0; i < 2; ++i) QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 5000));
    }
    ASSERT_NO_FATAL_FAILURE(Record("change song key"));
    EXPECT_EQ(MCSong.KeyNote, 2);
    EXPECT_EQ(LabelOf(0)->text(), "D");
    EXPECT_EQ(LabelOf(1)->text(), "Bm");

    // ---- Saved; Undo step by step to the empty arrangement ----
    const std::string saved = dir / "songs/arrangement.mvr";
    ASSERT_NO_FATAL_FAILURE(SaveWith("mnu_File_3", saved));
    auto* toolbar = Child<controls::CoolToolBar>(mc, "CoolToolBar3");
    // A click the busy program let pass is clicked again, as a user would.
    const auto undo = [&] {
        const std::int32_t n = UndoModule::UndoCount();
        ClickUntil([&] { return UndoModule::UndoCount() != n; }, [&] { ClickToolButton(toolbar, 0); });
        return UndoModule::UndoCount() == n - 1;
    };
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
        ASSERT_EQ(UndoModule::UndoCount(), s->Depth) << s->Caption;
        EXPECT_EQ(mc->ToolbarButtonCaption(0), "Undo " + s->Caption);
        while (UndoModule::UndoCount() > s->DepthBefore) ASSERT_TRUE(undo()) << s->Caption;
        EXPECT_EQ(Song(), s->SongBefore) << "the song before " << s->Caption;
    }
    EXPECT_EQ(UndoModule::UndoCount(), base);
    EXPECT_EQ(arranger::UsedLaneCount(), 0);
    EXPECT_EQ(Song(), empty);

    // ---- The saved song opened again and exported ----
    ui.fileAnswers = {saved};
    ui.answers = {ui::Answer::No};
    ASSERT_NO_FATAL_FAILURE(Choose({main->FileMenu()}, Item("mnu_File_1")));
    ASSERT_TRUE(QTest::qWaitFor([] { return arranger::UsedLaneCount() == 4; }, 10000)) << testing::PrintToString(ui.Texts());
    MidiReadout after;
    ASSERT_NO_FATAL_FAILURE(ExportMidi(dir / "songs/after.mid", MIDI_READER, after));
    const Notes b = ByChannel(after);
    for (std::int32_t style : {kDrums, kBass, kClean, kPiano})
        ASSERT_EQ(MidiChannelOfLane(LaneOfStyle(style)), channelOf[style]) << style;
    const std::int64_t division = before.division;
    ASSERT_GT(division, 0);
    ASSERT_EQ(after.division, division);
    const auto later = [&](std::int64_t tick) { return tick >= 16 * division ? tick + 4 * division : tick; };
    const auto moved = [&](std::int32_t style, std::int32_t up) {
        std::vector<std::pair<std::int64_t, std::int32_t>> out;
        for (const auto& [tick, key] : a.at(channelOf[style])) out.emplace_back(later(tick), key + up);
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_FALSE(a.at(channelOf[kDrums]).empty()) << before.text;
    // The drums at their pitches, from bar 4 on one bar later; kick and snare in each of twelve bars.
    EXPECT_EQ(b.at(channelOf[kDrums]), moved(kDrums, 0));
    EXPECT_EQ(a.at(channelOf[kDrums]).size(), 24u);
    // The piano two semitones up at octave 5 (G seventh's four notes in bar 7).
    EXPECT_EQ(b.at(channelOf[kPiano]), moved(kPiano, 2));
    for (const auto& [tick, key] : a.at(channelOf[kPiano])) EXPECT_GE(key, 72) << tick;
    // The bass: its bar 3 note a beat late, both times.
    EXPECT_EQ(b.at(channelOf[kBass]), moved(kBass, 2));
    {
        bool at13 = false;
        for (const auto& [tick, key] : a.at(channelOf[kBass])) at13 = at13 || tick == 13 * division;
        EXPECT_TRUE(at13) << before.text;
    }
    // The clean guitar: in each bar the notes of its new chord, at the old times moved on.
    const std::map<std::int64_t, std::set<int>> chordOfBar{
        {0, {2, 6, 9}},  {1, {11, 2, 6}},  {2, {7, 11, 2}},  {3, {9, 1, 4}},    {5, {2, 6, 9}},  {6, {11, 2, 6}},
        {7, {7, 11, 2}}, {8, {9, 1, 4, 7}}, {9, {2, 6, 9}}, {10, {11, 2, 6}}, {11, {7, 11, 2}}, {12, {9, 1, 4}}};
    std::map<std::int64_t, std::set<int>> played;
    std::set<std::int64_t> ticksA, ticksB;  // when chords sound (a voicing may have more or fewer notes)
    for (const auto& [tick, key] : b.at(channelOf[kClean])) {
        played[tick / (4 * division)].insert(key % 12);
        ticksB.insert(tick);
    }
    for (const auto& [tick, key] : a.at(channelOf[kClean])) ticksA.insert(later(tick));
    EXPECT_EQ(played, chordOfBar) << after.text;
    EXPECT_EQ(ticksB, ticksA);
}

}  // namespace
}  // namespace mvr::test::mc_story

int main(int argc, char** argv) { return mvr::test::RunProgramTests(argc, argv); }
