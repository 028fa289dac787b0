#pragma once
// The channel properties panel as the tests that only need its current channel
// have it: installed while it lives, every call to it left unanswered.

#include <cstdint>
#include <string>

#include "model/ViewInterfaces.h"

namespace mvr::test {

struct CurrentChannelPanel : ChannelPropertiesView {
    CurrentChannelPanel() { Views().ChannelProperties = this; }
    ~CurrentChannelPanel() override { Views().ChannelProperties = nullptr; }
    void ShowPanel() override {}
    void ChannelDeleted(std::int32_t) override {}
    void PatchChanged(std::int32_t, std::int32_t) override {}
    void IntensityChanged(std::int32_t, std::int32_t) override {}
    void VolumeChanged(std::int32_t, std::int32_t) override {}
    void PanChanged(std::int32_t, std::int32_t) override {}
    void NameChanged(std::int32_t, const std::string&) override {}
    void SoloChanged(std::int32_t, bool) override {}
    void MuteChanged(std::int32_t, bool) override {}
    void OutputChannel_Changed(std::int32_t, std::int32_t) override {}
    void UpdateChannelProperties() override {}
    void UpdateFX(std::int32_t) override {}
    void UpdateVSTDsp(std::int32_t) override {}
    void UnselectChannel() override {}
    void wbButton1_Click() override {}
    void wbButton3_Click() override {}
    void wbButton6_Click(std::int32_t) override {}
};

}  // namespace mvr::test
