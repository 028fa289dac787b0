// The channel wizard's test run ended with Esc as a user presses it: Melvora2
// started on a private X server with a window manager and a desktop's key
// repeat, keys pressed and let go through XTest. The Esc that ends the run is
// the run's: neither its press, its repeats nor its release reach the wizard,
// which stays open with the name, patch, pan and volume the user chose, whether
// Esc is tapped, pressed 120 ms or held long enough to repeat. A new press of
// Esc once it was let go cancels the wizard. The same for the wizard opened on
// a channel's properties.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <X11/keysym.h>

#include <memory>
#include <string>

#include "input/KeyboardClass.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "program/ChannelTemplate.h"
#include "support/KeysReachingWindows.h"
#include "support/ProgramFolder.h"
#include "support/ProgramSession.h"
#include "support/WindowControls.h"
#include "ui/channels/frmChannelWizard.h"
#include "ui/channels/frmPatchSelectionWin.h"

namespace mvr::test {
namespace {

// How long Esc is held: quick taps, presses of 120 ms, and holds that the key
// repeat (first repeat after 250 ms) repeats.
const int kEscHolds[] = {40, 40, 40, 40, 120, 120, 120, 700, 1000};

// What the user chose in the wizard, as it shows it and as it keeps it.
struct Choices {
    std::string Name, Patch, Pan, Volume;
    std::int32_t PanValue = 0, VolumeValue = 0;
    bool operator==(const Choices&) const = default;
};

void PrintTo(const Choices& c, std::ostream* os) {
    *os << "{" << c.Name << ", " << c.Patch << ", " << c.Pan << " (" << c.PanValue << "), " << c.Volume << " ("
        << c.VolumeValue << ")}";
}

class WizardTestKeysSession : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(CopyShipped("templates/channels/Piano.txt"));
        ASSERT_NO_FATAL_FAILURE(CopyShipped("templates/channels/Bass.txt"));
        // A system SoundFont with a choice of patches.
        dir.Write("sf2/default-GM.sf2", SineFont("GM", {{"Piano", 0, 0, {SfZone{0}}},
                                                        {"Organ", 0, 16, {SfZone{0}}},
                                                        {"Bass", 0, 33, {SfZone{0}}}}));
        ASSERT_NO_FATAL_FAILURE(StartOnDesktop());
    }

