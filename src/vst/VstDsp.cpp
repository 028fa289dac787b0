/*
 * Wires synthesizer streams, instrument wrappers and effect chains into two library mixers, and
 * owns the keyed collection of those chains. A rebuild walks the channel table, finds the chain
 * for each output through GetChannelFxChain and links source, chain and main mixer; what is left
 * of the instruments goes to the idle mixer. The collection, both mixer handles and the installed
 * instrument interface are shared state without locks. Chains must be in the collection before a
 * rebuild, since an output without one plays straight into the main mixer. After the output device
 * is reopened, RenewFxChainMixers has to run before the next rebuild.
 */
#include "vst/VstDsp.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "output/midiapi.h"
#include "vst/VSTProjectSections.h"

namespace mvr {

AudioLib::Handle MainMixer = 0;
AudioLib::Handle IdleMixer = 0;

namespace {

constexpr std::uint32_t kMixerRate = 44100;
// Outputs count from 0, so this is MIDI channel 10, the General MIDI drum channel.
constexpr std::int32_t kMetronomeOutput = 9;

// Null means that no instrument is loaded: a rebuild then leaves instrument outputs unattached.
LoadedInstrumentStreams* g_instruments = nullptr;

// The chains, keyed, in the order they were added. Never destroyed at exit:
// the project is cleared before then, and a chain left over must not reach an
// engine that is gone.
std::vector<std::pair<std::string, std::unique_ptr<ChannelVSTData>>>& Chains() {
    static auto* chains = new std::vector<std::pair<std::string, std::unique_ptr<ChannelVSTData>>>();
    return *chains;
}

// Does no range check, so n must already lie in 0 to kOutputChannelCount - 1.
const OutputChannelRecord& Output(std::int32_t n) { return OutputChannels[static_cast<std::size_t>(n)]; }

// MidiOutputChannelN must match the output in the chain's key, because a rebuild uses it to tell
// whether two outputs share a chain.
std::unique_ptr<ChannelVSTData> NewOutputChain(std::int32_t n) {
    auto chain = std::make_unique<ChannelVSTData>();
    chain->SetChannelID(n);
    chain->HandlesMidiOutputChannel = -1;
    chain->MidiOutputChannelN = n;
    return chain;
}

}  // namespace

LoadedInstrumentStreams* InstallInstrumentStreams(LoadedInstrumentStreams* streams) {
    LoadedInstrumentStreams* previous = g_instruments;
    g_instruments = streams;
    return previous;
}

void RebuildAudioRouting(bool DecodeMode, bool RouteOutput0) {
    if (DirectXOutputActive == 0) return;
    // A mixer of an engine that was freed since (the device changed) is made anew.
    if (IdleMixer == 0 || !AudioLib::ChannelExists(IdleMixer)) {
        IdleMixer = AudioLib::Mixer_StreamCreate(kMixerRate, 2, 0);
        AudioLib::ChannelPlay(IdleMixer, false);
    }
    if (MainMixer != 0 && AudioLib::ChannelExists(MainMixer)) AudioLib::StreamFree(MainMixer);  // drops what was attached
    MainMixer = AudioLib::Mixer_StreamCreate(kMixerRate, 2, DecodeMode ? AudioLib::kStreamDecode : 0);
    if (!DecodeMode) AudioLib::ChannelPlay(MainMixer, true);

    // Marks outputs already handled, so that several channels on one output attach its source
    // once.
    std::array<bool, kOutputChannelCount> done{};
    std::set<std::int32_t> routedChains;
    std::set<std::string> routedInstruments;
    for (std::int32_t slot = 0; slot < kUserChannelSlots; ++slot) {
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        // InUse holds -1 for true, so the test is against -1 and not against 1.
        if (r.InUse != -1 || IsAudioChannel(r)) continue;
        const std::int32_t n = r.OutputIndex;
        if (n < 0 || n >= kOutputChannelCount || done[static_cast<std::size_t>(n)]) continue;
        done[static_cast<std::size_t>(n)] = true;
        ChannelVSTData* chain = GetChannelFxChain(r.ChannelID, "");
        // Outputs sharing an instrument get the same chain. If outputs 2 and 5 play one
        // instrument, both yield chain 2, and whichever comes second is skipped here. Without a
        // chain the output's own number stands in.
        const std::int32_t chainN = chain ? chain->MidiOutputChannelN : n;
        if (!routedChains.insert(chainN).second) continue;
        const AudioLib::Handle s = GetSynthStream(n);
        // The chain's output and the source may still sit in a mixer from an earlier rebuild, so
        // both are detached before being attached again. This also takes the SoundFont stream out
        // when the output now plays an instrument.
        if (chain) AudioLib::Mixer_ChannelRemove(chain->BassMixHandle_Output());
        AudioLib::Mixer_ChannelRemove(s);
        // A chain with no effects is bypassed, and the source feeds the main mixer directly.
        AudioLib::Handle target = MainMixer;
        // (A chain made while a MIDI device was the output has no mixers: the source goes straight on.)
        if (chain && chain->VSTCount() > 0 && chain->BassMixHandle_Input() != 0) {
            // The chain takes back the effects it may share with another chain.
            chain->CreateChain();
            // The signal runs from source to chain input, through the effects, and from chain
            // output to main mixer.
            AudioLib::Mixer_StreamAddChannel(MainMixer, chain->BassMixHandle_Output(), 0);
            target = chain->BassMixHandle_Input();
        }
        const OutputChannelRecord& out = Output(n);
        if (out.IsVSTi != 0) {
            // The key is recorded before the wrapper is looked up, and the idle pass below skips
            // every recorded key.
            if (!g_instruments || !routedInstruments.insert(out.VSTiKey).second) continue;
            const AudioLib::Handle wrapper = g_instruments->WrapperHandle(out.VSTiKey);
            if (wrapper == 0) continue;
            AudioLib::Mixer_ChannelRemove(wrapper);
            AudioLib::Mixer_StreamAddChannel(target, wrapper, 0);
            g_instruments->Resume(out.VSTiKey);
        } else {
            AudioLib::Mixer_StreamAddChannel(target, s, 0);
        }
    }
    // The metronome's output and, on request, output 0 play whatever their kind.
    if (!done[kMetronomeOutput]) AudioLib::Mixer_StreamAddChannel(MainMixer, GetSynthStream(kMetronomeOutput), 0);
    if (RouteOutput0 && !done[0]) AudioLib::Mixer_StreamAddChannel(MainMixer, GetSynthStream(0), 0);
    if (!DecodeMode) AudioLib::ChannelPlay(MainMixer, true);

    // The idle mixer stays paused while instruments are moved into it, and plays again once all
    // are attached.
    AudioLib::ChannelPause(IdleMixer);
    if (g_instruments) {
        for (const std::string& key : g_instruments->InstrumentKeys()) {
            if (routedInstruments.count(key)) continue;
            const AudioLib::Handle wrapper = g_instruments->WrapperHandle(key);
            if (wrapper == 0) continue;
            AudioLib::Mixer_ChannelRemove(wrapper);
            AudioLib::Mixer_StreamAddChannel(IdleMixer, wrapper, 0);
        }
    }
    AudioLib::ChannelPlay(IdleMixer, true);
}

AudioLib::Handle GetMainMixer() { return MainMixer; }

void ResetAudioRouting() {
    // Only the handles are cleared and nothing is freed; the next rebuild then creates both
    // mixers.
    MainMixer = 0;
    IdleMixer = 0;
}

ChannelVSTData* FindFxChain(const std::string& Key) {
    for (auto& [key, chain] : Chains())
        if (key == Key) return chain.get();
    return nullptr;
}

std::vector<std::string> FxChainKeys() {
    std::vector<std::string> keys;
    for (const auto& entry : Chains()) keys.push_back(entry.first);
    return keys;
}

bool AddFxChain(const std::string& Key, std::unique_ptr<ChannelVSTData> Chain) {
    // The chain is owned by this call, so a refused one is destroyed on return, along with its
    // effects.
    if (!Chain || FindFxChain(Key)) return false;
    Chains().emplace_back(Key, std::move(Chain));
    return true;
}

void NewFxChainCollection() {
    // The chains go one by one (each releasing its effects) before the collection is empty.
    auto old = std::move(Chains());
    Chains().clear();
    old.clear();
}

void ClearFxChains() {
    auto& chains = Chains();
    while (!chains.empty()) {
        // Each chain leaves the collection before it is destroyed, so a lookup made during its
        // release can find only the chains still to go.
        auto first = std::move(chains.front().second);
        chains.erase(chains.begin());
        first.reset();
    }
}

void CreateOutputFxChains() {
    for (std::int32_t n = 0; n < kOutputChannelCount; ++n) AddFxChain(OutputChainKey(n), NewOutputChain(n));
}

void EnsureFxChains() {
    // Existing chains are kept with their effects; the check also avoids building a chain that
    // AddFxChain would refuse.
    for (std::int32_t n = 0; n < kOutputChannelCount; ++n)
        if (!FindFxChain(OutputChainKey(n))) AddFxChain(OutputChainKey(n), NewOutputChain(n));
    for (std::int32_t slot = 0; slot < kUserChannelSlots; ++slot) {
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        if (r.InUse != -1 || !IsAudioChannel(r)) continue;
        const std::string key = std::to_string(r.ChannelID);
        if (FindFxChain(key)) continue;
        auto chain = std::make_unique<ChannelVSTData>();
        chain->SetChannelID(r.ChannelID);
        AddFxChain(key, std::move(chain));
    }
}

AudioLib::Handle AddAudioChannelFxChain(std::int32_t ChannelID) {
    const std::int32_t slot = GetChannelIndexEx(ChannelID, false);
    if (slot < 0 || !IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])) return 0;
    const std::string key = std::to_string(ChannelID);
    auto& chains = Chains();
    // A deleted channel's chain under the same ID goes, with its effects.
    const auto old = std::find_if(chains.begin(), chains.end(), [&](const auto& e) { return e.first == key; });
    if (old != chains.end()) {
        // The old chain is fully released before its successor is built, and its key is free by
        // the time AddFxChain runs.
        auto gone = std::move(old->second);
        chains.erase(old);
        gone.reset();
    }
    auto chain = std::make_unique<ChannelVSTData>();
    chain->SetChannelID(ChannelID);
    // Read before the move below, which leaves the local pointer empty.
    const AudioLib::Handle output = chain->BassMixHandle_Output();
    AddFxChain(key, std::move(chain));
    return output;
}

