// The plug-in windows offscreen with the test plug-ins: the generic parameter
// window's rows, heights, texts and sliders (dragged with the mouse), a
// parameter count that changes under it, the editor holder's sizes, and both
// windows hidden by the user, shown again, closed by the unload and restored
// from a saved record.

#include <QAction>
#include <cstdio>
#include <cstdlib>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "platform/files/BinaryFile.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/ControlsLogic.h"
#include "ui/vst/vstPresetsCtrl.h"
#include "PluginWindowsFixture.h"

namespace mvr::test {
namespace {

using GenericWindow = PluginWindows;

// Finds a label by object name, or null. Names end in the row number, counted from 0: Label1_ for
// the parameter's name and Label2_ for its value. Tests also use a null result to show that a row
// was not built.
QLabel* LabelOf(QWidget* w, const QString& name) { return w->findChild<QLabel*>(name); }
controls::CoolHBar* SliderOf(QWidget* w, int row) {
    return w->findChild<controls::CoolHBar*>(QStringLiteral("CoolHBar1_%1").arg(row));
}

// The x inside a bar where a press gives the value nearest to the one asked
// (a bar of 285 pixels cannot give every value of 1000).
int XFor(const controls::CoolHBar* bar, std::int32_t value) {
    // Tries each pixel and keeps the closest. The strict comparison keeps the leftmost of equal
    // candidates, and a bar without width gives -1. At 285 pixels for 1000 values a step is about
    // 3.5, so the result can miss the wanted value by nearly 2.
    int best = -1;
    for (int x = 0; x < bar->width(); ++x)
        if (best < 0 || std::abs(controls::hbar::ValueAt(x, bar->width(), bar->MaxValue()) - value) <
                            std::abs(controls::hbar::ValueAt(best, bar->width(), bar->MaxValue()) - value))
            best = x;
    return best;
}
// The value the bar gives at that pixel. Tests compare with this and not with the number they
// asked XFor for, which the bar may be unable to give.
std::int32_t ValueAtX(const controls::CoolHBar* bar, int x) {
    return controls::hbar::ValueAt(x, bar->width(), bar->MaxValue());
}

// The user's close: the window's own menu.
void CloseByUser(QMdiSubWindow* w) {
    // Goes through the menu action rather than calling close(), so the window takes the path of a
    // user's close. The text is compared without its mnemonic mark and only by its start, so
    // anything may follow the word.
    ASSERT_NE(w->systemMenu(), nullptr);
    for (QAction* a : w->systemMenu()->actions())
        if (a->text().remove('&').startsWith(QStringLiteral("Close"))) {
            a->trigger();
            return;
        }
    FAIL() << "no Close item in the window's menu";
}

TEST_F(GenericWindow, RowsAndHeightsFollowTheParameterCount) {
    // One plug-in, the mode it is started with and the number of parameter rows expected.
    struct Case {
        const char* plugin;
        const char* mode;
        int rows;
    };
    for (const Case& c : {Case{"mvr_sine", "", 0}, Case{"mvr_gain", "", 3}, Case{"mvr_params", "count=5", 5}}) {
        SCOPED_TRACE(c.plugin);
        ::setenv("MVR_PARAMS_MODE", c.mode, 1);
        // The mode is already in the environment here, so the plug-in finds it from its first load
        // on.
        const std::int32_t entry = AddEntry(c.plugin, c.plugin);
        // Instruments and effects are loaded and looked up by separate functions, so the entry's
        // flag must pick the same kind in both places.
        const std::string key = list.entries[entry].Info.isInstrument ? LoadVSTInstrument(entry)
                                                                       : LoadVSTEffect(entry, mixer, 100);
        LoadedVSTClass* o = list.entries[entry].Info.isInstrument ? FindLoadedVSTInstrument(key)
                                                                  : FindLoadedVSTEffect(key);
        frmVSTGui* w = GenericOf(o);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible()) << "shown at load";
        // Row 0 exists even for a plug-in without parameters; it is only hidden, which the
        // visibility checks below confirm.
        QLabel* first = LabelOf(w->Content(), QStringLiteral("Label1_0"));
        ASSERT_NE(first, nullptr);
        // At 15 twips to a pixel, 480 twips are 32 pixels.
        const int top = 32;  // 480 twips
        // The top part, 8 pixels of margin and 32 for each row: 40 without rows, 136 for three and
        // 200 for five.
        EXPECT_EQ(w->Content()->height(), top + 8 + 32 * c.rows);
        EXPECT_EQ(w->width(), 295) << "the designed width (4425 twips)";
        // The bar keeps its own width of 405 and runs past the right edge of the 295 pixel window.
        EXPECT_EQ(w->PresetsBar()->geometry(), QRect(0, 0, 405, 25));
        EXPECT_EQ(first->isVisible(), c.rows > 0);
        EXPECT_EQ(SliderOf(w->Content(), 0)->isVisible(), c.rows > 0);
        for (int i = 0; i < c.rows; ++i) {
            QLabel* name = LabelOf(w->Content(), QStringLiteral("Label1_%1").arg(i));
            QLabel* value = LabelOf(w->Content(), QStringLiteral("Label2_%1").arg(i));
            controls::CoolHBar* bar = SliderOf(w->Content(), i);
            ASSERT_TRUE(name && value && bar) << i;
            // Rows are 32 pixels apart, so row 2 has its labels at 32 + 1 + 64 = 97 and its slider
            // at 112.
            EXPECT_EQ(name->y(), top + 1 + 32 * i);
            EXPECT_EQ(value->y(), top + 1 + 32 * i);
            EXPECT_EQ(bar->y(), top + 16 + 32 * i);
            // The slider counts in thousandths of the parameter, which runs from 0 to 1.
            EXPECT_EQ(bar->MaxValue(), 1000);
            EXPECT_EQ(bar->g1(), 64);
            EXPECT_EQ(bar->g2(), 200);
            EXPECT_TRUE(bar->RaiseOnMouseMove);
        }
        // The first row that must not exist. Because row 0 is built even without parameters, this
        // is Label1_1 for none and Label1_3 for three.
        EXPECT_EQ(LabelOf(w->Content(), QStringLiteral("Label1_%1").arg(std::max(c.rows, 1))), nullptr);
        ResetVSTLoading();
    }
}

TEST_F(GenericWindow, TextsAreCutAtTheirFirstNulTrimmedAndTheValueCarriesItsUnit) {
    frmVSTGui* gain = GenericOf(LoadEffect("mvr_gain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(LabelOf(gain->Content(), "Label1_0")->text(), "Gain");
    EXPECT_EQ(LabelOf(gain->Content(), "Label2_0")->text(), "1.00 x");
    // The blank between value and unit is added after trimming, so it remains at the end when the
    // unit is empty.
    EXPECT_EQ(LabelOf(gain->Content(), "Label2_1")->text(), "50 ") << "an empty unit after the blank";
    EXPECT_EQ(LabelOf(gain->Content(), "Label2_0")->alignment() & Qt::AlignRight, Qt::AlignRight);

    frmVSTGui* edge = GenericOf(LoadEffect("mvr_params", "names=edge"));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(LabelOf(edge->Content(), "Label1_0")->text(), "ABCDEFGHIJKLMNOP") << "16 characters shown whole";
    // Here the name ends at its first NUL, and in the next row surrounding blanks are removed.
    EXPECT_EQ(LabelOf(edge->Content(), "Label1_1")->text(), "Cut");
    EXPECT_EQ(LabelOf(edge->Content(), "Label1_2")->text(), "Pad");
    EXPECT_GE(LabelOf(edge->Content(), "Label1_0")->width(),
              LabelOf(edge->Content(), "Label1_0")->fontMetrics().horizontalAdvance("ABCDEFGHIJKLMNOP"))
        << "the name label sizes itself to its text";
}

TEST_F(GenericWindow, TheSliderShowsTheValueAndTheDragSetsItDuringAndAtTheRelease) {
    // The start value tests rounding: 0.4567 * 1000 is 456.7, which the slider must show as 457;
    // cutting off would give 456. The label carries the plug-in's own text with all four decimals.
    LoadedVSTClass* o = LoadEffect("mvr_params", "count=2,first=0.4567");
    frmVSTGui* w = GenericOf(o);
    ASSERT_NE(w, nullptr);
    controls::CoolHBar* bar = SliderOf(w->Content(), 0);
    EXPECT_EQ(bar->Value(), 457);
    EXPECT_EQ(LabelOf(w->Content(), "Label2_0")->text(), "0.4567 dB");

    using SetCallsFn = int(vst::AEffect*);
    // A function of the test plug-in that counts how often its parameters were set. It tells a
    // repeated set of the same value from none, which reading the parameter cannot.
    auto* setCalls = PluginCall<SetCallsFn>("mvr_params", "mvrtest_ParamsSetCalls");
    ASSERT_NE(setCalls, nullptr);
    vst::PluginInfo info;
    ASSERT_TRUE(vst::GetInfo(o->VSTHandle, info));

    const int start = XFor(bar, 100);
    const int to = XFor(bar, 250);
    // The exact values at the two pixels; the expectations below are built from these and not from
    // 100 and 250.
    const std::int32_t startValue = ValueAtX(bar, start);
    const std::int32_t toValue = ValueAtX(bar, to);
    // Guards the test itself: if no pixel came near 250, the later checks would say little about
    // the drag.
    ASSERT_NEAR(toValue, 250, 2);
    const QPoint mid(0, bar->height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(start, mid.y()));
    // The press alone already sets the parameter, before any movement.
    EXPECT_FLOAT_EQ(vst::GetParam(o->VSTHandle, 0), startValue / 1000.0f);
    // The move has no button as its cause but lists the left one as held, which is what makes it a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to, mid.y()), bar->mapToGlobal(QPointF(to, mid.y())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_FLOAT_EQ(vst::GetParam(o->VSTHandle, 0), toValue / 1000.0f) << "the plug-in follows the drag";
    char text[32];
    std::snprintf(text, sizeof text, "%.4f dB", toValue / 1000.0f);
    EXPECT_EQ(LabelOf(w->Content(), "Label2_0")->text(), QString::fromLatin1(text));
    // Taken between the last move and the release, so the difference is exactly the release's own
    // call, although it sets the value that is already there.
    const int before = setCalls(info.aeffect);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(to, mid.y()));
    EXPECT_EQ(setCalls(info.aeffect), before + 1) << "set again at the release";
    EXPECT_FLOAT_EQ(vst::GetParam(o->VSTHandle, 0), toValue / 1000.0f);
    EXPECT_EQ(bar->Value(), toValue);

    // A refresh reads the plug-in again; setting the sliders sets no parameter.
    ASSERT_TRUE(vst::SetParam(o->VSTHandle, 1, 0.75f));
    const int sets = setCalls(info.aeffect);
    w->UpdateParamsValues();
    EXPECT_EQ(SliderOf(w->Content(), 1)->Value(), 750);
    EXPECT_EQ(LabelOf(w->Content(), "Label2_1")->text(), "0.7500 dB");
    // If moving a slider from code also set its parameter, each refresh would write rounded values
    // back into the plug-in.
    EXPECT_EQ(setCalls(info.aeffect), sets);
}

TEST_F(GenericWindow, AProgramChosenOnThePresetsBarRefreshesTheRows) {
    LoadedVSTClass* o = LoadEffect("mvr_gain");
    frmVSTGui* w = GenericOf(o);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->PresetsBar(), nullptr);
    EXPECT_EQ(w->PresetsBar()->geometry(), QRect(0, 0, 405, 25));
    // The gain parameter starts at 0.5, which the plug-in shows as "1.00 x"; at 1.0 it shows "2.00
    // x".
    EXPECT_EQ(SliderOf(w->Content(), 0)->Value(), 500);
    const QList<QAction*> programs = w->PresetsBar()->mnuDefaultPresets()->actions();
    ASSERT_EQ(programs.size(), 5);
    programs[2]->trigger();  // "Boost": gain 1.0
    EXPECT_FLOAT_EQ(vst::GetParam(o->VSTHandle, 0), 1.0f);
    // The test calls no refresh itself, so choosing the program must have led to one.
    EXPECT_EQ(SliderOf(w->Content(), 0)->Value(), 1000);
    EXPECT_EQ(LabelOf(w->Content(), "Label2_0")->text(), "2.00 x");
    EXPECT_EQ(w->PresetCaption(), "Boost");
}

// The rows are built once; a plug-in whose count grows or shrinks later keeps
// them: a refresh reaches only the rows that are still parameters, and a slider
// past the present count sets nothing.
TEST_F(GenericWindow, ACountThatGrowsOrShrinksLeavesTheRowsAsBuilt) {
    LoadedVSTClass* grows = LoadEffect("mvr_params", "count=2,grow=5");
    frmVSTGui* w = GenericOf(grows);
    ASSERT_NE(w, nullptr);
    // Switching to program 1 is what changes the test plug-in's parameter count, here from 2 to 5.
    ASSERT_TRUE(vst::SetProgram(grows->VSTHandle, 1));
    ASSERT_EQ(vst::GetParamCount(grows->VSTHandle), 5);
    ASSERT_TRUE(vst::SetParam(grows->VSTHandle, 1, 0.5f));
    // Parameter 4 now exists in the plug-in but has no row, so the refresh must also stop at the
    // rows that were built.
    ASSERT_TRUE(vst::SetParam(grows->VSTHandle, 4, 0.5f));
    w->UpdateParamsValues();
    EXPECT_EQ(SliderOf(w->Content(), 1)->Value(), 500);
    EXPECT_EQ(w->RowsBuilt(), 2);
    EXPECT_EQ(SliderOf(w->Content(), 2), nullptr) << "no row is added";
    // Still the height for two rows, 32 + 8 + 64 = 104.
    EXPECT_EQ(w->Content()->height(), 32 + 8 + 64);

    // The same mode with a smaller number makes the count fall, here from 3 to 1, while three rows
    // stay on the window.
    LoadedVSTClass* shrinks = LoadEffect("mvr_params", "count=3,grow=1");
    frmVSTGui* s = GenericOf(shrinks);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(vst::SetProgram(shrinks->VSTHandle, 1));
    ASSERT_EQ(vst::GetParamCount(shrinks->VSTHandle), 1);
    ASSERT_TRUE(vst::SetParam(shrinks->VSTHandle, 0, 0.3f));
    s->UpdateParamsValues();
    EXPECT_EQ(SliderOf(s->Content(), 0)->Value(), 300);
    EXPECT_EQ(LabelOf(s->Content(), "Label2_2")->text(), "0.0000 dB") << "a row past the count is left as it was";

    using SetCallsFn = int(vst::AEffect*);
    auto* setCalls = PluginCall<SetCallsFn>("mvr_params", "mvrtest_ParamsSetCalls");
    vst::PluginInfo info;
    ASSERT_TRUE(vst::GetInfo(shrinks->VSTHandle, info));
    const int before = setCalls(info.aeffect);
    controls::CoolHBar* bar = SliderOf(s->Content(), 2);
    // A click is a press and a release, and either would set a live parameter. Neither may reach
    // the plug-in for row 2, whose parameter no longer exists.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(XFor(bar, 800), bar->height() / 2));
    EXPECT_EQ(setCalls(info.aeffect), before) << "the slider of a parameter gone does nothing";
    EXPECT_EQ(LabelOf(s->Content(), "Label2_2")->text(), "0.0000 dB");
}

using HolderWindow = PluginWindows;

TEST_F(HolderWindow, TheInnerAreaHoldsTheEditorUnderTheBarOrKeepsTheDesign) {
    LoadedVSTClass* o = LoadEffect("mvr_editor");
    frmVSTHolder* w = HolderOf(o);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // The editor's height of 240 plus 25 for the presets bar.
    EXPECT_EQ(w->Content()->size(), QSize(320, 265));
    EXPECT_EQ(w->PresetsBarHeight(), 25);
    // The editor area starts at 24, one pixel above the end of the 25 pixel bar, and so ends at
    // 264 within the 265.
    EXPECT_EQ(w->Picture1()->geometry(), QRect(0, 24, 320, 240));
    EXPECT_EQ(w->windowFlags() & Qt::WindowMaximizeButtonHint, 0) << "no maximise button";

    // A list entry that gives no editor size keeps the designed 5700 x 3765 twips.
    const std::int32_t entry = AddEntry("mvr_editor", "Sizeless");
    // With both sizes 0 the holder has no editor size to follow.
    list.entries[entry].Info.editorWidth = 0;
    list.entries[entry].Info.editorHeight = 0;
    frmVSTHolder* designed = HolderOf(FindLoadedVSTEffect(LoadVSTEffect(entry, mixer, 99)));
    ASSERT_NE(designed, nullptr);
    // 5700 / 15 = 380 and 3765 / 15 = 251. This is the size of the whole window, whereas the first
    // case measured the inner area.
    EXPECT_EQ(designed->size(), QSize(380, 251));
    EXPECT_EQ(designed->windowTitle(), "Sizeless");

    // A resize in the normal state fits the editor area under the bar; a
    // minimised window leaves it as it was.
    designed->resize(500, 400);
    // Read back rather than computed from 500 x 400, because the window's frame takes a part of
    // that.
    const QSize inner = designed->Content()->size();
    EXPECT_EQ(designed->Picture1()->geometry(), QRect(0, 24, inner.width(), inner.height() - 25));
    const QRect before = designed->Picture1()->geometry();
    designed->showMinimized();
    // Lets the change of state and its resize arrive first; otherwise the check below could pass
    // before the window had reacted.
    QApplication::processEvents();
    EXPECT_TRUE(designed->isMinimized());
    EXPECT_EQ(designed->Picture1()->geometry(), before);
}

using BothWindows = PluginWindows;

TEST_F(BothWindows, TheUsersCloseHidesShowWindowBringsItBackAndTheUnloadClosesIt) {
    for (const char* plugin : {"mvr_gain", "mvr_editor"}) {
        SCOPED_TRACE(plugin);
        LoadedVSTClass* o = LoadEffect(plugin);
        ASSERT_NE(o, nullptr);
        // Tells a hidden window from a deleted one: it must survive the user's close and become
        // null only after the unload.
        QPointer<QMdiSubWindow> w = windows->Find(o->Window());
        ASSERT_NE(w, nullptr);
        // A position of the test's own choosing, so a window that was placed afresh on showing
        // would be noticed.
        w->move(40, 30);
        const QSize size = w->size();
        CloseByUser(w);
        ASSERT_FALSE(w.isNull()) << "the plug-in keeps its window";
        EXPECT_TRUE(w->isHidden());
        // Closing the window does not unload the plug-in; its key still finds the same object.
        EXPECT_EQ(FindLoadedVSTEffect(o->Key), o);

        // The channel dialogs show an effect's window by its key.
        ASSERT_NE(ChannelFxHooks().Windows, nullptr);
        ChannelFxHooks().Windows->ShowWindow(o->Key);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->pos(), QPoint(40, 30));
        EXPECT_EQ(w->size(), size);
        // Showing it again also makes it the active window, not just a visible one.
        EXPECT_EQ(frame->activeSubWindow(), w.data());

        ASSERT_TRUE(UnloadVSTEffect(o->Key));
        QApplication::processEvents();
        // Deletion is deferred, and running the pending events outside an event loop does not
        // carry it out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull()) << "unloading the plug-in closes its window";
    }
}

