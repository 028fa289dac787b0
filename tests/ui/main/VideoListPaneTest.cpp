// The video-tutorial panel over a "videos" folder of the test's own: the list's
// order and preselection, the description of a chosen tutorial, "Play" through a
// recorded process start, "X" and "Download more videos".

#include <gtest/gtest.h>

#include <QTest>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "platform/files/PathUtil.h"
#include "support/MemoryStore.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "ui/controls/wbButton.h"
#include "ui/main/VideoListPane.h"

namespace mvr {
namespace {

// Builds one tutorial's XML. An empty index leaves the index element out altogether, while an
// empty title or description still gets an empty element. The texts go in unescaped, so they must
// not contain "<" or "&".
std::string ListFile(const std::string& title, const std::string& index, const std::string& description = "") {
    std::string xml = "<?xml version=\"1.0\"?>\r\n<video>\r\n<title>" + title + "</title>\r\n";
    xml += "<description>" + description + "</description>\r\n<category>Basics</category>\r\n";
    if (!index.empty()) xml += "<index>" + index + "</index>\r\n";
    return xml + "</video>\r\n";
}

// The pane is declared last and so destroyed first, while the recorder and the vector that its
// start callback reaches through this still exist.
struct VideoListPaneTest : ::testing::Test {
    test::TempDir dir;
    test::RecordingUi ui;
    std::vector<std::string> started;  // the command lines "Play" started
    VideoListPane pane;

    void SetUp() override {
        // The pane is already constructed here, so the paths under "prog" that the tests expect
        // rest on the program folder being looked up later, not in the pane's constructor.
        fs::SetProgramFolder(dir / "prog");
        // Records the command line and reports success, so no process runs when a test presses
        // "Play".
        pane.StartDetached = [this](const std::string& commandLine) {
            started.push_back(commandLine);
            return process::StartResult{true, -1, ""};
        };
    }
    // Reads the folder at the moment of the call, so a test writes its tutorial files first.
    void Load() { pane.SetVideoList(LoadVideoList(dir / "prog/videos")); }
    QStringList Items() {
        QStringList out;
        for (int i = 0; i < pane.Combo3()->count(); ++i) out << pane.Combo3()->itemText(i);
        return out;
    }
};

TEST_F(VideoListPaneTest, TheListFollowsTheIndexesAndPreselectsIndex100) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // name, content (read in name order)
        QStringList items;
        // The row in the sorted list, not the index in the file: index 100 is row 1 after "More".
        // -1 means nothing is selected.
        int selected;
        QString description;
        // The chosen file's name without its extension, from which "Play" forms the script's name;
        // empty while nothing is selected.
        std::string tag;
    } cases[] = {
        {"index 5, 1, 5",
         {{"a.xml", ListFile("Five A", "5")}, {"b.xml", ListFile("One", "1")}, {"c.xml", ListFile("Five C", "5")}},
         {"One", "Five A"}, -1, "...", ""},
        {"index 100 preselected",
         {{"intro.xml", ListFile("Start here", "100", "The first steps")}, {"more.xml", ListFile("More", "7")}},
         {"More", "Start here"}, 1, "The first steps", "intro"},
        {"no index: the reading position",
         {{"a.xml", ListFile("Third", "3")}, {"b.xml", ListFile("Second", "")}, {"c.xml", ListFile("First", "1")}},
         {"First", "Second", "Third"}, -1, "...", ""},
        {"an empty title and an index past 32 bits are not listed",
         {{"a.xml", ListFile("", "1")}, {"b.xml", ListFile("Huge", "99999999999")}, {"c.xml", ListFile("Two", "2")}},
         {"Two"}, -1, "...", ""},
        {"an empty folder", {}, {}, -1, "...", ""},
    };
    for (const auto& c : cases) {
        // Files left from the case before would be listed too. The folder is made again even for
        // no files, since a missing folder has its own test.
        std::filesystem::remove_all(dir / "prog/videos");
        std::filesystem::create_directories(dir / "prog/videos");
        for (const auto& [name, content] : c.files) dir.Write("prog/videos/" + name, content);
        // A new pane for each case, so that no selection or description carries over from the last
        // one.
        VideoListPane fresh;
        fresh.SetVideoList(LoadVideoList(dir / "prog/videos"));
        QStringList items;
        for (int i = 0; i < fresh.Combo3()->count(); ++i) items << fresh.Combo3()->itemText(i);
        EXPECT_EQ(items, c.items) << c.what;
        EXPECT_EQ(fresh.Combo3()->currentIndex(), c.selected) << c.what;
        EXPECT_EQ(fresh.Label20()->text(), c.description) << c.what;
        EXPECT_EQ(fresh.Label20Tag(), c.tag) << c.what;
    }
}

