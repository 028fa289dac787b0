#pragma once
// A MIDI backend with no hardware behind it, for tests and benchmarks. Its output
// devices record every message with the time it arrived; its input devices play
// back what a test feeds them, as a MIDI keyboard would.
//
//     midi::LoopbackMidi loop(1, 1);   // one output, one input
//     midi::ScopedBackend use(loop);
//     ... open device 0, play, then read loop.Sent() ...

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/MidiBackend.h"

namespace mvr::midi {

class LoopbackMidi final : public MidiBackend {
public:
    using NowUsFn = std::function<std::int64_t()>;

    struct Message {
        int device = 0;             // output device number
        std::uint32_t message = 0;  // packed as status + data1 * 256 + data2 * 65536
        std::size_t length = 0;     // bytes sent
        std::int64_t timeUs = 0;    // when it arrived, by the backend's clock
    };

    // `nowUs` stamps arrivals; by default the program's monotonic clock.
    LoopbackMidi(int outDevices, int inDevices, NowUsFn nowUs = {});
    ~LoopbackMidi() override;

    std::vector<std::string> OutNames() override;
    std::vector<std::string> InNames() override;
    std::unique_ptr<MidiOutPort> OpenOut(int index, OpenError& error) override;
    std::unique_ptr<MidiInPort> OpenIn(int index, InputBytesProc proc, void* user, OpenError& error) override;

    // Every message sent so far, in arrival order.
    std::vector<Message> Sent() const;
    void ClearSent();
    // Room for n messages, so that recording does not allocate while it runs.
    void Reserve(std::size_t n);

    // Delivers one message to input device `device` on this thread, as its
    // hardware would. False when that input is not open.
    bool Feed(int device, std::initializer_list<std::uint8_t> bytes);

    // Makes the next opens fail with `error` (None: open normally again).
    void FailOpens(OpenError error);
    int OpenOutPorts() const;
    int OpenInPorts() const;

private:
    friend class LoopbackOutPort;
    friend class LoopbackInPort;

    struct InSlot {
        InputBytesProc proc = nullptr;
        void* user = nullptr;
        bool open = false;
    };

    // lock_ guards everything below; an input procedure runs under it, so closing
    // an input waits for a delivery in progress.
    mutable std::mutex lock_;
    NowUsFn nowUs_;
    int outCount_;
    std::vector<InSlot> ins_;
    std::vector<Message> sent_;
    OpenError failWith_ = OpenError::None;
    int openOuts_ = 0;
};

// Installs a backend for the lifetime of this object.
class ScopedBackend {
public:
    explicit ScopedBackend(MidiBackend& backend) : previous_(InstallBackend(&backend)) {}
    ~ScopedBackend() { InstallBackend(previous_); }
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
    MidiBackend* previous_;
};

}  // namespace mvr::midi
