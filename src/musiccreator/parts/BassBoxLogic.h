#pragma once
// The bass part box's logic: the part's root, its lead-in ("Pre") and Fill
// patterns picked from the pattern files of the patterns folder's "bass"
// folder, and the song key's root written into the block for the bass
// engine's note ladder. The note menu and the pattern menu's captions here
// serve the distorted-guitar box too. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "musiccreator/parts/PartBoxLogic.h"

namespace mvr {

// A pattern menu: "--" and then the pattern files' names (proper case, without
// their extension) as the folder lists them.
std::vector<std::string> PatternMenuCaptions(const std::vector<std::string>& Files);

class BassBoxLogic : public PartBoxLogic {
public:
    // Item codes, in hit-test order 1, 4, 2, 3.
    static constexpr std::int32_t kRootButton = 1;
    static constexpr std::int32_t kPreSelector = 2;
    static constexpr std::int32_t kFillSelector = 3;
    static constexpr std::int32_t kPlayButton = 4;

    BassBoxLogic();

    void UpdateView() override;
    // Stores the key and writes its relative-major root into the block's key
    // root, reported with an empty caption.
    void SetKey(std::int32_t Root, std::int32_t Mode) override;
    // Also the key root of the new key, so that a block that is not shown
    // after a key change follows the key.
    void KeyChanged(std::int32_t Root, std::int32_t Mode) override;

    const std::string& RootCaption() const { return rootCaption_; }
    const std::string& PreField() const { return preField_; }
    const std::string& FillField() const { return fillField_; }

    // The pattern menus over "bass\*.pre" and "bass\*.txt".
    static std::vector<std::string> PreMenuCaptions();
    static std::vector<std::string> FillMenuCaptions();
    // Item Index of a pattern menu whose captions were Captions: the name
    // (cut to 40 characters) with its flag set, reported with "change event
    // pre fill" / "change event fill" and shown; -1 changes nothing.
    void ChoosePre(std::int32_t Index, const std::vector<std::string>& Captions);
    void ChooseFill(std::int32_t Index, const std::vector<std::string>& Captions);

private:
    std::string rootCaption_;
    std::string preField_ = "--";
    std::string fillField_ = "--";
};

}  // namespace mvr
