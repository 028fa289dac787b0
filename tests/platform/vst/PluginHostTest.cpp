// The plug-in host with our test plug-ins: what a plug-in reports, parameters,
// programs, bypass, effects on engine channels, instruments as decoding
// streams, and plug-ins that fault.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/vst/FaultGuard.h"
#include "platform/vst/PluginHost.h"
#include "platform/vst/plugins/PluginAccess.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

using S = std::vector<std::int16_t>;

// A decoding stream that gives the same sample on both sides for ever.
std::uint32_t ConstantProc(audio::Handle, void* buffer, std::uint32_t bytes, void* user) {
    // The user pointer holds the sample value itself, not an address, so a stream owns no extra
    // memory. The way back through intptr_t keeps the sign: -8000 goes in and comes out as -8000.
    auto* s = static_cast<std::int16_t*>(buffer);
    const auto value = static_cast<std::int16_t>(reinterpret_cast<std::intptr_t>(user));
    // The byte count is halved because a sample is 16 bits wide. The loop takes no notice of
    // sides, so the same routine feeds stereo and mono streams.
    for (std::uint32_t i = 0; i < bytes / 2; ++i) s[i] = value;
    return bytes;
}

// Starts the engine without a sound device for each test, so decoding streams move only when a
// test pulls them, and then checks that no plug-in is left loaded. A failed start skips the test
// body, but TearDown still runs.
class PluginHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0)); }
    void TearDown() override {
        audio::Free();
        EXPECT_EQ(vst::LoadedPluginCount(), 0) << "every plug-in a test loads is freed";
    }

    // Reports a failed query with EXPECT, since gtest's ASSERT macros cannot be used in a function
    // that returns a value. The test then goes on with whatever the struct holds.
    static vst::PluginInfo Info(vst::PluginHandle h) {
        vst::PluginInfo info;
        EXPECT_TRUE(vst::GetInfo(h, info));
        return info;
    }
    // Makes a stereo decoding stream at 44100 Hz. The caller frees it; TearDown counts plug-ins,
    // not streams.
    static audio::Handle Constant(std::int16_t value) {
        const audio::Handle h = audio::CreateCallbackStream(44100, 2, audio::kStreamDecode, &ConstantProc,
                                                            reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
        EXPECT_NE(h, 0u);
        return h;
    }
    // Reads one block through everything that sits on the channel. The default 64 bytes are 32
    // samples, or 16 stereo frames, which is why the tests compare with S(32, value).
    static S Pull(audio::Handle channel, std::uint32_t bytes = 64) {
        // The fill pattern is neither silence nor a value the tests expect, so a block that was
        // never written cannot pass for a right one.
        S samples(bytes / 2, 0x5555);
        EXPECT_EQ(audio::GetData(channel, samples.data(), bytes), static_cast<std::int64_t>(bytes));
        return samples;
    }
};

TEST_F(PluginHost, AProbeOnNoChannelReadsWhatThePluginSaysOfItself) {
    struct Case {
        const char* plugin;
        const char* name;
        int in, out, instrument, editor, width, height;
        std::int32_t id;
    };
    const Case cases[] = {
        {"mvr_gain", "Test Gain", 2, 2, 0, 0, 0, 0, 0x4D564741},
        {"mvr_sine", "Test Sine", 2, 2, 1, 0, 0, 0, 0x4D565302},
        {"mvr_sine_quad", "Test Sine", 2, 4, 1, 0, 0, 0, 0x4D565304},
        {"mvr_editor", "Test Editor", 2, 2, 0, 1, 320, 240, 0x4D564544},
    };
    for (const Case& c : cases) {
        // Channel 0 loads the plug-in as a probe: it can be asked about itself but processes no
        // channel, so both handles checked below are 0.
        const vst::PluginHandle h = vst::SetEffect(0, TestPluginFile(c.plugin), 0, 100);
        ASSERT_NE(h, 0u) << c.plugin;
        const vst::PluginInfo info = Info(h);
        EXPECT_STREQ(info.effectName, c.name);
        EXPECT_EQ(info.chansIn, c.in) << c.plugin;
        EXPECT_EQ(info.chansOut, c.out) << c.plugin;
        EXPECT_EQ(info.isInstrument, c.instrument) << c.plugin;
        EXPECT_EQ(info.hasEditor, c.editor) << c.plugin;
        EXPECT_EQ(info.editorWidth, c.width) << c.plugin;
        EXPECT_EQ(info.editorHeight, c.height) << c.plugin;
        EXPECT_EQ(info.uniqueID, c.id) << c.plugin;
        EXPECT_EQ(info.hostVstVersion, 2400);
        EXPECT_EQ(info.channelHandle, 0u);
        EXPECT_EQ(info.dspHandle, 0u);
        EXPECT_NE(info.aeffect, nullptr);
        // A removal that names the wrong channel must fail and leave the plug-in loaded, because
        // the next line still has to free it through channel 0.
        EXPECT_FALSE(vst::RemoveEffect(12345, h)) << "not on that channel";
        EXPECT_TRUE(vst::RemoveEffect(0, h));
        vst::PluginInfo gone;
        EXPECT_FALSE(vst::GetInfo(h, gone));
    }
}

