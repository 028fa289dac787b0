// The Standard MIDI File import: reading any bytes, then building channels from
// what was read, into an empty project.

#include <cstdint>
#include <vector>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "project/MidiImport_Class.h"

namespace {

// Traps rather than asserting, so the checks still stop the run when NDEBUG is defined.
void Require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mvr;
    // A static's initialiser runs once per process, so later inputs reuse the patch lists built
    // for the first.
    static const bool once = [] {
        CreatePatchLists();
        return true;
    }();
    (void)once;
    // Channels and tempo changes are globals that outlive a call; left over from an earlier input,
    // they would upset the channel count compared below.
    ResetGlobalChannels();
    TempoMap.Clear();
    MidiImport_Class importer;
    ProjectInfoRecord texts;
    const bool ok = importer.ImportMidiData(std::vector<std::uint8_t>(data, data + size), texts);
    // Checked before the result is looked at, so even a refused file must leave only in-range
    // events and tempos.
    for (const MidiImportEvent& e : importer.Events())
        Require(e.Channel < 16 && e.Value < 128 && e.Velocity < 128 && e.Tick >= 0 && e.Kind >= 1 && e.Kind <= 5);
    for (const MidiImportTempo& t : importer.Tempos()) Require(t.BPM > 0 && t.BPM <= 32767 && t.Tick > 0);
    if (!ok) return 0;
    Require(CountChannels() == static_cast<std::int32_t>(importer.ChannelsAdded().size()));
    for (int slot = 0; slot < kUserChannelSlots; ++slot) {
        if (!ChannelSlotInUse(slot)) continue;
        const ChannelClass& cc = *ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass;
        // Starts may repeat but not fall: 0, 2, 2 passes, while 2 then 1.5 traps, as does a
        // negative first start.
        double last = 0.0;
        for (std::int32_t i = cc.FirstEventI; i >= 0; i = cc.Get_NextEventI(i)) {
            double start = 0;
            std::int32_t type = 0, id = 0;
            EventData event;
            // The event must hold a note pointer, or std::get below throws.
            Require(cc.ReadEvent(i, start, type, id, event) == i && type == 0);
            const NoteData* n = std::get<const NoteData*>(event);
            Require(n->Note < 128 && n->Length > 0.001 && start >= last);
            last = start;
        }
    }
    for (const auto& c : TempoMap.ListedChanges()) Require(c.TempoBPM > 0);
    return 0;
}
