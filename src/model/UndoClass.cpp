// One undo or redo step: recording the items, restoring them, and the step's
// work files.

#include "model/UndoClass.h"

#include <stdexcept>

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

// Hooks reached through UndoStepServices. Each is tested before it is called here, so a step also
// works while some are unset; a channel is then removed directly, and effect slots are not
// recorded.
UndoServices g_services;

// Editor open flags count as set only when they equal -1, so a flag of 1 would read as closed.
constexpr std::int16_t kTrue = -1;
constexpr std::int32_t kFirstItemSlots = 11;
constexpr std::int32_t kItemSlotsGrowth = 10;
constexpr std::int32_t kLastEffectSlot = kLastAudioOutputIndex;

// Does not return, so callers need no path of their own after a failed read or write. The
// exception carries the path as well as the text.
[[noreturn]] void FileFails(const std::string& what, const std::string& path, const std::string& why = {}) {
    throw UndoFileError("cannot " + what + " the undo file " + path + (why.empty() ? "" : ": " + why), path);
}

void WriteFile(const std::string& path, const std::string& bytes, bool append) {
    std::string error;
    if (!fs::WriteWorkFile(path, bytes, append, &error)) FileFails("write", path, error);
}

void RequireOutput(std::int32_t out) {
    if (out < 0 || out >= kOutputChannelCount)
        throw ModelError(FailureKind::IndexOutOfRange, "output " + std::to_string(out) + " is outside 0..31");
}

void RequireTableSlot(std::int32_t slot) {
    if (slot < 0 || slot >= kChannelTableSlots)
        throw ModelError(FailureKind::IndexOutOfRange, "channel slot " + std::to_string(slot) + " is outside 0..109");
}

// A user slot that holds a channel.
void RequireChannelSlot(std::int32_t slot) {
    // The range is tested first, so ChannelSlotInUse is not asked about a slot outside the user
    // range.
    if (slot < 0 || slot >= kUserChannelSlots || !ChannelSlotInUse(slot))
        throw ModelError(FailureKind::NoChannel, "channel slot " + std::to_string(slot) + " holds no channel");
}

// A channel's place in ChannelTable is not its place in AudioPanVolTable; the channel ID links the
// two. Throws when the slot holds no channel or the channel has no curve slot.
AudioPanVolSlot& AudioCurveSlotOf(std::int32_t tableSlot) {
    RequireChannelSlot(tableSlot);
    const std::int32_t a = AudioPanVol_FindSlot(ChannelTable[static_cast<std::size_t>(tableSlot)].ChannelID);
    if (a < 0) throw ModelError(FailureKind::IndexOutOfRange, "the channel has no audio curve slot");
    return AudioPanVolTable[static_cast<std::size_t>(a)];
}

void ReloadCurveEditor(PanVolEditorView* editor, bool open) {
    if (!open || !editor) return;
    editor->LoadData_From_Class();
    editor->UpdateView();
}

}  // namespace

UndoServices& UndoStepServices() { return g_services; }

// Mode 0 makes an undo step and LoadData passes 1 for a redo step; it decides the file prefix and
// the counter that NewTempFileName uses.
UndoClass::UndoClass(std::int32_t Mode) : WMode(Mode), items_(kFirstItemSlots) {}

// A step owns its work files, so destroying it, also while an exception unwinds, removes them from
// disk.
UndoClass::~UndoClass() { Unload_Data(); }

std::int32_t UndoClass::AddItemSlot() {
    const std::int32_t i = lastItem_ + 1;
    // lastItem_ is an index, not a count. The twelfth item has index 11, which no longer fits in
    // 11 slots, so the list grows to 21.
    if (i >= static_cast<std::int32_t>(items_.size())) items_.resize(static_cast<std::size_t>(i + kItemSlotsGrowth));
    lastItem_ = i;
    items_[static_cast<std::size_t>(i)] = UndoItem{};
    return i;
}

std::string UndoClass::NewTempFileName() {
    // Undo and redo count separately and have different prefixes, so their names do not meet. With
    // the undo counter at 7 the name is undofile7.dat and the counter moves to 8.
    std::int32_t& counter = WMode == 0 ? UndoModule::UndoFileCounter() : UndoModule::RedoFileCounter();
    const std::string name = (WMode == 0 ? "undofile" : "redofile") + std::to_string(counter) + ".dat";
    ++counter;
    return fs::Join(AppPaths().GetPath("temp"), name);
}

