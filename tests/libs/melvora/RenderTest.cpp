// Rendering registered instruments: block sizes, the 16-bit conversion, which
// outputs feed left and right, silence where nothing may render, the faults of
// a plug-in, and the output device's thread that never waits.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "MelvoraTestSupport.h"
#include "libs/melvora/VstRender.h"
#include "libs/melvora/VstSlots.h"
#include "platform/audio/AudioEngine.h"
#include "platform/vst/FaultGuard.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace mvr::test {
namespace {

constexpr const char* kSine = "mvr_sine";

using Render_ = MelvoraTest;

TEST_F(Render_, RequestsAreCutIntoBlocksOf1024Frames) {
    struct Case {
        int bytes;
        bool mono;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {8192, false, {1024, 1024}},
        {6000, false, {1024, 476}},
        {4097, false, {1024, 0}},  // the odd byte is no frame
        {4096, true, {1024, 1024}},
        {2050, true, {1024, 1}},
        {4, false, {1}},
        {1, false, {}},
    };
    const vst::PluginHandle h = LoadRegistered(kSine);
    for (const Case& c : cases) {
        SineReset(kSine, EffectOf(h));
        Render(h, c.bytes, c.mono);
        EXPECT_EQ(SineProcessCalls(kSine, EffectOf(h)), c.frames) << c.bytes << (c.mono ? " mono" : " stereo");
    }
}

TEST_F(Render_, ARequestOf4097BytesLeavesItsLastByteAsItWas) {
    const vst::PluginHandle h = LoadRegistered(kSine);
    SineFixedOutput(kSine, EffectOf(h), 0.5f);
    std::vector<unsigned char> buffer(4097, 0xEE);
    EXPECT_EQ(VST_GetData(h, 4097, buffer.data(), 0), 1);
    EXPECT_EQ(buffer[4096], 0xEE);
    EXPECT_NE(buffer[4095], 0xEE);
}

TEST_F(Render_, SamplesAreScaledTruncatedAndClipped) {
    const vst::PluginHandle h = LoadRegistered(kSine);
    const std::pair<float, std::int16_t> cases[] = {
        {0.5f, 16383}, {-0.5f, -16383}, {1.0f, 32767}, {-1.0f, -32767},
        {1.5f, 32767},    // an overshoot stays at full scale (it never wraps to -32768)
        {-1.5f, -32768}, {1e9f, 32767}, {0.0f, 0}, {0.00002f, 0}, {-0.00002f, 0},
    };
    for (const auto& [value, expected] : cases) {
        SineFixedOutput(kSine, EffectOf(h), value);
        const auto samples = Render(h, 16);
        EXPECT_EQ(samples, std::vector<std::int16_t>(8, expected)) << value;
    }
}

TEST_F(Render_, OneOrFourOutputsGiveOutputZeroToBothSidesMonoTakesOutputZero) {
    for (const char* plugin : {"mvr_sine_mono", "mvr_sine_quad", kSine}) {
        const vst::PluginHandle h = LoadRegistered(plugin);
        SineFixedOutput(plugin, EffectOf(h), 0.25f);
        const auto stereo = Render(h, 4096);
        EXPECT_EQ(stereo, std::vector<std::int16_t>(2048, 8191)) << plugin;
        const auto mono = Render(h, 2048, true);
        EXPECT_EQ(mono, std::vector<std::int16_t>(1024, 8191)) << plugin;
        EXPECT_EQ(SineProcessCalls(plugin, EffectOf(h)).back(), 1024) << "a mono block is 1024 samples";
    }
}

TEST_F(Render_, WithoutQueuedEventsThePluginIsNotHandedAny) {
    const vst::PluginHandle h = LoadRegistered(kSine);
    std::vector<std::int16_t> buffer(2048);
    audio::StreamProc proc = VST_GetStreamProcAddress();
    ASSERT_NE(proc, nullptr);
    const audio::Handle wrapper = audio::CreateCallbackStream(44100, 2, audio::kStreamDecode, proc,
                                                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(h)));
    ASSERT_NE(wrapper, 0u);
    EXPECT_EQ(audio::GetData(wrapper, buffer.data(), 4096), 4096);
    EXPECT_EQ(SineEventCalls(kSine, EffectOf(h)), 0);
    BASS_VST2_ProcessEvent(h, 0, 1, 69 + 100 * 256, 0);
    EXPECT_EQ(audio::GetData(wrapper, buffer.data(), 4096), 4096);
    EXPECT_EQ(SineEventCalls(kSine, EffectOf(h)), 1);
    EXPECT_NE(buffer, std::vector<std::int16_t>(2048, 0)) << "the note sounds in the same request";
    audio::FreeStream(wrapper);
}

