// How soon and how exactly the live keys work, on a private X server with keys
// pressed through XTest, the runs driven by the program's own timers.
//
//   live_key_to_sound_ms          practice: median over 50 presses, from the press
//                                 to the first non-zero sample of the synthesizer's
//                                 output (device latency included) at a 128-frame
//                                 buffer (goal <= 6)
//   live_key_to_sound_p95_ms      95th percentile of the same
//   record_timing_error_p50_ms    a recording: the recorded start of each of 100
//                                 presses against the moment it was pressed (goal <= 1)
//   record_timing_error_p99_ms    99th percentile (goal <= 2 beyond the timer floor)
//   timer_floor_p99_ms            the machine's own timer lateness in the same run
//   record_timing_p99_over_floor_ms  record_timing_error_p99_ms - timer_floor_p99_ms
//
// Needs Xvfb; without it the benchmark says so and prints no figure.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "base/VGetTickCount.h"
#include "input/InputHandler.h"
#include "input/KeyMap.h"
#include "input/NotesStuff.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "output/AudioLibraryCalls.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SynthTiming.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "platform/time/Clock.h"
#include "program/Wiring.h"
#include "support/PrivateXServer.h"
#include "support/FirstSound.h"
#include "support/TimerFloor.h"
#include "platform/audio/SoundFontBuilder.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "transport/TransportCommands.h"
#include "ui/transport/RunTimer.h"

using namespace mvr;

