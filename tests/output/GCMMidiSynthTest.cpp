// The senders on the real synthesizer: notes, patches with and without a font,
// and all-notes-off, heard in the samples of the outputs' streams; and live
// notes played through the output devices, rendered on a real-time thread
// where the system grants one.

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SoundOutputFixture.h"
#include "output/AudioLibraryCalls.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SoundFontBuilder.h"
#include "support/PrivatePulseServer.h"
#include "support/RunAndRead.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "vst/VstDsp.h"

namespace mvr::test {
namespace {

class SynthSending : public SoundOutputTest {
protected:
    void SetUp() override {
        SoundOutputTest::SetUp();
        OpenOutputDevice(DirectXDeviceID, true);
        ASSERT_TRUE(SynthRunning);
        low_ = AudioLib::MIDI_FontInit(dir_.Write("low.sf2", SineFont("low", 100)), 0);    // 441 Hz at key 69
        high_ = AudioLib::MIDI_FontInit(dir_.Write("high.sf2", SineFont("high", 50)), 0);  // 882 Hz at key 69
        ASSERT_NE(low_, 0u);
        ASSERT_NE(high_, 0u);
    }

    // The next `frames` frames of an output's stream.
    static std::vector<float> Pull(int output, std::uint32_t frames) {
        std::vector<float> s(static_cast<std::size_t>(frames) * 2);
        EXPECT_EQ(audio::GetDataFloat(GetSynthStream(output), s.data(), frames), frames);
        return s;
    }
    static double Peak(const std::vector<float>& s) {
        double p = 0.0;
        for (float v : s) p = std::max(p, static_cast<double>(std::fabs(v)));
        return p;
    }
    // Rising zero crossings of the left channel per second.
    static double Frequency(const std::vector<float>& s) {
        int crossings = 0;
        std::size_t first = 0, last = 0;
        for (std::size_t f = 1; f < s.size() / 2; ++f)
            if (s[(f - 1) * 2] < 0.0f && s[f * 2] >= 0.0f) {
                if (crossings == 0) first = f;
                last = f;
                ++crossings;
            }
        return crossings < 2 ? 0.0 : (crossings - 1) * 44100.0 / static_cast<double>(last - first);
    }

    ScopedEnv noSound_{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    TempDir dir_;
    AudioLib::Handle low_ = 0, high_ = 0;
};

TEST_F(SynthSending, NotesSoundOnTheirOutputsStreamAndAPatchFontIsHeard) {
    Midi_SetPatch(2, 0, 0, static_cast<std::int32_t>(low_));
    Midi_NoteOn(2, 69, 127);
    const auto a = Pull(2, 8820);
    EXPECT_GT(Peak(a), 0.01);
    EXPECT_NEAR(Frequency(a), 441.0, 3.0);
    EXPECT_EQ(Peak(Pull(3, 8820)), 0.0);  // other outputs stay silent

    Midi_NoteOff(2, 69, 0);
    Pull(2, 44100);  // the release
    EXPECT_EQ(Peak(Pull(2, 4410)), 0.0);

    // Font 0 keeps the stream's fonts: the same sound again.
    Midi_SetPatch(2, 0, 0, 0);
    Midi_NoteOn(2, 69, 127);
    EXPECT_NEAR(Frequency(Pull(2, 8820)), 441.0, 3.0);
    Midi_NoteOff(2, 69, 0);
    Pull(2, 44100);

    // Another font replaces the list.
    Midi_SetPatch(2, 0, 0, static_cast<std::int32_t>(high_));
    Midi_NoteOn(2, 69, 127);
    EXPECT_NEAR(Frequency(Pull(2, 8820)), 882.0, 6.0);
}

TEST_F(SynthSending, AllNotesOffEndsTheNotesOfEveryStream) {
    for (int out : {0, 4, 31}) {
        Midi_SetPatch(out, 0, 0, static_cast<std::int32_t>(low_));
        Midi_NoteOn(out, 69, 127);
        EXPECT_GT(Peak(Pull(out, 4410)), 0.01) << out;
    }
    Midi_AllNotesOff();
    for (int out : {0, 4, 31}) {
        Pull(out, 44100);
        EXPECT_EQ(Peak(Pull(out, 4410)), 0.0) << out;
    }
    // One output alone.
    Midi_NoteOn(4, 69, 127);
    Midi_NoteOn(31, 69, 127);
    Pull(4, 4410);
    Pull(31, 4410);
    Midi_ChannelNotesOff(4);
    Pull(4, 44100);
    Pull(31, 44100);
    EXPECT_EQ(Peak(Pull(4, 4410)), 0.0);
    EXPECT_GT(Peak(Pull(31, 4410)), 0.01);
}

// Whether a thread of this process may take a real-time policy at the priority
// the program's threads ask for (20).
bool MayHaveRealTime() {
    bool granted = false;
    std::thread([&] {
        sched_param param{};
        param.sched_priority = 20;
        granted = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param) == 0;
    }).join();
    return granted;
}

// The thread that renders an output's stream, as a DSP on the stream finds it
// in every block that sounds: its scheduling policy.
class RenderingThreadTap {
public:
    explicit RenderingThreadTap(audio::Handle stream) : stream_(stream) {
        dsp_ = audio::SetFloatDsp(stream, &See, this, 1000);
    }
    ~RenderingThreadTap() {
        if (dsp_ != 0) audio::RemoveDsp(stream_, dsp_);
    }
    RenderingThreadTap(const RenderingThreadTap&) = delete;
    RenderingThreadTap& operator=(const RenderingThreadTap&) = delete;

