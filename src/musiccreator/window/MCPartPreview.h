#pragma once
// The arranger's one-part preview: a part box's play button plays that one
// event on its own, live, through the main channel of the event's lane, from the
// event's start for its length, against a clock of its own that follows the
// tempo map from that start. Four players (drums, clean guitar which also plays
// piano, distorted guitar, bass) and the clock are made on first use and kept.
// A 10 ms timer steps the preview; the window runs the timer and mirrors
// PlayTimerEnabled into it. A new preview stops the one that sounds.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/VGetTickCount.h"

namespace mvr {

class mc_PartPlayer;

class MCPartPreview {
public:
    // The players and their flags: 0 drums, 1 clean guitar and piano,
    // 2 distorted guitar, 3 bass.
    static constexpr std::size_t kPlayers = 4;

    // Now: where the preview clock reads its milliseconds (unset: the program's clock).
    explicit MCPartPreview(VGetTickCount::MsSource Now = {});
    ~MCPartPreview();
    MCPartPreview(const MCPartPreview&) = delete;
    MCPartPreview& operator=(const MCPartPreview&) = delete;

    std::array<bool, kPlayers> PreviewPlaying{};
    // The style code of the part being previewed, as text ("0" to "4"); empty
    // before the first preview.
    std::string PlayTimerTag;
    bool PlayTimerEnabled = false;
    // Told whenever PlayTimerEnabled changes.
    std::function<void(bool Enabled)> TimerEnabledChanged;

    // Plays event EventI (a used event of a used lane) with Block, the box's own
    // copy of its settings, through the player of DataType. A sounding preview
    // stops first. False when nothing started (no such event, lane, channel or style).
    bool PreviewPart(std::int32_t DataType, std::int32_t EventI, const std::uint8_t* Block);
    // One step: by the tag, the player plays what is due on the clock; when its
    // flag is down or its part is over, its sounding notes end, the flag goes
    // down and the timer stops.
    void PlayTimer_Timer();
    bool CtrlIsPlaying() const;
    // Every flag down and one step at once.
    void pv_StopCtrlPlayback();

    // The player of a flag index (nullptr before its first use) and the clock.
    mc_PartPlayer* Player(std::size_t Index) const { return players_[Index].get(); }
    VGetTickCount* Clock() const { return clock_.get(); }

private:
    void SetTimer(bool Enabled);

    VGetTickCount::MsSource now_;
    std::array<std::unique_ptr<mc_PartPlayer>, kPlayers> players_;
    std::unique_ptr<VGetTickCount> clock_;
};

}  // namespace mvr
