#pragma once
// One chain of VST effects (`ChannelVSTData`): an input mixer that receives the
// sound of an output or an audio channel, one decoding mixer per effect on which
// that effect's DSP sits, and an output mixer that the routing attaches to the
// next stage. Every mixer is a decoding stereo mixer at 44100 Hz: the next
// stage pulls it. The chain keeps its effects in processing order, refers to
// each by the key of the loaded effect, and links its mixers input, effect 1,
// ..., effect n, output (CreateChain).
//
// Chains may share effects (CopyFrom): two chains then refer to the same
// effects and the same mixers, and the one that links last carries them. An
// effect a chain lets go of for good (RemoveVST, ClearList, the chain's end) is
// unloaded and dropped from every chain holding its key; one a chain drops in
// CopyFrom is unloaded only when no other chain holds it.
//
// Only with the synthesizer as the output: otherwise a chain has no mixers and
// no slots, and stays empty. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "output/AudioLibraryCalls.h"
#include "platform/files/BinaryFile.h"

namespace mvr {

// What the chains ask of the loaded effects (`LoadedVSTEffects`).
class ChainEffectLoader {
public:
    virtual ~ChainEffectLoader() = default;
    // Loads VST list entry ListIndex as an effect on Mixer at a DSP priority and
    // registers it; its new key, "" when nothing was loaded.
    virtual std::string LoadVSTEffect(std::int32_t ListIndex, AudioLib::Handle Mixer, std::int32_t Priority) = 0;
    // Takes the effect off its mixer, closes its window and unloads it.
    virtual void RemoveVSTEffect(const std::string& Key, AudioLib::Handle Mixer) = 0;
    // Reloads the effect whose saved record starts at the reader's position onto
    // Mixer and registers it under the key the record carries; nullopt, with
    // nothing left loaded, when it cannot be reloaded.
    virtual std::optional<std::string> LoadSavedEffect(io::BinaryReader& FileNo, AudioLib::Handle Mixer) = 0;
    // Writes the loaded effect's saved record at the writer's position.
    virtual bool SaveObjectData(io::BinaryWriter& FileNo, const std::string& Key) = 0;
    // Moves the loaded effect, as it is, onto Mixer at a DSP priority; false
    // when it cannot be moved (a loader that cannot move effects).
    virtual bool MoveVSTEffect(const std::string& Key, AudioLib::Handle Mixer, std::int32_t Priority) {
        (void)Key, (void)Mixer, (void)Priority;
        return false;
    }
    // The loaded effect's name and plug-in handle ("" and 0 when none has the key).
    virtual std::string EffectName(const std::string& Key) = 0;
    virtual std::int32_t EffectHandle(const std::string& Key) = 0;
};

// Installs the loader the chains use (not owned; nullptr: no effect loads).
ChainEffectLoader* InstallChainEffectLoader(ChainEffectLoader* loader);
ChainEffectLoader* InstalledChainEffectLoader();

struct FxChainEntry {
    std::string Key;                // "" in an empty slot
    AudioLib::Handle MixHandle = 0;  // the effect's decoding mixer
};

class ChannelVSTData {
public:
    // With the synthesizer output: both mixers, 5 empty slots, input linked to output.
    ChannelVSTData();
    // Releases the effects (ClearList) and frees both mixers.
    ~ChannelVSTData();
    ChannelVSTData(const ChannelVSTData&) = delete;
    ChannelVSTData& operator=(const ChannelVSTData&) = delete;

    std::int16_t HandlesMidiOutputChannel = 0;
    std::int32_t MidiOutputChannelN = 0;

