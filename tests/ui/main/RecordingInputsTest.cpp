// The top bar's recording device and input lists over a recording system of the
// test's own: which devices are offered, which input is selected, what choosing
// one does in the device, and the transport's audio recording taking the chosen
// device.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "support/FakeRecordingSystem.h"
#include "transport/RunTestSupport.h"
#include "ui/main/AudioInputCombos.h"

namespace mvr {
namespace {

using test::FakeRecordingSystem;

QStringList Items(const QComboBox& c) {
    QStringList out;
    for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
    return out;
}

struct RecordingInputsTest : ::testing::Test {
    FakeRecordingSystem fake;
    QComboBox combo1;
    QComboBox combo2;

    FakeRecordingSystem::Device& Card(const std::string& name, std::vector<bool> on) {
        FakeRecordingSystem::Device& d = fake.Add(name);
        d.inputs.clear();
        for (std::size_t i = 0; i < on.size(); ++i) d.inputs.push_back({name + " in " + std::to_string(i), on[i]});
        return d;
    }
};

TEST_F(RecordingInputsTest, DevicesThatRecord44kHz16BitAreListedAndTheFirstShowsItsInputs) {
    Card("Mic card", {false, true, false});
    Card("Old card", {true}).formats = audio::RecordingFormats{{11025, 22050}, true, 2};
    Card("USB card", {true, false});
    AudioInputCombos combos(fake, &combo1, &combo2);
    combos.FillAudioInputs();

    EXPECT_EQ(Items(combo1), (QStringList{"Mic card", "USB card"}));
    EXPECT_EQ(combo1.itemData(0).toInt(), 0);
    EXPECT_EQ(combo1.itemData(1).toInt(), 2);  // the device number, not the item's
    EXPECT_EQ(combo1.currentIndex(), 0);
    EXPECT_EQ(Items(combo2), (QStringList{"Mic card in 0", "Mic card in 1", "Mic card in 2"}));
    EXPECT_EQ(combo2.currentIndex(), 1);
    // Selecting the input that is on switches it on again; no other device was touched.
    EXPECT_EQ(fake.switchedOn, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(ChosenRecordingDevice(&combo1), std::optional<std::int32_t>(0));
    EXPECT_EQ(fake.openNow, 0);
    EXPECT_EQ(fake.maxOpenAtOnce, 1);
}

// Two cards of one model describe themselves alike: each entry shows its own
// name beside the description (or its number, where it has no name), keeps its
// device number, and lists its own inputs.
TEST_F(RecordingInputsTest, DevicesOfOneDescriptionAreToldApartByTheirOwnNames) {
    Card("USB Audio Device", {true}).name = "hw:1,0";
    Card("Built-in Audio", {true}).name = "hw:0,0";
    FakeRecordingSystem::Device& second = Card("USB Audio Device", {false, true});
    second.name = "hw:2,0";
    second.inputs[0].name = "Line";
    second.inputs[1].name = "Mic";
    Card("Headset", {true});
    Card("Headset", {true});
    AudioInputCombos combos(fake, &combo1, &combo2);
    combos.FillAudioInputs();

    EXPECT_EQ(Items(combo1), (QStringList{"USB Audio Device (hw:1,0)", "Built-in Audio", "USB Audio Device (hw:2,0)",
                                          "Headset (device 3)", "Headset (device 4)"}));
    for (int i = 0; i < combo1.count(); ++i) EXPECT_EQ(combo1.itemData(i).toInt(), i);

    QTest::keyClick(&combo1, Qt::Key_Down);
    QTest::keyClick(&combo1, Qt::Key_Down);
    ASSERT_EQ(ChosenRecordingDevice(&combo1), std::optional<std::int32_t>(2));
    EXPECT_EQ(Items(combo2), (QStringList{"Line", "Mic"}));
    EXPECT_EQ(combo2.currentIndex(), 1);
}

TEST_F(RecordingInputsTest, ADeviceWithEveryInputOffSelectsNone) {
    Card("Quiet card", {false, false, false});
    AudioInputCombos combos(fake, &combo1, &combo2);
    combos.FillAudioInputs();
    EXPECT_EQ(combo2.count(), 3);
    EXPECT_EQ(combo2.currentIndex(), -1);
    EXPECT_TRUE(fake.switchedOn.empty());
}

TEST_F(RecordingInputsTest, NoDeviceLeavesBothListsEmpty) {
    Card("Old card", {true}).formats = audio::RecordingFormats{{22050}, true, 2};
    Card("Broken card", {true}).opens = false;
    combo2.addItem(QStringLiteral("stale"));
    AudioInputCombos combos(fake, &combo1, &combo2);
    combos.FillAudioInputs();
    EXPECT_EQ(combo1.count(), 0);
    EXPECT_EQ(combo1.currentIndex(), -1);
    EXPECT_EQ(combo2.count(), 1);  // nothing chosen: the inputs stay as they were
    EXPECT_EQ(ChosenRecordingDevice(&combo1), std::nullopt);
}

TEST_F(RecordingInputsTest, ChoosingWithTheKeysListsTheDevicesInputsAndSwitchesTheChosenOneOn) {
    Card("First", {true});
    Card("Second", {false, false, true});
    Card("Third", {true, true});
    AudioInputCombos combos(fake, &combo1, &combo2);
    combos.FillAudioInputs();
    fake.switchedOn.clear();

    QTest::keyClick(&combo1, Qt::Key_Down);
    ASSERT_EQ(combo1.currentIndex(), 1);
    EXPECT_EQ(Items(combo2), (QStringList{"Second in 0", "Second in 1", "Second in 2"}));
    EXPECT_EQ(combo2.currentIndex(), 2);

    QTest::keyClick(&combo2, Qt::Key_Up);
    EXPECT_EQ(combo2.currentIndex(), 1);
    EXPECT_EQ(fake.switchedOn, (std::vector<std::pair<int, int>>{{1, 2}, {1, 1}}));
    EXPECT_TRUE(fake.devices[1].inputs[1].on);
    EXPECT_FALSE(fake.devices[1].inputs[2].on);

    // A device that no longer opens when chosen: no inputs, none selected.
    fake.devices[2].opens = false;
    QTest::keyClick(&combo1, Qt::Key_Down);
    EXPECT_EQ(combo2.count(), 0);
    EXPECT_EQ(combo2.currentIndex(), -1);
    EXPECT_EQ(fake.openNow, 0);
}

// The transport's audio recording, from the test's recording fixture.
class FakeAudioRecording final : public AudioRecordingCalls {
public:
    std::vector<std::string> starts;
    std::int32_t Get_FreeAudioFileN(std::int32_t) override { return 1; }
    std::string Get_AudioFilePath(std::int32_t) override { return "/clips/1.wav"; }
    std::string Get_SnapshotPath(std::int32_t) override { return "/clips/1.snp"; }
    std::int32_t Start_AudioRecording(std::int32_t Device, std::int32_t Channels, const std::string&) override {
        starts.push_back(std::to_string(Device) + " " + std::to_string(Channels));
        return 7;  // the device refuses: the command ends with its message
    }
    void Cancel_AudioRecording(const std::string&) override { ADD_FAILURE() << "no recording started"; }
    void RecordWithPlayback(std::int32_t, double, bool, bool, std::function<void()>) override {}
    bool Create_WavSnapshot(const std::string&, const std::string&, std::int32_t, std::int32_t&) override {
        return false;
    }
};

class RecordingDeviceToTransportTest : public test::RunFixture {};

TEST_F(RecordingDeviceToTransportTest, TheChosenDeviceReachesTheTransport) {
    constexpr std::int32_t kVoiceID = 2002;
    ASSERT_EQ(AddChannel(kVoiceID, true, 2, true, "Voice"), 2);
    test::CurrentChannelPanel props;
    props.CurrentChannelID = kVoiceID;
    FakeAudioRecording recorder;
    RunHooks().AudioRecording = &recorder;

    FakeRecordingSystem fake;
    fake.Add("Old card").formats = audio::RecordingFormats{{22050}, true, 2};
    fake.Add("First card");
    fake.Add("Second card");
    QComboBox combo1;
    QComboBox combo2;
    AudioInputCombos combos(fake, &combo1, &combo2);
    QComboBox* shown = nullptr;  // the top bar's list, once there is one
    InstallRecordingDeviceHook([&] { return shown; });

    Transport_Record();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please select the audio device to record from"});
    shown = &combo1;
    Transport_Record();  // still nothing chosen
    EXPECT_EQ(ui.Texts().size(), 2u);
    EXPECT_TRUE(recorder.starts.empty());

    combos.FillAudioInputs();
    QTest::keyClick(&combo1, Qt::Key_Down);
    ASSERT_EQ(combo1.currentText(), QStringLiteral("Second card"));
    ui.messages.clear();
    Transport_Record();
    EXPECT_EQ(recorder.starts, std::vector<std::string>{"2 2"});
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error initializing input device\r\nError: 7"});
}

}  // namespace
}  // namespace mvr
