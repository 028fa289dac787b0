// The curve editor offscreen, under the real dispatcher and undo stacks: each
// kind of curve (an output's pan and volume curves, an audio channel's pan
// and volume curves) opened as the channel list opens it, edited with real
// mouse presses, moves and releases and the two popup menus; a random edit
// script against a plain list of points; and the window itself.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <memory>
#include <random>

#include "EditorFrame.h"
#include "editors/EditorServices.h"
#include "input/KeyAccessTable.h"
#include "model/ClipboardClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/UndoModule.h"
#include "platform/numeric/Rounding.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "support/RecordingUi.h"
#include "support/TextFits.h"
#include "support/WindowPictures.h"
#include "ui/controls/LongScrollbar.h"
#include "ui/editors/automation/PanVolCtrl.h"
#include "ui/editors/automation/frmPanVolEditor.h"
#include "ui/editors/events/frmEventsEditor.h"
#include "ui/program/frmHTMLView.h"

namespace mvr::test {
namespace {

constexpr std::int32_t kOutput = 3;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class PanVolGuiTest : public UndoDispatcherTest {
protected:
    void SetUp() override {
        UndoDispatcherTest::SetUp();
        area = OpenEditorFrame(frame);
        ResetClipboards();
        KeyAccessRequest = KeyAccessRequestRecord{};
        auto real = EditorHooks().SendMsg;
        EditorHooks().SendMsg = [this, real](std::int32_t code, std::span<const MsgArg> args) {
            sent.push_back(Describe(code, std::vector<MsgArg>(args.begin(), args.end())));
            return real(code, args);
        };
    }
    void TearDown() override {
        ResetGlobalChannels();
        RemoveEditorWindows();
        frame.reset();
        ResetClipboards();
        UndoDispatcherTest::TearDown();
    }

    // Opens the curve of `target` as the channel list does and sizes its window.
    PanVolCtrl& Open(CurveTarget target) {
        this->target = target;
        PanVolEditorView* view = nullptr;
        if (target == CurveTarget::OutputPan || target == CurveTarget::OutputVolume) {
            const bool pan = target == CurveTarget::OutputPan;
            SendMsg(pan ? Msg_OpenPanMap : Msg_OpenVolumeMap, kOutput);
            view = (pan ? OutputPanEditors : OutputVolumeEditors)[kOutput].Editor.get();
            curve = &(pan ? OutputPanMaps : OutputVolumeMaps)[kOutput];
        } else {
            audioID = NewChannel(true);
            const std::int32_t curveNo = target == CurveTarget::AudioPan ? 1 : 0;
            SendMsg(Msg_OpenChannelMap, GetChannelIndex(audioID), curveNo);
            AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(audioID))];
            view = (curveNo == 1 ? s.PanEditor : s.VolumeEditor).get();
            curve = (curveNo == 1 ? s.PanCurve : s.VolumeCurve).get();
        }
        ctrl = dynamic_cast<PanVolCtrl*>(view);
        EXPECT_NE(ctrl, nullptr);
        window = qobject_cast<frmPanVolEditor*>(EditorFrameOf(ctrl));
        EXPECT_NE(window, nullptr);
        window->resize(720, 171);
        QApplication::processEvents();
        SongEndTime = 40.0;
        ctrl->SetRealTimers(false);
        ctrl->Update_HScrollBar();
        ctrl->UpdateView();
        sent.clear();
        return *ctrl;
    }

    // The arguments that name the curve, and the start value's announcement.
    std::string Pre() const {
        if (target == CurveTarget::OutputPan || target == CurveTarget::OutputVolume) return std::to_string(kOutput) + ",";
        return std::to_string(audioID) + "," + (target == CurveTarget::AudioPan ? "1," : "0,");
    }
    std::string Announce(std::int32_t v) const {
        switch (target) {
            case CurveTarget::OutputPan: return "1034(b:1," + std::to_string(kOutput) + "," + std::to_string(v) + ")";
            case CurveTarget::OutputVolume: return "1029(b:1," + std::to_string(kOutput) + "," + std::to_string(v) + ")";
            case CurveTarget::AudioPan: return "1034(" + std::to_string(audioID) + ",b:0," + std::to_string(v) + ")";
            case CurveTarget::AudioVolume: return "1029(" + std::to_string(audioID) + "," + std::to_string(v) + ")";
        }
        return {};
    }
    std::string Msg(std::int32_t code, const std::string& rest = "") const {
        std::string s = std::to_string(code) + "(" + Pre() + rest;
        if (rest.empty()) s.pop_back();
        return s + ")";
    }
    const CurveMessages& Codes() const { return MessagesOf(target); }

