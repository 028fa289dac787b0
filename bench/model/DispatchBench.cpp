// One event added through the dispatcher, as an editor adds it: Msg_AddEvent
// followed by Msg_AddEventsDone (which recomputes the song length and moves the
// curves' ends), into a channel that already holds 100,000 events. Prints the
// mean time of the pair in microseconds, the median over several runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "program/MsgManager.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEvents = 100000;
constexpr int kPairs = 2000;
constexpr int kRuns = 7;

}  // namespace

int main() {
    using namespace mvr;
    ResetModelGlobals();
    InitOutputChannels();
    CreatePatchLists();
    ResetGlobalChannels();
    ResetMsgManager();

    const std::int32_t id = SendMsg(Msg_AddChannel, false, false, true);
    ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(GetChannelIndex(id))].ChannelClass;
    std::mt19937 rng(7);
    for (int i = 0; i < kEvents; ++i) {
        const NoteData n{static_cast<std::uint8_t>(36 + rng() % 60), 100, 0.5};
        cc.AddNewEvent(EventType_Note, static_cast<double>(rng() % 80000) / 8.0, &n);
    }
    SendMsg(Msg_AddEventsDone);

    std::vector<double> means;
    for (int run = 0; run < kRuns; ++run) {
        const NoteData n{60, 100, 1.0};
        const auto t0 = Clock::now();
        for (int i = 0; i < kPairs; ++i) {
            SendMsg(Msg_AddEvent, id, EventType_Note, static_cast<double>(rng() % 80000) / 8.0, &n);
            SendMsg(Msg_AddEventsDone);
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        means.push_back(us / kPairs);
    }
    if (cc.GetTotalEvents() + 1 != kEvents + kRuns * kPairs || SongLength <= 0.0) {
        std::fprintf(stderr, "the events did not arrive\n");
        return 1;
    }
    std::sort(means.begin(), means.end());
    std::printf("dispatch_add_event_us: %.2f us\n", means[means.size() / 2]);
    return 0;
}
