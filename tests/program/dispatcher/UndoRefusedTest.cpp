// Every message that records its own undo step, with a temp folder that cannot
// be written: a message whose step needs a work file (the tempo map, a volume
// curve) is refused at SendMsg, which returns Const_NoValue and keeps the
// failure; the project, both stacks and the changed mark stay as they were, and
// the user is told which file could not be written. A message whose step is kept
// in memory (a channel's record or name, an added channel) goes through.

#include "DispatcherTestSupport.h"

#include <algorithm>
#include <filesystem>

#include "model/PanVol_Class.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "support/RecordingUi.h"

namespace mvr::test {
namespace {

class UndoRefusedTest : public UndoDispatcherTest {
protected:
    // The tempo map and the channel records as stored, to compare whole states.
    static std::string ProjectImage() {
        std::string image;
        std::int32_t id = 0, bpm = 0;
        double beat = 0.0;
        for (std::int32_t n = 0; TempoMap.GetTempoChange(n, id, beat, bpm); ++n)
            image += std::to_string(id) + "@" + std::to_string(beat) + "=" + std::to_string(bpm) + ";";
        for (std::int32_t i = 0; i < kUserChannelSlots; ++i) {
            if (!ChannelSlotInUse(i)) continue;
            const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(i)];
            image += r.Name + "/" + std::to_string(r.Patch) + "/" + std::to_string(r.OutputIndex) + "/" +
                     std::to_string(r.Intensity) + "/" + std::to_string(r.Take) + ";";
        }
        for (const PanVol_Class& curve : OutputVolumeMaps) image += std::to_string(curve.Play_GetValue_At_TimePos(0.0)) + ",";
        return image;
    }
    struct History {
        std::int32_t undo = 0, redo = 0;
        std::string undoCaption;
        bool changed = false;
        bool operator==(const History&) const = default;
    };
    static History Now() {
        return {UndoModule::UndoCount(), UndoModule::RedoCount(), UndoModule::UndoCaptionText(), ProjectChanged};
    }
    void BreakTempFolder() {
        std::filesystem::remove_all(dir / "temp");
        dir.Write("temp", "not a folder");
    }
    RecordingUi ui;
};

TEST_F(UndoRefusedTest, AMessageWhoseStepCannotBeWrittenIsRefusedAndChangesNothing) {
    const std::int32_t midi = NewChannel();
    const std::int32_t audio = NewChannel(true);
    SendMsg(Msg_AddTempoChange, 8.0, 120);
    std::int32_t tempo = 0, bpm = 0;
    double beat = 0.0;
    ASSERT_TRUE(TempoMap.GetTempoChange(0, tempo, beat, bpm));
    // Something to redo.
    SendMsg(Msg_SetChannelPatch, midi, 2);
    UndoModule::Undo();
    ASSERT_EQ(UndoModule::RedoCount(), 0);

    struct Code {
        const char* what;
        std::function<std::int32_t()> send;
        bool refused;
    };
    const Code codes[] = {
        {"move a tempo change", [&] { return SendMsg(Msg_MoveTempoChange, tempo, 12.0); }, true},
        {"add a tempo change", [&] { return SendMsg(Msg_AddTempoChange, 16.0, 90); }, true},
        {"delete a tempo change", [&] { return SendMsg(Msg_DeleteTempoChange, tempo); }, true},
        {"set a tempo change's BPM", [&] { return SendMsg(Msg_SetTempoChangeBPM, tempo, 100); }, true},
        {"set a channel's volume", [&] { return SendMsg(Msg_SetChannelVolume, midi, 40); }, true},
        {"set an audio channel's volume", [&] { return SendMsg(Msg_SetChannelVolume, audio, 40); }, true},
        {"set a patch", [&] { return SendMsg(Msg_SetChannelPatch, midi, 3); }, false},
        {"set the intensity", [&] { return SendMsg(Msg_SetChannelIntensity, midi, 70); }, false},
        {"rename", [&] { return SendMsg(Msg_SetChannelName, midi, "Bass"); }, false},
        {"move to an output", [&] { return SendMsg(Msg_SetOutputChannel, midi, 4, false); }, false},
        {"choose a take", [&] { return SendMsg(Msg_SetAudioTake, audio, 2); }, false},
        {"add a channel", [&] { return SendMsg(Msg_AddChannel, false, false, false, MsgArg(), 0); }, false},
    };
    BreakTempFolder();
    for (const Code& c : codes) {
        ProjectChanged = false;
        ui.messages.clear();
        const std::string project = ProjectImage();
        const History before = Now();
        const std::int32_t result = c.send();
        if (!c.refused) {
            EXPECT_FALSE(LastMsgFailure().has_value()) << c.what;
            EXPECT_GT(UndoModule::UndoCount(), before.undo) << c.what;  // a move records the patch too
            EXPECT_TRUE(ProjectChanged) << c.what;
            continue;
        }
        EXPECT_EQ(result, Const_NoValue) << c.what;
        ASSERT_TRUE(LastMsgFailure().has_value()) << c.what;
        EXPECT_EQ(LastMsgFailure()->Kind, FailureKind::UndoNotRecorded) << c.what;
        EXPECT_EQ(ProjectImage(), project) << c.what;
        EXPECT_EQ(Now(), before) << c.what;
        ASSERT_EQ(ui.messages.size(), 1u) << c.what;
        EXPECT_EQ(ui.messages[0].text.rfind("Can't write the undo file: " + (dir / "temp"), 0), 0u) << ui.messages[0].text;
    }
}

using RefusedChannelTest = DispatcherTest;

TEST_F(RefusedChannelTest, AChannelWhoseStepCannotBeRecordedGoesAgainAndTheMessageFails) {
    NewChannel();
    const std::int32_t count = ChannelCount;
    undo.result = UndoPushResult{false, "/t/undofile4.dat", "no space"};
    views.log.clear();
    const std::int32_t id = SendMsg(Msg_AddChannel, false, false, false, MsgArg(), 0);
    EXPECT_EQ(id, Const_NoValue);
    ASSERT_TRUE(LastMsgFailure().has_value());
    EXPECT_EQ(LastMsgFailure()->Kind, FailureKind::UndoNotRecorded);
    EXPECT_EQ(ChannelCount, count);
    // The list that showed the channel lets it go again.
    const auto added = std::find_if(views.log.begin(), views.log.end(),
                                    [](const std::string& l) { return l.rfind("list.AddNew_Channel(", 0) == 0; });
    ASSERT_NE(added, views.log.end());
    const std::string newID = added->substr(20, added->find(',') - 20);
    EXPECT_TRUE(views.Has("list.Channel_Deleted(" + newID + ")")) << newID;
}

}  // namespace
}  // namespace mvr::test
