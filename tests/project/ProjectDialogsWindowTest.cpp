// The File menu's project dialogs offscreen: properties, a new project from a
// template, the template save, and the whole-song pitch and speed changes,
// driven with clicks and keys.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "ProjectTestSupport.h"
#include "model/UndoModule.h"
#include "project/ProjectDialogs.h"
#include "project/SaveProject.h"
#include "ui/project/frmNewFile.h"
#include "ui/project/frmProperties.h"
#include "ui/project/frmSaveAsTemplate.h"
#include "ui/project/frmSetPitch.h"
#include "ui/project/frmSetSpeed.h"
#include "support/WindowControls.h"

namespace mvr::test {
namespace {

// Whether the dialog has closed (it is deleted later, once events run).
bool Closed(const QPointer<QWidget>& dialog) {
    // Deferred deletions are sent by hand, as no event loop runs between the test's steps. A
    // dialog deleted by this leaves the QPointer null, and one that is only hidden counts as
    // closed too.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dialog.isNull() || !dialog->isVisible();
}

// Each test sets the project globals, opens a dialog, drives its controls by name and then checks
// the globals, the test folder and the logs in ui and views. Dialogs are mostly held in a
// QPointer, because closing one may delete it.
class ProjectDialogsWindowTest : public ProjectTest {
protected:
    template <typename Dialog>
    Dialog* Open() {
        // The dialog has no parent, and showing it modeless returns at once, so the test can drive
        // it while it is open.
        auto* d = new Dialog(nullptr);
        d->ShowModeless();
        return d;
    }
    std::string Templates() const { return dir / "templates"; }
    // A template file: one MIDI channel, its own title, author and comment.
    void MakeTemplate(const std::string& name) {
        // The output index 2 and the author "Ann" are what later tests look for to tell that the
        // template was loaded.
        AddMidiChannel("Strings", 2);
        ProjectInfo = ProjectInfoRecord{"Band", "Ann", "four parts"};
        // A failed assertion here ends only this helper, not the test that called it.
        ASSERT_TRUE(SaveProjectCopy_To_File(dir / ("templates/" + name)));
        // The template's channel and texts leave the open project again, so a test must set its
        // own ProjectInfo after this call, not before.
        NewProject();
        ui.messages.clear();
    }
};

TEST_F(ProjectDialogsWindowTest, PropertiesMarkTheProjectChangedOnlyForARealChange) {
    ProjectInfo = ProjectInfoRecord{"Song", "Me", "first"};
    // Cleared before the dialog opens, so that only the dialog can set it.
    ProjectChanged = false;
    QPointer<QWidget> d = Open<frmProperties>();
    EXPECT_EQ(d->windowTitle(), "Properties");
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    QLineEdit* title = Child<QLineEdit>(d, "Text1");
    EXPECT_EQ(title->text(), "Song");
    EXPECT_EQ(Child<QPlainTextEdit>(d, "Text3")->toPlainText(), "first");
    // Changed and changed back: not a change.
    QTest::keyClicks(title, "!!");
    QTest::keyClick(title, Qt::Key_Backspace);
    QTest::keyClick(title, Qt::Key_Backspace);
    Click(d, "Command1");
    EXPECT_TRUE(Closed(d));
    EXPECT_FALSE(ProjectChanged);
    EXPECT_TRUE(views.Has("frame.Enable_And_SetFocus()"));
    // The title was put straight into ProjectInfo, so this caption shows that confirming refreshes
    // the main window even when nothing was changed.
    EXPECT_TRUE(views.Has("frame.SetCaption(Melvora - Song [])"));

    // Only the letter case: a change.
    d = Open<frmProperties>();
    Child<QLineEdit>(d, "Text1")->setText("song");
    Click(d, "Command1");
    // The flag was still false after the first dialog, so it is this second one that set it.
    EXPECT_TRUE(ProjectChanged);
    EXPECT_EQ(ProjectInfo.Title, "song");
}

TEST_F(ProjectDialogsWindowTest, EnterInTheCommentConfirmsAndEscCancels) {
    ProjectInfo = ProjectInfoRecord{"Song", "Me", "first"};
    QPointer<QWidget> d = Open<frmProperties>();
    QPlainTextEdit* comment = Child<QPlainTextEdit>(d, "Text3");
    // A new text field has its cursor at the start; without this move the typed text would give "
    // linefirst".
    comment->moveCursor(QTextCursor::End);
    QTest::keyClicks(comment, " line");
    // Return closes the dialog and adds no line break, which is why the comment below is exactly
    // "first line".
    QTest::keyClick(comment, Qt::Key_Return);
    EXPECT_TRUE(Closed(d));
    EXPECT_EQ(ProjectInfo.Comment, "first line");
    EXPECT_TRUE(ProjectChanged);

    // The first half left the flag set; it has to be false again for the cancel to prove anything.
    ProjectChanged = false;
    d = Open<frmProperties>();
    Child<QLineEdit>(d, "Text2")->setText("Someone else");
    QTest::keyClick(Child<QLineEdit>(d, "Text2"), Qt::Key_Escape);
    EXPECT_TRUE(Closed(d));
    EXPECT_EQ(ProjectInfo.Author, "Me");
    EXPECT_FALSE(ProjectChanged);
}

TEST_F(ProjectDialogsWindowTest, ANewProjectFromATemplateKeepsOnlyItsAuthor) {
    MakeTemplate("b.mvr");
    // The content is no project, yet the file is listed: the list goes by name alone. The
    // upper-case extension counts as well, while notes.txt is left out, which makes two rows.
    dir.Write("templates/A.MVR", "not read");
    dir.Write("templates/notes.txt", "");
    // Every field differs from the template's "Band", "Ann" and "four parts", so the checks at the
    // end can tell where each value came from.
    ProjectInfo = ProjectInfoRecord{"Mine", "Me", "my comment"};
    ProjectPath = dir / "songs/mine.mvr";

    QPointer<QWidget> d = Open<frmNewFile>();
    EXPECT_EQ(d->windowTitle(), "Create New file...");
    QListWidget* list = Child<QListWidget>(d, "File1");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "A.MVR");
    EXPECT_EQ(list->item(1)->text(), "b.mvr");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(Child<QRadioButton>(d, "Option1_1")->isChecked());

