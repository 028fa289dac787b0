// The video tutorials' list files on arbitrary bytes: the input holds up to eight
// list files separated by NUL bytes. Whatever they hold, the list names only
// entries that exist, with a title, in strictly rising index order, and the
// selected item (if any) is the one of index 100.

#include <cstdint>
#include <string>

#include "program/VideoList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    mvr::VideoList list;
    std::size_t at = 0;
    for (int file = 0; file < 8 && at <= input.size(); ++file) {
        const std::size_t end = std::min(input.find('\0', at), input.size());
        const std::string text = input.substr(at, end - at);
        at = end + 1;
        if (text.empty()) continue;
        const auto n = static_cast<std::int32_t>(list.Entries.size());
        list.Entries.push_back(mvr::ReadVideoListEntry(text, n, "file" + std::to_string(file) + ".xml"));
    }
    mvr::FillVideoListItems(list);
    std::int64_t last = -1;
    for (std::size_t i = 0; i < list.Items.size(); ++i) {
        const mvr::VideoListItem& item = list.Items[i];
        if (item.EntryN < 1 || static_cast<std::size_t>(item.EntryN) >= list.Entries.size()) __builtin_trap();
        const mvr::VideoListEntry& e = list.Entries[static_cast<std::size_t>(item.EntryN)];
        if (e.Title.empty() || e.Title != item.Title) __builtin_trap();
        if (e.Index <= last || e.Index == mvr::kUnlistedVideoIndex) __builtin_trap();
        last = e.Index;
        if ((list.SelectedItem == static_cast<std::int32_t>(i)) != (e.Index == 100)) __builtin_trap();
    }
    if (list.SelectedItem >= static_cast<std::int32_t>(list.Items.size())) __builtin_trap();
    return 0;
}
