#include "model/UndoPush.h"

namespace mvr {
namespace {
UndoPushTarget* g_target = nullptr;
}  // namespace

UndoPushTarget* InstallUndoPushTarget(UndoPushTarget* target) {
    UndoPushTarget* previous = g_target;
    g_target = target;
    return previous;
}

UndoPushTarget* InstalledUndoPushTarget() { return g_target; }

void UndoPush_ChannelEvents(std::int32_t ChannelIndex, const std::string& Caption) {
    if (g_target) g_target->UndoPush_ChannelEvents(ChannelIndex, Caption);
}
void UndoPush_MusicCreator(const std::string& Caption) {
    if (g_target) g_target->UndoPush_MusicCreator(Caption);
}
void UndoPush_TempoMap(const std::string& Caption) {
    if (g_target) g_target->UndoPush_TempoMap(Caption);
}
void UndoPush_SongAndMC(const std::string& Caption) {
    if (g_target) g_target->UndoPush_SongAndMC(Caption);
}
void UndoPush_ChannelAdded(const std::string& Caption, std::int32_t ChannelID) {
    if (g_target) g_target->UndoPush_ChannelAdded(Caption, ChannelID);
}
void UndoPush_ChannelRemoved(const std::string& Caption, std::int32_t ChannelID) {
    if (g_target) g_target->UndoPush_ChannelRemoved(Caption, ChannelID);
}
void UndoPush_ChannelFX(std::int32_t EffectSlot, const std::string& Caption) {
    if (g_target) g_target->UndoPush_ChannelFX(EffectSlot, Caption);
}
void UndoPush_Item(std::int32_t Kind, std::int32_t ChannelIndex, const std::string& Caption) {
    if (g_target) g_target->UndoPush_Item(Kind, ChannelIndex, Caption);
}
void UndoPush_ChannelAndMaps(std::int32_t ChannelIndex, const std::string& Caption) {
    if (g_target) g_target->UndoPush_ChannelAndMaps(ChannelIndex, Caption);
}
void UndoPush_AllChannels(const std::string& Caption) {
    if (g_target) g_target->UndoPush_AllChannels(Caption);
}
void UndoPush_AllChannelsAndMC(const std::string& Caption) {
    if (g_target) g_target->UndoPush_AllChannelsAndMC(Caption);
}
void UndoPush_ChannelRecord(std::int32_t ChannelIndex, const std::string& Caption) {
    if (g_target) g_target->UndoPush_ChannelRecord(ChannelIndex, Caption);
}
void UndoPush_ChannelVolume(std::int32_t ChannelIndex, const std::string& Caption) {
    if (g_target) g_target->UndoPush_ChannelVolume(ChannelIndex, Caption);
}
void UndoPush_VolumeMap(std::int32_t OutputIndex, const std::string& Caption) {
    if (g_target) g_target->UndoPush_VolumeMap(OutputIndex, Caption);
}
void UndoPush_AudioCurve(std::int32_t ChannelID, std::int32_t Curve, const std::string& Caption) {
    if (g_target) g_target->UndoPush_AudioCurve(ChannelID, Curve, Caption);
}
void UndoPush_ChannelName(std::int32_t ChannelIndex) {
    if (g_target) g_target->UndoPush_ChannelName(ChannelIndex);
}
void UndoPush_PanMap(std::int32_t OutputIndex, const std::string& Caption) {
    if (g_target) g_target->UndoPush_PanMap(OutputIndex, Caption);
}
void PopUndoStep() {
    if (g_target) g_target->PopUndoStep();
}

}  // namespace mvr
