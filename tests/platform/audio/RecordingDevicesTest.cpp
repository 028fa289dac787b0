// The recording side of the audio layer over a recording system of the test's
// own: which devices are offered, which input is found on, what a switch does,
// and that every device opened for a query is closed again.

#include <gtest/gtest.h>

#include "platform/audio/RecordingDevices.h"
#include "support/FakeRecordingSystem.h"

namespace mvr::audio {
namespace {

using test::FakeRecordingSystem;

TEST(RecordingDevices, OnlyDevicesThatRecord44kHz16BitAreOffered) {
    FakeRecordingSystem fake;
    fake.Add("Stereo card");                                        // 0: 44.1 kHz 16-bit stereo
    fake.Add("22 kHz only").formats = RecordingFormats{{8000, 11025, 22050}, true, 2};
    fake.Add("8-bit only").formats = RecordingFormats{{44100}, false, 1};
    fake.Add("Mono mic").formats = RecordingFormats{{48000, 44100}, true, 1};
    fake.Add("No channels").formats = RecordingFormats{{44100}, true, 0};
    fake.Add("Does not open").opens = false;
    fake.Add("Cannot tell").tellsFormats = false;
    fake.Add("Last card");
    int looked = 0;
    const std::vector<RecordingDeviceEntry> list = ListRecordingDevices(fake, [&] {
        ++looked;
        EXPECT_EQ(fake.openNow, 0);  // pending events run with no device open
    });
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].device, 0);
    EXPECT_EQ(list[0].description, "Stereo card");
    EXPECT_EQ(list[1].device, 3);  // the number counts the devices left out
    EXPECT_EQ(list[1].description, "Mono mic");
    EXPECT_EQ(list[2].device, 7);
    EXPECT_EQ(looked, 8);
    EXPECT_EQ(fake.openNow, 0);
    EXPECT_EQ(fake.maxOpenAtOnce, 1);
}

TEST(RecordingDevices, NoDeviceGivesAnEmptyList) {
    FakeRecordingSystem fake;
    EXPECT_TRUE(ListRecordingDevices(fake).empty());
    EXPECT_TRUE(fake.opened.empty());
}

TEST(RecordingDevices, TheLastInputThatIsOnIsSelected) {
    const struct {
        const char* what;
        std::vector<bool> on;
        int selected;
    } cases[] = {
        {"the second of three on", {false, true, false}, 1},
        {"all off", {false, false, false}, -1},
        {"two on", {true, false, true}, 2},
        {"one input, on", {true}, 0},
        {"no input", {}, -1},
    };
    for (const auto& c : cases) {
        FakeRecordingSystem fake;
        FakeRecordingSystem::Device& d = fake.Add("Card");
        d.inputs.clear();
        for (std::size_t i = 0; i < c.on.size(); ++i) d.inputs.push_back({"Line " + std::to_string(i), c.on[i]});
        const RecordingInputList inputs = ListRecordingInputs(fake, 0);
        EXPECT_EQ(inputs.names.size(), c.on.size()) << c.what;
        if (!c.on.empty()) EXPECT_EQ(inputs.names.back(), "Line " + std::to_string(c.on.size() - 1)) << c.what;
        EXPECT_EQ(inputs.selected, c.selected) << c.what;
        EXPECT_EQ(fake.openNow, 0) << c.what;
    }
}

TEST(RecordingDevices, ADeviceThatDoesNotOpenHasNoInputs) {
    FakeRecordingSystem fake;
    fake.Add("Card").opens = false;
    const RecordingInputList inputs = ListRecordingInputs(fake, 0);
    EXPECT_TRUE(inputs.names.empty());
    EXPECT_EQ(inputs.selected, -1);
    EXPECT_TRUE(ListRecordingInputs(fake, 5).names.empty());  // no such device
    EXPECT_FALSE(SwitchRecordingInputOn(fake, 0, 0));
}

TEST(RecordingDevices, SwitchingAnInputOnReachesTheDeviceAndClosesIt) {
    FakeRecordingSystem fake;
    fake.Add("Other");
    FakeRecordingSystem::Device& d = fake.Add("Card");
    d.inputs = {{"Mic", true}, {"Line", false}, {"CD", false}};
    ASSERT_TRUE(SwitchRecordingInputOn(fake, 1, 2));
    EXPECT_EQ(fake.switchedOn, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(fake.openNow, 0);
    EXPECT_EQ(ListRecordingInputs(fake, 1).selected, 2);
    EXPECT_FALSE(SwitchRecordingInputOn(fake, 1, 3));  // past the last input
}

// The system's own devices: whatever this machine has, the listing ends, lists
// each device once, and every listed device has at least one input.
TEST(RecordingDevices, TheSystemsListingEnds) {
    RecordingSystem& system = SystemRecording();
    const std::vector<RecordingDeviceEntry> list = ListRecordingDevices(system);
    int previous = -1;
    for (const RecordingDeviceEntry& e : list) {
        EXPECT_GT(e.device, previous);
        previous = e.device;
        EXPECT_FALSE(ListRecordingInputs(system, e.device).names.empty()) << e.description;
    }
    EXPECT_FALSE(system.DeviceDescription(100000).has_value());
    EXPECT_EQ(system.Open(100000), nullptr);
}

}  // namespace
}  // namespace mvr::audio