TEST_F(Render_, AnUnknownHandleOrOneWithoutSlotRendersSilenceForTheWholeLength) {
    const vst::PluginHandle registered = LoadRegistered(kSine);
    const vst::PluginHandle noSlot = Load(kSine);  // as the 101st instrument
    SineFixedOutput(kSine, EffectOf(noSlot), 0.5f);
    for (vst::PluginHandle h : {noSlot, vst::PluginHandle{0x7FFFFFFF}, vst::PluginHandle{0}}) {
        std::vector<std::int16_t> buffer(2048, 0x5555);
        EXPECT_EQ(VST_GetData(h, 4096, buffer.data(), 0), -1);
        EXPECT_EQ(buffer, std::vector<std::int16_t>(2048, 0)) << "stale samples are not played again";
        buffer.assign(2048, 0x5555);
        EXPECT_EQ(libmelvora::VST_StreamProc(0, buffer.data(), 4096, reinterpret_cast<void*>(std::uintptr_t{h})), 4096u);
        EXPECT_EQ(buffer, std::vector<std::int16_t>(2048, 0));
    }
    EXPECT_TRUE(SineProcessCalls(kSine, EffectOf(noSlot)).empty()) << "an instrument without slot is not run";
    EXPECT_EQ(Render(registered, 8), std::vector<std::int16_t>(4, 0)) << "a registered one renders (silent: no note)";
    EXPECT_EQ(SineProcessCalls(kSine, EffectOf(registered)).size(), 1u);
}

TEST_F(Render_, APluginThatDeclaresInputsReadsSilenceThere) {
    const vst::PluginHandle h = LoadRegistered(kSine);  // it adds its two inputs to its output
    ASSERT_EQ(EffectOf(h)->numInputs, 2);
    SineFixedOutput(kSine, EffectOf(h), 0.125f);
    EXPECT_EQ(Render(h, 4096), std::vector<std::int16_t>(2048, 4095));
    const std::uint64_t faults = vst::CaughtFaults();
    Render(h, 4096);
    EXPECT_EQ(vst::CaughtFaults(), faults);
}

TEST_F(Render_, APluginWithMoreOutputsThanTheTablesRendersSilence) {
    const vst::PluginHandle h = LoadRegistered(kSine);
    SineFixedOutput(kSine, EffectOf(h), 0.5f);
    EffectOf(h)->numOutputs = 9;  // it says so only after its registration
    EXPECT_EQ(Render(h, 4096), std::vector<std::int16_t>(2048, 0));
    EXPECT_TRUE(SineProcessCalls(kSine, EffectOf(h)).empty());
    EffectOf(h)->numOutputs = 2;
}

TEST_F(Render_, OutputTablesGrowOnceAndKeepTheirBuffers) {
    const vst::PluginHandle quad = LoadRegistered("mvr_sine_quad");
    ASSERT_EQ(libmelvora::TotalOutputs(), 4);
    float* third = libmelvora::OutputTable()[2];
    float* fourth = libmelvora::OutputTable()[3];
    LoadRegistered("mvr_sine_quad");
    LoadRegistered("mvr_sine_mono");
    EXPECT_EQ(libmelvora::TotalOutputs(), 4);
    EXPECT_EQ(libmelvora::OutputTable()[2], third);
    EXPECT_EQ(libmelvora::OutputTable()[3], fourth);
    EXPECT_EQ(libmelvora::TotalInputs(), 2);
    SineFixedOutput("mvr_sine_quad", EffectOf(quad), 0.5f);
    EXPECT_EQ(Render(quad, 8), std::vector<std::int16_t>(4, 16383));
}

