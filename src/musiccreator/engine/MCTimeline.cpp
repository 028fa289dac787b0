/*
 * Turns the song's events into a list ordered by start and plays it through pools of part players,
 * one pool per style. Preparation assigns players to lanes, builds the list and moves bass entries
 * forward by their lead-ins. Each tick then advances a cursor over the list, loads the players of
 * entries that have come due and runs the active ones. Rendering reads the same list with players
 * of its own, so it too needs a preparation first. Entries hold indexes into the song and the lane
 * plan, not copies, so a rearranged song must be prepared again.
 */
#include "musiccreator/engine/MCTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MCStyles.h"
#include "musiccreator/engine/PatternFiles.h"
#include "platform/numeric/Rounding.h"

namespace mvr {
namespace {

constexpr std::int16_t kUsed = -1;
// An event's lane index is stored in a byte.
constexpr std::size_t kLanesIndexable = 256;

// A lead-in length as the scheduling counts it: nothing for a value that is
// not a positive number.
double LeadInBeats(double PreStart) { return std::isfinite(PreStart) && PreStart > 0.0 ? PreStart : 0.0; }

}  // namespace

MCTimeline::MCTimeline(MusicCreatorSong& Song, PlayerFactory NewPlayer) : song_(Song), newPlayer_(std::move(NewPlayer)) {}

MCTimeline::~MCTimeline() = default;

// Only lanes in use are considered, and the first match in record order wins; -1 means no lane has
// this TrackID.
std::int32_t MCTimeline::MC_FindChannelByTrack(std::int16_t TrackID) const {
    for (std::size_t i = 0; i < song_.Channels.size(); ++i) {
        const MCChannelData& c = song_.Channels[i];
        if (c.Used == kUsed && c.TrackID == TrackID) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::vector<MCTimeline::LanePlayer> MCTimeline::PlanLanes() const {
    // The plan runs parallel to the song's lanes, and a lane left without a player keeps a
    // negative Style. Bass lanes at records 0 and 3 get bass slots 0 and 1.
    std::vector<LanePlayer> plan(song_.Channels.size());
    std::array<std::int32_t, kMCPoolStyles> count{};
    for (std::size_t i = 0; i < song_.Channels.size() && i < kLanesIndexable; ++i) {
        const MCChannelData& c = song_.Channels[i];
        if (c.Used != kUsed || c.Style >= kMCPoolStyles) continue;
        const std::int32_t slot = GetChannelIndex(c.ChannelID);
        // Skipped before the count goes up, so the slots of a style stay without gaps.
        if (slot < 0) continue;
        std::int32_t& k = count[c.Style];
        // Lanes of a style beyond the pool's size get no player, and their events are left out of
        // the timeline.
        if (k >= kMCPoolPlayers) continue;
        plan[i] = LanePlayer{c.Style, k++, slot};
    }
    return plan;
}

void MCTimeline::ConfigurePlayer(mc_PartPlayer& Player, const LanePlayer& Lane) const {
    Player.WorkChannelI = Lane.ChannelIndex;
    if (Lane.Style == MCStyle_GuitarDist) SetChannelPatches(Player, Lane.ChannelIndex);
}

void MCTimeline::MC_PreparePlayback() {
    const PatternFileCache files;
    timeline_.clear();
    cursor_ = 0;
    for (auto& row : active_) row.fill(false);

    const std::vector<LanePlayer> plan = PlanLanes();
    timeline_.reserve(song_.Events.size());
    for (std::size_t i = 0; i < song_.Events.size(); ++i) {
        MCData& e = song_.Events[i];
        if (e.Used != kUsed) continue;
        const std::int32_t lane = MC_FindChannelByTrack(e.TrackID);
        if (lane < 0 || plan[static_cast<std::size_t>(lane)].Style < 0) continue;
        const std::optional<std::int32_t> length = RoundToLong(e.Length);
        // The start is only checked for being convertible; the entry keeps its unrounded value.
        if (!length || !RoundToLong(e.StartTime)) continue;
        e.ChannelIndex = static_cast<std::uint8_t>(lane);
        // PlayLength is the working length that lead-ins may shorten, so Length stays as the song
        // has it and each preparation begins afresh. A negative length becomes 0.
        e.PlayLength = std::max(*length, 0);
        timeline_.push_back(Entry{static_cast<std::int32_t>(i), e.StartTime, false, lane});
    }
    if (timeline_.empty()) return;  // the players of the last preparation stay

    poolCount_.fill(0);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const LanePlayer& lane = plan[i];
        if (lane.Style < 0) continue;
        auto& slot = pools_[static_cast<std::size_t>(lane.Style)][static_cast<std::size_t>(lane.Slot)];
        // The reset comes first so that the old player is gone before its successor is created;
        // plain assignment would have both alive for a moment.
        slot.reset();  // the last preparation's player, silenced
        slot = newPlayer_(lane.Style);
        if (slot) ConfigurePlayer(*slot, lane);
        song_.Channels[i].PlayerSlot = static_cast<std::uint8_t>(lane.Slot);
        // Slots were handed out in rising order, so the last write for a style leaves its full
        // count.
        poolCount_[static_cast<std::size_t>(lane.Style)] = lane.Slot + 1;
    }
    // Players beyond the new counts belong to lanes that are gone.
    for (std::size_t s = 0; s < pools_.size(); ++s)
        for (std::size_t k = static_cast<std::size_t>(poolCount_[s]); k < pools_[s].size(); ++k) pools_[s][k].reset();
    // Must be set before ScheduleLeadIns, which looks up each entry's style here.
    lanes_ = plan;

    // Sorted twice: the lead-in pass relies on rising starts, and then moves some of them.
    MC_SortTimeline();
    ScheduleLeadIns();
    MC_SortTimeline();
}

// Each bass entry's lead-in is moved in front of its event: an earlier event of
// the lane is cut where a later lead-in starts, and a lead-in that would start
// before beat 0 is dropped (and then cuts nothing). Each event's block is loaded
// once, into the lane style's first player; every comparison uses the starts
// as they were before any entry moved.
void MCTimeline::ScheduleLeadIns() {
    mc_PartPlayer* scratch = pools_[MCStyle_Bass][0].get();
    if (poolCount_[MCStyle_Bass] == 0 || scratch == nullptr) return;

    std::vector<std::size_t> bass;  // the bass entries, in timeline order
    std::vector<double> start, lead;  // their unmoved starts and lead-ins
    for (std::size_t j = 0; j < timeline_.size(); ++j) {
        const Entry& entry = timeline_[j];
        if (lanes_[static_cast<std::size_t>(entry.Lane)].Style != MCStyle_Bass) continue;
        scratch->StartTime = entry.Start;
        scratch->LoadData(song_.Events[static_cast<std::size_t>(entry.Event)].CtrlData.data());
        bass.push_back(j);
        start.push_back(entry.Start);
        lead.push_back(LeadInBeats(scratch->PreStart()));
    }
    // What a lead-in cuts of the event before it: a dropped one nothing.
    std::vector<double> cutFrom(bass.size());
    double longest = 0.0;
    for (std::size_t b = 0; b < bass.size(); ++b) {
        // A lead-in that reaches exactly beat 0 is kept: start 4 with lead-in 4 stays, start 2
        // with lead-in 4 is dropped.
        const bool dropped = start[b] - lead[b] < 0.0;
        cutFrom[b] = dropped ? start[b] : start[b] - lead[b];
        longest = std::max(longest, dropped ? 0.0 : lead[b]);
    }

    for (std::size_t b = 0; b < bass.size(); ++b) {
        Entry& j = timeline_[bass[b]];
        std::int32_t& playLength = song_.Events[static_cast<std::size_t>(j.Event)].PlayLength;
        for (std::size_t m = b + 1; m < bass.size(); ++m) {
            // Worked out anew each time because a cut moves the end. With start 0 and length 16, a
            // next event at 16 with a lead-in of 4 cuts from 12, so 4 beats go and 12 remain.
            const double end = start[b] + playLength;
            // Later entries start no earlier, and no lead-in is longer.
            if (start[m] - longest >= end) break;
            if (timeline_[bass[m]].Lane != j.Lane || cutFrom[m] >= end) continue;
            // PlayLength holds whole beats, so the cut is rounded; the lower bound of 0 covers a
            // cut longer than the event.
            const double cut = RoundHalfEven(end - cutFrom[m]);
            playLength = static_cast<std::int32_t>(std::max(0.0, playLength - cut));
        }
        if (start[b] - lead[b] < 0.0) {
            j.SkipPre = true;
        } else {
            // Only the start moves here; the lead-in is added to the length when the player is
            // loaded. Start 16, lead-in 4 and length 8 become an entry at 12 that plays for 12
            // beats.
            j.Start = start[b] - lead[b];
        }
    }
}

// Each pass swaps the latest start to the end of the unsorted part. The sort is not stable: two
// entries with equal starts come out exchanged.
void MCTimeline::MC_SortTimeline() {
    for (std::size_t n = timeline_.size(); n-- > 1;) {
        std::size_t c = 0;
        for (std::size_t i = 1; i <= n; ++i)
            if (timeline_[i].Start > timeline_[c].Start) c = i;
        if (c != n) std::swap(timeline_[c], timeline_[n]);
    }
}

// Null covers a lane outside the prepared plan, a lane without a player and a factory that
// returned none, so callers have to check.
mc_PartPlayer* MCTimeline::PlayerOfLane(std::int32_t Lane) const {
    if (Lane < 0 || static_cast<std::size_t>(Lane) >= lanes_.size()) return nullptr;
    const LanePlayer& lane = lanes_[static_cast<std::size_t>(Lane)];
    if (lane.Style < 0) return nullptr;
    return pools_[static_cast<std::size_t>(lane.Style)][static_cast<std::size_t>(lane.Slot)].get();
}

void MCTimeline::MC_MuteAll() {
    for (std::size_t s = 0; s < pools_.size(); ++s)
        for (std::int32_t k = 0; k < poolCount_[s]; ++k)
            if (active_[s][static_cast<std::size_t>(k)] && pools_[s][static_cast<std::size_t>(k)])
                pools_[s][static_cast<std::size_t>(k)]->MuteActiveNotes();
}

void MCTimeline::MC_Seek(double Beat) {
    // Muting has to come before the flags are cleared, since MC_MuteAll passes over inactive
    // players.
    MC_MuteAll();
    // A part that began before Beat is not picked up again: it ends here.
    for (auto& row : active_) row.fill(false);
    // Beat is compared with entry starts directly, so it is counted without TimelineOffset. An
    // entry starting exactly at Beat is not passed over and plays on the next tick.
    cursor_ = 0;
    while (static_cast<std::size_t>(cursor_) < timeline_.size() && timeline_[static_cast<std::size_t>(cursor_)].Start < Beat)
        ++cursor_;
}

void MCTimeline::MC_SetChannelMute(std::int32_t ChannelIndex, bool Muted) {
    if (ChannelIndex < 0 || ChannelIndex >= kChannelTableSlots) return;
    if (ChannelTable[static_cast<std::size_t>(ChannelIndex)].IsMCChannel == 0) return;
    // Goes to idle players as well, so the mute state is already in place when their next event
    // starts.
    for (std::size_t s = 0; s < pools_.size(); ++s)
        for (std::int32_t k = 0; k < poolCount_[s]; ++k) {
            mc_PartPlayer* p = pools_[s][static_cast<std::size_t>(k)].get();
            if (p != nullptr && p->WorkChannelI == ChannelIndex) p->SetMuteStatus(Muted ? -1 : 0);
        }
}

bool MCTimeline::MC_PlayTick(double CurTime) {
    // Entries are compared without the offset, but the player runs on CurTime. With an offset of
    // 100, an entry at 8 comes due at 108 and its player's StartTime is that tick's time.
    const double due = CurTime - TimelineOffset;
    while (static_cast<std::size_t>(cursor_) < timeline_.size() && due >= timeline_[static_cast<std::size_t>(cursor_)].Start) {
        const Entry& entry = timeline_[static_cast<std::size_t>(cursor_++)];
        mc_PartPlayer* player = PlayerOfLane(entry.Lane);
        if (player == nullptr || static_cast<std::size_t>(entry.Event) >= song_.Events.size()) continue;
        const MCData& e = song_.Events[static_cast<std::size_t>(entry.Event)];
        if (e.Used != kUsed) continue;
        const LanePlayer& lane = lanes_[static_cast<std::size_t>(entry.Lane)];
        active_[static_cast<std::size_t>(lane.Style)][static_cast<std::size_t>(lane.Slot)] = true;
        // Ends the notes of the lane's previous event before its data is replaced. If several
        // entries of a lane come due in one tick, the last one loaded is the one that plays.
        player->MuteActiveNotes();
        player->StartTime = CurTime;
        player->LoadData(e.CtrlData.data());
        player->EvLength = e.PlayLength;
        if (lane.Style == MCStyle_Bass) {
            // The skip comes before PreStart is read, so the length is worked out from the
            // player's state after it.
            if (entry.SkipPre) player->SkipPrePattern();
            player->EvLength = e.PlayLength + player->PreStart();
        }
    }

    bool anyActive = false;
    for (const auto& row : active_)
        anyActive = anyActive || std::find(row.begin(), row.end(), true) != row.end();
    // Tested before the players run, so the tick in which the last part ends still returns true
    // and the next one returns false.
    if (static_cast<std::size_t>(cursor_) >= timeline_.size() && !anyActive) return false;

    for (std::size_t s = 0; s < pools_.size(); ++s)
        for (std::int32_t k = 0; k < poolCount_[s]; ++k) {
            const auto slot = static_cast<std::size_t>(k);
            if (!active_[s][slot]) continue;
            mc_PartPlayer* p = pools_[s][slot].get();
            // A player reporting false is finished: it drops out of later ticks, and its remaining
            // notes are ended at once.
            active_[s][slot] = p != nullptr && p->Play(CurTime);
            if (!active_[s][slot] && p != nullptr) p->MuteActiveNotes();
        }
    return true;
}

std::vector<Render_MidiEventColClass> MCTimeline::MC_RenderSong() {
    const PatternFileCache files;
    // Planned afresh with separate players, so rendering leaves the pools, the active flags and
    // the cursor of live playback alone.
    const std::vector<LanePlayer> plan = PlanLanes();
    std::vector<Render_MidiEventColClass> lists;
    std::vector<std::unique_ptr<mc_PartPlayer>> players(plan.size());
    std::vector<std::size_t> listOf(plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].Style < 0) continue;
        // Lanes without a plan add no list, so lane and list numbers differ: if only lanes 0 and 2
        // are planned, they use lists 0 and 1.
        listOf[i] = lists.size();
        lists.push_back(RenderChannelHeader(plan[i].ChannelIndex));
        players[i] = newPlayer_(plan[i].Style);
        if (players[i]) ConfigurePlayer(*players[i], plan[i]);
    }

