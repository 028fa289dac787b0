// The script editor window driven offscreen with real clicks and keys, over a
// video on the window clock (the files, lru.txt and the start in the editing
// mode with the real video layer).

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

#include "LumetraTestSupport.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/TextFits.h"
#include "support/WindowControls.h"
#include "tools/lumetra/ClockedMovie.h"
#include "tools/lumetra/EditorFiles.h"
#include "tools/lumetra/windows/ClockedTimer.h"
#include "tools/lumetra/windows/ViewerMain.h"
#include "tools/lumetra/windows/frmEdit.h"

namespace mvr::test::lumed {
namespace {

using namespace mvr::lumetra;
using test::lumetra::Add;
using test::lumetra::Ev;
using test::lumetra::Order;

// The program folder of a test, with a paths file or none.
struct ProgramFolderIn {
    explicit ProgramFolderIn(const TempDir& dir, const std::string& pathsFile = {}) {
        fs::CreateFolders(dir / "prog");
        if (!pathsFile.empty()) dir.Write("prog/paths.cfg", pathsFile);
        fs::SetProgramFolder(dir / "prog");
    }
    ~ProgramFolderIn() { fs::SetProgramFolder(std::string()); }
};

// The editor beside a player window, over a video of `videoSeconds` on the window clock.
struct EditorRig {
    explicit EditorRig(double videoSeconds = 30) : movie([] { return TimerClock::NowSeconds(); }, videoSeconds) {
        state.Script.Reset(StartSlots);
        state.VideoPos = NewTimeline();
        player = std::make_unique<frmEdit_Lumetra>(state, movie);
        editor = std::make_unique<frmEdit>(state, *player, [this] { return NewTimeline(); });
        editor->onUserClose = [this] { ++userCloses; };
        player->SetScriptLoader(editor.get());
        player->SwitchEditorTimers = [this](bool on) { editor->SwitchPositionTimers(on); };
        editor->show();
    }
    std::unique_ptr<VideoPosWrapperClass> NewTimeline() {
        return std::make_unique<VideoPosWrapperClass>(state.Script, movie, [] { return TimerClock::NowSeconds(); });
    }
    // A script of the test's own in place of the sample events.
    void Use(const std::function<void(ScriptModel&)>& build) {
        Click(editor.get(), "Command14_3");  // New
        build(state.Script);
        editor->UpdateList(NoEventID, false, false);
    }
    QListWidget* List() { return Child<QListWidget>(editor.get(), "List1"); }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (int i = 0; i < List()->count(); ++i) lines.push_back(List()->item(i)->text().toStdString());
        return lines;
    }
    void ClickLine(int row, Qt::KeyboardModifiers mods = {}) {
        QListWidget* l = List();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, mods, l->visualItemRect(l->item(row)).center());
    }
    QLineEdit* Box(const char* name) { return Child<QLineEdit>(editor.get(), name); }
    QPlainTextEdit* TextBox() { return Child<QPlainTextEdit>(editor.get(), "Text1"); }
    // Replaces a box's text by typing, a key at a time.
    void Type(QWidget* box, const std::string& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        for (const QChar c : QString::fromStdString(text)) {
            if (c.unicode() < 128) {
                QTest::keyClick(box, c.toLatin1());
                continue;
            }
            // A key the test's key table does not name: its text alone.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QApplication::sendEvent(box, &release);
        }
    }
    std::string Caption() { return editor->windowTitle().toStdString(); }

    ViewerState state;
    ClockedMovie movie;
    std::unique_ptr<frmEdit_Lumetra> player;
    std::unique_ptr<frmEdit> editor;
    int userCloses = 0;
};

