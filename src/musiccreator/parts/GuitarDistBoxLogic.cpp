/*
 * Shows a part's root, riff and octave from its settings block and writes the menu choices back to
 * it. A choice changes the block first, then UpdateView rebuilds the captions from it, then the
 * change is reported under its undo caption. UpdateView can report on its own before that, when it
 * fills defaults or answers a recompute request.
 */
#include "musiccreator/parts/GuitarDistBoxLogic.h"

#include "input/StyleKeys.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/parts/BassBoxLogic.h"

namespace mvr {

namespace {

constexpr std::size_t kInitMark = 86;  // -1 counts as initialised

}  // namespace

GuitarDistBoxLogic::GuitarDistBoxLogic()
    : PartBoxLogic({{kRootButton, 7, 4, 41, 17},
                    {kPlayButton, 4, 96, 25, 17},
                    {kRiffSelector, 16, 40, kRiffSelectorWidth, 17},
                    {kOctaveSelector, 16, 76, 54, 17}},
                   46) {}

void GuitarDistBoxLogic::UpdateView() {
    MCCtrlBlock b(block_.data());
    rootCaption_ = PartRootName(b.ChordNote());
    octaveField_ = std::to_string(b.Octave() + 1);
    riffField_ = b.RiffSet() == -1 ? b.RiffName() : "--";
    // Has to come before the Initialised test: a block with -1 here becomes initialised and so
    // keeps its riff and octave instead of getting the defaults below.
    if (b.Int16(kInitMark) == -1) {
        b.SetInitialised(255);
        b.SetInt16(kInitMark, 0);
    }
    if (b.Initialised() == 0) {
        b.SetInitialised(255);
        riffField_ = "1";
        octaveField_ = "1";
        b.SetRiffSet(-1);
        b.SetRiffName("1");
        b.SetOctave(0);
        Report("");
    }
    if (b.Recompute() == 255) {
        b.SetRecompute(0);
        Report("");
    }
    EndUpdateView();
}

std::vector<std::string> GuitarDistBoxLogic::RiffMenuCaptions() { return PatternMenuCaptions(RiffPatternNames()); }

void GuitarDistBoxLogic::ChooseRiff(std::int32_t Index, const std::vector<std::string>& Captions) {
    // Index counts into the list the menu showed, so Captions must be that same list.
    if (Index < 0 || Index >= static_cast<std::int32_t>(Captions.size())) return;
    MCCtrlBlock b(block_.data());
    b.SetRiffSet(-1);
    b.SetRiffName(Captions[static_cast<std::size_t>(Index)]);
    UpdateView();
    Report("change event riff");
}

std::vector<std::string> GuitarDistBoxLogic::OctaveMenuCaptions() { return {"1", "2"}; }

void GuitarDistBoxLogic::ChooseOctave(std::int32_t Index) {
    if (Index < 0 || Index > 1) return;
    MCCtrlBlock(block_.data()).SetOctave(static_cast<std::uint8_t>(Index));
    UpdateView();
    Report("change event octave");
}

}  // namespace mvr
