/*
 * Fills the two shared patch lists with General MIDI programs, searches them by program and bank,
 * and packs a patch choice into one 32-bit value. The searches scan from the front, so the first
 * of several equal entries wins. They rely on the mark that filling leaves on free entries,
 * program -1, to pass over them when a real program number is asked for. Packing and unpacking
 * touch no list, so a packed index is only meaningful while the lists keep their order.
 */
#include "output/GMPatchNames.h"

#include <cstddef>
#include <vector>

#include "model/PatchLists.h"

namespace mvr {

const std::array<const char*, 128> GMPatchNames = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky -tonk Piano",
    "Rhodes Piano", "Chorus Piano", "Harpsi -chord", "Clavinet", "Celesta", "Glocken -spiel", "Music Box",
    "Vibra -phone", "Marimba", "Xylo -phone", "Tubular Bells", "Dulcimer", "Hammond Organ", "Percuss. Organ",
    "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)",
    "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar",
    "Guitar Harmonics", "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello", "Contra Bass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1",
    "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs", "Voice Oohs", "Synth Voice",
    "Orchestra Hit", "Trumpet", "Trombone ", "Tuba", "Muted Trumpet", "French Horn ", "Brass Section",
    "Synth Brass 1", "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe",
    "English Horn", "Bassoon", "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Bottle Blow",
    "Shaku", "Whistle", "Ocarina", "Lead 1 (square)", "Lead 2 (saw tooth)", "Lead 3 (calliope lead)",
    "Lead 4 (chiff lead)", "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (poly synth)", "Pad 4 (choir)", "Pad 5 (bowed)",
    "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)", "FX 1 (rain)", "FX 2 (sound track)",
    "FX 3 (crystal)", "FX 4 (atmo - sphere)", "FX 5 (bright)", "FX 6 (goblins)", "FX 7 (echoes)",
    "FX 8 (sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Wood block", "Taiko Drum", "Melodic Tom ", "Synth Drum ",
    "Reverse Cymbal", "Guitar Fret Noise ", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring",
    "Helicopter", "Applause", "Gunshot"
};

namespace {

// A miss returns 0, so the caller gets an index it can use as a default but cannot tell a miss
// from a match at entry 0. Asking for program -1 could match a free entry, since those still carry
// a bank.
std::int32_t FindEntry(const std::vector<PatchEntry>& list, std::int32_t Program, std::int32_t Bank) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Program == Program && list[i].Bank == Bank) return static_cast<std::int32_t>(i);
    return 0;
}

}  // namespace

void Init_PatchNames() {
    // Lists are only ever grown, so longer ones keep their extra entries and the loops below run
    // to the actual size. Growing may move the entries, so references taken earlier do not survive
    // this call.
    if (MelodicPatchList.size() < kMelodicPatchEntries) MelodicPatchList.resize(kMelodicPatchEntries);
    if (DrumPatchList.size() < kDrumPatchEntries) DrumPatchList.resize(kDrumPatchEntries);
    for (std::size_t i = 0; i < MelodicPatchList.size(); ++i) {
        PatchEntry& e = MelodicPatchList[i];
        if (i < GMPatchNames.size()) {
            e.Name = GMPatchNames[i];
            e.Program = static_cast<std::int16_t>(i);
            e.Bank = 0;
        } else {
            // Only the program is cleared. The old bank and font remain, so a free entry must be
            // recognised by its program alone.
            e.Program = -1;
        }
    }
    DrumPatchList[0].Name = "Standard";
    DrumPatchList[0].Program = 0;
    DrumPatchList[0].Bank = 0;
    for (std::size_t i = 1; i < DrumPatchList.size(); ++i) DrumPatchList[i].Program = -1;
}

std::int32_t FindMelodicPatch(std::int32_t Program, std::int32_t Bank) {
    return FindEntry(MelodicPatchList, Program, Bank);
}

std::int32_t FindDrumKit(std::int32_t Program, std::int32_t Bank) { return FindEntry(DrumPatchList, Program, Bank); }

std::int32_t FindPatchIndex(std::int32_t IsDrums, std::int32_t Program, std::int32_t Bank) {
    return IsDrums != 0 ? FindDrumKit(Program, Bank) : FindMelodicPatch(Program, Bank);
}

// Scans the list itself instead of going through FindPatchIndex, whose 0 for a miss would yield
// the font of entry 0 rather than no font.
std::int32_t FindPatchFont(std::int32_t IsDrums, std::int32_t Program, std::int32_t Bank) {
    const std::vector<PatchEntry>& list = IsDrums != 0 ? DrumPatchList : MelodicPatchList;
    for (const PatchEntry& e : list)
        if (e.Program == Program && e.Bank == Bank) return static_cast<std::int32_t>(e.Font);
    return 0;
}

// Index 2, program 5, bank 1 gives 0x00020105, which is 131333. The masks keep a negative or
// oversized part from spilling into its neighbours: index -1 is stored as 0xFFFF, and program -1
// as 255. The shifts are done unsigned so that the top bit can be set freely.
std::int32_t PackPatchRef(std::int32_t PatchIndex, std::int32_t Program, std::int32_t Bank) {
    const std::uint32_t ref = (static_cast<std::uint32_t>(PatchIndex & 0xFFFF) << 16) |
                              (static_cast<std::uint32_t>(Bank & 0xFF) << 8) |
                              static_cast<std::uint32_t>(Program & 0xFF);
    return static_cast<std::int32_t>(ref);
}

void UnpackPatchRef(std::int32_t Ref, std::int32_t& PatchIndex, std::int32_t& Program, std::int32_t& Bank) {
    const auto bits = static_cast<std::uint32_t>(Ref);
    // Narrowing to 16 bits before widening restores the sign, so 0xFFFF comes back as -1. Indexes
    // above 32767 do not survive the round trip: 40000 returns as -25536. Program and bank are
    // never sign-extended.
    PatchIndex = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits >> 16));
    Bank = static_cast<std::int32_t>((bits >> 8) & 0xFF);
    Program = static_cast<std::int32_t>(bits & 0xFF);
}

}  // namespace mvr