    // "Use template" is on already, so the other option is picked first; otherwise the click on
    // the file would have nothing to switch.
    Click(d, "Option1_0");
    // Item rectangles are in the viewport's coordinates, so the click is sent to the viewport and
    // not to the list itself.
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_TRUE(Child<QRadioButton>(d, "Option1_1")->isChecked());  // a click on a file picks "Use template"
    Click(d, "Command1");
    EXPECT_TRUE(Closed(d));
    EXPECT_EQ(CountChannels(), 1);
    EXPECT_EQ(Rec(0).OutputIndex, 2);
    EXPECT_EQ(ProjectInfo.Title, "Untitled");
    EXPECT_EQ(ProjectInfo.Author, "Ann");
    EXPECT_EQ(ProjectInfo.Comment, "");
    // The path is neither the old project's nor the template's.
    EXPECT_EQ(ProjectPath, "");
    EXPECT_TRUE(views.Has("frame.SetCaption(Melvora - Untitled [])"));
}

TEST_F(ProjectDialogsWindowTest, AnEmptyNewProjectKeepsAuthorAndCommentAndATemplateMustBeChosen) {
    MakeTemplate("b.mvr");
    // This one channel shows both outcomes: it is still there after the refused confirmation, and
    // gone after the empty new project.
    AddMidiChannel("Piano", 0);
    ProjectInfo = ProjectInfoRecord{"Mine", "Me", "my comment"};
    QPointer<QWidget> d = Open<frmNewFile>();
    // This drops the selection but leaves the current row as it was, so the dialog has to go by
    // the selection to notice that no template is chosen.
    Child<QListWidget>(d, "File1")->clearSelection();
    Click(d, "Command1");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kSelectTemplateMessage});
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_FALSE(Closed(d));
    EXPECT_EQ(CountChannels(), 1);

    // The refusal left the same dialog open, so the test goes on with it. No template is needed
    // for this option.
    Click(d, "Option1_0");
    Click(d, "Command1");
    EXPECT_TRUE(Closed(d));
    EXPECT_EQ(CountChannels(), 0);
    EXPECT_EQ(ProjectInfo.Title, "Untitled");
    EXPECT_EQ(ProjectInfo.Author, "Me");
    EXPECT_EQ(ProjectInfo.Comment, "my comment");
}

