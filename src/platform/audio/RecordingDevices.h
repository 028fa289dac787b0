#pragma once
// The recording side of the sound system: the devices that record, and each
// device's inputs (the sources of its sound card), of which one can be switched
// on. A device is opened only for the moment of one query or change and closed
// right after it: nothing stays open between calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mvr::audio {

// What a recording device can record.
struct RecordingFormats {
    std::vector<std::uint32_t> rates;  // the sample rates it takes
    bool sixteenBit = false;           // whether it takes 16-bit samples
    unsigned int channels = 0;         // the most channels it records at once
};

// One input of a device.
struct RecordingInput {
    std::string name;
    bool on = false;
};

// A recording device opened for one query; closed when destroyed.
class RecordingSession {
public:
    virtual ~RecordingSession() = default;
    // What the device records; nullopt when it cannot say.
    virtual std::optional<RecordingFormats> Formats() = 0;
    // Input number `k` (from 0) in the device's own order; nullopt past the last
    // one, and for a number the system fails to read.
    virtual std::optional<RecordingInput> Input(int k) = 0;
    // Switches input `k` on (where the card records from one source at a time,
    // that source becomes the one). False when it cannot.
    virtual bool SwitchInputOn(int k) = 0;
};

// The recording devices of a sound system, numbered from 0.
class RecordingSystem {
public:
    virtual ~RecordingSystem() = default;
    // The description of device number `device`; nullopt past the last one.
    virtual std::optional<std::string> DeviceDescription(int device) = 0;
    // The name its sound system knows device `device` by (an ALSA card's
    // "hw:1,0"), which tells apart devices of one description; empty when it
    // has none of its own.
    virtual std::string DeviceName(int device) {
        (void)device;
        return {};
    }
    // Opens a device for one query; nullptr when it cannot be opened.
    virtual std::unique_ptr<RecordingSession> Open(int device) = 0;
};

// The system's own: RtAudio's input devices (PulseAudio's, then ALSA's); a
// device of an ALSA sound card has the card's capture sources as its inputs,
// any other device one input that is on.
RecordingSystem& SystemRecording();
// Starts reading the system's devices on a thread of its own; the next listing
// takes that reading (waiting for it while it runs) instead of reading them
// again. The program's start-up calls it while the window system starts.
void PrefetchRecordingDevices();

// ---- What the program asks of a recording system ------------------------------

// Whether a device records 44.1 kHz 16-bit audio, mono or stereo.
bool RecordsCdQuality(const RecordingFormats& formats);

struct RecordingDeviceEntry {
    int device = 0;           // the device number in its recording system
    std::string description;  // what the list shows
};

// The devices that record 44.1 kHz 16-bit audio, in device order. A device that
// cannot be opened or cannot tell its formats is left out. `afterEach` runs after
// every device looked at. Devices of one description (two cards of one model)
// are told apart by their own names, "description (hw:1,0)", or by their
// numbers where they have none.
std::vector<RecordingDeviceEntry> ListRecordingDevices(RecordingSystem& system,
                                                       const std::function<void()>& afterEach = {});

struct RecordingInputList {
    std::vector<std::string> names;  // in the device's order: the index is the input number
    int selected = -1;               // the last input that is on; -1: none is
};

// The inputs of a device, read up to the first missing input number. A device
// that cannot be opened gives no input.
RecordingInputList ListRecordingInputs(RecordingSystem& system, int device);

// Switches input `input` of a device on. False when the device cannot be opened
// or refuses.
bool SwitchRecordingInputOn(RecordingSystem& system, int device, int input);

}  // namespace mvr::audio