    // A point's place in the control's pixels.
    QPoint At(double t, std::int32_t v) const {
        return QPoint(ClampToLong(RoundHalfEven(t / ctrl->CurZoom - ctrl->ScrollX)), PanVolEditorModel::kAreaTop + 127 - v);
    }
    QPoint PointAt(std::int32_t index) const {
        const MapViewPoint& p = ctrl->MapViewPoints[static_cast<std::size_t>(index)];
        return At(ResolveEndTime(p.TimePos), p.Value);
    }
    void Move(QPoint to, Qt::MouseButtons buttons, Qt::KeyboardModifiers m = {}) {
        QMouseEvent ev(QEvent::MouseMove, QPointF(to), QPointF(ctrl->mapToGlobal(to)), Qt::NoButton, buttons, m);
        QApplication::sendEvent(ctrl, &ev);
    }
    // A real drag: press, two moves, release.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = {}) {
        QTest::mousePress(ctrl, Qt::LeftButton, m, from);
        Move((from + to) / 2, Qt::LeftButton, m);
        Move(to, Qt::LeftButton, m);
        QTest::mouseRelease(ctrl, Qt::LeftButton, m, to);
    }
    void ClickAt(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        QTest::mousePress(ctrl, b, m, p);
        QTest::mouseRelease(ctrl, b, m, p);
    }
    // The free-area menu at a place: "Add Point" (0) or "Paste..." (2).
    void AreaMenu(QPoint p, int entry) {
        ClickAt(p, Qt::RightButton);
        QMenu* menu = ctrl->PopMnu_FreeAreaClick();
        ASSERT_TRUE(menu->isVisible());
        const QList<QAction*> actions = menu->actions();
        menu->hide();
        actions[entry]->trigger();
    }
    void PointMenu(QPoint p, int entry) {
        ClickAt(p, Qt::RightButton);
        QMenu* menu = ctrl->PopMnu_PointClick();
        ASSERT_TRUE(menu->isVisible());
        const QList<QAction*> actions = menu->actions();
        menu->hide();
        actions[entry]->trigger();
    }
    // The curve's points in time order, the song end resolved.
    std::vector<std::pair<double, std::int32_t>> Points() const {
        std::vector<std::pair<double, std::int32_t>> r;
        for (std::int32_t i = PanVol_Class::Get_FirstPoint_I(); i >= 0; i = curve->Get_Point_NextI(i)) {
            std::int32_t id = 0, v = 0;
            double t = 0;
            curve->Get_Point_Data(i, id, v, t);
            r.emplace_back(ResolveEndTime(t), v);
        }
        return r;
    }
    // The editor's point at a time (within a ten-thousandth of a beat).
    std::int32_t IndexAt(double t) const {
        for (std::int32_t i = 0; i <= ctrl->LastPointIndex; ++i)
            if (std::abs(ResolveEndTime(ctrl->MapViewPoints[static_cast<std::size_t>(i)].TimePos) - t) < 1e-4) return i;
        ADD_FAILURE() << "no point at " << t;
        return 0;
    }
    std::int32_t IDAt(double t) const { return ctrl->MapViewPoints[static_cast<std::size_t>(IndexAt(t))].ID; }
    // A value whose row lies well away from v's.
    static std::int32_t Far(std::int32_t v) { return v > 64 ? 10 : 120; }
    // Points put straight into the curve (no undo), and the editor reloaded.
    void Seed(std::initializer_list<std::pair<double, std::int32_t>> pts) {
        for (auto [t, v] : pts) curve->Add_Point(t, v);
        ctrl->LoadData_From_Class();
        ctrl->UpdateView();
        sent.clear();
    }
    std::string Caption(CurveEdit e) const { return "Undo " + Lower(UndoCaptionOf(target, e)); }

    std::unique_ptr<QMainWindow> frame;
    QMdiArea* area = nullptr;
    PanVolCtrl* ctrl = nullptr;
    frmPanVolEditor* window = nullptr;
    PanVol_Class* curve = nullptr;
    CurveTarget target = CurveTarget::OutputPan;
    std::int32_t audioID = 0;
    std::vector<std::string> sent;
    RecordingUi ui;
};

class PanVolKindTest : public PanVolGuiTest, public ::testing::WithParamInterface<CurveTarget> {};

