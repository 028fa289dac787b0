#pragma once
// The VST list as the plug-in loader reads it, held in a plain vector.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vst/PluginHost.h"
#include "vst/VSTLoading.h"

namespace mvr::test {

class FakeList final : public VSTListLookup {
public:
    std::vector<VSTLoadEntry> entries;
    std::int32_t UpperBound() override { return static_cast<std::int32_t>(entries.size()) - 1; }
    bool Entry(std::int32_t i, VSTLoadEntry& out) override {
        if (i < 0 || i >= static_cast<std::int32_t>(entries.size())) return false;
        out = entries[static_cast<std::size_t>(i)];
        return true;
    }
    // Adds the plug-in file as the scan lists it: probed through the host layer
    // for its information, loadable, shown as `display`. Returns its index.
    std::int32_t AddProbed(const std::string& path, const std::string& display) {
        VSTLoadEntry e;
        e.DllPath = path;
        e.DllSize = static_cast<std::int32_t>(std::filesystem::file_size(path));
        e.Loadable = true;
        e.DisplayName = display;
        const vst::PluginHandle probe = vst::SetEffect(0, path, 0, 100);
        EXPECT_NE(probe, 0u) << path;
        vst::GetInfo(probe, e.Info);
        vst::RemoveEffect(0, probe);
        e.Info.aeffect = nullptr;
        entries.push_back(e);
        return static_cast<std::int32_t>(entries.size()) - 1;
    }
};

}  // namespace mvr::test