    bool Installed() const { return dsp_ != 0; }
    // Waits for `more` blocks with sound beyond those seen so far; false when
    // they did not come.
    bool WaitForSound(int more) {
        const int until = soundBlocks_.load() + more;
        return WaitUntil([&] { return soundBlocks_.load() >= until; });
    }
    // The policy of the thread that rendered the last block with sound.
    int Policy() const { return policy_.load(); }

private:
    static void See(audio::Handle, audio::Handle, float* s, std::uint32_t frames, void* user) {
        auto& tap = *static_cast<RenderingThreadTap*>(user);
        float peak = 0.0f;
        for (std::size_t i = 0; i < std::size_t{frames} * 2; ++i) peak = std::max(peak, std::fabs(s[i]));
        if (peak < 0.01f) return;
        tap.policy_.store(::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK);
        tap.soundBlocks_.fetch_add(1);
    }

    audio::Handle stream_;
    audio::Handle dsp_ = 0;
    std::atomic<int> policy_{-1};
    std::atomic<int> soundBlocks_{0};
};

// Set in the run of this test program that the test starts itself without the
// right to real time, to the address of the sound server it plays on ("": none).
constexpr const char* kRefusedRun = "MELVORA_TEST_REAL_TIME_REFUSED";

class LiveSynthOutput : public SoundOutputTest {
protected:
    void TearDown() override {
        ResetAudioRouting();
        Global_BASSBufferSize = bufferSetting_;
        SoundOutputTest::TearDown();
    }

    // The "no sound" device, or the system's default sound device: the server
    // that PULSE_SERVER names.
    enum class Device { NoSound, SoundServer };
    void PlayOn(Device device, bool realTime) {
        const bool noSound = device == Device::NoSound;
        ScopedEnv choice{"MELVORA_AUDIO_DEVICE", noSound ? std::optional<std::string>("nosound") : std::nullopt};
        PlayAndCheck(noSound ? "no sound" : "PulseAudio", noSound, realTime);
    }

