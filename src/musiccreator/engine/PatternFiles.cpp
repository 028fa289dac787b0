#include "musiccreator/engine/PatternFiles.h"

#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/AppPaths_Class.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"

namespace mvr {
namespace {

// What a cache scope read stays in memory after it, together with the stamps of
// the files it read and of their folders (a file added, removed or renamed
// changes its folder's stamp). The next scope keeps it only when no stamp has
// changed, so a pattern edited between two renders is read again.
struct Cache {
    int depth = 0;
    int diskReads = 0;
    std::map<std::string, std::optional<std::string>> files;  // by the path asked for
    struct ValueKey {
        std::string key;
        std::type_index type;
        bool operator==(const ValueKey&) const = default;
    };
    struct ValueHash {
        std::size_t operator()(const ValueKey& k) const { return std::hash<std::string>()(k.key) ^ k.type.hash_code(); }
    };
    std::unordered_map<ValueKey, std::shared_ptr<const void>, ValueHash> values;
    std::map<std::string, fs::PathStamp> stamps;  // by path

    void Clear() {
        files.clear();
        values.clear();
        stamps.clear();
    }
    bool Unchanged() const {
        for (const auto& [path, stamp] : stamps)
            if (!(fs::StampOf(path) == stamp)) return false;
        return true;
    }
    void Stamp(const std::string& path) {
        if (depth > 0 && stamps.find(path) == stamps.end()) stamps.emplace(path, fs::StampOf(path));
    }
};
Cache gCache;

// The damaged files' notes: every text noted in the run, and those not yet shown.
std::set<std::string> gNoted;
std::vector<std::string> gNotices;

std::optional<std::string> PatternPath(std::string_view Folder, std::string_view Name, std::string_view Ext) {
    std::string patterns;
    try {
        patterns = AppPaths().GetPath("patterns");
    } catch (const PathLookupError&) {
        return std::nullopt;  // the lookup has said so
    }
    if (Name.empty()) return std::nullopt;
    std::string file(Name);
    file += Ext;
    return fs::Join(fs::Join(patterns, Folder), file);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::optional<std::string> ReadFromDisk(const std::string& path) {
    gCache.Stamp(FolderOf(path));
    const std::optional<std::string> found = fs::FindNoCase(path);
    if (!found || !fs::IsFile(*found)) return std::nullopt;
    gCache.Stamp(*found);
    std::string bytes;
    if (!fs::ReadWholeFile(*found, bytes)) return std::nullopt;
    ++gCache.diskReads;
    return bytes;
}

}  // namespace

std::optional<std::string> FindPatternFile(std::string_view Folder, std::string_view Name, std::string_view Ext) {
    const std::optional<std::string> path = PatternPath(Folder, Name, Ext);
    if (!path) return std::nullopt;
    std::optional<std::string> found = fs::FindNoCase(*path);
    if (!found || !fs::IsFile(*found)) return std::nullopt;
    return found;
}

std::optional<std::string> ReadPatternFile(std::string_view Folder, std::string_view Name, std::string_view Ext) {
    const std::optional<std::string> path = PatternPath(Folder, Name, Ext);
    if (!path) return std::nullopt;
    if (gCache.depth == 0) return ReadFromDisk(*path);
    const auto it = gCache.files.find(*path);
    if (it != gCache.files.end()) return it->second;
    std::optional<std::string> bytes = ReadFromDisk(*path);
    return gCache.files.emplace(*path, std::move(bytes)).first->second;
}

void NoteDamagedPattern(const std::string& Text) {
    if (gNoted.insert(Text).second) gNotices.push_back(Text);
}

std::vector<std::string> TakeDamagedPatternNotices() { return std::exchange(gNotices, {}); }

void ResetDamagedPatternNotices() {
    gNoted.clear();
    gNotices.clear();
}

namespace detail {
std::shared_ptr<const void> FindCached(const std::string& Key, std::type_index Type) {
    if (gCache.depth == 0) return nullptr;
    const auto it = gCache.values.find(Cache::ValueKey{Key, Type});
    return it == gCache.values.end() ? nullptr : it->second;
}

void KeepCached(const std::string& Key, std::type_index Type, std::shared_ptr<const void> Value) {
    if (gCache.depth > 0) gCache.values.emplace(Cache::ValueKey{Key, Type}, std::move(Value));
}
}  // namespace detail

PatternFileCache::PatternFileCache() {
    if (gCache.depth++ > 0) return;
    gCache.diskReads = 0;
    if (!gCache.Unchanged()) gCache.Clear();
}

PatternFileCache::~PatternFileCache() { --gCache.depth; }

int PatternFileCache::DiskReads() const { return gCache.diskReads; }

}  // namespace mvr