TEST_F(ProjectDialogsWindowTest, ADoubleClickOnATemplateConfirmsEitherDialog) {
    // A single click comes first, as in a real double click, so the row is already selected when
    // the double click arrives. The row must exist, since its item is used unchecked.
    const auto doubleClick = [](QListWidget* list, int row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    MakeTemplate("b.mvr");
    ProjectInfo = ProjectInfoRecord{"Mine", "Me", "my comment"};
    QPointer<QWidget> d = Open<frmNewFile>();
    // With this option still on, confirming would give no channels and the author "Me"; one
    // channel and "Ann" show that the double click also switched to the template.
    Click(d, "Option1_0");
    doubleClick(Child<QListWidget>(d, "File1"), 0);
    EXPECT_TRUE(Closed(d));
    EXPECT_EQ(CountChannels(), 1);
    EXPECT_EQ(ProjectInfo.Author, "Ann");
    EXPECT_EQ(ProjectInfo.Title, "Untitled");

    // In "Save as Template" it takes the file's name and saves over it after the question.
    const std::string before = dir.Read("templates/b.mvr");
    // The project now has one channel more than the template it came from, so the bytes saved over
    // the file must differ from those read before.
    AddMidiChannel("Lead", 1);
    ui.answers = {ui::Answer::Yes};
    d = Open<frmSaveAsTemplate>();
    doubleClick(Child<QListWidget>(d, "File1"), 0);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Overwrite file ? \r\nb"});
    EXPECT_TRUE(Closed(d));
    EXPECT_NE(dir.Read("templates/b.mvr"), before);
}

TEST_F(ProjectDialogsWindowTest, AMissingTemplatesFolderIsCreatedOnlyWhenTheUserSaysSo) {
    std::filesystem::remove_all(Templates());
    // The answer is queued before the dialog opens, because the question is asked while it opens.
    ui.answers = {ui::Answer::No};
    QPointer<QWidget> d = Open<frmNewFile>();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Can't find the directory: \r\n" + Templates() +
                                                   "\r\n\r\nDo you want to create the directory ?"});
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
    // After a "No" the dialog still opens, with an empty list and the option that needs no
    // template.
    EXPECT_EQ(Child<QListWidget>(d, "File1")->count(), 0);
    EXPECT_FALSE(std::filesystem::exists(Templates()));
    EXPECT_TRUE(Child<QRadioButton>(d, "Option1_0")->isChecked());
    Click(d, "Command2");
    EXPECT_TRUE(Closed(d));

    ui.answers = {ui::Answer::Yes};
    d = Open<frmSaveAsTemplate>();
    // The folder is there before any button is pressed, so cancelling afterwards does not take it
    // back.
    EXPECT_TRUE(std::filesystem::is_directory(Templates()));
    Click(d, "Command2");
}

TEST_F(ProjectDialogsWindowTest, SaveAsTemplateTrimsTheNameAndLeavesTheProjectAlone) {
    AddMidiChannel("Lead", 1);
    // A path and a set changed flag, so that the checks below would notice if saving the template
    // touched either.
    ProjectPath = dir / "songs/lead.mvr";
    ProjectChanged = true;
    QPointer<QWidget> d = Open<frmSaveAsTemplate>();
    EXPECT_EQ(d->windowTitle(), "Save as Template");
    QLineEdit* name = Child<QLineEdit>(d, "Text1");
    // Both come down to an empty name: the blanks are trimmed away, and ".mvr" has nothing before
    // its extension.
    for (const char* refused : {"   ", ".mvr"}) {
        // Texts() is compared as a whole list, so the message of the round before must go first.
        ui.messages.clear();
        name->setText(refused);
        Click(d, "Command1");
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{kTypeTemplateNameMessage}) << refused;
        EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
        EXPECT_FALSE(Closed(d));
    }
    // The outer blanks are trimmed, the typed extension is dropped whatever its case, and the
    // usual one is added: "  Lead sheet.MVR " becomes "Lead sheet.mvr".
    name->setText("  Lead sheet.MVR ");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(Closed(d));
    EXPECT_TRUE(std::filesystem::exists(dir / "templates/Lead sheet.mvr"));
    EXPECT_EQ(ProjectPath, dir / "songs/lead.mvr");
    EXPECT_TRUE(ProjectChanged);
    EXPECT_TRUE(views.Has("frame.Enable_And_SetFocus()"));
}

TEST_F(ProjectDialogsWindowTest, SaveAsTemplateOfAProjectWithAudioKeepsItsIDAndClips) {
    AddAudioChannel("Voice");
    // The files below carry this ID in their names, which makes them the open project's
    // recordings.
    ProjectID = 5;
    dir.Write("audio/5.idp", "songs/voice.mvr\r\n");
    dir.Write("audio/5-1.wav", "clip one");
    dir.Write("audio/5-1.snp", "overview");
    ProjectPath = dir / "songs/voice.mvr";
    ProjectChanged = false;
    QPointer<QWidget> d = Open<frmSaveAsTemplate>();
    Child<QLineEdit>(d, "Text1")->setText("Vocal");
    Click(d, "Command1");
    EXPECT_TRUE(Closed(d));
    ASSERT_TRUE(std::filesystem::exists(dir / "templates/Vocal.mvr"));
    // The open project is as it was: its ID, its clips, its path, unchanged.
    EXPECT_EQ(ProjectID, 5);
    EXPECT_EQ(dir.Read("audio/5-1.wav"), "clip one");
    EXPECT_EQ(dir.Read("audio/5-1.snp"), "overview");
    EXPECT_EQ(ProjectPath, dir / "songs/voice.mvr");
    EXPECT_FALSE(ProjectChanged);
    // The template has an ID and clips of its own.
    EXPECT_EQ(dir.Read("audio/1-1.wav"), "clip one");
    // Only the project part of a clip's name changes: 5-1.wav is copied to 1-1.wav, and the new ID
    // 1 gets its own .idp file.
    EXPECT_TRUE(std::filesystem::exists(dir / "audio/1.idp"));
}

