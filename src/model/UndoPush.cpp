/*
 * Forwards undo pushes and pops to the one installed target, so that editing code needs no
 * knowledge of the stacks. Until a target is installed, a push returns a default result and a pop
 * does nothing. A constant table, indexed by the push kind, describes the kinds.
 */
#include "model/UndoPush.h"

namespace mvr {
namespace {

UndoPushTarget* g_target = nullptr;

// The first flag is set for the kinds whose recording reads Index, the second for those that also
// read Param.
constexpr std::array<UndoPushKindInfo, kUndoPushKinds> kKinds = {{
    {"ChannelEvents", true, false},
    {"MusicCreator", false, false},
    {"TempoMap", false, false},
    {"SongAndMC", false, false},
    {"ChannelAdded", true, false},
    {"ChannelRemoved", true, false},
    {"ChannelFX", true, false},
    {"Item", true, true},
    {"ChannelAndMaps", true, false},
    {"AllChannels", false, false},
    {"AllChannelsAndMC", false, false},
    {"ChannelRecord", true, false},
    {"ChannelVolume", true, false},
    {"VolumeMap", true, false},
    {"AudioCurve", true, true},
    {"ChannelName", true, false},
    {"PanMap", true, false},
}};
static_assert(static_cast<std::size_t>(UndoPushKind::PanMap) + 1 == kUndoPushKinds, "one row per kind");

}  // namespace

const UndoPushKindInfo& DescribeUndoPush(UndoPushKind What) { return kKinds.at(static_cast<std::size_t>(What)); }

// The target isn't owned and must outlive its installation. Returning the previous one lets a
// caller put it back; null uninstalls.
UndoPushTarget* InstallUndoPushTarget(UndoPushTarget* target) {
    UndoPushTarget* previous = g_target;
    g_target = target;
    return previous;
}

UndoPushTarget* InstalledUndoPushTarget() { return g_target; }

UndoPushResult UndoPush(UndoPushKind What, const std::string& Caption, std::int32_t Index, std::int32_t Param) {
    if (!g_target) return {};
    return g_target->Push(UndoPushRequest{What, Caption, Index, Param});
}

void PopUndoStep() {
    if (g_target) g_target->PopUndoStep();
}

}  // namespace mvr
