// The video tutorials' list: list files read from a folder, then listed by index.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/TextRoutines.h"
#include "program/VideoList.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

// Builds the text of one list file with CR LF line ends. An empty description or index leaves its
// whole element out, so a case passing "" tests a missing index, not an empty one. The title
// element is written even when empty: ListFile("", "3") still holds <title></title>.
std::string ListFile(const std::string& title, const std::string& index, const std::string& description = "") {
    std::string text = "<?xml version=\"1.0\"?>\r\n<video>\r\n  <title>" + title + "</title>\r\n";
    if (!description.empty()) text += "  <description>" + description + "</description>\r\n";
    if (!index.empty()) text += "  <index>" + index + "</index>\r\n";
    return text + "</video>\r\n";
}

// Keeps the order of Items, so comparing this one vector checks the sorting, the dropped
// duplicates and the unlisted entries together.
std::vector<std::string> Titles(const VideoList& list) {
    std::vector<std::string> out;
    for (const VideoListItem& i : list.Items) out.push_back(i.Title);
    return out;
}

// Each case writes its files, loads the folder and compares the listed titles and the selection.
// In the first, B's index 1 sorts before A's 5, and C is dropped because A already holds 5. The
// selected value is a position in Items, not an index: with A at 100 and B at 7, A stands at
// position 1. It is -1 when nothing is selected.
TEST(VideoList, FilesAreListedByIndexEachIndexOnce) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // file name, text
        std::vector<std::string> titles;
        std::int32_t selected;
    } const cases[] = {
        {"5, 1, 5: the first index-5 file read",
         {{"a.xml", ListFile("A", "5")}, {"b.xml", ListFile("B", "1")}, {"c.xml", ListFile("C", "5")}},
         {"B", "A"},
         -1},
        {"index 100 is selected",
         {{"a.xml", ListFile("A", "100")}, {"b.xml", ListFile("B", "7")}},
         {"B", "A"},
         1},
        {"no index sorts by reading order",
         {{"a.xml", ListFile("A", "")}, {"b.xml", ListFile("B", "")}, {"c.xml", ListFile("C", "2.5")}},
         {"A", "B"},  // 1, 2 and 2.5 to even: C has B's index
         -1},
        {"an empty title is not listed and hides a later equal index",
         {{"a.xml", ListFile("", "3")}, {"b.xml", ListFile("B", "3")}, {"c.xml", ListFile("C", "4")}},
         {"C"},
         -1},
        {"an index beyond 32 bits or below 0 is not listed",
         {{"a.xml", ListFile("A", "99999999999")}, {"b.xml", ListFile("B", "-1")}, {"c.xml", ListFile("C", "x")}},
         {"C"},
         -1},
        {"empty and other files are skipped, any case of .xml counts",
         {{"a.xml", ""}, {"b.XML", ListFile("B", "")}, {"c.txt", ListFile("C", "0")}},
         {"B"},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, since a file left from the one before would be listed too.
        TempDir dir;
        std::filesystem::create_directories(dir / "videos");
        for (const auto& [name, text] : c.files) ASSERT_TRUE(WriteTextFile(dir / ("videos/" + name), text));
        const VideoList list = LoadVideoList(dir / "videos");
        EXPECT_EQ(Titles(list), c.titles);
        EXPECT_EQ(list.SelectedItem, c.selected);
    }
}

// Tag names match in either case, and the root element need not be called video. The name is cut
// at the first dot, so "chords.part1.xml" gives "chords".
TEST(VideoList, AnEntryKeepsItsTextsAsWrittenAndItsScriptName) {
    const VideoListEntry e = ReadVideoListEntry(
        "<?xml version=\"1.0\"?>\n<Demo><TITLE>First &amp; steps</TITLE><description>Play\nchords</description>"
        "<category>Basics</category><index> 12.5abc</index></Demo>",
        3, "chords.part1.xml");
    EXPECT_EQ(e.Title, "First &amp; steps");
    EXPECT_EQ(e.Description, "Playchords");  // lines joined without a separator
    EXPECT_EQ(e.Category, "Basics");
    // Traced: the leading blank is skipped, reading stops at the "a", and 12.5 rounds to 12.
    EXPECT_EQ(e.Index, 12);  // the leading number, halves to even
    EXPECT_EQ(e.Name, "chords");
    // Nothing readable: empty texts and the entry's own number as its index.
    const VideoListEntry empty = ReadVideoListEntry("not xml at all", 4, "x.xml");
    EXPECT_EQ(empty.Title, "");
    EXPECT_EQ(empty.Index, 4);
}

TEST(VideoList, AMissingFolderGivesAnEmptyList) {
    TempDir dir;
    const VideoList list = LoadVideoList(dir / "no such folder");
    // Entries holds one element even when no file was read, so its size is not the number of files
    // found.
    EXPECT_EQ(list.Entries.size(), 1u);
    EXPECT_TRUE(list.Items.empty());
    EXPECT_EQ(list.SelectedItem, -1);
}

}  // namespace
}  // namespace mvr::test