TEST_F(VideoListPaneTest, AMissingFolderGivesAnEmptyList) {
    // Nothing has created the videos folder at this point.
    Load();
    EXPECT_EQ(pane.Combo3()->count(), 0);
    EXPECT_EQ(pane.Combo3()->currentIndex(), -1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(VideoListPaneTest, ChoosingATutorialShowsItsDescriptionAndPlayStartsItsScript) {
    // By name chords.xml comes first, so the expected order can only come from the indexes. The
    // space in this file name also tests the quoting of the command line.
    dir.Write("prog/videos/first steps.xml", ListFile("First steps", "1", "Play your first notes"));
    dir.Write("prog/videos/chords.xml", ListFile("Chords", "2", "One key, a whole chord"));
    Load();
    ASSERT_EQ(Items(), (QStringList{"First steps", "Chords"}));
    QTest::keyClick(pane.Combo3(), Qt::Key_Down);  // nothing selected: the first
    // From row 0 to row 1, "Chords".
    QTest::keyClick(pane.Combo3(), Qt::Key_Down);
    EXPECT_EQ(pane.Label20()->text(), QStringLiteral("One key, a whole chord"));
    EXPECT_EQ(pane.Label20Tag(), "chords");
    QTest::keyClick(pane.Combo3(), Qt::Key_Up);
    EXPECT_EQ(pane.Label20Tag(), "first steps");

    pane.wbButton4_Click();
    ASSERT_EQ(started.size(), 1u);
    // Compared after splitting, so the test does not depend on how the line is quoted, only on the
    // path with a space coming back as one argument.
    EXPECT_EQ(process::SplitCommandLine(started[0]),
              (std::vector<std::string>{dir / "prog/Lumetra", dir / "prog/videos/first steps.videodemo"}));
}

TEST_F(VideoListPaneTest, PlayWithNothingSelectedStartsAScriptWithoutAName) {
    // The tag is still empty, so only the extension is left of the script's name.
    pane.wbButton4_Click();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(process::SplitCommandLine(started[0]),
              (std::vector<std::string>{dir / "prog/Lumetra", dir / "prog/videos/.videodemo"}));
}

TEST_F(VideoListPaneTest, AMissingPlayerIsNotReported) {
    // The real process start replaces the recorder. The test's program folder holds no player, so
    // the start fails, and that must bring up no message.
    pane.StartDetached = process::StartDetached;
    pane.wbButton4_Click();
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(VideoListPaneTest, AClickOnPlayStartsThePlayerOnTheChosenScript) {
    // Index 100 preselects this tutorial, so "Play" has a script without a choice in the list.
    dir.Write("prog/videos/intro.xml", ListFile("Start here", "100", "The first steps"));
    Load();
    // A child widget counts as visible only once its parent is shown.
    pane.show();
    ASSERT_TRUE(pane.PlayButton()->isVisible());
    ASSERT_TRUE(pane.PlayButton()->isEnabled());
    ASSERT_EQ(pane.PlayButton()->graphicsEffect(), nullptr);  // not faded
    QTest::mouseClick(pane.PlayButton(), Qt::LeftButton);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(process::SplitCommandLine(started[0]),
              (std::vector<std::string>{dir / "prog/Lumetra", dir / "prog/videos/intro.videodemo"}));
}

TEST_F(VideoListPaneTest, PlacesAndCaptions) {
    EXPECT_EQ(pane.objectName(), QStringLiteral("Picture_VideoList"));
    EXPECT_EQ(pane.size(), QSize(230, 113));
    auto* caption = pane.findChild<QLabel*>(QStringLiteral("LabelVideoTutorials"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Video tutorials"));
    EXPECT_EQ(pane.Label20()->text(), QStringLiteral("..."));
    EXPECT_EQ(pane.PlayButton()->Caption(), QStringLiteral("Play"));
    EXPECT_EQ(pane.CloseButton()->Caption(), QStringLiteral("X"));
    EXPECT_EQ(pane.Label16()->text(), QStringLiteral("Download more videos"));
    // Every control lies inside the panel.
    for (QWidget* w : pane.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(pane.rect().contains(w->geometry())) << w->objectName().toStdString();
}

TEST_F(VideoListPaneTest, DownloadMoreVideosOpensTheHelpContents) {
    dir.Write("prog/help/contents.html", "<html></html>");
    pane.show();
    QTest::mouseClick(pane.Label16(), Qt::LeftButton);
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0], "file://" + (dir / "prog/help/contents.html"));
    EXPECT_EQ(pane.Label16()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(VideoListPaneTest, CloseHidesThePanelAndKeepsItClosedAtTheNextStart) {
    // Passed to nothing, yet Save_Settings writes into it: it serves as the settings store while
    // it is in scope.
    test::MemoryStore store;
    ResetSettings();
    AppPaths().Clear();
    AppPaths().LoadPaths(dir.Write("paths.cfg", "projectsaudio=" + (dir / "audio") + "\n"), true);
    ActiveOutDevice = -1;
    Global_MidiSetup_InDevice = -1;
    Load_Settings();
    // If the panel were off from the start, the 0 expected at the end would prove nothing.
    ASSERT_NE(Global_ShowVideoList, 0);  // shown by default
    int layouts = 0;
    // The new layout must run once, and only after the panel is hidden.
    pane.Picture1_Resize = [&] {
        EXPECT_FALSE(pane.isVisible());
        ++layouts;
    };
    pane.show();
    QTest::mouseClick(pane.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(pane.isVisible());
    EXPECT_EQ(layouts, 1);
    Save_Settings();
    EXPECT_EQ(store.Value("Global_ShowVideoList"), std::optional<std::string>("0"));
    ResetSettings();
    // Set to shown again, so the 0 after loading can only have come from the store.
    Global_ShowVideoList = 1;
    Load_Settings();
    EXPECT_EQ(Global_ShowVideoList, 0);
    // The paths are shared by the whole process and would otherwise still point into this test's
    // folder.
    AppPaths().Clear();
}

}  // namespace
}  // namespace mvr