TEST_F(PluginHost, FilesThatAreNoPluginLoadNothingAndSayWhy) {
    TempDir dir;
    const std::string text = dir.Write("plugin.so", "not a library");
    // Covers two ways to fail: a file that cannot be opened as a library at all, whether it is
    // plain text or absent, and a real library that loads but has no plug-in entry point.
    const struct {
        std::string path;
        vst::LoadFailure why;
    } cases[] = {
        {text, vst::LoadFailure::NotALibrary},
        {dir / "missing.so", vst::LoadFailure::NotALibrary},
        {std::string(MELVORA_LIBRARY), vst::LoadFailure::NoEntryPoint},
    };
    for (const auto& c : cases) {
        // The effect path and the instrument path must report the same reason for the same file,
        // so the reason is read straight after each call, before the next one can replace it.
        EXPECT_EQ(vst::SetEffect(0, c.path, 0, 100), 0u) << c.path;
        EXPECT_EQ(vst::LastLoadFailure(), c.why) << c.path;
        EXPECT_EQ(vst::CreateInstrument(44100, 2, c.path, audio::kStreamDecode), 0u) << c.path;
        EXPECT_EQ(vst::LastLoadFailure(), c.why) << c.path;
    }
    // This plug-in loads in other tests, so the refusal here comes from asking for three channels,
    // and it is reported as NotStarted rather than as a fault of the file.
    EXPECT_EQ(vst::CreateInstrument(44100, 3, TestPluginFile("mvr_sine"), audio::kStreamDecode), 0u);
    EXPECT_EQ(vst::LastLoadFailure(), vst::LoadFailure::NotStarted);
}

TEST_F(PluginHost, ParametersAndTheirTexts) {
    const vst::PluginHandle h = vst::SetEffect(0, TestPluginFile("mvr_gain"), 0, 100);
    ASSERT_NE(h, 0u);
    // Stops the test if the count is wrong, as the indices below rely on 0 to 2 being valid and 3
    // being the first one past the end.
    ASSERT_EQ(vst::GetParamCount(h), 3);
    const char* names[] = {"Gain", "Balance", "Mix"};
    for (int i = 0; i < 3; ++i) {
        vst::ParamInfo p;
        ASSERT_TRUE(vst::GetParamInfo(h, i, p));
        EXPECT_STREQ(p.name, names[i]);
    }
    vst::ParamInfo gain;
    ASSERT_TRUE(vst::GetParamInfo(h, 0, gain));
    EXPECT_STREQ(gain.unit, "x");
    EXPECT_STREQ(gain.display, "1.00");
    EXPECT_TRUE(vst::SetParam(h, 0, 0.25f));
    EXPECT_FLOAT_EQ(vst::GetParam(h, 0), 0.25f);
    // The text is read again after the change and is on the plug-in's own scale, not the
    // parameter's: a value of 0.25 is shown as 0.50.
    ASSERT_TRUE(vst::GetParamInfo(h, 0, gain));
    EXPECT_STREQ(gain.display, "0.50");
    // Bad input is refused quietly: index 3 cannot be set or described, index -1 reads as 0.0, and
    // a handle that names nothing has 0 parameters.
    EXPECT_FALSE(vst::SetParam(h, 3, 0.5f));
    EXPECT_FLOAT_EQ(vst::GetParam(h, -1), 0.0f);
    EXPECT_FALSE(vst::GetParamInfo(h, 3, gain));
    EXPECT_EQ(vst::GetParamCount(0x7FFFFFFF), 0);
    vst::RemoveEffect(0, h);
}

