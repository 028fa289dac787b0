// The pattern editor window driven with real clicks offscreen: where its
// controls sit, New and Save from the toolbar, the row sounds and the picker,
// the tempo buttons, the align options, the preview on a clock the test drives
// with Stop and closing, the window opened as the drums part box opens it, and
// its picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <tuple>
#include <vector>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "model/ViewInterfaces.h"
#include "musiccreator/drums/DrumEditorFiles.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "output/GCM_Midi.h"
#include "platform/files/PathUtil.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/TextFits.h"
#include "support/WindowControls.h"
#include "DrumWindowHost.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"
#include "ui/musiccreator/drums/DrumsEdCtrl.h"
#include "ui/musiccreator/drums/frmDrumsPatEd.h"
#include "ui/musiccreator/drums/frmDrumsSoundSelection.h"
#include "ui/program/WindowRoutines.h"

namespace mvr::test::drum_editor_window {
namespace {

using Note = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

class DrumEditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedNames = DrumNames;
        for (std::size_t i = 0; i < DrumNames.size(); ++i)
            DrumNames[i] = std::to_string(i + 27) + ":Drum " + std::to_string(i + 27);
        DrumNames[35 - 27] = "35:Acoustic Bass Drum";
        ResetGCMMidi();
        Init_CymbalNotes();
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(
            dir.Write("paths.cfg", "temp = " + (dir / "temp") + "\npatterns = " + (dir / "patterns") + "\n"), true));
        ASSERT_TRUE(fs::CreateFolders(dir / "temp"));
        ResetDrumEditorCounter();
        host.Show(QRect(100, 100, 700, 500));
    }
    void TearDown() override {
        host.Close();
        AppPaths().Clear();
        ResetDrumEditorCounter();
        DrumNames = savedNames;
        ResetGCMMidi();
    }

    // A window on the test's clock and note recorder, shown over the main window.
    frmDrumsPatEd* Open() {
        auto* w = new frmDrumsPatEd(
            &mainWindow, [this] { return now; },
            [this](std::int32_t o, std::int32_t n, std::int32_t v) { sent.emplace_back(o, n, v); });
        w->setAttribute(Qt::WA_DeleteOnClose);
        ShowCentredOver(w, &mainWindow);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

    // Saves a pattern of two hits (group 0 on an acoustic bass drum, group 1)
    // with these group titles under Name.
    void WritePattern(const std::string& Name, const std::array<std::string, kDrumOptionalGroups>& Titles) {
        DrumPattern p;
        p.RowNotes = {35, 38, 42, 46, 49, 51};
        p.PatternLength = 304;
        p.OptionalTitles = Titles;
        p.Hits = {{0, 0, 1, 100}, {152, 1, 2, 80}};
        dir.Write("patterns/Drums/" + Name, DrumPatternBytes(p));
    }

    TempDir dir;
    RecordingUi ui;
    DrumWindowHost host;
    QWidget& mainWindow = host.mainWindow;
    std::array<std::string, kDrumNamesCount> savedNames;
    std::int64_t now = 0;
    std::vector<Note> sent;
};

