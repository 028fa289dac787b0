// The effect chain benchmark:
//   fx_chain_render_ratio  time to pull 60 s of the sine test instrument (a note held
//                          throughout) from a decoding main mixer, through an effect
//                          chain of three gain test plug-ins at unity (the chain's input
//                          mixer, one mixer per effect, its output mixer), over the time
//                          the instrument's and the three effects' processReplacing
//                          alone take for the same frames in 1024-frame blocks, measured
//                          in the same run (goal <= 1.3). Best of seven rounds each,
//                          taken in turns.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/PluginHost.h"
#include "platform/vst/VstAbi.h"
#include "vst/FxChain.h"

namespace {

using namespace mvr;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFrames = 60 * 44100;
constexpr int kRounds = 7;
constexpr int kEffects = 3;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The gain plug-in loaded onto each effect mixer of the chain.
class GainLoader final : public ChainEffectLoader {
public:
    std::vector<vst::PluginHandle> loaded;
    std::string LoadVSTEffect(std::int32_t, AudioLib::Handle Mixer, std::int32_t Priority) override {
        const vst::PluginHandle h = vst::SetEffect(Mixer, GAIN_PLUGIN, 0, Priority);
        if (h == 0) return "";
        loaded.push_back(h);
        mixers.push_back(Mixer);
        return std::to_string(loaded.size() - 1);
    }
    void RemoveVSTEffect(const std::string& Key, AudioLib::Handle) override {
        const auto i = static_cast<std::size_t>(std::stoi(Key));
        vst::RemoveEffect(mixers[i], loaded[i]);
    }
    std::optional<std::string> LoadSavedEffect(io::BinaryReader&, AudioLib::Handle) override { return std::nullopt; }
    bool SaveObjectData(io::BinaryWriter&, const std::string&) override { return false; }
    std::string EffectName(const std::string&) override { return "Gain"; }
    std::int32_t EffectHandle(const std::string&) override { return 0; }

private:
    std::vector<AudioLib::Handle> mixers;
};

// The plug-ins called directly, as a host with nothing around them would.
double Direct(vst::AEffect* sine, const std::vector<vst::AEffect*>& gains) {
    std::vector<float> store(6 * 1024, 0.0f);
    float* silence[2] = {store.data(), store.data() + 1024};
    float* a[2] = {store.data() + 2048, store.data() + 3072};
    float* b[2] = {store.data() + 4096, store.data() + 5120};
    const auto t = Clock::now();
    for (std::size_t done = 0; done < kFrames; done += 1024) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(1024, kFrames - done));
        sine->processReplacing(sine, silence, a, n);
        for (std::size_t g = 0; g < gains.size(); ++g) {
            gains[g]->processReplacing(gains[g], g % 2 == 0 ? a : b, g % 2 == 0 ? b : a, n);
        }
    }
    return Since(t);
}

// Pulled from the main mixer through the chain.
double ThroughChain(audio::Handle main) {
    std::vector<float> buffer(2 * 2048);
    const auto t = Clock::now();
    for (std::size_t done = 0; done < kFrames; done += 2048) {
        const auto n = std::min<std::size_t>(2048, kFrames - done);
        audio::GetDataFloat(main, buffer.data(), static_cast<std::uint32_t>(n));
    }
    return Since(t);
}

}  // namespace

int main() {
    if (!audio::Init(audio::kNoSoundDevice, 44100, 0)) {
        std::fprintf(stderr, "the engine does not start\n");
        return 1;
    }
    DirectXOutputActive = -1;  // chains have mixers only with the synthesizer as the output
    melvora::SetLibraryFile(MELVORA_LIBRARY);
    const vst::PluginHandle h = vst::CreateInstrument(44100, 2, SINE_PLUGIN, audio::kStreamDecode);
    vst::PluginInfo info;
    if (h == 0 || !vst::GetInfo(h, info) || melvora::VST_InitForDecode(h) < 0) {
        std::fprintf(stderr, "the sine instrument does not load\n");
        return 1;
    }
    const audio::Handle wrapper =
        audio::CreateCallbackStream(44100, 2, audio::kStreamDecode, melvora::VST_GetStreamProcAddress(),
                                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(h)));
    melvora::BASS_VST2_ProcessEvent(h, 0, 1, 69 + 100 * 256, 0);  // a note for the whole run

    GainLoader loader;
    InstallChainEffectLoader(&loader);
    std::vector<vst::AEffect*> gains;
    double direct = 1e9;
    double chained = 1e9;
    {
        ChannelVSTData chain;
        for (int i = 0; i < kEffects; ++i) {
            if (chain.AddVST(0).empty()) {
                std::fprintf(stderr, "the gain effect does not load\n");
                return 1;
            }
            vst::PluginInfo g;
            vst::GetInfo(loader.loaded.back(), g);
            gains.push_back(g.aeffect);
        }
        const audio::Handle main = audio::CreateMixer(44100, 2, audio::kStreamDecode);
        audio::MixerAddSource(chain.BassMixHandle_Input(), wrapper);
        audio::MixerAddSource(main, chain.BassMixHandle_Output());
        ThroughChain(main);  // the note is taken; caches warm

        for (int r = 0; r < kRounds; ++r) {
            direct = std::min(direct, Direct(info.aeffect, gains));
            chained = std::min(chained, ThroughChain(main));
        }
        audio::MixerRemoveSource(wrapper);
        audio::FreeStream(main);
    }
    InstallChainEffectLoader(nullptr);
    std::printf("fx_chain_render_direct_ms: %.2f ms\n", direct * 1000.0);
    std::printf("fx_chain_render_chain_ms: %.2f ms\n", chained * 1000.0);
    std::printf("fx_chain_render_ratio: %.3f x\n", chained / direct);

    melvora::VST_FreeHandleData(h);
    audio::FreeStream(wrapper);
    vst::FreeInstrument(h);
    audio::Free();
    return 0;
}
