// The project's clip files: their names, the choice of a free number, and the
// clean-up that deletes the files no clip uses, through the program's own
// wiring (the channels and the undo steps mark their clips through the model's
// hook) and its project files.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioFiles.h"
#include "audio/WavTestFiles.h"
#include "model/UndoPush.h"
#include "project/LoadProject.h"
#include "project/ProjectTestSupport.h"
#include "project/SaveProject.h"

namespace mvr::test {
namespace {

class AudioFilesTest : public ProjectTest {
protected:
    // The names in the projects audio folder.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Audio())) names.insert(e.path().filename().string());
        return names;
    }
    void Put(const std::string& name) { dir.Write("audio/" + name, name); }
    static void AddClip(std::int32_t slot, double start, std::int32_t fileN) {
        AudioClipData clip;
        clip.LengthMS = 1000;
        clip.FadeInEndMS = -1;
        clip.FadeOutStartMS = -1;
        clip.FileN = fileN;
        Events(slot).AddNewEvent(EventType_AudioClip, start, &clip);
    }
    // The first audio channel's slot.
    static std::int32_t AudioSlot() {
        for (int s = 0; s < kUserChannelSlots; ++s)
            if (ChannelSlotInUse(s) && IsAudioChannel(Rec(s))) return s;
        return -1;
    }
    static std::vector<std::int32_t> FileNumbers(std::int32_t slot) {
        std::vector<std::int32_t> numbers;
        Events(slot).ForEachEventInOrder([&](std::int32_t, double, std::int32_t type, std::int32_t, const EventData& d) {
            if (type == EventType_AudioClip) numbers.push_back((*std::get<const AudioClipData*>(d)).FileN);
            return true;
        });
        return numbers;
    }
};

TEST_F(AudioFilesTest, NamesAreTheProjectIDAHyphenAndTheNumber) {
    ProjectID = 0;
    EXPECT_EQ(Get_AudioFilePath(3), Audio() + "/0-3.wav");
    ProjectID = 27;
    EXPECT_EQ(Get_SnapshotPath(12), Audio() + "/27-12.snp");
    EXPECT_EQ(Get_AudioFilePath(2147483647), Audio() + "/27-2147483647.wav");
}

TEST_F(AudioFilesTest, TheFirstNumberWithoutAWavFileIsFreeAndAnOverviewAloneTakesNone) {
    ProjectID = 4;
    for (const char* f : {"4-0.wav", "4-1.wav", "4-3.wav", "4-2.snp", "5-2.wav", "4-4.WAV"}) Put(f);
    EXPECT_EQ(Get_FreeAudioFileN(0), 2);  // the gap
    EXPECT_EQ(Get_FreeAudioFileN(3), 5);  // 4 is taken whatever the case of its extension
    EXPECT_EQ(Get_FreeAudioFileN(7), 7);
    EXPECT_EQ(Get_FreeAudioFileN(2147483647), 2147483647);
}

// One clean-up per row: the clips of an audio channel (marked in their order),
// those only an undo or a redo step holds, and the files that stay.
TEST_F(AudioFilesTest, TheCleanUpDeletesTheFilesOfUnusedNumbersUpToTheBound) {
    const struct {
        const char* what;
        std::vector<std::int32_t> clips;
        std::vector<std::int32_t> undoOnly;
        std::vector<std::int32_t> redoOnly;
        bool includeUndo;
        std::vector<std::string> files;
        std::set<std::string> left;
    } cases[] = {
        {"clips 0 and 2; 1 and 5 go, a stray 500 and other IDs stay",
         {0, 2}, {}, {}, false,
         {"7-0.wav", "7-1.wav", "7-1.snp", "7-2.wav", "7-2.snp", "7-5.wav", "7-500.wav", "8-1.wav", "70-1.wav",
          "8.idp", "7-9.snp"},
         {"7-0.wav", "7-2.wav", "7-2.snp", "7-500.wav", "8-1.wav", "70-1.wav", "8.idp", "7-9.snp"}},
        {"two clips share a number", {3, 3}, {}, {}, false, {"7-3.wav", "7-3.snp", "7-4.wav"}, {"7-3.wav", "7-3.snp"}},
        {"a number above 65535 raises the bound to itself + 50", {70000}, {}, {}, false,
         {"7-70000.wav", "7-3.wav", "7-70050.wav", "7-70051.wav"}, {"7-70000.wav", "7-70051.wav"}},
        {"the bound follows the marks in their order: 60 raises it to 110, 100 then leaves it", {60, 100}, {}, {}, false,
         {"7-60.wav", "7-100.wav", "7-110.wav", "7-111.wav", "7-150.wav"}, {"7-60.wav", "7-100.wav", "7-111.wav", "7-150.wav"}},
        {"with IncludeUndo the numbers of undo and redo steps stay", {1}, {4}, {6}, true,
         {"7-1.wav", "7-4.wav", "7-6.wav", "7-8.wav"}, {"7-1.wav", "7-4.wav", "7-6.wav"}},
        {"without IncludeUndo they go", {1}, {4}, {6}, false,
         {"7-1.wav", "7-4.wav", "7-6.wav"}, {"7-1.wav"}},
        {"damaged numbers: -1 marks nothing, 2147483647 no list that long", {-1, 2147483647}, {}, {}, false,
         {"7-0.wav", "7-1.wav", "7-2147483647.wav", "7-2147483647.snp"}, {"7-2147483647.wav", "7-2147483647.snp"}},
        {"a name that is no number's own stays", {}, {}, {}, false,
         {"7-01.wav", "7-x.wav", "7-2.WAV", "7-2.snp"}, {"7-01.wav", "7-x.wav"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewProject();
        UndoModule::ClearAllSteps();
        std::filesystem::remove_all(Audio());
        std::filesystem::create_directories(Audio());
        ProjectID = 7;
        const std::int32_t slot = AddAudioChannel("Voice");
        for (std::size_t i = 0; i < c.clips.size(); ++i) AddClip(slot, static_cast<double>(i), c.clips[i]);
        // A number only the undo stack holds: recorded, then the clip deleted.
        for (const std::int32_t n : c.undoOnly) {
            AddClip(slot, 50.0, n);
            UndoPush(UndoPushKind::ChannelEvents, "add clip", slot);
            Events(slot).DeleteEvent(Events(slot).GetEvent_ID(Events(slot).GetTotalEvents()), -1);
        }
        // A number only the redo stack holds: added after a step, then undone.
        for (const std::int32_t n : c.redoOnly) {
            UndoPush(UndoPushKind::ChannelEvents, "add clip", slot);
            AddClip(slot, 60.0, n);
            UndoModule::Undo();
        }
        for (const std::string& f : c.files) Put(f);

        Delete_UnusedAudioFiles(c.includeUndo);
        EXPECT_EQ(Files(), c.left);
    }
}

TEST_F(AudioFilesTest, NothingIsDeletedWhenTheUsedNumbersCannotBeKnown) {
    ProjectID = 7;
    Put("7-1.wav");
    const auto mark = Services().Mark_AudioFileUsed;
    Services().Mark_AudioFileUsed = nullptr;  // no channel can mark its clips
    Delete_UnusedAudioFiles(false);
    EXPECT_EQ(Files(), std::set<std::string>{"7-1.wav"});

    Services().Mark_AudioFileUsed = mark;
    const std::int32_t slot = AddAudioChannel("Voice");
    AddClip(slot, 0.0, 2);
    UndoPush(UndoPushKind::ChannelEvents, "add clip", slot);
    std::filesystem::remove_all(dir / "temp");  // the step's file is gone
    Delete_UnusedAudioFiles(true);
    EXPECT_EQ(Files(), std::set<std::string>{"7-1.wav"});
}

TEST_F(AudioFilesTest, ANumberAbove65535SurvivesSaveLoadAndUndo) {
    const std::int32_t slot = AddAudioChannel("Voice");
    AddClip(slot, 0.0, 70000);
    Put("0-70000.wav");
    const std::string path = dir / "song.mvr";
    ASSERT_TRUE(SaveProject_To_File(path, false, false));
    ASSERT_TRUE(LoadProject_From_File(path, false, false));
    ASSERT_EQ(ProjectID, 1);
    const std::int32_t loaded = AudioSlot();
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(FileNumbers(loaded), std::vector<std::int32_t>{70000});
    EXPECT_TRUE(Files().count("1-70000.wav"));

    UndoPush(UndoPushKind::ChannelEvents, "delete clip", loaded);
    Events(loaded).DeleteEvent(Events(loaded).GetEvent_ID(Events(loaded).FirstEventI), -1);
    Delete_UnusedAudioFiles(true);  // the undo step still holds it
    EXPECT_TRUE(Files().count("1-70000.wav"));
    UndoModule::Undo();
    EXPECT_EQ(FileNumbers(loaded), std::vector<std::int32_t>{70000});
}

// A project whose clip files are gone or damaged says so once as it opens, in
// one message that lists every such clip (channel, place, file and why); the
// clips that play and the files themselves are left alone.
TEST_F(AudioFilesTest, OpeningAProjectListsTheClipsThatCannotBeReadInOneMessage) {
    const std::int32_t voice = AddAudioChannel("Voice");
    const std::int32_t guitar = AddAudioChannel(" Guitar ");
    AddClip(voice, 0.0, 1);   // plays
    AddClip(voice, 8.0, 2);   // missing
    AddClip(guitar, 4.5, 3);  // no sound file
    AddClip(guitar, 6.0, 4);  // its samples cut short
    AddClip(guitar, 2.0, 5);  // three channels
    const std::string good = SquareWav(44100, 1, 4410);
    for (const auto& [n, bytes] : std::vector<std::pair<int, std::string>>{
             {1, good},
             {3, "these bytes are no sound"},
             {4, good.substr(0, good.size() - 100)},
             {5, Pcm16Wav(44100, 3, 10, [](std::size_t, int) { return std::int16_t{0}; })}})
        dir.Write("audio/0-" + std::to_string(n) + ".wav", bytes);
    const std::string path = dir / "song.mvr";
    ASSERT_TRUE(SaveProject_To_File(path, false, false));
    ASSERT_EQ(ProjectID, 1);
    const std::set<std::string> files = Files();

    ui.messages.clear();
    ASSERT_TRUE(LoadProject_From_File(path, true, false));
    const std::string clip = Audio() + "/1-";
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                              "These audio clips of this project cannot be read and play silent:\r\n"
                              "Voice, bar 3:1.0: " + clip + "2.wav (the file is missing)\r\n"
                              "Guitar, bar 1:3.0: " + clip + "5.wav (the file's sample rate or channel count cannot be played)\r\n"
                              "Guitar, bar 2:1.5: " + clip + "3.wav (the file is damaged or is no sound file)\r\n"
                              "Guitar, bar 2:3.0: " + clip + "4.wav (the file is damaged or is no sound file)"});
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(dir.Read("audio/1-3.wav"), "these bytes are no sound");

    // With every clip whole, nothing is said.
    for (int n : {2, 3, 4, 5}) dir.Write("audio/1-" + std::to_string(n) + ".wav", good);
    ui.messages.clear();
    ASSERT_TRUE(LoadProject_From_File(path, true, false));
    EXPECT_TRUE(ui.messages.empty()) << ui.Texts()[0];
}

// A copy of a project file made in a file manager shares the project's ID and
// so its clip files: loading either must not delete what only the other uses.
TEST_F(AudioFilesTest, ACopiedProjectFileDeletesNothingAndItsNextSaveTakesANewID) {
    AddClip(AddAudioChannel("Voice"), 0.0, 0);
    Put("0-0.wav");
    const std::string song = dir / "song.mvr";
    ASSERT_TRUE(SaveProject_To_File(song, false, false));
    ASSERT_EQ(ProjectID, 1);
    const std::string copy = dir / "copy.mvr";
    std::filesystem::copy_file(song, copy);
    // The original gets a take the copy does not know.
    ASSERT_TRUE(LoadProject_From_File(song, true, false));
    AddClip(AudioSlot(), 4.0, 1);
    Put("1-1.wav");
    ASSERT_TRUE(SaveProject_To_File(ProjectPath, false, false));
    ASSERT_EQ(ProjectID, 1);

    ASSERT_TRUE(LoadProject_From_File(copy, true, false));
    EXPECT_EQ(ProjectID, 1);
    EXPECT_TRUE(ProjectIDBorrowed);
    EXPECT_EQ(Files(), (std::set<std::string>{"1.idp", "1-0.wav", "1-1.wav"}));

    // A plain save of the copy gives it an ID and clips of its own.
    ASSERT_TRUE(SaveProject_To_File(ProjectPath, false, false));
    EXPECT_EQ(ProjectID, 2);
    EXPECT_FALSE(ProjectIDBorrowed);
    EXPECT_EQ(Files(), (std::set<std::string>{"1.idp", "1-0.wav", "1-1.wav", "2.idp", "2-0.wav", "2-1.wav"}));
    EXPECT_EQ(dir.Read("audio/2.idp"), copy + "\r\n");
    EXPECT_EQ(dir.Read("audio/1.idp"), song + "\r\n");

    // Each file now cleans up its own ID: the copy's unused take goes, the
    // original keeps both of its own.
    ASSERT_TRUE(LoadProject_From_File(copy, false, false));
    EXPECT_FALSE(ProjectIDBorrowed);
    ASSERT_TRUE(LoadProject_From_File(song, false, false));
    EXPECT_FALSE(ProjectIDBorrowed);
    EXPECT_EQ(Files(), (std::set<std::string>{"1.idp", "1-0.wav", "1-1.wav", "2.idp", "2-0.wav"}));

    // The file reached by another name (a link) is the marker's own file.
    std::filesystem::create_symlink(song, dir / "link.mvr");
    Put("1-3.wav");
    ASSERT_TRUE(LoadProject_From_File(dir / "link.mvr", false, false));
    EXPECT_FALSE(ProjectIDBorrowed);
    EXPECT_FALSE(Files().count("1-3.wav"));
    // A moved file is not: its ID's clips stay, at the cost of stale ones.
    std::filesystem::rename(song, dir / "moved.mvr");
    ASSERT_TRUE(LoadProject_From_File(dir / "moved.mvr", false, false));
    EXPECT_TRUE(ProjectIDBorrowed);
}

}  // namespace
}  // namespace mvr::test
