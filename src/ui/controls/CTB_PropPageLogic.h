#pragma once
// What the toolbar's button page does with the slots, without its window: fill the
// page from a slot, apply the page to a slot, shift the following slots up by one,
// and move the following buttons sideways.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/controls/CoolToolBarModel.h"

namespace mvr::controls::proppage {

// The texts of the page's fields.
struct Fields {
    std::string caption = "Button";  // Text1
    std::string x = "10";            // Text3
    std::string y = "2";             // Text4
    std::string width = "20";        // Text5
    std::string height = "20";       // Text6
    std::string special = "0";       // Text7
    bool used = false;               // Check1 "Enabled"
    bool operator==(const Fields&) const = default;
};

// The number at the start of a field's text, to the nearest whole number; 0 when none.
std::int32_t FieldNumber(const std::string& text);

Fields ShowButton(const ToolBarSlots& toolbar, std::int32_t index);
// AddButton from the fields when the box is ticked, else DeleteButton.
void ApplyPage(ToolBarSlots& toolbar, std::int32_t current, const Fields& fields);
// Slots Const_Max_Buttons - 1 down to `current` are copied one slot up, each becoming used.
void InsertButton(ToolBarSlots& toolbar, std::int32_t current);
// Slots `current` to Const_Max_Buttons move dx pixels sideways, each becoming used.
void AddX(ToolBarSlots& toolbar, std::int32_t current, std::int32_t dx);
// The dx of an "Add x" answer: nothing for an empty answer or a cancel.
std::optional<std::int32_t> AddXAmount(const std::optional<std::string>& answer);

}  // namespace mvr::controls::proppage
