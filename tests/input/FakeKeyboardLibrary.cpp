// A stand-in for the keyboard library with the same five functions, whose key
// states and failures a test sets through FakeKeyboard_* calls. It lets the
// poller's handling of the device be checked without an X server.

#include <array>
#include <cstdint>
#include <cstring>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::array<std::uint8_t, 256> gKeys{};
bool gOpen = false, gAcquired = false, gInitFails = false;
int gFailReads = 0;
int gCalls[5] = {};  // init, acquire, read, unacquire, term

}  // namespace

FAKE_EXPORT std::int32_t DI_Init(std::int32_t, std::int32_t, std::int32_t flags) {
    ++gCalls[0];
    gOpen = !gInitFails && flags == 10;
    return gOpen ? 1 : 0;
}
FAKE_EXPORT std::int32_t DI_Acquire() {
    ++gCalls[1];
    if (gOpen) gAcquired = true;
    return gAcquired ? 1 : 0;
}
FAKE_EXPORT std::int32_t DI_GetDeviceState(std::uint8_t* buffer) {
    ++gCalls[2];
    if (!gAcquired) return 0;
    if (gFailReads > 0) {
        --gFailReads;
        std::memset(buffer, 0xEE, 256);  // what a failed read leaves is not to be used
        return 0;
    }
    std::memcpy(buffer, gKeys.data(), 256);
    return 1;
}
FAKE_EXPORT std::int32_t DI_UnAcquire() {
    ++gCalls[3];
    gAcquired = false;
    return 1;
}
FAKE_EXPORT void DI_Term() {
    ++gCalls[4];
    gOpen = gAcquired = false;
}

FAKE_EXPORT void FakeKeyboard_Key(std::int32_t code, bool down) { gKeys[static_cast<std::size_t>(code)] = down ? 0x80 : 0; }
FAKE_EXPORT void FakeKeyboard_FailReads(std::int32_t n) { gFailReads = n; }
FAKE_EXPORT void FakeKeyboard_FailInit(bool fail) { gInitFails = fail; }
FAKE_EXPORT std::int32_t FakeKeyboard_Calls(std::int32_t which) { return gCalls[which]; }
// Back to the state of a fresh load: the program keeps the library loaded from
// one test to the next.
FAKE_EXPORT void FakeKeyboard_Reset() {
    gKeys.fill(0);
    gOpen = gAcquired = gInitFails = false;
    gFailReads = 0;
    for (int& c : gCalls) c = 0;
}
