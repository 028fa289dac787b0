// Solo and mute from a run's first sample: the accompaniment song's four Music
// Creator lanes and a channel of the main window holding a take of its own, some
// of them silenced by solo or mute, played through the program's playback run
// (the event player into the synthesizer, on the "no sound" device), played
// along a recording onto the take's channel, and exported to WAV. Every output's stream is tapped as it renders: a silenced channel's
// output stays silent from the first sample on (the event player hands its
// events over ahead of their time, so a mute applied after the start comes too
// late), the others sound, and so do the take's notes, at their times.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "AccompanimentProgram.h"
#include "AccompanimentSong.h"
#include "base/Settings.h"
#include "base/VGetTickCount.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "output/GCM_Midi.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"
#include "platform/eventplayer/Corvane.h"
#include "support/RecordingUi.h"
#include "support/RunAndRead.h"
#include "support/TempDir.h"
#include "transport/ExportRendering.h"
#include "transport/Player_Recorder.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "vst/VstDsp.h"

namespace mvr::test::mcsolo {
namespace {

using namespace accsong;

// The take: a MIDI channel of the main window on an output of its own, whose
// notes begin two seconds into the song, long after the lanes' first.
constexpr std::int32_t kTakeSlot = 4;
constexpr std::int32_t kTakeID = 505;
constexpr std::uint8_t kTakeOutput = 4;
constexpr double kTakeBeats[] = {4.0, 4.5, 5.0};

// Silent: below -120 dBFS. Sounding: above -40 dBFS.
constexpr float kSilence = 1e-6f;
constexpr float kSound = 0.01f;

// What a stream renders while it is tapped: its stereo samples, as many as the
// room holds, and the engine frame its first block was rendered at.
class StreamTap {
public:
    StreamTap(audio::Handle stream, double seconds)
        : stream_(stream), samples_(static_cast<std::size_t>(seconds * kRate) * 2) {
        dsp_ = audio::SetFloatDsp(stream, &Keep, this, 1000);
    }
    ~StreamTap() { Remove(); }
    StreamTap(const StreamTap&) = delete;
    StreamTap& operator=(const StreamTap&) = delete;

    bool Installed() const { return dsp_ != 0; }
    // Takes the DSP off (waiting for a block in progress): the samples are then still.
    void Remove() {
        if (dsp_ != 0) audio::RemoveDsp(stream_, dsp_);
        dsp_ = 0;
    }
    std::vector<float> Samples() const {
        return {samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(used_.load())};
    }
    std::int64_t FirstFrame() const { return firstFrame_.load(); }

private:
    static void Keep(audio::Handle, audio::Handle, float* s, std::uint32_t frames, void* user) {
        auto& tap = *static_cast<StreamTap*>(user);
        const std::size_t used = tap.used_.load(std::memory_order_relaxed);
        if (used == 0) tap.firstFrame_.store(audio::EngineFramesRendered());
        const std::size_t n = std::min<std::size_t>(std::size_t{frames} * 2, tap.samples_.size() - used);
        std::copy(s, s + n, tap.samples_.begin() + static_cast<std::ptrdiff_t>(used));
        tap.used_.store(used + n, std::memory_order_release);
    }