TEST_F(ProjectDialogsWindowTest, AnExistingTemplateIsOverwrittenOnlyAfterTheQuestion) {
    AddMidiChannel("Lead", 1);
    dir.Write("templates/what .mvr", "old");
    QPointer<QWidget> d = Open<frmSaveAsTemplate>();
    QListWidget* list = Child<QListWidget>(d, "File1");
    ASSERT_EQ(list->count(), 1);
    // One click only puts the file's name in the text field, extension included, and saves
    // nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(Child<QLineEdit>(d, "Text1")->text(), "what .mvr");

    // A question mark becomes a blank in the file name, so "what?" leads to the existing "what
    // .mvr". The question to the user still shows the name as typed.
    Child<QLineEdit>(d, "Text1")->setText("what?");
    ui.answers = {ui::Answer::No};
    Click(d, "Command1");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Overwrite file ? \r\nwhat?"});
    EXPECT_EQ(ui.messages[0].title, "Confirm");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Question);
    EXPECT_FALSE(Closed(d));
    EXPECT_EQ(dir.Read("templates/what .mvr"), "old");
    // The "No" kept the dialog open and the file untouched; confirming again asks again, so a
    // second answer is needed.
    ui.answers = {ui::Answer::Yes};
    Click(d, "Command1");
    EXPECT_TRUE(Closed(d));
    EXPECT_NE(dir.Read("templates/what .mvr"), "old");
}

TEST_F(ProjectDialogsWindowTest, PitchShowsItsValueAndChangesTheSongOnlyWhenNotZero) {
    const std::int32_t slot = AddMidiChannel("Piano", 0);
    NoteData n;
    n.Note = 60;
    n.Velocity = 100;
    n.Length = 1.0;
    Events(slot).AddNewEvent(EventType_Note, 4.0, &n, false);
    const auto firstNote = [&] {
        std::int32_t note = -1;
        Events(slot).ForEachEventInOrder([&](std::int32_t, double, std::int32_t, std::int32_t, const EventData& d) {
            // Two null checks: get_if gives null for other kinds of event, and the note pointer
            // held inside can be null itself. If no note is found the result stays -1.
            if (const auto* const* p = std::get_if<const NoteData*>(&d); p && *p) note = (*p)->Note;
            return false;
        });
        return note;
    };

    QPointer<QWidget> d = Open<frmSetPitch>();
    EXPECT_EQ(d->windowTitle(), "Change Pitch");
    QScrollBar* bar = Child<QScrollBar>(d, "HScroll1");
    QLabel* value = Child<QLabel>(d, "Label2");
    EXPECT_EQ(value->text(), "0");
    // The bar runs from 1 to 25 with 13 in the middle, and the shift is its value less 13: 1 gives
    // -12 and 25 gives +12.
    bar->setValue(1);
    EXPECT_EQ(value->text(), "-12");
    bar->setValue(25);
    EXPECT_EQ(value->text(), "+12");
    bar->setValue(13);
    EXPECT_EQ(value->text(), "0");
    Click(d, "Command1");
    EXPECT_TRUE(Closed(d));
    // -1 stands for an empty undo list, so a shift of zero leaves no step behind.
    EXPECT_EQ(UndoModule::UndoCount(), -1);
    EXPECT_EQ(firstNote(), 60);

    d = Open<frmSetPitch>();
    // The earlier bar belonged to the closed dialog, so it has to be looked up again in the new
    // one.
    bar = Child<QScrollBar>(d, "HScroll1");
    // Each key press moves the bar by one, from 13 to 15, which is a shift of +2 and later turns
    // note 60 into 62.
    QTest::keyClick(bar, Qt::Key_Right);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(Child<QLabel>(d, "Label2")->text(), "+2");
    QTest::keyClick(bar, Qt::Key_Return);  // no key of its own sets it
    EXPECT_FALSE(Closed(d));
    EXPECT_EQ(firstNote(), 60);
    Click(d, "Command1");
    EXPECT_EQ(firstNote(), 62);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change pitch");
    UndoModule::Undo();
    EXPECT_EQ(firstNote(), 60);
}

