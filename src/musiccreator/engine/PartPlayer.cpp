/*
 * Creates the player object for a style code and works out what that player takes from its slot in
 * the channel table: patches, live velocity and output number. Patches and velocity are read
 * through one bounds check, so an index outside the table leaves the player's patches as they were
 * and gives velocity 0.
 */
#include "musiccreator/engine/PartPlayer.h"

#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MCStyles.h"
#include "musiccreator/engine/mc_BassClass.h"
#include "musiccreator/engine/mc_DrumsClass.h"
#include "musiccreator/engine/mc_GuitarCleanClass.h"
#include "musiccreator/engine/mc_GuitarDistClass.h"
#include "output/GCM_Midi.h"
#include "output/GMPatchNames.h"
#include "platform/numeric/Rounding.h"

namespace mvr {
namespace {

// Points into the global table itself, so later edits of the slot show through; callers must test
// for nullptr first.
const ChannelRecord* Record(std::int32_t ChannelIndex) {
    if (ChannelIndex < 0 || ChannelIndex >= kChannelTableSlots) return nullptr;
    return &ChannelTable[static_cast<std::size_t>(ChannelIndex)];
}

std::int32_t PatchIndexOf(std::int32_t Ref) {
    std::int32_t index = 0, program = 0, bank = 0;
    UnpackPatchRef(Ref, index, program, bank);
    return index;
}

}  // namespace

std::unique_ptr<mc_PartPlayer> NewStylePlayer(std::int32_t Style) {
    switch (Style) {
        case MCStyle_Drums: return std::make_unique<mc_DrumsClass>();
        case MCStyle_GuitarClean:
        case MCStyle_Piano: return std::make_unique<mc_GuitarCleanClass>();
        case MCStyle_GuitarDist: return std::make_unique<mc_GuitarDistClass>();
        case MCStyle_Bass: return std::make_unique<mc_BassClass>();
        default: return nullptr;
    }
}

void SetChannelPatches(mc_PartPlayer& Player, std::int32_t ChannelIndex) {
    const ChannelRecord* c = Record(ChannelIndex);
    if (c == nullptr) return;
    Player.SetPatches(c->Patch, PatchIndexOf(c->CustomInt[0]), PatchIndexOf(c->CustomInt[1]));
}

std::int32_t PartVelocity(std::int32_t ChannelIndex) {
    const ChannelRecord* c = Record(ChannelIndex);
    if (c == nullptr) return 0;
    // Intensity 100 gives 127; 50 gives 63.5, which rounds to the even 64.
    return static_cast<std::int32_t>(RoundHalfEven(c->Intensity * 1.27));
}

std::int32_t PartOutput(std::int32_t ChannelIndex) { return ChannelOutputNumber(ChannelIndex); }

}  // namespace mvr