std::string KindName(const ::testing::TestParamInfo<CurveTarget>& info) {
    static const char* const names[] = {"OutputPan", "OutputVolume", "AudioPan", "AudioVolume"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Curves, PanVolKindTest,
                         ::testing::Values(CurveTarget::OutputPan, CurveTarget::OutputVolume, CurveTarget::AudioPan,
                                           CurveTarget::AudioVolume),
                         KindName);

TEST_P(PanVolKindTest, TheFirstPointDraggedTenRowsUpSendsItsValueAndStart) {
    Open(GetParam());
    const std::int32_t v0 = curve->Points()[0].Value;
    // Ten rows up (down from a volume curve's full start).
    const std::int32_t d = v0 + 10 <= 127 ? 10 : -10;
    ClickAt(PointAt(0));  // selected first: a press drags the selection
    const std::int32_t undoBefore = UndoModule::UndoCount();
    Drag(PointAt(0) + QPoint(2, 0), PointAt(0) + QPoint(2, -d));
    const std::int32_t firstID = PanVol_Class::Get_FirstPoint_ID();
    EXPECT_EQ(sent, (std::vector<std::string>{Msg(Codes().MoveValue, std::to_string(firstID) + "," + std::to_string(d)),
                                              Announce(v0 + d), Msg(Codes().AfterChange)}));
    EXPECT_EQ(curve->Points()[0].Value, v0 + d);
    EXPECT_EQ(ctrl->MapViewPoints[0].Value, v0 + d);  // reloaded by the after-message
    EXPECT_TRUE(ctrl->MapViewPoints[0].Selected);       // the reload kept the selection
    EXPECT_EQ(UndoModule::UndoCount(), undoBefore + 1);
    EXPECT_EQ(UndoModule::UndoCaptionText(), Caption(CurveEdit::Move));
    if (GetParam() == CurveTarget::AudioPan) {
        EXPECT_EQ(ChannelTable[static_cast<std::size_t>(GetChannelIndex(audioID))].Pan, v0 + d);
    }
    if (GetParam() == CurveTarget::AudioVolume) {
        EXPECT_EQ(ChannelTable[static_cast<std::size_t>(GetChannelIndex(audioID))].Intensity, v0 + d);
    }
    UndoModule::Undo();
    EXPECT_EQ(curve->Points()[0].Value, v0);
}

TEST_P(PanVolKindTest, DragsKeepTheirBounds) {
    Open(GetParam());
    Seed({{10.0, 120}, {12.0, 20}, {14.0, 60}, {20.0, 60}});
    struct Case {
        const char* what;
        std::vector<double> select;  // times of the points selected first (Ctrl+click)
        double grab;                 // the handle pressed
        QPoint by;
        std::vector<std::pair<double, std::int32_t>> after;  // the points that changed
    };
    const double z = ctrl->CurZoom;
    const Case cases[] = {
        {"up: the selection stops together at 127", {10.0, 12.0}, 12.0, {0, -50}, {{10.0, 127}, {12.0, 27}}},
        {"down: stops at 0", {10.0, 12.0}, 10.0, {0, 50}, {{10.0, 100}, {12.0, 0}}},
        {"an unselected handle drags the selection", {14.0}, 20.0, {0, 10}, {{14.0, 50}}},
        {"left: stops 0.01 beat after the unselected neighbour", {12.0}, 12.0, {-200, 0}, {{10.01, 20}}},
        {"right: stops 0.01 beat before it", {12.0}, 12.0, {200, 0}, {{13.99, 20}}},
        {"with a fixed point only values move", {0.0, 14.0}, 14.0, {70, 5}, {{0.0, -1}, {14.0, 55}}},
        {"a small time move", {20.0}, 20.0, {14, 0}, {{20.0 + 14 * z, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = Points();
        ctrl->ClearPointSelection();
        for (double t : c.select) ClickAt(PointAt(IndexAt(t)), Qt::LeftButton, Qt::ControlModifier);
        sent.clear();
        const std::int32_t undoBefore = UndoModule::UndoCount();
        Drag(PointAt(IndexAt(c.grab)), PointAt(IndexAt(c.grab)) + c.by);
        EXPECT_EQ(UndoModule::UndoCount(), undoBefore + 1);
        EXPECT_EQ(UndoModule::UndoCaptionText(), Caption(CurveEdit::Move));
        auto expected = before;
        for (std::size_t k = 0; k < c.select.size(); ++k) {
            auto it = std::find_if(expected.begin(), expected.end(), [&](auto& p) { return p.first == c.select[k]; });
            ASSERT_NE(it, expected.end());
            *it = c.after[k];
            if (it->second < 0) it->second = before[static_cast<std::size_t>(it - expected.begin())].second - 5;
        }
        std::sort(expected.begin(), expected.end());
        const auto now = Points();
        ASSERT_EQ(now.size(), expected.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            EXPECT_NEAR(now[i].first, expected[i].first, 1e-9) << i;
            EXPECT_EQ(now[i].second, expected[i].second) << i;
        }
        UndoModule::Undo();
        EXPECT_EQ(Points(), before);
    }
}

TEST_P(PanVolKindTest, FivePixelsIsAClickSixADrag) {
    Open(GetParam());
    Seed({{10.0, 60}});
    // From the handle's left edge 5 px to the right: still on it, a click.
    const QPoint p = At(10.0, 60);
    QTest::mousePress(ctrl, Qt::LeftButton, {}, p - QPoint(4, 0));
    Move(p + QPoint(1, 0), Qt::LeftButton);
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, p + QPoint(1, 0));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(ctrl->MapViewPoints[static_cast<std::size_t>(IndexAt(10.0))].Selected);  // the click selected it
    EXPECT_EQ(Points()[1], (std::pair<double, std::int32_t>{10.0, 60}));

    QTest::mousePress(ctrl, Qt::LeftButton, {}, p - QPoint(0, 3));
    Move(p + QPoint(0, 3), Qt::LeftButton);
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, p + QPoint(0, 3));
    EXPECT_EQ(sent, (std::vector<std::string>{Msg(Codes().MoveValue, std::to_string(IDAt(10.0)) + ",-6"),
                                              Msg(Codes().AfterChange)}));
    EXPECT_EQ(Points()[1].second, 54);
}

TEST_P(PanVolKindTest, HandlesAreHitOnTheirEdges) {
    Open(GetParam());
    Seed({{10.0, 60}});
    const QPoint p = At(10.0, 60) - QPoint(0, PanVolEditorModel::kAreaTop);
    for (QPoint d : {QPoint(-4, -4), QPoint(4, 4), QPoint(4, -4), QPoint(-4, 0)})
        EXPECT_EQ(ctrl->HitTestPoint(p.x() + d.x(), p.y() + d.y()), IndexAt(10.0)) << d.x() << "," << d.y();
    for (QPoint d : {QPoint(-5, 0), QPoint(5, 0), QPoint(0, 5), QPoint(0, -5)})
        EXPECT_EQ(ctrl->HitTestPoint(p.x() + d.x(), p.y() + d.y()), -1) << d.x() << "," << d.y();
    // A press on the edge pixel starts a drag.
    ClickAt(At(10.0, 60));
    Drag(At(10.0, 60) + QPoint(4, 4), At(10.0, 60) + QPoint(4, 24));
    EXPECT_EQ(Points()[1].second, 40);
}

TEST_P(PanVolKindTest, AddPointRules) {
    Open(GetParam());
    // A point where a click at beat 5 lands (the pixel's time, as the editor reads it).
    const double t5 = ctrl->XToTime(At(5.0, 0).x());
    Seed({{t5, 30}});
    const auto add = [&](QPoint p) { AreaMenu(p, 0); };
    // At beat 0 (the left edge): beat 1, at the clicked row's value.
    const std::int32_t v0 = Far(curve->Points()[0].Value), vEnd = Far(curve->Points()[1].Value);
    add(QPoint(0, PanVolEditorModel::kAreaTop + 127 - v0));
    EXPECT_EQ(sent, (std::vector<std::string>{Msg(Codes().Add, "d:1," + std::to_string(v0)), Msg(Codes().AfterAdd)}));
    EXPECT_EQ(UndoModule::UndoCaptionText(), Caption(CurveEdit::Add));
    // On an occupied time: one beat later.
    sent.clear();
    add(At(5.0, 70));
    EXPECT_EQ(sent.front(), Msg(Codes().Add, "d:6,70"));
    // Both taken: the warning, and the undo stack as before.
    const std::int32_t undoBefore = UndoModule::UndoCount();
    const std::string captionBefore = UndoModule::UndoCaptionText();
    sent.clear();
    add(At(5.0, 70));
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_EQ(ui.Texts()[0], "Can't add another point at this position");
    EXPECT_EQ(UndoModule::UndoCount(), undoBefore);
    EXPECT_EQ(UndoModule::UndoCaptionText(), captionBefore);
    // Near the end: the point sits at the end - 0.1 beat; a second add there
    // would retry at the song end, which is refused.
    sent.clear();
    add(At(40.0, vEnd));
    EXPECT_EQ(sent.front(), Msg(Codes().Add, "d:39.9," + std::to_string(vEnd)));
    sent.clear();
    add(At(40.0, vEnd == 10 ? 30 : 100));  // a row away from the new point's handle
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(ui.Texts().size(), 2u);
    for (const auto& [t, v] : Points()) EXPECT_LE(t, 40.0);
    EXPECT_EQ(Points().back().first, 40.0);
    EXPECT_EQ(Points().size(), 6u);
}

TEST_P(PanVolKindTest, CopyPasteCutDelete) {
    Open(GetParam());
    Seed({{10.0, 60}, {12.0, 70}, {14.0, 80}});
    // A rubber band round the three copies them (the fixed points stay out).
    Drag(At(9.0, 100), At(15.0, 40));
    PointMenu(At(12.0, 70), 1);  // Copy
    EXPECT_TRUE(sent.empty());
    const std::int32_t undoBefore = UndoModule::UndoCount();
    // Paste at beat 37: 37 and 39 fit before the song end (40), 41 does not.
    AreaMenu(At(37.0, 10), 2);
    EXPECT_EQ(sent, (std::vector<std::string>{Msg(Codes().Add, "d:37,60"), Msg(Codes().Add, "d:39,70"),
                                              Msg(Codes().AfterPaste)}));
    EXPECT_EQ(UndoModule::UndoCount(), undoBefore + 1);
    EXPECT_EQ(UndoModule::UndoCaptionText(), Caption(CurveEdit::Paste));
    EXPECT_EQ(Points().size(), 7u);
    // The pasted points start unselected; the copied ones stay selected.
    EXPECT_FALSE(ctrl->MapViewPoints[static_cast<std::size_t>(IndexAt(37.0))].Selected);
    EXPECT_TRUE(ctrl->MapViewPoints[static_cast<std::size_t>(IndexAt(12.0))].Selected);
    // Cut the three; the fixed first point selected too survives.
    ClickAt(PointAt(0), Qt::LeftButton, Qt::ShiftModifier);
    sent.clear();
    const std::int32_t id10 = IDAt(10.0), id12 = IDAt(12.0), id14 = IDAt(14.0);
    PointMenu(At(12.0, 70), 0);
    EXPECT_EQ(sent, (std::vector<std::string>{Msg(Codes().Delete, std::to_string(id10)),
                                              Msg(Codes().Delete, std::to_string(id12)),
                                              Msg(Codes().Delete, std::to_string(id14)), Msg(Codes().AfterDelete)}));
    EXPECT_EQ(UndoModule::UndoCaptionText(), Caption(CurveEdit::Cut));
    EXPECT_EQ(Points().size(), 4u);
    // Delete with only the fixed point selected: nothing goes, the step and the after-message remain.
    sent.clear();
    PointMenu(PointAt(0), 3);
    EXPECT_EQ(sent, (std::vector<std::string>{Msg(Codes().AfterDelete)}));
    EXPECT_EQ(UndoModule::UndoCaptionText(), Caption(CurveEdit::Delete));
    EXPECT_EQ(Points().size(), 4u);
    // The cut points paste back.
    sent.clear();
    AreaMenu(At(20.0, 10), 2);
    EXPECT_EQ(sent.size(), 5u);  // 0, 10, 12 and 14 land at 20, 30, 32 and 34
    EXPECT_EQ(Points().size(), 8u);
}

TEST_P(PanVolKindTest, RubberBandsAndClicks) {
    Open(GetParam());
    Seed({{10.0, 60}, {12.0, 70}, {14.0, 80}});
    auto selected = [&] {
        std::vector<double> r;
        for (std::int32_t i = 0; i <= ctrl->LastPointIndex; ++i)
            if (ctrl->MapViewPoints[static_cast<std::size_t>(i)].Selected)
                r.push_back(ResolveEndTime(ctrl->MapViewPoints[static_cast<std::size_t>(i)].TimePos));
        return r;
    };
    Drag(At(11.0, 100), At(15.0, 40));  // drawn right to left works the same way
    EXPECT_EQ(selected(), (std::vector<double>{12.0, 14.0}));
    Drag(At(9.0, 40), At(11.0, 100), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<double>{10.0, 12.0, 14.0}));
    Drag(At(11.5, 40), At(13.0, 100), Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<double>{10.0, 14.0}));
    Drag(At(13.5, 100), At(11.5, 40));
    EXPECT_EQ(selected(), (std::vector<double>{12.0}));
    EXPECT_FALSE(ctrl->RubberBandVisible);
    EXPECT_TRUE(sent.empty());
    // A left click on free area clears the selection and moves the play position.
    ClickAt(At(20.0, 10));
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(sent, (std::vector<std::string>{"1102(d:20)"}));
}

