// PLACEHOLDER: the timeline and the song render; its owner replaces this file.
#include "musiccreator/engine/MCTimeline.h"

namespace mvr {

MCTimeline::MCTimeline(MusicCreatorSong& Song, PlayerFactory NewPlayer) : song_(Song), newPlayer_(std::move(NewPlayer)) {}
MCTimeline::~MCTimeline() = default;
void MCTimeline::MC_PreparePlayback() {}
void MCTimeline::MC_Seek(double) {}
void MCTimeline::MC_MuteAll() {}
void MCTimeline::MC_SetChannelMute(std::int32_t, bool) {}
bool MCTimeline::MC_PlayTick(double) { return false; }
std::vector<Render_MidiEventColClass> MCTimeline::MC_RenderSong() { return {}; }
std::int32_t MCTimeline::MC_FindChannelByTrack(std::int16_t) const { return -1; }
void MCTimeline::MC_SortTimeline() {}
std::int32_t MCTimeline::PoolCount(std::int32_t) const { return 0; }
mc_PartPlayer* MCTimeline::PoolPlayer(std::int32_t, std::int32_t) const { return nullptr; }
bool MCTimeline::IsActive(std::int32_t, std::int32_t) const { return false; }
MCTimeline& ProgramTimeline() {
    static MCTimeline timeline;
    return timeline;
}

}  // namespace mvr
