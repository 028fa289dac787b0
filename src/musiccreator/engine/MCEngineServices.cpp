/*
 * Keeps one shared note bridge pointer and one shared set of hooks; while the pointer is null,
 * notes go to a built-in bridge that forwards them to the output functions.
 */
#include "musiccreator/engine/MCEngineServices.h"

#include "output/GCM_Midi.h"

namespace mvr {
namespace {

class OutputBridge final : public MCNoteBridge {
public:
    void ChannelNoteOn(std::int32_t c, std::int32_t n, std::int32_t v, bool live) override { Channel_NoteOn(c, n, v, live); }
    void ChannelNoteOff(std::int32_t c, std::int32_t n, std::int32_t v, bool live) override { Channel_NoteOff(c, n, v, live); }
    void OutNoteOn(std::int32_t o, std::int32_t n, std::int32_t v, bool live) override { OutChannel_NoteOn(o, n, v, live); }
    void OutNoteOff(std::int32_t o, std::int32_t n, std::int32_t v, bool live) override { OutChannel_NoteOff(o, n, v, live); }
};

OutputBridge gOutputBridge;
MCNoteBridge* gBridge = nullptr;
MCEngineServices gServices;

}  // namespace

MCNoteBridge& MCNotes() { return gBridge != nullptr ? *gBridge : gOutputBridge; }

// The bridge stays the caller's and must outlive its time here; handing the returned pointer back
// restores the earlier state.
MCNoteBridge* SetMCNoteBridge(MCNoteBridge* Bridge) {
    MCNoteBridge* before = gBridge;
    gBridge = Bridge;
    return before;
}

MCEngineServices& MCEngineHooks() { return gServices; }

}  // namespace mvr