TEST(LumetraEditorWindow, OpensWithItsLayoutAndTheFiveSampleEvents) {
    RecordingUi ui;
    EditorRig rig;
    frmEdit* w = rig.editor.get();
    EXPECT_EQ(rig.Caption(), "Editor");
    EXPECT_EQ(w->size(), QSize(492, 490));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(rig.Lines(), (std::vector<std::string>{"<00:00.0>Pause video [5]", "<00:05.0>Pause video [5]",
                                                     "<00:10.0>Pause video", "<--:--.->Text [5]: ",
                                                     "<--:--.->Resume video"}));
    EXPECT_EQ(rig.Box("Text3")->text(), "");
    EXPECT_EQ(rig.Box("Text2")->text(), "5");
    EXPECT_EQ(rig.Box("Text4")->text(), "5");
    EXPECT_EQ(rig.TextBox()->toPlainText(), "Text");
    EXPECT_EQ(rig.List()->selectionMode(), QAbstractItemView::ExtendedSelection);
    struct Place {
        const char* name;
        QRect rect;
        const char* text;  // caption or tooltip
    };
    const Place places[] = {
        {"Command14_3", {4, 0, 37, 33}, "New"},          {"Command14_1", {44, 0, 37, 33}, "Open"},
        {"Command14_0", {84, 0, 37, 33}, "Save"},        {"Command14_2", {124, 0, 61, 33}, "Save as..."},
        {"Command2_0", {252, 4, 29, 25}, "Add text event"},
        {"Command2_1", {316, 4, 25, 25}, "Add Pause video event"},
        {"Command2_2", {344, 4, 25, 25}, "Add Resume video event"},
        {"Command2_3", {372, 4, 25, 25}, "Add skips secs"},
        {"Command2_4", {284, 4, 29, 25}, "Add text event (Button)"},
        {"Command2_5", {400, 4, 25, 25}, "Add bookmark"},
        {"Command11_0", {436, 4, 25, 25}, "Undo"},       {"Command11_1", {464, 4, 25, 25}, "Redo"},
        {"HScroll2", {16, 68, 385, 17}, ""},             {"Command16", {408, 64, 69, 23}, "Play/Pause"},
        {"Text5", {16, 92, 361, 19}, ""},                {"Command12", {380, 92, 25, 21}, "..."},
        {"LoadVideoButton", {408, 92, 69, 21}, "Load"},  {"check_RelativePath", {16, 116, 173, 13}, "Relative path"},
        {"List1", {4, 136, 357, 251}, ""},               {"Frame1", {364, 148, 121, 73}, ""},
        {"Command10_0", {8, 20, 21, 21}, "+"},           {"Command1_0", {364, 228, 33, 25}, "Move events up"},
        {"Command1_1", {400, 228, 33, 25}, "Move events down"},
        {"Command3", {460, 228, 25, 25}, "Delete event(s)"},
        {"Command4", {364, 272, 93, 25}, "Clear selection"},
        {"Command5", {364, 300, 93, 25}, "Invert selection"},
        {"Command7", {364, 340, 93, 25}, "Switch text mode"},
        {"Text1", {4, 396, 485, 69}, ""},                {"Text3", {76, 468, 53, 19}, ""},
        {"Command8_1", {160, 468, 21, 19}, "-"},         {"Command9", {200, 468, 41, 19}, "Cursor"},
        {"Text2", {328, 468, 37, 19}, ""},               {"Command6_0", {372, 468, 21, 19}, "+"},
    };
    // The column of selection buttons grows alike where the font that stands
    // in makes a caption wider, up to the frame's right edge above it.
    const int column = Child<QWidget>(w, "Command5")->width();
    EXPECT_GE(column, 93);
    EXPECT_LE(364 + column, 485);
    for (const Place& p : places) {
        QWidget* c = Child<QWidget>(w, p.name);
        ASSERT_NE(c, nullptr);
        const bool inColumn = p.rect.x() == 364 && p.rect.width() == 93;
        EXPECT_EQ(c->geometry(), inColumn ? QRect(p.rect.topLeft(), QSize(column, p.rect.height())) : p.rect)
            << p.name;
        if (*p.text == '\0') continue;
        auto* b = qobject_cast<QAbstractButton*>(c);
        ASSERT_NE(b, nullptr) << p.name;
        EXPECT_TRUE(b->text() == p.text || b->toolTip() == p.text) << p.name;
        if (inColumn) EXPECT_TRUE(ShowsWholeText(b));
    }
}