// An undo while the button is held reads the curve again, with more points than
// the drag began with: the drag ends there, and neither the moves after it nor
// the release move a point (nor read past the drag's own copy of the points).
TEST_F(PanVolGuiTest, AnUndoDuringADragEndsTheDrag) {
    Open(CurveTarget::OutputPan);
    Seed({{10.0, 60}, {20.0, 70}, {30.0, 80}});
    const auto seeded = Points();
    Drag(At(9.0, 100), At(21.0, 40));  // a rubber band round 10 and 20
    PointMenu(At(20.0, 70), 0);        // Cut
    ASSERT_EQ(Points().size(), 3u);

    ClickAt(At(30.0, 80));
    const QPoint from = At(30.0, 80);
    QTest::mousePress(ctrl, Qt::LeftButton, {}, from);
    Move(from + QPoint(-20, -10), Qt::LeftButton);
    ASSERT_TRUE(ctrl->Dragging);
    UndoModule::Undo();  // the cut comes back while the button is held
    EXPECT_FALSE(ctrl->Dragging);
    EXPECT_EQ(ctrl->LastPointIndex, 4);
    Move(from + QPoint(-40, -20), Qt::LeftButton);
    sent.clear();
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, from + QPoint(-40, -20));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Points(), seeded);
    for (std::int32_t i = 0; i <= ctrl->LastPointIndex; ++i) {
        const MapViewPoint& p = ctrl->MapViewPoints[static_cast<std::size_t>(i)];
        EXPECT_EQ(std::make_pair(ResolveEndTime(p.TimePos), p.Value), seeded[static_cast<std::size_t>(i)]) << i;
    }
    // The next press drags again.
    Drag(At(30.0, 80), At(30.0, 70));
    EXPECT_EQ(Points()[3].second, 70);
}

