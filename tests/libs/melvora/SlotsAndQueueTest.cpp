// The instrument slots and their MIDI event queues, with the sine test plug-in
// recording what reaches it.

#include <chrono>
#include <cstring>
#include <thread>

#include "MelvoraTestSupport.h"
#include "libs/melvora/VstSlots.h"

namespace mvr::test {
namespace {

using Midi = std::vector<std::vector<int>>;
constexpr const char* kSine = "mvr_sine";

using SlotsAndQueue = MelvoraTest;

// Each event gets its own key and velocity (i and 1 + i), so a lost, doubled or swapped event
// would show in the comparison after the render.
TEST_F(SlotsAndQueue, AHundredEventsAreTakenInOrderAtTheNextRenderTheHundredAndFirstIsRefused) {
    const vst::PluginHandle h = LoadRegistered(kSine);
    Midi expected;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(BASS_VST2_ProcessEventRaw(h, 0x90, i, 1 + i, 0), 1) << i;
        expected.push_back({0x90, i, 1 + i});
    }
    // The refused event is left out of expected, so the comparison below also proves that it did
    // not overwrite an event already queued.
    EXPECT_EQ(BASS_VST2_ProcessEventRaw(h, 0x80, 127, 0, 0), -1);
    EXPECT_TRUE(SineMidi(kSine, EffectOf(h)).empty()) << "nothing reaches the plug-in before a render";

    // The size is in bytes: 4096 bytes are 2048 samples of 16 bits, one block of 1024 frames. One
    // block therefore has to take all hundred events.
    Render(h, 4096);
    EXPECT_EQ(SineMidi(kSine, EffectOf(h)), expected);
    EXPECT_EQ(SineEventCalls(kSine, EffectOf(h)), 1);
    auto* deltas = PluginCall<int(vst::AEffect*, int*, int)>(kSine, "mvrtest_DeltaFrames");
    ASSERT_NE(deltas, nullptr);
    // Filled with -1 beforehand, so an entry the plug-in did not write could not pass for a delta
    // of 0.
    std::vector<int> d(100, -1);
    ASSERT_EQ(deltas(EffectOf(h), d.data(), 100), 100);
    EXPECT_EQ(d, std::vector<int>(100, 0)) << "every event takes effect at the start of the block";

