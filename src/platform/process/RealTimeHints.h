#pragma once
// What the threads that must keep time ask of the system: the event player's
// clock thread and the output devices' threads that render the sound.

namespace mvr::process {

// Asks, for the calling thread, for a precise timer, the thread name
// `threadName` (15 bytes at most) and, where the system allows it, a real-time
// priority. Either may be refused: the thread then works on at normal priority,
// and nothing is reported. Only system and pthread calls on the calling thread:
// nothing allocated, no file, no lock another thread holds, so an audio callback
// may call it.
void SetRealTimeHints(const char* threadName) noexcept;

}  // namespace mvr::process