    audio::Handle stream_;
    audio::Handle dsp_ = 0;
    std::vector<float> samples_;
    std::atomic<std::size_t> used_{0};
    std::atomic<std::int64_t> firstFrame_{-1};
};

// A tap on the synthesizer stream of every output the song plays on.
struct OutputTaps {
    explicit OutputTaps(double seconds) {
        std::vector<std::uint8_t> outputs{kTakeOutput};
        for (const Lane& l : kLanes) outputs.push_back(l.Output);
        for (const std::uint8_t o : outputs) taps[o] = std::make_unique<StreamTap>(GetSynthStream(o), seconds);
    }
    // Every tap's samples, once all are off.
    std::map<std::int32_t, std::vector<float>> Take() {
        for (auto& [o, tap] : taps) tap->Remove();
        std::map<std::int32_t, std::vector<float>> out;
        for (auto& [o, tap] : taps) out[o] = tap->Samples();
        return out;
    }
    std::map<std::int32_t, std::unique_ptr<StreamTap>> taps;
};

float Peak(const std::vector<float>& stereo, double fromMs = 0.0, double toMs = 1e9) {
    const auto from = std::min(stereo.size(), static_cast<std::size_t>(fromMs * kRate / 1000.0) * 2);
    const auto to = std::min(stereo.size(), static_cast<std::size_t>(toMs * kRate / 1000.0) * 2);
    float peak = 0.0f;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(stereo[i]));
    return peak;
}

double MsOfFrame(std::int64_t frame) { return static_cast<double>(frame) * 1000.0 / kRate; }

// Who mute and solo silence in one case.
struct Silencing {
    const char* Name;
    bool SoloTake;                                  // the take's channel soloed
    std::array<bool, std::size(kLanes)> LaneMuted;  // the lanes' own mute
    bool Silenced(std::size_t lane) const { return SoloTake || LaneMuted[lane]; }
    bool EveryLaneSilenced() const {
        return SoloTake || std::all_of(LaneMuted.begin(), LaneMuted.end(), [](bool m) { return m; });
    }
};
const Silencing kCases[] = {
    {"the take soloed", true, {}},
    {"the take soloed, the distorted guitar's lane alone unmuted", true, {true, true, false, true}},
    {"the take soloed, every lane muted", true, {true, true, true, true}},
    {"the distorted guitar's lane muted, nothing soloed", false, {false, false, true, false}},
};

class MCSoloFromTheFirstSample : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(program.StartWithShippedPatterns(dir));
        // The event player plays the song, as the program's settings have it.
        ASSERT_TRUE(corvane::InitDLL());
        Global_UseThreadEngine = 1;
        BuildSong();
        ASSERT_FALSE(HasFatalFailure());
        AddTake();
        ASSERT_FALSE(HasFatalFailure());
        // The outputs in use reach the device, at their volumes, as after the
        // channels were added.
        RebuildAudioRouting(false, false);
        ApplyVolumeAutomationStart();
        RunViews().DriveRun = [this](std::int32_t, std::function<bool()> pass, std::function<void()>) {
            runPass = std::move(pass);
        };
    }
    void TearDown() override {
        Global_UseThreadEngine = 0;
        corvane::FreeDLL();
        program.Stop();
    }

    static void AddTake() {
        ASSERT_EQ(AddChannel(kTakeID, false, kTakeSlot, true, "Take"), kTakeSlot);
        ChannelRecord& r = ChannelTable[kTakeSlot];
        r.OutputIndex = kTakeOutput;
        r.Intensity = 100;
        r.Patch = ChannelTable[kLanes[kBass].Slot].Patch;  // the font's melodic preset
        for (const double beat : kTakeBeats) {
            NoteData n;
            n.Note = 72;
            n.Velocity = 110;
            n.Length = 0.25;
            RequireChannelClass(kTakeSlot).AddNewEvent(EventType_Note, beat, &n);
        }
        UpdateSongLength();
    }

    static void Apply(const Silencing& c) {
        ChannelTable[kTakeSlot].Solo = c.SoloTake ? -1 : 0;
        for (std::size_t k = 0; k < std::size(kLanes); ++k)
            ChannelTable[static_cast<std::size_t>(kLanes[k].Slot)].Mute = c.LaneMuted[k] ? -1 : 0;
    }

    // Plays the song from its start for `seconds` of real time through the
    // playback run, and returns what every output rendered meanwhile; `startMs`
    // is where in the take's samples the run started.
    std::map<std::int32_t, std::vector<float>> Play(double seconds, double& startMs) {
        OutputTaps taps(seconds + 1.0);
        for (const auto& [o, tap] : taps.taps)
            if (!tap->Installed()) ADD_FAILURE() << "no tap on output " << o;
        // A block rendered since the taps were set tells where they start.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (taps.taps[kTakeOutput]->FirstFrame() < 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        runPass = nullptr;
        EXPECT_TRUE(PlaySong(0.0, false, 1.0f));
        startMs = MsOfFrame(audio::EngineFramesRendered() - taps.taps[kTakeOutput]->FirstFrame());
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (runPass && std::chrono::steady_clock::now() < end && runPass())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        IsPlaying = false;
        if (runPass) runPass();
        return taps.Take();
    }

    // Records onto the take's channel, merged (its notes play on), from the
    // song's start for `seconds` of real time, as Record does, and returns what
    // every output rendered meanwhile; `startMs` as Play's.
    std::map<std::int32_t, std::vector<float>> Record(double seconds, double& startMs) {
        OutputTaps taps(seconds + 1.0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (taps.taps[kTakeOutput]->FirstFrame() < 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Global_Rec_WaitForKey = false;
        MainRecorder() = std::make_unique<RecorderClass>();
        RecorderClass& rec = *MainRecorder();
        rec.Clock = &SharedSongClock;
        run::GenerateMCEventsData();
        EXPECT_TRUE(rec.StartRecording(0.0, 1.0f, kTakeID, kRecordMerge, false, false));
        startMs = MsOfFrame(audio::EngineFramesRendered() - taps.taps[kTakeOutput]->FirstFrame());
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end && rec.LoopStep())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        rec.EndRecording = true;
        while (rec.LoopStep()) {
        }
        MainRecorder().reset();
        return taps.Take();
    }

    // The take's notes in its output's samples: as many onsets as it has notes
    // (its quiet note stays below them), each `toleranceMs` at most from its time
    // after the first; with `firstMs`, the first that far from the samples' start.
    static void ExpectTheTakesNotes(const std::vector<float>& stereo, std::optional<double> firstMs,
                                    double toleranceMs) {
        std::vector<double> found;
        for (const std::int64_t f : Onsets(stereo, 0.001, kRate * 8 / 1000)) found.push_back(MsOfFrame(f));
        ASSERT_EQ(found.size(), std::size(kTakeBeats));
        if (firstMs) {
            EXPECT_NEAR(found[0], *firstMs, 150.0);
        }
        for (std::size_t i = 1; i < found.size(); ++i)
            EXPECT_NEAR(found[i] - found[0], MsOfBeat(kTakeBeats[i]) - MsOfBeat(kTakeBeats[0]), toleranceMs)
                << "note " << i;
    }

    // Every silenced lane's output silent over all its samples; the others sound.
    static void ExpectTheLanes(const Silencing& c, std::map<std::int32_t, std::vector<float>>& byOutput) {
        for (std::size_t k = 0; k < std::size(kLanes); ++k) {
            const std::vector<float>& s = byOutput[kLanes[k].Output];
            if (c.Silenced(k))
                EXPECT_LT(Peak(s), kSilence) << kLanes[k].Name << " sounds, silenced";
            else
                EXPECT_GT(Peak(s), kSound) << kLanes[k].Name << " is silent";
        }
    }

    RecordingUi ui;
    TempDir dir;
    ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    AccompanimentProgram program;
    std::function<bool()> runPass;
};

