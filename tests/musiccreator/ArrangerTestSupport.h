#pragma once
// The arranger's song operations under the program's dispatcher and undo
// stacks, with a stand-in for the arranger window that forwards what the
// dispatcher and the undo steps ask of the window to the song operations, and
// records its redraws and scroll ranges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/UndoModule.h"
#include "model/ViewInterfaces.h"
#include "musiccreator/engine/ArrangerClipboard.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCLanes.h"
#include "musiccreator/engine/MCUndoSnapshot.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "support/RecordingUi.h"

namespace mvr::test::mc_arr {

class ArrangerWindowStandIn final : public MusicCreatorView, public arranger::ArrangerHost {
public:
    // MusicCreatorView: what the song operations answer, the rest ignored.
    void msgPatchChanged(std::int32_t, std::int32_t) override {}
    void msgMuteStatusChanged(std::int32_t, bool) override {}
    void msgSoloStatusChanged(std::int32_t, bool) override {}
    void msgVolumeChanged(std::int32_t, std::int32_t) override {}
    void msgUpdateAllPanValues() override {}
    void SetTempoText(const std::string& Text) override { tempoText = Text; }
    void Update_View() override { ++redraws; }
    void UpdateMarksComboBox() override {}
    void UpdatePlayPos(double, bool) override {}
    void View_UpdateMarks() override {}
    void ShowNormalAndFocus() override {}
    // The arranger:: prefix here and in the forwards below is needed: without it the name would
    // find this member first, and the call would recurse without end.
    std::int32_t GetMCData_BeatsLength() override { return arranger::GetMCData_BeatsLength(); }
    void BarNotes_SetChord(std::int32_t, std::int32_t, std::int32_t) override {}
    void Bars_AddFreeBars(std::int32_t StartBar, std::int32_t BarTotal) override {
        arranger::Bars_AddFreeBars(StartBar, BarTotal);
    }
    void Bars_DeleteBars(std::int32_t StartBar, std::int32_t BarTotal) override {
        arranger::Bars_DeleteBars(StartBar, BarTotal);
    }
    void View_UpdateTrackList() override {}
    void UNDO_SaveToFile(const std::string& FileName) override { arranger::UNDO_SaveToFile(FileName); }
    void UNDO_LoadFromFile(const std::string& FileName) override { arranger::UNDO_LoadFromFile(FileName); }
    void SetToolbarButtonCaption(std::int32_t, const std::string&) override {}
    void LoadFile_UpdateView() override { arranger::LoadFile_UpdateView(); }
    void SetHelpFile(const std::string&) override {}
    void LoadHelp_BasedOnChannels() override {}

    // ArrangerHost.
    std::int32_t PixelsPerBeat() const override { return pixelsPerBeat; }
    std::int32_t RulerWidth() const override { return rulerWidth; }
    // Keeps the last range only; an earlier call leaves no trace.
    void SetHScrollRange(std::int32_t Max, bool Enabled) override {
        scrollMax = Max;
        scrollEnabled = Enabled;
    }
    // Both new-song calls append to one list, so a test can check their order as well as that they
    // happened.
    void ResetForNewSong() override { newSongSteps.push_back("reset boxes"); }
    void ShowNewSong() override {
        newSongSteps.push_back("show");
        ++redraws;
    }

    // At 24 pixels a beat a bar of four beats is 96 pixels wide, and the 600 pixel ruler covers 25
    // beats.
    std::int32_t pixelsPerBeat = 24;
    std::int32_t rulerWidth = 600;
    std::int32_t scrollMax = -1;
    bool scrollEnabled = false;
    int redraws = 0;
    std::string tempoText;
    std::vector<std::string> newSongSteps;
};

class ArrangerTest : public UndoDispatcherTest {
protected:
    void SetUp() override {
        UndoDispatcherTest::SetUp();
        Views().MusicCreator = &window;
        arranger::SetArrangerHost(&window);
        arranger::ResetArrangerClipboard();
        ResetMusicCreatorSong();
        // Cleared last, so that redraws and steps caused by the resets above don't count towards
        // the test. The scroll range and tempo text are not cleared here.
        window.redraws = 0;
        window.newSongSteps.clear();
    }
    void TearDown() override {
        arranger::SetArrangerHost(nullptr);
        arranger::ResetArrangerClipboard();
        ResetMusicCreatorSong();
        UndoDispatcherTest::TearDown();
    }

    // A lane in use in the first free record, bound to no project channel;
    // returns its record.
    static std::int32_t AddLaneRecord(std::uint8_t Style, std::int16_t TrackID) {
        auto& lanes = MCSong.Channels;
        auto it = std::find_if(lanes.begin(), lanes.end(), [](const MCChannelData& c) { return c.Used == 0; });
        // insert may move the records, so the search goes on with the iterator it returns.
        if (it == lanes.end()) it = lanes.insert(lanes.end(), MCChannelData{});
        *it = MCChannelData{};
        // Flags are stored as -1 for true; readers test for nonzero. The TrackID is not checked
        // for duplicates, so the caller must pick an unused one.
        it->Used = -1;
        it->Style = Style;
        it->TrackID = TrackID;
        it->Auto = -1;
        return static_cast<std::int32_t>(it - lanes.begin());
    }
    // An event of the lane with that TrackID; returns its record.
    static std::int32_t AddEvent(std::int16_t TrackID, float Start, float Length) {
        // Takes the lane's TrackID, not its record index, so the lane must have been added first.
        // Times are in beats: bar 2 starts at 8.
        return arranger::AddMCEvent(arranger::FindChannelByTrackID(TrackID), Start, Length);
    }
    // The index is unchecked, and a negative one wraps to a huge value.
    static MCData& Ev(std::int32_t Index) { return MCSong.Events[static_cast<std::size_t>(Index)]; }
    static void SelectBars(std::initializer_list<std::int32_t> bars) {
        // Adds to the selection; bars already selected stay so.
        for (std::int32_t b : bars) MCSong.Bars[static_cast<std::size_t>(b)].Selected = -1;
    }
    static void SetChord(std::int32_t Bar, std::uint8_t Note, std::uint8_t Type) {
        BarsData& b = MCSong.Bars[static_cast<std::size_t>(Bar)];
        b.ChordNote = Note;
        b.ChordType = Type;
        // The flag decides whether the bar has a chord; note and type bytes alone don't count.
        b.HasChord = -1;
    }
    // The used events of a lane as (start, length), in record order.
    static std::vector<std::pair<float, float>> LaneEvents(std::int16_t TrackID) {
        // Record order need not be time order: an event added later can sit in an earlier record.
        std::vector<std::pair<float, float>> out;
        for (const MCData& d : MCSong.Events)
            if (d.Used != 0 && d.TrackID == TrackID) out.emplace_back(d.StartTime, d.Length);
        return out;
    }
    static std::int32_t UsedEvents() {
        return static_cast<std::int32_t>(
            std::count_if(MCSong.Events.begin(), MCSong.Events.end(), [](const MCData& d) { return d.Used != 0; }));
    }

    // How many steps the undo stack holds.
    static std::int32_t UndoSteps() { return UndoModule::UndoCount() + 1; }

    ArrangerWindowStandIn window;
    // Answers are queued here before the command that asks; the questions asked are read from its
    // messages afterwards.
    RecordingUi ui;
};

using Spans = std::vector<std::pair<float, float>>;

}  // namespace mvr::test::mc_arr
