// How soon a key press reaches the program, on a private X server.
//
//   key_poll_latency_ms      median, over 100 presses made through XTest, of the
//                            time from the press to the poller reporting it, with
//                            the poller run as the recording loop runs it: each
//                            pass sleeps 1 ms and then asks for key events until
//                            there is none (goal <= 2)
//   key_poll_latency_p95_ms  95th percentile of the same
//   poll_pass_ms             median length of one loop pass: the sleep the loop
//                            makes, the floor under the latency, measured in the
//                            same run
//   key_state_read_us        median time of one read of the 256 key states
//
// Needs Xvfb; without it the benchmark says so and prints no figure.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "input/InputHandler.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "platform/time/Clock.h"
#include "support/PrivateXServer.h"

#include <X11/keysym.h>

using namespace mvr;

namespace {

constexpr int kPresses = 100;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main() {
    if (!test::PrivateXServer::Available()) {
        std::printf("key_poll: Xvfb is not installed; no figures\n");
        return 0;
    }
    test::PrivateXServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "key_poll: the X server did not start\n");
        return 1;
    }
    keyboard::SetLibraryFile(MVRDINPUT_LIBRARY);
    Input_Open();
    if (!DirectInputReady || !Input_Start(kInputPCKeyboard)) {
        std::fprintf(stderr, "key_poll: the keyboard could not be opened\n");
        return 1;
    }

    // The cost of one read of the key states, on its own.
    std::vector<double> reads;
    {
        std::uint8_t states[256];
        keyboard::DI_Acquire();
        for (int i = 0; i < 1000; ++i) {
            const std::int64_t t0 = clock::MonotonicUs();
            keyboard::DI_GetDeviceState(states);
            reads.push_back(static_cast<double>(clock::MonotonicUs() - t0));
        }
        keyboard::DI_UnAcquire();
    }

    // The recording loop's way of polling, on a thread of its own.
    std::atomic<bool> running{true};
    std::atomic<std::int64_t> reportedUs{0};
    std::mutex passLock;
    std::vector<double> passes;
    std::thread loop([&] {
        std::int64_t last = clock::MonotonicUs();
        while (running.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const std::int64_t now = clock::MonotonicUs();
            {
                std::lock_guard<std::mutex> lock(passLock);
                passes.push_back(static_cast<double>(now - last) / 1000.0);
            }
            last = now;
            std::int32_t mode = -1;
            for (std::int32_t code; (code = Input_GetNextMessage(mode)) != -1;)
                if (code == 30 && mode == 0) reportedUs.store(clock::MonotonicUs());
        }
    });

    std::mt19937 rng(2025);
    std::uniform_int_distribution<int> gapUs(5000, 25000);  // presses fall at any moment of a pass
    std::vector<double> latencies;
    for (int i = 0; i < kPresses; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(gapUs(rng)));
        reportedUs.store(0);
        const std::int64_t pressed = clock::MonotonicUs();
        server.Key(XK_a, true);
        while (reportedUs.load() == 0 && clock::MonotonicUs() - pressed < 1'000'000)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (reportedUs.load() != 0) latencies.push_back(static_cast<double>(reportedUs.load() - pressed) / 1000.0);
        server.Key(XK_a, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the release is reported too
    }
    running.store(false);
    loop.join();
    Input_Stop();
    Input_CloseDevice();

    if (latencies.size() != static_cast<std::size_t>(kPresses)) {
        std::fprintf(stderr, "key_poll: %zu of %d presses were reported\n", latencies.size(), kPresses);
        return 1;
    }
    std::printf("key_poll_latency_ms: %.3f ms\n", Median(latencies));
    std::printf("key_poll_latency_p95_ms: %.3f ms\n", Percentile(latencies, 0.95));
    std::printf("poll_pass_ms: %.3f ms\n", Median(passes));
    std::printf("key_state_read_us: %.1f us\n", Median(reads));
    return 0;
}