TEST(LumetraEditorWindow, ALineClickFillsTheBoxesAndTypingEditsItsEvent) {
    RecordingUi ui;
    EditorRig rig;
    std::int32_t skip = 0, text = 0;
    rig.Use([&](ScriptModel& s) {
        Add(s, PauseVideo, 0, 5);
        Add(s, ResumeVideo, -1, 0);
        const std::int32_t mark = Add(s, Bookmark, 2, 0);
        Ev(s, mark).BookmarkName = "Intro";
        text = Add(s, TextEvent, 3, 2.5, "a\r\nb");
        skip = Add(s, SkipSeconds, 8, 2);
    });
    struct Fill {
        int row;
        bool textOn;
        const char* text;
        bool valueOn;
        const char* value;
        const char* time;
    };
    // A box a kind does not use stays as it was and is disabled.
    const Fill fills[] = {{3, true, "a\nb", true, "2.5", "00:03.0"}, {0, false, "a\nb", true, "5", "00:00.0"},
                          {2, true, "Intro", false, "5", "00:02.0"}, {1, false, "Intro", false, "5", "-1"},
                          {4, false, "Intro", true, "2", "00:08.0"}};
    for (const Fill& f : fills) {
        rig.ClickLine(f.row);
        EXPECT_EQ(rig.TextBox()->isEnabled(), f.textOn) << f.row;
        EXPECT_EQ(rig.TextBox()->toPlainText().toStdString(), f.text) << f.row;
        EXPECT_EQ(rig.Box("Text2")->isEnabled(), f.valueOn) << f.row;
        EXPECT_EQ(rig.Box("Text2")->text().toStdString(), f.value) << f.row;
        EXPECT_EQ(rig.Box("Text3")->text().toStdString(), f.time) << f.row;
    }
    EXPECT_EQ(rig.editor->Editor().UndoSteps.Top(), -1);  // filling is no edit

    // Typing 0 into the skip's value box stores the floor.
    rig.Type(rig.Box("Text2"), "0");
    EXPECT_EQ(rig.Lines()[4], "<00:08.0>Skip seconds [.05]");
    EXPECT_DOUBLE_EQ(Ev(rig.state.Script, skip).Value, 0.05);
    // Shift with the value's "+" adds 3, without it 1.
    QTest::mouseClick(Child<QWidget>(rig.editor.get(), "Command6_0"), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(rig.Box("Text2")->text(), "3");
    Click(rig.editor.get(), "Command6_1");
    EXPECT_DOUBLE_EQ(Ev(rig.state.Script, skip).Value, 2);

    // A text of two lines is listed as "a - b"; typing into it is one step.
    rig.ClickLine(3);
    QPlainTextEdit* box = rig.TextBox();
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, "xyz");
    EXPECT_EQ(Ev(rig.state.Script, text).Text, "a\r\nbxyz");
    EXPECT_EQ(rig.Lines()[3], "<00:03.0>Text [2.5]: a - bxyz");
    const std::int32_t steps = rig.editor->Editor().UndoSteps.Top();
    Click(rig.editor.get(), "Command11_0");
    EXPECT_EQ(Ev(rig.state.Script, text).Text, "a\r\nb");
    EXPECT_EQ(rig.Lines()[3], "<00:03.0>Text [2.5]: a - b");
    EXPECT_EQ(rig.editor->Editor().UndoSteps.Top(), steps - 1);
    Click(rig.editor.get(), "Command11_1");
    EXPECT_EQ(Ev(rig.state.Script, text).Text, "a\r\nbxyz");
}

