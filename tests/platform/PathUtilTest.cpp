/*
 * Checks path handling and whole-file reads and writes against real files. The first tests work on
 * path strings alone; the later ones build a small tree in a TempDir, call mvr::fs and compare the
 * returned path, the listing or the file's bytes. The AtomicFile tests rely on the same lookup
 * without case, since reads and writes resolve their path before they open it. No test uses files
 * left by another, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <map>

#include <filesystem>
#include <sys/stat.h>

#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "support/TempDir.h"

namespace fs = mvr::fs;
using mvr::test::TempDir;

TEST(PathUtil, BothSeparatorsAreFolders) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"data\\chords.txt", "data/chords.txt"},
        {"\\Drums\\", "/Drums/"},
        {"a\\\\b//c", "a/b/c"},
        {"/home/u/x", "/home/u/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(fs::ToNative(c.in), c.out) << c.in;
    // Exactly one separator is left at the seam, although both sides bring their own.
    EXPECT_EQ(fs::Join("/a/b\\", "\\c.txt"), "/a/b/c.txt");
    EXPECT_EQ(fs::Join("/a/b", "data\\drums.txt"), "/a/b/data/drums.txt");
    // An empty folder adds no separator; otherwise the relative "x" would become "/x" at the root.
    EXPECT_EQ(fs::Join("", "x"), "x");
}

TEST(PathUtil, FindsNamesWithoutRegardToCase) {
    TempDir dir;
    dir.Write("Data/Chords.TXT", "x");
    // The path mixes '/' from the TempDir with '\\', and both "data" and "chords.txt" differ in
    // case from the disk. The answer must be the spelling on disk, because a case-sensitive file
    // system opens nothing else.
    const auto found = fs::FindNoCase(dir.Path() + "\\data\\chords.txt");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, dir / "Data/Chords.TXT");
    EXPECT_TRUE(fs::IsFile(dir.Path() + "/DATA/chords.txt"));
    EXPECT_TRUE(fs::IsFolder(dir.Path() + "/data"));
    EXPECT_FALSE(fs::Exists(dir.Path() + "/data/missing.txt"));
    // A file about to be created keeps its name but lands in the existing folder.
    EXPECT_EQ(fs::Resolve(dir.Path() + "/DATA/new.txt"), dir / "Data/new.txt");
}

TEST(PathUtil, AFileTheUserNamesKeepsItsNameAndOnlyItsFolderIsFoundWithoutCase) {
    mvr::test::TempDir dir;
    dir.Write("Songs/song.mvr", "another file");
    // The folder matches in any case; the name is kept as given, so a file whose
    // name differs only in case is not taken for it.
    EXPECT_EQ(mvr::fs::ResolveFolder(dir / "songs/Song.mvr"), dir / "Songs/Song.mvr");
    EXPECT_EQ(mvr::fs::ResolveFolder(dir / "songs/song.mvr"), dir / "Songs/song.mvr");
    EXPECT_EQ(mvr::fs::ResolveFolder(dir / "Songs/song.mvr"), dir / "Songs/song.mvr");
    // Resolve differs from ResolveFolder in the last part: it takes the existing song.mvr for
    // Song.mvr.
    EXPECT_EQ(mvr::fs::Resolve(dir / "songs/Song.mvr"), dir / "Songs/song.mvr");

    // AsGiven makes the write use the folder lookup only. "songs" leads to Songs, but Song.mvr is
    // created beside song.mvr instead of replacing it, as the two reads below show.
    ASSERT_TRUE(mvr::fs::ReplaceFileAtomically(dir / "songs/Song.mvr", "new", nullptr, mvr::fs::TargetName::AsGiven));
    EXPECT_EQ(dir.Read("Songs/song.mvr"), "another file");
    EXPECT_EQ(dir.Read("Songs/Song.mvr"), "new");
}

TEST(PathUtil, ListingsAreSortedByNameWithoutCase) {
    TempDir dir;
    // "A.sf2" and "a.sf2" are equal without case, so their exact bytes decide and 'A' (0x41) comes
    // first. Folders are not grouped: "Bank" follows "b.sf2" because '.' (0x2E) sorts before 'a'
    // (0x61).
    for (const char* n : {"b.sf2", "A.sf2", "c.sf2", "a.sf2"}) dir.Write(n, "");
    std::filesystem::create_directory(dir / "Bank");
    std::vector<std::string> names;
    for (const auto& e : fs::ListFolder(dir.Path())) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.sf2", "a.sf2", "b.sf2", "Bank", "c.sf2"}));
    EXPECT_TRUE(fs::ListFolder(dir / "missing").empty());
}

TEST(PathUtil, ListingsTellFoldersLinksAndSizes) {
    TempDir dir;
    dir.Write("data.bin", "12345");
    dir.Write("sub/x", "");
    // For a link, isFolder and size describe the target while isLink describes the entry itself. A
    // link whose target is missing is still listed, as a non-folder of size 0.
    std::filesystem::create_directory_symlink(dir / "sub", dir / "to-sub");
    std::filesystem::create_symlink(dir / "data.bin", dir / "to-data");
    std::filesystem::create_symlink(dir / "missing", dir / "dangling");
    struct Seen {
        bool folder, link;
        std::uintmax_t size;
    };
    std::map<std::string, Seen> seen;
    for (const auto& e : fs::ListFolder(dir.Path())) {
        seen[e.name] = {e.isFolder, e.isLink, e.size};
        EXPECT_EQ(e.path, dir / e.name);
    }
    // Must stop the test on a wrong count: seen[...] below would insert an empty record for a
    // missing name, and its false and 0 could pass for real values.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen["data.bin"].folder == false && !seen["data.bin"].link && seen["data.bin"].size == 5);
    EXPECT_TRUE(seen["sub"].folder && !seen["sub"].link);
    EXPECT_TRUE(seen["to-sub"].folder && seen["to-sub"].link);
    EXPECT_TRUE(!seen["to-data"].folder && seen["to-data"].link && seen["to-data"].size == 5);
    EXPECT_TRUE(!seen["dangling"].folder && seen["dangling"].link && seen["dangling"].size == 0);
    EXPECT_EQ(fs::ListFolder(dir / "data.bin").size(), 0u) << "a file is no folder";
}

TEST(PathUtil, SpecialFoldersFollowXdgAndExist) {
    TempDir dir;
    mvr::test::ScopedEnv config("XDG_CONFIG_HOME", dir / "cfg");
    mvr::test::ScopedEnv data("XDG_DATA_HOME", dir / "data");
    mvr::test::ScopedEnv common("XDG_CONFIG_DIRS", std::string("/etc/xdg-test:/etc/xdg"));
    // Nothing has made "cfg" before this call, so the next check shows that asking for the path
    // creates the folder.
    EXPECT_EQ(fs::GetSpecialFolderPath(fs::SpecialFolder::ApplicationData), dir / "cfg");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "cfg"));
    EXPECT_EQ(fs::GetSpecialFolderPath(fs::SpecialFolder::LocalApplicationData), dir / "data");
    // XDG_CONFIG_DIRS is a list separated by colons, and its first entry is the one used.
    EXPECT_EQ(fs::GetSpecialFolderPath(fs::SpecialFolder::CommonApplicationData), "/etc/xdg-test");
}

TEST(PathUtil, CreateFolderMakesOneLevelOnly) {
    TempDir dir;
    EXPECT_TRUE(fs::CreateFolder(dir / "one"));
    EXPECT_TRUE(fs::CreateFolder(dir / "one"));  // already there
    // The parent "missing" does not exist and is not created on the way.
    EXPECT_FALSE(fs::CreateFolder(dir / "missing/two"));
    dir.Write("file", "x");
    // A name already taken counts as success only when it is a folder.
    EXPECT_FALSE(fs::CreateFolder(dir / "file"));
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    // The old content is longer than the new, so writing over it in place without cutting the file
    // would leave its tail behind.
    dir.Write("song.mvr", "old content that is longer");
    ASSERT_TRUE(fs::ReplaceFileAtomically(dir / "song.mvr", "new"));
    EXPECT_EQ(dir.Read("song.mvr"), "new");
    // The folder holds song.mvr and nothing else, so no temporary file is left.
    EXPECT_EQ(fs::ListFolder(dir.Path()).size(), 1u);
}

TEST(AtomicFile, OnlyAPlainFileIsReadWhole) {
    TempDir dir;
    dir.Write("Folder/song.mvr", "song");
    // A marker value: a failed read must leave the caller's buffer as it was.
    std::string bytes = "kept";
    EXPECT_FALSE(fs::ReadWholeFile(dir / "folder", bytes));
    EXPECT_FALSE(fs::ReadWholeFile(dir / "missing", bytes));
    EXPECT_EQ(bytes, "kept");
    ASSERT_TRUE(fs::ReadWholeFile(dir / "FOLDER/Song.mvr", bytes));
    EXPECT_EQ(bytes, "song");
}

// A file that cannot be read at all names the system's reason.
TEST(AtomicFile, AFailedReadNamesTheSystemsReason) {
    TempDir dir;
    std::string bytes;
    std::string error;
    EXPECT_FALSE(fs::ReadWholeFile(dir / "nothing here.mvr", bytes, &error));
    // The text is the C library's wording for ENOENT, and for EISDIR below, with no path added. A
    // folder must therefore fail with its own reason, not as a missing file.
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(fs::ReadWholeFile(dir.Path(), bytes, &error));
    EXPECT_EQ(error, "Is a directory");
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFile) {
    if (::geteuid() == 0) {
        // Root writes into read-only folders; make the rename fail instead: the
        // target is a folder that is not empty.
        TempDir dir;
        dir.Write("target/keep", "x");
        std::string error;
        EXPECT_FALSE(fs::ReplaceFileAtomically(dir / "target", "bytes", &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(dir.Read("target/keep"), "x");
        // The one remaining entry is the target folder itself.
        EXPECT_EQ(fs::ListFolder(dir.Path()).size(), 1u);  // temporary file removed
        return;
    }
    TempDir dir;
    dir.Write("ro/song.mvr", "old");
    ::chmod((dir / "ro").c_str(), 0555);
    // With mode 0555 no entry can be added to the folder or renamed in it, so the write fails even
    // though song.mvr itself is writable. This is an EXPECT, not an ASSERT, so the mode is put
    // back even when the check fails; without that the folder's entries could not be deleted.
    EXPECT_FALSE(fs::ReplaceFileAtomically(dir / "ro/song.mvr", "new"));
    ::chmod((dir / "ro").c_str(), 0755);
    EXPECT_EQ(dir.Read("ro/song.mvr"), "old");
}
