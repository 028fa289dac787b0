// The texts of the program's bars and windows as a new user meets them (96
// dots per inch), in the program as it starts: each whole in its control, in
// view and under no other control, with the main window at its first size, at
// 1024 x 780 and maximised on a wider screen (1400 x 900); the windows opened
// as a user opens them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "input/KeyboardSetupLogic.h"
#include "input/StyleKeys.h"
#include "model/GlobalChannelsManager.h"
#include "program/MsgManager.h"
#include "support/OffscreenProgram.h"
#include "support/QtWaits.h"
#include "support/RerunOnXvfb.h"
#include "support/TextFits.h"
#include "ui/channels/ChannelsList.h"
#include "ui/channels/frmChannelProperties.h"
#include "ui/channels/frmChannelWizard.h"
#include "ui/input/frmQChordConfig.h"
#include "ui/keyboard/frmKeyboardSetup.h"
#include "ui/main/frmMain.h"
#include "ui/vst/frmVSTListSetup.h"
#include "vst/VSTList.h"

using namespace mvr;

namespace {

// The keyboard window's frame keeps these gaps to the client area's right and
// bottom edges, and to the channel properties panel on its left.
constexpr int kSideGap = 10;
constexpr int kBottomGap = 6;
constexpr int kPanelGap = 3;
// The keys of A and Space.
constexpr std::int32_t kKeyA = 30;
constexpr std::int32_t kKeySpace = 57;

template <class T = QWidget>
T* Find(const QWidget* within, const char* name) {
    T* found = within->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

struct WholeTextsTest : test::OffscreenProgram {
    std::int32_t bass = 0;
    std::int32_t audio = 0;

    void SetUp() override {
        test::OffscreenProgram::SetUp();
        Start();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // A bass channel, whose style widens the keyboard window, and an audio channel.
        bass = GetFreeChannelID();
        AddChannel(bass, false, -1, true, "Bass");
        ChannelTable[static_cast<std::size_t>(GetChannelIndex(bass))].Style = kPanelBass;
        main->ChannelsList1().AddNew_Channel(bass, true);
        audio = SendMsg(Msg_AddChannel, true, false, false, MsgArg(), 0);
        ASSERT_GT(audio, 0);
    }
    void TearDown() override {
        test::OffscreenProgram::TearDown();
        ClearVSTList();
    }

    QWidget* TopChild(const char* name) {
        return main->Picture2()->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    }
    frmKeyboardSetup* Keyboard() { return main->MdiArea()->findChild<frmKeyboardSetup*>(); }
    // The window of this kind shown by what the test did; none: a failure.
    template <class Window>
    static Window* OpenWindow() {
        Window* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* window = qobject_cast<Window*>(w); window && window->isVisible()) found = window;
                return found != nullptr;
            },
            test::kQtWaitMs));
        return found;
    }

    // Each caption of the top bar stands whole between the control before it
    // and the box it names ("Length:" had its colon under the length box).
    void TopBarCaptions() {
        struct Pair {
            const char* Caption;
            const char* Box;
            const char* Before;  // none: the bar's left edge
        };
        for (const Pair& p : {Pair{"LabelAudioInput", "Combo1", nullptr}, Pair{"LabelPos", "Picture3", "CoolToolBar6"},
                              Pair{"LabelLength", "Picture4", "Picture3"}, Pair{"LabelTempo", "Text1", "CoolHBar3"},
                              Pair{"LabelKey", "Label13", "CoolToolBar4"}}) {
            SCOPED_TRACE(p.Caption);
            auto* caption = qobject_cast<QLabel*>(TopChild(p.Caption));
            QWidget* box = TopChild(p.Box);
            ASSERT_TRUE(caption && box);
            EXPECT_TRUE(test::ShowsWholeText(caption));
            EXPECT_TRUE(test::InViewWhole(caption));
            EXPECT_LT(caption->geometry().right(), box->x());
            if (p.Before) {
                EXPECT_GT(caption->x(), TopChild(p.Before)->geometry().right());
            }
        }
    }

    // The keyboard window, widened by the bass channel's style panel, stands in
    // the client area's bottom-right corner beside the properties panel (where
    // the main window's new size puts that corner), scrolls sideways only where
    // it reaches the panel, and its scroll bar covers nothing: the Space key's
    // row and the style panel's "Play" are in view whole.
    void KeyboardWindow() {
        frmKeyboardSetup* keyboard = Keyboard();
        auto* panel = main->MdiArea()->findChild<frmChannelProperties*>();
        ASSERT_TRUE(keyboard && panel);
        SendMsg(Msg_SelectChannel, bass);
        ChooseKeyFunction(kKeySpace, kFunctionNote);
        keyboard->UpdateLayout();
        QApplication::processEvents();
        QWidget* frame = keyboard->Frame();
        auto* bar = Find<QScrollBar>(frame, "KeyboardScrollBar");
        ASSERT_TRUE(frame->isVisible() && bar);
        const QSize area = main->MdiArea()->viewport()->size();
        EXPECT_EQ(frame->geometry().right(), area.width() - kSideGap - 1);
        EXPECT_EQ(frame->geometry().bottom(), area.height() - kBottomGap - 1);
        EXPECT_FALSE(frame->geometry().intersects(panel->geometry()));
        if (bar->isVisible()) {
            EXPECT_LE(frame->x(), panel->geometry().right() + 1 + kPanelGap) << "room left unused";
        }
        bar->setValue(0);
        EXPECT_TRUE(test::InViewWhole(keyboard->Label2(2)));
        EXPECT_TRUE(test::InViewWhole(keyboard->Label4(2)));
        bar->setValue(bar->maximum());
        EXPECT_TRUE(test::InViewWhole(Find<QPushButton>(keyboard->StylePicture(kPanelBass), "Command2_0")));
        bar->setValue(0);
    }

    // A QChord key double-clicked in the keyboard window: the QChord dialog's
    // octave box shows "Use Active Octave" whole ("Use Active Octa" once, cut by
    // its arrow), beside the voicing options' whole captions.
    void QChordDialog() {
        frmKeyboardSetup* keyboard = Keyboard();
        ChooseKeyFunction(kKeyA, kFunctionQChord);
        keyboard->UpdateLayout();
        QTest::mouseDClick(keyboard->Label4(35), Qt::LeftButton, {}, keyboard->Label4(35)->rect().center());
        frmQChordConfig* dialog = keyboard->QChordConfigObj();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* octave = Find<QComboBox>(dialog, "Combo1");
        EXPECT_EQ(octave->currentText().toStdString(), "Use Active Octave");
        EXPECT_TRUE(test::ShowsWholeText(octave));
        EXPECT_TRUE(test::InViewWhole(octave));
        for (const char* name : {"Option1_0", "Option1_1", "Option1_2"}) {
            auto* option = Find<QRadioButton>(dialog, name);
            EXPECT_GE(option->width(), option->sizeHint().width()) << name;
            EXPECT_TRUE(test::InViewWhole(option));
        }
        QTest::mouseClick(Find<QPushButton>(dialog, "Command2"), Qt::LeftButton);
        MVR_WAIT_TRUE(main->isEnabled());
    }

    // The VST list dialog: each plug-in's name whole in the "Name" column
    // ("3 Band Sp…" once, while "Type" had room to spare), a name the user
    // gives it too, and each type whole.
    void VstList() {
        // Plug-ins with names wider than the list's first column was.
        const auto entry = [](const char* name, const char* path, bool instrument, bool loadable) {
            VSTListEntry e;
            std::strncpy(e.Info.effectName.data(), name, e.Info.effectName.size() - 1);
            e.Info.isInstrument = instrument ? 1 : 0;
            e.DllPath = path;
            e.DllSize = 4096;
            e.Loadable = loadable ? -1 : 0;
            e.Enabled = -1;
            e.LoadProblem = loadable ? kLoadProblemNone : kLoadProblemCrashed;
            return e;
        };
        std::vector<VSTListEntry> plugins{entry("3 Band Splitter", "/usr/lib/vst/3BandSplitter.so", false, true),
                                          entry("ZynAddSubFX", "/usr/lib/vst/ZynAddSubFX.so", true, true),
                                          entry("", "/usr/lib/vst/broken.so", false, false)};
        plugins.emplace_back();
        VSTList().Assign(std::move(plugins));
        ShowVSTListSetup(main.get(), [] {});
        auto* dialog = OpenWindow<frmVSTListSetup>();
        ASSERT_NE(dialog, nullptr);
        auto* list = Find<QTreeWidget>(dialog, "ListView1");
        ASSERT_EQ(list->topLevelItemCount(), 3);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            for (const int column : {0, 1}) EXPECT_TRUE(test::ShowsWholeCell(list, list->topLevelItem(i), column));
        // A longer name typed over one (F2, the name, Enter) shows whole too.
        QTreeWidgetItem* renamed = list->topLevelItem(1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(renamed).center());
        ASSERT_TRUE(renamed->isSelected());
        list->setFocus();
        QTest::keyRelease(list, Qt::Key_F2);
        auto* edit = list->findChild<QLineEdit*>();
        ASSERT_TRUE(edit && edit->isVisible()) << "F2 opened no editor";
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("ZynAddSubFX Synthesizer"));
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(renamed->text(0).toStdString(), "ZynAddSubFX Synthesizer");
        EXPECT_TRUE(test::ShowsWholeCell(list, renamed, 0));
        QTest::mouseClick(Find<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
        MVR_WAIT_TRUE(!dialog->isVisible());
    }

    // Edit channel properties of an audio channel: no patch is named (it has
    // none; "Piano 1" was shown).
    void AudioChannelProperties() {
        SendMsg(Msg_SelectChannel, audio);
        main->mnuEdit_Click(9);
        auto* wizard = OpenWindow<frmChannelWizard>();
        ASSERT_NE(wizard, nullptr);
        auto* patch = Find<QLineEdit>(wizard, "Text4");
        EXPECT_EQ(patch->text().toStdString(), "--");
        EXPECT_TRUE(test::ShowsWholeText(patch));
        QTest::mouseClick(Find<QPushButton>(wizard, "Command2"), Qt::LeftButton);
        MVR_WAIT_TRUE(!wizard->isVisible());
        MVR_WAIT_TRUE(main->isEnabled());
    }
};

