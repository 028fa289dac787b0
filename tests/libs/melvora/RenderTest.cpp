// Rendering registered instruments: block sizes, the 16-bit conversion, which
// outputs feed left and right, silence where nothing may render, the faults of
// a plug-in, and the output device's thread that never waits.

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "MelvoraTestSupport.h"
#include "libs/melvora/VstRender.h"
#include "libs/melvora/VstSlots.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"
#include "platform/time/Clock.h"
#include "platform/vst/FaultGuard.h"
#include "support/FirstSoundFrame.h"
#include "support/Sanitizers.h"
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

// The fault a plug-in reported, as the library's export gives it.
struct Taken {
    std::uint32_t handle = 0;
    std::int32_t signal = -1;
    std::int32_t flags = -1;
};
std::optional<Taken> TakeFault() {
    Taken t;
    std::uintptr_t address = 0;
    if (VST_TakeFault(&t.handle, &t.signal, &address, &t.flags) != 1) return std::nullopt;
    return t;
}

// The library reports the plug-in's fault, and only once.
void ExpectReportedOnce(vst::PluginHandle h, std::int32_t signal, std::int32_t flags) {
    const std::optional<Taken> fault = TakeFault();
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->handle, h);
    EXPECT_EQ(fault->signal, signal);
    EXPECT_EQ(fault->flags, flags);
    EXPECT_FALSE(TakeFault().has_value()) << "reported once";
}