TEST_F(MCSoloFromTheFirstSample, SilencedChannelsAreSilentFromTheStartOfAPlayARecordingAndAWavExport) {
    const double firstTakeMs = MsOfBeat(kTakeBeats[0]);
    for (const Silencing& c : kCases) {
        SCOPED_TRACE(c.Name);
        Apply(c);

        // Playback, on the device's time.
        double startMs = 0.0;
        std::map<std::int32_t, std::vector<float>> played = Play(firstTakeMs / 1000.0 + 1.5, startMs);
        ExpectTheLanes(c, played);
        // The no-sound device keeps real time only roughly on a busy machine.
        ExpectTheTakesNotes(played[kTakeOutput], startMs + firstTakeMs, 60.0);

        // A recording onto the take's channel, the song playing along: through
        // the event player, and with the event player switched off (in the MIDI
        // device's setup), where the lanes' own players are what is muted.
        for (const std::int32_t engine : {1, 0}) {
            SCOPED_TRACE(engine ? "recording" : "recording without the event player");
            Global_UseThreadEngine = engine;
            std::map<std::int32_t, std::vector<float>> recorded = Record(firstTakeMs / 1000.0 + 1.5, startMs);
            Global_UseThreadEngine = 1;
            ExpectTheLanes(c, recorded);
            // Without the event player the recording's own passes send the take's
            // notes as they come due: when, the test's loop on a busy machine says.
            if (engine)
                ExpectTheTakesNotes(recorded[kTakeOutput], startMs + firstTakeMs, 60.0);
            else
                ExpectTheTakesNotes(recorded[kTakeOutput], std::nullopt, 200.0);
        }

        // The WAV export, read back; its outputs tapped as it renders them.
        const std::string wav = dir / "solo.wav";
        std::map<std::int32_t, std::vector<float>> exported;
        {
            OutputTaps taps(MsOfBeat(kSongBeats) / 1000.0 + 5.0);
            Export_AudioFile(wav, kExportWav);
            exported = taps.Take();
        }
        ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
        ExpectTheLanes(c, exported);
        ExpectTheTakesNotes(exported[kTakeOutput], std::nullopt, 1.0);
        const std::string raw = RunAndRead("sox '" + wav + "' -t raw -e floating-point -b 32 -L - 2>/dev/null");
        std::vector<float> mix(raw.size() / 4);
        std::memcpy(mix.data(), raw.data(), mix.size() * 4);
        ASSERT_GE(mix.size() / 2, static_cast<std::size_t>(MsOfBeat(kSongBeats) * kRate / 1000.0));
        for (const double beat : kTakeBeats)
            EXPECT_GT(Peak(mix, MsOfBeat(beat), MsOfBeat(beat) + 30.0), kSound) << "the take's note at beat " << beat;
        // With no lane sounding, the file holds nothing but the take: after the
        // take's quiet note (at most 20 ms), silence up to its first note.
        if (c.EveryLaneSilenced()) {
            EXPECT_LT(Peak(mix, 20.0, firstTakeMs - 1.0), kSilence);
        }
    }
}

}  // namespace
}  // namespace mvr::test::mcsolo