    std::int32_t VSTCount() const { return count_; }
    AudioLib::Handle BassMixHandle_Input() const { return input_; }
    void SetBassMixHandle_Input(AudioLib::Handle h) { input_ = h; }
    AudioLib::Handle BassMixHandle_Output() const { return output_; }
    std::int32_t ChannelID() const { return channelID_; }
    void SetChannelID(std::int32_t id) { channelID_ = id; }
    std::int32_t NextPriority() const { return nextPriority_; }
    // The number of slots, filled and empty.
    std::size_t SlotCount() const { return entries_.size(); }
    const FxChainEntry& Slot(std::size_t i) const { return entries_[i]; }

    // The effects' keys in chain order; returns VSTCount.
    std::int32_t GetVSTList(std::vector<std::string>& Keys) const;
    // Loads VST list entry ListIndex at the chain's end; its key, "" (the chain
    // as it was) when it cannot be loaded.
    std::string AddVST(std::int32_t ListIndex);
    // Reloads a saved effect at the chain's end; its key, "" when it cannot be.
    std::string dbg_AddVSTObj(io::BinaryReader& FileNo);
    // Removes (and unloads) the effect whose key, as a number, is VstKey; a key
    // the chain does not hold changes nothing.
    bool RemoveVST(std::int32_t VstKey);  // false when the chain holds no such effect
    // Refers to wList's effects from now on; the chain's own effects that no
    // other chain holds are unloaded. The mixers are not relinked.
    void CopyFrom(const ChannelVSTData& wList);
    bool private_GetFXInfo(std::int32_t Index, std::string& Key, AudioLib::Handle& MixHandle) const;
    // Unloads every effect; 5 empty slots. The mixers are not relinked.
    void ClearList();
    // Swap the effect with the one before (after) it, then relink.
    // Each false when nothing moved (no such effect, or at the chain's end).
    bool MoveFX_Up(const std::string& Key);
    bool MoveFX_Down(const std::string& Key);
    bool IsEqual(const ChannelVSTData& cmpObj) const;
    // "-" when empty, else TabString, name and CR LF per effect.
    std::string util_GetFxList_STRING(const std::string& TabString) const;
    void CreateChain();
    // With the synthesizer as the output, gives the chain mixers of the running
    // engine where it has none (it was made while a MIDI device was the output)
    // or where they went with an engine that was freed since (a restart of the
    // synthesizer). Its effects move onto new mixers; Renewed maps an effect's
    // former mixer to its new one, so that chains sharing effects share the new
    // mixers too. An effect that cannot move is released. The chain is
    // relinked; returns whether anything was renewed.
    bool RenewMixers(std::map<AudioLib::Handle, AudioLib::Handle>& Renewed);
    // The chain record at the writer's (reader's) position. LoadData is given a
    // chain without effects; an effect that cannot be reloaded is left out.
    bool SaveData(io::BinaryWriter& FileNo) const;
    bool LoadData(io::BinaryReader& FileNo);
    // Takes effects already loaded onto their mixers (in order) and links them.
    void AdoptEffects(const std::vector<FxChainEntry>& Effects);

private:
    void Append(const std::string& Key, AudioLib::Handle Mixer);
    std::int32_t Find(const std::string& Key) const;
    void EmptyFrom(std::int32_t index);
    // Unloads the effect and drops it from every other chain.
    void Release(const FxChainEntry& e);
    // Drops the entry with this key (nothing released) and relinks; false when none.
    bool Drop(const std::string& Key);
    friend void DropEffectFromChains(const std::string& Key);

    AudioLib::Handle input_ = 0;
    AudioLib::Handle output_ = 0;
    std::int32_t channelID_ = 0;
    std::int32_t nextPriority_ = 100;
    std::int32_t count_ = 0;
    std::vector<FxChainEntry> entries_;
};

// A decoding stereo mixer at 44100 Hz, as every chain stage is.
AudioLib::Handle CreateChainMixer();

// The chains alive now (every chain registers itself), for the effects' release.
std::int32_t LiveChainCount();

// An effect unloaded elsewhere (not by a chain) leaves every chain holding its
// key: they relink without it, and its mixer is freed.
void DropEffectFromChains(const std::string& Key);

}  // namespace mvr
