#pragma once
// What stands behind the MIDI device layer: the system's sequencer, or a loopback
// for tests. A backend lists its devices and opens ports; the layer above keeps
// the handles, the mapper rule and the locks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MidiDevices.h"

namespace mvr::midi {

class MidiOutPort {
public:
    virtual ~MidiOutPort() = default;
    // One complete message. Never called from two threads at once.
    virtual bool Send(const std::uint8_t* bytes, std::size_t count) = 0;
};

// Receives the bytes of one complete message from an input port.
using InputBytesProc = void (*)(void* user, const std::uint8_t* bytes, std::size_t count);

class MidiInPort {
public:
    // Once the destructor has returned, the procedure is not called any more.
    virtual ~MidiInPort() = default;
};

class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    virtual std::vector<std::string> OutNames() = 0;
    virtual std::vector<std::string> InNames() = 0;
    // `index` is a valid device number; on failure returns nullptr and sets `error`.
    virtual std::unique_ptr<MidiOutPort> OpenOut(int index, OpenError& error) = 0;
    virtual std::unique_ptr<MidiInPort> OpenIn(int index, InputBytesProc proc, void* user,
                                               OpenError& error) = 0;
};

// Installs a backend (not owned) for every following call; nullptr returns to the
// system's. Devices open on the previous backend are closed first.
MidiBackend* InstallBackend(MidiBackend* backend);

// The system's backend: the ALSA sequencer through RtMidi.
MidiBackend& SystemBackend();

}  // namespace mvr::midi
