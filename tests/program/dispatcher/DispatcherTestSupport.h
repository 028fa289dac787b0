#pragma once
// A clean project under the program's own wiring, with recording doubles for
// every window, for the undo pushes and for the services whose subsystems are
// not built yet, the output effects' tables at their defaults, and a clock the
// test moves.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "base/AppPaths_Class.h"
#include "model/UndoModule.h"
#include "output/OutputFX.h"
#include "program/MsgManager.h"
#include "program/Wiring.h"
#include "model/ChannelViewFakes.h"
#include "model/ModelTestSupport.h"
#include "support/TempDir.h"

namespace mvr::test {

// A message as a window sent it: "code(arg,arg)", each argument with its kind
// ("i16:", "d:" and "b:" mark Integer, Double and Boolean; Long plain; text quoted).
inline std::string Describe(std::int32_t code, const std::vector<MsgArg>& args) {
    std::string s = std::to_string(code) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) s += ",";
        std::visit(
            [&s](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int16_t>) s += "i16:" + std::to_string(v);
                else if constexpr (std::is_same_v<T, std::int32_t>) s += std::to_string(v);
                else if constexpr (std::is_same_v<T, double>) {
                    char buf[32];
                    std::snprintf(buf, sizeof buf, "d:%g", v);
                    s += buf;
                } else if constexpr (std::is_same_v<T, bool>) s += v ? "b:1" : "b:0";
                else if constexpr (std::is_same_v<T, std::string>) s += "'" + v + "'";
                else s += "?";
            },
            args[i].Get());
    }
    return s + ")";
}

class DispatcherTest : public ChannelTableTest {
protected:
    void SetUp() override {
        ChannelTableTest::SetUp();
        ResetFXTables();
        ResetMsgManager();
        InstallProgramWiring();
        // The recording windows, the channel list's among them, in place of the program's own.
        views.Install();
        // The undo pushes are recorded here; the undo tests run the program's own stacks.
        InstallUndoPushTarget(&undo);
        MsgServices().NowMs = [this] { return now; };
        MsgServices().AddAudioChannelFxChain = [this](std::int32_t id) {
            services.push_back("AddAudioChannelFxChain(" + Num(id) + ")");
        };
        MsgServices().RebuildAudioRouting = [this](bool decode, std::int32_t reserved) {
            services.push_back("RebuildAudioRouting(" + Num(decode) + "," + Num(reserved) + ")");
        };
    }
    void TearDown() override {
        ResetProgramWiring();
        ResetMsgManager();
        ResetFXTables();
        ChannelTableTest::TearDown();
    }

    // A channel added as the channel list adds one; returns its ID.
    std::int32_t NewChannel(bool audio = false) { return SendMsg(Msg_AddChannel, audio, false, false, MsgArg(), 0); }
    static ChannelClass& CCOf(std::int32_t id) { return *ChannelObjects[static_cast<std::size_t>(GetChannelIndex(id))].ChannelClass; }
    static std::string Ev(std::int32_t id, const std::string& call) { return "ev" + std::to_string(id) + "." + call; }
    static std::string Au(std::int32_t id, const std::string& call) { return "au" + std::to_string(id) + "." + call; }

    RecordingViews views;
    FakeUndo undo;
    CallLog services;
    std::int64_t now = 1000000;
};

// Runs a message (or a conversion) and returns the kind of failure it ended
// with: a message fails at SendMsg, a conversion throws.
template <typename F>
std::optional<FailureKind> FailureOf(F&& send) {
    ResetMsgFailure();
    try {
        send();
    } catch (const ModelError& e) {
        return e.Kind();
    }
    if (const auto& failure = LastMsgFailure()) return failure->Kind;
    return std::nullopt;
}

// The dispatcher with the program's own undo stacks: their work files in a
// temp folder of the test's own, and four melodic patches to choose from.
class UndoDispatcherTest : public DispatcherTest {
protected:
    void SetUp() override {
        DispatcherTest::SetUp();
        std::filesystem::create_directories(dir / "temp");
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", "temp = " + (dir / "temp") + "\n"), true));
        UndoModule::ResetUndoModule();
        UndoEnabled = true;
        InstallUndoPushTarget(&UndoModule::Target());
        for (int i = 0; i < 4; ++i)
            MelodicPatchList[static_cast<std::size_t>(i)] = PatchEntry{"p", static_cast<std::int16_t>(i), 0, 0};
    }
    void TearDown() override {
        UndoModule::ResetUndoModule();
        AppPaths().Clear();
        DispatcherTest::TearDown();
    }
    TempDir dir;
};

}  // namespace mvr::test
