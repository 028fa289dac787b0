// The Music Creator window's canvas carries the part boxes of the events it
// shows: a redraw rebuilds them at the window's zoom and scroll, in the lanes
// of the track panel, and the window's "Scroll on Playback" box is what the
// accompaniment engine reads. It runs with the plain test box and with the
// real part boxes the window puts in place itself. A long song gets boxes only
// for the part of its timeline in view, and a scroll brings the others.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../../musiccreator/McArrangerSong.h"
#include "../ArrangerWindowTest.h"
#include "base/Settings.h"
#include "model/ModelGlobals.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/files/PathUtil.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "support/QtWaits.h"
#include "support/WindowControls.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/musiccreator/parts/mcCtrlDrumsV2.h"
#include "ui/musiccreator/window/MCTestPartBox.h"
#include "ui/program/WindowRoutines.h"

namespace mvr::test::mc_cnv {
namespace {

class WindowCanvasTest : public ArrangerWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    bool RealKinds() const { return GetParam(); }
    void SetUp() override {
        ArrangerWindowTest::SetUp();
        if (!RealKinds())
            MCPartBoxes() = [](std::int32_t, QWidget* parent) -> MCPartBox* { return new MCTestPartBox(parent); };
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
    }
};

TEST_P(WindowCanvasTest, ARedrawShowsTheVisibleEventsAsBoxesInTheirLanes) {
    PutLane(0, 0, 0, 0, 1);  // drums
    PutLane(1, 1, 3, 0, 0);  // bass, shown first
    PutEvent(0, 0, 4.0f, 4.0f, 100);
    PutEvent(1, 1, 0.0f, 2.0f, 101);
    window->Update_View();
    MCCanvasHost* host = window->CanvasHost();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->EventBoxesLast, 1);
    const std::int32_t ppb = window->PixelsPerBeat();
    const MC_CtrlInterfaceClass& drums = *host->EventBoxes[0];
    EXPECT_EQ(drums.ID, 100);
    EXPECT_EQ(drums.left, 4 * ppb);
    EXPECT_EQ(drums.Width, 4 * ppb);
    EXPECT_EQ(drums.top, window->GetTrackHeight(3) + 4);
    QWidget* box = drums.Box()->Widget();
    EXPECT_EQ(box->parentWidget(), window->Canvas());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(window->ShownBoxes().size(), 2u);
    EXPECT_EQ(dynamic_cast<MCTestPartBox*>(drums.Box()) == nullptr, RealKinds());
    EXPECT_EQ(dynamic_cast<mcCtrlDrumsV2*>(drums.Box()) != nullptr, RealKinds());

    // The engine reads the window's "Scroll on Playback" box.
    ASSERT_TRUE(MCEngineHooks().ScrollOnPlayback);
    auto* check2 = Child<QCheckBox>(window.get(), "Check2");
    ASSERT_NE(check2, nullptr);
    check2->setChecked(true);
    EXPECT_TRUE(MCEngineHooks().ScrollOnPlayback());
    check2->setChecked(false);
    EXPECT_FALSE(MCEngineHooks().ScrollOnPlayback());
}

// The window as the program makes it (the real part boxes), its timeline 16
// beats wide, over a song whose events reach far past the first view.
class WindowCanvasScrollTest : public ArrangerWindowTest {
protected:
    void SetUp() override {
        ArrangerWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        Views().MusicCreator = window.get();  // in place of the recording stand-in: the song's length counts it
        ppb = window->PixelsPerBeat();
        ASSERT_GT(ppb, 0);
        window->resize(window->width() + kViewBeats * ppb - window->Viewport()->width(), window->height());
        MVR_WAIT_EQ(window->Viewport()->width(), kViewBeats * ppb);
    }
    // The boxes the canvas carries, by event ID: their left edges. Every proxy
    // of the rebuild counts, shown or not, so a box built out of view shows too.
    std::map<std::int32_t, std::int32_t> Boxes() const {
        std::map<std::int32_t, std::int32_t> lefts;
        const MCCanvasHost& host = *window->CanvasHost();
        for (std::int32_t i = 0; i <= host.EventBoxesLast; ++i) {
            const MC_CtrlInterfaceClass& p = *host.EventBoxes[static_cast<std::size_t>(i)];
            lefts[p.ID] = p.IsVisible ? p.left : -999999;
        }
        return lefts;
    }

    static constexpr std::int32_t kViewBeats = 16;
    std::int32_t ppb = 0;
};

TEST_F(WindowCanvasScrollTest, OnlyTheEventsInViewGetBoxesAndAScrollBringsTheOthers) {
    PutLane(0, 0, 0, 0, 1);  // drums
    PutLane(1, 1, 3, 0, 0);  // bass
    const std::map<std::int32_t, float> starts{{100, 0}, {101, 14}, {102, 16}, {103, 40}, {104, 200}, {105, 396}};
    PutEvent(0, 0, 0.0f, 4.0f, 100);
    PutEvent(1, 1, 14.0f, 4.0f, 101);   // leaves the first view by its right edge
    PutEvent(2, 0, 16.0f, 4.0f, 102);   // just past the first view
    PutEvent(3, 1, 40.0f, 2.0f, 103);
    PutEvent(4, 0, 200.0f, 4.0f, 104);  // far past it
    PutEvent(5, 1, 396.0f, 4.0f, 105);  // the song's end
    arranger::FitBarsToSong(true);      // the scroll range reaches the song's end, and a redraw
    auto* scroll = Child<QScrollBar>(window.get(), "HScroll1");
    ASSERT_NE(scroll, nullptr);
    ASSERT_GE(scroll->maximum(), 380);

    // Clicks on the scroll bar, each row from where the one before left the
    // view: its arrows move a beat, the trough beside the thumb a page of 10.
    const int h = scroll->height(), w = scroll->width();
    const QPoint leftArrow(h / 2, h / 2), rightArrow(w - h / 2, h / 2);
    const QPoint leftTrough(h + 3, h / 2), rightTrough(w - h - 3, h / 2);
    struct Case {
        QPoint At;
        int Clicks;
        std::int32_t FirstBeat;
        std::set<std::int32_t> Shown;
    };
    const Case cases[] = {
        {{}, 0, 0, {100, 101}},                // the song as it opens
        {rightArrow, 1, 1, {100, 101, 102}},   // 102 comes in at the right edge
        {rightTrough, 1, 11, {101, 102}},      // 100 has gone by the left edge
        {rightTrough, 1, 21, {}},              // between events: no box at all
        {rightTrough, 1, 31, {103}},
        {rightTrough, 17, 201, {104}},         // far on
        {leftArrow, 1, 200, {104}},
        {leftTrough, 20, 0, {100, 101}},       // and back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("first beat " + std::to_string(c.FirstBeat));
        for (int k = 0; k < c.Clicks; ++k) QTest::mouseClick(scroll, Qt::LeftButton, {}, c.At);
        ASSERT_EQ(window->ViewStartBeat(), c.FirstBeat);
        std::map<std::int32_t, std::int32_t> expected;
        for (const std::int32_t id : c.Shown)
            expected[id] = static_cast<std::int32_t>((starts.at(id) - c.FirstBeat) * static_cast<float>(ppb));
        EXPECT_EQ(Boxes(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(, WindowCanvasTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "RealKinds" : "PlainBox"; });

}  // namespace
}  // namespace mvr::test::mc_cnv
