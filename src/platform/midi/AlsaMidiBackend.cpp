// The system's MIDI devices: the ports of the ALSA sequencer, through RtMidi.
// Only RtMidi's ALSA mode is used (its JACK mode fails hard without a JACK
// server). Without /dev/snd/seq nothing is tried at all, so a machine without a
// sequencer simply has no devices.

#include <unistd.h>

#include <rtmidi/RtMidi.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MidiBackend.h"

namespace mvr::midi {
namespace {

constexpr const char* kClientName = "Melvora";
constexpr const char* kSequencerNode = "/dev/snd/seq";

// A node that exists but that this user may not read and write counts as absent too.
bool SequencerPresent() { return ::access(kSequencerNode, R_OK | W_OK) == 0; }

// RtMidi reports errors by throwing unless a callback is set; ours records the
// last error kind and never throws.
struct ErrorTrap {
    RtMidiError::Type last = RtMidiError::WARNING;
    bool failed = false;
    static void Callback(RtMidiError::Type type, const std::string&, void* user) {
        auto* self = static_cast<ErrorTrap*>(user);
        // Warnings leave the operation valid, so they must not turn a working open or send into a
        // failure.
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
        self->last = type;
        self->failed = true;
    }
};

// Kinds without a case of their own, such as driver, system and thread errors, end as Unspecified.
OpenError ToOpenError(RtMidiError::Type type) {
    switch (type) {
        case RtMidiError::INVALID_PARAMETER:
        case RtMidiError::INVALID_DEVICE:
        case RtMidiError::NO_DEVICES_FOUND:
            return OpenError::BadDeviceId;
        case RtMidiError::MEMORY_ERROR:
            return OpenError::NoMem;
        case RtMidiError::INVALID_USE:
            return OpenError::Allocated;
        default:
            return OpenError::Unspecified;
    }
}

// Opens a short-lived RtMidi client just to list its ports. The position in the result is the port
// number that openPort takes later, so names must not be sorted or filtered here.
template <class Rt>
std::vector<std::string> PortNames() {
    std::vector<std::string> names;
    if (!SequencerPresent()) return names;
    try {
        // The constructor runs before a callback can be set, so its errors still arrive as
        // exceptions; hence the try block.
        Rt rt(RtMidi::LINUX_ALSA, kClientName);
        ErrorTrap trap;
        rt.setErrorCallback(&ErrorTrap::Callback, &trap);
        const unsigned count = rt.getPortCount();
        for (unsigned i = 0; i < count; ++i) names.push_back(rt.getPortName(i));
    } catch (const RtMidiError&) {
        // A listing that breaks off yields no devices rather than a partial list.
        names.clear();
    }
    return names;
}

class AlsaOutPort final : public MidiOutPort {
public:
    // RtMidi already holds the trap's raw address when the port is built. Moving the unique_ptr
    // changes the owner but not that address.
    AlsaOutPort(std::unique_ptr<RtMidiOut> out, std::unique_ptr<ErrorTrap> trap)
        : trap_(std::move(trap)), out_(std::move(out)) {}
    bool Send(const std::uint8_t* bytes, std::size_t count) override {
        // sendMessage returns nothing, so a failure shows only through the trap. The flag is
        // cleared first, or one failed send would make each later one look failed. This relies on
        // one sender at a time.
        trap_->failed = false;
        out_->sendMessage(bytes, count);
        return !trap_->failed;
    }

private:
    std::unique_ptr<ErrorTrap> trap_;  // outlives the RtMidi object that calls it
    std::unique_ptr<RtMidiOut> out_;
};

class AlsaInPort final : public MidiInPort {
public:
    AlsaInPort(InputBytesProc proc, void* user) : proc_(proc), user_(user) {}
    ~AlsaInPort() override {
        // in_ is null when Open failed or was never called.
        if (in_) {
            in_->cancelCallback();
            in_->closePort();
        }
    }
    // Kept apart from the constructor so that a failure can be reported through error. The object
    // must not move afterwards, because RtMidi keeps the addresses of trap_ and of the port
    // itself.
    bool Open(int index, OpenError& error) {
        try {
            in_ = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName);
        } catch (const RtMidiError& e) {
            error = ToOpenError(e.getType());
            return false;
        }
        in_->setErrorCallback(&ErrorTrap::Callback, &trap_);
        // The three flags drop system-exclusive, timing and active-sensing messages inside RtMidi,
        // so proc_ does not see them.
        in_->ignoreTypes(true, true, true);
        // Set before openPort, so that the first message goes to OnMessage and not into RtMidi's
        // own queue.
        in_->setCallback(&AlsaInPort::OnMessage, this);
        in_->openPort(static_cast<unsigned>(index), kClientName);
        // Both checks are needed: the trap catches reported errors, isPortOpen an open that ended
        // without a connection and without an error.
        if (trap_.failed || !in_->isPortOpen()) {
            error = trap_.failed ? ToOpenError(trap_.last) : OpenError::Unspecified;
            in_->cancelCallback();
            in_.reset();
            return false;
        }
        return true;
    }

private:
    static void OnMessage(double, std::vector<unsigned char>* message, void* user) {
        auto* self = static_cast<AlsaInPort*>(user);
        // RtMidi's time difference is ignored; the layer above stamps messages from its own start
        // time. The bytes belong to RtMidi and are valid only during this call.
        if (message && !message->empty()) self->proc_(self->user_, message->data(), message->size());
    }

    InputBytesProc proc_;
    void* user_;
    ErrorTrap trap_;
    std::unique_ptr<RtMidiIn> in_;
};

class AlsaBackend final : public MidiBackend {
public:
    std::vector<std::string> OutNames() override { return PortNames<RtMidiOut>(); }
    std::vector<std::string> InNames() override { return PortNames<RtMidiIn>(); }

    std::unique_ptr<MidiOutPort> OpenOut(int index, OpenError& error) override {
        if (!SequencerPresent()) {
            error = OpenError::BadDeviceId;
            return nullptr;
        }
        auto trap = std::make_unique<ErrorTrap>();
        std::unique_ptr<RtMidiOut> out;
        // As in PortNames, only the constructor throws; after setErrorCallback, errors are read
        // from the trap. The trap is declared before out, so on an early return it is destroyed
        // after the object that points to it.
        try {
            out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
        } catch (const RtMidiError& e) {
            error = ToOpenError(e.getType());
            return nullptr;
        }
        out->setErrorCallback(&ErrorTrap::Callback, trap.get());
        out->openPort(static_cast<unsigned>(index), kClientName);
        if (trap->failed || !out->isPortOpen()) {
            error = trap->failed ? ToOpenError(trap->last) : OpenError::Unspecified;
            return nullptr;
        }
        return std::make_unique<AlsaOutPort>(std::move(out), std::move(trap));
    }

    std::unique_ptr<MidiInPort> OpenIn(int index, InputBytesProc proc, void* user, OpenError& error) override {
        if (!SequencerPresent()) {
            error = OpenError::BadDeviceId;
            return nullptr;
        }
        auto port = std::make_unique<AlsaInPort>(proc, user);
        if (!port->Open(index, error)) return nullptr;
        return port;
    }
};

}  // namespace

MidiBackend& SystemBackend() {
    // Built at the first call and shared from then on. It holds no data of its own; the open
    // connections live in the port objects.
    static AlsaBackend backend;
    return backend;
}

}  // namespace mvr::midi