TEST_F(DrumEditorWindowTest, ControlsSitWhereTheyBelong) {
    frmDrumsPatEd* w = Open();
    EXPECT_EQ(w->windowTitle(), "Pattern Editor");
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The rows' name boxes hold every name a row can take in the font in use:
    // the design's 40 pixels, or as much more as the widest name needs, which
    // moves the grid and the optional groups right and widens the window.
    const int grow = Child<QWidget>(w, "Text2_0")->width() - 40;
    EXPECT_GE(grow, 0);
    for (int r = 0; r < kDrumRows; ++r) {
        auto* name = Child<QLineEdit>(w, ("Text2_" + std::to_string(r)).c_str());
        for (std::int32_t note = kLowestDrumRowNote; note <= kHighestDrumRowNote; ++note)
            EXPECT_TRUE(ShowsWholeText(name, QString::fromStdString(DrumSoundName(note))));
    }
    EXPECT_EQ(w->height(), 189);
    EXPECT_GE(w->width(), 483 + grow);
    const struct {
        const char* name;
        QRect place;
    } places[] = {{"Combo1", {0, 0, 165, 21}},        {"CoolToolBar1", {168, 0, 149, 23}},
                  {"Command1_0", {0, 44, 24, 20}},
                  {"Command1_5", {0, 147, 24, 20}},   {"Text2_3", {24, 106, 40 + grow, 20}},
                  {"DrumsEdCtrl1", {64 + grow, 24, 323, 142}}, {"Text4_0", {404 + grow, 48, 61, 19}},
                  {"Text4_4", {404 + grow, 144, 61, 19}}, {"Line1", {0, 24, w->width(), 1}}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(Child<QWidget>(w, p.name)->geometry(), p.place);
    }
    // The optional groups' check boxes show whole, in the font and style in
    // use, their squares with as much room to the window's right edge as the
    // design leaves between the titles and them (1 pixel was left, and the
    // window's edge cut the squares).
    for (int g = 0; g < kDrumOptionalGroups; ++g) {
        SCOPED_TRACE(g);
        auto* check = Child<QCheckBox>(w, ("Check1_" + std::to_string(g)).c_str());
        EXPECT_GE(check->width(), check->sizeHint().width());
        EXPECT_GE(check->height(), check->sizeHint().height());
        EXPECT_GT(check->x(), Child<QWidget>(w, ("Text4_" + std::to_string(g)).c_str())->geometry().right());
        EXPECT_TRUE(SquareInsideWindow(check, 468 - (404 + 61)));
    }
    EXPECT_EQ(Child<QWidget>(w, "Check1_4")->pos(), QPoint(468 + grow, 148));
    EXPECT_EQ(Child<QWidget>(w, "Label1")->pos(), QPoint(392 + grow, 28));
    // The tempo box at the design's place and size, or as much wider as the
    // highest tempo needs, "+" and "-" moving right by as much.
    auto* tempo = Child<QLineEdit>(w, "Text3");
    EXPECT_EQ(tempo->text(), "120");
    EXPECT_EQ(tempo->geometry().topLeft(), QPoint(352, 2));
    EXPECT_GE(tempo->width(), 25);
    EXPECT_TRUE(ShowsWholeText(tempo, QStringLiteral("250")));
    const int tempoGrow = tempo->width() - 25;
    EXPECT_EQ(Child<QWidget>(w, "wbButton1_0")->geometry(), QRect(380 + tempoGrow, 3, 17, 17));
    EXPECT_EQ(Child<QWidget>(w, "wbButton1_1")->geometry(), QRect(400 + tempoGrow, 3, 17, 17));
    // The align options at their places, or after the whole label before them.
    EXPECT_GE(Child<QWidget>(w, "Option1_0")->x(), 36);
    EXPECT_GE(Child<QWidget>(w, "Option1_4")->x(), 88);
    EXPECT_GE(Child<QWidget>(w, "Option1_1")->x(), 128);
    EXPECT_EQ(Child<QWidget>(w, "Option1_1")->y(), 172);
    EXPECT_LT(Child<QWidget>(w, "Option1_0")->geometry().right(), Child<QWidget>(w, "Option1_4")->x());
    EXPECT_LT(Child<QWidget>(w, "Option1_4")->geometry().right(), Child<QWidget>(w, "Option1_1")->x());
    EXPECT_LT(Child<QWidget>(w, "Option1_1")->geometry().right(), w->width());
    for (const char* name : {"Label1", "Label2", "Label3"}) EXPECT_TRUE(ShowsWholeText(Child<QWidget>(w, name)));
    EXPECT_TRUE(Child<QRadioButton>(w, "Option1_1")->isChecked());
    EXPECT_EQ(w->Grid()->Model().AlignMode, 1);
    EXPECT_EQ(w->grab().toImage().pixelColor(470 + grow, 30), QColor(0xD0, 0xD2, 0xDF));
}

