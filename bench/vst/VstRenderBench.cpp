// The VST instrument benchmark:
//   vst_render_overhead_ratio  time to render 60 s of the sine test instrument (a note
//                              held throughout) through the melvora library and the
//                              engine (the instrument's wrapper stream pulled as 16-bit
//                              samples), over the time its processReplacing alone takes
//                              for the same frames in 1024-frame blocks, measured in the
//                              same run (goal <= 1.2). Best of seven rounds each, taken
//                              in turns.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/PluginHost.h"
#include "platform/vst/VstAbi.h"

namespace {

using namespace mvr;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFrames = 60 * 44100;
constexpr int kRounds = 7;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The plug-in called directly, as a host with nothing around it would.
double Direct(vst::AEffect* e) {
    std::vector<float> store(4 * 1024, 0.0f);
    float* inputs[2] = {store.data(), store.data() + 1024};
    float* outputs[2] = {store.data() + 2048, store.data() + 3072};
    const auto t = Clock::now();
    for (std::size_t done = 0; done < kFrames; done += 1024) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(1024, kFrames - done));
        e->processReplacing(e, inputs, outputs, n);
    }
    return Since(t);
}

// Through the library's stream routine and the engine's decoding stream.
double ThroughLibrary(audio::Handle wrapper) {
    std::vector<std::int16_t> buffer(2 * 2048);
    const auto t = Clock::now();
    for (std::size_t done = 0; done < kFrames; done += 2048) {
        const auto n = std::min<std::size_t>(2048, kFrames - done);
        audio::GetData(wrapper, buffer.data(), static_cast<std::uint32_t>(n * 4));
    }
    return Since(t);
}

}  // namespace

int main() {
    if (!audio::Init(audio::kNoSoundDevice, 44100, 0)) {
        std::fprintf(stderr, "the engine does not start\n");
        return 1;
    }
    melvora::SetLibraryFile(MELVORA_LIBRARY);
    const vst::PluginHandle h =
        vst::CreateInstrument(44100, 2, SINE_PLUGIN, audio::kStreamDecode);
    vst::PluginInfo info;
    if (h == 0 || !vst::GetInfo(h, info) || melvora::VST_InitForDecode(h) < 0) {
        std::fprintf(stderr, "the sine instrument does not load\n");
        return 1;
    }
    const audio::Handle wrapper =
        audio::CreateCallbackStream(44100, 2, audio::kStreamDecode, melvora::VST_GetStreamProcAddress(),
                                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(h)));
    melvora::BASS_VST2_ProcessEvent(h, 0, 1, 69 + 100 * 256, 0);  // a note for the whole run
    ThroughLibrary(wrapper);  // the note is taken; caches warm

    double direct = 1e9;
    double library = 1e9;
    for (int r = 0; r < kRounds; ++r) {
        direct = std::min(direct, Direct(info.aeffect));
        library = std::min(library, ThroughLibrary(wrapper));
    }
    std::printf("vst_render_direct_ms: %.2f ms\n", direct * 1000.0);
    std::printf("vst_render_library_ms: %.2f ms\n", library * 1000.0);
    std::printf("vst_render_overhead_ratio: %.3f x\n", library / direct);

    melvora::VST_FreeHandleData(h);
    audio::FreeStream(wrapper);
    vst::FreeInstrument(h);
    audio::Free();
    return 0;
}
