#pragma once
// Flags of the file dialogs beyond the ones every caller passes.

#include <cstdint>

namespace mvr::ui {

// An open dialog that hands back a chosen symbolic link itself rather than the
// file it names (the tutorial player's).
inline constexpr std::int32_t kReturnLinksFlag = 0x100000;

}  // namespace mvr::ui
