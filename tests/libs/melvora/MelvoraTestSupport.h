#pragma once
// A fixture for the melvora library's tests: the engine runs on the "no sound"
// device, the library (linked into the test) has the program's host calls, and
// test plug-ins load as instruments through the program's plug-in host. Every
// instrument loaded is freed, and the library's slots emptied, at the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vst/MelvoraInterface.h"
#include "platform/vst/PluginHost.h"
#include "platform/vst/plugins/PluginAccess.h"

namespace mvr::test {

class MelvoraTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads a test plug-in ("mvr_sine", ...) as an instrument; 0 when it fails.
    vst::PluginHandle Load(const std::string& plugin);
    // Loads it and registers it in the library (the slot index, expected >= 0).
    vst::PluginHandle LoadRegistered(const std::string& plugin);
    static vst::AEffect* EffectOf(vst::PluginHandle h);

    // Renders `bytes` as the wrapper stream does (stereo), or through VST_GetData
    // (mono), into a buffer first filled with `fill`.
    std::vector<std::int16_t> Render(vst::PluginHandle h, int bytes, bool mono = false, std::int16_t fill = 0x5555);

    std::vector<vst::PluginHandle> loaded_;
};

// The MIDI messages a sine plug-in took, 3 bytes each.
std::vector<std::vector<int>> SineMidi(const std::string& plugin, vst::AEffect* e);
// The frame counts of the sine plug-in's processing calls.
std::vector<int> SineProcessCalls(const std::string& plugin, vst::AEffect* e);
int SineEventCalls(const std::string& plugin, vst::AEffect* e);
void SineReset(const std::string& plugin, vst::AEffect* e);
void SineFixedOutput(const std::string& plugin, vst::AEffect* e, float value);

}  // namespace mvr::test