TEST_F(PluginHost, ProgramsByNameAndNumber) {
    const vst::PluginHandle h = vst::SetEffect(0, TestPluginFile("mvr_gain"), 0, 100);
    ASSERT_EQ(vst::GetProgramCount(h), 5);
    const char* names[] = {"Unity", "Half", "Boost", "Mute", "Left only"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(vst::GetProgramName(h, i), names[i]);
    EXPECT_EQ(vst::GetProgramName(h, 5), "");
    // Boost puts parameter 0 at 1.0. The refused program 5 must leave that value alone, so it is
    // read again afterwards.
    EXPECT_TRUE(vst::SetProgram(h, 2));
    EXPECT_FLOAT_EQ(vst::GetParam(h, 0), 1.0f);
    EXPECT_FALSE(vst::SetProgram(h, 5));
    EXPECT_FLOAT_EQ(vst::GetParam(h, 0), 1.0f);
    // The sine plug-in has no programs, so even number 0 is out of range and gives an empty name.
    // It is loaded beside the first plug-in, and each needs its own removal.
    const vst::PluginHandle sine = vst::SetEffect(0, TestPluginFile("mvr_sine"), 0, 100);
    EXPECT_EQ(vst::GetProgramCount(sine), 0);
    EXPECT_EQ(vst::GetProgramName(sine, 0), "");
    vst::RemoveEffect(0, h);
    vst::RemoveEffect(0, sine);
}

TEST_F(PluginHost, AnEffectRunsOverItsChannelsSamples) {
    const audio::Handle source = Constant(8000);
    const vst::PluginHandle h = vst::SetEffect(source, TestPluginFile("mvr_gain"), 0, 100);
    ASSERT_NE(h, 0u);
    const vst::PluginInfo info = Info(h);
    EXPECT_EQ(info.channelHandle, source);
    EXPECT_NE(info.dspHandle, 0u);
    EXPECT_EQ(Pull(source), S(32, 8000)) << "program Unity";
    vst::SetProgram(h, 1);
    EXPECT_EQ(Pull(source), S(32, 4000)) << "program Half";
    vst::SetProgram(h, 4);
    // Samples are interleaved, left first, so the odd places are the right side, which this
    // program silences.
    S left(32, 8000);
    for (std::size_t i = 1; i < left.size(); i += 2) left[i] = 0;
    EXPECT_EQ(Pull(source), left) << "program Left only";
    // Left only is still chosen here, so a right side back at 8000 shows that bypass skips the
    // effect rather than running it.
    EXPECT_TRUE(vst::SetBypass(h, true));
    EXPECT_TRUE(vst::GetBypass(h));
    EXPECT_EQ(Pull(source), S(32, 8000)) << "bypassed";
    // Bypass goes off before the removal, so the last block at 8000 can come only from the effect
    // being gone; a remaining Left only would silence the right side.
    vst::SetBypass(h, false);
    EXPECT_TRUE(vst::RemoveEffect(source, h));
    vst::SetProgram(h, 1);  // gone: nothing happens
    EXPECT_EQ(Pull(source), S(32, 8000));
    audio::FreeStream(source);
}

// Effects run on the engine's float samples: nothing is rounded to 16 bits
// between two effects; what an effect gives is limited to full scale, and a
// value that is not a number becomes silence.
void TimesFour(audio::Handle, audio::Handle, float* s, std::uint32_t frames, void*) {
    // The routine gets interleaved stereo, so there are two floats per frame.
    for (std::uint32_t i = 0; i < 2 * frames; ++i) s[i] *= 4.0f;
}
void NotANumber(audio::Handle, audio::Handle, float* s, std::uint32_t frames, void*) {
    for (std::uint32_t i = 0; i < 2 * frames; ++i) s[i] = std::numeric_limits<float>::quiet_NaN();
}

TEST_F(PluginHost, EffectsRunOnFloatSamplesWithTheirOutputInRange) {
    struct Case {
        const char* what;
        std::int16_t source;
        std::vector<int> programs;       // one effect per program, in this order
        audio::FloatDspProc before;      // a routine run before the effects
        float expected;
    };
    // The first case shows why floats matter: one step, 1/32768, halved twice is a quarter of a
    // step, which 16-bit samples between the effects could not hold. In the fifth, 16384 is 0.5,
    // four times that is 2.0, and the unity effect's output is limited to 1.0.
    const Case cases[] = {
        {"two halves of the smallest step", 1, {1, 1}, nullptr, 0.25f / 32768.0f},
        {"unity passes a value exactly", 12345, {0}, nullptr, 12345.0f / 32768.0f},
        {"a boost beyond full scale", 24000, {2}, nullptr, 1.0f},
        {"a boost below full scale", -24000, {2}, nullptr, -1.0f},
        {"beyond full scale before unity", 16384, {0}, &TimesFour, 1.0f},
        {"not a number before unity", 8000, {0}, &NotANumber, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const audio::Handle source = Constant(c.source);
        // Priority 1000 puts the routine ahead of the effects, which start at 100, so they receive
        // its out-of-range or NaN samples as input.
        if (c.before != nullptr) ASSERT_NE(audio::SetFloatDsp(source, c.before, nullptr, 1000), 0u);
        std::vector<vst::PluginHandle> effects;
        int priority = 100;
        for (int program : c.programs) {
            // Falling priorities make the effects run in the order of the list: the first gets
            // 100, the second 99.
            effects.push_back(vst::SetEffect(source, TestPluginFile("mvr_gain"), 0, priority--));
            ASSERT_NE(effects.back(), 0u);
            vst::SetProgram(effects.back(), program);
        }
        // Room for 64 stereo frames, 128 floats. The fill of 0.5 matches no expected value, so an
        // untouched buffer fails.
        std::vector<float> out(2 * 64, 0.5f);
        // This call counts in frames both ways, whereas the 16-bit GetData used by Pull counts in
        // bytes.
        ASSERT_EQ(audio::GetDataFloat(source, out.data(), 64), 64);
        // Exact comparison is right here: each expected value is a small whole number divided by a
        // power of two, which a float holds without rounding. Index 127 is the right side of the
        // last frame.
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[127], c.expected);
        for (vst::PluginHandle h : effects) vst::RemoveEffect(source, h);
        audio::FreeStream(source);
    }
}

TEST_F(PluginHost, AnEffectMovesToAnotherChannelAsItIs) {
    const audio::Handle a = Constant(8000);
    const audio::Handle b = Constant(-8000);
    const vst::PluginHandle h = vst::SetEffect(a, TestPluginFile("mvr_gain"), 0, 100);
    ASSERT_NE(h, 0u);
    vst::SetProgram(h, 1);  // Half
    ASSERT_EQ(Pull(a), S(32, 4000));
    // A refused move must change nothing. Channel 0 is refused too, so an effect on a channel
    // cannot be turned into a probe this way.
    EXPECT_FALSE(vst::MoveEffect(h, 0, 100));
    EXPECT_FALSE(vst::MoveEffect(h, 0x7FFFFFu, 100)) << "a handle that names no channel";
    EXPECT_EQ(Pull(a), S(32, 4000)) << "still where it was";
    // After the move, a gives its plain 8000 again, while b's -8000 comes out as -4000. That
    // proves the Half program went along without being set again.
    ASSERT_TRUE(vst::MoveEffect(h, b, 50));
    EXPECT_EQ(Pull(a), S(32, 8000));
    EXPECT_EQ(Pull(b), S(32, -4000)) << "its program kept";
    EXPECT_EQ(Info(h).channelHandle, b);
    // Its former channel freed (as a restarted engine frees all), it still moves.
    ASSERT_TRUE(audio::FreeStream(b));
    // Freeing the channel did not free the plug-in. Its handle stays valid, and it halves a's
    // samples as it did at first.
    ASSERT_TRUE(vst::MoveEffect(h, a, 100));
    EXPECT_EQ(Pull(a), S(32, 4000));
    EXPECT_FALSE(vst::RemoveEffect(b, h)) << "taken off the channel it sits on only";
    EXPECT_TRUE(vst::RemoveEffect(a, h));
    // Neither a probe nor an instrument moves.
    const vst::PluginHandle probe = vst::SetEffect(0, TestPluginFile("mvr_gain"), 0, 100);
    EXPECT_FALSE(vst::MoveEffect(probe, a, 100));
    vst::RemoveEffect(0, probe);
    const vst::PluginHandle synth = vst::CreateInstrument(44100, 2, TestPluginFile("mvr_sine"), audio::kStreamDecode);
    EXPECT_FALSE(vst::MoveEffect(synth, a, 100));
    vst::FreeInstrument(synth);
    audio::FreeStream(a);
}

TEST_F(PluginHost, AnEffectOnAMonoChannelTakesAndGivesOneSide) {
    // Made directly because Constant gives stereo streams only. The 64 bytes pulled are then 32
    // mono frames, and halving -6000 gives -3000 in each.
    const audio::Handle source = audio::CreateCallbackStream(44100, 1, audio::kStreamDecode, &ConstantProc,
                                                             reinterpret_cast<void*>(std::intptr_t{-6000}));
    const vst::PluginHandle h = vst::SetEffect(source, TestPluginFile("mvr_gain"), 0, 100);
    vst::SetProgram(h, 1);
    EXPECT_EQ(Pull(source), S(32, -3000));
    vst::RemoveEffect(source, h);
    audio::FreeStream(source);
}

TEST_F(PluginHost, AnInstrumentIsADecodingStreamThatRendersIt) {
    const vst::PluginHandle h = vst::CreateInstrument(44100, 2, TestPluginFile("mvr_sine"), audio::kStreamDecode);
    ASSERT_NE(h, 0u);
    const vst::PluginInfo info = Info(h);
    EXPECT_EQ(info.isInstrument, 1);
    audio::ChannelInfo ci;
    // The instrument has no channel passed in; it brings its own stream, found through
    // channelHandle, which is what the test pulls from.
    ASSERT_TRUE(audio::GetChannelInfo(info.channelHandle, ci));
    EXPECT_EQ(ci.chans, 2u);
    EXPECT_NE(ci.flags & audio::kStreamDecode, 0u);
    // Calls a function of the test plug-in by name on this very instance. The fixed output makes
    // the block predictable: 0.5 arrives as 16383 in every sample.
    PluginCall<void(vst::AEffect*, float)>("mvr_sine", "mvrtest_SetFixedOutput")(info.aeffect, 0.5f);
    EXPECT_EQ(Pull(info.channelHandle), S(32, 16383));
    // A bypassed instrument has no input to pass on, so it gives silence, unlike a bypassed
    // effect, which gives its channel's samples.
    vst::SetBypass(h, true);
    EXPECT_EQ(Pull(info.channelHandle), S(32, 0));
    // Channel 0 is how a probe is removed, so an instrument must not be mistaken for one. The
    // refusal leaves it loaded for FreeInstrument.
    EXPECT_FALSE(vst::RemoveEffect(0, h)) << "an instrument is freed as an instrument";
    EXPECT_TRUE(vst::FreeInstrument(h));
    // info is a copy taken before the free, so its channel handle can still be used to ask whether
    // the stream exists.
    EXPECT_FALSE(audio::GetChannelInfo(info.channelHandle, ci)) << "its stream went with it";
    EXPECT_FALSE(vst::FreeInstrument(h));
}

TEST_F(PluginHost, ResumeSwitchesThePluginOffAndOn) {
    const vst::PluginHandle h = vst::CreateInstrument(44100, 2, TestPluginFile("mvr_sine"), audio::kStreamDecode);
    vst::AEffect* e = Info(h).aeffect;
    // The function returns how many times the plug-in was switched and fills the array with the
    // values it was given, oldest first.
    auto* mains = PluginCall<int(vst::AEffect*, int*, int)>("mvr_sine", "mvrtest_MainsChanges");
    int values[8];
    EXPECT_EQ(mains(e, values, 8), 1) << "switched on when loaded";
    EXPECT_TRUE(vst::Resume(h));
    // Loading made the first entry, and Resume adds two: off (0), then on (1). One call therefore
    // restarts the plug-in.
    ASSERT_EQ(mains(e, values, 8), 3);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 1);
    vst::FreeInstrument(h);
}

