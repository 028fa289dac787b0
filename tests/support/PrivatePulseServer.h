#pragma once
// A private PulseAudio server for tests and benchmarks that check the real sound
// path: started with a runtime folder and home of its own and one null sink, so
// that nothing reaches a speaker and nothing of the user's session is touched.
// PULSE_SERVER names it while the object lives; what plays into the sink is read
// back from the sink's monitor with parec.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace mvr::test {

class PrivatePulseServer {
public:
    static constexpr std::uint32_t kRate = 44100;
    // Whether pulseaudio, pactl and parec are installed.
    static bool Available();

    PrivatePulseServer();
    ~PrivatePulseServer();
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    // The server accepts clients.
    bool Running() const { return running_; }
    // "unix:" and its socket, as PULSE_SERVER names it.
    const std::string& Address() const { return address_; }
    std::string SinkName() const { return "melvora_test"; }

    // The streams playing into the server now, one "pactl list short
    // sink-inputs" line each.
    std::vector<std::string> SinkInputs() const;

    // Records the sink's monitor (16-bit stereo at kRate) from its first
    // samples, which this waits for, until StopRecording, which returns the
    // samples, interleaved.
    bool StartRecording();
    std::vector<std::int16_t> StopRecording();

private:
    TempDir dir_;
    pid_t server_ = -1;
    pid_t recorder_ = -1;
    int recorderOut_ = -1;
    std::thread reader_;
    std::mutex bytesLock_;
    std::string bytes_;
    bool running_ = false;
    std::string address_;
    std::string oldServer_;
    bool hadOldServer_ = false;
};

}  // namespace mvr::test
