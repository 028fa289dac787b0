// Saving: project IDs, their marker files and the audio clips that follow them,
// and saves that fail without harming the file or the clips on disk.

#include <filesystem>
#include <set>

#include "ProjectTestSupport.h"
#include "audio/AudioFiles.h"
#include "project/LoadProject.h"
#include "project/SaveProject.h"
#include "support/FileSizeLimit.h"

namespace mvr::test {
namespace {

class SaveProjectTest : public ProjectTest {
protected:
    void Clip(std::int32_t id, std::int32_t k, const std::string& content) {
        dir.Write("audio/" + std::to_string(id) + "-" + std::to_string(k) + ".wav", content);
        dir.Write("audio/" + std::to_string(id) + "-" + std::to_string(k) + ".snp", content + " overview");
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir / ("audio/" + name)); }
    std::string Read(const std::string& name) const { return dir.Read("audio/" + name); }
};

TEST_F(SaveProjectTest, AFirstSaveWithAudioTakesAnIDAndMovesTheClips) {
    AddAudioChannel("Voice");
    Clip(0, 1, "one");
    Clip(0, 2, "two");
    Clip(7, 1, "another project");
    dir.Write("audio/1-2.wav", "stale");  // ID 1 is free: its stale clip file is replaced
    const std::string path = dir / "song.mvr";
    ASSERT_TRUE(SaveProject_To_File(path, false, true));

    EXPECT_EQ(ProjectID, 1);
    EXPECT_EQ(Read("1.idp"), path + "\r\n");
    EXPECT_EQ(Read("1-1.wav"), "one");
    EXPECT_EQ(Read("1-2.wav"), "two");
    EXPECT_EQ(Read("1-2.snp"), "two overview");
    EXPECT_FALSE(Exists("0-1.wav"));
    EXPECT_FALSE(Exists("0-2.snp"));
    EXPECT_TRUE(Exists("7-1.wav"));
    EXPECT_EQ(ProjectPath, path);
    EXPECT_FALSE(ProjectChanged);
    EXPECT_EQ(RecentFiles[0], path);
    EXPECT_TRUE(views.Has("frame.SetCaption(Melvora - Untitled [" + path + "])"));

    // Saved again under the same name: the ID stays and no clip is touched.
    Clip(1, 3, "three");
    ASSERT_TRUE(SaveProject_To_File(path, false, true));
    EXPECT_EQ(ProjectID, 1);
    EXPECT_TRUE(Exists("1-3.wav"));
    EXPECT_FALSE(Exists("2.idp"));

    // Save As: a new ID, the clips copied; the project saved before keeps its own.
    ASSERT_TRUE(SaveProject_To_File(dir / "copy.mvr", true, true));
    EXPECT_EQ(ProjectID, 2);
    EXPECT_EQ(Read("2-1.wav"), "one");
    EXPECT_EQ(Read("2-3.wav"), "three");
    EXPECT_TRUE(Exists("1-1.wav"));
    EXPECT_TRUE(Exists("1.idp"));
}

TEST_F(SaveProjectTest, TheFirstFreeIDIsTakenAndAProjectWithoutAudioHasNone) {
    for (int n = 1; n <= 4; ++n) dir.Write("audio/" + std::to_string(n) + ".idp", "taken\r\n");
    dir.Write("audio/7.idp", "taken\r\n");
    EXPECT_EQ(Find_FreeProjectID(), 5);

    ProjectID = 3;  // Save As of a project with an ID but no audio channel
    ASSERT_TRUE(SaveProject_To_File(dir / "midi.mvr", true, false));
    EXPECT_EQ(ProjectID, 0);
    EXPECT_FALSE(Exists("5.idp"));
}

TEST_F(SaveProjectTest, AFailedSaveLeavesTheOldFileAndTheClipsWhereTheyWere) {
    AddAudioChannel("Voice");
    Clip(0, 1, "one");
    const std::string path = dir.Write("song.mvr", "the old project");
    ProjectChanged = true;
    ProjectPath = "old path";
    // Files may grow to 10000 bytes only: the clips can be copied, the project
    // file cannot be written whole.
    bool saved = true;
    {
        const FileSizeLimit limit(10000);
        saved = SaveProject_To_File(path, false, true);
    }

    EXPECT_FALSE(saved);
    // The message names the file and says why.
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_TRUE(ShownFileError("Error saving file", path, ": File too large")) << ui.Texts()[0];
    EXPECT_EQ(dir.Read("song.mvr"), "the old project");
    // The clips stay under the names the project on disk uses.
    EXPECT_EQ(Read("0-1.wav"), "one");
    EXPECT_EQ(Read("0-1.snp"), "one overview");
    EXPECT_EQ(ProjectID, 0);
    EXPECT_TRUE(ProjectChanged);
    EXPECT_EQ(ProjectPath, "old path");
    // No temporary file is left beside the target.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename().string().find(".song.mvr"), std::string::npos) << e.path();
}

// A disk that fills up half-way through a save under a new ID: at the first
// clip copy, at the second, or at the project file itself. The save fails and
// leaves nothing it made: no marker reserving the ID, no clip copied for it
// (not even a part), no temporary file; the project's own clips stay.
TEST_F(SaveProjectTest, ASaveThatFillsTheDiskHalfWayLeavesNoMarkerClipCopyOrTemporaryFile) {
    AddAudioChannel("Voice");
    const std::string small(1000, 's');
    const std::string large(40000, 'l');
    std::string projectBytes;
    ASSERT_TRUE(BuildProjectFile(projectBytes, 1, false));
    ASSERT_GT(projectBytes.size(), 2 * small.size());
    const struct {
        const char* where;
        std::string firstClip, secondClip;
        rlim_t limit;
        bool copyOnly;  // Save a copy in place of Save As
        std::string reason;  // how the message's reason begins
    } cases[] = {
        {"the first clip", large, small, 20000, false, "cannot write " + (dir / "audio/1-1.wav")},
        {"the second clip", small, large, 20000, false, "cannot write " + (dir / "audio/1-2.wav")},
        {"the project file", small, small, static_cast<rlim_t>(projectBytes.size() / 2), false, "cannot write "},
        {"a copy's second clip", small, large, 20000, true, "cannot write " + (dir / "audio/1-2.wav")},
        {"a copy's project file", small, small, static_cast<rlim_t>(projectBytes.size() / 2), true, "cannot write "},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir / "audio");
        std::filesystem::create_directories(dir / "audio");
        Clip(0, 1, c.firstClip);
        Clip(0, 2, c.secondClip);
        ProjectID = 0;
        const std::string path = dir.Write("song.mvr", "the old project");
        ui.messages.clear();
        bool saved = true;
        {
            const FileSizeLimit full(c.limit);
            saved = c.copyOnly ? SaveProjectCopy_To_File(path) : SaveProject_To_File(path, true, false);
        }
        EXPECT_FALSE(saved) << c.where;
        ASSERT_EQ(ui.Texts().size(), 1u) << c.where;
        EXPECT_TRUE(ShownFileError("Error saving file", path, ": File too large")) << c.where << ": " << ui.Texts()[0];
        EXPECT_EQ(ui.Texts()[0].find(c.reason), ("Error saving file\r\n" + path + "\r\n").size()) << ui.Texts()[0];
        EXPECT_EQ(dir.Read("song.mvr"), "the old project") << c.where;
        std::set<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir / "audio")) left.insert(e.path().filename().string());
        EXPECT_EQ(left, (std::set<std::string>{"0-1.wav", "0-1.snp", "0-2.wav", "0-2.snp"})) << c.where;
        EXPECT_EQ(Read("0-1.wav"), c.firstClip) << c.where;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_NE(e.path().filename().string().rfind(".song.mvr.", 0), 0u) << c.where << ": " << e.path();
        EXPECT_EQ(ProjectID, 0) << c.where;
    }
}

