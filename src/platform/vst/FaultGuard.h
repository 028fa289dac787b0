#pragma once
// A guard around calls into code we do not trust (a plug-in): a processor fault
// inside the call (an access violation, a stack overflow, a bus error, an
// arithmetic or illegal instruction fault), an abort() (a failed assertion,
// std::terminate) or a C++ exception thrown out of it ends the call, and the
// caller carries on with a failure result instead of the process going down.
//
// The guard answers the four fault signals and SIGABRT with a handler of its
// own, installed once per module that holds this code (the program and the
// melvora library each hold a copy, each with its own handler). A fault on a
// thread that is inside a guarded call jumps back to that call (the handler
// never returns into the plug-in, so an abort() does not end the process); any
// other fault, and a SIGABRT another process sent, is handed on to the handler
// that was installed before ours (a sanitizer's, another module's guard, or the
// system's default, which ends the process as usual).
//
// The handler is async-signal-safe: it allocates nothing, takes no lock and
// calls nothing but the previous handler, signal() and raise(). What it reads
// of the thread (the guarded call in progress) lives in initial-exec
// thread-local storage, which exists from the thread's start (or from the
// loading of the module) on: a module loaded with dlopen would otherwise get its
// thread-local storage from the loader, with malloc, at the thread's first touch,
// and that touch can be the handler's (the other module's guarded call faulted
// on a thread that never entered this module's guard), inside a plug-in that
// faulted holding malloc's lock.
//
// A plug-in whose recursion runs off the end of its thread's stack faults with no
// stack left to run a handler on, so the handler runs on a stack of its own: every
// thread gets one before its first guarded call (PrepareThreadForGuardedCalls,
// which a guarded call also runs itself), freed when the thread ends. A thread
// that already has one (a sanitizer's) keeps it.
//
// Limits: a fault ends the plug-in's call where it stood, so whatever the plug-in
// held at that moment (its own locks, half-written state) stays as it was; our
// side's locks are all taken outside the guarded call. A fault inside the system's
// library loader (a crashing constructor run by dlopen) is not recoverable, since
// the loader's own lock stays held; the host guards the plug-in's entry point and
// its calls, not the loading of its file. Guarded calls of the two modules do not
// nest within one another.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace mvr::vst {

struct Fault {
    int signal = 0;              // the signal (SIGSEGV, SIGABRT, ...); 0 for a C++ exception
    std::uintptr_t address = 0;  // the faulting address the system reported (0 for SIGABRT)
    bool stackOverflow = false;  // a SIGSEGV at the thread's stack pointer: the stack ran out
};

// Runs call(context) under the guard. True when it returned normally; false
// (and `fault` filled when given) when it faulted.
bool CallGuarded(void (*call)(void*), void* context, Fault* fault = nullptr);

template <class F>
bool Guarded(F&& f, Fault* fault = nullptr) {
    using Fn = std::remove_reference_t<F>;
    return CallGuarded([](void* p) { (*static_cast<Fn*>(p))(); }, const_cast<void*>(static_cast<const void*>(&f)),
                       fault);
}

// Gives the calling thread its signal stack for the guard's handler, unless it has
// one. Threads that render audio call it when they start, so that no render
// allocates it; the first guarded call on any other thread runs it. False when
// the thread has none (the system refused it): a stack overflow on that thread
// then ends the process.
bool PrepareThreadForGuardedCalls();

// What kind of fault it was, as a user reads it: "access violation", "stack
// overflow", "bus error", "arithmetic fault", "illegal instruction", "abort" or
// "C++ exception" (a static text).
const char* FaultKind(const Fault& fault);

// A line that names the fault, e.g. "access violation (signal 11) at 0x0000000000000010",
// written into `text` (cut to size - 1 bytes); nothing is allocated, so a
// rendering thread may call it.
void DescribeFault(const Fault& fault, char* text, std::size_t size);
std::string DescribeFault(const Fault& fault);

// Faults the guard caught in this module since the process started (every thread).
std::uint64_t CaughtFaults();

}  // namespace mvr::vst