// ---- faults ----

struct FaultyPlugin : MelvoraTest {
    vst::PluginHandle LoadFaulty(const char* mode) {
        ScopedEnv env("MVR_FAULTY_MODE", std::string(mode));
        return Load("mvr_faulty");
    }
    int ProcessCalls(vst::PluginHandle h) {
        return PluginCall<int(vst::AEffect*)>("mvr_faulty", "mvrtest_FaultyProcessCalls")(EffectOf(h));
    }
    int EventCalls(vst::PluginHandle h) {
        return PluginCall<int(vst::AEffect*)>("mvr_faulty", "mvrtest_FaultyEventCalls")(EffectOf(h));
    }
};

TEST_F(FaultyPlugin, OneThatFaultsWhileItStartsIsNotLoaded) {
    const int before = vst::LoadedPluginCount();
    EXPECT_EQ(LoadFaulty("load"), 0u);
    EXPECT_EQ(vst::LoadedPluginCount(), before);
    EXPECT_NE(LoadRegistered(kSine), 0u) << "the host goes on loading plug-ins";
}

TEST_F(FaultyPlugin, OneThatFaultsInEveryBlockGivesSilenceAndIsCalledAgainNextTime) {
    const vst::PluginHandle h = LoadFaulty("process");
    ASSERT_NE(h, 0u);
    ASSERT_GE(VST_InitForDecode(h), 0);
    for (int request = 1; request <= 3; ++request) {
        std::vector<std::int16_t> buffer(4096, 0x5555);
        EXPECT_EQ(VST_GetData(h, 8192, buffer.data(), 0), 1);
        EXPECT_EQ(buffer, std::vector<std::int16_t>(4096, 0)) << "the block it wrote before faulting is not kept";
        EXPECT_EQ(ProcessCalls(h), request) << "the fault ends the request; the next one calls it again";
        EXPECT_TRUE(libmelvora::ThreadLockIsFree());
    }
    char text[8];
    EXPECT_EQ(VST_TakeEventFault(text, sizeof text), 0) << "a fault while rendering is not reported";
}