    // The queue is empty again: the next render hands nothing over, and takes new events.
    Render(h, 4096);
    // The count runs on from the first render, so a value still at 1 means this render made no
    // event call at all.
    EXPECT_EQ(SineEventCalls(kSine, EffectOf(h)), 1);
    EXPECT_EQ(BASS_VST2_ProcessEventRaw(h, 0x80, 1, 0, 0), 1);
}

TEST_F(SlotsAndQueue, EventCodesBecomeTheirMidiMessages) {
    const vst::PluginHandle h = LoadRegistered(kSine);
    struct Case {
        int channel, code, param;
        std::vector<int> message;  // empty: nothing is queued
    };
    // The param packs two data bytes: 60 + 100 * 256 is 25660, whose low byte 60 is the key and
    // whose next byte 100 is the velocity. In 0x12345 the bytes are 0x45 and 0x23, and the leading
    // 1 is dropped. In the last row 0x90 + 0x70 is 0x100, which leaves a status byte of 0x00.
    const Case cases[] = {
        {3, 1, 60 + 100 * 256, {0x93, 60, 100}},   // note with velocity
        {0, 1, 60, {0x90, 60, 0}},                  // a param below 256: velocity 0
        {15, 1, 0x12345 , {0x9F, 0x45, 0x23}},      // only bits 0-7 and 8-15 count
        {2, 2, 5 + 7 * 256, {0xC2, 5, 7}},          // program
        {0, 12, 0x1FF, {0xB0, 7, 0xFF}},            // volume: the low 8 bits
        {1, 13, 64, {0xB1, 10, 64}},                // pan
        {9, 18, 0, {0xB9, 120, 0}},                 // notes off: all sound off
        {0, 10, 3, {}},                             // bank: nothing
        {0, 4, 3, {}},                              // pitch: nothing
        {0, 0, 3, {}},
        {0, 19, 3, {}},
        {0x70, 1, 61, {0x00, 61, 0}},               // the channel is added to 8 bits
    };
    // All cases go into one queue before a single render, so the result also shows that codes
    // which queue nothing leave no gap between their neighbours.
    Midi expected;
    for (const Case& c : cases) {
        const std::int32_t result = BASS_VST2_ProcessEvent(h, c.channel, c.code, c.param, 12345);
        // A code that makes no message returns 0, which keeps it apart from the -1 given for a
        // handle without a slot.
        EXPECT_EQ(result, c.message.empty() ? 0 : 1) << "code " << c.code;
        if (!c.message.empty()) expected.push_back(c.message);
    }
    Render(h, 4096);
    EXPECT_EQ(SineMidi(kSine, EffectOf(h)), expected);
}

TEST_F(SlotsAndQueue, UnknownHandlesQueueNothingAndReleaseNothing) {
    const vst::PluginHandle h = LoadRegistered(kSine);
    // A valid plug-in handle is not enough: the queue belongs to a slot, and a handle gets one
    // through VST_InitForDecode.
    const vst::PluginHandle other = Load(kSine);  // loaded, never registered
    EXPECT_EQ(BASS_VST2_ProcessEvent(0, 0, 1, 60, 0), -1);
    EXPECT_EQ(BASS_VST2_ProcessEvent(other, 0, 1, 60, 0), -1);
    EXPECT_EQ(BASS_VST2_ProcessEventRaw(12345, 0x90, 60, 1, 0), -1);

    VST_FreeHandleData(0);
    VST_FreeHandleData(other);
    EXPECT_EQ(libmelvora::SlotsInUse(), 1);
    // The param 60 + 256 gives key 60 with velocity 1. This must be the one message that arrives,
    // so the refused calls above put nothing into this slot's queue.
    EXPECT_EQ(BASS_VST2_ProcessEvent(h, 0, 1, 60 + 256, 0), 1);
    Render(h, 4096);
    EXPECT_EQ(SineMidi(kSine, EffectOf(h)), (Midi{{0x90, 60, 1}}));
    EXPECT_EQ(VST_InitForDecode(0x7FFFFFFF), -1) << "a handle the host does not know";
}

TEST_F(SlotsAndQueue, RegistrationSwitchesThePluginOffSetsTheBlockSizeAndSwitchesItOn) {
    const vst::PluginHandle h = Load(kSine);
    auto* mains = PluginCall<int(vst::AEffect*, int*, int)>(kSine, "mvrtest_MainsChanges");
    auto* block = PluginCall<int(vst::AEffect*)>(kSine, "mvrtest_BlockSize");
    ASSERT_TRUE(mains && block);
    int before[8];
    // Loading may already have switched the plug-in, so its earlier changes are counted first. The
    // two made by the registration then stand at n and n + 1, which needs n + 2 to stay within the
    // eight entries.
    const int n = mains(EffectOf(h), before, 8);
    ASSERT_EQ(VST_InitForDecode(h), 0);
    int after[8];
    ASSERT_EQ(mains(EffectOf(h), after, 8), n + 2);
    EXPECT_EQ(after[n], 0);
    EXPECT_EQ(after[n + 1], 1);
    // The block size of 1024 frames is what makes the 4096-byte renders in these tests one block
    // long.
    EXPECT_EQ(block(EffectOf(h)), 1024);
}

TEST_F(SlotsAndQueue, TheHundredAndFirstRegistrationFailsAndLeavesTheSlotsAsTheyWere) {
    std::vector<vst::PluginHandle> handles;
    for (int i = 0; i < 100; ++i) {
        handles.push_back(Load(kSine));
        // A registration returns the index of the slot it took, and an empty table fills from 0
        // upwards, so the loop leaves slots 0 to 99 taken.
        ASSERT_EQ(VST_InitForDecode(handles.back()), i);
    }
    const vst::PluginHandle extra = Load(kSine);
    EXPECT_EQ(VST_InitForDecode(extra), -1);
    EXPECT_EQ(libmelvora::SlotsInUse(), 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(libmelvora::GetVSTListIndex(handles[static_cast<std::size_t>(i)]), i);
    EXPECT_EQ(BASS_VST2_ProcessEvent(extra, 0, 1, 60 + 256, 0), -1) << "no slot, no events";

    // A second registration of a registered handle takes a slot of its own; look-ups find the first.
    VST_FreeHandleData(handles[40]);
    // With all hundred slots taken, releasing handle 40 leaves slot 40 as the one free place,
    // which fixes the result. Handle 7 now stands in slots 7 and 40, and the look-up returns the
    // lower.
    EXPECT_EQ(VST_InitForDecode(handles[7]), 40);
    EXPECT_EQ(libmelvora::GetVSTListIndex(handles[7]), 7);
}

TEST_F(SlotsAndQueue, AReleasedSlotTakenAgainStartsWithAnEmptyQueue) {
    const vst::PluginHandle a = LoadRegistered(kSine);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(BASS_VST2_ProcessEvent(a, 0, 1, 60 + i + 256, 0), 1);
    // The three events are still waiting here, since nothing has been rendered. Releasing the slot
    // has to discard them.
    VST_FreeHandleData(a);
    EXPECT_EQ(BASS_VST2_ProcessEvent(a, 0, 1, 60, 0), -1);

    const vst::PluginHandle b = Load(kSine);
    // Getting slot 0 matters to the test: b now sits where a's three events were queued, so a
    // count left behind would be delivered to b at the next render.
    ASSERT_EQ(VST_InitForDecode(b), 0) << "the freed slot is taken again";
    Render(b, 4096);
    EXPECT_EQ(SineEventCalls(kSine, EffectOf(b)), 0);
    EXPECT_TRUE(SineMidi(kSine, EffectOf(a)).empty());
}

TEST_F(SlotsAndQueue, ProgramChunkFlagIsMinusOneForTrue) {
    const vst::PluginHandle chunky = Load("mvr_chunk");
    const vst::PluginHandle sine = Load(kSine);
    // True is -1 here, so a caller has to compare with 0 and not with 1.
    EXPECT_EQ(VST_effFlagsProgramChunks(chunky), -1);
    EXPECT_EQ(VST_effFlagsProgramChunks(sine), 0);
    // An unknown handle gives the same 0 as a plug-in without the flag, so the result cannot tell
    // the two apart.
    EXPECT_EQ(VST_effFlagsProgramChunks(0x7FFFFFFF), 0);
}

TEST_F(SlotsAndQueue, ChunksGoBothWaysForTheCurrentProgram) {
    const vst::PluginHandle h = LoadRegistered("mvr_chunk");
    void* address = nullptr;
    // The return value is the size in bytes, and the address of the data comes back through the
    // second argument.
    ASSERT_EQ(VST_getChunk(h, &address), 1000);
    ASSERT_NE(address, nullptr);
    auto* lastIndex = PluginCall<int(vst::AEffect*)>("mvr_chunk", "mvrtest_LastChunkIndex");
    EXPECT_EQ(lastIndex(EffectOf(h)), 1) << "the program's chunk, not the bank's";
    // The bytes are copied out first, so that changing them below does not write into the memory
    // behind the returned address.
    std::vector<unsigned char> copy(static_cast<unsigned char*>(address), static_cast<unsigned char*>(address) + 1000);
    EXPECT_EQ(copy[3], 21);
    // The test plug-in's chunk holds index times 7, cut to 8 bits: byte 3 is 21, and byte 999 is
    // 6993, which leaves 81.
    EXPECT_EQ(copy[999], static_cast<unsigned char>(999 * 7));

    // The exclusive or changes every byte, so the comparison below cannot succeed on the chunk the
    // plug-in had before.
    for (auto& b : copy) b = static_cast<unsigned char>(b ^ 0xA5);
    // Success is 1 here, not the byte count that VST_getChunk returns.
    EXPECT_EQ(VST_setChunk(h, copy.data(), 1000), 1);
    auto* lastSet = PluginCall<int(vst::AEffect*, unsigned char*, int)>("mvr_chunk", "mvrtest_LastSetChunk");
    std::vector<unsigned char> received(1000);
    ASSERT_EQ(lastSet(EffectOf(h), received.data(), 1000), 1000);
    EXPECT_EQ(received, copy);

    EXPECT_EQ(VST_getChunk(0x7FFFFFFF, &address), -1);
    EXPECT_EQ(VST_setChunk(0x7FFFFFFF, copy.data(), 1000), -1);
}

TEST_F(SlotsAndQueue, AChunkCallWaitsForTheRenderInProgress) {
    const vst::PluginHandle h = LoadRegistered("mvr_chunk");
    auto* delay = PluginCall<void(vst::AEffect*, int)>("mvr_chunk", "mvrtest_SetProcessDelayMs");
    auto* processing = PluginCall<int(vst::AEffect*)>("mvr_chunk", "mvrtest_Processing");
    auto* overlaps = PluginCall<int(vst::AEffect*)>("mvr_chunk", "mvrtest_ChunkOverlaps");
    delay(EffectOf(h), 150);
    // The main thread goes on only once the plug-in reports that it is processing. Without that
    // wait the chunk call could come before the render and the test would prove nothing.
    std::thread render([&] { Render(h, 8192); });  // two slow blocks
    while (!processing(EffectOf(h))) std::this_thread::yield();
    const std::vector<unsigned char> chunk(1000, 1);
    EXPECT_EQ(VST_setChunk(h, chunk.data(), 1000), 1);
    EXPECT_EQ(processing(EffectOf(h)), 0) << "the chunk went in after the render";
    void* address = nullptr;
    EXPECT_EQ(VST_getChunk(h, &address), 1000);
    render.join();
    // Read after the join, when the render thread can no longer add to the count.
    EXPECT_EQ(overlaps(EffectOf(h)), 0);
}

TEST_F(SlotsAndQueue, TheMidiTestHandsTwoEventsStraightToThePlugin) {
    const vst::PluginHandle h = LoadRegistered(kSine);
    EXPECT_EQ(VST_TestMidiEvent(h), 1);
    // No render has taken place yet, so both messages must have reached the plug-in from within
    // the call itself.
    EXPECT_EQ(SineMidi(kSine, EffectOf(h)), (Midi{{0xB0, 7, 0x7F}, {0x90, 0x3C, 0x7F}}));
    Render(h, 4096);
    // One call carried both messages, and the render adds none. Queued events would have raised
    // the count to 2.
    EXPECT_EQ(SineEventCalls(kSine, EffectOf(h)), 1) << "the queue was not used";
}

TEST_F(SlotsAndQueue, FreeingTheLibraryEmptiesEverySlot) {
    VST_FreeDLL();  // nothing registered yet: nothing happens
    const vst::PluginHandle h = LoadRegistered(kSine);
    ASSERT_EQ(BASS_VST2_ProcessEvent(h, 0, 1, 60 + 256, 0), 1);
    VST_FreeDLL();
    EXPECT_EQ(libmelvora::SlotsInUse(), 0);
    EXPECT_EQ(BASS_VST2_ProcessEvent(h, 0, 1, 60 + 256, 0), -1);
    // A handle without a slot renders silence: 4096 bytes are 2048 samples, all 0. The note queued
    // before the release is not heard either.
    const auto samples = Render(h, 4096);
    EXPECT_EQ(samples, std::vector<std::int16_t>(2048, 0));
    EXPECT_EQ(VST_InitForDecode(h), 0) << "a later registration starts afresh";
}

}  // namespace
}  // namespace mvr::test
