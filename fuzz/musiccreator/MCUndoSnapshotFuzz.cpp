// The Music Creator undo snapshot on arbitrary bytes. A snapshot that is
// refused leaves the song byte for byte as it was; one that is taken leaves a
// whole song: the bars in use inside the bar array, the lane array no smaller
// than before, its own snapshot restoring to the same bytes, and the arranger's
// operations running over it (adding an event, inserting and removing bars,
// copying and pasting).

#include <cstdint>
#include <string>

#include "../FuzzSupport.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/ArrangerClipboard.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCUndoSnapshot.h"
#include "musiccreator/engine/MusicCreatorSong.h"

namespace {

using namespace mvr;
using fuzz::Require;

// A song to restore over: two lanes, a few events and chords.
void SongOfTheRun() {
    ResetMusicCreatorSong();
    for (int lane = 0; lane < 2; ++lane) {
        MCChannelData& c = MCSong.Channels[static_cast<std::size_t>(lane)];
        c.Used = -1;
        c.TrackID = static_cast<std::int16_t>(lane);
        c.Style = static_cast<std::uint8_t>(lane * 3);
        c.Auto = static_cast<std::int16_t>(-lane);
    }
    for (int i = 0; i < 6; ++i) arranger::AddMCEvent(i % 2, 4.0f * static_cast<float>(i), 4.0f);
    MCSong.Bars[2].HasChord = -1;
    MCSong.Bars[2].ChordNote = 7;
}

void CheckWhole(std::size_t lanesBefore) {
    Require(MCSong.pvUbound_BarsData >= 0);
    Require(MCSong.Bars.size() > static_cast<std::size_t>(MCSong.pvUbound_BarsData));
    Require(MCSong.Channels.size() >= lanesBefore);
    const std::string bytes = arranger::MCSnapshotBytes();
    Require(arranger::RestoreMCSnapshot(bytes));
    Require(arranger::MCSnapshotBytes() == bytes);
}

void Exercise() {
    const auto lanes = static_cast<std::int32_t>(MCSong.Channels.size());
    arranger::GetMCData_BeatsLength();
    if (lanes > 0) arranger::AddMCEvent(lanes - 1, 2.0f, 3.0f);
    for (MCData& d : MCSong.Events) d.Selected = d.Used;
    arranger::CopySelectedEvents();
    arranger::PasteEvents(1);
    MCSong.Bars[0].Selected = -1;
    arranger::CopySelectedBars();
    arranger::PasteBars(1);
    arranger::Bars_InsertFree(1, 2);
    arranger::Bars_Remove(0, 3);
    arranger::SelectTrackEventsInSelectedBars(0);
    arranger::Track_CanStartAt(4.0f, 1, true);
    Require(MCSong.Bars.size() > static_cast<std::size_t>(MCSong.pvUbound_BarsData));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::QuietUi quiet;
    static const bool prepared = [] {
        ui::InstallUi(&quiet);
        ResetGlobalChannels();
        return true;
    }();
    (void)prepared;

    arranger::ResetArrangerClipboard();
    SongOfTheRun();
    const std::string before = arranger::MCSnapshotBytes();
    const std::size_t lanesBefore = MCSong.Channels.size();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!arranger::RestoreMCSnapshot(bytes)) {
        Require(arranger::MCSnapshotBytes() == before);
        return 0;
    }
    CheckWhole(lanesBefore);
    Exercise();
    return 0;
}
