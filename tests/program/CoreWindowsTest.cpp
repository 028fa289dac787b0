// The core's small windows and the main window's ways into the sound output's
// windows: the list picker, the help window with the pages beside the program,
// the menu entries, and the SoundFont error window at start-up.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>

#include "app/Main.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "input/KeyAccessTable.h"
#include "model/GlobalChannelsManager.h"
#include "program/MsgManager.h"
#include "model/UndoModule.h"
#include "output/DLSListClass.h"
#include "output/midiapi.h"
#include "ui/output/frmFX_Config.h"
#include "ui/output/frmInstList.h"
#include "ui/output/frmMetronomeSetup.h"
#include "ui/output/frmSF2Error.h"
#include "ui/output/frmSetUpMidiDevice.h"
#include "platform/audio/SoundFontBuilder.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/time/Clock.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/frmHTMLView.h"
#include "ui/program/frmList.h"
#include "ui/program/frmStartUp.h"
#include "support/ChosenRows.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/SystemSoundFonts.h"
#include "support/UserClicks.h"
#include "support/TempDir.h"
#include "transport/RunServices.h"
#include "ui/main/frmMain.h"
#include "ui/setup/frmSetup.h"

using namespace mvr;

namespace {

// --- The list picker -----------------------------------------------------------------------

struct Picked {
    int SelI = 12345;
    QString text;
};

frmList* Picker(Picked& picked, bool allowNew = false) {
    auto* w = new frmList(nullptr);
    w->setWindowTitle("Select mark");
    for (const char* item : {"Verse one", "Chorus two", "Bridge to chorus"}) w->List1()->addItem(item);
    w->ErrorMsg = "Please select a mark.";
    w->AllowNew = allowNew;
    QObject::connect(w, &frmList::Closed, [&picked](int SelI, const QString& text) {
        picked.SelI = SelI;
        picked.text = text;
    });
    w->show();
    w->Text1()->setFocus();
    return w;
}

void ClickButton(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

TEST(ListPickerWindow, TypingSelectsAndOkChoosesOrWarns) {
    test::RecordingUi ui;
    Picked picked;
    frmList* w = Picker(picked);
    // A pending hot key of the main window does not run for keys typed here.
    QTimer hotKeys;
    RegisterMainWindow(nullptr, nullptr, &hotKeys);
    hotKeys.start(60000);
    QTest::keyClicks(w->Text1(), "two cho");
    EXPECT_FALSE(hotKeys.isActive());
    RegisterMainWindow(nullptr, nullptr, nullptr);
    EXPECT_EQ(w->List1()->currentRow(), 1);
    QTest::keyClicks(w->Text1(), "xyz");  // no entry holds it: nothing selected
    EXPECT_TRUE(w->List1()->selectedItems().isEmpty());
    ClickButton(w, "cmdOK");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please select a mark."});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_TRUE(w->isVisible());
    // The full text of an entry in another case wins.
    w->Text1()->clear();
    QTest::keyClicks(w->Text1(), "BRIDGE TO CHORUS");
    const std::int32_t before = clock::TickCount32();
    ClickButton(w, "cmdOK");
    EXPECT_EQ(picked.SelI, 2);
    EXPECT_EQ(picked.text, "BRIDGE TO CHORUS");
    // The main window's hot keys wait after a dialog closed.
    EXPECT_GE(KeyAccessRequest.DialogClosedTime - before, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ListPickerWindow, NewNamesEnterAndTheWaysToCancel) {
    test::RecordingUi ui;
    Picked picked;
    frmList* w = Picker(picked, true);
    QTest::keyClicks(w->Text1(), "chorus");
    EXPECT_EQ(w->List1()->currentRow(), 1);
    QTest::keyClick(w->Text1(), Qt::Key_Return);  // a new name even with a match selected
    EXPECT_EQ(picked.SelI, -1);
    EXPECT_EQ(picked.text, "chorus");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (int way = 0; way < 3; ++way) {
        Picked p;
        frmList* c = Picker(p);
        QTest::keyClicks(c->Text1(), "ver");
        if (way == 0) QTest::keyClick(c->List1(), Qt::Key_Escape);
        if (way == 1) ClickButton(c, "cmdCancel");
        if (way == 2) c->close();
        EXPECT_EQ(p.SelI, -1000) << way;
        EXPECT_EQ(p.text, "ver") << way;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A double click chooses the entry.
    Picked d;
    frmList* c = Picker(d);
    QListWidgetItem* item = c->List1()->item(0);
    const QPoint at = c->List1()->visualItemRect(item).center();
    QTest::mouseClick(c->List1()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(c->List1()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(d.SelI, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The list, reached with Tab, frames no entry as chosen while "Ok" (Enter)
// finds none; an arrow key chooses the first, drawn and taken at once.
TEST(ListPickerWindow, NoEntryLooksChosenUntilOneIs) {
    test::RecordingUi ui;
    Picked picked;
    frmList* w = Picker(picked);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ASSERT_TRUE(test::TabTo(w->List1()));
    EXPECT_EQ(test::RowsDrawnChosen(w->List1()), std::vector<int>{});
    QTest::keyClick(w->List1(), Qt::Key_Return);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please select a mark."});
    EXPECT_EQ(picked.SelI, 12345);
    ASSERT_TRUE(test::TabTo(w->List1()));
    EXPECT_EQ(test::RowsDrawnChosen(w->List1()), std::vector<int>{});
    QTest::keyClick(w->List1(), Qt::Key_Down);
    EXPECT_EQ(test::RowsDrawnChosen(w->List1()), std::vector<int>{0});
    QTest::keyClick(w->List1(), Qt::Key_Return);
    EXPECT_EQ(picked.SelI, 0);
    EXPECT_EQ(ui.messages.size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// --- The main window -----------------------------------------------------------------------

struct ProgramWindows : ::testing::Test {
    test::TempDir dir;
    test::UserFolders user{dir};
    test::ScopedEnv display{"DISPLAY", std::nullopt};
    test::ScopedEnv noSound{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    test::RecordingUi ui;

    void SetUp() override {
        test::UseProgramFolder(dir);
        // The help pages and test sounds the build puts beside the program.
        const std::filesystem::path out(MELVORA_OUTPUT_DIR);
        std::filesystem::create_directories(dir / "prog/data");
        std::filesystem::copy(out / "help", dir / "prog/help",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy(out / "data/sounds", dir / "prog/data/sounds", std::filesystem::copy_options::recursive);
        test::WriteSettingsAfterFirstRun(dir);
        AppPaths().Clear();
        ResetSettings();
        SetSystemDir(test::SystemSoundFontFolder(dir));
    }
    void TearDown() override {
        QList<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets()) left << w;
        for (const QPointer<QWidget>& w : left)
            if (w && qobject_cast<QDialog*>(w.data())) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (frmStartUp* s = frmStartUp::Instance()) delete s;
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
        test::UseTestSystemSoundFonts();
    }
    // The modal window a menu entry opened.
    template <class T>
    static T* Opened() {
        return qobject_cast<T*>(QApplication::activeModalWidget());
    }
};

QAction* Entry(QMenuBar* bar, const char* name) {
    auto* a = bar->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
}

TEST_F(ProgramWindows, TheMenusOpenTheSoundOutputWindowsAndTheSetup) {
    test::WriteSystemSoundFont(dir);
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr) << (ui.messages.empty() ? "" : ui.messages[0].text);
    QMenuBar* bar = main->menuBar();
    QStringList titles;
    for (QAction* a : bar->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Options", "&Project", "&Metronome", "&Record Options",
                                   "VST Instruments", "M&arks", "&Windows", "&Help"}));
    // The test sounds are in the config folder now.
    EXPECT_TRUE(fs::IsFile(dir / "cfg/Melvora/dxtest.ogg"));
    EXPECT_TRUE(fs::IsFile(dir / "cfg/Melvora/fxtest.ogg"));

    struct Case {
        const char* entry;
        const char* caption;
        std::function<bool()> opened;
    };
    const Case cases[] = {
        {"mnuOptions_5", "Output Device setup", [] { return Opened<frmSetUpMidiDevice>() != nullptr; }},
        {"mnuOptions_6", "Melvora setup", [] { return Opened<frmSetup>() != nullptr; }},
        {"mnuProject_2", "SoundFont list", [] { return Opened<frmInstList>() != nullptr; }},
        {"mnuMetronome_2", "Setup Metronome", [] { return Opened<frmMetronomeSetup>() != nullptr; }},
    };
    for (const Case& c : cases) {
        QAction* a = Entry(bar, c.entry);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), c.caption);
        a->trigger();
        EXPECT_TRUE(c.opened()) << c.entry;
        if (QWidget* w = QApplication::activeModalWidget()) {
            EXPECT_EQ(w->parentWidget(), main.get()) << c.entry;
            w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(main->isEnabled());
    }

    // "Enable metronome" switches the option.
    const bool was = RecordingOptions().UseMetronome;
    Entry(bar, "mnuMetronome_0")->trigger();
    EXPECT_EQ(RecordingOptions().UseMetronome, !was);
    Entry(bar, "mnuMetronome_0")->trigger();
    EXPECT_EQ(RecordingOptions().UseMetronome, was);

    // "Set up channel FX": without a selected channel the user is told to pick
    // one; with one, its output's effect editor opens.
    QAction* reverb = Entry(bar, "mnuSetChannel_FX_0");
    EXPECT_EQ(reverb->text(), "Reverb");
    reverb->trigger();
    EXPECT_EQ(ui.Texts().back(), "Please select a channel.");
    EXPECT_EQ(Opened<QWidget>(), nullptr);
    const std::int32_t id = SendMsg(Msg_AddChannel, false, false, false, MsgArg(), 0);
    ASSERT_NE(id, Const_NoValue);
    SendMsg(Msg_SelectChannel, id);
    Entry(bar, "mnuSetChannel_FX_3")->trigger();
    auto* editor = Opened<frmFX_Config>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "FX Setup [Echo]");
    EXPECT_EQ(editor->WChannelI, GetChannelIndex(id));
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main->close();
}

TEST_F(ProgramWindows, HelpContentsShowsTheContentsPage) {
    test::WriteSystemSoundFont(dir);
    std::unique_ptr<frmMain> main(Main(""));
    ASSERT_NE(main, nullptr);
    // The main window where a window manager put it, away from the screen's left
    // edge; Help > "Contents..." clicked.
    main->show();
    main->move(300, 120);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    QAction* contents = main->HelpMenu()->actions().front();
    EXPECT_EQ(contents->text(), "Contents...");
    ASSERT_NO_FATAL_FAILURE(test::ChooseInMenus(main->menuBar(), {main->HelpMenu()}, contents));
    frmHTMLView* help = frmHTMLView::Instance(nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), "Help");
    EXPECT_EQ(help->CurrentFile().toStdString(), dir / "prog/help/contents.html");
    auto* browser = help->findChild<QTextBrowser*>("WebBrowser1");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(browser->toPlainText().contains("Melvora Help: Contents"));
    // Over the main window, low at its left edge, and as large as the page
    // needs: it shows whole, without scrolling (a window of 244 x 280 at the
    // screen's left edge opened).
    QApplication::processEvents();
    const QRect over = main->frameGeometry();
    EXPECT_TRUE(over.contains(help->frameGeometry()));
    EXPECT_NEAR(help->frameGeometry().left() - over.left(), 4, 4);
    EXPECT_NEAR(over.bottom() - help->frameGeometry().bottom(), 40, 4);
    EXPECT_EQ(browser->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(browser->horizontalScrollBar()->maximum(), 0);
    // A page name in another letter case finds its page; closing hides the
    // window, and the next page brings back the same window at its size.
    help->resize(300, 420);
    help->close();
    EXPECT_FALSE(help->isVisible());
    ShowHelpPage("window-Melvora setup");
    EXPECT_EQ(frmHTMLView::Instance(nullptr), help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->size(), QSize(300, 420));
    EXPECT_TRUE(browser->toPlainText().contains("Export to WMA bitrate"));
    help->close();
    main->close();
}

TEST_F(ProgramWindows, WithoutASoundFontTheStartUpAsksAndGoesOnWithTheMidiMapper) {
    // No default list and no system font: the error window comes up during the
    // load; its first button lets the start-up go on.
    int shown = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* e = qobject_cast<frmSF2Error*>(w);
            if (e == nullptr || !e->isVisible() || e->Closed) continue;
            ++shown;
            QTest::mouseClick(e->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        }
    });
    poll.start();
    std::unique_ptr<frmMain> main(Main(""));
    poll.stop();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ActiveOutDevice, MidiMapperID);
    main->close();
    // The stored device is still the synthesizer for the next start.
    EXPECT_NE(dir.Read("cfg/Melvora/Melvora.ini").find("Global_MidiSetup_OutDevice=-1000"), std::string::npos);
}

TEST_F(ProgramWindows, TheDownloadChoiceEndsTheStartUp) {
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<frmSF2Error*>(w); e != nullptr && e->isVisible() && !e->EndProgram)
                QTest::mouseClick(e->findChild<QPushButton*>("Command3"), Qt::LeftButton);
    });
    poll.start();
    frmMain* main = Main("");
    poll.stop();
    EXPECT_EQ(main, nullptr);
    EXPECT_EQ(ui.opened, std::vector<std::string>{kSoundFontDownloadAddress});
}

}  // namespace
