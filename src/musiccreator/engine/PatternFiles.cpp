#include "musiccreator/engine/PatternFiles.h"

#include <map>

#include "base/AppPaths_Class.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"

namespace mvr {
namespace {

struct Cache {
    int depth = 0;
    int diskReads = 0;
    std::map<std::string, std::optional<std::string>> files;  // by the path asked for
};
Cache gCache;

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

std::optional<std::string> ReadFromDisk(const std::string& path) {
    const std::optional<std::string> found = fs::FindNoCase(path);
    if (!found || !fs::IsFile(*found)) return std::nullopt;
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
    return gCache.files.emplace(*path, ReadFromDisk(*path)).first->second;
}

PatternFileCache::PatternFileCache() {
    if (gCache.depth++ == 0) gCache.diskReads = 0;
}

PatternFileCache::~PatternFileCache() {
    if (--gCache.depth == 0) gCache.files.clear();
}

int PatternFileCache::DiskReads() const { return gCache.diskReads; }

}  // namespace mvr
