#pragma once
// One undo or redo step: a caption and a list of items, each holding the state
// of one part of the project as it was before an edit (an undo step) or before an
// undo (a redo step). Restoring a step first records the current state of the
// same parts into a new step of the other direction (UndoModule.h), then writes
// the held states back and refreshes the views that show them.
//
// Bulky states go to work files in the temp folder, small ones stay in memory:
//   kind 1 (a channel's events), 10 (the Music Creator) and 11 (the tempo map)
//     each get a file of their own;
//   every curve item of a step (kinds 2, 3, 12) appends its payload to one shared
//     curve file, named in the first curve item; the file is opened for each
//     append and closed again, and read back whole when the step is restored, so
//     no step keeps a file open however many steps the stacks hold.
// Releasing a step deletes its files. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ServiceHooks.h"
#include "model/GlobalChannelsManager.h"
#include "model/PanVol_Class.h"
#include "model/UndoPush.h"

namespace mvr {

// The kinds of item. Kinds outside 1..12 are ignored by AddData.
inline constexpr std::int32_t UndoKind_ChannelEvents = 1;   // ChannelIndex: table slot
inline constexpr std::int32_t UndoKind_PanMap = 2;          // ChannelIndex: output 0..31
inline constexpr std::int32_t UndoKind_VolumeMap = 3;       // ChannelIndex: output 0..31
inline constexpr std::int32_t UndoKind_ChannelRecord = 4;   // ChannelIndex: table slot
inline constexpr std::int32_t UndoKind_ChannelName = 5;     // ChannelIndex: table slot
// UndoKind_ChannelAdded (6) and UndoKind_ChannelRemoved (7) are in UndoPush.h.
inline constexpr std::int32_t UndoKind_ChannelFX = 8;       // ChannelIndex: effect slot
inline constexpr std::int32_t UndoKind_TempoBPM = 9;        // Param: the project tempo
inline constexpr std::int32_t UndoKind_MusicCreator = 10;   // ChannelIndex: 0
inline constexpr std::int32_t UndoKind_TempoMap = 11;       // ChannelIndex: 0
inline constexpr std::int32_t UndoKind_AudioCurve = 12;     // ChannelIndex: table slot; Param: 0 volume, 1 pan

struct UndoItem {
    // The item's own file, or the step's shared curve file for its first curve item; empty otherwise.
    std::string File;
    std::uint8_t Kind = 0;
    std::int32_t ChannelIndex = 0;
    std::int32_t Param = 0;
};

// One effect slot's settings as a step keeps them: the five parameter records in
// their stored layouts (reverb 16, chorus 28, flanger 28, echo 20, distortion 20
// bytes, in this order) and the slot's five on/off flags (-1 on), which the
// effect dialog changes together with the records.
inline constexpr int kEffectSlotRecordBytes = 112;
struct EffectSlotImage {
    std::string Records;
    std::array<std::int16_t, 5> EnableFlags{};
};

// What a step asks of other parts of the program; unset entries do the plain
// thing named.
struct UndoServices {
    // Sends the delete-channel message (unset: the channel is removed from the table).
    std::function<void(std::int32_t ChannelID)> SendDeleteChannel;
    // The output effects' tables (unset: an effect item holds nothing and restores nothing).
    std::function<EffectSlotImage(std::int32_t Slot)> ReadEffectSlot;
    std::function<void(std::int32_t Slot, const EffectSlotImage& Image)> WriteEffectSlot;
    // Puts a slot's enabled effects on its stream (unset: nothing to apply).
    std::function<void(std::int32_t Slot, std::int32_t Handle)> ApplyOutChannelFX;
    // Copies an output's effects to the outputs on the same VST instrument (unset: none share).
    std::function<void(std::int32_t OutputIndex)> ShareVSTChannelFX;
    // Rebuilds the mixer graph (unset: nothing to rebuild).
    std::function<void(bool DecodeMode, std::int32_t Reserved)> RebuildAudioRouting;
};

inline constexpr auto kUndoServiceHooks = hooks::List(
    hooks::Hook("SendDeleteChannel", &UndoServices::SendDeleteChannel),
    hooks::Hook("ReadEffectSlot", &UndoServices::ReadEffectSlot),
    hooks::Hook("WriteEffectSlot", &UndoServices::WriteEffectSlot),
    hooks::Hook("ApplyOutChannelFX", &UndoServices::ApplyOutChannelFX),
    hooks::Hook("ShareVSTChannelFX", &UndoServices::ShareVSTChannelFX),
    hooks::Hook("RebuildAudioRouting", &UndoServices::RebuildAudioRouting));
static_assert(hooks::ListsEveryMember<UndoServices>(kUndoServiceHooks), "list every member of UndoServices");
UndoServices& UndoStepServices();

inline constexpr const char* kUndoRecordErrorMessage = "Error creating Undo";

// A work file of a step that could not be written or read back.
class UndoFileError : public std::runtime_error {
public:
    UndoFileError(const std::string& what, std::string path) : std::runtime_error(what), path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class UndoClass {
public:
    // WMode 0 for an undo step, 1 for a redo step; it chooses the file names.
    explicit UndoClass(std::int32_t WMode);
    // Releasing a step deletes its files (Unload_Data).
    ~UndoClass();
    UndoClass(const UndoClass&) = delete;
    UndoClass& operator=(const UndoClass&) = delete;

    std::string Caption;
    std::int32_t WMode = 0;

    // Appends an item of kind DataType holding the current state of what
    // ChannelI (and, for kind 12, Par1) names. Par2 is unused. A record item
    // (kinds 4, 5) asked for with ChannelI -1 shows "Error creating Undo" and
    // holds nothing. A file that cannot be written throws UndoFileError; the
    // item is then not added and what it had written is deleted.
    void AddData(std::int32_t DataType, std::int32_t ChannelI, std::int32_t Par1 = 0, std::int32_t Par2 = 0);
    // Restores the step. CreateRedo: first record the inverse into a new redo
    // step; CreateUndo: into a new undo step (the redo stack stays); neither:
    // restore without an inverse. The inverse is recorded whole before anything
    // is restored and goes onto its stack once the step is restored: when one of
    // its files cannot be written (UndoFileError) nothing is restored and both
    // stacks stay as they were. A file of this step that cannot be read throws.
    void LoadData(bool CreateRedo, bool CreateUndo);
    // Deletes every file an item names (a file already gone is passed over).
    void Unload_Data();
    // Marks the audio files that the channel events this step holds refer to.
    void wGen_CC_UsedWav_List() const;

    std::int32_t LastItem() const { return lastItem_; }
    const UndoItem& Item(std::int32_t i) const { return items_.at(static_cast<std::size_t>(i)); }
    // Every file an item names, in item order.
    std::vector<std::string> Files() const;

private:
    std::int32_t AddItemSlot();
    void FillItem(UndoItem& item, std::int32_t ChannelI, std::int32_t Par1);
    void FillInverse(UndoClass& inverse) const;
    void Restore(UndoClass* inverse);
    std::string NewTempFileName();
    void AddCurve(UndoItem& item, const PanVol_Class& curve);
    PanVol_Class& CurveOf(const UndoItem& item) const;
    void RestoreRecord(const UndoItem& item);
    void RestoreName(const UndoItem& item);
    void RestoreRemovedChannel(const UndoItem& item);
    void RestoreEffects(const UndoItem& item);

    std::vector<UndoItem> items_;
    std::int32_t lastItem_ = -1;
    EffectSlotImage fxCopy_;
    bool hasFxCopy_ = false;
    ChannelRecord recordCopy_;
    bool hasRecordCopy_ = false;
    // A removed channel's event list, kept alive by the step, and an audio
    // channel's two curves, which the step brings back with it.
    std::shared_ptr<ChannelClass> removedChannel_;
    std::unique_ptr<PanVol_Class> removedVolumeCurve_;
    std::unique_ptr<PanVol_Class> removedPanCurve_;
    std::int32_t stepChannelID_ = 0;
    // The shared curve file; empty until the first curve item.
    std::string sharedFile_;
};

}  // namespace mvr
