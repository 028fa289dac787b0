#pragma once
// The notes a guitar player has sounding on its channel's output, and the one
// way its live notes go out: a note-on ends the same note first when it is
// held, a note-off goes out only for a held note, and releasing them all leaves
// none held. Each note is shown on (or hidden from) the recording keyboard when
// the player's ShowKeyStatus is set.

#include <array>
#include <cstdint>

#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/PartPlayer.h"

namespace mvr {

class HeldOutNotes {
public:
    bool Holds(std::int32_t Note) const { return Valid(Note) && held_[static_cast<std::size_t>(Note)]; }

    void On(const mc_PartPlayer& Player, std::int32_t Note) {
        if (!Valid(Note)) return;
        if (Holds(Note)) Off(Player, Note);
        MCNotes().OutNoteOn(PartOutput(Player.WorkChannelI), Note, PartVelocity(Player.WorkChannelI), Player.RecMode);
        Show(Player, Note, true);
        held_[static_cast<std::size_t>(Note)] = true;
    }

    void Off(const mc_PartPlayer& Player, std::int32_t Note) {
        if (!Holds(Note)) return;
        held_[static_cast<std::size_t>(Note)] = false;
        MCNotes().OutNoteOff(PartOutput(Player.WorkChannelI), Note, kOffVelocity, Player.RecMode);
        Show(Player, Note, false);
    }

    // Every held note ended, lowest first.
    void ReleaseAll(const mc_PartPlayer& Player) {
        for (std::int32_t n = 0; n < 128; ++n) Off(Player, n);
    }

private:
    static constexpr std::int32_t kOffVelocity = 100;
    static bool Valid(std::int32_t Note) { return Note >= 0 && Note <= 127; }
    static void Show(const mc_PartPlayer& Player, std::int32_t Note, bool Shown) {
        if (Player.ShowKeyStatus && MCEngineHooks().ShowKeyNote) MCEngineHooks().ShowKeyNote(Note, Shown);
    }

    std::array<bool, 128> held_{};
};

}  // namespace mvr