// --- A random edit script against a plain list of points -------------------------------------

TEST_P(PanVolKindTest, RandomEditScript) {
    Open(GetParam());
    std::mt19937 rng(1234u + static_cast<unsigned>(GetParam()));
    using List = std::vector<std::pair<double, std::int32_t>>;
    List plain = Points();
    struct Step {
        List before, after;
        std::string caption;
    };
    std::vector<Step> steps;
    const double z = ctrl->CurZoom;
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto inside = [&](double t) { return t > 0.0 && t < SongEndTime; };
    auto taken = [&](const List& l, double t) {
        return std::any_of(l.begin(), l.end(), [&](auto& p) { return p.first == t; });
    };
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE(step);
        const List before = Points();
        ASSERT_EQ(before, plain);
        const std::int32_t undoBefore = UndoModule::UndoCount();
        const int act = pick(4);
        std::string caption;
        if (act == 0) {  // add at a whole beat 1..38
            const QPoint p = At(1 + pick(38), pick(128));
            const std::int32_t v = 127 - (p.y() - PanVolEditorModel::kAreaTop);
            if (ctrl->HitTestPoint(p.x(), p.y() - PanVolEditorModel::kAreaTop) >= 0) continue;
            AreaMenu(p, 0);
            double at = ctrl->XToTime(p.x());
            if (taken(plain, at)) at += 1.0;
            if (!taken(plain, at) && inside(at)) {
                plain.emplace_back(at, v);
                caption = UndoCaptionOf(target, CurveEdit::Add);
            }
        } else if (act == 1 && plain.size() > 2) {  // drag one movable point a little in value
            const std::size_t i = 1 + static_cast<std::size_t>(pick(static_cast<int>(plain.size()) - 2));
            const QPoint p = At(plain[i].first, plain[i].second);
            ClickAt(p);
            const int dy = std::clamp(pick(41) - 20, plain[i].second - 127, plain[i].second);
            if (std::abs(dy) <= 5) continue;
            Drag(p, p + QPoint(0, dy));
            plain[i].second -= dy;
            caption = UndoCaptionOf(target, CurveEdit::Move);
        } else if (act == 2 && plain.size() > 2) {  // drag one point in time, within its neighbours
            const std::size_t i = 1 + static_cast<std::size_t>(pick(static_cast<int>(plain.size()) - 2));
            const QPoint p = At(plain[i].first, plain[i].second);
            ClickAt(p);
            const int dx = pick(2) ? 7 : -7;
            const double nt = plain[i].first + dx * z;
            if (nt <= plain[i - 1].first + 0.01 || nt >= plain[i + 1].first - 0.01 || taken(plain, nt)) continue;
            Drag(p, p + QPoint(dx, 0));
            plain[i].first = nt;
            caption = UndoCaptionOf(target, CurveEdit::Move);
        } else if (act == 3 && plain.size() > 2) {  // cut one point, paste it elsewhere
            const std::size_t i = 1 + static_cast<std::size_t>(pick(static_cast<int>(plain.size()) - 2));
            const auto point = plain[i];
            PointMenu(At(point.first, point.second), 0);
            plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(i));
            ASSERT_EQ(Points(), plain);
            steps.push_back({before, plain, UndoCaptionOf(target, CurveEdit::Cut)});
            const List mid = plain;
            const QPoint p = At(1 + pick(38), 0);
            if (ctrl->HitTestPoint(p.x(), p.y() - PanVolEditorModel::kAreaTop) >= 0) {
                UndoModule::Undo();  // the cut, taken back: the step is not made
                plain = before;
                steps.pop_back();
                continue;
            }
            AreaMenu(p, 2);
            double at = ctrl->XToTime(p.x());
            if (taken(plain, at)) at += 1.0;
            if (!taken(plain, at) && inside(at)) plain.emplace_back(at, point.second);
            std::sort(plain.begin(), plain.end());
            ASSERT_EQ(Points(), plain);
            steps.push_back({mid, plain, UndoCaptionOf(target, CurveEdit::Paste)});
            continue;
        } else {
            continue;
        }
        std::sort(plain.begin(), plain.end());
        ASSERT_EQ(Points(), plain);
        if (caption.empty()) {
            EXPECT_EQ(UndoModule::UndoCount(), undoBefore);
        } else {
            EXPECT_EQ(UndoModule::UndoCount(), undoBefore + 1);
            steps.push_back({before, plain, caption});
        }
        // The view equals a fresh editor's of the same curve.
        PanVolEditorModel fresh;
        fresh.pv = curve;
        fresh.WMode = ctrl->WMode;
        fresh.SetControlColors(ctrl->WMode);
        fresh.ExtraControlsWidth = ctrl->ExtraControlsWidth;  // as the window sets it
        fresh.Resize(ctrl->ControlWidth);
        fresh.LoadData_From_Class();
        for (std::int32_t k = 0; k <= fresh.LastPointIndex; ++k)
            fresh.MapViewPoints[static_cast<std::size_t>(k)].Selected =
                ctrl->MapViewPoints[static_cast<std::size_t>(k)].Selected;
        fresh.ShowTimeLine(PlayPos);
        fresh.UpdateView();
        ctrl->UpdateView();
        EXPECT_EQ(ctrl->AreaItems, fresh.AreaItems);
    }
    ASSERT_FALSE(steps.empty());
    // Undo gives back each state before, redo each state after, under its caption.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo " + Lower(it->caption));
        UndoModule::Undo();
        EXPECT_EQ(Points(), it->before);
    }
    for (const Step& s : steps) {
        EXPECT_EQ(UndoModule::RedoCaptionText(), "Redo " + Lower(s.caption));
        UndoModule::Redo();
        EXPECT_EQ(Points(), s.after);
    }
}

