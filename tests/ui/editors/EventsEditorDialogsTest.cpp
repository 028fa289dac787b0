// The events editor's "Time Properties" and "Volume" dialogs, driven with real
// keys and clicks: what they show, how typed values are read or refused, and the
// one Closed event each opening gives.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <tuple>

#include "editors/events/EventsEditorDialogs.h"
#include "support/RecordingUi.h"
#include "support/WindowControls.h"
#include "ui/editors/events/frmEvEd_SetVol.h"
#include "ui/editors/events/frmEvEd_TimePosProperties.h"
#include "ui/program/frmHTMLView.h"

namespace mvr::test {
namespace {

using TimeClosed = std::tuple<std::int32_t, double, std::int32_t, std::int32_t>;

// Replaces a box's text as the user does: everything selected, then typed over.
void TypeOver(QLineEdit* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string sends no key at all and would leave the old text selected, so an
    // empty text needs Backspace to delete the selection.
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

// Replaces a box's text at once, pasted over the selection.
void PasteOver(QLineEdit* box, const QString& text) {
    // A paste reaches the box as one change, while typing gives one per character. Typed over 100
    // in the volume box, "200" would first move the slider to 2 and 20; pasted, it is judged as a
    // whole.
    QApplication::clipboard()->setText(text);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

class EventsEditorDialogsTest : public ::testing::Test {
protected:
    // The remembered choices outlive each dialog, so they are put back to their defaults here;
    // otherwise one test's closing would decide how the next test's dialog opens.
    void SetUp() override { LastTimePropertiesChoices() = {}; }
    void TearDown() override {
        // Dialogs still open after a failed ASSERT are closed here, while the fixture's members
        // still exist: the Closed handlers write into those vectors through `this`.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        // Closing only schedules the deletion. With no event loop running in the test, the
        // DeferredDelete events have to be sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A Time Properties dialog as the editor opens it, recording its Closed events.
    QPointer<frmEvEd_TimePosProperties> OpenTime(double start = 9.5, double length = 2.0) {
        // Emptied per opening, so a count of one in a test means one Closed for this dialog and
        // not a total over a loop.
        timeClosed.clear();
        // Nothing here deletes the dialog: it has no parent and is expected to delete itself once
        // closed. The QPointer turns null at that moment, which is what Unloaded checks.
        QPointer<frmEvEd_TimePosProperties> d = new frmEvEd_TimePosProperties;
        QObject::connect(d, &frmEvEd_TimePosProperties::Closed,
                         [this](std::int32_t mode, double value, std::int32_t add, std::int32_t property) {
                             timeClosed.emplace_back(mode, value, add, property);
                         });
        d->Set_LengthValue(length);
        d->Set_StartValue(start);
        d->show();
        return d;
    }
    QPointer<frmEvEd_SetVol> OpenVolume(std::int32_t vol) {
        volClosed.clear();
        QPointer<frmEvEd_SetVol> d = new frmEvEd_SetVol;
        // The handler holds its own copy of the QPointer, since the local `d` is gone when Closed
        // arrives. It dereferences it unchecked, so Closed has to be emitted before the dialog is
        // deleted.
        QObject::connect(d, &frmEvEd_SetVol::Closed, [this, d](std::int32_t mode) {
            // Read while the dialog is still loaded, as the editor does.
            volClosed.emplace_back(mode, d->GetVolume());
        });
        d->SetVolume(vol);
        d->show();
        return d;
    }
    template <class T>
    static bool Unloaded(const QPointer<T>& w) {
        // Delivers the pending deletions first. A dialog that was not closed has none pending, so
        // its pointer stays set and the result is false.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }

    RecordingUi ui;
    std::vector<TimeClosed> timeClosed;
    std::vector<std::pair<std::int32_t, std::int32_t>> volClosed;  // (CloseMode, GetVolume)
};

TEST_F(EventsEditorDialogsTest, TimePropertiesShowsTheValuesAndTheChoicesOfItsLastClosing) {
    auto d = OpenTime(9.5, 2.0);
    EXPECT_EQ(d->windowTitle(), "Time Properties");
    // A start is shown as a position counted from 1 in bars of 4 beats: 9.5 is two whole bars (8)
    // and 1.5 beats more, hence bar 3, beat 2.5.
    EXPECT_EQ(d->Text2(0)->text(), "3:2.5");
    // A length is shown in plain beats, with at least one decimal: 2.0 gives "2.0", and 0.125
    // below keeps its three digits.
    EXPECT_EQ(d->Text2(1)->text(), "2.0");
    EXPECT_EQ(d->Text2(0)->toolTip(), "Bar:Beat");
    EXPECT_EQ(d->Text2(1)->toolTip(), "Beats");
    EXPECT_EQ(d->Check1()->text(), "Add/Subtract");
    EXPECT_EQ(d->Command3()->toolTip(), "Help");
    // At first: the start, set absolutely.
    EXPECT_TRUE(d->Option1(0)->isChecked());
    EXPECT_FALSE(d->Check1()->isChecked());
    // The length chosen and "Add/Subtract" checked, then closed with Cancel.
    Click(d, "Check1");
    Click(d, "Option1_1");
    QTest::mouseClick(d->Command2(), Qt::LeftButton);
    // The old dialog must be gone before `d` is pointed at a new one. This closing was a Cancel,
    // so the checks below also show that the choices are kept without Ok.
    ASSERT_TRUE(Unloaded(d));

    // The next opening starts so; the texts the editor writes choose nothing.
    d = OpenTime(0.0, 0.125);
    EXPECT_EQ(d->Text2(0)->text(), "1:1.0");
    EXPECT_EQ(d->Text2(1)->text(), "0.125");
    EXPECT_TRUE(d->Option1(1)->isChecked());
    EXPECT_TRUE(d->Check1()->isChecked());
    // The same number gives two texts: as a start, 4.0 is one full bar in, "2:1.0"; as a length it
    // is "4.0". The chosen option must survive both setters.
    d->Set_StartValue(4.0);
    d->Set_LengthValue(4.0);
    EXPECT_EQ(d->Text2(0)->text(), "2:1.0");
    EXPECT_EQ(d->Text2(1)->text(), "4.0");
    EXPECT_TRUE(d->Option1(1)->isChecked());
    // Typing in a box chooses what is applied.
    TypeOver(d->Text2(0), "5");
    EXPECT_TRUE(d->Option1(0)->isChecked());
    TypeOver(d->Text2(1), "3");
    EXPECT_TRUE(d->Option1(1)->isChecked());
}

TEST_F(EventsEditorDialogsTest, TimePropertiesReadsBarBeatAndBeatTextsAndRefusesWhatCannotApply) {
    struct Case {
        int box;  // 0 the start, 1 the length
        bool add;
        const char* text;
        bool valid;
        // The value Closed should carry; it is not looked at when `valid` is false.
        double beats;
    };
    // A plain number is read as beats in both boxes. With a colon, a start counts bars from 1, so
    // "3:2.5" is 2 * 4 + 1.5 = 9.5, while a length counts whole bars, so "2:3" is 2 * 4 + 2 = 10.
    const Case cases[] = {
        {0, false, "1:1", true, 0.0},
        {0, false, "3:2.5", true, 9.5},
        {0, false, "2", true, 2.0},
        {0, false, "0:1", false, 0.0},   // -4 beats: before the song's start
        {0, false, "-1", false, 0.0},
        {0, true, "0:2", true, -1.0},    // added: read as a length
        {0, true, "-1:1", true, -4.0},
        {0, false, "2:5", false, 0.0},   // beat 5 does not exist
        {0, false, "1:2:3", false, 0.0},
        {1, false, "0.005", false, 0.0},
        {1, false, "0.01", true, 0.01},
        {1, false, "1:1", true, 4.0},
        {1, false, "2:3", true, 10.0},
        {1, false, "2:5", false, 0.0},
        {1, true, "-0.5", true, -0.5},
    };
    // Kept outside the loop and flipped before use, so the first case goes by Enter, the second by
    // Ok, and so on. Adding or moving a case changes which way the later ones are confirmed.
    bool byEnter = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.box ? " as the length" : " as the start") + (c.add ? ", added" : ""));
        ui.messages.clear();
        // Without this, a case following an added one would open with "Add/Subtract" already
        // checked, and the click below would uncheck it.
        LastTimePropertiesChoices() = {};
        auto d = OpenTime();
        if (c.add) Click(d, "Check1");
        // Typing also selects the option beside the box, which is why the property in Closed can
        // be compared with `box` without a click on Option1.
        TypeOver(d->Text2(c.box), QString::fromLatin1(c.text));
        // Ok and Enter anywhere in the dialog, by turns.
        byEnter = !byEnter;
        if (byEnter)
            QTest::keyClick(d->Text2(c.box), Qt::Key_Return);
        else
            QTest::mouseClick(d->Command1(), Qt::LeftButton);
        if (c.valid) {
            ASSERT_EQ(timeClosed.size(), 1u);
            EXPECT_EQ(std::get<0>(timeClosed[0]), 1);
            EXPECT_DOUBLE_EQ(std::get<1>(timeClosed[0]), c.beats);
            EXPECT_EQ(std::get<2>(timeClosed[0]), c.add ? 1 : 0);
            EXPECT_EQ(std::get<3>(timeClosed[0]), c.box);
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_TRUE(Unloaded(d));
            // No second Closed as it unloads.
            EXPECT_EQ(timeClosed.size(), 1u);
        } else {
            EXPECT_TRUE(timeClosed.empty());
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, std::string("Invalid value: ") + c.text);
            EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
            EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::OK);
            ASSERT_FALSE(Unloaded(d));
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->Text2(c.box)->text(), c.text);
            // This closing records a cancelled Closed of its own; the next OpenTime clears it
            // before the following case counts.
            d->close();
        }
    }
}