namespace {

constexpr int kSoundPresses = 50;
constexpr int kRecordPresses = 100;
constexpr int kKeyQ = 16;

// Lets the event loop (and so the runs' timers) go on for `ms`.
void RunLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the event loop go on until `done` holds, checked every millisecond; false after `ms`.
template <class F>
bool RunLoopUntil(F done, int ms) {
    const std::int64_t end = clock::MonotonicMs() + ms;
    while (!done()) {
        if (clock::MonotonicMs() > end) return false;
        RunLoopFor(1);
    }
    return true;
}

void NoteKey(int code, int note) {
    KeyAssign[static_cast<std::size_t>(code)] = {-1, static_cast<std::int16_t>(code), KeyType_Note};
    KeyNotes[static_cast<std::size_t>(code)].Note = static_cast<std::uint8_t>(note);
    KeyNotes[static_cast<std::size_t>(code)].Velocity = 100;
}

// Practice: press to first sound, through the synthesizer's stream of output 0.
bool MeasureKeyToSound(test::PrivateXServer& server, std::vector<double>& latenciesMs) {
    const audio::Handle stream = GetSynthStream(0);
    audio::SetDsp(stream, &firstsound::Dsp, nullptr, 0);
    if (!StartPractice()) return false;
    std::mt19937 rng(15);
    std::uniform_int_distribution<int> gapMs(20, 60);  // presses fall at any moment of a pass
    for (int i = 0; i < kSoundPresses; ++i) {
        RunLoopFor(gapMs(rng));
        firstsound::Arm();
        const std::int64_t pressedUs = clock::MonotonicUs();
        server.Key(XK_q, true);
        const bool heard = RunLoopUntil([] { return firstsound::Heard() >= 0; }, 500);
        server.Key(XK_q, false);
        if (heard) latenciesMs.push_back(static_cast<double>(audio::UsAtEngineFrame(firstsound::Heard()) - pressedUs) / 1000.0);
        firstsound::Disarm();
        RunLoopUntil([stream] { return audio::ActiveVoices(stream) == 0; }, 1000);
    }
    PracticeRecorder()->EndRecording = true;
    RunLoopUntil([] { return !PracticeRecorderRecording(); }, 2000);
    return static_cast<int>(latenciesMs.size()) == kSoundPresses;
}

// A recording: every press's recorded start against the moment it was pressed.
bool MeasureRecordTiming(test::PrivateXServer& server, std::vector<double>& errorsMs, std::vector<double>& floorMs) {
    const std::int32_t slot = AddChannel(0, false, 0, true, "");
    if (slot != 0) return false;
    MainRecorder() = std::make_unique<RecorderClass>();
    RecorderClass& rec = *MainRecorder();
    rec.Clock = &SharedSongClock;
    if (!rec.StartRecording(0.0, 1.0f, 0, kRecordMerge, false, false)) return false;
    run::Drive(1, [] { return MainRecorder()->LoopStep(); }, {});
    // The clock's base: the monotonic millisecond at which song ms 0 was.
    std::int64_t baseMs = 0;
    for (;;) {
        const std::int64_t before = clock::MonotonicMs();
        const std::int32_t song = SharedSongClock.GetTimeMS();
        if (clock::MonotonicMs() == before) {
            baseMs = before - song;
            break;
        }
    }
    const double msPerBeat = 60000.0 / SongBPM;

    static constexpr unsigned long kKeys[] = {XK_q, XK_w, XK_e, XK_r, XK_t};
    std::vector<std::int64_t> pressedUs;
    std::atomic<bool> finished{false};
    bench::TimerFloorProbe probe;
    std::thread presser([&] {
        std::mt19937 rng(1502);
        std::uniform_int_distribution<int> gapUs(25000, 45000);
        for (int i = 0; i < kRecordPresses; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(gapUs(rng)));
            const unsigned long key = kKeys[i % 5];
            pressedUs.push_back(clock::MonotonicUs());
            server.Key(key, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
            server.Key(key, false);
        }
        finished.store(true);
    });
    RunLoopUntil([&] { return finished.load(); }, 60000);
    presser.join();
    RunLoopFor(50);
    probe.Stop();
    floorMs = probe.LateMs();
    rec.EndRecording = true;
    RunLoopUntil([&] { return !rec.Is_Recording; }, 2000);

    std::vector<double> starts;
    ChannelObjects[0].ChannelClass->ForEachEventInOrder(
        [&](std::int32_t, double start, std::int32_t, std::int32_t, const EventData&) {
            starts.push_back(start);
            return true;
        });
    if (starts.size() != pressedUs.size()) {
        std::fprintf(stderr, "live_keys: %zu of %zu presses were recorded\n", starts.size(), pressedUs.size());
        return false;
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const double expectedMs = static_cast<double>(pressedUs[i]) / 1000.0 - static_cast<double>(baseMs);
        errorsMs.push_back(starts[i] * msPerBeat - expectedMs);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!test::PrivateXServer::Available()) {
        std::printf("live_keys: Xvfb is not installed; no figures\n");
        return 0;
    }
    test::PrivateXServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "live_keys: the X server did not start\n");
        return 1;
    }
    ::setenv("MELVORA_AUDIO_DEVICE", "nosound", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QCoreApplication app(argc, argv);

    // The program's tables and wiring, the synthesizer at a 128-frame buffer, a
    // sine as the first melodic patch, and the keyboard library on the X server.
    if (!corvane::InitDLL()) return 1;
    CreatePatchLists();
    InitOutputChannels();
    InitNoteNames();
    InitChordTypes();
    InstallProgramWiring();
    RunViews().DriveRun = DriveRunFromTimer;
    OpenOutputDevice(DirectXDeviceID, true);
    if (!SynthRunning || !audio::SetBufferFrames(128)) {
        std::fprintf(stderr, "live_keys: the synthesizer did not start\n");
        return 1;
    }
    const std::string fontPath = "/tmp/melvora-live-keys-sine.sf2";
    if (FILE* f = std::fopen(fontPath.c_str(), "wb")) {
        const std::string bytes = test::SineFont("sine", 100);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const AudioLib::Handle font = AudioLib::MIDI_FontInit(fontPath, 0);
    std::remove(fontPath.c_str());
    MelodicPatchList[0] = PatchEntry{"Sine", 0, 0, font};
    keyboard::SetLibraryFile(MVRDINPUT_LIBRARY);
    Input_Open();
    if (!DirectInputReady || font == 0) {
        std::fprintf(stderr, "live_keys: the keyboard or the font could not be opened\n");
        return 1;
    }
    ResetKeyMap();
    LoadSpecialKeys();
    NoteKey(kKeyQ, 60);
    for (int code = 17; code <= 20; ++code) NoteKey(code, 60 + code - 16);

    std::vector<double> latencies;
    if (!MeasureKeyToSound(server, latencies)) {
        std::fprintf(stderr, "live_keys: %zu of %d presses were heard\n", latencies.size(), kSoundPresses);
        return 1;
    }
    std::vector<double> errors, floor;
    if (!MeasureRecordTiming(server, errors, floor)) return 1;

    const double floorP99 = bench::Percentile(floor, 99);
    const double p99 = bench::Percentile(errors, 99);
    std::printf("live_key_to_sound_ms: %.3f ms\n", bench::Percentile(latencies, 50));
    std::printf("live_key_to_sound_p95_ms: %.3f ms\n", bench::Percentile(latencies, 95));
    std::printf("record_timing_error_p50_ms: %.3f ms\n", bench::Percentile(errors, 50));
    std::printf("record_timing_error_p99_ms: %.3f ms\n", p99);
    std::printf("timer_floor_p99_ms: %.3f ms\n", floorP99);
    std::printf("record_timing_p99_over_floor_ms: %.3f ms\n", p99 - floorP99);
    double earliest = 0.0;
    for (double e : errors) earliest = std::min(earliest, e);
    std::printf("# earliest recorded start against its press: %.3f ms\n", earliest);

    Input_Stop();
    Input_CloseDevice();
    CloseOutputDevice(true);
    corvane::FreeDLL();
    return 0;
}
