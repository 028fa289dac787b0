/*
 * Connects the accompaniment engine to the model, the output and the runs by filling their hook
 * tables. The runs reach the program's timeline through one adapter, which asks ProgramTimeline()
 * anew at each call and holds no state of its own. Installing overwrites what the hooks held, so
 * repeating it changes nothing further.
 */
#include "program/MusicCreatorWiring.h"

#include <memory>

#include "model/ModelGlobals.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/MCEventDataOps.h"
#include "musiccreator/engine/MCTimeline.h"
#include "musiccreator/engine/MC_PlayerWrapperClass.h"
#include "output/PartPlayers.h"

namespace mvr {
namespace {

class TimelineRun final : public MusicCreatorRun {
public:
    void MC_Seek(double TimePos) override { ProgramTimeline().MC_Seek(TimePos); }
    void MC_SetChannelMute(std::int32_t Slot, bool Muted) override { ProgramTimeline().MC_SetChannelMute(Slot, Muted); }
    bool MC_PlayTick(double TimePos) override { return ProgramTimeline().MC_PlayTick(TimePos); }
    void MC_MuteAll() override { ProgramTimeline().MC_MuteAll(); }
    void MC_SetTimeOffset(double Offset) override { ProgramTimeline().TimelineOffset = Offset; }
    bool ScrollOnPlayback() const override {
        // An empty hook answers false; InstallMusicCreator does not fill this one.
        const auto& box = MCEngineHooks().ScrollOnPlayback;
        return box && box();
    }
    // The mvr:: prefix picks the free function; without it the method would call itself endlessly.
    void ClearBassPreFlag(MCEventData& Event) override { mvr::ClearBassPreFlag(Event); }
};

// The notes the guitar parts show go to the recording keyboard display the runs
// use, when it is there.
void ShowKeyNote(std::int32_t Note, bool Shown) {
    RecordingKeyboardView* keys = RunViews().RecordingKeyboard;
    if (keys == nullptr) return;
    if (Shown)
        keys->ShowNote(Note);
    else
        keys->HideNote(Note);
}

}  // namespace

MusicCreatorRun& ProgramMusicCreatorRun() {
    // Static, so the address kept in RunHooks() stays valid and ResetMusicCreatorWiring can
    // recognise it.
    static TimelineRun run;
    return run;
}

void InstallMusicCreator() {
    Services().MCEventData_Update = MCEventData_Update;
    Services().MCEventData_SetDefaults = MCEventData_SetDefaults;
    PartPlayers().NewMCPart = [] { return std::make_unique<MC_PlayerWrapperClass>(); };
    PartPlayers().MC_PreparePlayback = [] { ProgramTimeline().MC_PreparePlayback(); };
    PartPlayers().MC_RenderSong = [] { return ProgramTimeline().MC_RenderSong(); };
    RunHooks().MusicCreator = &ProgramMusicCreatorRun();
    MCEngineHooks().ShowKeyNote = ShowKeyNote;
}

void ResetMusicCreatorWiring() {
    // A different run installed meanwhile stays in place. The hooks in Services() and
    // PartPlayers() are not touched here; ResetProgramWiring replaces those tables whole.
    if (RunHooks().MusicCreator == &ProgramMusicCreatorRun()) RunHooks().MusicCreator = nullptr;
    MCEngineHooks() = MCEngineServices{};
}

}  // namespace mvr
