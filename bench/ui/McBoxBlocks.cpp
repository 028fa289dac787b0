/*
 * Makes the benchmark's input and runs it through the part logic without a window.
 * UsePatternFolder comes first: it writes drum pattern files and points the program's paths at
 * them, so that the drum blocks of MakePartBlock can name patterns that exist. Each block depends
 * only on its kind and index, which makes runs repeatable. PlainPartLogic then loads a block into
 * the logic of its kind, updates it and copies the result back.
 */
#include "McBoxBlocks.h"

#include <cstdio>
#include <filesystem>

#include "base/AppPaths_Class.h"

#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/parts/BassBoxLogic.h"
#include "musiccreator/parts/CleanGuitarBoxLogic.h"
#include "musiccreator/parts/CleanGuitarVoicing.h"
#include "musiccreator/parts/DrumsBoxLogic.h"
#include "musiccreator/parts/GuitarDistBoxLogic.h"
#include "musiccreator/parts/PianoBoxLogic.h"

namespace mvr::bench {

namespace {
// Used both as file names and as the pattern names put in drum blocks, so the two stay in step.
const std::array<const char*, 5> kDrumFiles = {"rock beat", "Shuffle", "bossa nova", "Four On The Floor", "ballad"};
}  // namespace

// Stops at the first file that fails, leaving the earlier ones; a folder that cannot be created
// throws instead of returning false.
bool WriteDrumPatterns(const std::string& Folder) {
    std::filesystem::create_directories(Folder + "/Drums");
    for (std::size_t f = 0; f < kDrumFiles.size(); ++f) {
        DrumPattern p;
        p.RowNotes = {36, 38, 42, 46, 49, 51};
        p.PatternLength = 1920;
        for (std::size_t g = 0; g < p.OptionalTitles.size(); ++g)
            if ((f + g) % 2 == 0) p.OptionalTitles[g] = "Group " + std::to_string(g + 1) + " hits";
        // 32 hits 60 apart fill the length of 1920 exactly, the last at 1860. Rows count from 1,
        // one for each of the six RowNotes.
        for (int i = 0; i < 32; ++i) {
            DrumHit h;
            h.Time = i * 60;
            h.Row = static_cast<std::uint8_t>(1 + i % 6);
            // Every fourth hit belongs to an optional group from 1 to 5, the rest to 0; in file 1,
            // hit 16 gets 1 + (4 + 1) % 5 = 1.
            h.OptionalGroup = static_cast<std::uint8_t>(i % 4 == 0 ? 1 + (i / 4 + f) % 5 : 0);
            p.Hits.push_back(h);
        }
        if (!WriteDrumPatternFile(Folder + "/Drums/" + kDrumFiles[f], p)) return false;
    }
    return true;
}

bool UsePatternFolder(const std::string& Folder) {
    // Goes first because it also creates Folder, which the paths file below needs.
    if (!WriteDrumPatterns(Folder + "/patterns")) return false;
    AppPaths().Clear();
    const std::string paths = Folder + "/paths.cfg";
    FILE* f = std::fopen(paths.c_str(), "w");
    if (f == nullptr) return false;
    std::fprintf(f, "temp = %s\npatterns = %s/patterns\n", Folder.c_str(), Folder.c_str());
    std::fclose(f);
    return AppPaths().LoadPaths(paths, true);
}

int BlockChordNote(const PartBlock& Block) { return ConstMCCtrlBlock(Block.data()).ChordNote(); }

int BlockChordType(const PartBlock& Block) { return ConstMCCtrlBlock(Block.data()).ChordType(); }

void AskForRecompute(PartBlock& Block) { MCCtrlBlock(Block.data()).SetRecompute(255); }

// The differing moduli mix the settings, so neighbouring indexes differ in several at once. A kind
// outside 0 to 4 gets the common fields only.
PartBlock MakePartBlock(int Kind, int I) {
    PartBlock raw{};
    // A view on raw's bytes: what the setters write is what gets returned.
    MCCtrlBlock b(raw.data());
    b.SetChordNote(static_cast<std::uint8_t>((I * 5) % 12));
    b.SetChordType(static_cast<std::uint8_t>((I * 7) % 21));
    b.SetInitialised(I % 25 == 0 ? 0 : 255);  // now and then a new event
    b.SetRecompute(255);
    switch (Kind) {
        case 0:  // drums: mostly a pattern of the folder, some with none, one missing
            if (I % 6 != 5) {
                b.SetPatternSet(-1);
                // No file is written under the name "gone"; index 7 asks for it, while index 8
                // gets entry 3, "Four On The Floor".
                b.SetPatternName(I % 50 == 7 ? std::string("gone") : std::string(kDrumFiles[I % kDrumFiles.size()]));
                for (int g = 1; g <= 5; ++g) b.SetOptionalValue(g, ((I + g) % 3 == 0) ? -1 : 0);
            }
            break;
        case 1: {  // clean guitar: picking patterns, finger-pick, speeds, repeat
            static const std::array<const char*, 6> patterns = {"1 2 3 4", "1 3 2 4", "6 5 4 3 2 1", "1 2 3 4 5 6",
                                                                "--", "2 3 1 4 3 2"};
            b.SetSpeedExp(static_cast<std::uint8_t>(I % 5));
            b.SetPickPattern(patterns[I % patterns.size()]);
            b.SetPickPatternBase(patterns[I % patterns.size()]);
            b.SetByte(cleanguitar::kRepeat, static_cast<std::uint8_t>(I % 2));
            if (I % 7 == 3) {
                b.SetInt16(cleanguitar::kFingerpick, -1);
                b.SetInt16(cleanguitar::kFingerpickNumber, static_cast<std::int16_t>(1 + I % 4));
            }
            break;
        }
        case 2:  // distorted guitar: riffs and octaves
            // Replaces the varied chord type set above, as the bass case does too.
            b.SetChordType(0);
            b.SetRiffSet(I % 9 == 4 ? 0 : -1);
            b.SetRiffName(std::to_string(1 + I % 5));
            b.SetOctave(static_cast<std::uint8_t>(I % 2));
            break;
        case 3:  // bass: fills and pre patterns
            b.SetChordType(0);
            b.SetFillSet(-1);
            b.SetFillName(I % 3 == 0 ? "1 hit" : "walk " + std::to_string(I % 4));
            b.SetPreSet(I % 2 == 0 ? -1 : 0);
            b.SetPreName("pre " + std::to_string(I % 3));
            b.SetKeyRoot(static_cast<std::uint8_t>(I % 12));
            break;
        case 4:  // piano: chords over the six octaves
            b.SetByte(mcblock::kChord + 21, static_cast<std::uint8_t>(1 + I % 6));
            break;
        default: break;
    }
    return raw;
}

namespace {

// The numbering must match the cases of MakePartBlock, or a block would be read by another kind's
// logic.
std::unique_ptr<PartBoxLogic> MakeLogic(int Kind) {
    switch (Kind) {
        case 0: return std::make_unique<DrumsBoxLogic>();
        case 1: return std::make_unique<CleanGuitarBoxLogic>();
        case 2: return std::make_unique<GuitarDistBoxLogic>();
        case 3: return std::make_unique<BassBoxLogic>();
        default: return std::make_unique<PianoBoxLogic>();
    }
}

}  // namespace

PlainPartLogic::PlainPartLogic() {
    for (int k = 0; k < kPartKinds; ++k) logic_[static_cast<std::size_t>(k)] = MakeLogic(k);
}

PlainPartLogic::~PlainPartLogic() = default;

// Kind is not checked and must be 0 to 4. The logic object is kept between calls, so each pass
// reuses it.
void PlainPartLogic::Pass(int Kind, PartBlock& Block) {
    PartBoxLogic& logic = *logic_[static_cast<std::size_t>(Kind)];
    logic.LoadData(Block);
    logic.UpdateView();
    Block = logic.Block();
}

}  // namespace mvr::bench
