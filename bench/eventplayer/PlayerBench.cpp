// The event player's timing and its cost.
//
//   player_midi_jitter_p99_ms   how late (99th percentile) messages reach a loopback
//                               MIDI-out device against the moment the clock formula
//                               gives, over 60 s of dense events on 16 outputs
//   timer_floor_p99_ms          how late (99th percentile) a bare thread with the
//                               player's priority and wait call wakes against
//                               absolute deadlines every millisecond, over the same
//                               seconds: the machine's own floor
//   player_jitter_over_floor_ratio  the first over the second (goal <= 1.2): the
//                               median over five rounds, each with its own floor
//   player_idle_cpu_percent     CPU the player takes, as a share of one core, the
//                               larger of: stopped, and playing a sparse song
//
// Set MELVORA_BENCH_SECONDS to play a shorter dense song (default 60).

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <thread>
#include <vector>

#include "platform/eventplayer/RenderEvent.h"
#include "platform/eventplayer/EventPlayer.h"
#include "platform/midi/LoopbackMidi.h"
#include "platform/time/Clock.h"
#include "support/TimerFloor.h"

using namespace mvr;
using bench::Percentile;

namespace {

constexpr int kBpm = 120;
constexpr double kUsPerBeat = 60'000'000.0 / kBpm;

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Song {
    std::vector<std::vector<RenderEvent>> lists;
    // Expected moment (µs after the start) of each message, per (status, data1), in order.
    std::map<std::pair<int, int>, std::deque<double>> expected;
    std::size_t messages = 0;
};

// Notes on `outputs` outputs, one every `step` beats per output, each half a step
// long, the outputs offset against each other so that few moments coincide.
Song MakeSong(int outputs, double step, double beats) {
    Song song;
    for (int o = 0; o < outputs; ++o) {
        std::vector<RenderEvent> list;
        list.push_back({0.0, 0, RenderNote_ListHeader, static_cast<std::int16_t>(o), 0});
        int k = 0;
        for (double t = 0.5 + o * 0.0137; t + step < beats; t += step, ++k) {
            const auto note = static_cast<std::int16_t>(20 + k % 90);
            list.push_back({t, static_cast<std::int16_t>(o), note, 100, 0});
            list.push_back({t + step / 2, static_cast<std::int16_t>(o), note, 0, 0});
            song.expected[{0x90 + o, note}].push_back(t * kUsPerBeat);
            song.expected[{0x80 + o, note}].push_back((t + step / 2) * kUsPerBeat);
            song.messages += 2;
        }
        list.push_back({});
        song.lists.push_back(std::move(list));
    }
    return song;
}

struct Run {
    midi::LoopbackMidi loop{1, 0};
    midi::ScopedBackend use{loop};
    midi::DeviceHandle device = 0;
    corvane::EventPlayer player;
    std::int64_t startUs = 0;

    Run() {
        midi::OpenOut(0, device);
        corvane::OutputHandles handles{};
        handles[0] = device;
        player.Init_SetOutput(corvane::kOutputModeMidi, handles);
    }

    void Start(const Song& song) {
        std::int32_t longest = 0;
        for (const auto& l : song.lists) longest = std::max(longest, static_cast<std::int32_t>(l.size()));
        player.Init_Buffers(static_cast<std::int32_t>(song.lists.size()) - 1, longest);
        for (std::size_t i = 0; i < song.lists.size(); ++i)
            player.AddEvents(static_cast<std::int32_t>(i), song.lists[i].data(),
                             static_cast<std::int32_t>(song.lists[i].size()) - 1);
        loop.Reserve(song.messages + 64);
        player.Player_SetPos(0.0);
        const std::int64_t baseMs = clock::MonotonicMs() + 5;
        startUs = baseMs * 1000;
        player.clock_SetPars(1.0f, kBpm, static_cast<double>(baseMs), 0, 0.0);
        player.Player_Start();
    }
};

struct JitterRound {
    std::vector<double> lateMs;      // each message against its moment
    std::vector<double> floorLateMs; // the bare thread's wake-ups over the same seconds
    std::size_t expected = 0;
    std::size_t unmatched = 0;
};

JitterRound PlayOnce(double seconds) {
    const double beats = seconds * kBpm / 60.0;
    Song song = MakeSong(16, 1.0 / 16.0, beats);  // 16 outputs, a note every 31.25 ms on each
    Run run;
    bench::TimerFloorProbe floor;  // the machine's own lateness, over the same seconds
    run.Start(song);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds + 0.5));
    run.player.Player_Stop();
    floor.Stop();

    JitterRound round;
    round.expected = song.messages;
    round.floorLateMs = floor.LateMs();
    for (const auto& m : run.loop.Sent()) {
        auto it = song.expected.find({static_cast<int>(m.message & 0xFF), static_cast<int>((m.message >> 8) & 0xFF)});
        if (it == song.expected.end() || it->second.empty()) {
            ++round.unmatched;
            continue;
        }
        const double expectedUs = static_cast<double>(run.startUs) + it->second.front();
        it->second.pop_front();
        round.lateMs.push_back((static_cast<double>(m.timeUs) - expectedUs) / 1000.0);
    }
    return round;
}

