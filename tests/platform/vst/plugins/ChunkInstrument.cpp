// An instrument that keeps its state as a program chunk of a fixed 1,000 bytes
// (byte i is i * 7 mod 256 until a chunk is set). It remembers the last chunk
// set, and whether a chunk call ever came while it was processing; its
// processing can be slowed down so that the tests can catch such an overlap.

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "TestPlugin.h"

namespace mvr::testplugin {
namespace {

constexpr int kChunkSize = 1000;

class Chunky final : public TestPlugin {
public:
    void Configure() {
        effect.numInputs = 0;
        effect.numOutputs = 2;
        effect.flags |= effFlagsIsSynth | effFlagsProgramChunks;
        effect.numPrograms = 3;
        effect.uniqueID = 0x4D564348;  // 'MVCH'
        for (int i = 0; i < kChunkSize; ++i) chunk[i] = static_cast<unsigned char>(i * 7);
    }

    std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float) override {
        switch (opcode) {
            case effGetEffectName:
                CopyText(ptr, "Test Chunks", kEffectNameChars);
                return 1;
            case effGetChunk:
                NoteCall(index);
                *static_cast<void**>(ptr) = chunk;
                return kChunkSize;
            case effSetProgram:
            case effMainsChanged:
                programCalls.fetch_add(1);
                if (processing.load()) programOverlaps.fetch_add(1);
                return 0;
            case effSetChunk: {
                NoteCall(index);
                const auto* bytes = static_cast<const unsigned char*>(ptr);
                lastSet.assign(bytes, bytes + value);
                if (value == kChunkSize) std::memcpy(chunk, bytes, kChunkSize);
                return 1;
            }
            default:
                return 0;
        }
    }

    void Process(float**, float** outputs, std::int32_t frames) override {
        processing.store(true);
        const int delay = delayMs.load();
        if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        for (int o = 0; o < 2; ++o)
            for (std::int32_t f = 0; f < frames; ++f) outputs[o][f] = 0.0f;
        processing.store(false);
    }

    void NoteCall(std::int32_t index) {
        lastIndex = index;
        if (processing.load()) overlaps.fetch_add(1);
    }

    unsigned char chunk[kChunkSize];
    std::vector<unsigned char> lastSet;
    std::int32_t lastIndex = -1;
    std::atomic<bool> processing{false};
    std::atomic<int> overlaps{0};
    std::atomic<int> programCalls{0};
    std::atomic<int> programOverlaps{0};
    std::atomic<int> delayMs{0};
};

Chunky* ChunkyOf(AEffect* e) { return static_cast<Chunky*>(Of(e)); }

}  // namespace
}  // namespace mvr::testplugin

using namespace mvr::testplugin;

MVRTEST_EXPORT AEffect* VSTPluginMain(HostCallback host) { return MakeEffect<Chunky>(host); }

// The last chunk set (its bytes copied up to `max`); returns its size, -1 when none was set.
MVRTEST_EXPORT int mvrtest_LastSetChunk(AEffect* e, unsigned char* out, int max) {
    Chunky* c = ChunkyOf(e);
    if (c->lastSet.empty()) return -1;
    for (int i = 0; i < max && i < static_cast<int>(c->lastSet.size()); ++i) out[i] = c->lastSet[static_cast<std::size_t>(i)];
    return static_cast<int>(c->lastSet.size());
}

// The index of the last chunk call (1: the current program).
MVRTEST_EXPORT int mvrtest_LastChunkIndex(AEffect* e) { return ChunkyOf(e)->lastIndex; }
// Chunk calls that came while the plug-in was processing.
MVRTEST_EXPORT int mvrtest_ChunkOverlaps(AEffect* e) { return ChunkyOf(e)->overlaps.load(); }
// Program switches and restarts (effSetProgram, effMainsChanged), and those
// that came while the plug-in was processing.
MVRTEST_EXPORT int mvrtest_ProgramCalls(AEffect* e) { return ChunkyOf(e)->programCalls.load(); }
MVRTEST_EXPORT int mvrtest_ProgramOverlaps(AEffect* e) { return ChunkyOf(e)->programOverlaps.load(); }
// Each processing call sleeps this long.
MVRTEST_EXPORT void mvrtest_SetProcessDelayMs(AEffect* e, int ms) { ChunkyOf(e)->delayMs.store(ms); }
// Whether a processing call is running now.
MVRTEST_EXPORT int mvrtest_Processing(AEffect* e) { return ChunkyOf(e)->processing.load() ? 1 : 0; }
