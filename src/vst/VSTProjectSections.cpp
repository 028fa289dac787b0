#include "vst/VSTProjectSections.h"

#include <set>

#include "model/GlobalChannelsManager.h"

namespace mvr {
namespace {

PluginHost* g_host = nullptr;

constexpr std::int32_t kOutputChains = 32;
// The smallest chain entry: an empty key and a position.
constexpr std::int64_t kMinChainEntryBytes = 6;

// Writes a chain record: the count, the entries with placeholder positions, the
// records, then the entries' positions.
bool WriteChain(io::BinaryWriter& w, const std::vector<PluginHost::LoadedPlugin>& effects) {
    w.WriteInt32(static_cast<std::int32_t>(effects.size()));
    std::vector<std::int64_t> positionFields;
    for (const PluginHost::LoadedPlugin& e : effects) {
        w.WriteText16(e.Key);
        positionFields.push_back(w.Pos());
        w.WriteInt32(0);
    }
    bool ok = true;
    std::vector<std::int64_t> recordPositions;
    for (const PluginHost::LoadedPlugin& e : effects) {
        recordPositions.push_back(w.Pos());
        ok = g_host->SaveObjectData(w, e.Key) && ok;
    }
    const std::int64_t end = w.Pos();
    for (std::size_t i = 0; i < positionFields.size(); ++i) {
        w.Seek(positionFields[i]);
        w.WriteInt32(static_cast<std::int32_t>(recordPositions[i]));
    }
    w.Seek(end);
    return ok;
}

// Reads a chain record at the reader's position and reloads its effects; false
// when the record's framing cannot be read. Effects that cannot be reloaded are
// left out.
bool ReadChain(io::BinaryReader& r, std::vector<std::string>& keys) {
    keys.clear();
    const std::int32_t count = r.ReadInt32();
    if (!r.Ok() || count < 0 || count > r.Remaining() / kMinChainEntryBytes) return false;
    std::vector<std::int32_t> positions;
    for (std::int32_t i = 0; i < count; ++i) {
        (void)r.ReadText16();
        positions.push_back(r.ReadInt32());
        if (!r.Ok()) return false;
    }
    for (const std::int32_t pos : positions) {
        if (!g_host || !r.Seek(pos)) continue;
        if (const auto key = g_host->LoadEffect(r)) keys.push_back(*key);
        if (r.Failed()) return false;
    }
    return true;
}

// Reads a table of `count` entries of `entryBytes` each; false when the file
// cannot hold it.
bool CanHoldTable(const io::BinaryReader& r, std::int32_t count, std::int64_t entryBytes) {
    return count >= 0 && r.CanRead(static_cast<std::int64_t>(count) * entryBytes);
}

}  // namespace

PluginHost* InstallPluginHost(PluginHost* host) {
    PluginHost* previous = g_host;
    g_host = host;
    return previous;
}

PluginHost* InstalledPluginHost() { return g_host; }

std::string OutputChainKey(std::int32_t Output) { return std::to_string(Output) + "out"; }

bool SaveOutputFxChains(io::BinaryWriter& FileNo) {
    FileNo.WriteInt32(kOutputChains);
    const std::int64_t table = FileNo.Pos();
    for (std::int32_t i = 0; i < kOutputChains; ++i) FileNo.WriteInt32(0);
    std::vector<std::int32_t> offsets;
    std::set<std::int32_t> written;
    bool ok = true;
    for (std::int32_t i = 0; i < kOutputChains; ++i) {
        offsets.push_back(static_cast<std::int32_t>(FileNo.Pos()));
        std::vector<PluginHost::LoadedPlugin> effects;
        if (g_host) effects = g_host->ChainEffects(OutputChainKey(i));
        // A chain holding an effect that a lower output's chain holds already is
        // written empty: the file keeps each effect once, with the lowest output.
        bool shared = false;
        for (const PluginHost::LoadedPlugin& e : effects) shared = shared || written.count(e.VSTHandle) != 0;
        if (shared) effects.clear();
        for (const PluginHost::LoadedPlugin& e : effects) written.insert(e.VSTHandle);
        ok = WriteChain(FileNo, effects) && ok;
    }
    const std::int64_t end = FileNo.Pos();
    FileNo.Seek(table);
    for (const std::int32_t o : offsets) FileNo.WriteInt32(o);
    FileNo.Seek(end);
    return ok;
}

bool SaveAudioChannelFxChains(io::BinaryWriter& FileNo) {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < kUserChannelSlots; ++i) {
        const ChannelRecord& rec = ChannelTable[static_cast<std::size_t>(i)];
        if (ChannelSlotInUse(i) && rec.IsAudio == -1) ids.push_back(rec.ChannelID);
    }
    FileNo.WriteInt32(static_cast<std::int32_t>(ids.size()));
    if (ids.empty()) return true;
    const std::int64_t table = FileNo.Pos();
    for (const std::int32_t id : ids) {
        FileNo.WriteInt32(id);
        FileNo.WriteInt32(0);
    }
    std::vector<std::int32_t> offsets;
    bool ok = true;
    for (const std::int32_t id : ids) {
        offsets.push_back(static_cast<std::int32_t>(FileNo.Pos()));
        std::vector<PluginHost::LoadedPlugin> effects;
        if (g_host) effects = g_host->ChainEffects(std::to_string(id));
        ok = WriteChain(FileNo, effects) && ok;
    }
    const std::int64_t end = FileNo.Pos();
    FileNo.Seek(table);
    for (std::size_t k = 0; k < ids.size(); ++k) {
        FileNo.WriteInt32(ids[k]);
        FileNo.WriteInt32(offsets[k]);
    }
    FileNo.Seek(end);
    return ok;
}

