/*
 * Drives the program's windows, message boxes and file dialogs with Qt key and mouse events and
 * checks what they show and answer. A modal call blocks the test, so its answer is queued on a
 * timer first; the timer fires in the box's own event loop and finds the box through
 * activeModalWidget. Much of the state touched belongs to the whole process: the application
 * style, the installed user interface, the registered main windows and the last names of the file
 * dialogs. Tests that change these put them back at their end, so that later tests start from the
 * usual state.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <memory>

#include "ui/program/ProgramStyle.h"
#include "ui/program/QtUi.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/frmAbout.h"
#include "ui/program/frmConsole.h"
#include "ui/program/frmHTMLView.h"
#include "ui/program/frmStartUp.h"
#include "ui/program/frmStatus.h"
#include "input/KeyAccessTable.h"
#include "platform/files/PathUtil.h"
#include "platform/time/Clock.h"
#include "support/MemoryStore.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/QtWaits.h"

using namespace mvr;

// The program's style makes each standard icon once and hands that one out again
// (every MDI window asks for five as it is made); it looks as the platform
// style's own. An icon asked for a state (an option) is made each time.
TEST(ProgramStyle, AStandardIconIsMadeOnceAndLooksAsThePlatformStylesOwn) {
    // Kept by name because installing the program's style replaces the style object; the last line
    // of the test sets the old style again from it.
    const QString before = QApplication::style()->name();
    // A separate instance of the platform style, kept apart from the application's own so that it
    // can serve as the reference after the change.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(before));
    ASSERT_NE(plain, nullptr);
    InstallProgramStyle();
    QStyle* style = QApplication::style();
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarNormalButton,
          QStyle::SP_TitleBarMenuButton, QStyle::SP_MessageBoxWarning}) {
        const QIcon first = style->standardIcon(which);
        // Equal cache keys mean the very same icon was handed out, not just an equal-looking one.
        // Against the platform style the pixels are compared instead, since icons made separately
        // have different keys.
        EXPECT_EQ(style->standardIcon(which).cacheKey(), first.cacheKey()) << which;
        EXPECT_EQ(first.pixmap(16).toImage(), plain->standardIcon(which).pixmap(16).toImage()) << which;
    }
    QStyleOption option;
    EXPECT_NE(style->standardIcon(QStyle::SP_TitleBarCloseButton, &option).cacheKey(),
              style->standardIcon(QStyle::SP_TitleBarCloseButton, &option).cacheKey());
    QApplication::setStyle(before);
}

TEST(Splash, ShowsTheVersionAndClosesTwoSecondsAfterItsLoadOnceEnabled) {
    // Made with new because the splash destroys itself when it closes; Instance() turning null is
    // how the test sees that.
    auto* splash = new frmStartUp();
    splash->show();
    EXPECT_EQ(splash->VersionLabel(0)->text(), "Version: 2.5.1");
    EXPECT_EQ(splash->VersionLabel(1)->text(), "Version: 2.5.1");
    EXPECT_FALSE(splash->LabelVST()->isVisible());
    // The call names no window: it finds the open splash by itself, shows the hidden label and
    // sets its text.
    ShowVSTScanStatus("Scanning VST: Reverb.so");
    EXPECT_TRUE(splash->LabelVST()->isVisible());
    EXPECT_EQ(splash->LabelVST()->text(), "Scanning VST: Reverb.so");

    // Without the main window's go-ahead it never closes.
    QTest::qWait(50);
    EXPECT_EQ(frmStartUp::Instance(), splash);
    // Starting this timer is the go-ahead. The two seconds count from the splash's load, not from
    // this start, so the 50 ms already waited are part of them.
    splash->Timer1()->start();
    // Read before the wait, because the splash no longer exists after it.
    const std::int64_t loaded = splash->LoadTimeMs();
    MVR_WAIT_TRUE_FOR(frmStartUp::Instance() == nullptr, 5000);
    EXPECT_GE(clock::MonotonicMs() - loaded, 2000);
}

TEST(StatusWindow, EscStopsOnlyAnExportThatAllowsIt) {
    frmStatus status;
    std::atomic<bool> running{true};
    // The window gets only the flag's address and clears the flag to ask for a stop; the flag
    // stays the caller's.
    status.SetCancelFlag(&running);
    status.show();
    QTest::keyClick(&status, Qt::Key_Escape);
    EXPECT_TRUE(running.load());  // a MIDI export or a project load
    // This key has no check of its own: the one after the second A covers both, with the
    // permission off and on. Only Esc together with Esc_CancelsRecording clears the flag.
    QTest::keyClick(&status, Qt::Key_A);
    status.Esc_CancelsRecording = true;
    QTest::keyClick(&status, Qt::Key_A);
    EXPECT_TRUE(running.load());
    QTest::keyClick(&status, Qt::Key_Escape);
    EXPECT_FALSE(running.load());
}

TEST(AboutWindow, VersionAndOk) {
    auto* about = new frmAbout();
    about->show();
    EXPECT_EQ(about->windowTitle(), "About Melvora");
    EXPECT_EQ(about->lblVersion()->text(), QString::fromLatin1(kVersionText));
    // A QPointer turns null when its object is destroyed, so it must be set before the click that
    // unloads the window.
    QPointer<frmAbout> guard(about);
    QTest::mouseClick(about->cmdOK(), Qt::LeftButton);
    MVR_WAIT_TRUE(guard.isNull());  // unloaded
}

TEST(AboutWindow, SystemInformationFromTheRegistryOrUnavailable) {
    test::RecordingUi ui;
    test::MemoryStore store;
    test::TempDir dir;
    {
        // The search path holds only an empty folder and the store has no value yet, so neither
        // way leads to a tool. The old PATH returns at the end of the block, which the script
        // below needs in order to find dirname.
        test::ScopedEnv path("PATH", dir.Path());
        frmAbout about;
        QTest::mouseClick(about.cmdSysInfo(), Qt::LeftButton);
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{"System Information Is Unavailable At This Time"});
    }
    // The script leaves a file named "ran" beside itself, which shows from outside that it was
    // started.
    const std::string tool = dir.Write("sysinfo.sh", "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran\"\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    store.WriteValue(registry::Root::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", tool);
    frmAbout about;
    QTest::mouseClick(about.cmdSysInfo(), Qt::LeftButton);
    // Still the one message from the first click: the second found the tool through the registry
    // value and reported nothing.
    EXPECT_EQ(ui.messages.size(), 1u);
    // The tool runs as a process of its own, so its file can appear some time after the click
    // returns.
    MVR_WAIT_TRUE(std::filesystem::exists(dir / "ran"));
}

TEST(Console, LogsOnlyWhenItExists) {
    QtUi qtUi;
    // The interface before is kept and installed again at the end, because qtUi is local and would
    // leave a dangling pointer behind.
    ui::UiSeam* previous = ui::InstallUi(&qtUi);
    ui::Ui().ConsoleLog("before");  // no console: nothing happens
    {
        frmConsole console;
        EXPECT_EQ(console.windowTitle(), "Melvora Console");
        ui::Ui().ConsoleLog("VST Plugins enabled");
        // The exact text also shows that "before" was not held back and added once the console
        // opened.
        EXPECT_EQ(console.Text(), "VST Plugins enabled");
    }
    // The console is destroyed by now; this call checks that logging no longer reaches for it.
    ui::Ui().ConsoleLog("after");
    ui::InstallUi(previous);
}

// Once a message box is open: records its text and clicks one of its buttons.
void ClickWhenOpen(QMessageBox::StandardButton button, QString* shown = nullptr) {
    // Call this before the box is shown: the timer fires once the box's event loop runs. It fires
    // once, and if no message box is active then, nothing is clicked and the box goes on waiting.
    // The string behind shown must live until the box has closed.
    QTimer::singleShot(0, [button, shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (shown != nullptr) *shown = box->text();
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        }
    });
}

TEST(MessageBoxes, AHugeTextIsShownShortenedAroundItsMiddle) {
    QtUi qtUi;
    QString shown;
    ClickWhenOpen(QMessageBox::Ok, &shown);
    // The closing "z" marks the end of the long name, so the checks below can tell that the cut
    // was made in the middle and both ends were kept.
    const std::string folder = "/" + std::string(300'000, 'a') + "z";
    const ui::Message huge{"Can't create forlder: " + folder + "\r\nMelvora will now exit", "Melvora", ui::Icon::Error,
                           ui::Buttons::OK};
    EXPECT_EQ(qtUi.ShowMessage(huge), ui::Answer::OK);
    const QStringList lines = shown.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_LE(lines[0].size(), 1024);
    EXPECT_TRUE(lines[0].startsWith("Can't create forlder: /aaa"));
    EXPECT_TRUE(lines[0].endsWith("aaaz"));
    EXPECT_TRUE(lines[0].contains(QChar(0x2026)));
    EXPECT_EQ(lines[1], "Melvora will now exit");

    // A normal text is shown whole; of very many lines the first and last 50.
    EXPECT_EQ(LimitForDisplay("Can't open Output device\nTry configuring the Output device"),
              "Can't open Output device\nTry configuring the Output device");
    QStringList many;
    for (int i = 0; i < 500; ++i) many << QString::number(i);
    const QStringList kept = LimitForDisplay(many.join('\n')).split('\n');
    ASSERT_EQ(kept.size(), 101);
    EXPECT_EQ(kept[49], "49");
    EXPECT_EQ(kept[50], QString(QChar(0x2026)));
    EXPECT_EQ(kept[51], "450");
    EXPECT_EQ(kept[100], "499");
}

// A program asked to end before it is up: the box open closes, and later ones
// answer at once as closing them would, until the boxes are shown again.
TEST(MessageBoxes, DismissedBoxesCloseAndLaterOnesDoNotWait) {
    QtUi qtUi;
    bool sawBox = false;
    QTimer::singleShot(0, [&] {
        sawBox = QApplication::activeModalWidget() != nullptr;
        qtUi.DismissBoxes(true);
    });
    // A box with OK as its only button answers OK when closed, so a caller can't tell a dismissal
    // from a click here.
    EXPECT_EQ(qtUi.ShowMessage({"Can't open Output device", "Melvora", ui::Icon::Error, ui::Buttons::OK}),
              ui::Answer::OK);
    EXPECT_TRUE(sawBox);
    // No click is queued for this call and the two after it, so a box that really opened would
    // hang the test. Closing gives Cancel where there is one, No for a plain yes or no question,
    // and no text for an input.
    EXPECT_EQ(qtUi.ShowMessage({"Save changes ?", "Melvora", ui::Icon::Question, ui::Buttons::YesNoCancel}),
              ui::Answer::Cancel);
    EXPECT_EQ(qtUi.ShowMessage({"Replace ?", "Melvora", ui::Icon::Question, ui::Buttons::YesNo}), ui::Answer::No);
    EXPECT_EQ(qtUi.AskText({"Name:", "Melvora", "x"}), std::nullopt);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    qtUi.DismissBoxes(false);
    ClickWhenOpen(QMessageBox::Yes);
    // Yes is an answer that dismissing does not give for this question, so it proves the box was
    // shown and clicked.
    EXPECT_EQ(qtUi.ShowMessage({"Replace ?", "Melvora", ui::Icon::Question, ui::Buttons::YesNo}), ui::Answer::Yes);
}

// A box or dialog whose owner window goes while it waits (a status window that
// closes itself) goes with it, and answers as closing it would.
TEST(MessageBoxes, ABoxWhoseOwnerGoesWhileItWaitsAnswersAsClosed) {
    QtUi qtUi;
    for (const char* kind : {"message", "file", "colour"}) {
        SCOPED_TRACE(kind);
        auto* owner = new QWidget;
        owner->show();
        owner->activateWindow();
        // The requests below name no owner; the box is expected to take the active window as its
        // parent, so the owner must be active first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(owner));
        bool sawOwner = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            sawOwner = modal != nullptr && modal->parentWidget() == owner;
            // Deferred, so the owner and the box that is its child are destroyed from the box's
            // event loop after this lambda has returned, while the call under test is still
            // waiting.
            owner->deleteLater();
        });
        if (std::string(kind) == "message") {
            EXPECT_EQ(qtUi.ShowMessage({"Save changes ?", "Melvora", ui::Icon::Question, ui::Buttons::YesNoCancel}),
                      ui::Answer::Cancel);
        } else if (std::string(kind) == "file") {
            EXPECT_TRUE(qtUi.ShowOpenDialog({"Open", {{"All files", "*.*"}}}).Cancelled);
        } else {
            ui::ColorDialogRequest colour{0x112233, {}};
            EXPECT_TRUE(qtUi.ShowColorDialog(colour).Cancelled);
        }
        EXPECT_TRUE(sawOwner);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// The program's open dialog returns a typed name that no file has, so that its
// callers can add the filter's extension or say the file is missing.
TEST(CommonDialogs, TheOpenDialogReturnsATypedNameWithoutAFile) {
    test::TempDir dir;
    dir.Write("fonts/Piano.sf2", "RIFF");
    QtUi qtUi;
    bool typed = false;
    bool refused = false;
    // A repeating timer rather than a single shot, because the dialog and a box it may open appear
    // at different times. The two flags carry the state from one tick to the next.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The dialog refused the name: give up on it.
            refused = true;
            box->done(QMessageBox::Ok);
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return;
        // After a refusal the dialog is still open; rejecting it lets the call return, so the test
        // fails instead of hanging.
        if (refused) {
            dialog->reject();
            return;
        }
        if (typed) return;
        // The object name Qt gives the name field in its own file dialog; a native dialog would
        // have no such child.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        typed = true;
        name->setText(QString::fromStdString(dir / "fonts/Piano"));
        // Pressed from its own event, so that this poll can still close a box
        // the dialog might open in answer.
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
    });
    poll.start();
    ui::FileDialogRequest request;
    request.title = "Open File";
    request.filters = {{"SoundFont Files (*.sf2)", "*.sf2"}, {"All Files (*.*)", "*.*"}};
    request.flags = ui::kOpenDialogUsedFlags;
    const ui::FileDialogResult r = qtUi.ShowOpenDialog(request);
    poll.stop();
    EXPECT_FALSE(refused);
    ASSERT_FALSE(r.Cancelled);
    EXPECT_EQ(r.Count, 1);
    // The folder ends with a slash and the file names come without a path, so joining the two
    // gives the full path.
    EXPECT_EQ(r.Folder, (dir / "fonts") + "/");
    EXPECT_EQ(r.FileNames, std::vector<std::string>{"Piano"});
    EXPECT_EQ(r.FilterIndex, 1);
}

// A filter's caption shows its patterns once, and a filter lists only its own
// files. Each kind of dialog keeps its own last name: the MIDI import does not
// open with the WAV file just exported.
TEST(CommonDialogs, EachKindKeepsItsNameAndAFilterListsOnlyItsFiles) {
    // A caption that already names its patterns is left as it is, one that doesn't gets them
    // added, and a list parted by semicolons is rewritten with blanks, the form Qt's name filters
    // take.
    EXPECT_EQ(NameFilter("Midi Files (*.mid)", "*.mid"), "Midi Files (*.mid)");
    EXPECT_EQ(NameFilter("Wav Files", "*.wav"), "Wav Files (*.wav)");
    EXPECT_EQ(NameFilter("Projects (*.mvr;*.mvx)", "*.mvr;*.mvx"), "Projects (*.mvr *.mvx)");

    test::TempDir dir;
    dir.Write("songs/tune.mid", "MThd");
    dir.Write("songs/song.wav", "RIFF");
    // The last names outlive a single dialog, so they are cleared here to drop those of earlier
    // tests and again at the end.
    ui::ResetCommonDialogs();
    QtUi qtUi;
    ui::UiSeam* previous = ui::InstallUi(&qtUi);
    const std::vector<std::pair<std::string, std::string>> midi = {{"Midi Files (*.mid)", "*.mid"},
                                                                   {"All Files (*.*)", "*.*"}};
    const std::vector<std::pair<std::string, std::string>> wav = {{"Wav Files (*.wav)", "*.wav"}};

    // Answers the next file dialog with `name` once its folder is listed, noting
    // what it showed.
    struct Seen {
        QStringList filters, listed;
        QString name;
    } seen;
    auto answer = [&](const std::string& name) {
        seen = Seen{};
        // On the heap because it must go on running after this lambda returns, while the dialog is
        // open. It deletes itself once it has answered.
        auto* poll = new QTimer;
        poll->setInterval(20);
        const std::int64_t until = clock::MonotonicMs() + 5000;
        QObject::connect(poll, &QTimer::timeout, [&, poll, name, until] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            auto* list = dialog->findChild<QAbstractItemView*>("listView");
            ASSERT_NE(list, nullptr);
            const int rows = list->model()->rowCount(list->rootIndex());
            // The dialog's file model fills in the background, so an empty list may just not be
            // ready. After five seconds an empty list is accepted, so that the dialog is still
            // answered.
            if (rows == 0 && clock::MonotonicMs() < until) return;
            // Stopped before the answer is typed, so that a further tick can't answer the same
            // dialog twice or read the typed name as the remembered one.
            poll->stop();
            poll->deleteLater();
            seen.filters = dialog->nameFilters();
            for (int r = 0; r < rows; ++r) seen.listed << list->model()->index(r, 0, list->rootIndex()).data().toString();
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            seen.name = edit->text();
            edit->setText(QString::fromStdString(name));
            QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
        });
        poll->start();
    };

    answer(dir / "songs/tune.mid");
    ASSERT_EQ(ui::ShowOpenDialog({"Import Midi File", midi, 0}).Path(), dir / "songs/tune.mid");
    // This file does not exist yet, so the save dialog has no reason to ask about replacing it, a
    // question this helper could not answer.
    answer(dir / "songs/export.wav");
    ASSERT_EQ(ui::ShowSaveDialog({"Export to WAV file", wav, ui::kSaveDialogFlags}).Path(), dir / "songs/export.wav");
    // Now the exported file is really in the folder, so its absence from the next list is due to
    // the filter.
    dir.Write("songs/export.wav", "RIFF");

    answer(dir / "songs/tune.mid");
    EXPECT_FALSE(ui::ShowOpenDialog({"Import Midi File", midi, 0}).Cancelled);
    EXPECT_EQ(seen.filters, (QStringList{"Midi Files (*.mid)", "All Files (*.*)"}));
    // The save dialog answered last, with export.wav, yet the MIDI import still offers the name
    // from its own last use.
    EXPECT_EQ(seen.name, "tune.mid");
    EXPECT_EQ(seen.listed, QStringList{"tune.mid"});
    ui::InstallUi(previous);
    ui::ResetCommonDialogs();
}

TEST(WindowRoutines, DialogsDisableAndEnableTheMainWindows) {
    QWidget main;
    QWidget pane(&main);
    QWidget creator;
    QTimer hotKeys;
    // The routines keep these pointers between calls. The widgets here are local, so the
    // registrations are cleared at the end of the test.
    RegisterMainWindow(&main, &pane, &hotKeys);
    RegisterMusicCreatorWindow(&creator);
    DisableMainWindows();
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(creator.isEnabled());
    EnableMainWindows();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(creator.isEnabled());

    hotKeys.start(1000);
    // Zeroed so that a time left from an earlier dialog can't pass for the new one.
    KeyAccessRequest.DialogClosedTime = 0;
    MarkDialogClosed();
    EXPECT_FALSE(hotKeys.isActive());
    // The stamp is in ticks of the 32-bit clock; the two readings are taken one after the other,
    // so a difference of up to 100 is allowed.
    EXPECT_NEAR(static_cast<double>(KeyAccessRequest.DialogClosedTime), static_cast<double>(clock::TickCount32()), 100.0);
    RegisterMainWindow(nullptr, nullptr, nullptr);
    RegisterMusicCreatorWindow(nullptr);
}

TEST(WindowRoutines, LockUpdateLocksOneWindowAtATime) {
    QWidget a, b;
    // The result tells whether the lock changed: 1 for a new window or a release, 0 when that
    // window already holds it.
    EXPECT_EQ(LockUpdate(&a), 1);
    EXPECT_FALSE(a.updatesEnabled());
    EXPECT_EQ(LockUpdate(&a), 0);  // already the locked one
    // Locking another window first lets the previous one paint again, so no window is left frozen
    // when a caller moves on without releasing it.
    EXPECT_EQ(LockUpdate(&b), 1);
    EXPECT_TRUE(a.updatesEnabled());
    // Null releases the lock without taking a new one.
    EXPECT_EQ(LockUpdate(nullptr), 1);
    EXPECT_TRUE(b.updatesEnabled());
    EXPECT_EQ(LockedWindow(), nullptr);
}

TEST(WindowRoutines, HelpPagesComeFromTheHelpFolder) {
    test::TempDir dir;
    fs::SetProgramFolder(dir.Path());
    dir.Write("help/contents.html", "<html><body>Contents</body></html>");
    // The page is named without folder or extension: "contents" becomes help/contents.html under
    // the program folder set above.
    ShowHelpPage("contents");
    frmHTMLView* view = frmHTMLView::Instance(nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->CurrentFile().toStdString(), dir / "help/contents.html");
    view->close();
}

TEST(WindowRoutines, MenuPicturesAndColours) {
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("File");
    file->addAction("New");
    QAction* open = file->addAction("Open");
    QMenu* sub = file->addMenu("Recent");
    sub->addAction("a.mvr");
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    // The path counts from 0, menu first and then entry: {0, 1} is File, then Open. The picture
    // goes to that entry alone, while the colour goes to the whole menu.
    SetMenuItemBitmap(&window, {0, 1}, picture, 0x00FFFFFF);
    EXPECT_FALSE(open->icon().isNull());
    EXPECT_TRUE(file->actions()[0]->icon().isNull());
    EXPECT_NE(file->styleSheet().indexOf("#ffffff"), -1);
    EXPECT_NE(sub->styleSheet().indexOf("#ffffff"), -1);  // submenus take the colour too
    SetMenuItemBitmap(&window, {5, 0}, picture, 0);        // no such menu: nothing happens
    // White reads the same in either byte order, so this colour is the one that checks the swap:
    // 0x000000FF has to come out as #ff0000, not #0000ff.
    SetMenuBackColor(file, 0x000000FF);                    // red in the lowest byte
    EXPECT_NE(file->styleSheet().indexOf("#ff0000"), -1);

    SetTopMost(&window);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    SetNotTopMost(&window);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(MessageBoxes, EveryWrittenLineBreakShowsAsOne) {
    QtUi ui;
    for (const char* text : {"first\r\nsecond", "first\nsecond", "first\rsecond"}) {
        QString shown;
        // Capturing by reference works because ShowMessage does not return until the box is
        // closed, so shown is still there when the timer fires.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Inside a lambda this leaves only the lambda, not the test.
            ASSERT_NE(box, nullptr);
            shown = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(ui.ShowMessage({text, "Melvora", ui::Icon::Information, ui::Buttons::OK}), ui::Answer::OK);
        EXPECT_EQ(shown, QStringLiteral("first\nsecond")) << "for " << text;
    }
}
