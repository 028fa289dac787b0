/*
 * Turns device numbers into handles and routes short messages between callers and the backend's
 * ports. An open asks the backend for a port, wraps it in a shared entry and files that under a
 * new handle; later calls look the entry up under gTableLock and work on it after letting the lock
 * go. Input runs the other way: the backend calls OnInputBytes with the entry's address, which
 * filters, packs and stamps the message for the caller's procedure. An input must be opened, then
 * started, before it reports.
 */
#include "platform/midi/MidiDevices.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/midi/MidiBackend.h"
#include "platform/text/Encoding.h"
#include "platform/time/Clock.h"

namespace mvr::midi {
namespace {

struct OutEntry {
    std::unique_ptr<MidiOutPort> port;
    std::mutex sendLock;  // one sender at a time on this device
};

struct InEntry {
    DeviceHandle handle = 0;
    InputProc proc = nullptr;
    std::uintptr_t instance = 0;
    std::atomic<bool> started{false};
    std::atomic<std::int64_t> startMs{0};
    std::unique_ptr<MidiInPort> port;  // destroyed before the entry
};

// gBackendLock guards the backend choice and serialises the backend's slow calls
// (listing and opening devices). gTableLock guards the handle tables and the
// handle counter; it is held only to look a handle up or to change the tables, so
// a send never waits for a listing. Order: gBackendLock before gTableLock.
std::mutex gBackendLock;
std::mutex gTableLock;
MidiBackend* gBackend = nullptr;  // nullptr: the system's
std::map<DeviceHandle, std::shared_ptr<OutEntry>> gOuts;
std::map<DeviceHandle, std::shared_ptr<InEntry>> gIns;
DeviceHandle gNextHandle = 1;

// Call with gBackendLock held, since gBackend is a plain pointer that InstallBackend changes under
// that lock.
MidiBackend& Backend() { return gBackend ? *gBackend : SystemBackend(); }

// Call with gTableLock held. When the counter wraps round it skips 0, which stands for no handle.
DeviceHandle NewHandle() {
    DeviceHandle h = gNextHandle++;
    if (gNextHandle == 0) gNextHandle = 1;
    return h;
}

// Bytes of a short message by its status; 0 when it is none.
std::size_t ShortMessageLength(std::uint8_t status) {
    if (status < 0x80) return 0;
    if (status < 0xC0) return 3;
    if (status < 0xE0) return 2;
    if (status < 0xF0) return 3;
    switch (status) {
        case 0xF1:
        case 0xF3:
            return 2;
        case 0xF2:
            return 3;
        case 0xF6:
            return 1;
        default:
            // Real-time statuses from 0xF8 up are one byte. 0xF0, 0xF4, 0xF5 and 0xF7 give 0, so
            // they are neither sent nor reported.
            return status >= 0xF8 ? 1 : 0;
    }
}

void OnInputBytes(void* user, const std::uint8_t* bytes, std::size_t count) {
    auto* entry = static_cast<InEntry*>(user);
    // The acquire load pairs with the release store in StartIn: once started is seen as true, the
    // new startMs is visible too.
    if (!entry->started.load(std::memory_order_acquire) || count == 0 || count > 3) return;
    if (ShortMessageLength(bytes[0]) != count) return;  // system-exclusive and broken messages
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < count; ++i) packed |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    // Milliseconds since StartIn. The cast to 32 bits makes the value start again from 0 after
    // about 49.7 days.
    const auto since = clock::MonotonicMs() - entry->startMs.load(std::memory_order_relaxed);
    entry->proc(entry->handle, InputMessage::ShortData, entry->instance, packed,
                static_cast<std::uint32_t>(since));
}

// Returns a shared reference, so the entry stays alive for the caller even if another thread
// closes the handle meanwhile.
std::shared_ptr<OutEntry> FindOut(DeviceHandle handle) {
    std::lock_guard lock(gTableLock);
    auto it = gOuts.find(handle);
    return it == gOuts.end() ? nullptr : it->second;
}

std::shared_ptr<InEntry> FindIn(DeviceHandle handle) {
    std::lock_guard lock(gTableLock);
    auto it = gIns.find(handle);
    return it == gIns.end() ? nullptr : it->second;
}

// Closes the port explicitly instead of waiting for the last reference to go, because another
// thread in StartIn or StopIn may still hold the entry.
void Release(InEntry& entry) {
    entry.started = false;
    entry.port.reset();  // no more calls of the procedure after this
}

}  // namespace

int OutDeviceCount() {
    std::lock_guard lock(gBackendLock);
    return static_cast<int>(Backend().OutNames().size());
}

int InDeviceCount() {
    std::lock_guard lock(gBackendLock);
    return static_cast<int>(Backend().InNames().size());
}

std::string OutDeviceName(int deviceId) {
    // Answered without asking the backend, so the mapper has a name even when there is no output
    // device.
    if (deviceId == kMidiMapper) return "MIDI Mapper";
    std::lock_guard lock(gBackendLock);
    const auto names = Backend().OutNames();
    // Checked against this call's own listing, as the devices may have changed since the caller
    // asked for the count.
    if (deviceId < 0 || deviceId >= static_cast<int>(names.size())) return {};
    return text::TrimBlanks(names[static_cast<std::size_t>(deviceId)]);
}

std::string InDeviceName(int deviceId) {
    std::lock_guard lock(gBackendLock);
    const auto names = Backend().InNames();
    if (deviceId < 0 || deviceId >= static_cast<int>(names.size())) return {};
    return text::TrimBlanks(names[static_cast<std::size_t>(deviceId)]);
}