TEST_F(PluginHost, PluginsThatFaultLeaveTheHostRunning) {
    {
        // The mode is set before loading and, through the inner braces, ends before the cases
        // below set their own. A plug-in that faults while loading gives handle 0, so there is
        // nothing to free.
        ScopedEnv mode("MVR_FAULTY_MODE", std::string("load"));
        EXPECT_EQ(vst::CreateInstrument(44100, 2, TestPluginFile("mvr_faulty"), audio::kStreamDecode), 0u);
        EXPECT_EQ(vst::LastLoadFailure(), vst::LoadFailure::Crashed);
        EXPECT_EQ(vst::SetEffect(0, TestPluginFile("mvr_faulty"), 0, 100), 0u);
        EXPECT_EQ(vst::LastLoadFailure(), vst::LoadFailure::Crashed);
    }
    // Whatever stops it, a plug-in that faults while it processes is called no
    // more: its stream is silent, and the main thread takes its fault once.
    struct Case {
        const char* mode;
        const char* kind;
    };
    const Case cases[] = {
        {"process", "access violation"},
        {"process-overflow", "stack overflow"},
        {"process-abort", "abort"},
        {"process-throw", "C++ exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Skips the abort case in builds where SIGABRT cannot be caught, as it would end the whole
        // test program.
        if (std::string(c.kind) == "abort" && !kAbortIsCatchable) continue;
        ScopedEnv mode("MVR_FAULTY_MODE", std::string(c.mode));
        const vst::PluginHandle h = vst::CreateInstrument(44100, 2, TestPluginFile("mvr_faulty"), audio::kStreamDecode);
        ASSERT_NE(h, 0u);
        // The failed loads above left Crashed behind, so None shows that a successful load clears
        // the reason.
        EXPECT_EQ(vst::LastLoadFailure(), vst::LoadFailure::None);
        EXPECT_FALSE(vst::GetFault(h));
        // The counter runs on through the whole process, so only the difference from this point
        // means anything.
        const std::uint64_t faults = vst::CaughtFaults();
        const audio::Handle stream = Info(h).channelHandle;
        // The plug-in faults during the first block, which still comes back full length and
        // silent. The second block is silent because the plug-in is no longer called, as the fault
        // counter and its own call count both confirm.
        EXPECT_EQ(Pull(stream), S(32, 0));
        EXPECT_EQ(Pull(stream), S(32, 0));
        EXPECT_EQ(vst::CaughtFaults(), faults + 1) << "not called after its fault";
        EXPECT_EQ(PluginCall<int(vst::AEffect*)>("mvr_faulty", "mvrtest_FaultyProcessCalls")(Info(h).aeffect), 1);
        vst::PluginHandle taken = 0;
        vst::Fault fault;
        ASSERT_TRUE(vst::TakeFault(taken, fault));
        EXPECT_EQ(taken, h);
        EXPECT_STREQ(vst::FaultKind(fault), c.kind);
        EXPECT_FALSE(vst::TakeFault(taken, fault)) << "taken once";
        // Taking a fault removes the notice, not the state: the plug-in still counts as faulted
        // and its fault can still be read.
        EXPECT_TRUE(vst::GetFault(h, &fault));
        EXPECT_STREQ(vst::FaultKind(fault), c.kind);
        EXPECT_TRUE(vst::FreeInstrument(h));
    }
}

TEST_F(PluginHost, AnEffectThatFaultsPassesItsInputThroughFromThenOn) {
    ScopedEnv mode("MVR_FAULTY_MODE", std::string(kAbortIsCatchable ? "process-abort" : "process"));
    const audio::Handle source = Constant(8000);
    const vst::PluginHandle h = vst::SetEffect(source, TestPluginFile("mvr_faulty"), 0, 100);
    ASSERT_NE(h, 0u);
    // Even the block in which the fault happens is the untouched input, with nothing half
    // processed in it.
    EXPECT_EQ(Pull(source), S(32, 8000));
    EXPECT_EQ(Pull(source), S(32, 8000));
    EXPECT_EQ(PluginCall<int(vst::AEffect*)>("mvr_faulty", "mvrtest_FaultyProcessCalls")(Info(h).aeffect), 1);
    vst::PluginHandle taken = 0;
    vst::Fault fault;
    ASSERT_TRUE(vst::TakeFault(taken, fault));
    EXPECT_EQ(taken, h);
    // A fault the library found is marked, and not taken again.
    const vst::PluginHandle other = vst::SetEffect(source, TestPluginFile("mvr_gain"), 0, 90);
    // Marking puts a healthy plug-in into the faulted state using the fault taken above. A second
    // mark and an unknown handle are both refused, and no new notice appears for TakeFault.
    EXPECT_TRUE(vst::MarkFaulted(other, fault));
    EXPECT_FALSE(vst::MarkFaulted(other, fault)) << "it faulted already";
    EXPECT_FALSE(vst::TakeFault(taken, fault));
    EXPECT_TRUE(vst::GetFault(other));
    EXPECT_FALSE(vst::MarkFaulted(0x7FFFFFFF, fault));
    vst::RemoveEffect(source, other);
    vst::RemoveEffect(source, h);
    audio::FreeStream(source);
}

TEST_F(PluginHost, APluginWhoseRecursionRunsOutOfStackFaultsOnEveryThreadThatCallsIt) {
    ScopedEnv mode("MVR_FAULTY_MODE", std::string("process-overflow"));
    // One plug-in per call: a plug-in is not called again after its fault.
    const auto instrument = [](std::uint32_t flags) {
        const vst::PluginHandle h = vst::CreateInstrument(44100, 2, TestPluginFile("mvr_faulty"), flags);
        EXPECT_NE(h, 0u);
        return h;
    };
    const vst::PluginHandle first = instrument(audio::kStreamDecode);
    const vst::PluginHandle second = instrument(audio::kStreamDecode);
    const vst::PluginHandle third = instrument(audio::kStreamDecode);
    const std::uint64_t faults = vst::CaughtFaults();
    EXPECT_EQ(Pull(Info(first).channelHandle), S(32, 0));
    // Each overflow uses up the normal stack, so its signal must be handled on a separate one. The
    // second pull shows that recovering from the first left this thread able to do so again.
    EXPECT_EQ(Pull(Info(second).channelHandle), S(32, 0)) << "the same thread overflows and is caught again";
    S fromNewThread;
    // The join comes before the result is read, so the two threads never touch it at once. A new
    // thread has no signal stack yet, so the guard must supply one before the plug-in runs.
    std::thread([&] { fromNewThread = Pull(Info(third).channelHandle); }).join();
    EXPECT_EQ(fromNewThread, S(32, 0)) << "a thread whose first guarded call overflows";
    EXPECT_EQ(vst::CaughtFaults(), faults + 3);
    for (vst::PluginHandle h : {first, second, third}) EXPECT_TRUE(vst::FreeInstrument(h));

    // Played: the device's thread renders them block after block.
    std::vector<vst::PluginHandle> played;
    // Without the decode flag the streams are played, so the engine's own thread calls the
    // plug-ins and the test only watches the counter.
    for (int i = 0; i < 3; ++i) played.push_back(instrument(0));
    // Read before Play, because the engine's thread may reach a plug-in as soon as its stream
    // starts and that fault would be missed.
    const std::uint64_t before = vst::CaughtFaults();
    for (vst::PluginHandle h : played) ASSERT_TRUE(audio::Play(Info(h).channelHandle, false));
    // Polling ends as soon as all three faults are counted. The 20 seconds only bound a failing
    // run, and the check that follows wants exactly one fault per plug-in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (vst::CaughtFaults() < before + 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(vst::CaughtFaults(), before + 3) << "the device's thread goes on after each overflow";
    for (vst::PluginHandle h : played) EXPECT_TRUE(vst::FreeInstrument(h));
}

TEST(FaultGuard, AThreadGetsASignalStackOfItsOwnUnlessItHasOne) {
    // Runs in a new thread because earlier guarded calls may already have given the main thread a
    // signal stack.
    std::thread([] {
        ASSERT_TRUE(vst::PrepareThreadForGuardedCalls());
        stack_t current{};
        ASSERT_EQ(::sigaltstack(nullptr, &current), 0);
        EXPECT_EQ(current.ss_flags & SS_DISABLE, 0);
        // AddressSanitizer gives every thread a signal stack of its own size, which then serves.
        if (!kUnderAddressSanitizer) {
            EXPECT_GE(current.ss_size, std::size_t{64 * 1024}) << "room for a handler it hands the fault on to";
        }
    }).join();
    std::thread([] {
        static char own[128 * 1024];
        stack_t mine{};
        mine.ss_sp = own;
        mine.ss_size = sizeof own;
        ASSERT_EQ(::sigaltstack(&mine, nullptr), 0);
        // An empty guarded call is enough to make the guard prepare the thread, and it must find
        // the stack set above and leave it in place.
        EXPECT_TRUE(vst::Guarded([] {}));
        stack_t current{};
        ASSERT_EQ(::sigaltstack(nullptr, &current), 0);
        EXPECT_EQ(current.ss_sp, static_cast<void*>(own)) << "the thread's own stays";
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    }).join();
}

TEST(FaultGuard, CatchesAccessViolationsAndExceptionsAndNests) {
    vst::Fault fault;
    EXPECT_TRUE(vst::Guarded([] {}, &fault));
    EXPECT_FALSE(vst::Guarded(
        [] {
            // The address is volatile so that the compiler cannot see a constant bad pointer and
            // drop or change the write. 24 is 0x18, which the description below prints with 16
            // digits.
            static volatile std::uintptr_t address = 24;
            *reinterpret_cast<volatile int*>(address) = 1;
        },
        &fault));
    EXPECT_EQ(fault.signal, SIGSEGV);
    EXPECT_EQ(fault.address, 24u);
    EXPECT_NE(vst::DescribeFault(fault).find("access violation (signal 11) at 0x0000000000000018"), std::string::npos);
    EXPECT_FALSE(vst::Guarded([] { throw 1; }, &fault));
    // The same Fault held SIGSEGV a moment ago, so 0 shows it was overwritten: an exception is
    // recorded as a fault without a signal.
    EXPECT_EQ(fault.signal, 0);
    if (kAbortIsCatchable) {
        EXPECT_FALSE(vst::Guarded([] { std::abort(); }, &fault));
        EXPECT_EQ(fault.signal, SIGABRT);
        EXPECT_EQ(vst::DescribeFault(fault), "abort (signal 6)");
        EXPECT_FALSE(vst::Guarded([] { std::abort(); }, &fault)) << "SIGABRT is unblocked again after the first";
    }
    bool innerFaulted = false;
    EXPECT_TRUE(vst::Guarded([&] {
        innerFaulted = !vst::Guarded([] {
            static volatile std::uintptr_t address = 8;
            *reinterpret_cast<volatile int*>(address) = 1;
        });
    }));
    EXPECT_TRUE(innerFaulted) << "the inner guard caught it; the outer call went on";
}

TEST(FaultGuard, AFaultOutsideAGuardedCallGoesToTheHandlerBeforeIt) {
    // The fault is meant to end the process, so it happens in a child and the parent judges by the
    // exit status.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct sigaction before {};
        // Leaves with _exit, which may be called from a signal handler and skips the exit work
        // copied from the parent. 42 stands apart from the 0 that would mean the write did not
        // fault.
        before.sa_handler = [](int) { ::_exit(42); };
        sigemptyset(&before.sa_mask);
        ::sigaction(SIGSEGV, &before, nullptr);
        vst::Guarded([] {});  // the guard's handler goes in over it
        static volatile std::uintptr_t address = 32;
        *reinterpret_cast<volatile int*>(address) = 1;
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 42);
}

