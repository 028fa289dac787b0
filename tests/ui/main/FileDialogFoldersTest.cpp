// The File menu's dialogs as a new user meets them: the program started from a
// folder of its own with a fresh home, each Save, Open, import and export
// dialog the program's real one, read and answered as a user does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>

#include "base/Settings.h"
#include "base/Utilities.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "platform/vst/Melvora.h"
#include "project/ProjectState.h"
#include "support/OffscreenProgram.h"
#include "support/UserClicks.h"
#include "ui/channels/ChannelsList.h"
#include "ui/program/QtUi.h"

using namespace mvr;
namespace sfs = std::filesystem;

namespace {

// The program's own file dialogs; its message boxes answered as the test's
// script says.
struct RealFileDialogs : test::RecordingUi {
    QtUi qt;
    ui::FileDialogResult ShowOpenDialog(const ui::FileDialogRequest& request) override {
        fileDialogs.push_back(request);
        return qt.ShowOpenDialog(request);
    }
    ui::FileDialogResult ShowSaveDialog(const ui::FileDialogRequest& request) override {
        fileDialogs.push_back(request);
        return qt.ShowSaveDialog(request);
    }
};

// What a file dialog showed when it opened: the folder it lists and the name in
// its name box.
struct Shown {
    std::string folder;
    std::string name;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) { *os << "{" << s.folder << ", \"" << s.name << "\"}"; }

struct FileDialogFolders : test::OffscreenProgram {
    // Where the test program was; empty when an earlier test's program folder has gone with its test.
    sfs::path startedFrom;
    std::string papers;

    void SetUp() override {
        OffscreenProgram::SetUp();
        std::error_code ec;
        startedFrom = sfs::current_path(ec);
        // The desktop names the documents folder itself, here not "Documents".
        dir.Write("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/My Papers\"\n");
        papers = dir / "home/My Papers";
        sfs::create_directories(dir / "started here");
        sfs::current_path(dir / "started here");
    }
    void TearDown() override {
        OffscreenProgram::TearDown();
        std::error_code ec;
        if (!startedFrom.empty()) sfs::current_path(startedFrom, ec);
    }

    // Chooses the File menu's item (in its submenu) and answers the file
    // dialog it opens once the dialog lists its folder: types `typed` and
    // presses Enter, or cancels when `typed` is empty.
    Shown Use(const char* item, const std::string& typed = {}) {
        Shown shown;
        bool answered = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || answered || !dialog->isVisible()) return;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr) return;
            answered = true;
            shown = {dialog->directory().absolutePath().toStdString(), name->text().toStdString()};
            if (typed.empty()) {
                dialog->reject();
                return;
            }
            name->setText(QString::fromStdString(typed));
            QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
        });
        poll.start();
        QAction* action = main->menuBar()->findChild<QAction*>(QString::fromLatin1(item));
        EXPECT_NE(action, nullptr) << item;
        if (action != nullptr) test::ChooseInMenus(main->menuBar(), test::MenusAbove(action), action);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; }, 10000))
            << item;
        EXPECT_TRUE(QTest::qWaitFor([] { return !IsBusy(); }, 30000)) << item;
        return shown;
    }
    // A piano channel with one short note: a song to export.
    void AddSong() {
        const std::int32_t id = GetFreeChannelID();
        AddChannel(id, false, -1, true, "Piano");
        main->ChannelsList1().AddNew_Channel(id, true);
        NoteData note;
        note.Note = 60;
        note.Velocity = 100;
        note.Length = 0.5;
        ChannelObjects[static_cast<std::size_t>(GetChannelIndex(id))].ChannelClass->AddNewEvent(EventType_Note, 0.0,
                                                                                               &note, false);
        ProjectChanged = true;
    }
    std::string InHome(const std::string& path) const {
        const std::string full = dir / ("home/" + path);
        sfs::create_directories(sfs::path(full).parent_path());
        return full;
    }
    // Closes the program as the user does and starts it again, as a new process
    // finds things: only what the settings stored.
    void Restart() {
        main->close();
        ASSERT_TRUE(main->Unloaded());
        main.reset();
        test::CloseProgram(main);
        ResetSettings();
        SetSystemDir(test::SystemSoundFontFolder(dir));
        ASSERT_NO_FATAL_FAILURE(Start());
    }
};

}  // namespace

// A fresh home: every dialog opens in the user's documents folder, never in
// the folder the program was started from or its own, and a bare name is saved
// there. After files are saved elsewhere, each dialog opens where the last file
// of its kind went (the MIDI import where the MIDI export went), also after a
// restart; a folder removed since gives the documents folder again.
TEST_F(FileDialogFolders, EachOpensInTheDocumentsThenWhereItsKindWentAlsoAfterARestart) {
    melvora::SetLibraryFile(MELVORA_LIBRARY);  // the WMA encoder's feed
    Start();
    AddSong();
    RealFileDialogs dialogs;
    const Shown inPapers{papers, ""};

    EXPECT_EQ(Use("mnu_File_3", "First song"), inPapers);  // Save as...
    EXPECT_TRUE(sfs::is_regular_file(papers + "/First song.mvr"));
    EXPECT_EQ(ProjectPath, papers + "/First song.mvr");
    for (const char* item : {"mnu_ExporttoMidi", "mnu_ExporttoWav", "mnu_ExporttoWMA", "mnu_ImportMidi"})
        EXPECT_EQ(Use(item), inPapers) << item;
    // Open... offers the name last chosen, as the Save as dialog gave it back.
    EXPECT_EQ(Use("mnu_File_1"), (Shown{papers, "First song"}));

    // Saved elsewhere, one folder for each kind.
    const std::string song = InHome("Songs/Second.mvr");
    const std::string midi = InHome("Midi/Second.mid");
    const std::string wav = InHome("Wav/Second.wav");
    const std::string wma = InHome("Wma/Second.wma");
    EXPECT_EQ(Use("mnu_File_3", song), inPapers);
    EXPECT_EQ(ProjectPath, song);
    EXPECT_EQ(Use("mnu_ExporttoMidi", midi), inPapers);
    EXPECT_EQ(Use("mnu_ExporttoWav", wav), inPapers);
    EXPECT_EQ(Use("mnu_ExporttoWMA", wma), inPapers);
    for (const std::string& file : {song, midi, wav, wma})
        EXPECT_TRUE(sfs::is_regular_file(file)) << file << testing::PrintToString(dialogs.Texts());
    ASSERT_FALSE(ProjectChanged);

    const std::string songs = dir / "home/Songs";
    const struct {
        const char* item;
        Shown shown;     // in this run
        Shown restart;   // after a restart
    } next[] = {
        {"mnu_File_3", {songs, ""}, {songs, ""}},
        {"mnu_File_1", {songs, "Second.mvr"}, {songs, ""}},
        {"mnu_ExporttoMidi", {dir / "home/Midi", ""}, {dir / "home/Midi", ""}},
        {"mnu_ImportMidi", {dir / "home/Midi", "Second.mid"}, {dir / "home/Midi", ""}},
        {"mnu_ExporttoWav", {dir / "home/Wav", ""}, {dir / "home/Wav", ""}},
        {"mnu_ExporttoWMA", {dir / "home/Wma", ""}, inPapers},
    };
    for (const auto& n : next) EXPECT_EQ(Use(n.item), n.shown) << n.item;

    ASSERT_NO_FATAL_FAILURE(Restart());
    sfs::remove_all(dir / "home/Wma");
    for (const auto& n : next) EXPECT_EQ(Use(n.item), n.restart) << n.item << " after a restart";
}
