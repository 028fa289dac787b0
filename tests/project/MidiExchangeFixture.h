#pragma once
// A clean project for the MIDI file tests: no channels, tempo 120, an empty
// tempo map, General MIDI programs 0..127 in the melodic list and one drum kit,
// no output device, the progress window's lines recorded and message boxes
// answered by a recording seam.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "model/ViewInterfaces.h"
#include "output/GCM_Midi.h"
#include "output/MidiCapture.h"
#include "output/midiapi.h"
#include "support/RecordingUi.h"
#include "support/RunAndRead.h"
#include "support/TempDir.h"
#include "transport/ExportServices.h"
#include "support/SoundOutputState.h"

namespace mvr::test {

class MidiExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViews();
        test::ResetSoundOutputState();
        for (int p = 0; p < 128; ++p)
            MelodicPatchList[static_cast<std::size_t>(p)] = PatchEntry{"GM " + std::to_string(p),
                                                                       static_cast<std::int16_t>(p), 0, 0};
        DrumPatchList[0] = PatchEntry{"Standard", 0, 0, 0};
        TempoMap.Clear();
        SongBPM = 120;
        ResetExportServices();
        ExportViews().ShowStatus = [this](const std::string& a, const std::string& b, std::atomic<bool>*) {
            status.push_back("show " + a + " / " + b);
        };
        ExportViews().SetStatusLabel2 = [this](const std::string& b) { status.push_back(b); };
        ExportViews().CloseStatus = [this] { status.push_back("close"); };
    }
    void TearDown() override {
        ResetExportServices();
        ResetGCMMidi();
        ResetMidiCapture();
        ResetGlobalChannels();
        ResetViews();
        TempoMap.Clear();
    }

    // A MIDI channel in `slot` on `output` at full intensity, with its pan.
    static ChannelClass& MidiChannel(std::int32_t slot, std::uint8_t output, std::int16_t patch = 0,
                                     std::uint8_t pan = 64) {
        EXPECT_EQ(AddChannel(1000 + slot, false, slot, true, ""), slot);
        ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        r.OutputIndex = output;
        r.Patch = patch;
        r.Intensity = 100;
        SetChannelPan(r.ChannelID, pan, true);  // the output's pan curve starts there too
        return *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
    }

    static void Note(ChannelClass& cc, double start, int key, int velocity, double length) {
        NoteData n;
        n.Note = static_cast<std::uint8_t>(key);
        n.Velocity = static_cast<std::uint8_t>(velocity);
        n.Length = length;
        cc.AddNewEvent(0, start, EventData(&n));
    }

    // The lines the independent parser prints for a file (see read_midi.py).
    static std::vector<std::string> ParsedLines(const std::string& path) {
        int status = -1;
        const std::string out = RunAndRead(std::string("/usr/bin/python3 '") + MIDI_READER + "' '" + path + "' 2>&1",
                                           &status);
        EXPECT_EQ(status, 0) << out;
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < out.size()) {
            const std::size_t end = out.find('\n', at);
            lines.push_back(out.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return lines;
    }

    RecordingUi ui;
    TempDir dir;
    std::vector<std::string> status;  // the progress window's lines, in order
};

}  // namespace mvr::test