    // The entries that play: their event still in use, their lane with a player.
    std::vector<bool> plays(timeline_.size());
    for (std::size_t j = 0; j < timeline_.size(); ++j) {
        const Entry& entry = timeline_[j];
        const auto lane = static_cast<std::size_t>(entry.Lane);
        plays[j] = lane < players.size() && players[lane] && static_cast<std::size_t>(entry.Event) < song_.Events.size() &&
                   song_.Events[static_cast<std::size_t>(entry.Event)].Used == kUsed;
    }
    // Live playback reloads a lane's player when the lane's next entry starts.
    std::vector<double> nextStart(timeline_.size(), std::numeric_limits<double>::infinity());
    std::vector<double> laneNext(plan.size(), std::numeric_limits<double>::infinity());
    // Walking backwards, laneNext holds the start of the lane's following entry; the last entry of
    // a lane keeps infinity and is not limited.
    for (std::size_t j = timeline_.size(); j-- > 0;) {
        if (!plays[j]) continue;
        const auto lane = static_cast<std::size_t>(timeline_[j].Lane);
        nextStart[j] = laneNext[lane];
        laneNext[lane] = timeline_[j].Start;
    }

    for (std::size_t j = 0; j < timeline_.size(); ++j) {
        if (!plays[j]) continue;
        const Entry& entry = timeline_[j];
        const auto lane = static_cast<std::size_t>(entry.Lane);
        const MCData& e = song_.Events[static_cast<std::size_t>(entry.Event)];
        mc_PartPlayer& player = *players[lane];
        // Rendered times are the timeline's own, without TimelineOffset and without being tied to
        // ticks.
        player.StartTime = entry.Start;
        player.LoadData(e.CtrlData.data());
        player.EvLength = e.PlayLength;
        if (plan[lane].Style == MCStyle_Bass) {
            if (entry.SkipPre) player.SkipPrePattern();
            player.EvLength = e.PlayLength + player.PreStart();
        }
        // Stops the part where live playback would reload the player: an entry at 12 with length
        // 12 and a successor at 20 plays 8 beats.
        player.EvLength = std::min(player.EvLength, nextStart[j] - entry.Start);
        player.Render_GetEvents(lists[listOf[lane]]);
    }
    return lists;
}

std::int32_t MCTimeline::PoolCount(std::int32_t Style) const {
    if (Style < 0 || Style >= kMCPoolStyles) return 0;
    return poolCount_[static_cast<std::size_t>(Style)];
}

// A slot within range can also be null, when no player has been prepared for it.
mc_PartPlayer* MCTimeline::PoolPlayer(std::int32_t Style, std::int32_t Slot) const {
    if (Style < 0 || Style >= kMCPoolStyles || Slot < 0 || Slot >= kMCPoolPlayers) return nullptr;
    return pools_[static_cast<std::size_t>(Style)][static_cast<std::size_t>(Slot)].get();
}

bool MCTimeline::IsActive(std::int32_t Style, std::int32_t Slot) const {
    if (Style < 0 || Style >= kMCPoolStyles || Slot < 0 || Slot >= kMCPoolPlayers) return false;
    return active_[static_cast<std::size_t>(Style)][static_cast<std::size_t>(Slot)];
}

MCTimeline& ProgramTimeline() {
    // Created on the first call and shared by all later ones, so its pools and cursor last until
    // the program ends.
    static MCTimeline timeline;
    return timeline;
}

}  // namespace mvr
