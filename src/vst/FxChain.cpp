/*
 * Keeps a chain's effect entries and the mixer links in step, and decides when a shared effect is
 * really unloaded. The filled entries are the first count_ slots, in processing order; changes to
 * them are followed by CreateChain, except in CopyFrom and ClearList, which leave relinking to the
 * caller. Each chain registers itself in a common list, through which a release reaches other
 * chains that hold the same effect. Loading, unloading, moving and saving the effects themselves
 * goes through the installed loader, while the mixers are created and freed here.
 */
#include "vst/FxChain.h"

#include <algorithm>
#include <charconv>

#include "output/midiapi.h"
#include "vst/VSTProjectSections.h"

namespace mvr {
namespace {

constexpr std::uint32_t kChainRate = 44100;
constexpr std::size_t kFreshSlots = 5;
constexpr std::size_t kSpareSlots = 5;
// The same start as nextPriority_. RenewMixers counts down from it by position, so the third
// effect gets 98.
constexpr std::int32_t kFirstPriority = 100;

ChainEffectLoader* g_loader = nullptr;

// Every chain alive, in creation order.
std::vector<ChannelVSTData*>& LiveChains() {
    static auto* chains = new std::vector<ChannelVSTData*>();  // outlives every chain
    return *chains;
}

// The whole text must be a number that fits 32 bits: "12" gives 12, while "", "12a" and an
// overflowing number give nullopt.
std::optional<std::int32_t> KeyNumber(const std::string& key) {
    std::int32_t v = 0;
    const auto r = std::from_chars(key.data(), key.data() + key.size(), v);
    if (key.empty() || r.ec != std::errc() || r.ptr != key.data() + key.size()) return std::nullopt;
    return v;
}

}  // namespace

// Returns the former loader so that a caller can put it back.
ChainEffectLoader* InstallChainEffectLoader(ChainEffectLoader* loader) {
    ChainEffectLoader* previous = g_loader;
    g_loader = loader;
    return previous;
}

ChainEffectLoader* InstalledChainEffectLoader() { return g_loader; }

AudioLib::Handle CreateChainMixer() { return AudioLib::Mixer_StreamCreate(kChainRate, 2, AudioLib::kStreamDecode); }

std::int32_t LiveChainCount() { return static_cast<std::int32_t>(LiveChains().size()); }

// Chains that share the effect also share its mixer, so the handle is noted before Drop erases the
// entry and the mixer is freed once, after the last chain has relinked without it.
void DropEffectFromChains(const std::string& Key) {
    AudioLib::Handle mixer = 0;
    for (ChannelVSTData* chain : LiveChains()) {
        const std::int32_t at = chain->Find(Key);
        if (at < 0) continue;
        mixer = chain->entries_[static_cast<std::size_t>(at)].MixHandle;
        chain->Drop(Key);
    }
    if (mixer != 0) AudioLib::StreamFree(mixer);
}

ChannelVSTData::ChannelVSTData() {
    // Registered before the early return, so a chain made without mixers is also found by the
    // searches through the live chains.
    LiveChains().push_back(this);
    if (DirectXOutputActive == 0) return;
    output_ = CreateChainMixer();
    input_ = CreateChainMixer();
    entries_.resize(kFreshSlots);
    CreateChain();
}

ChannelVSTData::~ChannelVSTData() {
    // The effects go while the chain's own mixers still exist, and the chain leaves the live list
    // before those are freed.
    ClearList();
    auto& live = LiveChains();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (input_ != 0) AudioLib::StreamFree(input_);
    if (output_ != 0) AudioLib::StreamFree(output_);
}

std::int32_t ChannelVSTData::GetVSTList(std::vector<std::string>& Keys) const {
    Keys.clear();
    for (std::int32_t i = 0; i < count_; ++i) Keys.push_back(entries_[static_cast<std::size_t>(i)].Key);
    return count_;
}

// Fills the first empty slot and leaves linking to the caller. With all 5 slots filled the list
// grows to 5 + 5 + 1 = 11.
void ChannelVSTData::Append(const std::string& Key, AudioLib::Handle Mixer) {
    if (static_cast<std::size_t>(count_) >= entries_.size())
        entries_.resize(static_cast<std::size_t>(count_) + kSpareSlots + 1);
    entries_[static_cast<std::size_t>(count_)] = FxChainEntry{Key, Mixer};
    ++count_;
}

std::string ChannelVSTData::AddVST(std::int32_t ListIndex) {
    // The mixer is made first because the loader puts the effect onto it; if nothing loads, it
    // must be freed again here.
    const AudioLib::Handle mixer = DirectXOutputActive != 0 ? CreateChainMixer() : 0;
    const std::string key = g_loader ? g_loader->LoadVSTEffect(ListIndex, mixer, nextPriority_) : std::string();
    if (key.empty()) {
        // Nothing loaded: the chain stays as it was.
        if (mixer != 0) AudioLib::StreamFree(mixer);
        return "";
    }
    // Counts down only after a successful load: the first effect is loaded with 100, the next with
    // 99. Removing an effect does not raise it again.
    --nextPriority_;
    Append(key, mixer);
    CreateChain();
    return key;
}

std::string ChannelVSTData::dbg_AddVSTObj(io::BinaryReader& FileNo) {
    if (DirectXOutputActive == 0 || !g_loader) return "";
    const AudioLib::Handle mixer = CreateChainMixer();
    const std::optional<std::string> key = g_loader->LoadSavedEffect(FileNo, mixer);
    if (!key) {
        AudioLib::StreamFree(mixer);
        return "";
    }
    // The loader is given no priority for a saved effect, but one is still used up, so a later
    // AddVST gets a lower number.
    --nextPriority_;
    Append(*key, mixer);
    CreateChain();
    return *key;
}

std::int32_t ChannelVSTData::Find(const std::string& Key) const {
    for (std::int32_t i = 0; i < count_; ++i)
        if (entries_[static_cast<std::size_t>(i)].Key == Key) return i;
    return -1;
}

void ChannelVSTData::EmptyFrom(std::int32_t index) {
    for (std::size_t i = static_cast<std::size_t>(std::max(index, 0)); i < entries_.size(); ++i)
        entries_[i] = FxChainEntry{};
}

// Closes the gap and adds an empty slot at the end, so the slot count stays the same. The effect
// and its mixer live on; unloading is up to the caller.
bool ChannelVSTData::Drop(const std::string& Key) {
    const std::int32_t at = Find(Key);
    if (at < 0) return false;
    entries_.erase(entries_.begin() + at);
    entries_.push_back(FxChainEntry{});
    --count_;
    CreateChain();
    return true;
}

// The caller must have taken the entry out of this chain already, since only the others are
// searched. The loader then takes the effect off its mixer while that still exists, and the mixer
// is freed last.
void ChannelVSTData::Release(const FxChainEntry& e) {
    // The other chains holding the effect let it go first and relink without it.
    for (ChannelVSTData* other : LiveChains())
        if (other != this) other->Drop(e.Key);
    if (g_loader) g_loader->RemoveVSTEffect(e.Key, e.MixHandle);
    if (e.MixHandle != 0) AudioLib::StreamFree(e.MixHandle);
}

bool ChannelVSTData::RemoveVST(std::int32_t VstKey) {
    std::int32_t at = -1;
    // A key that is not a number gives nullopt, which equals no VstKey.
    for (std::int32_t i = 0; i < count_ && at < 0; ++i)
        if (KeyNumber(entries_[static_cast<std::size_t>(i)].Key) == VstKey) at = i;
    if (at < 0) return false;
    // A copy, because erasing the entry destroys the key and handle that Release needs.
    const FxChainEntry gone = entries_[static_cast<std::size_t>(at)];
    entries_.erase(entries_.begin() + at);
    entries_.push_back(FxChainEntry{});
    --count_;
    EmptyFrom(count_);
    Release(gone);
    // Joins the neighbours of the removed effect: after B leaves A, B, C, the mixer of A feeds
    // that of C.
    CreateChain();
    return true;
}

void ChannelVSTData::CopyFrom(const ChannelVSTData& wList) {
    // Copying onto itself would clear the entries before they are read.
    if (&wList == this) return;
    // Kept aside so that the old effects can be checked after the new entries are in place.
    std::vector<FxChainEntry> former(entries_.begin(), entries_.begin() + count_);
    count_ = wList.count_;
    entries_.assign(static_cast<std::size_t>(count_) + kSpareSlots, FxChainEntry{});
    for (std::int32_t i = 0; i < count_; ++i) {
        std::string key;
        AudioLib::Handle mix = 0;
        wList.private_GetFXInfo(i, key, mix);
        entries_[static_cast<std::size_t>(i)] = FxChainEntry{key, mix};
    }
    // The former effects that no chain holds any more are unloaded.
    for (const FxChainEntry& e : former) {
        if (e.Key.empty()) continue;
        // This chain is searched too, with its new entries. If it held A, B and takes over B, C,
        // then B stays loaded and A is unloaded unless another chain has it.
        const bool held = std::any_of(LiveChains().begin(), LiveChains().end(),
                                      [&](const ChannelVSTData* c) { return c->Find(e.Key) >= 0; });
        if (held) continue;
        if (g_loader) g_loader->RemoveVSTEffect(e.Key, e.MixHandle);
        if (e.MixHandle != 0) AudioLib::StreamFree(e.MixHandle);
    }
}

bool ChannelVSTData::private_GetFXInfo(std::int32_t Index, std::string& Key, AudioLib::Handle& MixHandle) const {
    // The limit is the slot count, not count_, so an empty slot succeeds with key "" and handle 0.
    // Out of range, the outputs are left untouched.
    if (Index < 0 || static_cast<std::size_t>(Index) >= entries_.size()) return false;
    Key = entries_[static_cast<std::size_t>(Index)].Key;
    MixHandle = entries_[static_cast<std::size_t>(Index)].MixHandle;
    return true;
}

void ChannelVSTData::ClearList() {
    // The entries are copied and the chain emptied first, so it no longer refers to the effects
    // while they are released one by one.
    const std::vector<FxChainEntry> former(entries_.begin(), entries_.begin() + count_);
    count_ = 0;
    // A chain without slots, made without the synthesizer output, stays without them.
    if (!entries_.empty()) entries_.assign(kFreshSlots, FxChainEntry{});
    for (const FxChainEntry& e : former)
        if (!e.Key.empty()) Release(e);
}

bool ChannelVSTData::MoveFX_Up(const std::string& Key) {
    const std::int32_t at = Find(Key);
    // Rules out both a missing key (-1) and the first effect (0). Moving C up in A, B, C gives A,
    // C, B.
    const bool moves = at > 0;
    if (moves) std::swap(entries_[static_cast<std::size_t>(at)], entries_[static_cast<std::size_t>(at - 1)]);
    CreateChain();
    return moves;
}

bool ChannelVSTData::MoveFX_Down(const std::string& Key) {
    const std::int32_t at = Find(Key);
    // The bound is the last filled slot, so an effect is never swapped with an empty one behind
    // it.
    const bool moves = at >= 0 && at < count_ - 1;
    if (moves) std::swap(entries_[static_cast<std::size_t>(at)], entries_[static_cast<std::size_t>(at + 1)]);
    CreateChain();
    return moves;
}

// Compares keys in order, so the same effects in another order are unequal, and two empty chains
// are equal whatever their slot counts.
bool ChannelVSTData::IsEqual(const ChannelVSTData& cmpObj) const {
    if (count_ != cmpObj.count_) return false;
    for (std::int32_t i = 0; i < count_; ++i)
        if (entries_[static_cast<std::size_t>(i)].Key != cmpObj.entries_[static_cast<std::size_t>(i)].Key) return false;
    return true;
}

std::string ChannelVSTData::util_GetFxList_STRING(const std::string& TabString) const {
    if (count_ == 0) return "-";
    std::string out;
    for (std::int32_t i = 0; i < count_; ++i) {
        const std::string& key = entries_[static_cast<std::size_t>(i)].Key;
        out += TabString + (g_loader ? g_loader->EffectName(key) : std::string()) + "\r\n";
    }
    return out;
}

// Relinks from scratch. With two effects the input feeds mixer 1, that feeds mixer 2, and that
// feeds the output; with none the input feeds the output directly.
void ChannelVSTData::CreateChain() {
    if (input_ == 0 || output_ == 0) return;
    // Every stage is detached from where it was before the new links are made, which also takes
    // shared mixers over from another chain. The output stays attached, because its link to the
    // next stage belongs to the routing.
    AudioLib::Mixer_ChannelRemove(input_);
    for (std::int32_t i = 0; i < count_; ++i) AudioLib::Mixer_ChannelRemove(entries_[static_cast<std::size_t>(i)].MixHandle);
    AudioLib::Handle previous = input_;
    for (std::int32_t i = 0; i < count_; ++i) {
        const AudioLib::Handle mix = entries_[static_cast<std::size_t>(i)].MixHandle;
        AudioLib::Mixer_StreamAddChannel(mix, previous, 0);
        previous = mix;
    }
    AudioLib::Mixer_StreamAddChannel(output_, previous, 0);
}

bool ChannelVSTData::RenewMixers(std::map<AudioLib::Handle, AudioLib::Handle>& Renewed) {
    if (DirectXOutputActive == 0) return false;
    // A handle counts as gone when it was never made or when the engine no longer knows it.
    const auto gone = [](AudioLib::Handle h) { return h == 0 || !AudioLib::ChannelExists(h); };
    bool renewed = false;
    // If either end is gone both are replaced, so the two always come from the same engine.
    if (gone(input_) || gone(output_)) {
        // Mixers of a freed engine went with it; only a live one is freed here.
        if (input_ != 0 && !gone(input_)) AudioLib::StreamFree(input_);
        if (output_ != 0 && !gone(output_)) AudioLib::StreamFree(output_);
        output_ = CreateChainMixer();
        input_ = CreateChainMixer();
        if (entries_.empty()) entries_.resize(kFreshSlots);
        renewed = true;
    }
    std::vector<FxChainEntry> stranded;
    for (std::int32_t i = 0; i < count_; ++i) {
        FxChainEntry& e = entries_[static_cast<std::size_t>(i)];
        if (!gone(e.MixHandle)) continue;
        renewed = true;
        if (const auto shared = Renewed.find(e.MixHandle); shared != Renewed.end()) {
            // If a first chain moved an effect from mixer 7 to 12, a second chain still holding 7
            // takes 12 from the map instead of moving the effect again. This needs the same map
            // passed to all the chains.
            e.MixHandle = shared->second;  // another chain holding the effect moved it already
            continue;
        }
        const AudioLib::Handle mixer = CreateChainMixer();
        if (g_loader && g_loader->MoveVSTEffect(e.Key, mixer, kFirstPriority - i)) {
            Renewed[e.MixHandle] = mixer;
            e.MixHandle = mixer;
        } else {
            AudioLib::StreamFree(mixer);
            // Only noted here, because removing it now would shift the entries this loop is
            // indexing.
            stranded.push_back(e);
        }
    }
    // Effects that found no new mixer leave the chain (and every other chain).
    for (const FxChainEntry& e : stranded) {
        // Dropped here first, since Release takes the effect out of the other chains only.
        Drop(e.Key);
        Release(e);
    }
    if (renewed) CreateChain();
    return renewed;
}

bool ChannelVSTData::SaveData(io::BinaryWriter& FileNo) const {
    std::vector<std::string> keys;
    // Lists the filled slots only, so empty ones never reach the record.
    GetVSTList(keys);
    WriteChainRecord(FileNo, keys, [](io::BinaryWriter& w, const std::string& key) {
        if (g_loader) (void)g_loader->SaveObjectData(w, key);
        return true;
    });
    return true;
}

bool ChannelVSTData::LoadData(io::BinaryReader& FileNo) {
    // Collects the reloaded effects apart from the chain, so that they can be unloaded again if
    // the record turns out to be damaged.
    std::vector<FxChainEntry> loaded;
    const auto load = [&loaded](io::BinaryReader& r) -> std::optional<std::string> {
        // Without the synthesizer output or a loader no mixer is made and the effect is refused.
        if (DirectXOutputActive == 0 || !g_loader) return std::nullopt;
        const AudioLib::Handle mixer = CreateChainMixer();
        std::optional<std::string> key = g_loader->LoadSavedEffect(r, mixer);
        if (key) loaded.push_back(FxChainEntry{*key, mixer});
        else AudioLib::StreamFree(mixer);
        return key;
    };
    std::vector<std::string> keys;
    const ChainRecordRead read = ReadChainRecord(FileNo, keys, load);
    std::int32_t stored = read.Stored;
    if (!read.Framed) {
        // A damaged record leaves the chain empty: what it reloaded goes again.
        for (const FxChainEntry& e : loaded) {
            if (g_loader) g_loader->RemoveVSTEffect(e.Key, e.MixHandle);
            AudioLib::StreamFree(e.MixHandle);
        }
        loaded.clear();
        stored = 0;
    }
    // Earlier entries are overwritten without being released, hence the need for a chain without
    // effects.
    count_ = 0;
    // Sized by the stored count, not by what was reloaded: a count of 4 gives 9 slots even if only
    // 3 effects came back.
    if (DirectXOutputActive != 0) entries_.assign(static_cast<std::size_t>(stored) + kSpareSlots, FxChainEntry{});
    for (const FxChainEntry& e : loaded) Append(e.Key, e.MixHandle);
    CreateChain();
    return read.Framed && !read.KeysRefused;
}

// Former entries are forgotten, not unloaded, so the chain should hold none. Three adopted effects
// give 8 slots, which Append then fills from the front.
void ChannelVSTData::AdoptEffects(const std::vector<FxChainEntry>& Effects) {
    if (DirectXOutputActive != 0) entries_.assign(Effects.size() + kSpareSlots, FxChainEntry{});
    count_ = 0;
    for (const FxChainEntry& e : Effects) Append(e.Key, e.MixHandle);
    CreateChain();
}

}  // namespace mvr