// The shared curve file appears once, because only the item that opened it carries its name.
std::vector<std::string> UndoClass::Files() const {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i <= lastItem_; ++i)
        if (!items_[static_cast<std::size_t>(i)].File.empty()) out.push_back(items_[static_cast<std::size_t>(i)].File);
    return out;
}

// --- Recording ---------------------------------------------------------------------------

PanVol_Class& UndoClass::CurveOf(const UndoItem& item) const {
    // ChannelIndex means an output for the two map kinds and a channel table slot for an audio
    // curve. For the latter, Param 1 picks the pan curve and 0 the volume curve; other values
    // throw.
    switch (item.Kind) {
        case UndoKind_PanMap:
            RequireOutput(item.ChannelIndex);
            return OutputPanMaps[static_cast<std::size_t>(item.ChannelIndex)];
        case UndoKind_VolumeMap:
            RequireOutput(item.ChannelIndex);
            return OutputVolumeMaps[static_cast<std::size_t>(item.ChannelIndex)];
        default: {
            AudioPanVolSlot& s = AudioCurveSlotOf(item.ChannelIndex);
            PanVol_Class* curve = item.Param == 1 ? s.PanCurve.get() : item.Param == 0 ? s.VolumeCurve.get() : nullptr;
            if (!curve) throw ModelError(FailureKind::IndexOutOfRange, "curve " + std::to_string(item.Param) + " is outside 0..1");
            return *curve;
        }
    }
}

// All curves of a step go into one file, one after another in item order. Restore reads them with
// a single reader, so the order of the items is also the layout of the file.
void UndoClass::AddCurve(UndoItem& item, const PanVol_Class& curve) {
    io::BinaryWriter w;
    curve.UNDO_SaveData_To_File(w);
    if (sharedFile_.empty()) {
        sharedFile_ = NewTempFileName();
        // The name is set before the file is written, so AddData can delete the file if the write
        // fails. Later curve items leave File empty.
        item.File = sharedFile_;
        WriteFile(sharedFile_, {}, false);
    }
    WriteFile(sharedFile_, w.Data(), true);
}

void UndoClass::AddData(std::int32_t DataType, std::int32_t ChannelI, std::int32_t Par1, std::int32_t) {
    // A kind outside 1..12 is dropped without an error and adds no item.
    if (DataType < 1 || DataType > 12) return;
    UndoItem item;
    item.Kind = static_cast<std::uint8_t>(DataType);
    if (DataType != UndoKind_TempoBPM) item.ChannelIndex = ChannelI;
    try {
        // The item is filled before it gets a slot, so a failure here leaves the item list as it
        // was.
        FillItem(item, ChannelI, Par1);
    } catch (...) {
        // An item that could not be recorded leaves no file: its own, or the
        // shared curve file when this item opened it.
        if (!item.File.empty()) {
            KillFileQuiet(item.File);
            // Forgetting the name makes the next curve open a new file instead of appending to the
            // deleted one.
            if (item.File == sharedFile_) sharedFile_.clear();
        }
        throw;
    }
    items_[static_cast<std::size_t>(AddItemSlot())] = std::move(item);
}