TEST_F(DrumEditorWindowTest, NewThenSaveFromTheToolbarWritesTheNewPattern) {
    frmDrumsPatEd* w = Open();
    ClickDrumEditorToolbar(w, 0);  // New
    EXPECT_EQ(Child<QComboBox>(w, "Combo1")->currentText(), "New pattern");
    EXPECT_EQ(Child<QPushButton>(w, "Command1_4")->text(), "51");
    EXPECT_EQ(Child<QLineEdit>(w, "Text4_0")->text(), "Title");
    TypeDrumPatternName(w, QStringLiteral("fresh beat"));
    ClickDrumEditorToolbar(w, 48);  // Save
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dir.Read("patterns/Drums/fresh beat").size(), 44u);
    EXPECT_EQ(Child<QComboBox>(w, "Combo1")->count(), 1);
    EXPECT_EQ(Child<QComboBox>(w, "Combo1")->itemText(0), "Fresh Beat");

    // Align options by click.
    QTest::mouseClick(Child<QRadioButton>(w, "Option1_0"), Qt::LeftButton);
    EXPECT_EQ(w->Grid()->Model().AlignMode, 0);
    QTest::mouseClick(Child<QRadioButton>(w, "Option1_4"), Qt::LeftButton);
    EXPECT_EQ(w->Grid()->Model().AlignMode, 4);
}

TEST_F(DrumEditorWindowTest, TheFileButtonsAskFirstAndAFailedLoadOrSaveKeepsEveryFile) {
    DrumPattern p;
    p.RowNotes = {35, 38, 42, 46, 49, 51};
    p.PatternLength = 304;
    p.Hits = {{0, 0, 1, 100}};
    dir.Write("patterns/Drums/Keep", DrumPatternBytes(p));
    std::string later = DrumPatternBytes(p);
    later[14] = '2';
    dir.Write("patterns/Drums/Later", later);
    frmDrumsPatEd* w = Open();
    w->InitNewFile();
    auto* names = Child<QComboBox>(w, "Combo1");
    auto texts = [this] { return ui.Texts(); };

    // A pattern of a later version is not loaded, and the next save over it asks.
    w->Grid()->Model().AddNewEvent(38, 0, 2);
    TypeDrumPatternName(w, QStringLiteral("later"));
    ClickDrumEditorToolbar(w, 26);  // Load
    EXPECT_EQ(texts(), std::vector<std::string>{"File version not supported"});
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Error);
    EXPECT_EQ(w->Grid()->Model().TotalEvents, 1);
    EXPECT_EQ(Child<QPushButton>(w, "Command1_0")->text(), "36");
    ui.messages.clear();
    ui.answers = {ui::Answer::No};
    ClickDrumEditorToolbar(w, 48);  // Save
    EXPECT_EQ(texts(), std::vector<std::string>{"Replace file ?\r\nlater"});
    EXPECT_EQ(dir.Read("patterns/Drums/Later"), later);

    // A save that cannot be written says so; the list and the files stay.
    w->Grid()->Model().AddNewEvent(76, 0, 3);
    ClickDrumEditorToolbar(w, 26);
    ui.messages.clear();
    std::filesystem::create_directories(dir / "patterns/Drums/Blocked/inside");
    const int listed = names->count();
    TypeDrumPatternName(w, QStringLiteral("Blocked"));
    ClickDrumEditorToolbar(w, 48);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text.rfind("Error saving file\r\n" + (dir / "patterns/Drums/Blocked") + "\r\n", 0), 0u)
        << ui.messages.back().text;
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Error);
    EXPECT_EQ(names->count(), listed);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "patterns/Drums/Blocked/inside"));

    // Delete asks; No keeps the file, Yes deletes it and the list follows.
    ui.messages.clear();
    TypeDrumPatternName(w, QStringLiteral("keep"));
    ui.answers = {ui::Answer::No};
    ClickDrumEditorToolbar(w, 70);  // Delete
    EXPECT_EQ(texts(), std::vector<std::string>{"Delete file ?\r\nkeep"});
    EXPECT_TRUE(std::filesystem::exists(dir / "patterns/Drums/Keep"));
    ui.answers = {ui::Answer::Yes};
    ClickDrumEditorToolbar(w, 70);
    EXPECT_FALSE(std::filesystem::exists(dir / "patterns/Drums/Keep"));
    std::vector<QString> left;
    for (int i = 0; i < names->count(); ++i) left.push_back(names->itemText(i));
    EXPECT_EQ(left, std::vector<QString>{QStringLiteral("Later")});
}

