// Undo and redo of an edit to a channel of 100,000 events: the edit's step is
// recorded as the events editor records a move (the channel's events and every
// output's curves), one event is moved, and then Undo followed by Redo is timed,
// each of which writes the state it replaces into a step of the other direction
// and reads the held one back. Prints the median of several runs in
// milliseconds, and the time of recording the step on its own beside it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/AppPaths_Class.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "model/UndoModule.h"
#include "model/UndoPush.h"
#include "program/MsgManager.h"
#include "program/Wiring.h"
#include "support/Timing.h"

namespace {

using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;
constexpr int kEvents = 100000;
constexpr int kRuns = 9;

}  // namespace

int main() {
    using namespace mvr;
    char folder[] = "/tmp/melvora-bench-undo-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string paths = std::string(folder) + "/paths.cfg";
    if (FILE* f = std::fopen(paths.c_str(), "w")) {
        std::fprintf(f, "temp = %s\n", folder);
        std::fclose(f);
    }
    if (!AppPaths().LoadPaths(paths, true)) return 1;
    ResetModelGlobals();
    InitOutputChannels();
    CreatePatchLists();
    ResetGlobalChannels();
    ResetMsgManager();
    InstallProgramWiring();
    UndoEnabled = true;

    const std::int32_t id = SendMsg(Msg_AddChannel, false, false, true);
    const std::int32_t slot = GetChannelIndex(id);
    ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
    std::mt19937 rng(11);
    for (int i = 0; i < kEvents; ++i) {
        const NoteData n{static_cast<std::uint8_t>(36 + rng() % 60), 100, 0.5};
        cc.AddNewEvent(EventType_Note, static_cast<double>(rng() % 80000) / 8.0, &n);
    }
    SendMsg(Msg_UpdateSongLength);

    std::vector<double> pushes, undoRedo;
    bool restored = true;
    for (int run = 0; run < kRuns; ++run) {
        const std::int32_t moved = cc.GetEvent_ID(cc.FirstEventI);
        const auto t0 = Clock::now();
        if (!UndoPush(UndoPushKind::ChannelAndMaps, "Move Events", slot)) return 1;
        pushes.push_back(Ms(Clock::now() - t0));
        SendMsg(Msg_SetEventStart, id, moved, 0.0, 1.0);
        SendMsg(Msg_EventStartDone, id);

        const auto t1 = Clock::now();
        UndoModule::Undo();
        const double atUndo = cc.GetEventSlot(cc.GetEvent_I(moved)).StartTime;
        UndoModule::Redo();
        undoRedo.push_back(Ms(Clock::now() - t1));
        restored = restored && cc.GetEventSlot(cc.GetEvent_I(moved)).StartTime == atUndo + 1.0 &&
                   cc.GetTotalEvents() + 1 == kEvents;
    }
    UndoModule::ClearAllSteps();
    std::filesystem::remove_all(folder);
    if (!restored) {
        std::fprintf(stderr, "undo or redo did not bring the edit back\n");
        return 1;
    }
    std::printf("undo_redo_100k_events_ms: %.2f ms\n", Median(undoRedo));
    std::printf("undo_push_100k_events_ms: %.2f ms\n", Median(pushes));
    return 0;
}
