/*
 * Saves a project's effect chains and VST instruments as sections of a seekable file and loads
 * them again. The writers reserve a table of zeros, write the records while noting where each
 * starts, then go back to fill in the table and return to the end. The loaders read a whole table
 * before following its positions, because each Seek moves the reader away from it, and they do not
 * put the reader back afterwards. Chains pass through WriteChain and ReadChain, which join the
 * general record format to the host held in g_host.
 */
#include "vst/VSTProjectSections.h"

#include <charconv>
#include <set>

#include "model/GlobalChannelsManager.h"

namespace mvr {
namespace {

PluginHost* g_host = nullptr;

constexpr std::int32_t kOutputChains = 32;
// The smallest chain entry: an empty key and a position.
constexpr std::int64_t kMinChainEntryBytes = 6;

// A chain of these effects' records, through the host.
bool WriteChain(io::BinaryWriter& w, const std::vector<PluginHost::LoadedPlugin>& effects) {
    std::vector<std::string> keys;
    for (const PluginHost::LoadedPlugin& e : effects) keys.push_back(e.Key);
    // The lambda uses g_host without a test: with no host the callers pass an empty effect list,
    // so it is not called.
    return WriteChainRecord(w, keys, [](io::BinaryWriter& out, const std::string& key) {
        return g_host->SaveObjectData(out, key);
    });
}

// Reads a chain record and reloads its effects through the host; false when
// the record cannot be read (no effect kept) or an entry's key was refused (the
// others kept). Effects that cannot be reloaded are left out.
bool ReadChain(io::BinaryReader& r, std::vector<std::string>& keys) {
    const ChainRecordRead read = ReadChainRecord(
        r, keys,
        [](io::BinaryReader& in) -> std::optional<std::string> {
            if (!g_host) return std::nullopt;
            return g_host->LoadEffect(in);
        },
        [](const std::string& key) { return g_host && g_host->IsLoadedKey(key); });
    // Effects read before the framing broke may already have put keys in the list; dropping them
    // gives the caller an empty chain instead of a partial one.
    if (!read.Framed) keys.clear();
    return read.Framed && !read.KeysRefused;
}

bool IsKeyNumber(const std::string& key) {
    std::int32_t v = 0;
    const auto r = std::from_chars(key.data(), key.data() + key.size(), v);
    // The whole text must be consumed without overflow, so "12" passes while "12a", "-3" and
    // "2147483648" do not. The empty test comes first because front() needs a character.
    return !key.empty() && r.ec == std::errc() && r.ptr == key.data() + key.size() && key.front() != '-';
}

// Reads a table of `count` entries of `entryBytes` each; false when the file
// cannot hold it.
bool CanHoldTable(const io::BinaryReader& r, std::int32_t count, std::int64_t entryBytes) {
    // The count is widened before multiplying: 2147483647 entries of 8 bytes make 17179869176,
    // beyond 32 bits. Callers test this before sizing a vector from a count read from the file.
    return count >= 0 && r.CanRead(static_cast<std::int64_t>(count) * entryBytes);
}

}  // namespace

PluginHost* InstallPluginHost(PluginHost* host) {
    PluginHost* previous = g_host;
    g_host = host;
    return previous;
}

PluginHost* InstalledPluginHost() { return g_host; }


bool WriteChainRecord(io::BinaryWriter& FileNo, const std::vector<std::string>& Keys,
                      const std::function<bool(io::BinaryWriter&, const std::string&)>& SaveRecord) {
    FileNo.WriteInt32(static_cast<std::int32_t>(Keys.size()));
    // Remembers where each placeholder lies. For keys "7" and "12" in a record starting at
    // position 1, the placeholders lie at 8 and 16 and the first saved record starts at 20.
    std::vector<std::int64_t> positionFields;
    for (const std::string& key : Keys) {
        FileNo.WriteText16(key);
        positionFields.push_back(FileNo.Pos());
        FileNo.WriteInt32(0);
    }
    bool ok = true;
    std::vector<std::int64_t> recordPositions;
    for (const std::string& key : Keys) {
        recordPositions.push_back(FileNo.Pos());
        // SaveRecord stands before ok so that it still runs for the remaining keys after one has
        // failed.
        ok = SaveRecord(FileNo, key) && ok;
    }
    const std::int64_t end = FileNo.Pos();
    for (std::size_t i = 0; i < positionFields.size(); ++i) {
        FileNo.Seek(positionFields[i]);
        FileNo.WriteInt32(static_cast<std::int32_t>(recordPositions[i]));
    }
    // With keys present, the writer now stands just behind the table, where the next write would
    // overwrite the first saved record.
    FileNo.Seek(end);
    return ok;
}

ChainRecordRead ReadChainRecord(io::BinaryReader& FileNo, std::vector<std::string>& Keys,
                                const std::function<std::optional<std::string>(io::BinaryReader&)>& LoadRecord,
                                const std::function<bool(const std::string&)>& KeyTaken) {
    ChainRecordRead read;
    Keys.clear();
    const std::int32_t count = FileNo.ReadInt32();
    // Dividing the remaining bytes avoids a product and bounds the loop: with 20 bytes left at
    // most 3 entries are accepted. A count of 0 passes and gives a framed, empty chain.
    if (!FileNo.Ok() || count < 0 || count > FileNo.Remaining() / kMinChainEntryBytes) return read;
    read.Stored = count;
    std::vector<std::pair<std::string, std::int32_t>> entries;
    for (std::int32_t i = 0; i < read.Stored; ++i) {
        std::string key = FileNo.ReadText16();
        const std::int32_t pos = FileNo.ReadInt32();
        if (!FileNo.Ok()) return read;
        entries.emplace_back(std::move(key), pos);
    }
    read.Framed = true;
    std::set<std::string> seen;
    for (const auto& [key, pos] : entries) {
        if (!IsKeyNumber(key) || !seen.insert(key).second || (KeyTaken && KeyTaken(key))) {
            read.KeysRefused = true;
            continue;
        }
        if (!FileNo.Seek(pos)) continue;
        if (const auto loaded = LoadRecord(FileNo)) Keys.push_back(*loaded);
        // Keys gathered before the reader failed stay in Keys, so the caller has to look at Framed
        // before using them.
        if (FileNo.Failed()) {
            read.Framed = false;
            return read;
        }
    }
    return read;
}

bool SaveOutputFxChains(io::BinaryWriter& FileNo) {
    FileNo.WriteInt32(kOutputChains);
    const std::int64_t table = FileNo.Pos();
    // With the count at position 1 the table starts at 5 and the first chain at 133. If all 32
    // chains are empty, each is a 4-byte count and the writer ends at 261.
    for (std::int32_t i = 0; i < kOutputChains; ++i) FileNo.WriteInt32(0);
    std::vector<std::int32_t> offsets;
    std::set<std::int32_t> written;
    bool ok = true;
    for (std::int32_t i = 0; i < kOutputChains; ++i) {
        offsets.push_back(static_cast<std::int32_t>(FileNo.Pos()));
        std::vector<PluginHost::LoadedPlugin> effects;
        if (g_host) effects = g_host->ChainEffects(OutputChainKey(i));
        // The file keeps each effect once, with the lowest output holding it: a
        // chain shared whole with a lower output is written empty, one shared in
        // part with its own effects only.
        std::erase_if(effects, [&](const PluginHost::LoadedPlugin& e) { return written.count(e.VSTHandle) != 0; });
        // With handles 5 and 6 on output 0, the same on output 1, and 6 and 9 on output 2, the
        // chains written hold 5 and 6, nothing, and 9.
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
        // Only audio channels, marked by -1, get an entry. The IDs are gathered first since the
        // count stands before the table and the later loops must follow one order.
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
    // Leaving here for an empty list also covers a missing host, which is why the loop below can
    // use g_host without a test.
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
    // A zero or negative count is taken as no stored chains: the last loop then gives each of the
    // 32 outputs an empty chain.
    const std::int32_t count = stored > 0 ? stored : 0;
    if (!FileNo.Ok() || !CanHoldTable(FileNo, count, 4)) return false;
    std::vector<std::int32_t> offsets(static_cast<std::size_t>(count));
    for (std::int32_t& o : offsets) o = FileNo.ReadInt32();
    bool ok = true;
    std::vector<std::string> keys;
    for (std::int32_t i = 0; i < count; ++i) {
        keys.clear();
        // When Seek fails, ReadChain is not run and keys stays empty from the clear above. The
        // chain is added in either case, so output numbers keep matching table indexes.
        if (!FileNo.Seek(offsets[static_cast<std::size_t>(i)]) || !ReadChain(FileNo, keys)) ok = false;
        if (g_host) g_host->AddChain(OutputChainKey(i), keys, i);
    }
    // A file with 8 chains, for example, gets empty ones added for outputs 8 to 31.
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
    std::set<std::int32_t> ids;
    for (const auto& [id, offset] : entries) {
        // A second chain for one audio channel is skipped.
        if (!ids.insert(id).second) {
            ok = false;
            continue;
        }
        keys.clear();
        if (!FileNo.Seek(offset) || !ReadChain(FileNo, keys)) ok = false;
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
            // Worked out before it is joined to ok, so one instrument that fails does not stop the
            // others from being tried. Without a host it is false for each stored instrument.
            const bool loaded = g_host && FileNo.Seek(p) && g_host->LoadInstrument(FileNo);
            ok = ok && loaded;
        }
    }
    if (g_host) g_host->BuildLoadedVSTiMenu();
    return ok;
}

}  // namespace mvr
