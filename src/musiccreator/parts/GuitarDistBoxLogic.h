#pragma once
// The distorted-guitar part box's logic: the part's root, its riff picked from
// the riff files of the patterns folder's "GuitarDist" folder, and its octave,
// stored 0 or 1 and shown "1" or "2". Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "musiccreator/parts/PartBoxLogic.h"

namespace mvr {

class GuitarDistBoxLogic : public PartBoxLogic {
public:
    // Item codes, in hit-test order 1, 3, 2, 4.
    static constexpr std::int32_t kRootButton = 1;
    static constexpr std::int32_t kRiffSelector = 2;
    static constexpr std::int32_t kPlayButton = 3;
    static constexpr std::int32_t kOctaveSelector = 4;
    // The riff selector reaches to 8 pixels short of the box's right edge, as the
    // clean guitar's pattern selector does: riff names are words, which the
    // design's 54 pixels cut at the fonts that stand in for its own.
    static constexpr std::int32_t kRiffSelectorWidth = 73;

    GuitarDistBoxLogic();

    void UpdateView() override;

    const std::string& RootCaption() const { return rootCaption_; }
    const std::string& RiffField() const { return riffField_; }
    const std::string& OctaveField() const { return octaveField_; }

    // The riff menu over "GuitarDist\*.txt"; a choice is shown and reported
    // with "change event riff"; -1 changes nothing.
    static std::vector<std::string> RiffMenuCaptions();
    void ChooseRiff(std::int32_t Index, const std::vector<std::string>& Captions);
    // The octave menu "1", "2"; a choice (0 or 1) is stored, shown and
    // reported with "change event octave", also when already set.
    static std::vector<std::string> OctaveMenuCaptions();
    void ChooseOctave(std::int32_t Index);

private:
    std::string rootCaption_;
    std::string riffField_ = "--";
    std::string octaveField_;
};

}  // namespace mvr