TEST_F(SaveProjectTest, ASaveIntoAMissingFolderFailsAndWritesNothing) {
    ProjectChanged = true;
    EXPECT_FALSE(SaveProject_To_File(dir / "no/such/folder/song.mvr", false, false));
    EXPECT_TRUE(ShownFileError("Error saving file", dir / "no/such/folder/song.mvr", ": No such file or directory"))
        << ui.Texts().back();
    EXPECT_TRUE(ProjectChanged);
    EXPECT_EQ(ProjectPath, "");
}

// The name chosen in the Save dialog is the file written: on this system a file
// whose name differs only in case is another file, which the save leaves alone.
TEST_F(SaveProjectTest, ASaveNeverReplacesAFileWhoseNameDiffersOnlyInCase) {
    dir.Write("song.mvr", "the user's other file");
    AddChannel(GetFreeChannelID(), false, -1, true, "");
    ASSERT_TRUE(SaveProject_To_File(dir / "Song.mvr", true, false));
    EXPECT_EQ(dir.Read("song.mvr"), "the user's other file");
    EXPECT_EQ(dir.Read("Song.mvr").substr(0, 4), "MVR2");
    EXPECT_EQ(ProjectPath, dir / "Song.mvr");
    // A project opened under another case of its name is saved back to its own
    // file: its path is the name on disk.
    ASSERT_TRUE(LoadProject_From_File(dir / "SONG.MVR", false, false));
    EXPECT_EQ(ProjectPath, dir / "Song.mvr");
}