ChannelVSTData* GetChannelFxChain(std::int32_t ChannelID, const std::string& Key) {
    if (!Key.empty()) return FindFxChain(Key);
    const std::int32_t slot = GetChannelIndexEx(ChannelID, false);
    if (slot < 0) return nullptr;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
    if (IsAudioChannel(r)) return FindFxChain(std::to_string(r.ChannelID));
    const std::int32_t n = r.OutputIndex;
    if (n < 0 || n >= kOutputChannelCount) return nullptr;
    if (Output(n).IsVSTi != 0) {
        // Searches upwards from 0 for the first output with the same instrument handle. With
        // outputs 2 and 5 on one instrument, a channel on 5 gets "2out". The loop ends at n
        // itself, which always matches, so the return after it serves SoundFont outputs only.
        for (std::int32_t m = 0; m <= n; ++m)
            if (Output(m).IsVSTi != 0 && Output(m).VSTiHandle == Output(n).VSTiHandle) return FindFxChain(OutputChainKey(m));
    }
    return FindFxChain(OutputChainKey(n));
}

void RenewFxChainMixers() {
    if (DirectXOutputActive == 0) return;
    // One map is handed to every chain in the pass, in collection order, and not a fresh one for
    // each.
    std::map<AudioLib::Handle, AudioLib::Handle> renewed;
    for (auto& entry : Chains()) entry.second->RenewMixers(renewed);
}

// Chain itself is passed over, as it is the source. With outputs 2, 5 and 8 on the instrument and
// Chain belonging to 2, the chains of 5 and 8 copy from it.
void CopyFxChainToSharedOutputs(ChannelVSTData& Chain, std::int32_t VSTiHandle) {
    for (std::int32_t i = 0; i < kOutputChannelCount; ++i) {
        if (Output(i).IsVSTi != -1 || Output(i).VSTiHandle != VSTiHandle) continue;
        ChannelVSTData* chain = FindFxChain(OutputChainKey(i));
        if (chain && chain != &Chain) chain->CopyFrom(Chain);
    }
}

}  // namespace mvr
