// An undo step whose work file cannot be written is not recorded, and a push
// that fails changes nothing: both stacks (their steps, the oldest step of a
// full stack, the redo steps), the work-file counter and the project's changed
// mark stay as they were; the files the step had written are gone; the user is
// told which file could not be written. Undo and Redo likewise refuse to restore
// a step whose inverse cannot be written.

#include <algorithm>
#include <filesystem>

#include "model/ModelTestSupport.h"
#include "model/TempoChangeClass.h"
#include "model/UndoTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingUi.h"

namespace mvr::test {
namespace {

using UndoModule::RedoCount;
using UndoModule::RedoStep;
using UndoModule::UndoCount;
using UndoModule::UndoStep;

class UndoFailureTest : public UndoFixture {
protected:
    void SetUp() override {
        UndoFixture::SetUp();
        midi = AddMidi("Lead");
        audio = AddAudio("Voice");
        for (int i = 0; i < 4; ++i) AddNote(ListOf(midi), i * 1.0, static_cast<std::uint8_t>(60 + i));
        // One step to undo, one to redo.
        ASSERT_TRUE(UndoModule::Push({UndoPushKind::ChannelEvents, "Add note", midi}));
        ASSERT_TRUE(UndoModule::Push({UndoPushKind::TempoMap, "Add tempo change"}));
        UndoModule::Undo();
        ASSERT_EQ(UndoCount(), 0);
        ASSERT_EQ(RedoCount(), 0);
        ProjectChanged = false;
        ui.messages.clear();
    }

    // The temp folder becomes a file: nothing can be written in it.
    void BreakTempFolder() {
        std::filesystem::remove_all(dir / "temp");
        dir.Write("temp", "not a folder");
    }
    void MendTempFolder() {
        std::filesystem::remove(dir / "temp");
        std::filesystem::create_directories(dir / "temp");
    }

    struct History {
        std::vector<const UndoClass*> undo, redo;
        std::string undoCaption, redoCaption;
        std::int32_t undoFiles = 0, redoFiles = 0;
        bool changed = false;
        bool operator==(const History&) const = default;
    };
    static History Now() {
        History h;
        for (std::int32_t i = 0; i <= UndoCount(); ++i) h.undo.push_back(UndoStep(i));
        for (std::int32_t i = 0; i <= RedoCount(); ++i) h.redo.push_back(RedoStep(i));
        h.undoCaption = UndoModule::UndoCaptionText();
        h.redoCaption = UndoModule::RedoCaptionText();
        h.undoFiles = UndoModule::UndoFileCounter();
        h.redoFiles = UndoModule::RedoFileCounter();
        h.changed = ProjectChanged;
        return h;
    }