TEST_F(DrumEditorWindowTest, RowSoundsPlayAndThePickerSetsTheRow) {
    frmDrumsPatEd* w = Open();
    w->InitNewFile();
    QTest::mouseClick(Child<QLineEdit>(w, "Text2_2"), Qt::LeftButton);
    EXPECT_EQ(sent, (std::vector<Note>{{9, 42, 127}}));

    QTest::mouseClick(Child<QPushButton>(w, "Command1_2"), Qt::LeftButton);
    frmDrumsSoundSelection* picker = w->SoundPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    auto* list = Child<QListWidget>(picker, "List1");
    EXPECT_EQ(list->currentRow(), 42 - 27);
    auto* number = Child<QLineEdit>(picker, "Text2");
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("35"));
    QTest::mouseClick(Child<QPushButton>(picker, "Command1"), Qt::LeftButton);
    // The editor the picker was opened from has the focus again, and the main
    // window its input.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, 2000));
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(Child<QPushButton>(w, "Command1_2")->text(), "35");
    EXPECT_EQ(Child<QLineEdit>(w, "Text2_2")->text(), "Acoustic Bass Drum");
    EXPECT_EQ(Child<QPushButton>(w, "Command1_1")->text(), "40");

    // A double click on a name box opens the picker on no entry; Esc leaves the row.
    QTest::mouseDClick(Child<QLineEdit>(w, "Text2_1"), Qt::LeftButton);
    picker = w->SoundPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    list = Child<QListWidget>(picker, "List1");
    EXPECT_TRUE(list->selectedItems().isEmpty());
    QTest::keyClick(list, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->SoundPicker(), nullptr);
    EXPECT_EQ(Child<QPushButton>(w, "Command1_1")->text(), "40");
    EXPECT_EQ(Child<QLineEdit>(w, "Text2_1")->text(), "Drum 40");
}