// Events, curves, tempo map and music creator data go to files, while the song tempo fits in
// Param. The record, effect and removed channel copies belong to the step, not to the item, so a
// second item that fills the same copy replaces the first one's data.
void UndoClass::FillItem(UndoItem& item, std::int32_t ChannelI, std::int32_t Par1) {
    const std::int32_t DataType = item.Kind;
    switch (DataType) {
        case UndoKind_ChannelEvents: {
            ChannelClass& cc = RequireChannelClass(ChannelI);
            io::BinaryWriter w;
            cc.UNDO_SaveData_To_File(w);
            item.File = NewTempFileName();
            WriteFile(item.File, w.Data(), false);
            break;
        }
        case UndoKind_PanMap:
        case UndoKind_VolumeMap:
        case UndoKind_AudioCurve:
            // Must be set before CurveOf runs, which reads it to choose an audio channel's curve.
            item.Param = Par1;
            AddCurve(item, CurveOf(item));
            break;
        case UndoKind_ChannelRecord:
        case UndoKind_ChannelName:
            // The user gets a message and the item is still added, but without a copy. The restore
            // functions return at once while hasRecordCopy_ is false.
            if (ChannelI == -1) {
                ui::MsgBox(kUndoRecordErrorMessage, ui::Buttons::OK, ui::Icon::Error);
                break;
            }
            RequireTableSlot(ChannelI);
            recordCopy_ = ChannelTable[static_cast<std::size_t>(ChannelI)];
            hasRecordCopy_ = true;
            break;
        case UndoKind_ChannelAdded:
            RequireChannelSlot(ChannelI);
            // Undoing an added channel goes by its ID, so no copy of the record is needed.
            stepChannelID_ = ChannelTable[static_cast<std::size_t>(ChannelI)].ChannelID;
            break;
        case UndoKind_ChannelRemoved: {
            RequireChannelSlot(ChannelI);
            const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(ChannelI)];
            stepChannelID_ = r.ChannelID;
            recordCopy_ = r;
            hasRecordCopy_ = true;
            // The channel's object is held by pointer rather than written to a file, while the
            // curves below are copied by value.
            removedChannel_ = ChannelObjects[static_cast<std::size_t>(ChannelI)].ChannelClass;
            // Cleared first, so curves from an earlier recording cannot come back with a channel
            // that has none.
            removedVolumeCurve_.reset();
            removedPanCurve_.reset();
            // An audio channel's automation goes with it and comes back with it.
            if (IsAudioChannel(r)) {
                const std::int32_t a = AudioPanVol_FindSlot(r.ChannelID);
                if (a >= 0) {
                    const AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(a)];
                    if (s.VolumeCurve) removedVolumeCurve_ = std::make_unique<PanVol_Class>(*s.VolumeCurve);
                    if (s.PanCurve) removedPanCurve_ = std::make_unique<PanVol_Class>(*s.PanCurve);
                }
            }
            break;
        }
        case UndoKind_ChannelFX:
            if (ChannelI < 0 || ChannelI > kLastEffectSlot)
                throw ModelError(FailureKind::IndexOutOfRange, "effect slot " + std::to_string(ChannelI) + " is outside 0..131");
            // Without the hook no copy is made, and RestoreEffects then returns without doing
            // anything.
            if (g_services.ReadEffectSlot) {
                fxCopy_ = g_services.ReadEffectSlot(ChannelI);
                hasFxCopy_ = true;
            }
            break;
        case UndoKind_TempoBPM:
            item.Param = SongBPM;
            break;
        case UndoKind_MusicCreator:
            item.File = NewTempFileName();
            // The name is used up even when there is no view to write the file; the restore
            // likewise needs the view to read it.
            if (MusicCreatorView* mc = Views().MusicCreator) mc->UNDO_SaveToFile(item.File);
            break;
        case UndoKind_TempoMap:
            item.File = NewTempFileName();
            if (!TempoMap.UNDO_SaveToFile(item.File)) FileFails("write", item.File);
            break;
        default: break;
    }
}

// --- Restoring -----------------------------------------------------------------------------

void UndoClass::LoadData(bool CreateRedo, bool CreateUndo) {
    // The inverse, item by item, before anything changes; a re-created channel's
    // inverse follows once it exists. It goes onto its stack at the end.
    std::unique_ptr<UndoClass> inverse;
    // When both flags are set, redo wins: the counter, the mode and the stack all follow
    // CreateRedo.
    if (CreateRedo || CreateUndo) {
        std::int32_t& counter = CreateRedo ? UndoModule::RedoFileCounter() : UndoModule::UndoFileCounter();
        // Kept so that a failed inverse gives its numbers back. If the counter stood at 5 and
        // files 5 and 6 were written before the error, both are deleted and the counter returns to
        // 5.
        const std::int32_t firstFile = counter;
        inverse = std::make_unique<UndoClass>(CreateRedo ? 1 : 0);
        inverse->Caption = Caption;
        try {
            FillInverse(*inverse);
        } catch (...) {
            // Destroyed before the counter goes back, so its files are gone before their names can
            // be used again.
            inverse.reset();
            counter = firstFile;
            throw;
        }
    }
    // The inverse is complete but for a re-created channel, and not yet on a stack. If Restore
    // throws, the inverse is destroyed with its files and neither stack gains a step.
    Restore(inverse.get());
    if (!inverse) return;
    if (CreateRedo) {
        UndoModule::PushRedoStep(std::move(inverse));
        UndoModule::UpdateRedoCaption();
    } else {
        UndoModule::PushUndoStep(std::move(inverse), false);
        UndoModule::UpdateUndoCaption();
    }
}