    // Opens the synthesizer output as the program does (at its default buffer
    // length), holds A4 on output 0 and checks the policy of the thread that
    // renders it; again after the buffer length changed in the setup, which
    // opens a sound device's stream anew.
    void PlayAndCheck(const char* device, bool noSound, bool realTime) {
        SCOPED_TRACE(device);
        Global_BASSBufferSize = 100;
        OpenOutputDevice(DirectXDeviceID, true);
        ASSERT_TRUE(SynthRunning);
        audio::EngineInfo info;
        ASSERT_TRUE(audio::GetInfo(info));
        ASSERT_EQ(info.noSoundDevice, noSound) << info.deviceName;
        const AudioLib::Handle font = AudioLib::MIDI_FontInit(dir_.Write("sine.sf2", SineFont("sine", 100)), 0);
        ASSERT_NE(font, 0u);
        RebuildAudioRouting(false, true);
        Midi_SetPatch(0, 0, 0, static_cast<std::int32_t>(font));
        {
            RenderingThreadTap tap(GetSynthStream(0));
            ASSERT_TRUE(tap.Installed());
            Midi_NoteOn(0, 69, 127);
            const auto expectPolicy = [&](const char* when) {
                if (realTime) {
                    EXPECT_TRUE(tap.Policy() == SCHED_FIFO || tap.Policy() == SCHED_RR) << when << ": " << tap.Policy();
                } else {
                    EXPECT_EQ(tap.Policy(), SCHED_OTHER) << when;
                }
            };
            ASSERT_TRUE(tap.WaitForSound(2)) << "the note is not rendered";
            expectPolicy("at the start");
            Global_BASSBufferSize = 50;
            AudioEngine_SetBuffer();
            ASSERT_TRUE(tap.WaitForSound(2)) << "the note is not rendered after the buffer changed";
            expectPolicy("after the buffer changed");
        }
        CloseOutputDevice(true);
    }

    TempDir dir_;

private:
    std::int32_t bufferSetting_ = Global_BASSBufferSize;
};

// Live notes through the "no sound" device and through PulseAudio (a private
// server): the thread that renders them runs with a real-time policy where
// this process may have one, and at normal priority where it may not, without
// a word on the console. For the second, the test runs itself again without
// the right to real time (setpriv takes the capability away, prlimit the limit).
TEST_F(LiveSynthOutput, TheThreadThatRendersTheSoundRunsInRealTimeWhereTheSystemGrantsIt) {
    const bool realTime = MayHaveRealTime();
    if (const char* server = std::getenv(kRefusedRun)) {
        ASSERT_FALSE(realTime) << "real time is still granted";
        ASSERT_NO_FATAL_FAILURE(PlayOn(Device::NoSound, false));
        if (*server != '\0') PlayOn(Device::SoundServer, false);
        return;
    }
    std::optional<PrivatePulseServer> pulse;
    if (PrivatePulseServer::Available()) {
        pulse.emplace();
        ASSERT_TRUE(pulse->Running()) << "the PulseAudio server did not start";
    }
    ASSERT_NO_FATAL_FAILURE(PlayOn(Device::NoSound, realTime));
    if (pulse) {
        // A client that asks for a short latency (the recorder of the sink's
        // monitor) keeps the null sink's blocks short: a stream then starts and
        // stops at once, not at the end of a block of two seconds.
        ASSERT_TRUE(pulse->StartRecording());
        ASSERT_NO_FATAL_FAILURE(PlayOn(Device::SoundServer, realTime));
    } else {
        std::printf("pulseaudio is not installed: no sound card's thread is checked\n");
    }

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    const std::string errors = dir_ / "errors.txt";
    std::string command =
        "cd / && env " + std::string(kRefusedRun) + "='" + (pulse ? pulse->Address() : std::string()) + "' ";
    // Root keeps real time through its capability, whatever the limit says.
    if (::geteuid() == 0)
        command += "setpriv --inh-caps=-sys_nice --ambient-caps=-sys_nice --bounding-set=-sys_nice ";
    command += "prlimit --rtprio=0 -- '" + self + "' --gtest_filter='" + test.test_suite_name() + "." + test.name() +
               "' 2>'" + errors + "'";
    int status = -1;
    const std::string out = RunAndRead(command, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
    EXPECT_EQ(dir_.Read("errors.txt"), "");
}

}  // namespace
}  // namespace mvr::test
