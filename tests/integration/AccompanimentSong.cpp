/*
 * Builds the accompaniment song straight into the global model and measures what is heard of it.
 * BuildSong fills the channel table, the song's channels, its bars and one event per lane and bar,
 * taking patches from the lists that the loaded font has filled. The font's notes die away
 * quickly, which lets Onsets tell one attack from the next by the quiet between them, and
 * CompareOnsets matches those with the expected times.
 */
#include "AccompanimentSong.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/audio/SoundFontBuilder.h"

namespace mvr::test::accsong {

namespace {

// The index of the font's preset in a patch list (the drum list counts kits from bank 0).
std::int16_t PatchIndexOf(const std::vector<PatchEntry>& list) {
    // Entries whose Font is 0 are passed over, even at bank 0 and program 0. The -1 for no match
    // makes BuildSong's assertion on the patch fail.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Program == 0 && list[i].Bank == 0 && list[i].Font != 0) return static_cast<std::int16_t>(i);
    return -1;
}

}  // namespace

std::string DecayingFont() {
    SfSample sine;
    sine.data = SineCycles(100, 40);
    // Times are in timecents, 1200 * log2(seconds): -5573 gives 2^(-4.644) = 0.04 s. Sustain is an
    // attenuation in centibels, so 1440 is 144 dB down.
    const std::vector<std::pair<std::uint16_t, std::int16_t>> ping = {
        {36, -5573},  // decay: 40 ms
        {37, 1440},   // sustain: silent
        {38, -7973},  // release: 10 ms
    };
    return BuildSoundFont("ping", {sine},
                          {SfPreset{"Ping", 0, 0, {SfZone{0, 0, 127, ping}}},
                           SfPreset{"Ping kit", 128, 0, {SfZone{0, 0, 127, ping}}}});
}

// Load the font first, or no patch is found and the assertion returns with the song half built.
void BuildSong(const char* drumPattern) {
    for (const Lane& l : kLanes) {
        ASSERT_EQ(AddChannel(l.ChannelID, false, l.Slot, true, l.Name), l.Slot);
        ChannelRecord& r = ChannelTable[static_cast<std::size_t>(l.Slot)];
        r.OutputIndex = l.Output;
        r.Intensity = 100;
        r.Style = l.Style;
        r.IsMCChannel = -1;
        r.Patch = PatchIndexOf(l.Output == 9 ? DrumPatchList : MelodicPatchList);
        ASSERT_GE(r.Patch, 0);
    }
    MusicCreatorSong& song = MCSong;
    for (std::size_t k = 0; k < std::size(kLanes); ++k) {
        MCChannelData& c = song.Channels[k];
        c.DisplayOrder = static_cast<std::uint8_t>(k);
        c.TrackID = kLanes[k].TrackID;
        c.ChannelID = kLanes[k].ChannelID;
        // The name is padded with spaces and gets no terminating zero; at most 20 characters are
        // copied.
        c.StyleName.fill(' ');
        std::memcpy(c.StyleName.data(), kLanes[k].Name, std::min<std::size_t>(20, std::strlen(kLanes[k].Name)));
        c.InstanceN = 1;
        c.Style = kLanes[k].Style;
        c.Used = -1;
    }
    // Runs on across the bars, so lane k of a bar is event 4 * bar + k: the bass of bar 4 is event
    // 17, and 32 events are filled in all.
    std::size_t e = 0;
    for (std::int32_t bar = 0; bar < kBars; ++bar) {
        const BarChord& chord = ChordOfBar(bar);
        song.Bars[static_cast<std::size_t>(bar)] = BarsData{chord.Root, chord.Type, -1, 0, 0};
        for (const Lane& l : kLanes) {
            MCData& d = song.Events[e++];
            d.Used = -1;
            d.StartTime = 4.0f * static_cast<float>(bar);
            d.Length = 4.0f;
            d.TrackID = l.TrackID;
            d.ID = song.IDCounter++;
            MCCtrlBlock b(d.CtrlData);
            b.SetChordNote(chord.Root);
            b.SetChordType(chord.Type);
            b.SetInitialised(255);
            switch (l.Style) {
                case 0:
                    b.SetPatternSet(-1);
                    b.SetPatternName(drumPattern);
                    break;
                case 3:
                    b.SetFillSet(-1);
                    b.SetFillName(kBassFill);
                    b.SetPreName(kBassLeadIn);
                    // Each bass event names the lead-in, but only the one in kLeadInBar switches
                    // it on.
                    b.SetPreSet(bar == kLeadInBar ? -1 : 0);
                    b.SetKeyRoot(0);
                    break;
                case 2:
                    b.SetRiffSet(-1);
                    b.SetRiffName(kRiff);
                    b.SetOctave(0);
                    break;
                default: {
                    // An arpeggio of the chord's four notes in eighths, repeated.
                    QChordData q;
                    q.Count = 4;
                    q.SetNameText(chord.Name);
                    q.Octave = 4;  // the notes are absolute
                    q.Length = 4.0;
                    q.Root = chord.Root;
                    q.ChordType = chord.Type;
                    std::copy(chord.Voicing.begin(), chord.Voicing.end(), q.Notes.begin());
                    q.Repeat = 1;
                    q.Volume = 100;
                    // Steps count the notes from 1. Four steps of half a beat make a cycle of 2
                    // beats, so with Repeat the 4-beat block plays it twice: 60, 64, 67, 72 and
                    // again for C, eight attacks a bar.
                    q.StepCount = 4;
                    q.Steps = {1, 2, 3, 4};
                    q.StepTime = -1001;  // half a beat
                    b.SetChord(q);
                    b.SetSpeedExp(1);
                    break;
                }
            }
        }
    }
    // The last index in use, 7, not the number of bars.
    song.pvUbound_BarsData = kBars - 1;
    UpdateSongLength();
}

std::vector<std::int64_t> Onsets(const std::vector<float>& stereo, double threshold, std::int64_t quietFrames) {
    std::vector<std::int64_t> out;
    // Starts as if quiet had gone before, so a sound in frame 0 counts as an onset.
    std::int64_t quiet = quietFrames;
    for (std::size_t f = 0; f < stereo.size() / 2; ++f) {
        const bool loud = std::fabs(stereo[2 * f]) > threshold || std::fabs(stereo[2 * f + 1]) > threshold;
        // With quietFrames 3 and loud frames 0, 1, 4 and 8, the onsets are 0 and 8: only two quiet
        // frames precede 4. Shorter dips, such as a sine's zero crossings, thus do not split a
        // note.
        if (loud && quiet >= quietFrames) out.push_back(static_cast<std::int64_t>(f));
        quiet = loud ? 0 : quiet + 1;
    }
    return out;
}

// Give the attacks in ascending order, and notes struck together as one entry, since they make a
// single onset.
std::string CompareOnsets(const std::vector<float>& stereo, const std::vector<double>& expectedMs, double minMs,
                          double maxMs) {
    // -60 dBFS, after 8 ms of quiet: each note of the font has died away by then.
    const std::vector<std::int64_t> found = Onsets(stereo, 0.001, kRate * 8 / 1000);
    std::ostringstream why;
    if (found.size() != expectedMs.size()) why << found.size() << " onsets for " << expectedMs.size() << " attacks; ";
    // Pairs go by index, so one missing or extra onset shifts all later pairs; only the first
    // mismatch is reported. A positive error means the sound is late.
    for (std::size_t i = 0; i < std::min(found.size(), expectedMs.size()); ++i) {
        const double error = static_cast<double>(found[i]) * 1000.0 / kRate - expectedMs[i];
        if (error < minMs || error > maxMs) {
            why << "attack " << i << " at " << expectedMs[i] << " ms sounds " << error << " ms off; ";
            break;
        }
    }
    return why.str();
}

}  // namespace mvr::test::accsong
