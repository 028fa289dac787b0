// An instrument that faults where it is told to: the environment variable
// MVR_FAULTY_MODE names the moment, read when the plug-in starts:
//   load     its entry point faults (nothing is returned);
//   exit     its entry point ends the whole process at once (exit code 3), as a
//            fault no guard can catch does;
//   hang     its entry point never returns;
//   process  every processing call faults;
//   events   every call that hands it MIDI events faults;
//   process-overflow, events-overflow   the same calls recurse without end until
//            the thread's stack runs out;
//   process-abort, events-abort   the same calls end in abort(), as a failed
//            assertion does;
//   process-throw   every processing call throws a C++ exception out of the plug-in;
//   anything else: it behaves, giving a constant level of 0.25.
// A fault is an access violation (a write to an address no program maps, or
// past the end of the stack).

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "TestPlugin.h"

namespace mvr::testplugin {
namespace {

enum class Mode { None, Process, Events, ProcessOverflow, EventsOverflow, ProcessAbort, EventsAbort, ProcessThrow };

[[gnu::noinline]] void Fault() {
    // The address comes from a volatile, so the compiler cannot tell it is bad.
    static volatile std::uintptr_t address = 16;
    volatile int* nowhere = reinterpret_cast<volatile int*>(address);
    *nowhere = 1;
}

// Never set: it only keeps the compiler from seeing that the recursion has no end.
volatile bool gStopRecursion = false;

// Each level keeps a frame of its own (the sum after the call is no tail call),
// so the stack is used up in a few thousand levels.
[[gnu::noinline]] int Recurse(int depth) {
    if (gStopRecursion) return depth;
    volatile char frame[512];
    frame[depth % 512] = static_cast<char>(depth);
    return Recurse(depth + 1) + frame[(depth * 7) % 512];
}

void Overflow() { static_cast<void>(Recurse(0)); }

const char* ModeText() {
    const char* m = std::getenv("MVR_FAULTY_MODE");
    return m != nullptr ? m : "";
}

class Faulty final : public TestPlugin {
public:
    void Configure() {
        effect.numInputs = 0;
        effect.numOutputs = 2;
        effect.flags |= effFlagsIsSynth;
        effect.uniqueID = 0x4D564641;  // 'MVFA'
        const char* m = ModeText();
        struct Named {
            const char* text;
            Mode mode;
        };
        static constexpr Named kModes[] = {{"process", Mode::Process},
                                           {"events", Mode::Events},
                                           {"process-overflow", Mode::ProcessOverflow},
                                           {"events-overflow", Mode::EventsOverflow},
                                           {"process-abort", Mode::ProcessAbort},
                                           {"events-abort", Mode::EventsAbort},
                                           {"process-throw", Mode::ProcessThrow}};
        for (const Named& n : kModes)
            if (std::strcmp(m, n.text) == 0) mode = n.mode;
    }

    std::intptr_t Dispatch(std::int32_t opcode, std::int32_t, std::intptr_t, void* ptr, float) override {
        switch (opcode) {
            case effGetEffectName:
                CopyText(ptr, "Test Faulty", kEffectNameChars);
                return 1;
            case effProcessEvents:
                ++eventCalls;
                if (mode == Mode::Events) Fault();
                if (mode == Mode::EventsOverflow) Overflow();
                if (mode == Mode::EventsAbort) std::abort();
                return 1;
            default:
                return 0;
        }
    }

    void Process(float**, float** outputs, std::int32_t frames) override {
        ++processCalls;
        for (std::int32_t f = 0; f < frames; ++f) outputs[0][f] = outputs[1][f] = 0.25f;
        if (mode == Mode::Process && frames > 0) Fault();  // after writing: the host must not keep the half
        if (mode == Mode::ProcessOverflow && frames > 0) Overflow();
        if (mode == Mode::ProcessAbort && frames > 0) std::abort();
        if (mode == Mode::ProcessThrow && frames > 0) throw std::runtime_error("the test plug-in throws");
    }

    Mode mode = Mode::None;
    int eventCalls = 0;
    int processCalls = 0;
};

}  // namespace
}  // namespace mvr::testplugin

using namespace mvr::testplugin;

MVRTEST_EXPORT AEffect* VSTPluginMain(HostCallback host) {
    if (std::strcmp(ModeText(), "load") == 0) Fault();
    if (std::strcmp(ModeText(), "exit") == 0) std::_Exit(3);
    if (std::strcmp(ModeText(), "hang") == 0)
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    return MakeEffect<Faulty>(host);
}

MVRTEST_EXPORT int mvrtest_FaultyEventCalls(AEffect* e) { return static_cast<Faulty*>(Of(e))->eventCalls; }
MVRTEST_EXPORT int mvrtest_FaultyProcessCalls(AEffect* e) { return static_cast<Faulty*>(Of(e))->processCalls; }