TEST_F(EventsEditorDialogsTest, TimePropertiesClosedOtherwiseGivesOneClosedWithZeros) {
    for (const char* way : {"Esc", "Cancel", "close box"}) {
        SCOPED_TRACE(way);
        auto d = OpenTime();
        // The box is checked and a length typed so that the dialog holds values other than zero.
        // The zeros expected in Closed then show that a cancelled closing reports none of them.
        Click(d, "Check1");
        TypeOver(d->Text2(1), "3");
        if (std::string(way) == "Esc")
            QTest::keyClick(d->Text2(1), Qt::Key_Escape);
        else if (std::string(way) == "Cancel")
            QTest::mouseClick(d->Command2(), Qt::LeftButton);
        else
            d->close();
        EXPECT_EQ(timeClosed, (std::vector<TimeClosed>{{0, 0.0, 0, 0}}));
        EXPECT_TRUE(Unloaded(d));
        // Counted again after the deletion, because a second Closed could come from the unloading
        // itself.
        EXPECT_EQ(timeClosed.size(), 1u);
        // The choices are kept however it closed.
        EXPECT_EQ(LastTimePropertiesChoices().LastTimeAddMode, 1);
        EXPECT_EQ(LastTimePropertiesChoices().LastTimeProperty, 1);
        // The next way must start unchecked, since Click toggles "Add/Subtract" and does not set
        // it.
        LastTimePropertiesChoices() = {};
    }
}

