#pragma once
// What Lumetra's windows, its timeline and its player share: the script, the
// one timeline over the video, and the pages of the paged caption on screen.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/lumetra/ScriptModel.h"
#include "tools/lumetra/VideoPosWrapperClass.h"

namespace mvr::lumetra {

struct ViewerState {
    ScriptModel Script;
    // Replaced by the editor's New; the player reaches it here on every pass.
    std::unique_ptr<VideoPosWrapperClass> VideoPos;
    // The pages of the paged caption being shown, last page first, and the index
    // of the page the Next button shows next (-1: none left).
    std::vector<std::string> TextPages;
    std::int32_t TextPageIndex = -1;
};

}  // namespace mvr::lumetra
