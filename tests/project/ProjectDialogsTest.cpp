// What the project dialogs decide, without windows, and the template save that
// leaves the open project as it was.

#include <gtest/gtest.h>

#include <filesystem>

#include "ProjectTestSupport.h"
#include "audio/AudioFiles.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "project/LoadProject.h"
#include "project/ProjectDialogs.h"
#include "project/ProjectState.h"
#include "project/SaveProject.h"

namespace mvr::test {
namespace {

TEST(ProjectDialogs, PropertiesChangeOnlyWhenATextDiffers) {
    ProjectInfoRecord stored{"Song", "Me", "line 1\nline 2"};
    EXPECT_FALSE(ProjectInfoDiffers(stored, "Song", "Me", "line 1\nline 2"));
    EXPECT_TRUE(ProjectInfoDiffers(stored, "song", "Me", "line 1\nline 2"));  // case counts
    EXPECT_TRUE(ProjectInfoDiffers(stored, "Song", "Me ", "line 1\nline 2"));
    EXPECT_TRUE(ProjectInfoDiffers(stored, "Song", "Me", "line 1"));
}

TEST(ProjectDialogs, TemplateNamesAreTrimmedAndLoseOneExtension) {
    EXPECT_EQ(TemplateNameOf("  Rock band.MVR  "), "Rock band");
    EXPECT_EQ(TemplateNameOf("ballad.mvr.mvr"), "ballad.mvr");
    EXPECT_EQ(TemplateNameOf("ballad"), "ballad");
    EXPECT_EQ(TemplateNameOf("   "), "");
    EXPECT_EQ(TemplateNameOf(".mvr"), "");
    EXPECT_EQ(TemplateNameOf(" .Mvr "), "");
    // The file name: every character a file name cannot hold becomes a blank.
    EXPECT_EQ(TemplateTargetPath("/t", "what?"), "/t/what .mvr");
    EXPECT_EQ(TemplateTargetPath("/t", "a/b\\c:d*e<f>g|h\"i"), "/t/a b c d e f g h i.mvr");
}

TEST(ProjectDialogs, PitchLabelsRunFromMinusToPlusTwelve) {
    EXPECT_EQ(PitchOfScrollValue(1), -12);
    EXPECT_EQ(PitchOfScrollValue(13), 0);
    EXPECT_EQ(PitchOfScrollValue(25), 12);
    EXPECT_EQ(PitchText(-12), "-12");
    EXPECT_EQ(PitchText(0), "0");
    EXPECT_EQ(PitchText(12), "+12");
}

TEST(ProjectDialogs, SpeedFactorsFollowTheirTwoRules) {
    EXPECT_EQ(SpeedOfScrollValue(0), 50);
    EXPECT_EQ(SpeedOfScrollValue(150), 200);
    EXPECT_DOUBLE_EQ(SpeedLengthFactor(200), 0.5);
    EXPECT_DOUBLE_EQ(SpeedLengthFactor(100), 1.0);
    EXPECT_DOUBLE_EQ(SpeedLengthFactor(125), 0.8);
    EXPECT_DOUBLE_EQ(SpeedLengthFactor(80), 1.4);
    EXPECT_DOUBLE_EQ(SpeedLengthFactor(75), 1.5);  // not 100 / 75
    EXPECT_DOUBLE_EQ(SpeedLengthFactor(50), 2.0);
}

TEST(ProjectDialogs, TheNewLengthShowsBarsBeatsAndTime) {
    TempoMap.Clear();
    const std::int32_t bpm = SongBPM;
    SongBPM = 120;
    EXPECT_EQ(SpeedLengthText(0.0, 1.0), "1:1.0 (bars:beats)    0: 0: 0 (mm:ss)");
    // 16 beats at 120 BPM are 8 seconds; half the speed doubles both.
    EXPECT_EQ(SpeedLengthText(16.0, 2.0), "9:1.0 (bars:beats)    0: 16: 0 (mm:ss)");
    EXPECT_EQ(SpeedLengthText(16.0, 1.4), "6:3.4 (bars:beats)    0: 11: 2 (mm:ss)");
    SongBPM = bpm;
}

// The template save, against the project's own save: the project keeps its ID,
// its clips, its path and its changed flag; the template gets clips of its own.
class TemplateSaveTest : public ProjectTest {};

TEST_F(TemplateSaveTest, ATemplateCopiesTheClipsAndLeavesTheProjectAsItWas) {
    AddChannel(GetFreeChannelID(), true, -1, true, "Voice");
    dir.Write("audio/0-1.wav", "clip one");
    dir.Write("audio/0-1.snp", "overview");
    dir.Write("audio/0-2.wav", "clip two");
    ProjectPath = dir / "songs/live.mvr";
    ProjectChanged = true;
    ASSERT_EQ(ProjectID, 0);

    ASSERT_TRUE(SaveProjectCopy_To_File(dir / "templates/band.mvr"));
    // The template took the first free ID and has its own copies.
    EXPECT_TRUE(std::filesystem::exists(dir / "audio/1.idp"));
    EXPECT_EQ(dir.Read("audio/1-1.wav"), "clip one");
    EXPECT_EQ(dir.Read("audio/1-1.snp"), "overview");
    EXPECT_EQ(dir.Read("audio/1-2.wav"), "clip two");
    // The open project: its clips are still there, under its own ID.
    EXPECT_EQ(ProjectID, 0);
    EXPECT_EQ(dir.Read("audio/0-1.wav"), "clip one");
    EXPECT_EQ(dir.Read("audio/0-2.wav"), "clip two");
    EXPECT_EQ(ProjectPath, dir / "songs/live.mvr");
    EXPECT_TRUE(ProjectChanged);

    // A project with an ID of its own keeps it too.
    ProjectID = 7;
    dir.Write("audio/7-3.wav", "clip three");
    ASSERT_TRUE(SaveProjectCopy_To_File(dir / "templates/band2.mvr"));
    EXPECT_EQ(ProjectID, 7);
    EXPECT_EQ(dir.Read("audio/2-3.wav"), "clip three");
    EXPECT_EQ(dir.Read("audio/7-3.wav"), "clip three");

    // The template loads as a project of the template's ID.
    ASSERT_TRUE(LoadProject_From_File(dir / "templates/band.mvr", false, false));
    EXPECT_EQ(ProjectID, 1);
    EXPECT_EQ(dir.Read("audio/0-1.wav"), "clip one");
}

TEST_F(TemplateSaveTest, WithoutAudioChannelsTheTemplateTakesNoID) {
    AddChannel(GetFreeChannelID(), false, -1, true, "Piano");
    ProjectID = 3;
    ASSERT_TRUE(SaveProjectCopy_To_File(dir / "templates/piano.mvr"));
    EXPECT_FALSE(std::filesystem::exists(dir / "audio/1.idp"));
    EXPECT_EQ(ProjectID, 3);
    ASSERT_TRUE(LoadProject_From_File(dir / "templates/piano.mvr", false, false));
    EXPECT_EQ(ProjectID, 0);
}

}  // namespace
}  // namespace mvr::test