// How much the player adds to what the machine gives: its lateness over the
// floor's. Both are fractions of a millisecond on a quiet machine, so a floor
// below 0.01 ms counts as 0.01 ms rather than magnifying noise.
double OverFloor(double p99, double floorP99) { return p99 / std::max(floorP99, 0.01); }

// The dense song is played in rounds, each with its own floor. On a shared machine
// a burst of load from elsewhere can stall either thread for tens of milliseconds
// in one round; the median of the rounds' ratios is the figure, every round printed.
void Jitter(double seconds) {
    constexpr int kRounds = 5;
    std::vector<double> lateMs, floorLateMs, ratios;
    std::size_t expected = 0, unmatched = 0;
    for (int r = 0; r < kRounds; ++r) {
        JitterRound round = PlayOnce(seconds / kRounds);
        const double ratio = OverFloor(Percentile(round.lateMs, 99), Percentile(round.floorLateMs, 99));
        std::printf("# round %d: jitter p99 %.3f ms, floor p99 %.3f ms, ratio %.3f\n", r + 1,
                    Percentile(round.lateMs, 99), Percentile(round.floorLateMs, 99), ratio);
        ratios.push_back(ratio);
        expected += round.expected;
        unmatched += round.unmatched;
        lateMs.insert(lateMs.end(), round.lateMs.begin(), round.lateMs.end());
        floorLateMs.insert(floorLateMs.end(), round.floorLateMs.begin(), round.floorLateMs.end());
    }
    std::printf("player_midi_messages: %zu count\n", lateMs.size());
    std::printf("player_midi_messages_missing: %zu count\n", expected - lateMs.size());
    std::printf("player_midi_messages_unexpected: %zu count\n", unmatched);
    const double earliest = lateMs.empty() ? 0.0 : *std::min_element(lateMs.begin(), lateMs.end());
    std::printf("player_midi_early_max_ms: %.3f ms\n", earliest < 0.0 ? -earliest : 0.0);
    std::printf("player_midi_jitter_p50_ms: %.3f ms\n", Percentile(lateMs, 50));
    const double p99 = Percentile(lateMs, 99);
    const double floorP99 = Percentile(floorLateMs, 99);
    std::printf("player_midi_jitter_p99_ms: %.3f ms\n", p99);
    std::printf("timer_floor_p99_ms: %.3f ms\n", floorP99);
    std::printf("timer_floor_wakeups: %zu count\n", floorLateMs.size());
    std::printf("player_jitter_over_floor_ratio_all_rounds: %.3f x\n", OverFloor(p99, floorP99));
    std::printf("player_jitter_over_floor_ratio: %.3f x\n", Percentile(ratios, 50));
    std::printf("player_midi_jitter_max_ms: %.3f ms\n", lateMs.empty() ? 0.0 : *std::max_element(lateMs.begin(), lateMs.end()));
}

double CpuPercentOver(double seconds) {
    const double cpu0 = ProcessCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu = ProcessCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return 100.0 * cpu / wall;
}

void IdleCpu() {
    double stopped = 0.0, sparse = 0.0;
    {
        Run run;  // a player with nothing to play
        stopped = CpuPercentOver(5.0);
    }
    {
        Song song = MakeSong(1, 1.0, 40.0);  // one note a beat (every 500 ms)
        Run run;
        run.Start(song);
        sparse = CpuPercentOver(10.0);
        run.player.Player_Stop();
    }
    std::printf("player_stopped_cpu_percent: %.3f %%\n", stopped);
    std::printf("player_sparse_cpu_percent: %.3f %%\n", sparse);
    std::printf("player_idle_cpu_percent: %.3f %%\n", std::max(stopped, sparse));
}

}  // namespace

int main() {
    double seconds = 60.0;
    if (const char* s = std::getenv("MELVORA_BENCH_SECONDS")) seconds = std::max(1.0, std::atof(s));
    IdleCpu();
    Jitter(seconds);
    return 0;
}