bool SaveVSTInstruments(io::BinaryWriter& FileNo) {
    std::vector<PluginHost::LoadedPlugin> instruments;
    if (g_host) instruments = g_host->LoadedInstruments();
    FileNo.WriteInt32(static_cast<std::int32_t>(instruments.size()));
    if (instruments.empty()) return true;
    const std::int64_t table = FileNo.Pos();
    for (std::size_t i = 0; i < instruments.size(); ++i) FileNo.WriteInt32(0);
    std::vector<std::int32_t> positions;
    bool ok = true;
    for (const PluginHost::LoadedPlugin& p : instruments) {
        positions.push_back(static_cast<std::int32_t>(FileNo.Pos()));
        ok = g_host->SaveObjectData(FileNo, p.Key) && ok;
    }
    const std::int64_t end = FileNo.Pos();
    FileNo.Seek(table);
    for (const std::int32_t p : positions) FileNo.WriteInt32(p);
    FileNo.Seek(end);
    return ok;
}

bool LoadOutputFxChains(io::BinaryReader& FileNo) {
    const std::int32_t stored = FileNo.ReadInt32();
    const std::int32_t count = stored > 0 ? stored : 0;
    if (!FileNo.Ok() || !CanHoldTable(FileNo, count, 4)) return false;
    std::vector<std::int32_t> offsets(static_cast<std::size_t>(count));
    for (std::int32_t& o : offsets) o = FileNo.ReadInt32();
    bool ok = true;
    std::vector<std::string> keys;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!FileNo.Seek(offsets[static_cast<std::size_t>(i)]) || !ReadChain(FileNo, keys)) {
            keys.clear();
            ok = false;
        }
        if (g_host) g_host->AddChain(OutputChainKey(i), keys, i);
    }
    for (std::int32_t i = count; i < kOutputChains; ++i)
        if (g_host) g_host->AddChain(OutputChainKey(i), {}, i);
    return ok;
}

bool LoadAudioChannelFxChains(io::BinaryReader& FileNo) {
    const std::int32_t count = FileNo.ReadInt32();
    if (!FileNo.Ok()) return false;
    if (count <= 0) return true;
    if (!CanHoldTable(FileNo, count, 8)) return false;
    std::vector<std::pair<std::int32_t, std::int32_t>> entries(static_cast<std::size_t>(count));
    for (auto& [id, offset] : entries) {
        id = FileNo.ReadInt32();
        offset = FileNo.ReadInt32();
    }
    bool ok = true;
    std::vector<std::string> keys;
    for (const auto& [id, offset] : entries) {
        if (!FileNo.Seek(offset) || !ReadChain(FileNo, keys)) {
            keys.clear();
            ok = false;
        }
        if (g_host) g_host->AddChain(std::to_string(id), keys, -1);
    }
    return ok;
}

bool LoadVSTInstruments(io::BinaryReader& FileNo) {
    const std::int32_t count = FileNo.ReadInt32();
    if (!FileNo.Ok()) return false;
    bool ok = true;
    if (count > 0) {
        if (!CanHoldTable(FileNo, count, 4)) return false;
        std::vector<std::int32_t> positions(static_cast<std::size_t>(count));
        for (std::int32_t& p : positions) p = FileNo.ReadInt32();
        for (const std::int32_t p : positions) {
            const bool loaded = g_host && FileNo.Seek(p) && g_host->LoadInstrument(FileNo);
            ok = ok && loaded;
        }
    }
    if (g_host) g_host->BuildLoadedVSTiMenu();
    return ok;
}

}  // namespace mvr