TEST(LumetraEditorWindow, ATypedTimeWaitsForItsTimerOrTheNextClick) {
    RecordingUi ui;
    EditorRig rig;
    std::int32_t a = 0, b = 0, c = 0;
    rig.Use([&](ScriptModel& s) {
        a = Add(s, TextEvent, 3, 1, "a");
        b = Add(s, TextEvent, 10, 1, "b");
        c = Add(s, TextEvent, 20, 1, "c");
    });
    rig.ClickLine(0);
    QLineEdit* time = rig.Box("Text3");
    rig.Type(time, "1");
    TimerClock::Advance(1000);
    QTest::keyClicks(time, "2");
    TimerClock::Advance(1000);
    QTest::keyClicks(time, "5");  // three typings within 1.5 s: "125" s
    TimerClock::Advance(1490);
    EXPECT_DOUBLE_EQ(Ev(rig.state.Script, a).Time, 3);
    TimerClock::Advance(20);
    EXPECT_DOUBLE_EQ(Ev(rig.state.Script, a).Time, 125);
    EXPECT_EQ(Order(rig.state.Script), (std::vector<std::int32_t>{b, c, a}));
    EXPECT_EQ(rig.Lines()[2], "<02:05.0>Text [1]: a");

    // Typed, then another line clicked at once: applied before the click fills.
    rig.ClickLine(0);  // b
    rig.Type(time, "0:15");
    rig.ClickLine(2);
    EXPECT_DOUBLE_EQ(Ev(rig.state.Script, b).Time, 15);
    EXPECT_EQ(Order(rig.state.Script), (std::vector<std::int32_t>{b, c, a}));
    // The time's "-" with Shift takes 5, and a negative time is "without time".
    rig.ClickLine(0);
    QTest::mouseClick(Child<QWidget>(rig.editor.get(), "Command8_1"), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(time->text(), "00:10.0");
    rig.Type(time, "-3");
    TimerClock::Advance(1500);
    EXPECT_DOUBLE_EQ(Ev(rig.state.Script, b).Time, -1);
    EXPECT_EQ(rig.Lines()[0], "<--:--.->Text [1]: b");
}

TEST(LumetraEditorWindow, CommandsActOnTheClickedSelectionAndUndoByClicks) {
    RecordingUi ui;
    EditorRig rig;
    std::int32_t a = 0, b = 0, c = 0;
    rig.Use([&](ScriptModel& s) {
        a = Add(s, TextEvent, 3, 1, "a");
        b = Add(s, TextEvent, 10, 1, "b");
        c = Add(s, TextEvent, 20, 1, "c");
    });
    QWidget* w = rig.editor.get();
    // No current line: the new event goes first at 0.
    rig.List()->setCurrentRow(-1, QItemSelectionModel::Clear);
    Click(w, "Command2_5");
    EXPECT_EQ(rig.Lines()[0], "<00:00.0>Bookmark: Bookmark");
    const std::int32_t mark = Order(rig.state.Script)[0];
    Click(w, "Command11_0");  // undo: gone
    EXPECT_EQ(Order(rig.state.Script), (std::vector<std::int32_t>{a, b, c}));
    Click(w, "Command11_1");  // redo: back with its ID
    EXPECT_EQ(Order(rig.state.Script), (std::vector<std::int32_t>{mark, a, b, c}));

    // Twice after the line of b: each right after it, at midpoints.
    rig.ClickLine(2);
    Click(w, "Command2_0");
    Click(w, "Command2_4");
    const std::vector<std::int32_t> order = Order(rig.state.Script);
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(rig.Lines()[3], "<00:12.5>Text [button]: Text");
    EXPECT_EQ(rig.Lines()[4], "<00:15.0>Text [5]: Text");

    // a and c selected with Ctrl: "-" 5 takes a from 3 to 0, c to 15.
    rig.ClickLine(1);
    rig.ClickLine(5, Qt::ControlModifier);
    Click(w, "Command10_1");
    EXPECT_DOUBLE_EQ(Ev(rig.state.Script, a).Time, 0);
    EXPECT_DOUBLE_EQ(Ev(rig.state.Script, c).Time, 15);
    Click(w, "Command7");  // switch text mode
    EXPECT_EQ(Ev(rig.state.Script, a).EventType, TextWithNext);
    EXPECT_EQ(Ev(rig.state.Script, b).EventType, TextEvent);

    // Invert, then clear: nothing selected and no current line.
    Click(w, "Command5");
    EXPECT_EQ(rig.List()->selectedItems().size(), 4);
    Click(w, "Command4");
    EXPECT_TRUE(rig.List()->selectedItems().isEmpty());
    EXPECT_EQ(rig.List()->currentRow(), -1);
    // Delete with nothing selected changes nothing and records no step.
    const std::int32_t steps = rig.editor->Editor().UndoSteps.Top();
    const std::vector<std::string> lines = rig.Lines();
    Click(w, "Command3");
    EXPECT_EQ(rig.Lines(), lines);
    EXPECT_EQ(rig.editor->Editor().UndoSteps.Top(), steps);
    // The first line selected: Move up moves nothing; Delete removes it.
    rig.ClickLine(0);
    Click(w, "Command1_0");
    EXPECT_EQ(rig.Lines(), lines);
    Click(w, "Command3");
    EXPECT_EQ(rig.Lines().size(), 5u);
    EXPECT_TRUE(rig.List()->selectedItems().isEmpty());
    Click(w, "Command11_0");
    EXPECT_EQ(rig.Lines(), lines);
    EXPECT_EQ(rig.List()->selectedItems().size(), 1);  // the selection of the step comes back
}

TEST(LumetraEditorWindow, SaveAsThenSaveAndAReopenedScriptSavesTheSameBytes) {
    TempDir dir;
    ProgramFolderIn prog(dir);
    RecordingUi ui;
    EditorRig rig;
    QWidget* w = rig.editor.get();
    rig.ClickLine(3);
    rig.Type(rig.TextBox(), "Grüße");
    // A video, stored by its name alone.
    rig.Box("Text5")->setText("/videos/lesson.mp4");
    Click(w, "LoadVideoButton");
    Click(w, "check_RelativePath");
    ui.fileAnswers = {"", dir / "lesson"};
    Click(w, "Command14_0");  // Save on a new script: cancelled
    EXPECT_EQ(rig.Caption(), "Editor");
    Click(w, "Command14_0");
    const std::string lesson = dir / "lesson.videodemo";
    EXPECT_EQ(rig.Caption(), "Editor - " + lesson);
    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_EQ(ui.fileDialogs[1].title, "Save File");
    EXPECT_EQ(ui.fileDialogs[1].filters, (std::vector<std::pair<std::string, std::string>>{
                                             {"Video Demonstration File (*.videodemo)", "*.videodemo"}}));
    rig.Type(rig.TextBox(), "Grüße!");
    // Update video, as the editing mode offers: the stored times are those a
    // reopened script gets.
    rig.player->button_UpdateVideo_Click();
    Click(w, "Command14_0");  // a later Save asks nothing
    EXPECT_EQ(ui.fileDialogs.size(), 2u);
    const std::string saved = dir.Read("lesson.videodemo");
    EXPECT_NE(saved.find("Gr\xFC\xDF" "e!"), std::string::npos);  // Windows-1252
    EXPECT_EQ(saved.substr(4, 12), std::string("\x0A\0lesson.mp4", 12));
    EXPECT_TRUE(ui.messages.empty());

    // Another editor with a change of its own opens it, and saves the same bytes
    // under a name that holds the extension in capitals.
    EditorRig other;
    Click(other.editor.get(), "Command2_0");
    const std::vector<std::string> before = other.Lines();
    ui.fileAnswers = {lesson, dir / "copy.VIDEODEMO"};
    Click(other.editor.get(), "Command14_1");
    EXPECT_EQ(other.Caption(), "Editor - " + lesson);
    EXPECT_EQ(other.player->windowTitle().toStdString(), "Lumetra [" + (dir / "lesson") + "]");
    ASSERT_NE(other.player->Player(), nullptr);  // Update video ran
    // The video is looked for beside the script.
    EXPECT_TRUE(Child<QCheckBox>(other.editor.get(), "check_RelativePath")->isChecked());
    EXPECT_EQ(other.movie.openedPath, dir / "lesson.mp4");
    EXPECT_EQ(other.Lines(), rig.Lines());
    Click(other.editor.get(), "Command14_2");
    EXPECT_EQ(other.Caption(), "Editor - " + (dir / "copy.VIDEODEMO"));
    EXPECT_EQ(dir.Read("copy.VIDEODEMO"), saved);
    // Loading kept the undo stack: Undo brings back the script from before, and
    // the file stays.
    Click(other.editor.get(), "Command11_0");
    EXPECT_EQ(other.Lines(), std::vector<std::string>(before.begin() + 1, before.end()));
    EXPECT_EQ(other.Caption(), "Editor - " + (dir / "copy.VIDEODEMO"));
    // New empties the list, the stacks and the caption.
    Click(other.editor.get(), "Command14_3");
    EXPECT_TRUE(other.Lines().empty());
    EXPECT_EQ(other.Caption(), "Editor");
    Click(other.editor.get(), "Command11_0");
    EXPECT_TRUE(other.Lines().empty());
    EXPECT_EQ(other.state.Script.Events.size(), 31u);
}

TEST(LumetraEditorWindow, AFileThatCannotBeReadOrWrittenLeavesTheScriptAndTheFile) {
    TempDir dir;
    ProgramFolderIn prog(dir);
    RecordingUi ui;
    EditorRig rig;
    QWidget* w = rig.editor.get();
    ui.fileAnswers = {dir / "kept.videodemo"};
    Click(w, "Command14_2");
    const std::string kept = dir.Read("kept.videodemo");
    const std::vector<std::string> lines = rig.Lines();

    struct Case {
        const char* name;
        std::string path;
        std::string message;  // the one box
        const char* logged;   // the console line, or none
    };
    fs::CreateFolders(dir / "folder.videodemo");
    const Case cases[] = {
        {"wrong version", dir.Write("v2.videodemo", std::string("\x02\0\0\0", 4)), "Invalid file version", nullptr},
        {"shorter than 4 bytes", dir.Write("short.videodemo", std::string("\x01\0", 2)), "Invalid file version",
         nullptr},
        {"cut inside its header", dir.Write("cut.videodemo", std::string("\x01\0\0\0\x05", 5)),
         "The script " + (dir / "cut.videodemo") + " cannot be opened: the file ends inside its header", "was refused"},
        {"not a file", dir / "folder.videodemo",
         "The script " + (dir / "folder.videodemo") + " cannot be opened: it cannot be read", "was refused"},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        ui.log.clear();
        ui.fileAnswers = {c.path};
        Click(w, "Command14_1");
        EXPECT_EQ(rig.Lines(), lines) << c.name;
        EXPECT_EQ(rig.Caption(), "Editor - " + (dir / "kept.videodemo")) << c.name;
        EXPECT_EQ(rig.player->windowTitle(), "Lumetra") << c.name;
        ASSERT_EQ(ui.messages.size(), 1u) << c.name;
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
        if (c.logged) {
            ASSERT_FALSE(ui.log.empty()) << c.name;
            EXPECT_NE(ui.log.back().find(c.logged), std::string::npos) << ui.log.back();
        }
    }

    // A text too long for the file: "Error saving file", and the file as it was.
    ui.messages.clear();
    rig.ClickLine(3);
    rig.TextBox()->setPlainText(QString(70000, QLatin1Char('x')));
    Click(w, "Command14_0");
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Error saving file"}));
    EXPECT_EQ(dir.Read("kept.videodemo"), kept);
    // Save as into a folder that is not there: the name stays the old one.
    ui.fileAnswers = {dir / "nowhere/new"};
    rig.TextBox()->setPlainText(QStringLiteral("short"));
    Click(w, "Command14_2");
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Error saving file", "Error saving file"}));
    EXPECT_EQ(rig.Caption(), "Editor - " + (dir / "kept.videodemo"));
    EXPECT_FALSE(fs::Exists(dir / "nowhere"));
}

TEST(LumetraEditorWindow, ClosingWritesLruTxtWhereThePathsFileSays) {
    struct Case {
        const char* name;
        std::string pathsFile;
        std::string lru;  // inside the test's folder
    };
    const Case cases[] = {{"no paths file", "", "prog/lru.txt"},
                          {"a config folder", "config = {AppEXE}\\..\\cfg\n", "cfg/lru.txt"}};
    for (const Case& c : cases) {
        TempDir dir;
        ProgramFolderIn prog(dir, c.pathsFile);
        RecordingUi ui;
        EditorRig rig;
        rig.editor->close();  // no file: one empty line
        EXPECT_EQ(dir.Read(c.lru), "\r\n") << c.name;
        EXPECT_EQ(rig.userCloses, 1);
        rig.editor->LoadLRUFile();  // opens nothing
        EXPECT_EQ(rig.Caption(), "Editor");

        rig.editor->show();
        ui.fileAnswers = {dir / "my lesson"};
        Click(rig.editor.get(), "Command14_2");
        rig.editor->close();
        EXPECT_EQ(dir.Read(c.lru), dir / "my lesson.videodemo\r\n") << c.name;
        EXPECT_EQ(ReadLruFile(), dir / "my lesson.videodemo");

        EditorRig next;
        next.editor->LoadLRUFile();
        EXPECT_EQ(next.Caption(), "Editor - " + (dir / "my lesson.videodemo")) << c.name;
        EXPECT_EQ(next.Lines(), rig.Lines());
        EXPECT_EQ(next.player->windowTitle(), "Lumetra");  // the player's caption stays
        EXPECT_EQ(next.player->Player(), nullptr);
        EXPECT_TRUE(ui.messages.empty());
    }
    // Only the first line counts; a file that cannot be written is logged and
    // the close completes.
    TempDir dir;
    ProgramFolderIn prog(dir, "config = {AppEXE}\\cfg\n");
    dir.Write("prog/cfg/lru.txt", "/no/such.videodemo\r\n" + (dir / "other") + "\r\n");
    EXPECT_EQ(ReadLruFile(), "/no/such.videodemo");
    RecordingUi ui;
    EditorRig rig;
    rig.editor->LoadLRUFile();
    EXPECT_EQ(rig.Caption(), "Editor");
    std::error_code ec;
    std::filesystem::remove(dir / "prog/cfg/lru.txt", ec);
    fs::CreateFolders(dir / "prog/cfg/lru.txt/inside");  // lru.txt is a folder now
    std::filesystem::remove(dir / "prog/cfg/lru.txt/inside", ec);
    rig.editor->close();
    EXPECT_EQ(rig.userCloses, 1);
    ASSERT_FALSE(ui.log.empty());
    EXPECT_NE(ui.log.back().find("cannot write"), std::string::npos);
    EXPECT_TRUE(ui.messages.empty());
}

// The script dialogs open, the first time, in the user's documents folder and
// never in the folder the program was started from; in the next run, until a
// script is chosen, they open where the last script was, in the editor and in
// the player alone; the video's dialog opens beside the video named.
TEST(LumetraEditorWindow, TheScriptDialogsOpenWhereTheLastScriptWasAlsoInTheNextRun) {
    TempDir dir;
    ScopedEnv home("HOME", dir / "home");
    ScopedEnv config("XDG_CONFIG_HOME", dir / "cfg");
    ProgramFolderIn prog(dir);
    fs::CreateFolders(dir / "work");
    fs::CreateFolders(dir / "clips");
    ui::ResetCommonDialogs();
    RecordingUi ui;
    const auto lastFolder = [&] { return ui.fileDialogs.empty() ? std::string() : ui.fileDialogs.back().folder; };
    {
        auto viewer = ViewerMain("-edit");
        ASSERT_NE(viewer, nullptr);
        ui.fileAnswers = {dir / "work/lesson"};
        Click(viewer->editor.get(), "Command14_2");  // Save as
        EXPECT_EQ(lastFolder(), dir / "home/Documents");
        EXPECT_EQ(viewer->editor->CurrentFile(), dir / "work/lesson.videodemo");
        viewer->editor->close();
    }
    // The next runs: the dialogs' memory of the run is gone, lru.txt is there.
    ui::ResetCommonDialogs();
    {
        auto viewer = ViewerMain("-edit");
        ASSERT_NE(viewer, nullptr);
        Click(viewer->editor.get(), "Command14_1");  // Open, cancelled
        EXPECT_EQ(lastFolder(), dir / "work");
        Click(viewer->editor.get(), "Command14_3");  // New: the same folder all the same
        Click(viewer->editor.get(), "Command14_2");
        EXPECT_EQ(lastFolder(), dir / "work");
        Child<QLineEdit>(viewer->editor.get(), "Text5")->setText(QString::fromStdString(dir / "clips/a.wmv"));
        Click(viewer->editor.get(), "Command12");
        EXPECT_EQ(lastFolder(), dir / "clips");
    }
    ui::ResetCommonDialogs();
    {
        auto viewer = ViewerMain("");
        ASSERT_NE(viewer, nullptr);
        Click(viewer->player.get(), "button_Open");
        EXPECT_EQ(lastFolder(), dir / "work");
    }
    EXPECT_EQ(ui.fileDialogs.size(), 5u);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(LumetraEditorWindow, TheVideoAreaLoadsSeeksAndPlaysTheVideoAlone) {
    RecordingUi ui;
    EditorRig rig;
    QWidget* w = rig.editor.get();
    auto* slider = Child<QScrollBar>(w, "HScroll2");
    auto* length = Child<QLabel>(w, "Label6");
    // "..." cancelled empties the path box.
    rig.Box("Text5")->setText("/videos/old.wmv");
    Click(w, "Command12");
    EXPECT_EQ(rig.Box("Text5")->text(), "");
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].filters[0].first, "Windows media video (*.wmv)");
    // A video that is not there, with the filter's extension or without: the
    // message names the file chosen, and the path box is emptied.
    ui.fileAnswers = {"/videos/nothere.mp4"};
    rig.Box("Text5")->setText("/videos/old.wmv");
    Click(w, "Command12");
    EXPECT_EQ(rig.Box("Text5")->text(), "");
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Can't open file: /videos/nothere.mp4"}));
    ui.messages.clear();

    // A video that cannot be opened: its message, and the length set all the same.
    rig.movie.openSucceeds = false;
    std::string captionWhileLoading;
    ui.onProcessEvents = [&] { captionWhileLoading = rig.Caption(); };
    rig.Box("Text5")->setText("/videos/broken.mp4");
    Click(w, "LoadVideoButton");
    EXPECT_EQ(captionWhileLoading, "Loading video...");
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Error loading video"}));
    EXPECT_EQ(length->text(), "00:00.0");
    EXPECT_EQ(slider->maximum(), 0);
    EXPECT_EQ(rig.Caption(), "Editor");

    rig.movie.openSucceeds = true;
    rig.Box("Text5")->setText("/videos/lesson.mp4");
    Click(w, "LoadVideoButton");
    EXPECT_EQ(rig.movie.openedPath, "/videos/lesson.mp4");
    EXPECT_EQ(length->text(), "00:30.0");
    EXPECT_EQ(slider->maximum(), 30);
    // Paused, a click on the slider's track moves the video a large step.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 30, slider->height() / 2));
    EXPECT_EQ(slider->value(), 10);
    EXPECT_DOUBLE_EQ(rig.movie.GetMediaPosition(), 10);
    TimerClock::Advance(10);
    EXPECT_EQ(Child<QLabel>(w, "Label8")->text(), "00:10.0");
    Click(w, "Command9");  // the time box takes the video position
    EXPECT_EQ(rig.Box("Text3")->text(), "00:10.0");

    // Playing, the slider follows every second and moving it does nothing.
    rig.state.VideoPos->Media_SetTimePos(10.5);
    Click(w, "Command16");
    EXPECT_TRUE(rig.movie.MediaPlaying());
    TimerClock::Advance(2000);
    EXPECT_EQ(slider->value(), 12);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 30, slider->height() / 2));
    EXPECT_NEAR(rig.movie.GetMediaPosition(), 12.5, 0.01);
    Click(w, "Command16");
    EXPECT_FALSE(rig.movie.MediaPlaying());
    EXPECT_TRUE(rig.state.VideoPos->IsPaused());  // the script player was never asked

    // The player window's Play switches both position timers on, its pause off.
    Click(w, "Command14_3");  // a script without pauses
    rig.player->button_UpdateVideo_Click();
    rig.player->Player()->JumpToPos(0.5);
    Click(rig.player.get(), "button_Play");
    TimerClock::Advance(1000);
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(Child<QLabel>(w, "Label8")->text(), "00:01.5");
    Click(rig.player.get(), "button_Play");
    TimerClock::Advance(20);
    rig.state.VideoPos->Media_SetTimePos(7.3);  // the labels no longer follow
    TimerClock::Advance(2000);
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(Child<QLabel>(w, "Label8")->text(), "00:01.5");
}

