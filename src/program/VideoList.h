#pragma once
// The video tutorials of the main window's left pane: one small XML file per
// tutorial in the "videos" folder beside the program, listed by their index.

#include <cstdint>
#include <string>
#include <vector>

namespace mvr {

struct VideoListEntry {
    std::string Name;         // the list file's name up to its first dot: the tutorial script's name
    std::string Title;
    std::string Description;
    std::int32_t Index = 0;   // the sort key
    std::string Category;     // read and kept, not shown
};

// An item of the drop-down list: its title and the number of its entry.
struct VideoListItem {
    std::string Title;
    std::int32_t EntryN = 0;
};

struct VideoList {
    std::vector<VideoListEntry> Entries{VideoListEntry{}};  // 1..n in reading order; entry 0 unused
    std::vector<VideoListItem> Items;                        // ascending index, each index once
    std::int32_t SelectedItem = -1;                          // the item of index 100; -1: none
};

// The index an entry has when it can never be listed (an index beyond 32 bits).
inline constexpr std::int32_t kUnlistedVideoIndex = 2147483647;

// One list file's text read as entry number N (1-based) of file FileName. A
// missing element gives an empty text, a missing index gives N.
VideoListEntry ReadVideoListEntry(const std::string& Text, std::int32_t N, const std::string& FileName);

// The items of the list: repeatedly the entry of the smallest index above the
// last one taken (the first read wins a tie), listed when its title is not empty.
void FillVideoListItems(VideoList& List);

// Reads every "*.xml" file of Folder (any case; in the folder's sorted order);
// empty files are skipped, a missing folder gives an empty list.
VideoList LoadVideoList(const std::string& Folder);

}  // namespace mvr