TEST_F(DrumEditorWindowTest, TempoButtonsAndThePreviewWithStopAndClose) {
    frmDrumsPatEd* w = Open();
    w->InitNewFile();
    auto* tempo = Child<QLineEdit>(w, "Text3");
    tempo->setFocus();
    tempo->selectAll();
    QTest::keyClicks(tempo, QStringLiteral("245"));
    QTest::mouseClick(Child<controls::wbButton>(w, "wbButton1_0"), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(tempo->text(), "250");
    tempo->selectAll();
    QTest::keyClicks(tempo, QStringLiteral("120"));

    w->Grid()->Model().AddNewEvent(152, 0, 1);
    w->Grid()->Refresh();
    ClickDrumEditorToolbar(w, 106);  // Play
    EXPECT_TRUE(w->Logic().Previewing());
    EXPECT_TRUE(w->Grid()->Model().ControlLocked);
    now = 1000;
    QTest::qWait(20);
    EXPECT_TRUE(sent.empty());
    now = 1001;
    EXPECT_TRUE(QTest::qWaitFor([this] { return !sent.empty(); }, 2000));
    EXPECT_EQ(sent, (std::vector<Note>{{9, 36, 102}}));
    ClickDrumEditorToolbar(w, 106);  // Play again changes nothing
    EXPECT_FLOAT_EQ(w->Logic().BarMs(), 2000.0f);

    ClickDrumEditorToolbar(w, 128);  // Stop
    EXPECT_FALSE(w->Logic().Previewing());
    EXPECT_FALSE(w->Grid()->Model().ControlLocked);
    EXPECT_FALSE(w->Grid()->Model().PlayLineVisible());

    // Closing the window during a preview ends it.
    ClickDrumEditorToolbar(w, 106);
    ASSERT_TRUE(w->Logic().Previewing());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->close();
    EXPECT_FALSE(w->Logic().Previewing());
    EXPECT_FALSE(w->Grid()->Model().ControlLocked);
    EXPECT_FALSE(w->Grid()->Model().PlayLineVisible());
    const std::size_t heard = sent.size();
    now = 9000;
    QTest::qWait(20);
    EXPECT_EQ(sent.size(), heard);
    delete w;
}

TEST_F(DrumEditorWindowTest, OpenedAsThePartBoxOpensIt) {
    WritePattern("Rock", {"Fill", "", "", "", ""});
    frmDrumsPatEd* w = ShowDrumsPatEd(&mainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QPoint off = w->frameGeometry().center() - mainWindow.frameGeometry().center();
    EXPECT_LE(std::abs(off.x()), 2) << off.x();
    EXPECT_LE(std::abs(off.y()), 2) << off.y();
    w->SetPatternName("rock");
    ASSERT_TRUE(w->LoadFile(-1));
    EXPECT_EQ(Child<QComboBox>(w, "Combo1")->currentText(), "rock");
    EXPECT_EQ(Child<QPushButton>(w, "Command1_0")->text(), "35");
    EXPECT_EQ(Child<QLineEdit>(w, "Text2_0")->text(), "Acoustic Bass Drum");
    EXPECT_EQ(Child<QLineEdit>(w, "Text4_0")->text(), "Fill");
    EXPECT_EQ(w->Grid()->Model().TotalEvents, 2);
    EXPECT_EQ(ShowDrumsPatEd(&mainWindow), w);  // the one window of the run
}

// The optional groups' titles of the pattern the part box opens show whole,
// from their start ("Crash on one" showed as "sh on one"): the title boxes
// grow for the widest, the check boxes and the window's right edge with them;
// a new pattern brings the design's sizes back.
TEST_F(DrumEditorWindowTest, TheOpenedPatternsGroupTitlesShowWhole) {
    const std::array<std::string, kDrumOptionalGroups> titles = {"Crash on one", "Crash accents", "", "Tom fill",
                                                                 "Tambourine"};
    WritePattern("Rock - Straight", titles);
    frmDrumsPatEd* w = ShowDrumsPatEd(&mainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QSize designed = w->size();
    w->SetPatternName("Rock - Straight");
    ASSERT_TRUE(w->LoadFile(-1));
    for (int g = 0; g < kDrumOptionalGroups; ++g) {
        SCOPED_TRACE(g);
        auto* title = Child<QLineEdit>(w, ("Text4_" + std::to_string(g)).c_str());
        EXPECT_EQ(title->text().toStdString(), titles[static_cast<std::size_t>(g)]);
        EXPECT_TRUE(ShowsWholeText(title));
        EXPECT_EQ(title->cursorPosition(), 0);
        auto* check = Child<QCheckBox>(w, ("Check1_" + std::to_string(g)).c_str());
        EXPECT_GT(check->x(), title->geometry().right());
        EXPECT_TRUE(SquareInsideWindow(check, check->x() - title->geometry().right() - 1));
    }
    EXPECT_GT(w->width(), designed.width());
    EXPECT_EQ(Child<QWidget>(w, "Line1")->width(), w->width());
    QDir().mkpath(QStringLiteral(MELVORA_WINDOW_PICTURES_DIR));
    EXPECT_TRUE(w->grab().save(QStringLiteral(MELVORA_WINDOW_PICTURES_DIR "/frmDrumsPatEd-titles.png")));
    w->InitNewFile();
    EXPECT_EQ(w->size(), designed);
    EXPECT_EQ(Child<QWidget>(w, "Text4_0")->width(), 61);
}

TEST_F(DrumEditorWindowTest, PictureOfTheEditor) {
    const QString folder = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(folder);
    frmDrumsPatEd* w = Open();
    w->InitNewFile();
    w->Grid()->Model().AddNewEvent(0, 0, 1);
    w->Grid()->Model().AddNewEvent(76, 2, 3);
    w->Grid()->Model().AddNewEvent(152, 0, 5);
    w->Grid()->Refresh();
    const QImage picture = w->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), w->size());
    EXPECT_TRUE(picture.save(folder + "/frmDrumsPatEd.png"));
}

}  // namespace
}  // namespace mvr::test::drum_editor_window