    // Edit > the item of this object name, which opens the wizard; the wizard, active.
    frmChannelWizard* OpenWizard(const char* item) {
        EXPECT_NO_FATAL_FAILURE(Choose({main->EditMenu()}, Item(item)));
        frmChannelWizard* wizard = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (wizard = main->findChild<frmChannelWizard*>()) != nullptr && wizard->isVisible(); }, 5000));
        if (wizard) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(wizard));
        }
        return wizard;
    }

    // A name typed, a patch chosen with Browse..., the pan and volume bars moved.
    static void MakeChoices(frmChannelWizard* wizard) {
        QLineEdit* name = Child<QLineEdit>(wizard, "Text3");
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Left hand"));
        QTest::mouseClick(Child<QPushButton>(wizard, "Command4"), Qt::LeftButton);
        frmPatchSelectionWin* picker = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (picker = wizard->findChild<frmPatchSelectionWin*>()) != nullptr && picker->isVisible(); },
            5000));
        auto* patches = Child<QListWidget>(picker, "List1");
        ASSERT_NE(patches, nullptr);
        ASSERT_EQ(patches->count(), 3);
        const QString before = Child<QLineEdit>(wizard, "Text4")->text();
        QTest::mouseClick(patches->viewport(), Qt::LeftButton, {},
                          patches->visualItemRect(patches->item(1)).center());
        const QPointer<frmPatchSelectionWin> shown = picker;
        QTest::mouseClick(Child<QPushButton>(picker, "Command1"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isNull() || !shown->isVisible(); }, 5000));
        ASSERT_NE(Child<QLineEdit>(wizard, "Text4")->text(), before);
        Child<QScrollBar>(wizard, "HScroll1")->setValue(100);
        Child<QScrollBar>(wizard, "HScroll2")->setValue(35);
    }
    static Choices Shown(frmChannelWizard* wizard) {
        return {Child<QLineEdit>(wizard, "Text3")->text().toStdString(),
                Child<QLineEdit>(wizard, "Text4")->text().toStdString(),
                Child<QLineEdit>(wizard, "Text1")->text().toStdString(),
                Child<QLineEdit>(wizard, "Text2")->text().toStdString(),
                LoadedChannelTemplate.Pan,
                LoadedChannelTemplate.Vol};
    }

    // Test, then Esc held HoldMs ends the run (pressed again where the run's
    // poll missed it). Whatever of the key is still on its way has arrived on
    // return.
    void TestEndedWithEsc(frmChannelWizard* wizard, int HoldMs) {
        QTest::mouseClick(Child<QPushButton>(wizard, "Command3"), Qt::LeftButton);
        ASSERT_TRUE(wizard->TestRunning());
        ASSERT_TRUE(DirectInputReady) << "the keyboard library did not open the X server's keyboard";
        // The wizard keeps the keyboard during its run, as after it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return HasFocus(wizard); }, 5000));
        ASSERT_TRUE(HoldKeyUntil(XK_Escape, HoldMs, [&] { return !wizard->TestRunning(); }));
        QTest::qWait(500);
    }

    // The wizard's test ended with Esc at every hold leaves it open as the user
    // left it; then a new Esc cancels it.
    void EscEndsOnlyTheTest(frmChannelWizard* opened) {
        QPointer<frmChannelWizard> wizard = opened;
        ASSERT_NO_FATAL_FAILURE(MakeChoices(wizard));
        const Choices chosen = Shown(wizard);
        ASSERT_EQ(chosen.Name, "Left hand");
        ASSERT_EQ(chosen.PanValue, 100);
        ASSERT_EQ(chosen.VolumeValue, 35);
        // Esc that reaches a window while the test does not run.
        KeysReachingWindows esc(Qt::Key_Escape, [&] { return wizard.isNull() || !wizard->TestRunning(); });
        for (int holdMs : kEscHolds) {
            SCOPED_TRACE("Esc held " + std::to_string(holdMs) + " ms");
            ASSERT_TRUE(QTest::qWaitFor([&] { return HasFocus(wizard); }, 5000));
            esc.Count = 0;
            ASSERT_NO_FATAL_FAILURE(TestEndedWithEsc(wizard, holdMs));
            ASSERT_FALSE(wizard.isNull()) << "the wizard was closed";
            EXPECT_TRUE(wizard->isVisible());
            EXPECT_EQ(esc.Count, 0) << "Esc presses and releases that reached a window after the test ended";
            EXPECT_EQ(Shown(wizard), chosen);
        }
        // A new press, once Esc was let go, is the wizard's Cancel.
        ASSERT_TRUE(QTest::qWaitFor([&] { return HasFocus(wizard); }, 5000));
        HoldKey(XK_Escape, 60);
        EXPECT_TRUE(QTest::qWaitFor([&] { return wizard.isNull() || !wizard->isVisible(); }, 5000));
    }
};

TEST_F(WizardTestKeysSession, EscThatEndsTheTestLeavesTheNewChannelWizardAsTheUserLeftIt) {
    frmChannelWizard* wizard = OpenWizard("mnuEdit_6");  // "Add new channel"
    ASSERT_NE(wizard, nullptr);
    ASSERT_NO_FATAL_FAILURE(EscEndsOnlyTheTest(wizard));
    EXPECT_EQ(ChannelCount, 0);
}

TEST_F(WizardTestKeysSession, EscThatEndsTheTestLeavesTheChannelPropertiesAsTheUserLeftThem) {
    const std::int32_t id = AddPianoChannel();
    ASSERT_NE(id, Const_NoValue);
    const ChannelRecord before = ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))];
    const std::int32_t volume = GetChannelVolume(id);
    frmChannelWizard* wizard = OpenWizard("mnuEdit_9");  // "Edit channel properties..."
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(wizard->Logic().PropertiesMode());
    ASSERT_NO_FATAL_FAILURE(EscEndsOnlyTheTest(wizard));
    // Cancelled: the channel is as it was.
    const ChannelRecord& after = ChannelTable[static_cast<std::size_t>(GetChannelIndex(id))];
    EXPECT_EQ(after.Name, before.Name);
    EXPECT_EQ(after.Pan, before.Pan);
    EXPECT_EQ(after.Patch, before.Patch);
    EXPECT_EQ(GetChannelVolume(id), volume);
}

}  // namespace
}  // namespace mvr::test

int main(int argc, char** argv) { return mvr::test::RunProgramTests(argc, argv); }