TEST_F(FaultyPlugin, OneThatFaultsTakingEventsIsReportedOnceItsQueueIsEmptiedAndItRendersOn) {
    const vst::PluginHandle h = LoadFaulty("events");
    ASSERT_NE(h, 0u);
    ASSERT_GE(VST_InitForDecode(h), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(BASS_VST2_ProcessEvent(h, 0, 1, 60 + 256, 0), 1);
    std::vector<std::int16_t> buffer(2048);
    EXPECT_EQ(libmelvora::VST_StreamProc(0, buffer.data(), 4096, reinterpret_cast<void*>(std::uintptr_t{h})), 4096u);
    EXPECT_EQ(buffer, std::vector<std::int16_t>(2048, 8191)) << "rendering goes on after the fault";
    EXPECT_TRUE(libmelvora::ThreadLockIsFree());

    // The queue was emptied: the next render hands nothing over.
    libmelvora::VST_StreamProc(0, buffer.data(), 4096, reinterpret_cast<void*>(std::uintptr_t{h}));
    EXPECT_EQ(EventCalls(h), 1);
    // A second fault before the report joins it.
    ASSERT_EQ(BASS_VST2_ProcessEvent(h, 0, 1, 61 + 256, 0), 1);
    libmelvora::VST_StreamProc(0, buffer.data(), 4096, reinterpret_cast<void*>(std::uintptr_t{h}));

    char text[256] = {};
    EXPECT_EQ(VST_TakeEventFault(text, sizeof text), 2);
    EXPECT_NE(std::string(text).find("access violation"), std::string::npos) << text;
    EXPECT_NE(std::string(text).find(std::to_string(h)), std::string::npos) << text;
    EXPECT_EQ(VST_TakeEventFault(text, sizeof text), 0) << "reported once";
    EXPECT_EQ(BASS_VST2_ProcessEvent(h, 0, 1, 62 + 256, 0), 1) << "the queue takes events again";
}

TEST_F(FaultyPlugin, OneWhoseRecursionRunsOutOfStackIsCaughtWhileRenderingAndTakingEvents) {
    const vst::PluginHandle rendering = LoadFaulty("process-overflow");
    ASSERT_NE(rendering, 0u);
    ASSERT_GE(VST_InitForDecode(rendering), 0);
    for (int request = 1; request <= 2; ++request) {
        std::vector<std::int16_t> buffer(4096, 0x5555);
        EXPECT_EQ(VST_GetData(rendering, 8192, buffer.data(), 0), 1);
        EXPECT_EQ(buffer, std::vector<std::int16_t>(4096, 0));
        EXPECT_EQ(ProcessCalls(rendering), request) << "the thread's stack and the guard's serve again";
        EXPECT_TRUE(libmelvora::ThreadLockIsFree());
    }

    const vst::PluginHandle taking = LoadFaulty("events-overflow");
    ASSERT_NE(taking, 0u);
    ASSERT_GE(VST_InitForDecode(taking), 0);
    ASSERT_EQ(BASS_VST2_ProcessEvent(taking, 0, 1, 60 + 256, 0), 1);
    // On a thread that made no guarded call before, as a render helper's first.
    std::vector<std::int16_t> buffer(2048);
    std::uint32_t rendered = 0;
    std::thread([&] {
        rendered = libmelvora::VST_StreamProc(0, buffer.data(), 4096, reinterpret_cast<void*>(std::uintptr_t{taking}));
    }).join();
    EXPECT_EQ(rendered, 4096u);
    EXPECT_EQ(buffer, std::vector<std::int16_t>(2048, 8191)) << "rendering goes on after the fault";
    EXPECT_EQ(EventCalls(taking), 1);
    char text[256] = {};
    EXPECT_EQ(VST_TakeEventFault(text, sizeof text), 1);
    EXPECT_NE(std::string(text).find("access violation"), std::string::npos) << text;
    EXPECT_TRUE(libmelvora::ThreadLockIsFree());
}

// ---- the output device's thread ----

TEST_F(Render_, TheDevicesThreadGivesSilenceRatherThanWaitForTheLock) {
    const vst::PluginHandle h = LoadRegistered(kSine);
    SineFixedOutput(kSine, EffectOf(h), 0.5f);
    const audio::Handle wrapper = audio::CreateCallbackStream(44100, 2, audio::kStreamDecode, VST_GetStreamProcAddress(),
                                                              reinterpret_cast<void*>(std::uintptr_t{h}));
    const audio::Handle mixer = audio::CreateMixer(44100, 2, 0);
    ASSERT_TRUE(audio::MixerAddSource(mixer, wrapper));
    ASSERT_TRUE(audio::Play(wrapper, false));
    ASSERT_TRUE(audio::Play(mixer, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::uint64_t skipped = libmelvora::SkippedRenders();
    const int calls = static_cast<int>(SineProcessCalls(kSine, EffectOf(h)).size());
    {
        std::lock_guard hold(libmelvora::ThreadLock());  // as the main thread queueing an event
        EXPECT_TRUE(WaitUntil([&] { return libmelvora::SkippedRenders() > skipped; }))
            << "the device went on without the instrument";
    }
    EXPECT_TRUE(WaitUntil([&] { return static_cast<int>(SineProcessCalls(kSine, EffectOf(h)).size()) > calls; }))
        << "and takes it up again";
    audio::FreeStream(mixer);
    audio::FreeStream(wrapper);
}

}  // namespace
}  // namespace mvr::test
