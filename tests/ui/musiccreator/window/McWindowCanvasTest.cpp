// The Music Creator window's canvas carries the part boxes of the events it
// shows: a redraw rebuilds them at the window's zoom and scroll, in the lanes
// of the track panel, and the window's "Scroll on Playback" box is what the
// accompaniment engine reads. It runs with the plain test box and with the
// real part boxes the window puts in place itself.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <filesystem>
#include <memory>

#include "../../../musiccreator/McArrangerSong.h"
#include "../ArrangerWindowTest.h"
#include "base/Settings.h"
#include "model/ModelGlobals.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/files/PathUtil.h"
#include "program/dispatcher/DispatcherTestSupport.h"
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

INSTANTIATE_TEST_SUITE_P(, WindowCanvasTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "RealKinds" : "PlainBox"; });

}  // namespace
}  // namespace mvr::test::mc_cnv
