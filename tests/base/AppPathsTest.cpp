/*
 * Checks how a paths file becomes a table of folders. A test writes the file into a temporary
 * folder, loads it, and asks for folders by key or looks at the entries. The placeholders resolve
 * against a program folder and environment variables that the fixture points into that same
 * temporary folder, so the results don't depend on the machine. Failed lookups are read back from
 * the recorded message boxes.
 */
#include <gtest/gtest.h>

#include "base/AppPaths_Class.h"
#include "platform/files/PathUtil.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

using namespace mvr;
using test::TempDir;

namespace {

// Member order matters: dir comes first because the three environment overrides are built from it,
// and it is destroyed after them.
struct PathsFixture : ::testing::Test {
    TempDir dir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir / "cfg"};
    test::ScopedEnv data{"XDG_DATA_HOME", dir / "share"};
    test::ScopedEnv common{"XDG_CONFIG_DIRS", dir / "etc"};
    test::RecordingUi ui;
    AppPaths_Class paths;

    // {AppEXE} stands for this folder, so it has to be set before a test loads its file.
    void SetUp() override { fs::SetProgramFolder(dir / "prog"); }
    bool Load(const std::string& content) { return paths.LoadPaths(dir.Write("paths.cfg", content), true); }
};

}  // namespace

TEST_F(PathsFixture, ReadsKeysTrimmedAndLowerCaseWithPlaceholdersExpanded) {
    ASSERT_TRUE(Load("config = {AppEXE}\\config\r\n"
                     "[Folders]\n"
                     "Temp={appexe}\\t\n"
                     "patterns={ApplicationData}/p\t\n"
                     "vstpresets={LocalApplicationData}\\v\n"
                     "common={CommonApplicationData}\n"));
    // Stored in this system's form: no "\\" is left in a folder.
    EXPECT_EQ(paths.GetPath("config"), dir / "prog" + "/config");
    // The lookup key is trimmed and compared without case, just like the keys in the file.
    EXPECT_EQ(paths.GetPath("  CONFIG "), paths.GetPath("config"));
    EXPECT_EQ(paths.GetPath("temp"), dir / "prog" + "/t");
    EXPECT_EQ(paths.GetPath("patterns"), dir / "cfg" + "/p\t");  // a tab stays, blanks do not
    EXPECT_EQ(paths.GetPath("vstpresets"), dir / "share" + "/v");
    EXPECT_EQ(paths.GetPath("common"), dir / "etc");
    EXPECT_TRUE(ui.messages.empty());
}

// A home folder in any alphabet, written as UTF-8, and a line that an earlier
// version wrote in Windows-1252.
TEST_F(PathsFixture, FoldersInAnyAlphabetAndInWindows1252AreRead) {
    // A lone \xE9 followed by a letter is not valid UTF-8, which marks the second line as
    // Windows-1252. The literal is split after it because the hex escape would otherwise take in
    // the "e" as another digit.
    ASSERT_TRUE(Load("temp = /home/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD/temp\npatterns = /d/Mus\xE9" "e\n"));
    EXPECT_EQ(paths.GetPath("temp"), "/home/Иван/temp");
    EXPECT_EQ(paths.GetPath("patterns"), "/d/Musée");
}

TEST_F(PathsFixture, SkipsLinesThatAreNotExactlyOneKeyAndOneValue) {
    // The first line has two equals signs, the second none, the third a blank key and the fourth a
    // blank value. They are skipped without failing the load, which leaves one entry.
    ASSERT_TRUE(Load("temp=a=b\n"
                     "no equals sign\n"
                     "   = value\n"
                     "key =    \n"
                     "projectsaudio = /audio\n"));
    EXPECT_EQ(paths.Entries().size(), 1u);
    EXPECT_EQ(paths.GetPath("projectsaudio "), "/audio");
}

TEST_F(PathsFixture, ARepeatedKeyInAnyCaseFailsTheLoadButKeepsEarlierEntries) {
    // Loading stops at the repeated key: temp and the first config stay, and patterns on the line
    // after it is not stored.
    EXPECT_FALSE(Load("temp=/t\nConfig=/a\nconfig=/b\npatterns=/p\n"));
    EXPECT_EQ(paths.GetPath("temp"), "/t");
    EXPECT_EQ(paths.GetPath("config"), "/a");
    EXPECT_FALSE(paths.HasPath("patterns"));
}

TEST_F(PathsFixture, AMissingFileFails) {
    EXPECT_FALSE(paths.LoadPaths(dir / "none.cfg", true));
}

TEST_F(PathsFixture, UnknownKeyShowsTheKeyAsPassedAndFails) {
    ASSERT_TRUE(Load("config=/c\n"));
    EXPECT_THROW(paths.GetPath(" Templates"), PathLookupError);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The message keeps the leading blank of the key, although the lookup itself ignores blanks at
    // the ends.
    EXPECT_EQ(ui.messages[0].text, "Error retrieving path: \r\n Templates");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
}

TEST_F(PathsFixture, ValuesAreKeptUnexpandedWhenAsked) {
    // With false the value stays as written, backslash included.
    ASSERT_TRUE(paths.LoadPaths(dir.Write("p.cfg", "config={AppEXE}\\c\n"), false));
    EXPECT_EQ(paths.GetPath("config"), "{AppEXE}\\c");
}

TEST_F(PathsFixture, PlaceholdersExpandWhereverAndHoweverOftenTheyStand) {
    const std::string prog = dir / "prog";
    // "{{AppEXE}}" loses only the inner pair of braces, and a placeholder without its closing
    // brace is left as plain text.
    const struct {
        const char* text;
        std::string expanded;
    } cases[] = {
        {"{AppEXE}{appexe}", prog + prog},
        {"{{AppEXE}}", "{" + prog + "}"},
        {"a{AppEX", "a{AppEX"},
        {"{MyDocuments", "{MyDocuments"},
        {"x{APPLICATIONDATA}y{ApplicationData}", "x" + (dir / "cfg") + "y" + (dir / "cfg")},
        {"no placeholder", "no placeholder"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandPathVars(c.text), c.expanded) << c.text;
}
