#pragma once
// What the pick-from-list dialog decides, without its window: the entry its
// type-ahead text selects, and what "Ok", Enter and a double click choose.

#include <cstdint>
#include <string>
#include <vector>

namespace mvr {

// The chosen index for a new name, and for a cancelled dialog.
inline constexpr std::int32_t kListPickNew = -1;
inline constexpr std::int32_t kListPickCancelled = -1000;

class ListPickerLogic {
public:
    std::vector<std::string> Items;
    bool AllowNew = false;

    // The entry typing selects: the first, from the top, whose lower-case text
    // holds every word of the lower-case, trimmed text (in any order); -1 for an
    // empty text or when none does.
    std::int32_t TypeAhead(const std::string& Text) const;
    // The first entry whose text equals the trimmed text without regard to case; -1.
    std::int32_t ExactMatch(const std::string& Text) const;

    // What a choice does: Chosen, or Stay (nothing chosen; with Warn the
    // dialog's warning is shown).
    struct Choice {
        bool Chosen = false;
        std::int32_t Index = kListPickCancelled;
        bool Warn = false;
    };
    // "Ok" or Enter in the list, with the list's selection (-1 none).
    Choice Ok(const std::string& Text, std::int32_t Selected) const;
    // Enter in the type-ahead box.
    Choice EnterInText(const std::string& Text, std::int32_t Selected) const;
};

}  // namespace mvr
