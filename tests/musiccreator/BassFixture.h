#pragma once
// What the bass, wrapper and block tests share: a patterns folder in a temporary
// folder, one channel in the channel table (output 3 at full intensity: live
// velocity 127), a recording note bridge, and bass blocks.

#include <gtest/gtest.h>

#include <string>

#include "RecordingBridge.h"
#include "base/AppPaths_Class.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "support/TempDir.h"

namespace mvr::test::bassfixture {

inline constexpr std::int32_t kSlot = 5;
inline constexpr std::int32_t kOutput = 3;

// A bass block: a fill, a lead-in (empty: none), the key root and chord root.
inline MCBlockField BassBlock(const std::string& Fill, const std::string& Pre = "", std::uint8_t KeyRoot = 0,
                              std::uint8_t ChordNote = 0) {
    MCBlockField f{};
    MCCtrlBlock b(f);
    b.SetChordNote(ChordNote);
    b.SetInitialised(255);
    b.SetFillName(Fill);
    b.SetFillSet(Fill.empty() ? 0 : -1);
    b.SetPreName(Pre);
    b.SetPreSet(Pre.empty() ? 0 : -1);
    b.SetKeyRoot(KeyRoot);
    return f;
}

class BassFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths().Clear();
        AppPaths().LoadPaths(dir.Write("paths.cfg", "patterns=" + (dir / "patterns") + "\n"), true);
        InitOutputChannels();
        ResetGlobalChannels();
        ChannelRecord& c = ChannelTable[kSlot];
        c.InUse = -1;
        c.OutputIndex = static_cast<std::uint8_t>(kOutput);
        c.Intensity = 100;
        hooks = MCEngineHooks();
        MCEngineHooks() = MCEngineServices{};
    }
    void TearDown() override {
        MCEngineHooks() = hooks;
        ResetGlobalChannels();
        AppPaths().Clear();
    }
    void Fill(const std::string& name, const std::string& text) const { dir.Write("patterns/bass/" + name + ".txt", text); }
    void Pre(const std::string& name, const std::string& text) const { dir.Write("patterns/bass/" + name + ".pre", text); }

    TempDir dir;
    RecordingBridge bridge;
    MCEngineServices hooks;
};

}  // namespace mvr::test::bassfixture
