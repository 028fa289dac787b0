#pragma once
// The Music Creator song played with the project: before a run, a start-sorted
// timeline of the song's events and one part player per lane, with the bass
// lead-ins scheduled; on every pass of a run's loop, the due events started and
// every active player played up to the beat. Also the song rendered at once,
// one event list per lane, for the event player. Main thread only.
//
// What the song arrays cannot play is left out: an event whose lane is missing
// or has no player, or whose start or length is not a number or beyond 32 bits;
// a lane whose channel is not a user channel in use, whose style has no player,
// whose index does not fit the events' byte, or beyond the 21 players of its
// style.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/engine/PartPlayer.h"
#include "output/RenderModule.h"

namespace mvr {

inline constexpr int kMCPoolStyles = 5;
inline constexpr int kMCPoolPlayers = 21;

class MCTimeline {
public:
    struct Entry {
        std::int32_t Event = 0;  // index into the song's events
        double Start = 0.0;      // beats, at the lead-in's start once scheduled
        bool SkipPre = false;    // a bass event played without its lead-in
        std::int32_t Lane = 0;   // index into the song's lanes
        bool operator==(const Entry&) const = default;
    };
    using PlayerFactory = std::function<std::unique_ptr<mc_PartPlayer>(std::int32_t Style)>;

    // Plays `Song` with players from `NewPlayer` (by default the real ones).
    explicit MCTimeline(MusicCreatorSong& Song = MCSong, PlayerFactory NewPlayer = NewStylePlayer);
    ~MCTimeline();
    MCTimeline(const MCTimeline&) = delete;
    MCTimeline& operator=(const MCTimeline&) = delete;

    // Beats taken off the tick's beat before entries are compared with it.
    double TimelineOffset = 0.0;

    // Builds the timeline and the players; writes ChannelIndex and PlayLength of
    // the events and PlayerSlot of the lanes.
    void MC_PreparePlayback();
    // Silences the active parts and ends them; the next entry to start is the
    // first at or after Beat.
    void MC_Seek(double Beat);
    // Note-offs from every active player.
    void MC_MuteAll();
    // Mutes (or unmutes) the players of a Music Creator channel's slot.
    void MC_SetChannelMute(std::int32_t ChannelIndex, bool Muted);
    // One pass: starts due entries, plays active players; false when nothing is
    // left to start and nothing plays.
    bool MC_PlayTick(double CurTime);
    // The song rendered from the last preparation's timeline: one list per used
    // lane, in lane order, each opening with its header. An event ends where the
    // next entry of its lane starts, as in live playback.
    std::vector<Render_MidiEventColClass> MC_RenderSong();

    // The first used lane of a track, -1 for none.
    std::int32_t MC_FindChannelByTrack(std::int16_t TrackID) const;
    // By start beat; among equal starts the order a selection sort leaves.
    void MC_SortTimeline();

    const std::vector<Entry>& Timeline() const { return timeline_; }
    std::int32_t TimelineCursor() const { return cursor_; }
    std::int32_t PoolCount(std::int32_t Style) const;
    mc_PartPlayer* PoolPlayer(std::int32_t Style, std::int32_t Slot) const;
    bool IsActive(std::int32_t Style, std::int32_t Slot) const;

    // A lane that gets a player: its style's pool, its slot there and the
    // channel-table slot of its channel.
    struct LanePlayer {
        std::int32_t Style = -1;  // -1: the lane plays nothing
        std::int32_t Slot = -1;
        std::int32_t ChannelIndex = -1;
    };
    // Which of the song's lanes get a player, indexed like the lanes.
    std::vector<LanePlayer> PlanLanes() const;

private:
    mc_PartPlayer* PlayerOfLane(std::int32_t Lane) const;
    void ScheduleLeadIns();
    void ConfigurePlayer(mc_PartPlayer& Player, const LanePlayer& Lane) const;

    MusicCreatorSong& song_;
    PlayerFactory newPlayer_;
    std::vector<Entry> timeline_;
    std::vector<LanePlayer> lanes_;  // the players the timeline's entries start
    std::int32_t cursor_ = 0;
    std::array<std::array<std::unique_ptr<mc_PartPlayer>, kMCPoolPlayers>, kMCPoolStyles> pools_;
    std::array<std::int32_t, kMCPoolStyles> poolCount_{};
    std::array<std::array<bool, kMCPoolPlayers>, kMCPoolStyles> active_{};
};

// The program's timeline, playing MCSong.
MCTimeline& ProgramTimeline();

}  // namespace mvr