TEST_F(EventsEditorDialogsTest, TimePropertiesHelpButtonShowsItsPage) {
    auto d = OpenTime();
    QTest::mouseClick(d->Command3(), Qt::LeftButton);
    frmHTMLView* help = frmHTMLView::Instance(nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->CurrentFile().endsWith("/help/window-time properties.html")) << help->CurrentFile().toStdString();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(timeClosed.empty());
    // The help window is separate from the dialog and stays open until it is closed here.
    help->close();
}

TEST_F(EventsEditorDialogsTest, VolumeFollowsTypedNumbersWithinTheRangeAndTheSliderWritesItsValue) {
    auto d = OpenVolume(100);
    EXPECT_EQ(d->windowTitle(), "Volume");
    EXPECT_EQ(d->HScroll1()->value(), 100);
    EXPECT_EQ(d->Text1()->text(), "100");
    EXPECT_EQ(d->HScroll1()->maximum(), 127);

    TypeOver(d->Text1(), "64");
    EXPECT_EQ(d->HScroll1()->value(), 64);
    EXPECT_EQ(d->Text1()->text(), "64");

    struct Case {
        const char* pasted;
        int slider;  // standing at 100 before
        const char* text;
    };
    // The text is rewritten only when the slider moves. "50.5" takes it from 100 to 50 and becomes
    // "50", while "100.4" rounds to the 100 it already has and stays as typed.
    const Case cases[] = {
        {"50.5", 50, "50"},     // halves to even
        {"51.5", 52, "52"},
        {" 77 ", 77, "77"},
        {"127", 127, "127"},
        {"200", 100, "200"},    // out of range: slider and text stay
        {"-5", 100, "-5"},
        {"12abc", 12, "12"},    // the leading number
        {"abc", 0, "0"},        // no number: 0
        {"100.4", 100, "100.4"},  // the slider did not move: the text stays as typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        // Each case needs the slider back at 100, because the expected results for refused and
        // unmoved values depend on where it stood.
        d->SetVolume(100);
        PasteOver(d->Text1(), QString::fromLatin1(c.pasted));
        EXPECT_EQ(d->HScroll1()->value(), c.slider);
        EXPECT_EQ(d->Text1()->text(), c.text);
    }

    // Emptied while the slider stands above 0: 0.
    d->SetVolume(90);
    TypeOver(d->Text1(), "");
    EXPECT_EQ(d->HScroll1()->value(), 0);
    EXPECT_EQ(d->Text1()->text(), "0");

    // The slider's keys, a large step of 10, and its ends.
    d->SetVolume(100);
    d->HScroll1()->setFocus();
    // Page Down raises the value here, from 100 to 110. End and Home then go to the range's
    // limits, 127 and 0.
    QTest::keyClick(d->HScroll1(), Qt::Key_PageDown);
    EXPECT_EQ(d->Text1()->text(), "110");
    QTest::keyClick(d->HScroll1(), Qt::Key_End);
    EXPECT_EQ(d->Text1()->text(), "127");
    QTest::keyClick(d->HScroll1(), Qt::Key_Home);
    EXPECT_EQ(d->Text1()->text(), "0");
    EXPECT_TRUE(volClosed.empty());
}

