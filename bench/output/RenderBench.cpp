// Rendering a whole song for the event player: 100 MIDI channels of 1,000 notes
// each, rendered and handed to the program's event player (which copies and
// sorts each list), as before every playback. Prints "name: value unit" lines;
// each figure is the median of several runs.
//
//   render_all_channels_ms    RenderAllChannels with the event player taking the lists
//   render_lists_only_ms      the same with a player that takes nothing (the rendering alone)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "output/RenderModule.h"
#include "output/GCM_Midi.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "platform/eventplayer/Corvane.h"

using namespace mvr;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kChannels = 100;
constexpr int kNotes = 1000;
constexpr int kRuns = 9;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BuildSong() {
    ResetGlobalChannels();
    for (int slot = 0; slot < kChannels; ++slot) {
        AddChannel(slot + 1, false, slot, true, "");
        ChannelTable[static_cast<std::size_t>(slot)].OutputIndex = static_cast<std::uint8_t>(slot % 32);
        ChannelClass& cc = RequireChannelClass(slot);
        for (int k = 0; k < kNotes; ++k) {
            NoteData n;
            n.Note = static_cast<std::uint8_t>(30 + (k * 7 + slot) % 60);
            n.Velocity = static_cast<std::uint8_t>(60 + k % 60);
            n.Length = 0.25 + (k % 4) * 0.125;
            cc.AddNewEvent(EventType_Note, k * 0.5 + (slot % 8) * 0.01, &n);
        }
    }
}

class Discard final : public RenderPlayerCalls {
public:
    std::int16_t Init_Buffers(std::int32_t, std::int32_t) override { return 1; }
    bool AddEvents(std::int32_t, const RenderEvent* r, std::int32_t last) override {
        sink_ += r[last / 2].Time;
        return true;
    }
    bool Channel_UpdateModded(std::int32_t, const RenderEvent*, std::int32_t) override { return true; }
    void Player_Stop() override {}
    std::int16_t Player_IsPaused() override { return 1; }
    double sink_ = 0.0;
};

double TimeRender(int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        const bool ok = RenderAllChannels(false, -1);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!ok) std::fprintf(stderr, "the player refused the lists\n");
    }
    return Median(ms);
}

}  // namespace

int main() {
    InitOutputChannels();
    CreatePatchLists();
    ResetGCMMidi();
    BuildSong();

    Discard discard;
    RenderModuleServices().Player = &discard;
    const double alone = TimeRender(kRuns);
    RenderModuleServices().Player = nullptr;

    corvane::InitDLL();
    const double withPlayer = TimeRender(kRuns);
    corvane::FreeDLL();

    std::printf("render_all_channels_ms: %.2f ms\n", withPlayer);
    std::printf("render_lists_only_ms: %.2f ms\n", alone);
    return 0;
}