// Whatever stopped it (a crash, a stack overflow, an abort(), a C++ exception),
// a plug-in that faults while it renders gives silence and is not called again:
// it is reported once, and a new registration of its slot starts it afresh.
TEST_F(FaultyPlugin, OneThatFaultsWhileRenderingIsSilentFromThenOnAndReportedOnce) {
    struct Case {
        const char* mode;
        std::int32_t signal;
        std::int32_t flags;
    };
    const Case cases[] = {
        {"process", SIGSEGV, 0},
        {"process-overflow", SIGSEGV, kFaultStackOverflow},
        {"process-abort", SIGABRT, 0},
        {"process-throw", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        if (c.signal == SIGABRT && !kAbortIsCatchable) continue;
        const vst::PluginHandle h = LoadFaulty(c.mode);
        ASSERT_NE(h, 0u);
        ASSERT_GE(VST_InitForDecode(h), 0);
        for (int request = 1; request <= 3; ++request) {
            std::vector<std::int16_t> buffer(4096, 0x5555);
            EXPECT_EQ(VST_GetData(h, 8192, buffer.data(), 0), 1);
            EXPECT_EQ(buffer, std::vector<std::int16_t>(4096, 0)) << "the block it wrote before faulting is not kept";
            EXPECT_EQ(ProcessCalls(h), 1) << "not called again after its fault";
            EXPECT_TRUE(libmelvora::ThreadLockIsFree());
        }
        ExpectReportedOnce(h, c.signal, c.flags);

        VST_FreeHandleData(h);
        ASSERT_GE(VST_InitForDecode(h), 0);
        std::vector<std::int16_t> buffer(2048);
        VST_GetData(h, 4096, buffer.data(), 0);
        EXPECT_EQ(ProcessCalls(h), 2) << "registered again, it is called again";
        EXPECT_TRUE(TakeFault().has_value());
        VST_FreeHandleData(h);
    }
}

// A plug-in that faults taking its events (a crash, an abort(), a stack overflow
// on a thread that made no guarded call before): the queue is emptied, the
// plug-in is silent and handed no events from then on, and it is reported once.
TEST_F(FaultyPlugin, OneThatFaultsTakingEventsIsSilentFromThenOnAndReportedOnce) {
    struct Case {
        const char* mode;
        std::int32_t signal;
        std::int32_t flags;
        bool freshThread;
    };
    const Case cases[] = {
        {"events", SIGSEGV, kFaultAtEvents, false},
        {"events-abort", SIGABRT, kFaultAtEvents, false},
        {"events-overflow", SIGSEGV, kFaultAtEvents | kFaultStackOverflow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        if (c.signal == SIGABRT && !kAbortIsCatchable) continue;
        const vst::PluginHandle h = LoadFaulty(c.mode);
        ASSERT_NE(h, 0u);
        ASSERT_GE(VST_InitForDecode(h), 0);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(BASS_VST2_ProcessEvent(h, 0, 1, 60 + 256, 0), 1);
        std::vector<std::int16_t> buffer(2048, 0x5555);
        std::uint32_t rendered = 0;
        const auto render = [&] {
            rendered = libmelvora::VST_StreamProc(0, buffer.data(), 4096, reinterpret_cast<void*>(std::uintptr_t{h}));
        };
        if (c.freshThread)
            std::thread(render).join();
        else
            render();
        EXPECT_EQ(rendered, 4096u);
        EXPECT_EQ(buffer, std::vector<std::int16_t>(2048, 0)) << "silent from its fault on";
        EXPECT_EQ(ProcessCalls(h), 0);
        EXPECT_TRUE(libmelvora::ThreadLockIsFree());

        // The queue takes events again, and drops them: the plug-in is handed none.
        ASSERT_EQ(BASS_VST2_ProcessEvent(h, 0, 1, 61 + 256, 0), 1);
        render();
        EXPECT_EQ(EventCalls(h), 1);
        EXPECT_EQ(ProcessCalls(h), 0);

        ExpectReportedOnce(h, c.signal, c.flags);
        VST_FreeHandleData(h);
    }
}

// ---- events at their frames ----

// Pulled offline, the instrument's clock is the frames its stream has rendered:
// a note queued for a frame starts on that frame, in whichever 1024-frame block
// of a request holds it, and one whose frame has passed starts with the next
// block. Frames before the note stay silent.
TEST_F(Render_, ANoteQueuedForAFrameStartsOnItInTheBlockThatHoldsIt) {
    struct Case {
        std::int64_t ahead;  // the note's frame, after the frames rendered
        std::int64_t onset;  // where it sounds in the next request of two blocks
        int delta;           // the deltaFrames it reaches the plug-in with
    };
    const Case cases[] = {
        {0, 0, 0}, {700, 700, 700}, {1023, 1023, 1023}, {1024, 1024, 0}, {1500, 1500, 476}, {2047, 2047, 1023},
        {-300, 0, 0},  // passed: at once
    };
    const vst::PluginHandle h = LoadRegistered(kSine);
    auto* deltas = PluginCall<int(vst::AEffect*, int*, int)>(kSine, "mvrtest_DeltaFrames");
    ASSERT_NE(deltas, nullptr);
    Render(h, 4 * 300);  // the clock does not start at a block's boundary
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ahead);
        const std::int64_t base = VST_RenderedFrames(h);
        ASSERT_GE(base, 300);
        ASSERT_EQ(BASS_VST2_ProcessEventAt(h, 0, 1, 69 + 100 * 256, base + c.ahead), 1);
        SineReset(kSine, EffectOf(h));
        const std::vector<std::int16_t> samples = Render(h, 8192);
        int d = -1;
        ASSERT_EQ(deltas(EffectOf(h), &d, 1), 1);
        EXPECT_EQ(d, c.delta);
        std::int64_t first = -1;
        for (std::size_t f = 0; f < samples.size() / 2 && first < 0; ++f)
            if (samples[2 * f] != 0) first = static_cast<std::int64_t>(f);
        EXPECT_GE(first, c.onset);
        EXPECT_LE(first, c.onset + 1) << "the sine's first sample may be its zero";
        ASSERT_EQ(BASS_VST2_ProcessEvent(h, 0, 1, 69, 0), 1);  // the note ends at once
        Render(h, 4);
    }
    // A frame beyond the request waits for the request that holds it.
    const std::int64_t base = VST_RenderedFrames(h);
    ASSERT_EQ(BASS_VST2_ProcessEventAt(h, 0, 1, 69 + 100 * 256, base + 2048 + 10), 1);
    SineReset(kSine, EffectOf(h));
    EXPECT_EQ(Render(h, 8192), std::vector<std::int16_t>(4096, 0));
    EXPECT_EQ(SineEventCalls(kSine, EffectOf(h)), 0);
    EXPECT_NE(Render(h, 4096), std::vector<std::int16_t>(2048, 0));
}

