#pragma once
// PLACEHOLDER: the mc_BassClass part player; its owner replaces this file.

#include "musiccreator/engine/PartPlayer.h"

namespace mvr {

class mc_BassClass final : public mc_PartPlayer {
public:
    ~mc_BassClass() override;
    void SetMuteStatus(std::int16_t NewStatus) override;
    bool Play(double CurTime) override;
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List) override;
    void MuteActiveNotes() override;
    void LoadData(const std::uint8_t* Block) override;
};

}  // namespace mvr