// --- The window --------------------------------------------------------------------------------

TEST_F(PanVolGuiTest, TheChannelListsEntriesOpenTheCurveWithTheChannelsNotesBehind) {
    const std::int32_t id = NewChannel();
    ChannelClass& cc = CCOf(id);
    const NoteData n{60, 100, 2.0};
    cc.AddNewEvent(EventType_Note, 1.0, &n, false);
    const std::int32_t out = ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))].OutputIndex;
    // "View Volume Map" on a MIDI channel's row.
    SendMsg(Msg_OpenVolumeMap, out);
    SendMsg(Msg_ShowChannelInVolumeMap, out, id);
    auto* c = dynamic_cast<PanVolCtrl*>(OutputVolumeEditors[static_cast<std::size_t>(out)].Editor.get());
    ASSERT_NE(c, nullptr);
    auto* w = qobject_cast<frmPanVolEditor*>(EditorFrameOf(c));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->mdiArea(), area);
    EXPECT_TRUE(area->subWindowList().contains(w));
    EXPECT_EQ(w->windowTitle().toStdString(), "Volume Map [" + OutputChannels[static_cast<std::size_t>(out)].Name + "]");
    EXPECT_EQ(c->AreaBackground, (Rgb{208, 210, 223}));
    EXPECT_EQ(std::count_if(c->AreaItems.begin(), c->AreaItems.end(),
                            [](auto& i) { return i.Kind == CurveItemKind::NoteLine; }),
              1);
    // The channel deleted: its notes go from the curve.
    SendMsg(Msg_DeleteChannel, id);
    EXPECT_EQ(std::count_if(c->AreaItems.begin(), c->AreaItems.end(),
                            [](auto& i) { return i.Kind == CurveItemKind::NoteLine; }),
              0);
    // "View Pan Map" on an audio channel's row.
    const std::int32_t audio = NewChannel(true);
    SendMsg(Msg_OpenChannelMap, GetChannelIndex(audio), 1);
    AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(audio))];
    auto* pc = dynamic_cast<PanVolCtrl*>(s.PanEditor.get());
    ASSERT_NE(pc, nullptr);
    EXPECT_TRUE(pc->PCMAudio_Mode);
    EXPECT_EQ(pc->Aud_ChannelID, audio);
    EXPECT_EQ(pc->AreaBackground, (Rgb{172, 198, 181}));
    EXPECT_TRUE(EditorFrameOf(pc)->isVisible());
}