// The program's own abort(), and a SIGABRT another process sends while a
// plug-in runs, still end the process.
TEST(FaultGuard, TheProgramsOwnAbortAndOneSentFromOutsideEndTheProcess) {
    // ThreadSanitizer keeps the signal's disposition to itself: the default
    // action the guard hands such a SIGABRT on to is then the sanitizer's to take.
    if (kUnderThreadSanitizer) GTEST_SKIP() << "the default action of SIGABRT is ThreadSanitizer's";
    // Each routine runs in a child of its own. The lambdas capture nothing, so they convert to
    // plain function pointers.
    const struct {
        const char* what;
        void (*run)();
    } cases[] = {
        {"abort() outside a guarded call",
         [] {
             // The empty call puts the guard's handlers in place first; otherwise the abort would
             // not show that they let the program's own abort through.
             vst::Guarded([] {});
             std::abort();
         }},
        {"SIGABRT from another process inside a guarded call",
         [] {
             vst::Guarded([] {
                 // Taken before the fork, so the new process knows whom to signal. The loop is
                 // needed because pause returns after any handled signal, and the guarded call
                 // must still be running when SIGABRT arrives.
                 const pid_t self = ::getpid();
                 if (::fork() == 0) {
                     ::kill(self, SIGABRT);
                     ::_exit(0);
                 }
                 for (;;) ::pause();
             });
         }},
    };
    for (const auto& c : cases) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(30);  // a child the signal did not end ends all the same
            c.run();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child whose routine returns exits with 0 and fails here. One ended by the alarm was
        // killed by a signal too, so the next check asks for SIGABRT by number.
        ASSERT_TRUE(WIFSIGNALED(status)) << c.what << ": status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGABRT) << c.what;
    }
}

}  // namespace
}  // namespace mvr::test