TEST_F(WholeTextsTest, TheBarsAndWindowsShowTheirTextsWholeAtEachSizeOfTheMainWindow) {
    const struct {
        const char* Window;
        void (WholeTextsTest::*Check)();
    } windows[] = {{"the top bar", &WholeTextsTest::TopBarCaptions},
                   {"the keyboard window", &WholeTextsTest::KeyboardWindow},
                   {"the QChord dialog", &WholeTextsTest::QChordDialog},
                   {"the VST list dialog", &WholeTextsTest::VstList},
                   {"an audio channel's properties", &WholeTextsTest::AudioChannelProperties}};
    std::vector<QSize> sizes{main->size()};
    for (const QSize size : {QSize(1024, 780), QSize(1400, 900)})
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    for (const QSize size : sizes) {
        SCOPED_TRACE("the main window " + std::to_string(size.width()) + " x " + std::to_string(size.height()));
        main->resize(size);
        MVR_WAIT_TRUE(main->size() == size);
        QApplication::processEvents();
        for (const auto& w : windows) {
            SCOPED_TRACE(w.Window);
            (this->*w.Check)();
        }
    }
}

// The same on a real X server (Xvfb), where a new user met these texts: this
// program run again there on the X platform.
TEST(WholeTextsOnXvfb, TheBarsAndWindowsShowTheirTextsWholeOnAnXServer) {
    if (const std::string why = test::WhyNotRerunOnXvfb(); !why.empty()) GTEST_SKIP() << why;
    test::RerunOnXvfb("WholeTextsTest.*", 1);
}

}  // namespace