TEST(LumetraEditorWindow, UndoAndOpenWhileTheScriptPlays) {
    TempDir dir;
    ProgramFolderIn prog(dir);
    RecordingUi ui;
    EditorRig rig(40);
    // Every slot of the new script used; one more event by the button grows the array.
    rig.Use([](ScriptModel& s) {
        for (int i = 0; i < kNewScriptSlots; ++i) Add(s, TextEvent, i, 0.5, "line " + std::to_string(i));
    });
    rig.ClickLine(kNewScriptSlots - 1);
    Click(rig.editor.get(), "Command2_0");
    ASSERT_EQ(rig.state.Script.Events.size(), static_cast<std::size_t>(kNewScriptSlots + SlotGrowth));
    const std::int32_t added = rig.List()->item(kNewScriptSlots)->data(Qt::UserRole).toInt();
    EXPECT_EQ(Ev(rig.state.Script, added).Time, kNewScriptSlots - 1 + 5);
    auto* caption = Child<QPlainTextEdit>(rig.player.get(), "Text2");
    rig.Box("Text5")->setText("/videos/forty.mp4");
    Click(rig.editor.get(), "LoadVideoButton");

    rig.player->button_UpdateVideo_Click();
    rig.player->Player()->JumpToPos(33);
    Click(rig.player.get(), "button_Play");
    TimerClock::Advance(100);
    ASSERT_EQ(rig.player->Player()->NextEventIndex(), kNewScriptSlots);  // the added event's slot
    Click(rig.editor.get(), "Command11_0");  // the array shrinks under the run
    EXPECT_EQ(rig.state.Script.Events.size(), static_cast<std::size_t>(kNewScriptSlots));
    TimerClock::Advance(4000);
    EXPECT_TRUE(rig.player->Player()->IsRunning());
    EXPECT_NE(caption->toPlainText(), "Text");  // the event undone never fires

    // Open stops the running playback before the script is replaced.
    ScriptModel other;
    other.Reset(StartSlots);
    Add(other, TextEvent, 2, 1, "other");
    ASSERT_TRUE(SaveVideoDemo(dir / "other.videodemo", other, false, ""));
    PlayerClass* running = rig.player->Player();
    ui.fileAnswers = {dir / "other.videodemo"};
    Click(rig.editor.get(), "Command14_1");
    EXPECT_NE(rig.player->Player(), running);
    EXPECT_FALSE(rig.player->Player()->IsRunning());
    const double at = rig.state.VideoPos->GetCurTimePos();
    TimerClock::Advance(1000);
    EXPECT_DOUBLE_EQ(rig.state.VideoPos->GetCurTimePos(), at);
    EXPECT_EQ(rig.Lines(), (std::vector<std::string>{"<00:02.0>Text [1]: other"}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST(LumetraEditorWindow, TheEditingModePlacesThreeWindowsAndReopensTheLastScript) {
    TempDir dir;
    ProgramFolderIn prog(dir);
    RecordingUi ui;
    {
        ScriptModel s;
        s.Reset(StartSlots);
        Add(s, TextEvent, 1, 2, "from lru");
        ASSERT_TRUE(SaveVideoDemo(dir / "last.videodemo", s, false, ""));
        Add(s, TextEvent, 4, 2, "opened");
        ASSERT_TRUE(SaveVideoDemo(dir / "second.videodemo", s, false, ""));
    }
    dir.Write("prog/lru.txt", dir / "last.videodemo\r\n");
    auto viewer = ViewerMain(" -EDIT ");
    ASSERT_NE(viewer, nullptr);
    const QRect player = viewer->player->frameGeometry();
    const QRect editor = viewer->editor->frameGeometry();
    EXPECT_EQ(player.topLeft(), QPoint(10, 30));
    EXPECT_TRUE(viewer->editor->isVisible());
    EXPECT_EQ(editor.topLeft(), QPoint(player.right() + 1 + 10, 30));
    EXPECT_EQ(viewer->debug->frameGeometry().topLeft(), QPoint(editor.left(), editor.bottom() + 1 + 4));
    EXPECT_EQ(viewer->editor->windowTitle().toStdString(), "Editor - " + (dir / "last.videodemo"));
    EXPECT_EQ(viewer->editor->CurrentFile(), dir / "last.videodemo");
    EXPECT_EQ(viewer->player->windowTitle(), "Lumetra");
    EXPECT_TRUE(viewer->player->SwitchEditorTimers);  // the player reaches the editor's timers

    // The player's Open goes through the editor while it is shown.
    ui.fileAnswers = {dir / "second.videodemo"};
    Click(viewer->player.get(), "button_Open");
    EXPECT_EQ(viewer->editor->CurrentFile(), dir / "second.videodemo");
    EXPECT_EQ(viewer->player->windowTitle().toStdString(), "Lumetra [" + (dir / "second") + "]");
    auto* list = Child<QListWidget>(viewer->editor.get(), "List1");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "<00:04.0>Text [2]: opened");
    EXPECT_TRUE(ui.messages.empty());
}

TEST(LumetraEditorWindow, PictureOfTheEditor) {
    RecordingUi ui;
    EditorRig rig;
    rig.ClickLine(2);
    Click(rig.editor.get(), "Command2_0");
    Click(rig.editor.get(), "Command2_5");
    rig.ClickLine(3);
    rig.Type(rig.TextBox(), "Welcome to Melvora");
    rig.ClickLine(0, Qt::ControlModifier);
    const QString folder = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(folder);
    const QImage picture = rig.editor->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(492, 490));
    EXPECT_TRUE(picture.save(folder + "/frmEdit.png"));
}

}  // namespace
}  // namespace mvr::test::lumed
