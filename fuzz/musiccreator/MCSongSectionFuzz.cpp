// The "MusicCreator_Data" section on arbitrary bytes: the version 3, 2 and 1
// readers on the same bytes. What a reader takes is then played as a run plays
// it: a preparation, a render and 50 ticks of the real part players into a note
// bridge that checks what it is sent (pattern files are missing). A reader that
// refuses the bytes leaves the song as it was.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "../FuzzSupport.h"
#include "../input/ChordTables.h"
#include "input/QChordClass.h"
#include "model/OutputChannels.h"
#include "output/PartPlayers.h"
#include "base/AppPaths_Class.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/MCTimeline.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/eventplayer/RenderEvent.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"

namespace {

using namespace mvr;
using fuzz::Require;

// Discards the notes, counting each player's holds: a note-off only for a note
// that sounds, and nothing left sounding once the run has stopped.
class CheckingBridge final : public MCNoteBridge {
public:
    // The flag keeps channel numbers and output numbers apart: channel 1 and output 1 holding note
    // 60 are two separate counts, and neither can be released by the other's note-off.
    void ChannelNoteOn(std::int32_t c, std::int32_t n, std::int32_t v, bool live) override { On(true, c, n, v, live); }
    void ChannelNoteOff(std::int32_t c, std::int32_t n, std::int32_t v, bool live) override { Off(true, c, n, v, live); }
    void OutNoteOn(std::int32_t o, std::int32_t n, std::int32_t v, bool live) override { On(false, o, n, v, live); }
    void OutNoteOff(std::int32_t o, std::int32_t n, std::int32_t v, bool live) override { Off(false, o, n, v, live); }

    // Released notes stay in the map with a count of 0, so silence is judged by the counts and not
    // by an empty map.
    bool Silent() const {
        return std::all_of(held_.begin(), held_.end(), [](const auto& h) { return h.second == 0; });
    }
    void Clear() { held_.clear(); }

private:
    void Check(std::int32_t n, std::int32_t v, bool live) {
        // Velocity 0 is accepted for a note-on as well, and still counts as a hold that needs its
        // note-off.
        Require(n >= 0 && n <= 127 && v >= 0 && v <= 127 && !live);
    }
    void On(bool byChannel, std::int32_t target, std::int32_t n, std::int32_t v, bool live) {
        Check(n, v, live);
        // A new key starts at 0, so the first note-on makes it 1. Two note-ons for the same key
        // make 2 and need two note-offs.
        ++held_[{byChannel, target, n}];
    }
    void Off(bool byChannel, std::int32_t target, std::int32_t n, std::int32_t v, bool live) {
        Check(n, v, live);
        // A note-off for a key not met before creates it with count 0, which the next check
        // refuses. Testing before the decrement keeps counts from going below 0.
        std::int32_t& h = held_[{byChannel, target, n}];
        Require(h > 0);
        --h;
    }
    std::map<std::tuple<bool, std::int32_t, std::int32_t>, std::int32_t> held_;
};

// Four Music Creator channels with the IDs 1..4 on outputs 0, 1, 9 and 3.
void ChannelTableOfTheRun() {
    ResetGlobalChannels();
    const std::array<std::uint8_t, 4> outputs = {0, 1, 9, 3};
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        ChannelRecord& r = ChannelTable[i];
        r.InUse = -1;
        r.ChannelID = static_cast<std::int32_t>(i + 1);
        r.OutputIndex = outputs[i];
        r.Intensity = 80;
        r.IsMCChannel = -1;
    }
    ChannelCount = static_cast<std::int32_t>(outputs.size());
}