void UndoClass::FillInverse(UndoClass& inverse) const {
    for (std::int32_t i = 0; i <= lastItem_; ++i) {
        const UndoItem& it = items_[static_cast<std::size_t>(i)];
        // Taking back an added channel removes it, so the inverse has to record the whole channel
        // while it still exists.
        if (it.Kind == UndoKind_ChannelAdded) inverse.AddData(UndoKind_ChannelRemoved, it.ChannelIndex);
        else if (it.Kind != UndoKind_ChannelRemoved) inverse.AddData(it.Kind, it.ChannelIndex, it.Param);
    }
}

void UndoClass::Restore(UndoClass* inverse) {
    std::int32_t recreatedSlot = -1;
    const UndoItem* musicCreator = nullptr;
    bool lengthMayChange = false;
    // Shared by all curve items of the step: each load continues where the previous one stopped,
    // so the items must be restored in the order in which they were recorded.
    io::BinaryReader curves;
    bool curvesRead = false;

    for (std::int32_t i = 0; i <= lastItem_; ++i) {
        const UndoItem& it = items_[static_cast<std::size_t>(i)];
        switch (it.Kind) {
            case UndoKind_ChannelEvents: {
                ChannelClass& cc = RequireChannelClass(it.ChannelIndex);
                io::BinaryReader r;
                if (!r.LoadFile(it.File)) FileFails("read", it.File);
                // A damaged file stops the step here; items restored before this one stay
                // restored.
                if (!cc.UNDO_LoadData_From_File(r)) FileFails("read", it.File, "the events are damaged");
                ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(it.ChannelIndex)];
                if (IsAudioChannel(ChannelTable[static_cast<std::size_t>(it.ChannelIndex)])) {
                    if (AudioEditorView* ed = o.AudioEditor.get()) {
                        ed->LoadData_From_CC(true);
                        ed->UpdateView();
                    }
                } else if (EventsEditorView* ed = o.EventsEditor.get()) {
                    ed->UNDO_Create_SelectedIDs_List();
                    ed->LoadData_From_ChannelClass();
                    ed->UNDO_Load_SelectedIDs_List();
                    ed->Update_View();
                }
                lengthMayChange = true;
                break;
            }
            case UndoKind_PanMap:
            case UndoKind_VolumeMap:
            case UndoKind_AudioCurve: {
                // The file is loaded at the first curve item only; loading it again would put the
                // reader back at the first curve.
                if (!curvesRead) {
                    if (!curves.LoadFile(sharedFile_)) FileFails("read", sharedFile_);
                    curvesRead = true;
                }
                PanVol_Class& curve = CurveOf(it);
                if (!curve.UNDO_LoadData_From_File(curves)) FileFails("read", sharedFile_, "a curve is damaged");
                if (it.Kind == UndoKind_AudioCurve) {
                    AudioPanVolSlot& s = AudioCurveSlotOf(it.ChannelIndex);
                    if (it.Param == 1) ReloadCurveEditor(s.PanEditor.get(), s.PanEditorOpen == kTrue);
                    else ReloadCurveEditor(s.VolumeEditor.get(), s.VolumeEditorOpen == kTrue);
                } else {
                    const CurveEditorSlot& e = (it.Kind == UndoKind_PanMap ? OutputPanEditors
                                                                          : OutputVolumeEditors)[static_cast<std::size_t>(it.ChannelIndex)];
                    ReloadCurveEditor(e.Editor.get(), e.Open == kTrue);
                }
                break;
            }
            case UndoKind_ChannelRecord: RestoreRecord(it); break;
            case UndoKind_ChannelName: RestoreName(it); break;
            case UndoKind_ChannelAdded:
                // The channel is named by the ID taken at recording, not by its slot. Without the
                // hook the step removes it itself.
                if (g_services.SendDeleteChannel) g_services.SendDeleteChannel(stepChannelID_);
                else RemoveChannel(stepChannelID_);
                break;
            case UndoKind_ChannelRemoved:
                RestoreRemovedChannel(it);
                recreatedSlot = it.ChannelIndex;
                break;
            case UndoKind_ChannelFX: RestoreEffects(it); break;
            case UndoKind_TempoBPM:
                SongBPM = it.Param;
                if (MusicCreatorView* mc = Views().MusicCreator) mc->SetTempoText(std::to_string(SongBPM));
                break;
            case UndoKind_MusicCreator:
                // Only remembered here and loaded after the loop, when the other items, such as
                // tempo and channels, are back in place. Of several such items the last one
                // counts.
                musicCreator = &it;
                lengthMayChange = true;
                break;
            case UndoKind_TempoMap:
                // A failed load leaves the tempo map as it was and throws before the views below
                // are refreshed.
                if (!TempoMap.UNDO_LoadFromFile(it.File)) FileFails("read", it.File);
                if (TempoView* t = Views().Tempo) t->Update_View();
                if (MusicCreatorView* mc = Views().MusicCreator) mc->Update_View();
                EvEditors_UpdateTimeRule();
                TempoChanged = true;
                AudioEditors_UpdateView();
                lengthMayChange = true;
                break;
            default: break;
        }
    }

    // Possible only now: recording an added channel requires a slot in use, and this one was empty
    // until the loop restored it.
    if (inverse && recreatedSlot >= 0) inverse->AddData(UndoKind_ChannelAdded, recreatedSlot);
    if (musicCreator) {
        if (MusicCreatorView* mc = Views().MusicCreator) mc->UNDO_LoadFromFile(musicCreator->File);
        EvEditors_UpdateMCNotesRule();
    }
    // Sent once after all items, however many of them may have changed the length.
    if (lengthMayChange && Services().SendUpdateSongLength) Services().SendUpdateSongLength();
}

