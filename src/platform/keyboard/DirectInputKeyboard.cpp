/*
 * Forwards keyboard calls to a library opened at run time. Each DI_ function asks Bind for its
 * pointer; Bind gets the library from Library, looks the name up and keeps the result in a global
 * slot for later calls. The library handle and the slots are shared without a lock, so these calls
 * must not overlap.
 */
#include "platform/keyboard/DirectInputKeyboard.h"

#include <dlfcn.h>

#include "platform/files/PathUtil.h"

namespace mvr::keyboard {

namespace {

constexpr const char* kLibraryName = "libmvrDInput.so";

std::string gLibraryFile;
void* gLibrary = nullptr;

// Loads the library when it is not loaded yet; nullptr when it cannot be.
void* Library() {
    // A failed load leaves gLibrary null, so the next call tries again with the path set by then.
    // RTLD_NOW makes an unresolved symbol fail here, not in a later call.
    if (!gLibrary) gLibrary = ::dlopen(LibraryFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    return gLibrary;
}

// One bound function: bound at its first call, nullptr while it cannot be.
template <typename Fn>
Fn* Bind(Fn*& slot, const char* name) {
    if (!slot) {
        if (void* lib = Library()) slot = reinterpret_cast<Fn*>(::dlsym(lib, name));
    }
    return slot;
}

using InitFn = std::int32_t(std::int32_t, std::int32_t, std::int32_t);
using NoArgFn = std::int32_t();
using StateFn = std::int32_t(std::uint8_t*);
using TermFn = void();

InitFn* gInit = nullptr;
NoArgFn* gAcquire = nullptr;
StateFn* gGetState = nullptr;
NoArgFn* gUnAcquire = nullptr;
TermFn* gTerm = nullptr;

}  // namespace

std::int32_t DI_Init(std::int32_t window, std::int32_t instance, std::int32_t cooperativeFlags) {
    InitFn* fn = Bind(gInit, "DI_Init");
    return fn ? fn(window, instance, cooperativeFlags) : 0;
}

std::int32_t DI_Acquire() {
    NoArgFn* fn = Bind(gAcquire, "DI_Acquire");
    return fn ? fn() : 0;
}

std::int32_t DI_GetDeviceState(std::uint8_t* buffer256) {
    // With no function bound the result is 0 and the buffer is left untouched.
    StateFn* fn = Bind(gGetState, "DI_GetDeviceState");
    return fn ? fn(buffer256) : 0;
}

std::int32_t DI_UnAcquire() {
    NoArgFn* fn = Bind(gUnAcquire, "DI_UnAcquire");
    return fn ? fn() : 0;
}

void DI_Term() {
    if (TermFn* fn = Bind(gTerm, "DI_Term")) fn();
}

void SetLibraryFile(std::string path) { gLibraryFile = std::move(path); }

std::string LibraryFile() {
    return gLibraryFile.empty() ? fs::Join(fs::ProgramFolder(), kLibraryName) : gLibraryFile;
}

bool LibraryLoaded() { return gLibrary != nullptr; }

}  // namespace mvr::keyboard
