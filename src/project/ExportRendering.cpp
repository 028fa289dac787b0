#include "project/ExportRendering.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "output/CHannelPlayerClass.h"
#include "output/GCM_Midi.h"
#include "output/MidiCapture.h"
#include "output/OutputFX.h"
#include "output/PartPlayers.h"
#include "platform/ui/Ui.h"
#include "transport/ExportServices.h"

namespace mvr {
namespace {

constexpr double kAutomationStep = 1.0 / 64.0;

}  // namespace

void Render_MidiExport() {
    StartMidiCapture();
    const double unit = SongLength > 0.0 ? SongLength / 95.0 : 1.0;

    std::vector<std::unique_ptr<CHannelPlayerClass>> players;
    bool hasAudio = false;
    for (int slot = 0; slot < kUserChannelSlots; ++slot) {
        if (!ChannelSlotInUse(slot)) continue;
        if (IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])) {
            hasAudio = true;
            continue;
        }
        auto player = std::make_unique<CHannelPlayerClass>();
        player->SetChannel(0, slot);
        player->Ignora_Rec_ActiveNotes = true;
        player->InitChannel_MidiData();
        player->SetTimePos(0.0);
        if (ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get()) cc->Defrag_Data();
        players.push_back(std::move(player));
    }
    if (players.empty()) {
        EndMidiCapture();
        return;
    }
    if (hasAudio) ui::ShowWarning(kMidiCaptureAudioWarning);

    MidiCaptureTime = 0.0;
    SendAllPatches();
    ApplyAllOutChannelsFX();
    if (PartPlayers().MC_PreparePlayback) PartPlayers().MC_PreparePlayback();

    // The position is counted in steps, so that it never drifts from the tick grid.
    std::int64_t step = 0;
    double lastAutomation = -1000.0;
    long shownPercent = -1;
    for (;;) {
        const double t = static_cast<double>(step) / MidiTicksPerBeat;
        const long percent = std::min(100L, static_cast<long>(std::floor(t / unit)));
        if (percent != shownPercent) {
            shownPercent = percent;
            exporting::SetStatusLabel2(std::to_string(percent) + " %");
        }
        MidiCaptureTime = t;
        if (t - lastAutomation >= kAutomationStep) {
            PlayPanAutomationAt(t);
            PlayVolumeAutomationAt(t);
            lastAutomation = t;
        }
        std::size_t done = 0;
        for (auto& p : players) {
            p->PlayNextEvent(t);
            if (p->Done) ++done;
        }
        if (done == players.size()) break;
        ++step;
        ui::DoEvents();
    }
    EndMidiCapture();
}

}  // namespace mvr