void UndoClass::RestoreRecord(const UndoItem& item) {
    if (!hasRecordCopy_) return;  // the record could not be taken
    RequireTableSlot(item.ChannelIndex);
    // The whole record goes back, including the channel ID, which the calls below use to find the
    // channel.
    ChannelTable[static_cast<std::size_t>(item.ChannelIndex)] = recordCopy_;
    const std::int32_t id = recordCopy_.ChannelID;
    // Patch and pan are set by ID, so this is done only when the ID leads back to the restored
    // slot and not to another one.
    if (GetChannelIndex(id) == item.ChannelIndex) {
        try {
            SetOutputPatch(id, recordCopy_.Patch);
        } catch (const ModelError& e) {
            // The record keeps its patch; only the other channels on the output do not follow.
            ConsoleLog(std::string("Undo: the restored patch was not applied to the output: ") + e.what());
        }
        SetChannelPan(id, recordCopy_.Pan, false);
    }
    if (ChannelPropertiesView* props = Views().ChannelProperties)
        if (props->CurrentChannelID == id) props->UpdateChannelProperties();
    if (ChannelsListView* list = Views().ChannelsList) {
        list->UpdatePatches_From_GlobalChannels();
        list->UpdateVolume_From_GlobalChannels();
    }
    if (MusicCreatorView* mc = Views().MusicCreator) mc->View_UpdateTrackList();
    // The channel table has more slots than there are user channels, so the index is checked
    // before it is used on ChannelObjects.
    if (IsAudioChannel(recordCopy_) && item.ChannelIndex < kUserChannelSlots)
        if (AudioEditorView* ed = ChannelObjects[static_cast<std::size_t>(item.ChannelIndex)].AudioEditor.get())
            ed->UpdateView();
    if (g_services.RebuildAudioRouting) g_services.RebuildAudioRouting(false, 0);
}

void UndoClass::RestoreName(const UndoItem& item) {
    if (!hasRecordCopy_) return;
    RequireTableSlot(item.ChannelIndex);
    ChannelRecord& r = ChannelTable[static_cast<std::size_t>(item.ChannelIndex)];
    // Only the name is taken from the copy; other fields of the record keep their present values.
    // The record keeps the name's blanks, and the views get it trimmed.
    r.Name = recordCopy_.Name;
    const std::string name = text::TrimBlanks(r.Name);
    const std::int32_t id = r.ChannelID;
    if (ChannelsListView* list = Views().ChannelsList) list->UpdateChannelsName(id, name);
    if (ChannelPropertiesView* props = Views().ChannelProperties) props->NameChanged(id, name);
    if (RecorderView* rec = Views().Recorder) rec->NameChanged(id);
    // Slots past the user channels have no editor caption to change.
    if (item.ChannelIndex >= kUserChannelSlots) return;
    ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(item.ChannelIndex)];
    if (IsAudioChannel(r)) {
        if (o.AudioEditor) o.AudioEditor->SetCaption("Audio Editor [" + name + "]");
    } else if (o.EventsEditor) {
        o.EventsEditor->SetCaption("Midi events Editor [" + name + "]");
    }
}

