/*
 * Plays a single part through one of four kept players against its own clock. PreviewPart stops
 * what sounds, prepares player and clock, and starts the timer; each timer step then finds the
 * player again through PlayTimerTag and either plays on or ends the preview. Stopping lowers the
 * flags and runs that same step, so notes end in one place.
 */
#include "musiccreator/window/MCPartPreview.h"

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "musiccreator/engine/MCStyles.h"
#include "musiccreator/engine/PartPlayer.h"
#include "musiccreator/engine/MCArranger.h"

namespace mvr {

namespace {

// The player (and flag) index of a style code or tag digit; -1 for none.
int PlayerOf(std::int32_t Style) {
    switch (Style) {
        case MCStyle_Drums: return 0;
        case MCStyle_GuitarClean:
        case MCStyle_Piano: return 1;
        case MCStyle_GuitarDist: return 2;
        case MCStyle_Bass: return 3;
        default: return -1;
    }
}

// The style code of the one player each index keeps.
constexpr std::array<std::int32_t, MCPartPreview::kPlayers> kPlayerStyle = {MCStyle_Drums, MCStyle_GuitarClean,
                                                                            MCStyle_GuitarDist, MCStyle_Bass};

}  // namespace

MCPartPreview::MCPartPreview(VGetTickCount::MsSource Now) : now_(std::move(Now)) {}

// Defined here, where PartPlayer.h is included, because the header only declares mc_PartPlayer and
// unique_ptr needs the full type to delete it.
MCPartPreview::~MCPartPreview() = default;

void MCPartPreview::SetTimer(bool Enabled) {
    if (PlayTimerEnabled == Enabled) return;
    PlayTimerEnabled = Enabled;
    if (TimerEnabledChanged) TimerEnabledChanged(Enabled);
}

bool MCPartPreview::PreviewPart(std::int32_t DataType, std::int32_t EventI, const std::uint8_t* Block) {
    // Must come before the tag is changed, since the tag still names the player that has to be
    // silenced. It also precedes the checks, so a refused request stops the old preview too.
    pv_StopCtrlPlayback();
    const int p = PlayerOf(DataType);
    const MCData* e = arranger::UsedEventAt(EventI);
    if (p < 0 || e == nullptr || Block == nullptr) return false;
    const std::int32_t lane = arranger::FindChannelByTrackID(e->TrackID);
    if (lane < 0) return false;
    const std::int32_t c = GetChannelIndexEx(MCSong.Channels[static_cast<std::size_t>(lane)].ChannelID, false);
    if (c < 0) return false;

    if (!clock_)
        clock_ = std::make_unique<VGetTickCount>(now_, nullptr, [](float, std::int32_t, double, std::int32_t, double) {});
    clock_->CurBPM = SongBPM;
    clock_->UseTempoChanges = true;
    auto& player = players_[static_cast<std::size_t>(p)];
    if (!player) player = NewStylePlayer(kPlayerStyle[static_cast<std::size_t>(p)]);

    // Each style's own order: the drums load first and need no muting (a load
    // ends their notes); the distorted guitar takes its channel and patches
    // before its riff; the others take their channel last.
    if (p != 0) player->MuteActiveNotes();
    player->StartTime = e->StartTime;
    // The player's start and the clock's offset are the same beat, so an event at beat 16 is
    // played from 16 and not from 0.
    clock_->AddValue = e->StartTime;
    if (p == 2) {
        player->WorkChannelI = c;
        SetChannelPatches(*player, c);
    }
    player->LoadData(Block);
    player->EvLength = e->Length;
    player->WorkChannelI = c;
    PreviewPlaying[static_cast<std::size_t>(p)] = true;

    // The tag keeps the style, not the player index: piano stores "4", which PlayerOf maps to
    // player 1.
    PlayTimerTag = std::to_string(DataType);
    SetTimer(true);
    clock_->Reset();
    return true;
}

void MCPartPreview::PlayTimer_Timer() {
    if (PlayTimerTag.size() != 1) return;
    const int p = PlayerOf(PlayTimerTag[0] - '0');
    if (p < 0) return;
    mc_PartPlayer* player = players_[static_cast<std::size_t>(p)].get();
    bool& flag = PreviewPlaying[static_cast<std::size_t>(p)];
    // A lowered flag keeps Play from being called, and the code falls through to the muting below.
    if (flag && player != nullptr && clock_ && player->Play(clock_->GetTime())) return;
    if (player != nullptr) player->MuteActiveNotes();
    flag = false;
    SetTimer(false);
}

bool MCPartPreview::CtrlIsPlaying() const {
    for (const bool f : PreviewPlaying)
        if (f) return true;
    return false;
}

void MCPartPreview::pv_StopCtrlPlayback() {
    // The flags must fall before the step, or it would play on. Before the first preview the tag
    // is empty and the step does nothing.
    PreviewPlaying.fill(false);
    PlayTimer_Timer();
}

}  // namespace mvr
