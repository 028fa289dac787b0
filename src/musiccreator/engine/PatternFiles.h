#pragma once
// The accompaniment pattern files under the patterns folder: "Drums" (drum
// patterns, no extension), "GuitarDist" (riffs, ".txt"), "bass" (fills ".txt",
// lead-ins ".pre"). Names are found without regard to case. While a
// PatternFileCache lives (a playback preparation or a render), each file is read
// from disk once; what it read is kept for the next one, which reads again only
// what changed on disk since (a file or its folder).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace mvr {

inline constexpr const char* kDrumPatternFolder = "Drums";
inline constexpr const char* kRiffFolder = "GuitarDist";
inline constexpr const char* kBassFolder = "bass";

// The path of pattern `Name` + `Ext` in `Folder` of the patterns folder as it is
// on disk; nothing when no such file exists (or there is no patterns folder).
std::optional<std::string> FindPatternFile(std::string_view Folder, std::string_view Name, std::string_view Ext);
// Its bytes; nothing when it is missing or cannot be read.
std::optional<std::string> ReadPatternFile(std::string_view Folder, std::string_view Name, std::string_view Ext);

namespace detail {
// Nothing when no cache lives or nothing is kept for Key and Type.
std::shared_ptr<const void> FindCached(const std::string& Key, std::type_index Type);
// Keeps Value for Key and Type while a cache lives.
void KeepCached(const std::string& Key, std::type_index Type, std::shared_ptr<const void> Value);
}  // namespace detail

// What Make() gives for a pattern read as Key (the files' folders and names):
// while a PatternFileCache lives, made once per Key and type, else every time.
template <class T, class Make>
std::shared_ptr<const T> CachedPattern(const std::string& Key, Make&& make) {
    const std::type_index type(typeid(T));
    if (std::shared_ptr<const void> kept = detail::FindCached(Key, type)) return std::static_pointer_cast<const T>(kept);
    std::shared_ptr<const T> made = std::make_shared<const T>(make());
    detail::KeepCached(Key, type, made);
    return made;
}

// A pattern file a player found damaged is told to the user once: the players
// note it as they load it (during a run too), and the windows show the notes
// when the program is idle. A text already noted in this run is not noted
// again. Main thread only.
void NoteDamagedPattern(const std::string& Text);
// The texts noted and not yet taken, in order.
std::vector<std::string> TakeDamagedPatternNotices();
// Forgets what was noted (for tests).
void ResetDamagedPatternNotices();

// Main thread only; caches nest (the outermost one holds the files).
class PatternFileCache {
public:
    PatternFileCache();
    ~PatternFileCache();
    PatternFileCache(const PatternFileCache&) = delete;
    PatternFileCache& operator=(const PatternFileCache&) = delete;
    // Files read from disk while it lived (for the tests).
    int DiskReads() const;
};

}  // namespace mvr
