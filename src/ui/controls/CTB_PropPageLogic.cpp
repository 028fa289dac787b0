/*
 * Carries button data between a toolbar's slots and the texts of a page, and rewrites runs of
 * slots in one go. Everything goes through ToolBarSlots, by GetButtonData and AddButton, and
 * nothing is kept here between calls.
 */
#include "ui/controls/CTB_PropPageLogic.h"

#include "base/TextRoutines.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"

namespace mvr::controls::proppage {

// Halves go to the even neighbour: "2.5" gives 2 and "3.5" gives 4. Numbers too large for 32 bits
// stop at the limit.
std::int32_t FieldNumber(const std::string& text) { return ClampToLong(RoundHalfEven(LeadingNumber(text))); }

Fields ShowButton(const ToolBarSlots& toolbar, std::int32_t index) {
    Fields f;
    if (!toolbar.ButtonIsUsed(index)) {
        // An unused slot shows these texts, not the defaults of Fields.
        f = Fields{"Button", "0", "0", "22", "22", "0", false};
        return f;
    }
    std::int32_t x, y, w, h, special;
    std::string caption;
    toolbar.GetButtonData(index, x, y, w, h, caption, special);
    f.used = true;
    f.special = std::to_string(special);
    f.x = std::to_string(x);
    f.y = std::to_string(y);
    f.width = std::to_string(w);
    f.height = std::to_string(h);
    f.caption = caption;
    return f;
}

void ApplyPage(ToolBarSlots& toolbar, std::int32_t current, const Fields& f) {
    if (f.used) {
        toolbar.AddButton(current, FieldNumber(f.x), FieldNumber(f.y), FieldNumber(f.width), FieldNumber(f.height),
                          f.caption, FieldNumber(f.special));
    } else {
        toolbar.DeleteButton(current);
    }
}

void InsertButton(ToolBarSlots& toolbar, std::int32_t current) {
    // Runs downwards so that each slot is read before it is overwritten; upwards, slot `current`
    // would be copied into all the others. The old content of the last slot is lost.
    for (std::int32_t i = CoolToolBarModel::Const_Max_Buttons - 1; i >= current; --i) {
        std::int32_t x, y, w, h, special;
        std::string caption;
        toolbar.GetButtonData(i, x, y, w, h, caption, special);
        toolbar.AddButton(i + 1, x, y, w, h, caption, special);
    }
}

void AddX(ToolBarSlots& toolbar, std::int32_t current, std::int32_t dx) {
    for (std::int32_t i = current; i <= CoolToolBarModel::Const_Max_Buttons; ++i) {
        std::int32_t x, y, w, h, special;
        std::string caption;
        toolbar.GetButtonData(i, x, y, w, h, caption, special);
        toolbar.AddButton(i, x + dx, y, w, h, caption, special);
    }
}

std::optional<std::int32_t> AddXAmount(const std::optional<std::string>& answer) {
    // Text without a number is not a cancel: "abc" gives a dx of 0.
    if (!answer || answer->empty()) return std::nullopt;
    return FieldNumber(text::TrimBlanks(*answer));
}

}  // namespace mvr::controls::proppage