TEST_F(SaveProjectTest, LoadingAProjectOfAnotherInstallationDeletesNoClips) {
    std::vector<bool> deleted;
    ProjectHooks().Delete_UnusedAudioFiles = [&deleted](bool includeUndo) { deleted.push_back(includeUndo); };
    AddAudioChannel("Voice");
    ASSERT_TRUE(SaveProject_To_File(dir / "song.mvr", false, false));

    ASSERT_TRUE(LoadProject_From_File(dir / "song.mvr", false, false));
    EXPECT_EQ(deleted, std::vector<bool>{false});
    EXPECT_FALSE(Shown("The installation of Melvora used to create this file\r\n"
                       "is not the same as this one, this might result in invalid\r\n"
                       "audio channels."));

    InstallationID = 1;  // another installation opens the same file
    ASSERT_TRUE(LoadProject_From_File(dir / "song.mvr", false, false));
    EXPECT_EQ(deleted.size(), 1u);
    EXPECT_TRUE(Shown("The installation of Melvora used to create this file\r\n"
                      "is not the same as this one, this might result in invalid\r\n"
                      "audio channels."));
}

// A completed save of a file takes back the IDs that saves of that same file
// took and never completed (their markers and clips), and nothing else: not the
// IDs of other files, nor the ID the file held before it was replaced, which a
// copy of it made outside the program still uses.
TEST_F(SaveProjectTest, ASaveRemovesTheIDsThatUnfinishedSavesOfItsFileTook) {
    AddAudioChannel("Voice");
    Clip(0, 1, "one");
    const std::string path = dir / "song.mvr";
    ASSERT_TRUE(SaveProject_To_File(path, false, false));
    ASSERT_EQ(ProjectID, 1);
    const std::string other = dir.Write("other.mvr", "another project");
    dir.Write("audio/5.idp", path + "\r\n");  // a save of this file killed half-way
    Clip(5, 1, "copied by the killed save");
    dir.Write("audio/6.idp", other + "\r\n");
    Clip(6, 1, "another project's");

    ASSERT_TRUE(SaveProject_To_File(path, false, false));
    EXPECT_FALSE(Exists("5.idp"));
    EXPECT_FALSE(Exists("5-1.wav"));
    EXPECT_FALSE(Exists("5-1.snp"));
    EXPECT_TRUE(Exists("6.idp"));
    EXPECT_TRUE(Exists("6-1.wav"));
    EXPECT_EQ(Read("1-1.wav"), "one");

    // A copy made outside the program, then another project saved over the file.
    std::filesystem::copy_file(path, dir / "copy.mvr");
    NewProject();
    AddAudioChannel("Guitar");
    Clip(0, 1, "two");
    ASSERT_TRUE(SaveProject_To_File(path, true, false));
    EXPECT_EQ(ProjectID, 2);
    EXPECT_EQ(Read("1-1.wav"), "one") << "the copy's clip";
    EXPECT_TRUE(Exists("1.idp"));
    EXPECT_EQ(Read("2-1.wav"), "two");
}

// Marker files name their project in the stored text of the other files: a
// path in any alphabet as UTF-8, and one that Windows-1252 holds as before.
TEST_F(SaveProjectTest, MarkersNameProjectsInFoldersOfAnyAlphabet) {
    AddAudioChannel("Voice");
    std::filesystem::create_directories(dir / "Музыка");
    const std::string song = dir / "Музыка/Песня.mvr";
    ASSERT_TRUE(SaveProject_To_File(song, false, false));
    EXPECT_EQ(Read("1.idp"), song + "\r\n");
    EXPECT_TRUE(ProjectIDMarkerNames(1, song));

    const std::string cafe = dir / "Café.mvr";
    ASSERT_TRUE(SaveProject_To_File(cafe, true, false));
    EXPECT_EQ(Read("2.idp"), text::Utf8ToCp1252(cafe) + "\r\n");
    EXPECT_TRUE(ProjectIDMarkerNames(2, cafe));
}

}  // namespace
}  // namespace mvr::test