TEST_F(EventsEditorDialogsTest, VolumeClosesOnceWithOkOrCancel) {
    struct Case {
        const char* way;
        std::int32_t mode;
    };
    for (const Case c : {Case{"Ok", 1}, Case{"Enter", 1}, Case{"Cancel", 0}, Case{"Esc", 0}, Case{"close box", 0}}) {
        SCOPED_TRACE(c.way);
        auto d = OpenVolume(100);
        // The slider goes through 100 (the paste is out of range), 0 (emptied), 4 and finally 42,
        // so the value reported at the end can only come from the last text.
        PasteOver(d->Text1(), "200");  // ignored: the slider's value is applied
        TypeOver(d->Text1(), "");
        TypeOver(d->Text1(), "42");
        const std::string way = c.way;
        if (way == "Ok")
            QTest::mouseClick(d->Command2(), Qt::LeftButton);
        else if (way == "Enter")
            QTest::keyClick(d->Text1(), Qt::Key_Return);
        else if (way == "Cancel")
            QTest::mouseClick(d->Command3(), Qt::LeftButton);
        else if (way == "Esc")
            QTest::keyClick(d->Text1(), Qt::Key_Escape);
        else
            d->close();
        EXPECT_TRUE(Unloaded(d));
        // GetVolume returns 42 for a cancelled closing too; only the mode tells the editor whether
        // to apply it. The comparison comes after the unloading, so a second Closed would show as
        // an extra entry.
        EXPECT_EQ(volClosed, (std::vector<std::pair<std::int32_t, std::int32_t>>{{c.mode, 42}}));
    }
}

TEST_F(EventsEditorDialogsTest, PicturesOfBothDialogsAreWrittenForALook) {
    const QString dir = QStringLiteral(MELVORA_PICTURES_DIR);
    // mkpath also succeeds when the folder is already there, so repeated runs pass and write over
    // the earlier pictures.
    ASSERT_TRUE(QDir().mkpath(dir));
    auto time = OpenTime(9.5, 2.0);
    // Both dialogs are open together, which works because each opener clears only its own list of
    // Closed events.
    auto volume = OpenVolume(100);
    for (const auto& [name, window] : {std::pair<QString, QWidget*>{"time-properties", time},
                                       std::pair<QString, QWidget*>{"volume", volume}}) {
        SCOPED_TRACE(name.toStdString());
        const QImage shot = window->grab().toImage();
        // grab() gives device pixels, so the sizes agree only at a device pixel ratio of 1. The
        // pixel positions compared below rely on the same ratio.
        ASSERT_EQ(shot.size(), window->size());
        // Something is drawn beside the window's background.
        EXPECT_NE(shot.pixelColor(window->findChild<QPushButton*>()->geometry().center()),
                  shot.pixelColor(1, window->height() - 1));
        const QString path = dir + "/" + name + ".png";
        EXPECT_TRUE(shot.scaled(shot.size() * 3).save(path)) << path.toStdString();
    }
}

}  // namespace
}  // namespace mvr::test