void UndoClass::RestoreRemovedChannel(const UndoItem& item) {
    // Taken from the copy, because the table slot does not hold this channel until the lines below
    // have run.
    const bool audio = IsAudioChannel(recordCopy_);
    // Asks for the old ID and the old slot, so other undo and redo items that name this channel by
    // slot still reach it.
    const std::int32_t slot = AddChannel(stepChannelID_, audio, item.ChannelIndex, false, "");
    if (slot < 0)
        throw ModelError(FailureKind::IndexOutOfRange,
                         "channel slot " + std::to_string(item.ChannelIndex) + " cannot take the channel back");
    // Follows AddChannel so that the saved record replaces whatever the new channel was given.
    ChannelTable[static_cast<std::size_t>(slot)] = recordCopy_;
    if (ChannelsListView* list = Views().ChannelsList) list->AddNew_Channel(stepChannelID_, true);
    ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(slot)];
    // Must come before the editor code below, which takes its pointer from this entry.
    if (removedChannel_) o.ChannelClass = removedChannel_;
    const std::string name = text::TrimBlanks(recordCopy_.Name);
    if (audio) {
        const std::int32_t a = AudioPanVol_FindSlot(stepChannelID_);
        if (a >= 0) {
            AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(a)];
            // Copied rather than moved, so the step's own curve stays intact and later edits to
            // the channel do not reach it.
            if (removedVolumeCurve_) s.VolumeCurve = std::make_unique<PanVol_Class>(*removedVolumeCurve_);
            if (removedPanCurve_) s.PanCurve = std::make_unique<PanVol_Class>(*removedPanCurve_);
        }
        if (AudioEditorView* ed = o.AudioEditor.get()) {
            // The editor holds a plain pointer, which must follow the object that was just put
            // into the entry; the data is loaded through it next.
            ed->CC = o.ChannelClass.get();
            ed->ChannelID = stepChannelID_;
            ed->SetCaption("Audio Editor [" + name + "]");
            ed->LoadData_From_CC(false);
            ed->UpdateView();
        }
    } else if (EventsEditorView* ed = o.EventsEditor.get()) {
        ed->CC = o.ChannelClass.get();
        ed->SetCaption("Midi events Editor [" + name + "]");
        ed->LoadData_From_ChannelClass();
        ed->Update_View();
    }
}

void UndoClass::RestoreEffects(const UndoItem& item) {
    if (!hasFxCopy_) return;
    // The slot is written before the view is refreshed and the effects are applied, so both come
    // after the restored values.
    if (g_services.WriteEffectSlot) g_services.WriteEffectSlot(item.ChannelIndex, fxCopy_);
    if (ChannelPropertiesView* props = Views().ChannelProperties)
        if (props->CurrentChannelID != Const_NoValue) props->UpdateFX(props->CurrentChannelID);
    if (g_services.ApplyOutChannelFX) g_services.ApplyOutChannelFX(item.ChannelIndex, 0);
    // Effect slots run up to 131 but outputs only from 0 to 31, so slot 40, for example, is
    // written and applied but not shared.
    if (item.ChannelIndex < kOutputChannelCount && g_services.ShareVSTChannelFX)
        g_services.ShareVSTChannelFX(item.ChannelIndex);
}

// --- Files ---------------------------------------------------------------------------------

void UndoClass::Unload_Data() {
    // Only the files go. The items keep their names, so an item that needs its file cannot be
    // restored after this.
    for (const std::string& f : Files()) KillFileQuiet(f);
}

void UndoClass::wGen_CC_UsedWav_List() const {
    for (std::int32_t i = 0; i <= lastItem_; ++i) {
        const UndoItem& it = items_[static_cast<std::size_t>(i)];
        if (it.Kind != UndoKind_ChannelEvents) continue;
        io::BinaryReader r;
        if (!r.LoadFile(it.File)) FileFails("read", it.File);
        // The events are loaded into a temporary object, so the project's channels stay untouched.
        // An unreadable file throws, while a file with damaged events is passed over.
        ChannelClass cc;
        if (cc.UNDO_LoadData_From_File(r)) cc.wGen_CC_UsedWav_List();
    }
}

}  // namespace mvr
