/*
 * Keeps the bass part's root, pattern choices and key root in the block, and mirrors what the box
 * shows in caption strings. The menu choices write the block, report the change and then call
 * UpdateView, which reads the captions back from the block. UpdateView also fills in a new block
 * and clears a pending recompute mark.
 */
#include "musiccreator/parts/BassBoxLogic.h"

#include "input/StyleKeys.h"
#include "musiccreator/engine/MCCtrlBlock.h"

namespace mvr {

namespace {

constexpr std::size_t kInitMark = 86;  // -1 counts as initialised
const std::string kNoPattern = "--";

}  // namespace

// "--" takes index 0, so the first file is item 1.
std::vector<std::string> PatternMenuCaptions(const std::vector<std::string>& Files) {
    std::vector<std::string> captions{kNoPattern};
    captions.insert(captions.end(), Files.begin(), Files.end());
    return captions;
}

BassBoxLogic::BassBoxLogic()
    : PartBoxLogic({{kRootButton, 7, 4, 41, 17},
                    {kPlayButton, 4, 100, 25, 17},
                    {kPreSelector, 8, 38, 70, 17},
                    {kFillSelector, 8, 76, 70, 17}},
                   46) {}

void BassBoxLogic::UpdateView() {
    MCCtrlBlock b(block_.data());
    rootCaption_ = PartRootName(b.ChordNote());
    preField_ = b.PreSet() == -1 ? b.PreName() : kNoPattern;
    fillField_ = b.FillSet() == -1 ? b.FillName() : kNoPattern;
    // This runs before the Initialised test: a block with this mark is flagged as initialised, so
    // the defaults below do not overwrite its patterns.
    if (b.Int16(kInitMark) == -1) {
        b.SetInitialised(255);
        b.SetInt16(kInitMark, 0);
    }
    // A new block starts with the "1 hit" fill and no lead-in. The fill field was read before
    // these defaults, so it is set again here.
    if (b.Initialised() == 0) {
        b.SetInitialised(255);
        b.SetFillName("1 hit");
        b.SetFillSet(-1);
        b.SetPreSet(0);
        fillField_ = "1 hit";
        Report("");
    }
    if (b.Recompute() == 255) {
        b.SetRecompute(0);
        Report("");
    }
    EndUpdateView();
}

void BassBoxLogic::SetKey(std::int32_t Root, std::int32_t Mode) {
    PartBoxLogic::SetKey(Root, Mode);
    MCCtrlBlock(block_.data()).SetKeyRoot(static_cast<std::uint8_t>(SongKeyMajorRoot(Root, Mode)));
    Report("");
}

void BassBoxLogic::KeyChanged(std::int32_t Root, std::int32_t Mode) {
    // The key root follows the new key before the one report carries the move.
    MCCtrlBlock(block_.data()).SetKeyRoot(static_cast<std::uint8_t>(SongKeyMajorRoot(Root, Mode)));
    PartBoxLogic::KeyChanged(Root, Mode);
}

std::vector<std::string> BassBoxLogic::PreMenuCaptions() { return PatternMenuCaptions(BassPrePatternNames()); }
std::vector<std::string> BassBoxLogic::FillMenuCaptions() { return PatternMenuCaptions(BassFillPatternNames()); }

// Captions must be the list the menu was built from, since Index is looked up in it. Item 0 stores
// "--" as the name with the flag still -1, and the field then shows "--" from the name itself.
// UpdateView takes the name back from the block, so the field shows it as stored.
void BassBoxLogic::ChoosePre(std::int32_t Index, const std::vector<std::string>& Captions) {
    if (Index < 0 || Index >= static_cast<std::int32_t>(Captions.size())) return;
    MCCtrlBlock b(block_.data());
    b.SetPreSet(-1);
    b.SetPreName(Captions[static_cast<std::size_t>(Index)]);
    Report("change event pre fill");
    UpdateView();
}

void BassBoxLogic::ChooseFill(std::int32_t Index, const std::vector<std::string>& Captions) {
    if (Index < 0 || Index >= static_cast<std::int32_t>(Captions.size())) return;
    MCCtrlBlock b(block_.data());
    b.SetFillSet(-1);
    b.SetFillName(Captions[static_cast<std::size_t>(Index)]);
    Report("change event fill");
    UpdateView();
}

}  // namespace mvr
