#pragma once
// Makes a package of a SoundFont, as the fonts Quillon rebuilds are packed: the
// bytes before the "smpl" chunk's data, that data as a compressed audio file
// (16-bit mono at 44100 Hz), the bytes after it, the info file and, for a lossy
// file, a zero list clearing each sample's guard points.

#include <string>

namespace mvr::test {

struct FontSplit {
    std::string part1;
    std::string samples;  // the "smpl" chunk's data
    std::string part2;
    std::string guardPoints;  // the zero list of the 46 points after each sample's end
};

// Splits a SoundFont at its sample data; false when it has none.
bool SplitFont(const std::string& fontPath, FontSplit& split);

enum class SamplesFormat { Wav, Flac, Wma };

// Writes the package into `folder`; returns the info file's path ("" on failure).
std::string WritePackage(const FontSplit& split, const std::string& folder, SamplesFormat format);

}  // namespace mvr::test