OpenError OpenOut(int deviceId, DeviceHandle& handle) {
    handle = 0;
    std::lock_guard lock(gBackendLock);
    const int count = static_cast<int>(Backend().OutNames().size());
    // The mapper becomes index 0. With no devices count is 0, so the next check refuses it with
    // BadDeviceId.
    const int index = deviceId == kMidiMapper ? 0 : deviceId;
    if (index < 0 || index >= count) return OpenError::BadDeviceId;
    OpenError error = OpenError::Unspecified;
    auto port = Backend().OpenOut(index, error);
    // A null port with error None would look like success with handle 0, so it is reported as
    // Unspecified.
    if (!port) return error == OpenError::None ? OpenError::Unspecified : error;
    auto entry = std::make_shared<OutEntry>();
    entry->port = std::move(port);
    std::lock_guard table(gTableLock);
    handle = NewHandle();
    gOuts.emplace(handle, std::move(entry));
    return OpenError::None;
}

void CloseOut(DeviceHandle handle) {
    std::shared_ptr<OutEntry> entry;
    {
        std::lock_guard lock(gTableLock);
        auto it = gOuts.find(handle);
        if (it == gOuts.end()) return;
        // Moved out so that the port is closed after gTableLock is released, and a slow close does
        // not hold up other handles.
        entry = std::move(it->second);
        gOuts.erase(it);
    }
    // A send in progress on another thread keeps the port alive until it ends.
}

bool IsOutOpen(DeviceHandle handle) { return FindOut(handle) != nullptr; }

bool SendShortMsg(DeviceHandle handle, std::uint32_t message) {
    std::uint8_t bytes[3] = {static_cast<std::uint8_t>(message & 0xFF),
                             static_cast<std::uint8_t>((message >> 8) & 0xFF),
                             static_cast<std::uint8_t>((message >> 16) & 0xFF)};
    const std::size_t count = ShortMessageLength(bytes[0]);
    if (count == 0) return false;
    // Only the bytes that will be sent are checked. 0xC03C90 is refused because its third byte is
    // 0xC0, while 0xFF05C0 goes out as 0xC0, 0x05 and its top byte is ignored.
    for (std::size_t i = 1; i < count; ++i)
        if (bytes[i] > 0x7F) return false;
    auto entry = FindOut(handle);
    if (!entry) return false;
    // Declared after entry, so the lock is released before what may be the last reference to the
    // entry, and with it the mutex, goes away.
    std::lock_guard send(entry->sendLock);
    return entry->port->Send(bytes, count);
}

OpenError OpenIn(int deviceId, InputProc proc, std::uintptr_t instance, DeviceHandle& handle) {
    handle = 0;
    if (!proc) return OpenError::InvalParam;
    std::lock_guard lock(gBackendLock);
    const int count = static_cast<int>(Backend().InNames().size());
    if (deviceId < 0 || deviceId >= count) return OpenError::BadDeviceId;
    auto entry = std::make_shared<InEntry>();
    entry->proc = proc;
    entry->instance = instance;
    {
        // The entry reports nothing until started, so its handle can follow the open.
        std::lock_guard table(gTableLock);
        entry->handle = NewHandle();
    }
    OpenError error = OpenError::Unspecified;
    // The backend keeps the entry's raw address. That address stays the same when the shared_ptr
    // moves into the table, and Release drops the port before the entry can go.
    entry->port = Backend().OpenIn(deviceId, &OnInputBytes, entry.get(), error);
    if (!entry->port) return error == OpenError::None ? OpenError::Unspecified : error;
    std::lock_guard table(gTableLock);
    // Must come before the emplace, which moves entry away.
    handle = entry->handle;
    gIns.emplace(handle, std::move(entry));
    return OpenError::None;
}

bool StartIn(DeviceHandle handle) {
    auto entry = FindIn(handle);
    if (!entry) return false;
    // The start time is stored before the flag, so a message that gets through is not measured
    // from an old start. Starting again resets the time to 0.
    entry->startMs.store(clock::MonotonicMs(), std::memory_order_relaxed);
    entry->started.store(true, std::memory_order_release);
    return true;
}

void StopIn(DeviceHandle handle) {
    if (auto entry = FindIn(handle)) entry->started.store(false, std::memory_order_release);
}

void CloseIn(DeviceHandle handle) {
    std::shared_ptr<InEntry> entry;
    {
        std::lock_guard lock(gTableLock);
        auto it = gIns.find(handle);
        if (it == gIns.end()) return;
        entry = std::move(it->second);
        gIns.erase(it);
    }
    // Done without gTableLock: closing may wait for a running input procedure, and if that
    // procedure looks up a handle, holding the lock here would block both.
    Release(*entry);
}

// Takes no gBackendLock, because InstallBackend calls it with that lock held. Swapping the tables
// out makes the handles invalid in one step, and the ports are then closed outside gTableLock.
void CloseAllDevices() {
    std::map<DeviceHandle, std::shared_ptr<OutEntry>> outs;
    std::map<DeviceHandle, std::shared_ptr<InEntry>> ins;
    {
        std::lock_guard lock(gTableLock);
        outs.swap(gOuts);
        ins.swap(gIns);
    }
    for (auto& [h, entry] : ins) Release(*entry);
    ins.clear();
    outs.clear();
}

MidiBackend* InstallBackend(MidiBackend* backend) {
    std::lock_guard lock(gBackendLock);
    // Opens need gBackendLock as well, so none can slip in between this and the switch. The old
    // backend's ports are closed while it is still installed, which lets its owner destroy it
    // afterwards.
    CloseAllDevices();
    MidiBackend* previous = gBackend;
    gBackend = backend;
    return previous;
}

}  // namespace mvr::midi
