/*
 * Adapts the loaded plug-ins and effect chains to the interfaces through which other parts reach
 * them. Most methods forward to the loading and chain functions, adding null checks and fallback
 * values. The project adapter alone carries state: effects read from a file wait in pending_ until
 * AddChain claims them or frees them. Each adapter is a single static object handed out by an
 * accessor, so its users share it.
 */
#include "vst/VSTChainServices.h"

#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "model/GlobalChannelsManager.h"
#include "output/midiapi.h"
#include "vst/ChannelFxChains.h"
#include "vst/FxChain.h"
#include "vst/VSTList.h"
#include "vst/VSTLoading.h"
#include "vst/VSTProjectSections.h"
#include "vst/VstDsp.h"

namespace mvr {
namespace {

// The entire key must be a decimal number that fits 32 bits: "12" gives 12, while "", "12a", " 12"
// and "+12" give nullopt. from_chars stops at the first foreign character, hence the check that it
// reached the end.
std::optional<std::int32_t> KeyNumber(const std::string& key) {
    std::int32_t v = 0;
    const auto r = std::from_chars(key.data(), key.data() + key.size(), v);
    if (key.empty() || r.ec != std::errc() || r.ptr != key.data() + key.size()) return std::nullopt;
    return v;
}

// The mvr:: prefix on the calls is needed: inside a method of the same name, the bare name would
// find the method itself.
class EffectsForChains final : public ChainEffectLoader {
public:
    std::string LoadVSTEffect(std::int32_t ListIndex, AudioLib::Handle Mixer, std::int32_t Priority) override {
        return mvr::LoadVSTEffect(ListIndex, Mixer, Priority);
    }
    void RemoveVSTEffect(const std::string& Key, AudioLib::Handle Mixer) override { mvr::RemoveVSTEffect(Key, Mixer); }
    std::optional<std::string> LoadSavedEffect(io::BinaryReader& FileNo, AudioLib::Handle Mixer) override {
        return LoadSavedVSTEffect(FileNo, Mixer);
    }
    bool SaveObjectData(io::BinaryWriter& FileNo, const std::string& Key) override { return SaveLoadedVST(FileNo, Key); }
    bool MoveVSTEffect(const std::string& Key, AudioLib::Handle Mixer, std::int32_t Priority) override {
        return mvr::MoveVSTEffect(Key, Mixer, Priority);
    }
    // An unloaded key yields an empty name here and handle 0 in EffectHandle, so a chain may hold
    // a stale key without a crash.
    std::string EffectName(const std::string& Key) override {
        const LoadedVSTClass* e = FindLoadedVSTEffect(Key);
        return e ? e->Name : std::string();
    }
    std::int32_t EffectHandle(const std::string& Key) override {
        const LoadedVSTClass* e = FindLoadedVSTEffect(Key);
        return e ? static_cast<std::int32_t>(e->VSTHandle) : 0;
    }
};

class InstrumentsForRouting final : public LoadedInstrumentStreams {
public:
    std::vector<std::string> InstrumentKeys() override {
        std::vector<std::string> keys;
        for (const LoadedVSTClass* i : LoadedVSTInstruments()) keys.push_back(i->Key);
        return keys;
    }
    AudioLib::Handle WrapperHandle(const std::string& Key) override { return InstrumentWrapperStream(Key); }
    // An unknown key is ignored.
    void Resume(const std::string& Key) override {
        if (const LoadedVSTClass* i = FindLoadedVSTInstrument(Key)) ResumeLoadedVST(i->VSTHandle);
    }
};

// While a project is read, LoadEffect runs for the effects of a chain first and AddChain follows
// with their keys. Calling them in another order would make AddChain discard effects meant for a
// later chain.
class ProjectHost final : public PluginHost {
public:
    std::vector<LoadedPlugin> ChainEffects(const std::string& ChainKey) override {
        std::vector<LoadedPlugin> out;
        const ChannelVSTData* chain = FindFxChain(ChainKey);
        if (!chain) return out;
        std::vector<std::string> keys;
        chain->GetVSTList(keys);
        // The order is that of GetVSTList. A key whose effect is no longer loaded stays in the
        // result with handle 0.
        for (const std::string& k : keys) out.push_back({k, LoadedEffectsForChains().EffectHandle(k)});
        return out;
    }
    std::vector<LoadedPlugin> LoadedInstruments() override {
        std::vector<LoadedPlugin> out;
        for (const LoadedVSTClass* i : LoadedVSTInstruments())
            out.push_back({i->Key, static_cast<std::int32_t>(i->VSTHandle)});
        return out;
    }
    bool SaveObjectData(io::BinaryWriter& FileN, const std::string& Key) override { return SaveLoadedVST(FileN, Key); }
    std::optional<std::string> LoadEffect(io::BinaryReader& FileN) override {
        // Returns before anything is read from FileN, so the reader's position is unchanged.
        if (DirectXOutputActive == 0) return std::nullopt;
        // The mixer must exist first because the effect is loaded onto it. On success it passes to
        // pending_ with the effect's key; on failure nothing else refers to it, so it is freed at
        // once.
        const AudioLib::Handle mixer = CreateChainMixer();
        std::optional<std::string> key = LoadSavedVSTEffect(FileN, mixer);
        if (key) pending_.push_back(FxChainEntry{*key, mixer});
        else AudioLib::StreamFree(mixer);
        return key;
    }
    bool LoadInstrument(io::BinaryReader& FileN) override { return LoadSavedVSTInstrument(FileN).has_value(); }
    void AddChain(const std::string& ChainKey, const std::vector<std::string>& EffectKeys,
                  std::int32_t OutputNumber) override {
        std::vector<FxChainEntry> effects;
        // Takes the effects in the order of EffectKeys, not in load order. With A, B and C pending
        // and the keys C, A, the chain gets C, A and B is left over. A key with no pending entry
        // is skipped, and a repeated key needs a second pending entry to match again.
        for (const std::string& key : EffectKeys) {
            for (auto it = pending_.begin(); it != pending_.end(); ++it) {
                if (it->Key != key) continue;
                effects.push_back(*it);
                // Erasing invalidates the iterator, so the loop has to end right after it.
                pending_.erase(it);
                break;
            }
        }
        // Effects reloaded for a chain record that proved damaged go again.
        for (const FxChainEntry& e : pending_) {
            // The effect is taken off its mixer before the stream is freed, since the removal
            // still needs the handle.
            mvr::RemoveVSTEffect(e.Key, e.MixHandle);
            AudioLib::StreamFree(e.MixHandle);
        }
        // Handles from this chain must not remain, or the next AddChain would free them a second
        // time.
        pending_.clear();
        auto chain = std::make_unique<ChannelVSTData>();
        // A number of 0 or more makes the chain of a MIDI output, with that number as its ID. A
        // negative one makes a channel's chain, whose ID is read from the key: "7" gives 7, and a
        // key that is not a number gives 0.
        if (OutputNumber >= 0) {
            chain->SetChannelID(OutputNumber);
            chain->HandlesMidiOutputChannel = -1;
            chain->MidiOutputChannelN = OutputNumber;
        } else {
            chain->SetChannelID(KeyNumber(ChainKey).value_or(0));
        }
        // From here the chain holds the effects and their mixers; the local vector is only a copy
        // of the entries.
        chain->AdoptEffects(effects);
        AddFxChain(ChainKey, std::move(chain));  // a key taken already: the chain goes, with its effects
    }
    std::optional<std::int32_t> FindLoadedVSTInstrument(const std::string& Key) override {
        const LoadedVSTClass* i = mvr::FindLoadedVSTInstrument(Key);
        if (!i) return std::nullopt;
        return static_cast<std::int32_t>(i->VSTHandle);
    }
    bool IsLoadedKey(const std::string& Key) override {
        return mvr::FindLoadedVSTInstrument(Key) != nullptr || FindLoadedVSTEffect(Key) != nullptr;
    }
    void NewFxChainCollection() override { mvr::NewFxChainCollection(); }
    void ClearFxChains() override { mvr::ClearFxChains(); }
    void CreateOutputFxChains() override { mvr::CreateOutputFxChains(); }
    void EnsureFxChains() override { mvr::EnsureFxChains(); }
    void UnloadAllVSTInstruments() override { mvr::UnloadAllVSTInstruments(); }
    void UnloadAllVSTEffects() override { mvr::UnloadAllVSTEffects(); }
    void BuildLoadedVSTiMenu() override {
        // The hook may be unset, in which case the menu is left alone.
        if (VSTLoadingHooks().BuildLoadedVSTiMenu) VSTLoadingHooks().BuildLoadedVSTiMenu();
    }
    void UpdateNextVSTKey() override { mvr::UpdateNextVSTKey(); }
    void RebuildAudioRouting(bool DecodeMode, std::int32_t RouteOutput0) override {
        // The file's integer becomes a flag: any non-zero value routes output 0.
        mvr::RebuildAudioRouting(DecodeMode, RouteOutput0 != 0);
    }

private:
    std::vector<FxChainEntry> pending_;  // effects reloaded for the chain being read
};

// Edits go through Chain, so an unknown channel reads as nullopt, an empty key or false instead of
// failing.
class ChannelChains final : public ChannelFxChainHost {
public:
    std::optional<std::vector<ChainEffect>> GetChannelFxChain(std::int32_t ChannelID) override {
        const ChannelVSTData* chain = Chain(ChannelID);
        // Nullopt means there is no chain, whereas a chain without effects gives an empty vector.
        if (!chain) return std::nullopt;
        std::vector<std::string> keys;
        chain->GetVSTList(keys);
        std::vector<ChainEffect> out;
        for (const std::string& k : keys) {
            const LoadedVSTClass* e = FindLoadedVSTEffect(k);
            // A key without a loaded effect is still listed, with an empty name and both flags
            // false, so the positions match the chain.
            out.push_back({k, e ? e->Name : std::string(), e ? e->Bypass() : false, e ? e->Faulted() : false});
        }
        return out;
    }
    std::string AddVST(std::int32_t ChannelID, std::int32_t ListIndex) override {
        ChannelVSTData* chain = Chain(ChannelID);
        return chain ? chain->AddVST(ListIndex) : std::string();
    }
    bool RemoveVST(std::int32_t ChannelID, const std::string& Key) override {
        ChannelVSTData* chain = Chain(ChannelID);
        const auto n = KeyNumber(Key);
        // RemoveVST takes the key as a number, unlike the two move calls, so a key that does not
        // parse is refused here.
        return chain && n && chain->RemoveVST(*n);
    }
    bool MoveFX_Up(std::int32_t ChannelID, const std::string& Key) override {
        ChannelVSTData* chain = Chain(ChannelID);
        return chain && chain->MoveFX_Up(Key);
    }
    bool MoveFX_Down(std::int32_t ChannelID, const std::string& Key) override {
        ChannelVSTData* chain = Chain(ChannelID);
        return chain && chain->MoveFX_Down(Key);
    }
    // Works on the loaded effect itself and needs no channel.
    bool SetBypass(const std::string& Key, bool Bypass) override {
        LoadedVSTClass* e = FindLoadedVSTEffect(Key);
        if (!e) return false;
        e->SetBypass(Bypass);
        return true;
    }
    bool KnownProblem(std::int32_t ListIndex) override { return VSTKnownProblem(ListIndex); }
    std::string GetVSTDisplayName(std::int32_t ListIndex) override { return mvr::GetVSTDisplayName(ListIndex); }

private:
    static ChannelVSTData* Chain(std::int32_t ChannelID) {
        // The index is checked first, so the chain look-up runs only for a channel that has an
        // index.
        return GetChannelIndexEx(ChannelID, false) < 0 ? nullptr : mvr::GetChannelFxChain(ChannelID, "");
    }
};

class ChainStore final : public EffectChainStore {
public:
    bool IsEqual(const std::string& KeyA, const std::string& KeyB) override {
        const ChannelVSTData* a = FindFxChain(KeyA);
        const ChannelVSTData* b = FindFxChain(KeyB);
        // A missing chain counts as an empty one: two missing chains are equal, and a missing
        // chain equals one with no effects but not one with two.
        if (!a || !b) return (a ? a->VSTCount() : 0) == 0 && (b ? b->VSTCount() : 0) == 0;
        return a->IsEqual(*b);
    }
    std::string GetFxList_STRING(const std::string& Key, const std::string& TabString) override {
        const ChannelVSTData* c = FindFxChain(Key);
        return c ? c->util_GetFxList_STRING(TabString) : "-";
    }
    std::int32_t VSTCount(const std::string& Key) override {
        const ChannelVSTData* c = FindFxChain(Key);
        return c ? c->VSTCount() : 0;
    }
    void CopyFrom(const std::string& TargetKey, const std::string& SourceKey) override {
        ChannelVSTData* target = FindFxChain(TargetKey);
        const ChannelVSTData* source = FindFxChain(SourceKey);
        // When either chain is missing the target keeps its effects; it is not cleared.
        if (target && source) target->CopyFrom(*source);
    }
    void ClearList(const std::string& Key) override {
        if (ChannelVSTData* c = FindFxChain(Key)) c->ClearList();
    }
};

}  // namespace

ChainEffectLoader& LoadedEffectsForChains() {
    static EffectsForChains loader;
    return loader;
}

LoadedInstrumentStreams& LoadedInstrumentsForRouting() {
    static InstrumentsForRouting streams;
    return streams;
}

// Built on the first call and kept for the whole run, so effects pending after one LoadEffect call
// are seen by AddChain whoever asks for the host.
PluginHost& VSTProjectHost() {
    static ProjectHost host;
    return host;
}

ChannelFxChainHost& VSTChannelFxChains() {
    static ChannelChains chains;
    return chains;
}

EffectChainStore& VSTEffectChainStore() {
    static ChainStore store;
    return store;
}

AudioLib::Handle InstrumentWrapperStream(const std::string& Key) {
    const LoadedVSTClass* i = FindLoadedVSTInstrument(Key);
    return i ? i->WrapperHandle : 0;
}

void ShareChannelFxChain(std::int32_t ChannelID, std::int32_t VSTiHandle) {
    // A channel without an index or a chain has nothing to share, and the call does nothing.
    if (GetChannelIndexEx(ChannelID, false) < 0) return;
    if (ChannelVSTData* chain = GetChannelFxChain(ChannelID, "")) CopyFxChainToSharedOutputs(*chain, VSTiHandle);
}

}  // namespace mvr