    std::int32_t midi = -1;
    std::int32_t audio = -1;
    RecordingUi ui;
};

// Every push kind that writes a work file.
const struct {
    UndoPushKind what;
    bool byID;  // Index names the channel by ID
    bool audio;
} kFilePushes[] = {
    {UndoPushKind::ChannelEvents, false, false},  {UndoPushKind::TempoMap, false, false},
    {UndoPushKind::SongAndMC, false, false},      {UndoPushKind::ChannelRemoved, true, false},
    {UndoPushKind::ChannelAndMaps, false, false}, {UndoPushKind::AllChannels, false, false},
    {UndoPushKind::AllChannelsAndMC, false, false}, {UndoPushKind::ChannelVolume, false, false},
    {UndoPushKind::ChannelVolume, false, true},   {UndoPushKind::VolumeMap, false, false},
    {UndoPushKind::PanMap, false, false},         {UndoPushKind::AudioCurve, true, true},
};

TEST_F(UndoFailureTest, APushThatCannotWriteItsFileChangesNoHistoryAndSaysWhichFile) {
    for (const auto& c : kFilePushes) {
        const std::string name = DescribeUndoPush(c.what).Name;
        const std::int32_t slot = c.audio ? audio : midi;
        const std::int32_t index = c.byID ? ChannelTable[static_cast<std::size_t>(slot)].ChannelID : slot;
        const History before = Now();
        const std::string events = Image(ListOf(midi));
        BreakTempFolder();
        ui.messages.clear();

        const UndoPushResult r = UndoModule::Push({c.what, "Edit", index});
        EXPECT_FALSE(r) << name;
        EXPECT_EQ(std::filesystem::path(r.File).parent_path(), std::filesystem::path(dir / "temp")) << name;
        EXPECT_EQ(Now(), before) << name;
        EXPECT_EQ(Image(ListOf(midi)), events) << name;
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Can't write the undo file: " + r.File}) << name;

        // With the folder back the same push records its step, under the same file names.
        MendTempFolder();
        ASSERT_TRUE(UndoModule::Push({c.what, "Edit", index})) << name;
        const std::vector<std::string> names = FileNames(*UndoStep(0));
        EXPECT_NE(std::find(names.begin(), names.end(), std::filesystem::path(r.File).filename().string()), names.end())
            << name;
        EXPECT_EQ(RedoCount(), -1) << name;
        // Back to the history of the start for the next kind.
        UndoModule::ResetUndoModule();
        UndoEnabled = true;
        ASSERT_TRUE(UndoModule::Push({UndoPushKind::ChannelEvents, "Add note", midi}));
        ASSERT_TRUE(UndoModule::Push({UndoPushKind::TempoMap, "Add tempo change"}));
        UndoModule::Undo();
        ProjectChanged = false;
    }
}

TEST_F(UndoFailureTest, AStepThatFailsHalfWayDeletesWhatItWroteAndAFullStackKeepsItsOldestStep) {
    // The sizes of the step's two files: the channel's events, then every curve.
    for (int i = 0; i < 40; ++i) OutputPanMaps[static_cast<std::size_t>(i % 32)].Add_Point(1.0 + i, 10);
    ASSERT_TRUE(UndoModule::Push({UndoPushKind::ChannelAndMaps, "Move Events", midi}));
    const std::vector<std::string> files = UndoStep(0)->Files();
    ASSERT_EQ(files.size(), 2u);
    const auto eventsBytes = std::filesystem::file_size(files[0]);
    const auto curveBytes = std::filesystem::file_size(files[1]);
    ASSERT_GT(curveBytes, eventsBytes + 64);
    // A full stack (the redo stack is kept by the kinds above).
    UndoModule::ClearAllSteps();
    for (int i = 0; i < UndoModule::kStackSlots; ++i)
        ASSERT_TRUE(UndoModule::Push({UndoPushKind::Item, "tempo " + std::to_string(i), 0, UndoKind_TempoBPM}));
    ASSERT_EQ(UndoCount(), UndoModule::kStackSlots - 1);
    ProjectChanged = false;
    const History before = Now();
    const std::set<std::string> filesBefore = TempFiles();

    {
        // The events file fits, the curve file fills the disk.
        FileSizeLimit full(eventsBytes + 32);
        const UndoPushResult r = UndoModule::Push({UndoPushKind::ChannelAndMaps, "Move Events", midi});
        EXPECT_FALSE(r);
        EXPECT_EQ(std::filesystem::path(r.File).filename().string(),
                  "undofile" + std::to_string(before.undoFiles + 1) + ".dat");
    }
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(TempFiles(), filesBefore);
}

TEST_F(UndoFailureTest, UndoAndRedoWhoseInverseCannotBeWrittenRestoreNothing) {
    // An undo step for the events, and the edit it undoes.
    ASSERT_TRUE(UndoModule::Push({UndoPushKind::ChannelEvents, "Add note", midi}));
    AddNote(ListOf(midi), 30.0, 50);
    ASSERT_TRUE(UndoModule::Push({UndoPushKind::TempoMap, "Add tempo change"}));
    TempoMap.AddTempoChange(8.0, 150);
    ProjectChanged = false;
    const std::string events = Image(ListOf(midi));
    const History before = Now();
    BreakTempFolder();

    UndoModule::Undo();
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(Image(ListOf(midi)), events);
    std::int32_t id = 0;
    double beat = 0.0;
    std::int32_t bpm = 0;
    EXPECT_TRUE(TempoMap.GetTempoChange(0, id, beat, bpm));
    EXPECT_EQ(bpm, 150);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("Can't write the undo file: " + (dir / "temp"), 0), 0u) << ui.messages[0].text;

    // Redo the same: the redo step from the set-up stays where it is.
    MendTempFolder();
    UndoModule::Undo();
    const History afterUndo = Now();
    BreakTempFolder();
    UndoModule::Redo();
    EXPECT_EQ(Now(), afterUndo);
    EXPECT_EQ(ui.messages.size(), 2u);
}

}  // namespace
}  // namespace mvr::test
