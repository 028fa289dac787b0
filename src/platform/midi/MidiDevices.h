#pragma once
// MIDI-out and MIDI-in devices. Devices are numbered 0..count-1 in the system's
// order; -1 is the MIDI mapper, which stands for the first output device. Open
// devices are named by a handle (0 names none).
//
// On the system the devices are the ports of the ALSA sequencer. A machine
// without a sequencer has no devices: the counts are 0 and every open fails with
// BadDeviceId. Tests and benchmarks install a loopback backend instead
// (LoopbackMidi.h).
//
// Thread safety: every call may come from any thread. Sending to one device from
// two threads is serialised by that device's own short lock. An input procedure
// runs on the backend's own thread and must only store a few values.

#include <cstdint>
#include <string>

namespace mvr::midi {

using DeviceHandle = std::uint32_t;

inline constexpr int kMidiMapper = -1;

// Why an open failed. The values are those the program shows as error names.
enum class OpenError : std::int32_t {
    None = 0,
    Unspecified = 1,
    BadDeviceId = 2,  // no device with that number
    Allocated = 4,    // the device is in use
    NoMem = 7,
    InvalFlag = 10,
    InvalParam = 11,
};

int OutDeviceCount();
int InDeviceCount();
// The device's name with surrounding blanks removed; the mapper is "MIDI Mapper".
// Empty for a number that names no device.
std::string OutDeviceName(int deviceId);
std::string InDeviceName(int deviceId);

// Opens an output device (or the mapper: the first device; BadDeviceId when there
// is none). On success `handle` is the new handle; on failure it is 0.
OpenError OpenOut(int deviceId, DeviceHandle& handle);
void CloseOut(DeviceHandle handle);
// Sends a short message packed as status + data1 * 256 + data2 * 65536. Sends one
// byte for real-time statuses, two for program change and channel pressure, three
// otherwise. False when the handle names no open output or the status is not one.
bool SendShortMsg(DeviceHandle handle, std::uint32_t message);
bool IsOutOpen(DeviceHandle handle);

// What an input device reports to its procedure.
enum class InputMessage : std::uint32_t {
    ShortData = 1,  // param1: the short message packed as for SendShortMsg; param2: ms since start
};
using InputProc = void (*)(DeviceHandle handle, InputMessage message, std::uintptr_t instance,
                           std::uint32_t param1, std::uint32_t param2);

// Opens an input device; it reports nothing until started.
OpenError OpenIn(int deviceId, InputProc proc, std::uintptr_t instance, DeviceHandle& handle);
bool StartIn(DeviceHandle handle);
void StopIn(DeviceHandle handle);
// Closes the device; its procedure is not called any more once this returns.
void CloseIn(DeviceHandle handle);

// Closes every open device (start of a test, end of the program).
void CloseAllDevices();

}  // namespace mvr::midi
