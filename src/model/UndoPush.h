#pragma once
// The push operations through which an edit records its undo step before it
// changes the project. The undo stacks implement this interface and install
// themselves at start-up; until something is installed the pushes do nothing
// (as while undo is not enabled). Callers use the free functions below.

#include <cstdint>
#include <string>

namespace mvr {

// Item kinds that callers pass to UndoPush_Item.
inline constexpr std::int32_t UndoKind_ChannelAdded = 6;
inline constexpr std::int32_t UndoKind_ChannelRemoved = 7;

class UndoPushTarget {
public:
    virtual ~UndoPushTarget() = default;
    virtual void UndoPush_ChannelEvents(std::int32_t ChannelIndex, const std::string& Caption) = 0;
    virtual void UndoPush_MusicCreator(const std::string& Caption) = 0;
    virtual void UndoPush_TempoMap(const std::string& Caption) = 0;
    virtual void UndoPush_SongAndMC(const std::string& Caption) = 0;
    virtual void UndoPush_ChannelAdded(const std::string& Caption, std::int32_t ChannelID) = 0;
    virtual void UndoPush_ChannelRemoved(const std::string& Caption, std::int32_t ChannelID) = 0;
    virtual void UndoPush_ChannelFX(std::int32_t EffectSlot, const std::string& Caption) = 0;
    virtual void UndoPush_Item(std::int32_t Kind, std::int32_t ChannelIndex, const std::string& Caption) = 0;
    virtual void UndoPush_ChannelAndMaps(std::int32_t ChannelIndex, const std::string& Caption) = 0;
    virtual void UndoPush_AllChannels(const std::string& Caption) = 0;
    virtual void UndoPush_AllChannelsAndMC(const std::string& Caption) = 0;
    virtual void UndoPush_ChannelRecord(std::int32_t ChannelIndex, const std::string& Caption) = 0;
    // The channel's volume curve (its output's, or an audio channel's own) and its record.
    virtual void UndoPush_ChannelVolume(std::int32_t ChannelIndex, const std::string& Caption) = 0;
    virtual void UndoPush_VolumeMap(std::int32_t OutputIndex, const std::string& Caption) = 0;
    virtual void UndoPush_AudioCurve(std::int32_t ChannelID, std::int32_t Curve, const std::string& Caption) = 0;
    // Recorded under the caption "change name".
    virtual void UndoPush_ChannelName(std::int32_t ChannelIndex) = 0;
    virtual void UndoPush_PanMap(std::int32_t OutputIndex, const std::string& Caption) = 0;
    // Drops the newest step (an edit that turned out not to happen).
    virtual void PopUndoStep() = 0;
};

// Installs the target (not owned; nullptr: pushes do nothing). Returns the previous one.
UndoPushTarget* InstallUndoPushTarget(UndoPushTarget* target);
// The installed target; nullptr when none is.
UndoPushTarget* InstalledUndoPushTarget();

void UndoPush_ChannelEvents(std::int32_t ChannelIndex, const std::string& Caption);
void UndoPush_MusicCreator(const std::string& Caption);
void UndoPush_TempoMap(const std::string& Caption);
void UndoPush_SongAndMC(const std::string& Caption);
void UndoPush_ChannelAdded(const std::string& Caption, std::int32_t ChannelID);
void UndoPush_ChannelRemoved(const std::string& Caption, std::int32_t ChannelID);
void UndoPush_ChannelFX(std::int32_t EffectSlot, const std::string& Caption);
void UndoPush_Item(std::int32_t Kind, std::int32_t ChannelIndex, const std::string& Caption);
void UndoPush_ChannelAndMaps(std::int32_t ChannelIndex, const std::string& Caption);
void UndoPush_AllChannels(const std::string& Caption);
void UndoPush_AllChannelsAndMC(const std::string& Caption);
void UndoPush_ChannelRecord(std::int32_t ChannelIndex, const std::string& Caption);
void UndoPush_ChannelVolume(std::int32_t ChannelIndex, const std::string& Caption);
void UndoPush_VolumeMap(std::int32_t OutputIndex, const std::string& Caption);
void UndoPush_AudioCurve(std::int32_t ChannelID, std::int32_t Curve, const std::string& Caption);
void UndoPush_ChannelName(std::int32_t ChannelIndex);
void UndoPush_PanMap(std::int32_t OutputIndex, const std::string& Caption);
void PopUndoStep();

}  // namespace mvr