// The events of one block reach the plug-in in the order of their places in it,
// and at one place in the order queued; events queued at once come first.
TEST_F(Render_, OneBlocksEventsReachThePluginInTheOrderOfTheirFrames) {
    const vst::PluginHandle h = LoadRegistered(kSine);
    const std::int64_t base = VST_RenderedFrames(h);
    ASSERT_EQ(BASS_VST2_ProcessEventAt(h, 0, 1, 62 + 90 * 256, base + 500), 1);
    ASSERT_EQ(BASS_VST2_ProcessEventAt(h, 0, 1, 60 + 90 * 256, base + 100), 1);
    ASSERT_EQ(BASS_VST2_ProcessEventAt(h, 0, 1, 62, base + 500), 1);
    ASSERT_EQ(BASS_VST2_ProcessEvent(h, 0, 13, 20, 0), 1);
    ASSERT_EQ(BASS_VST2_ProcessEventAt(h, 0, 1, 64 + 90 * 256, base + 1100), 1);  // the second block's
    Render(h, 8192);
    EXPECT_EQ(SineMidi(kSine, EffectOf(h)), (std::vector<std::vector<int>>{
                                               {0xB0, 10, 20}, {0x90, 60, 90}, {0x90, 62, 90}, {0x90, 62, 0}, {0x90, 64, 90}}));
    auto* deltas = PluginCall<int(vst::AEffect*, int*, int)>(kSine, "mvrtest_DeltaFrames");
    std::vector<int> d(5, -1);
    ASSERT_EQ(deltas(EffectOf(h), d.data(), 5), 5);
    EXPECT_EQ(d, (std::vector<int>{0, 100, 500, 500, 76}));
    EXPECT_EQ(SineEventCalls(kSine, EffectOf(h)), 2) << "one call for each block";
}

// Up to 1,024 events wait for their frames besides the 100 queued at once, so a
// song handed over ahead of its time loses none of its notes.
TEST_F(Render_, EventsForLaterFramesWaitInAQueueOfTheirOwn) {
    const vst::PluginHandle h = LoadRegistered(kSine);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(BASS_VST2_ProcessEventRaw(h, 0xB0, 7, i, 0), 1);
    EXPECT_EQ(BASS_VST2_ProcessEventRaw(h, 0xB0, 7, 100, 0), -1);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(BASS_VST2_ProcessEventAt(h, 0, 1, 60 + 256, 44100 + i), 1) << i;
    EXPECT_EQ(BASS_VST2_ProcessEventAt(h, 0, 1, 60 + 256, 50000), -1);
    Render(h, 4096);
    EXPECT_EQ(SineMidi(kSine, EffectOf(h)).size(), 100u) << "the events queued at once, and none of the later ones";
    EXPECT_EQ(BASS_VST2_ProcessEventRaw(h, 0xB0, 7, 1, 0), 1);
    EXPECT_EQ(BASS_VST2_ProcessEventAt(h, 0, 1, 60 + 256, 50000), -1) << "the later ones still wait";
    EXPECT_EQ(VST_RenderedFrames(h), 1024);
    EXPECT_EQ(VST_RenderedFrames(0x7FFFFFFF), -1);
}

// A note on the engine's frame clock, queued from another thread ahead of its
// time, starts on its frame when the output device renders the instrument: the
// clock the synthesizer's events are stamped on.
TEST_F(Render_, ANoteForAnEngineFrameStartsOnItWhileTheDeviceRendersTheInstrument) {
    ASSERT_TRUE(audio::SetBufferFrames(1024));  // one chunk per device block, as the DSP counts
    const vst::PluginHandle h = LoadRegistered(kSine);
    const audio::Handle wrapper = audio::CreateCallbackStream(44100, 2, 0, VST_GetStreamProcAddress(),
                                                              reinterpret_cast<void*>(std::uintptr_t{h}));
    ASSERT_NE(wrapper, 0u);
    gFirstSoundFrame = -1;
    ASSERT_NE(audio::SetDsp(wrapper, &NoteFirstSound, nullptr, 0), 0u);
    ASSERT_TRUE(audio::Play(wrapper, false));
    std::int64_t target = 0;
    std::thread player([&] {
        target = audio::EngineFrameAtMs(clock::MonotonicMs() + 250);
        EXPECT_EQ(BASS_VST2_ProcessEventAt(h, 0, 1, 69 + 100 * 256, target), 1);
    });
    player.join();
    EXPECT_TRUE(WaitUntil([] { return gFirstSoundFrame.load() >= 0; }));
    EXPECT_GE(gFirstSoundFrame.load(), target);
    EXPECT_LE(gFirstSoundFrame.load(), target + 1) << "the sine's first sample may be its zero";
    audio::FreeStream(wrapper);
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
