#pragma once
// The program's wiring. Every hook through which a lower layer reaches a higher
// one (the services structs of the model, the output and the dispatcher, the
// undo target and the song clock's tempo map) is filled here, at start-up, and
// nowhere else. A hook whose subsystem is not built yet stays empty on purpose:
// it is named in PendingHooks with the subsystem that will fill it, and the
// module behind it does the plain thing its header names for an empty hook.

#include <span>
#include <vector>

#include "base/ServiceHooks.h"

namespace mvr {

// Fills every hook whose subsystem exists. The start-up preparation calls it;
// tests call it to run the program's own wiring.
void InstallProgramWiring();
// Empties every hook again (for tests).
void ResetProgramWiring();

// Every hook, named "Struct.Member", and whether something is installed in it.
std::vector<hooks::HookState> ProgramHooks();

// A hook left empty until its subsystem is built.
struct PendingHook {
    const char* Name;       // as ProgramHooks names it
    const char* Subsystem;  // what will fill it
};
std::span<const PendingHook> PendingHooks();

}  // namespace mvr
