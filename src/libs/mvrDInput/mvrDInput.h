#pragma once
// mvrDInput: the state of every key of the PC keyboard at once, as 256 bytes, one
// per scan code (set 1; extended keys carry 128 added to their code), 0x80 for a
// key that is down and 0 for one that is up. The keys are read from the X
// server's key map of the display named by DISPLAY, whichever window has the
// focus, without taking the keyboard from other programs.
//
// Closed -> DI_Init -> Open -> DI_Acquire -> Acquired; DI_Term returns to Closed
// from any state. Every function reports failure as its 0 result only. Main
// thread only; the library holds no lock.
//
// The program loads the library by name and binds each function by name at its
// first call.

#include <cstdint>

// Cooperative-level flags of DI_Init: one of the first two and one of the next
// two. The program passes non-exclusive | background (10).
#define MVRDI_EXCLUSIVE 0x1
#define MVRDI_NONEXCLUSIVE 0x2
#define MVRDI_FOREGROUND 0x4
#define MVRDI_BACKGROUND 0x8

#define MVRDI_EXPORT extern "C" __attribute__((visibility("default")))

// Opens the keyboard device: connects to the X server and learns its key codes.
// `window` is the X window a foreground device follows (any value in background
// mode); `instance` is not used. 1 when the device is ready (not yet acquired),
// else 0 and the library stays closed.
MVRDI_EXPORT std::int32_t DI_Init(std::int32_t window, std::int32_t instance, std::int32_t cooperativeFlags);
// 1 when the device is acquired now (also when it already was), else 0.
MVRDI_EXPORT std::int32_t DI_Acquire();
// Fills the caller's 256 bytes with the key states; 1 on success, 0 when the
// device is not acquired or was lost (a foreground device whose window lost the
// focus), and then the buffer is not to be trusted.
MVRDI_EXPORT std::int32_t DI_GetDeviceState(std::uint8_t* buffer);
// Releases the device; always 1.
MVRDI_EXPORT std::int32_t DI_UnAcquire();
// Closes the device and the connection; nothing when closed.
MVRDI_EXPORT void DI_Term();
