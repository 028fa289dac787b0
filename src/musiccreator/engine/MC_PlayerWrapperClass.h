#pragma once
// PLACEHOLDER: one accompaniment part played on its own (style keys, previews,
// Music Creator events in channels); its owner replaces this file.

#include <memory>

#include "musiccreator/engine/PartPlayer.h"
#include "output/PartPlayers.h"

namespace mvr {

class MC_PlayerWrapperClass final : public MCPartPlayer {
public:
    void SetStyle(std::int32_t Style) override;
    void SetClassParams(double StartTime, double EvLength, std::int32_t WorkChannelI, bool RecMode) override;
    void LoadData(const std::array<std::uint8_t, 201>& Block) override;
    bool Play(double CurTime) override;
    void MuteActiveNotes() override;
    void SetMuteStatus(std::int16_t NewStatus) override;
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List) override;
};

}  // namespace mvr
