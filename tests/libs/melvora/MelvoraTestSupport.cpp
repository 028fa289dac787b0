/*
 * Brings up the engine, the host calls and the test plug-ins for the library's tests, and takes
 * them down in reverse. Instruments pass through Load, which records their handles so that
 * TearDown can free them. Render pulls samples by either of the library's two routes, and the Sine
 * functions ask a plug-in, through its own exported functions, what it received.
 */
#include "MelvoraTestSupport.h"

#include "libs/melvora/VstSlots.h"
#include "platform/audio/AudioEngine.h"
#include "platform/vst/Melvora.h"

namespace mvr::test {

void MelvoraTest::SetUp() {
    // A failed assertion returns from SetUp at once, so the host calls are bound only once the
    // engine runs.
    ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0));
    BindHostCalls(&melvora::HostCalls());
}

void MelvoraTest::TearDown() {
    // The library lets go of its slots while the instruments still exist; they are freed next, and
    // the engine last.
    VST_FreeDLL();
    for (vst::PluginHandle h : loaded_) vst::FreeInstrument(h);
    loaded_.clear();
    audio::Free();
    // Catches a test that leaves the render lock held, which would otherwise upset the tests after
    // it.
    EXPECT_TRUE(libmelvora::ThreadLockIsFree());
}

vst::PluginHandle MelvoraTest::Load(const std::string& plugin) {
    const vst::PluginHandle h = vst::CreateInstrument(44100, 2, TestPluginFile(plugin), audio::kStreamDecode);
    if (h != 0) loaded_.push_back(h);
    return h;
}

vst::PluginHandle MelvoraTest::LoadRegistered(const std::string& plugin) {
    const vst::PluginHandle h = Load(plugin);
    // ASSERT macros need a function returning void, so a failed load is reported here and the
    // handle 0 still goes back to the caller.
    EXPECT_NE(h, 0u) << plugin;
    EXPECT_GE(VST_InitForDecode(h), 0) << plugin;
    return h;
}

vst::AEffect* MelvoraTest::EffectOf(vst::PluginHandle h) {
    vst::PluginInfo info;
    return vst::GetInfo(h, info) ? info.aeffect : nullptr;
}

std::vector<std::int16_t> MelvoraTest::Render(vst::PluginHandle h, int bytes, bool mono, std::int16_t fill) {
    // Rounds up to whole samples, so an odd request has room for its last byte: 4097 bytes give
    // 2049 samples.
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(bytes + 1) / 2, fill);
    if (mono) {
        VST_GetData(h, bytes, buffer.data(), 1);
    } else {
        // As the wrapper stream renders: the queued events first. (Stream 0 is no
        // engine channel, which the routine takes for stereo.)
        VST_GetStreamProcAddress()(0, buffer.data(), static_cast<std::uint32_t>(bytes),
                                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(h)));
    }
    return buffer;
}

// The plug-in returns a count of messages, not bytes, and each takes three bytes of the buffer. An
// empty result can also mean that the export was not found.
std::vector<std::vector<int>> SineMidi(const std::string& plugin, vst::AEffect* e) {
    auto* fn = PluginCall<int(vst::AEffect*, unsigned char*, int)>(plugin, "mvrtest_MidiBytes");
    if (fn == nullptr) return {};
    std::vector<unsigned char> bytes(3 * 4096);
    const int n = fn(e, bytes.data(), static_cast<int>(bytes.size()));
    std::vector<std::vector<int>> out;
    for (int i = 0; i < n; ++i) out.push_back({bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]});
    return out;
}

std::vector<int> SineProcessCalls(const std::string& plugin, vst::AEffect* e) {
    auto* fn = PluginCall<int(vst::AEffect*, int*, int)>(plugin, "mvrtest_ProcessCalls");
    if (fn == nullptr) return {};
    std::vector<int> frames(4096);
    const int n = fn(e, frames.data(), static_cast<int>(frames.size()));
    // Cuts the buffer down to the calls reported; without this, unused zeros would look like calls
    // of no frames.
    frames.resize(static_cast<std::size_t>(n));
    return frames;
}

int SineEventCalls(const std::string& plugin, vst::AEffect* e) {
    auto* fn = PluginCall<int(vst::AEffect*)>(plugin, "mvrtest_EventCalls");
    // -1 sets a missing export apart from a plug-in that was handed no events, which gives 0.
    return fn != nullptr ? fn(e) : -1;
}

void SineReset(const std::string& plugin, vst::AEffect* e) {
    if (auto* fn = PluginCall<void(vst::AEffect*)>(plugin, "mvrtest_Reset")) fn(e);
}

void SineFixedOutput(const std::string& plugin, vst::AEffect* e, float value) {
    if (auto* fn = PluginCall<void(vst::AEffect*, float)>(plugin, "mvrtest_SetFixedOutput")) fn(e, value);
}

}  // namespace mvr::test
