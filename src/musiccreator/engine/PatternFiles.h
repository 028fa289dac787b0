#pragma once
// The accompaniment pattern files under the patterns folder: "Drums" (drum
// patterns, no extension), "GuitarDist" (riffs, ".txt"), "bass" (fills ".txt",
// lead-ins ".pre"). Names are found without regard to case. While a
// PatternFileCache lives (a playback preparation or a render), each file is read
// from disk once.

#include <optional>
#include <string>
#include <string_view>

namespace mvr {

inline constexpr const char* kDrumPatternFolder = "Drums";
inline constexpr const char* kRiffFolder = "GuitarDist";
inline constexpr const char* kBassFolder = "bass";

// The path of pattern `Name` + `Ext` in `Folder` of the patterns folder as it is
// on disk; nothing when no such file exists (or there is no patterns folder).
std::optional<std::string> FindPatternFile(std::string_view Folder, std::string_view Name, std::string_view Ext);
// Its bytes; nothing when it is missing or cannot be read.
std::optional<std::string> ReadPatternFile(std::string_view Folder, std::string_view Name, std::string_view Ext);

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