TEST_F(ProjectDialogsWindowTest, SpeedShowsTheNewLengthAndScalesTheSong) {
    QPointer<QWidget> d = Open<frmSetSpeed>();
    EXPECT_EQ(d->windowTitle(), "Change Speed");
    EXPECT_EQ(Child<QLabel>(d, "Label2")->text(), "100%");
    // The text for a song with no events.
    EXPECT_EQ(Child<QLabel>(d, "Label4")->text(), "1:1.0 (bars:beats)    0: 0: 0 (mm:ss)");
    Click(d, "Command1");  // 100 %: nothing changes
    EXPECT_TRUE(Closed(d));
    EXPECT_EQ(UndoModule::UndoCount(), -1);

    const std::int32_t slot = AddMidiChannel("Piano", 0);
    NoteData n;
    n.Note = 60;
    n.Velocity = 100;
    n.Length = 1.0;
    Events(slot).AddNewEvent(EventType_Note, 10.0, &n, false);
    // Brings SongLength up to date with the note just added, before the dialog opens and shows a
    // length worked out from it.
    SendMsg(Msg_UpdateSongLength);
    // Kept as its own type because the test reads LengthFactor. The pointer must not be used once
    // Command1 has closed the dialog.
    auto* speed = Open<frmSetSpeed>();
    QScrollBar* bar = Child<QScrollBar>(speed, "HScroll1");
    // The percentage shown is the bar's value plus 50, so 150 gives 200%, and the song takes half
    // its length.
    bar->setValue(150);
    EXPECT_EQ(Child<QLabel>(speed, "Label2")->text(), "200%");
    EXPECT_DOUBLE_EQ(speed->LengthFactor, 0.5);
    bar->setValue(30);
    EXPECT_EQ(Child<QLabel>(speed, "Label2")->text(), "80%");
    // Here the factor is not the plain inverse of the percentage: 80% gives 1.4, where 100/80
    // would be 1.25.
    EXPECT_DOUBLE_EQ(speed->LengthFactor, 1.4);
    const std::string expected = SpeedLengthText(SongLength, 1.4);
    EXPECT_EQ(Child<QLabel>(speed, "Label4")->text().toStdString(), expected);
    Click(speed, "Command1");
    double start = -1;
    Events(slot).ForEachEventInOrder([&](std::int32_t, double s, std::int32_t, std::int32_t, const EventData&) {
        start = s;
        return false;
    });
    // The note's start is multiplied by the factor: 10.0 times 1.4 is 14.0. A small tolerance is
    // allowed, as 1.4 has no exact binary form. A start of -1 would mean that no event was
    // visited.
    EXPECT_NEAR(start, 14.0, 1e-5);
    EXPECT_EQ(UndoModule::UndoCaptionText(), "Undo change speed");
}

}  // namespace
}  // namespace mvr::test

// Pictures of the dialogs, written to the build folder (build/window-pictures/)
// for a person to look at. Not committed.
namespace mvr::test {
namespace {

TEST_F(ProjectDialogsWindowTest, PicturesOfTheDialogs) {
    const QString folder = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(folder);
    // Two templates, so that the file lists in the pictures are not empty. The project texts are
    // set after them, since MakeTemplate ends with a new project.
    MakeTemplate("Band.mvr");
    MakeTemplate("Piano trio.mvr");
    ProjectInfo = ProjectInfoRecord{"My song", "Me", "A first try\nwith two lines"};
    // All five dialogs are opened here, before the first picture is taken, so they are on show
    // together.
    const std::pair<const char*, QWidget*> shots[] = {{"frmProperties", Open<frmProperties>()},
                                                      {"frmNewFile", Open<frmNewFile>()},
                                                      {"frmSaveAsTemplate", Open<frmSaveAsTemplate>()},
                                                      {"frmSetPitch", Open<frmSetPitch>()},
                                                      {"frmSetSpeed", Open<frmSetSpeed>()}};
    for (const auto& [name, w] : shots) {
        // grab() draws the widget into a picture by itself, so the other open dialogs do not cover
        // it.
        const QImage picture = w->grab().toImage();
        ASSERT_FALSE(picture.isNull()) << name;
        EXPECT_TRUE(picture.save(folder + "/" + name + ".png")) << name;
        w->close();
    }
}

}  // namespace
}  // namespace mvr::test