void Play(CheckingBridge& bridge) {
    MCTimeline timeline(MCSong);
    timeline.MC_PreparePlayback();

    // The preparation's promises: lanes by index, lengths never below 0, starts in order.
    const auto& entries = timeline.Timeline();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const MCTimeline::Entry& e = entries[k];
        Require(e.Event >= 0 && static_cast<std::size_t>(e.Event) < MCSong.Events.size());
        const MCData& d = MCSong.Events[static_cast<std::size_t>(e.Event)];
        Require(d.Used == -1 && d.PlayLength >= 0 && d.ChannelIndex == e.Lane);
        // A negative lane turns into a huge unsigned number in the cast, so this one comparison
        // refuses both ends before the lane is used as an index.
        Require(static_cast<std::size_t>(e.Lane) < MCSong.Channels.size());
        const MCChannelData& lane = MCSong.Channels[static_cast<std::size_t>(e.Lane)];
        Require(lane.Used == -1 && lane.Style <= 4 && lane.PlayerSlot < kMCPoolPlayers);
        Require(k == 0 || entries[k - 1].Start <= e.Start);
    }
    for (std::int32_t s = 0; s < kMCPoolStyles; ++s) Require(timeline.PoolCount(s) <= kMCPoolPlayers);

    const auto lists = timeline.MC_RenderSong();
    Require(lists.size() <= MCSong.Channels.size());
    for (const Render_MidiEventColClass& l : lists) {
        // Checked first because the header is taken from the front of the list, which needs at
        // least one record.
        Require(l.TotalEvents() >= 1);
        const RenderEvent& header = l.Records().front();
        Require(header.Note == RenderNote_ListHeader && header.Value >= 0 && header.Value < kUserChannelSlots);
        // Starts at 1 because record 0 is the header, whose Note is a marker and not a pitch.
        for (std::size_t i = 1; i < l.Records().size(); ++i) {
            const RenderEvent& r = l.Records()[i];
            Require(r.Note == RenderNote_PatchChange || (r.Note >= 0 && r.Note <= 127));
            Require(r.Channel >= 0 && r.Channel < 32);
        }
    }

    // The starts were checked to be in order, so the first entry is the earliest; an empty
    // timeline plays from 0.
    const double from = entries.empty() ? 0.0 : entries.front().Start;
    timeline.MC_Seek(from);
    // Runs from -1 up to and including kChannelTableSlots, so the call also gets a number below
    // zero and one equal to the slot count.
    for (std::int32_t s = -1; s <= kChannelTableSlots; ++s) timeline.MC_SetChannelMute(s, false);
    timeline.MC_SetChannelMute(1, true);
    // Ticks lie half a unit apart. With a first start of 8.0 they run from 8.0 to 32.5, and number
    // 1 is unmuted just before the tick at 23.0.
    for (int i = 0; i < 50; ++i) {
        if (i == 30) timeline.MC_SetChannelMute(1, false);
        timeline.MC_PlayTick(from + i * 0.5);
    }
    // Notes may still sound after the last tick, so everything is muted before silence is
    // required.
    timeline.MC_MuteAll();
    Require(bridge.Silent());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::QuietUi quiet;
    static const fuzz::RunFolder folder("/tmp/melvora-fuzz-mcsong-XXXXXX");
    // Static because its pointer is installed once, on the first input, and is still in use for
    // later ones.
    static CheckingBridge bridge;
    static const bool prepared = [] {
        ui::InstallUi(&quiet);
        const std::string paths = folder.Path() + "/paths.cfg";
        Require(fs::ReplaceFileAtomically(paths, "patterns=" + folder.Path() + "/patterns\n"));
        AppPaths().LoadPaths(paths, true);
        SetMCNoteBridge(&bridge);
        fuzz::PrepareChordTables();
        InitOutputChannels();
        PartPlayers().NewQChord = [] { return std::make_unique<QChordClass>(); };
        return true;
    }();
    (void)prepared;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    using Reader = bool (*)(io::BinaryReader&, std::int64_t);
    for (const Reader read : {Reader{ReadMusicCreatorDataV3}, Reader{ReadMusicCreatorDataV2}, Reader{ReadMusicCreatorDataV1}}) {
        ChannelTableOfTheRun();
        ResetMusicCreatorSong();
        // A mark set after the reset: a reader that refuses the bytes but has already changed the
        // key is caught by it.
        MCSong.KeyNote = 11;
        // Each reader gets its own BinaryReader, so it starts at the first byte whatever the
        // previous one consumed.
        io::BinaryReader r(bytes);
        if (!read(r, 1)) {
            Require(MCSong.KeyNote == 11 && MCSong.Events.size() == 101 && MCSong.Channels.size() == 6);
            continue;
        }
        // The bridge outlives each run, so counts from an earlier one are dropped before playing.
        bridge.Clear();
        Play(bridge);
    }
    return 0;
}