TEST_F(PanVolGuiTest, TheCloseBoxHidesAndReopeningShowsTheSameState) {
    Open(CurveTarget::OutputPan);
    Seed({{10.0, 60}, {30.0, 70}});
    Seed({{20.0, 60}});
    ctrl->Combo1()->activated(0);  // 300 %
    ctrl->HScroll1()->SetValue(500);
    ClickAt(PointAt(IndexAt(20.0)));
    const std::int32_t scroll = ctrl->ScrollX;
    ASSERT_GT(scroll, 0);
    QPointer<frmPanVolEditor> w = window;
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->isVisible());
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(OutputPanEditors[kOutput].Open, -1);
    SendMsg(Msg_OpenPanMap, kOutput);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->PV_Ctrl1(), ctrl);
    EXPECT_EQ(ctrl->ZoomIndex, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(1.0 / ctrl->CurZoom), 42.0f);
    EXPECT_EQ(ctrl->ScrollX, scroll);
    EXPECT_TRUE(ctrl->MapViewPoints[static_cast<std::size_t>(IndexAt(20.0))].Selected);
    // The project cleared: the slot releases the control and the window goes.
    OutputPanEditors[kOutput].Editor.reset();
    EXPECT_TRUE(w.isNull());
}

// The top row's texts whole at the font in use: the zoom box shows each of its
// entries (the design's 57 pixels cut "100 %" to "100 9"), and the readouts of
// the position and the value under the pointer are covered by no box ("Center"
// in bold ran under the marks box). The boxes grow and move right of the
// design's places as much as that needs, the rule giving the room up; the zoom
// box keeps the design's right end.
TEST_F(PanVolGuiTest, TheTopRowShowsItsTextsWhole) {
    Open(CurveTarget::OutputPan);
    QComboBox* zoom = ctrl->Combo1();
    ASSERT_EQ(zoom->count(), 12);
    EXPECT_EQ(zoom->currentText(), "100 %");
    for (int i = 0; i < zoom->count(); ++i) EXPECT_TRUE(ShowsWholeText(zoom, zoom->itemText(i)));
    EXPECT_GE(zoom->width(), 57);
    EXPECT_EQ(zoom->geometry().right(), ctrl->width());  // where the design ends it
    EXPECT_EQ(ctrl->Label5()->x(), ctrl->RuleWidth + 10 + 76);
    EXPECT_GE(ctrl->Combo2()->x(), ctrl->RuleWidth + 10 + 106);
    EXPECT_LT(ctrl->Combo2()->geometry().right(), zoom->x());
    EXPECT_LT(ctrl->RuleWidth, ctrl->wbButton5()->x());
    // The readouts over the curve's point at the centre (bold) and beside it.
    for (const int y : {63, 40}) {
        Move(QPoint(100, PanVolEditorModel::kAreaTop + y), Qt::NoButton);
        ASSERT_FALSE(ctrl->Label5()->text().isEmpty());
        EXPECT_TRUE(ShowsWholeText(ctrl->Label4()));
        EXPECT_TRUE(ShowsWholeText(ctrl->Label5()));
    }
    Move(QPoint(100, PanVolEditorModel::kAreaTop + 63), Qt::NoButton);
    EXPECT_EQ(ctrl->Label5()->text(), "Center");
    EXPECT_TRUE(window->grab().save(
        WindowPictureFile(QStringLiteral(MELVORA_WINDOW_PICTURES_DIR), QStringLiteral("frmPanVolEditor"))));
}

