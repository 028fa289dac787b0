/*
 * Turns a MIDI keyboard into polled key events. The device's procedure, on its own thread, writes
 * each note's current state into an atomic table; the main thread compares that table with what it
 * last reported and hands out the differences one at a time. Opening closes any earlier device and
 * clears both tables, so polling starts with no key down. The velocity store has to be installed
 * before presses arrive for their velocities to be kept.
 */
#include "output/MidiIn_Module.h"

namespace mvr {

midi::DeviceHandle MidiInHandle = 0;
bool MidiInIsOpen = false;
std::array<std::atomic<std::int32_t>, kMidiInKeys> MidiInKeyState{};
std::array<std::int32_t, kMidiInKeys> MidiInKeyReported{};

namespace {

// Atomic because the device's thread loads it in MidiInProc while another thread may be installing
// a store.
std::atomic<MidiInVelocityStore> gVelocityStore{nullptr};

const char* OpenErrorName(midi::OpenError error) {
    switch (error) {
        case midi::OpenError::BadDeviceId:
            return "MMSYSERR_BADDEVICEID";
        case midi::OpenError::Allocated:
            return "MMSYSERR_ALLOCATED";
        case midi::OpenError::NoMem:
            return "MMSYSERR_NOMEM";
        case midi::OpenError::InvalFlag:
            return "MMSYSERR_INVALFLAG";
        case midi::OpenError::InvalParam:
            return "MMSYSERR_INVALPARAM";
        default:
            return "Unknown error";
    }
}

// Both tables are cleared together: clearing only the states would make the next poll report a
// release for each key last reported as down.
void ClearStates() {
    for (auto& s : MidiInKeyState) s.store(0, std::memory_order_relaxed);
    MidiInKeyReported.fill(0);
}

}  // namespace

std::string MidiIn_Open(std::int32_t DeviceID) {
    // Closed first, so that the previous device cannot store a key after the clear.
    MidiIn_Close();
    ClearStates();
    midi::DeviceHandle handle = 0;
    const midi::OpenError error = midi::OpenIn(DeviceID, &MidiInProc, 0, handle);
    // On failure the module stays closed, with handle 0, since MidiIn_Close has already run.
    if (error != midi::OpenError::None) return OpenErrorName(error);
    MidiInHandle = handle;
    MidiInIsOpen = true;
    midi::StartIn(handle);
    return {};
}

void MidiIn_Close() {
    // Makes a repeated close harmless; MidiIn_Open and ResetMidiIn call this without checking
    // first.
    if (!MidiInIsOpen) return;
    midi::StopIn(MidiInHandle);
    midi::CloseIn(MidiInHandle);
    MidiInHandle = 0;
    MidiInIsOpen = false;
}

void MidiInProc(midi::DeviceHandle, midi::InputMessage message, std::uintptr_t, std::uint32_t param1,
                std::uint32_t) {
    if (message != midi::InputMessage::ShortData) return;
    // The low four bits, the MIDI channel, are dropped. Example: 0x00643C91 gives kind 9, note
    // 0x3C = 60 and velocity 0x64 = 100, so key code 316 goes down.
    const std::uint32_t kind = (param1 >> 4) & 0x0F;
    const std::uint32_t note = (param1 >> 8) & 0xFF;
    const std::uint32_t velocity = (param1 >> 16) & 0xFF;
    if (note > 127 || velocity > 127) return;
    auto& state = MidiInKeyState[note];
    if (kind == 9 && velocity > 0) {
        // The velocity first: a poll that sees the key down sees its velocity.
        if (MidiInVelocityStore store = gVelocityStore.load(std::memory_order_acquire))
            store(kMidiKeyBase + static_cast<std::int32_t>(note), static_cast<std::uint8_t>(velocity));
        state.store(1, std::memory_order_release);
    } else if (kind == 9 || kind == 8) {
        // In MIDI a note-on with velocity 0 means a release, so it is handled like kind 8.
        state.store(0, std::memory_order_release);
    }
}

// Reports level differences, not a queue: a key pressed and released between two polls leaves no
// event. Call it until it returns -1 to collect all changes; Released is left untouched then.
std::int32_t MidiIn_GetKeyEvent(std::int32_t& Released) {
    for (int note = 0; note < kMidiInKeys; ++note) {
        const auto i = static_cast<std::size_t>(note);
        const std::int32_t now = MidiInKeyState[i].load(std::memory_order_acquire);
        if (MidiInKeyReported[i] == 0 && now != 0) {
            MidiInKeyReported[i] = 1;
            Released = 0;
            return kMidiKeyBase + note;
        }
        if (MidiInKeyReported[i] == 1 && now == 0) {
            MidiInKeyReported[i] = 0;
            Released = 1;
            return kMidiKeyBase + note;
        }
    }
    return -1;
}

// Only looks, without marking anything reported, so MidiIn_GetKeyEvent still delivers the press.
bool MidiIn_AnyKeyDown() {
    for (int note = 0; note < kMidiInKeys; ++note) {
        const auto i = static_cast<std::size_t>(note);
        if (MidiInKeyReported[i] == 0 && MidiInKeyState[i].load(std::memory_order_acquire) != 0) return true;
    }
    return false;
}

void SetMidiInVelocityStore(MidiInVelocityStore store) { gVelocityStore.store(store, std::memory_order_release); }

MidiInVelocityStore InstalledMidiInVelocityStore() { return gVelocityStore.load(std::memory_order_acquire); }

void ResetMidiIn() {
    MidiIn_Close();
    ClearStates();
}

}  // namespace mvr
