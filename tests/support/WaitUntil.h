#pragma once
// Waiting in a test for what another thread does (an audio block rendered, a counter raised): the condition
// is polled until it holds or a generous deadline passes. A slow or loaded machine, or a sanitizer, may take
// many times longer than usual; a passing test returns as soon as the condition holds, so the long bound
// costs nothing there. Never used to bound how fast the program is: that is measured in bench/.

#include <chrono>
#include <thread>

namespace mvr::test {

inline constexpr std::chrono::milliseconds kGenerousWait{30000};

template <class Condition>
bool WaitUntil(Condition&& holds, std::chrono::milliseconds limit = kGenerousWait) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return holds();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace mvr::test