TEST_F(PanVolGuiTest, TheInnerHeightNeverExceedsTheControl) {
    Open(CurveTarget::OutputVolume);
    window->resize(600, 400);
    QApplication::processEvents();
    EXPECT_EQ(window->Client()->height(), 169);
    EXPECT_EQ(ctrl->width(), window->Client()->width());
    window->resize(500, 120);
    QApplication::processEvents();
    EXPECT_LT(window->Client()->height(), 169);
    EXPECT_EQ(ctrl->AreaWidth, std::max(window->Client()->width(), 100));
}

TEST_F(PanVolGuiTest, KeysHelpAndTheScrollTimer) {
    Open(CurveTarget::OutputVolume);
    // A key released in the window becomes the main window's hot key.
    window->activateWindow();
    ctrl->setFocus();
    QTest::keyRelease(ctrl, Qt::Key_F5);
    EXPECT_NE(KeyAccessRequest.KeyCode, 0);
    EXPECT_EQ(KeyAccessRequest.EntryI, -1);
    // "?" shows the window's help page.
    QTest::mouseClick(ctrl->wbButton5(), Qt::LeftButton);
    EXPECT_EQ(ctrl->HelpShown, 1);
    frmHTMLView* help = frmHTMLView::Instance(nullptr);
    EXPECT_TRUE(help->CurrentFile().toLower().endsWith(QStringLiteral("window-volume pan editor.html")));
    // A rubber band at the right edge scrolls 50 px each 200 ms of the timer's clock.
    SongEndTime = 400.0;
    ctrl->Update_HScrollBar();
    const QPoint from(300, 60);
    const QPoint edge(ctrl->AreaWidth - 5, 80);
    QTest::mousePress(ctrl, Qt::LeftButton, {}, from);
    Move(edge, Qt::LeftButton);
    EXPECT_TRUE(ctrl->ScrollTimerOn);
    ctrl->AdvanceClock(199);
    EXPECT_EQ(ctrl->ScrollX, 0);
    ctrl->AdvanceClock(1);
    EXPECT_EQ(ctrl->ScrollX, 50);
    ctrl->AdvanceClock(400);
    EXPECT_EQ(ctrl->ScrollX, 150);
    EXPECT_EQ(ctrl->HScroll1()->Value(), 150);
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, edge);
    EXPECT_FALSE(ctrl->ScrollTimerOn);
    ctrl->AdvanceClock(1000);
    EXPECT_EQ(ctrl->ScrollX, 150);
}

TEST_F(PanVolGuiTest, TheTestWindowAddsAPointAndListsIt) {
    frmTestPanVol t;
    t.show();
    t.Text1(0)->setText(QStringLiteral("80"));
    t.Text1(1)->setText(QStringLiteral("12.5"));
    QTest::mouseClick(t.Command1(), Qt::LeftButton);
    ASSERT_EQ(t.List1()->count(), 3);
    EXPECT_TRUE(t.List1()->item(1)->text().contains(QStringLiteral(" Val: 80 Timepos: 12.5")));
    EXPECT_TRUE(t.List1()->item(2)->text().endsWith(QStringLiteral("Timepos: -1")));
    EXPECT_EQ(t.PanVolCtrl1()->LastPointIndex, 2);
    EXPECT_EQ(t.PanVolCtrl1()->MapViewPoints[1].Value, 80);
}

}  // namespace
}  // namespace mvr::test
