#pragma once
// The event player: plays rendered event lists against its own clock on its own thread.

namespace mvr::corvane {

// Readies the player; false when it cannot run.
bool InitDLL();
// Stops the player and releases what it holds.
void FreeDLL();

}  // namespace mvr::corvane