// A fixed border: a drag on the window's corner leaves its size, and its menu
// offers no Size; the program still sizes it.
TEST_F(BothWindows, TheUserCannotResizeEitherWindow) {
    for (const char* plugin : {"mvr_gain", "mvr_editor"}) {
        SCOPED_TRACE(plugin);
        LoadedVSTClass* o = LoadEffect(plugin);
        ASSERT_NE(o, nullptr);
        QMdiSubWindow* w = windows->Find(o->Window());
        ASSERT_NE(w, nullptr);
        // Lets pending layout settle, so that the size taken next changes only if the drag changes
        // it.
        QApplication::processEvents();
        const QSize size = w->size();
        // Two pixels inside the bottom right corner, where a resizable window would be gripped.
        const QPoint corner(w->width() - 2, w->height() - 2);
        QTest::mousePress(w, Qt::LeftButton, {}, corner);
        QMouseEvent move(QEvent::MouseMove, QPointF(corner + QPoint(60, 40)),
                         w->mapToGlobal(QPointF(corner + QPoint(60, 40))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, corner + QPoint(60, 40));
        EXPECT_EQ(w->size(), size);
        for (QAction* a : w->systemMenu()->actions()) {
            const QString text = a->text().remove('&');
            // An item may stay in the menu as long as it is hidden or disabled, since the user
            // cannot choose it then.
            if (text.startsWith(QStringLiteral("Size")) || text.startsWith(QStringLiteral("Maximize")))
                EXPECT_FALSE(a->isVisible() && a->isEnabled()) << text.toStdString();
        }
    }
}

// A saved record brings the window back: visibility, state, position (not for a
// minimised window) and the preset caption.
TEST_F(BothWindows, AReloadRestoresTheWindowFromTheSavedRecord) {
    // The state is 0 for a normal window and 1 for a minimised one, as WindowState reports it
    // below.
    struct Case {
        const char* plugin;
        bool visible;
        int state;
    };
    for (const Case& c : {Case{"mvr_gain", true, 0}, Case{"mvr_gain", false, 0}, Case{"mvr_editor", true, 0},
                          Case{"mvr_editor", false, 0}, Case{"mvr_gain", true, 1}, Case{"mvr_editor", true, 1}}) {
        SCOPED_TRACE(std::string(c.plugin) + (c.visible ? " shown" : " hidden") + " state " + std::to_string(c.state));
        LoadedVSTClass* o = LoadEffect(c.plugin);
        ASSERT_NE(o, nullptr);
        QMdiSubWindow* w = windows->Find(o->Window());
        w->move(50, 70);
        ASSERT_TRUE(windows->SetPresetCaption(o->Window(), "Lead"));
        // Minimised first and hidden afterwards, so the record is taken from the window in its
        // final condition.
        if (c.state == 1) w->showMinimized();
        if (!c.visible) w->hide();
        io::BinaryWriter out;
        // Saved while the plug-in is still loaded, because the record describes its present
        // window.
        ASSERT_TRUE(SaveLoadedVST(out, o->Key));
        // Copied out, because `o` must not be used once the plug-in is unloaded.
        const std::string key = o->Key;
        ASSERT_TRUE(UnloadVSTEffect(key));

        io::BinaryReader in(out.Take());
        const std::optional<std::string> again = LoadSavedVSTEffect(in, mixer);
        // The key must come back unchanged; an empty result, meaning nothing was loaded, fails
        // here too.
        ASSERT_EQ(again, key);
        LoadedVSTClass* back = FindLoadedVSTEffect(key);
        QMdiSubWindow* restored = windows->Find(back->Window());
        ASSERT_NE(restored, nullptr);
        // isHidden() looks at the window's own setting, while isVisible() would also depend on the
        // windows around it.
        EXPECT_EQ(!restored->isHidden(), c.visible);
        EXPECT_EQ(restored->isMinimized(), c.state == 1);
        if (c.state == 0) {
            EXPECT_EQ(restored->pos(), QPoint(50, 70));
        }
        // Reads the placement back through the window list, so a second save would start from the
        // same caption, visibility and state.
        const VSTWindowPlacement p = windows->GetPlacement(back->Window());
        EXPECT_EQ(p.PresetCaption, "Lead");
        EXPECT_EQ(p.Visible, c.visible);
        EXPECT_EQ(p.WindowState, c.state);
        // Unloads the restored plug-in as well, so the next case does not begin with this one
        // still loaded.
        ASSERT_TRUE(UnloadVSTEffect(key));
    }
}

}  // namespace
}  // namespace mvr::test
