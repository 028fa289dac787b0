#pragma once
// The program's side of the keyboard library mvrDInput: the library is loaded by
// name and each function bound by name at its first call; the library then
// stays loaded for the rest of the run. A call that cannot be made (no library,
// no such function) counts as a failed call: 0.

#include <cstdint>
#include <string>

namespace mvr::keyboard {

// The cooperative level the program asks for: the keys are read whichever
// window has the focus, without taking the keyboard from other programs.
inline constexpr std::int32_t kNonExclusive = 0x2;
inline constexpr std::int32_t kBackground = 0x8;
inline constexpr std::int32_t kKeyStateDown = 0x80;
inline constexpr int kKeyStates = 256;

std::int32_t DI_Init(std::int32_t window, std::int32_t instance, std::int32_t cooperativeFlags);
std::int32_t DI_Acquire();
std::int32_t DI_GetDeviceState(std::uint8_t* buffer256);
std::int32_t DI_UnAcquire();
void DI_Term();

// The library file: the program folder's libmvrDInput.so unless set. Set it
// before the first call; a library already loaded stays in use.
void SetLibraryFile(std::string path);
std::string LibraryFile();
// Whether the library has been loaded.
bool LibraryLoaded();

}  // namespace mvr::keyboard
