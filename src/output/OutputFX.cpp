/*
 * Keeps effect settings per slot and puts them on live audio streams. The settings are parameter
 * records and switches, which can be edited, copied, saved and loaded without touching a stream.
 * Applying a slot turns its switches into a list of names, sets those effects on the stream, then
 * sends each one its parameters. The resulting effect handles are kept in a per-stream table, from
 * which later removal and parameter changes work, so an effect has to be set on a stream before
 * parameters can reach it.
 */
#include "output/OutputFX.h"

#include <algorithm>

#include "base/Settings.h"
#include "base/SmallCollections.h"
#include "model/OutputChannels.h"
#include "output/AudioLibraryCalls.h"
#include "output/midiapi.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"

namespace mvr {

FXTablesData FXTables;
std::array<FXEnableRecord, kFXSlotCount> FXEnableFlags{};
std::vector<FXSlot> FXSlotTable(kFXSlotTableStart);

namespace {

bool ValidSlot(std::int32_t Slot) { return Slot >= 0 && Slot < kFXSlotCount; }
std::size_t At(std::int32_t Slot) { return static_cast<std::size_t>(Slot); }

bool SynthIsTheDevice() { return ActiveOutDevice == DirectXDeviceID; }

// The stream that makes the sound of an instrument output: its instrument's
// wrapper stream, which the mixer graph pulls (0 when none is loaded).
std::uint32_t InstrumentStreamOf(const OutputChannelRecord& oc) {
    return OutputServices.InstrumentStream ? OutputServices.InstrumentStream(oc.VSTiKey) : 0;
}

// The stream an effect call acts on: Handle, or output Slot's own stream when
// Handle is 0 (0 when that names nothing).
std::uint32_t TargetStream(std::int32_t Slot, std::uint32_t Handle) {
    if (Handle != 0) return Handle;
    // Slots from 32 up name no stream by themselves, so effects for them need a nonzero Handle.
    if (Slot < 0 || Slot >= kOutputChannelCount) return 0;
    const OutputChannelRecord& oc = OutputChannels[static_cast<std::size_t>(Slot)];
    if (oc.IsVSTi != 0) return InstrumentStreamOf(oc);
    return GetSynthStream(Slot);
}

// The result points into FXSlotTable and becomes invalid when the table grows; SetStreamFX
// therefore takes a new entry's address only after growing.
FXSlot* EntryOf(std::uint32_t stream) {
    for (FXSlot& e : FXSlotTable)
        if (e.Used != 0 && e.Handle == stream) return &e;
    return nullptr;
}

std::int16_t* SwitchOf(FXEnableRecord& r, std::int32_t Type) {
    switch (Type) {
        case FXType_Reverb: return &r.Reverb;
        case FXType_Chorus: return &r.Chorus;
        case FXType_Flanger: return &r.Flanger;
        case FXType_Echo: return &r.Echo;
        case FXType_Distortion: return &r.Distortion;
        default: return nullptr;
    }
}

// Calls f with the slot's record of an effect type (nothing for another type).
template <class F>
void WithRecord(std::int32_t Slot, std::int32_t Type, F&& f) {
    // The five tables hold separate record types, so f must accept each of them. Slot is not
    // checked here: callers test it with ValidSlot first.
    const std::size_t s = At(Slot);
    switch (Type) {
        case FXType_Reverb: f(FXTables.FXReverb[s]); break;
        case FXType_Chorus: f(FXTables.FXChorus[s]); break;
        case FXType_Flanger: f(FXTables.FXFlanger[s]); break;
        case FXType_Echo: f(FXTables.FXEcho[s]); break;
        case FXType_Distortion: f(FXTables.FXDistortion[s]); break;
        default: break;
    }
}


}  // namespace

std::string FXRecordBytes(std::int32_t Slot, std::int32_t Type) {
    std::string out;
    if (!ValidSlot(Slot)) return out;
    WithRecord(Slot, Type, [&out](const auto& rec) { out = RecordBytes(rec); });
    return out;
}

void SetFXRecordBytes(std::int32_t Slot, std::int32_t Type, std::string_view bytes) {
    const std::int32_t size = FXRecordSize(Type);
    if (!ValidSlot(Slot) || size == 0) return;
    // Cut or padded to exactly the record's size, so the read cannot run short. A 41-byte project
    // block for a 16-byte record loses its last 25 bytes.
    std::string record(bytes.substr(0, static_cast<std::size_t>(size)));
    record.resize(static_cast<std::size_t>(size), '\0');
    io::BinaryReader r(std::move(record));
    WithRecord(Slot, Type, [&r](auto& rec) { ReadRecord(r, rec); });
}

bool FXEnabled(std::int32_t Slot, std::int32_t Type) {
    if (!ValidSlot(Slot)) return false;
    const std::int16_t* sw = SwitchOf(FXEnableFlags[At(Slot)], Type);
    return sw != nullptr && *sw != 0;
}

void SetFXEnabled(std::int32_t Slot, std::int32_t Type, bool On) {
    if (!ValidSlot(Slot)) return;
    if (std::int16_t* sw = SwitchOf(FXEnableFlags[At(Slot)], Type)) *sw = On ? -1 : 0;
}

// Clears the effect handles but keeps the stream's table record in use, so SetStreamFX finds the
// same record again.
void RemoveStreamFX(std::int32_t Slot, std::uint32_t Handle) {
    if (!SynthIsTheDevice()) return;
    const std::uint32_t h = TargetStream(Slot, Handle);
    if (h == 0) return;
    FXSlot* e = EntryOf(h);
    if (e == nullptr) return;
    AudioLib::ChannelStop(h);
    for (std::uint32_t& fx : e->FX) {
        if (fx == 0) continue;
        AudioLib::ChannelRemoveFX(h, fx);
        fx = 0;
    }
    AudioLib::ChannelPlay(h, false);
}

void SetStreamFX(std::int32_t Slot, const std::vector<std::string>& Names, std::uint32_t Handle) {
    if (!SynthIsTheDevice()) return;
    const std::uint32_t h = TargetStream(Slot, Handle);
    if (h == 0) return;
    // Without this, the old effects would stay on the stream while their handles below were
    // overwritten, and they could no longer be removed.
    RemoveStreamFX(Slot, Handle);
    FXSlot* e = EntryOf(h);
    if (e == nullptr) {
        // Records of streams that have gone (a test sound that freed itself when it
        // ended) are free again.
        for (FXSlot& old : FXSlotTable)
            if (old.Used != 0 && !AudioLib::ChannelExists(old.Handle)) old = FXSlot{};
        auto freeEntry = std::find_if(FXSlotTable.begin(), FXSlotTable.end(), [](const FXSlot& s) { return s.Used == 0; });
        if (freeEntry == FXSlotTable.end()) {
            // Every record is in use: grow, so that these effects can be removed later.
            FXSlotTable.resize(FXSlotTable.size() + kFXSlotTableStart);
            // Resizing invalidates the iterator, so it is computed again as the first added
            // record: a full table of 131 grows to 262 and index 131 is taken.
            freeEntry = FXSlotTable.end() - static_cast<std::ptrdiff_t>(kFXSlotTableStart);
        }
        e = &*freeEntry;
        *e = FXSlot{};
        e->Used = -1;
        e->Handle = h;
    }
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (Names[i].empty()) break;
        const auto type = FXTypeFromName(Names[i]);
        if (!type) continue;
        // The priority is the position in Names, and a skipped unknown name still uses up its
        // position.
        const std::uint32_t fx = AudioLib::ChannelSetFX(h, *type, static_cast<std::int32_t>(i));
        // A failed call leaves 0 in the record, which later calls read as "no such effect".
        if (fx != 0) e->FX[static_cast<std::size_t>(*type)] = fx;
    }
}

void SetStreamFXParams(std::int32_t Slot, std::string_view Name, std::string_view Params, std::uint32_t Handle) {
    if (!SynthIsTheDevice()) return;
    const std::uint32_t h = TargetStream(Slot, Handle);
    if (h == 0) return;
    const FXSlot* e = EntryOf(h);
    const auto type = FXTypeFromName(Name);
    if (e == nullptr || !type) return;
    const std::uint32_t fx = e->FX[static_cast<std::size_t>(*type)];
    const auto size = static_cast<std::size_t>(FXRecordSize(*type));
    // The library is handed a bare pointer with no length, so a record shorter than the effect's
    // size must stop here.
    if (fx == 0 || Params.size() < size) return;
    AudioLib::FXSetParameters(fx, Params.data());
}

void FreeStreamFXSlot(std::uint32_t Handle) {
    for (FXSlot& e : FXSlotTable) {
        if (e.Used == 0 || e.Handle != Handle) continue;
        // Clearing Used is enough to forget the stream: EntryOf skips unused records, whatever
        // Handle they still hold.
        e.Used = 0;
        e.FX.fill(0);
    }
}

void ApplyOutChannelFX(std::int32_t FXSlotI, std::uint32_t Handle) {
    if (!SynthIsTheDevice() || !ValidSlot(FXSlotI)) return;
    std::vector<std::string> names;
    // The list order decides priority: with only reverb and chorus on, chorus comes first and gets
    // 0, reverb gets 1.
    for (std::int32_t type : FXPriorityOrder)
        if (FXEnabled(FXSlotI, type)) names.emplace_back(FXNameFromType(type));
    // Called even with no names, because that is how effects switched off since the last call
    // leave the stream.
    SetStreamFX(FXSlotI, names, Handle);
    // A second pass, since parameters go to effect handles that exist only after SetStreamFX.
    for (const std::string& name : names)
        SetStreamFXParams(FXSlotI, name, FXRecordBytes(FXSlotI, *FXTypeFromName(name)), Handle);
}

void ApplyAllOutChannelsFX() {
    if (!SynthIsTheDevice()) return;
    util_CheckCollection instruments;
    for (std::int32_t i = 0; i < kOutputChannelCount; ++i) {
        const OutputChannelRecord& oc = OutputChannels[At(i)];
        if (oc.IsVSTi != 0 && !oc.VSTiKey.empty()) {
            // Outputs with the same key share one stream, so applying a second one would remove
            // the effects the first had just set.
            if (instruments.Contains(oc.VSTiKey)) continue;
            instruments.AddItem(oc.VSTiKey);
        }
        ApplyOutChannelFX(i, 0);
    }
}

void RemoveAllOutChannelsFX() {
    if (!SynthIsTheDevice()) return;
    for (std::int32_t i = 0; i < kOutputChannelCount; ++i) {
        const OutputChannelRecord& oc = OutputChannels[At(i)];
        if (oc.IsVSTi != 0)
            if (const std::uint32_t stream = InstrumentStreamOf(oc); stream != 0) RemoveStreamFX(0, stream);
        RemoveStreamFX(0, GetSynthStream(i));
    }
}

// Changes only the stored settings; a stream sounds different only once the slot is applied.
void CopyOutChannelFX(std::int32_t FromSlot, std::int32_t ToSlot) {
    if (!ValidSlot(FromSlot) || !ValidSlot(ToSlot)) return;
    const std::size_t f = At(FromSlot), t = At(ToSlot);
    FXEnableFlags[t] = FXEnableFlags[f];
    FXTables.FXReverb[t] = FXTables.FXReverb[f];
    FXTables.FXChorus[t] = FXTables.FXChorus[f];
    FXTables.FXFlanger[t] = FXTables.FXFlanger[f];
    FXTables.FXEcho[t] = FXTables.FXEcho[f];
    FXTables.FXDistortion[t] = FXTables.FXDistortion[f];
}

void ShareVSTChannelFX(std::int32_t OutputIndex) {
    if (OutputIndex < 0 || OutputIndex >= kOutputChannelCount) return;
    const OutputChannelRecord& from = OutputChannels[At(OutputIndex)];
    if (from.IsVSTi == 0) return;
    for (std::int32_t i = 0; i < kOutputChannelCount; ++i) {
        const OutputChannelRecord& oc = OutputChannels[At(i)];
        // OutputIndex matches itself too; copying a slot onto itself changes nothing.
        if (oc.IsVSTi != 0 && oc.VSTiKey == from.VSTiKey) CopyOutChannelFX(OutputIndex, i);
    }
}

void ClearOutChannelFX(std::int32_t Slot) {
    if (ValidSlot(Slot)) FXEnableFlags[At(Slot)] = FXEnableRecord{};
}

void WriteFXData(io::BinaryWriter& w) {
    w.Reserve(w.Size() + kFXDataBytes);
    for (std::int32_t slot = 0; slot < kFXDataSlots; ++slot) {
        for (std::int32_t type : FXStoredOrder) {
            std::string block = FXRecordBytes(slot, type);
            // Padding gives every block the same length, so a reader needs no sizes: a 28-byte
            // record is followed by 13 zeros.
            block.resize(kFXBlockBytes, '\0');
            w.WriteBytes(block);
        }
    }
    for (std::int32_t slot = 0; slot < kFXDataSlots; ++slot) io::WriteFields(w, FXEnableFlags[At(slot)]);
}

bool ReadFXData(io::BinaryReader& r, std::int32_t Version) {
    if (Version != 1 && Version != 2) return false;
    const std::int32_t slots = Version == 1 ? kFXDataSlotsV1 : kFXDataSlots;
    // The whole size is checked before any table is touched, so short data cannot leave a
    // half-loaded project. Version 1 needs 32 x 215 = 6880 bytes, version 2 needs 131 x 215 =
    // 28165.
    if (!r.CanRead(static_cast<std::int64_t>(slots) * (5 * kFXBlockBytes + 10))) return false;
    for (std::int32_t slot = 0; slot < slots; ++slot)
        for (std::int32_t type : FXStoredOrder) SetFXRecordBytes(slot, type, r.ReadBytes(kFXBlockBytes));
    // Version 1 has no switches for slots 32 and up, which would otherwise keep those of the
    // project loaded before.
    if (Version == 1) FXEnableFlags.fill(FXEnableRecord{});
    for (std::int32_t slot = 0; slot < slots; ++slot) io::ReadFields(r, FXEnableFlags[At(slot)]);
    return r.Ok();
}

std::string_view FXPresetFolder(std::string_view EffectName) {
    const auto type = FXTypeFromName(EffectName);
    if (!type) return {};
    switch (*type) {
        case FXType_Reverb: return "FxReverb";
        case FXType_Chorus: return "FxChorus";
        case FXType_Flanger: return "FxFlanger";
        case FXType_Echo: return "FxEcho";
        default: return "FxDistortion";
    }
}

bool WriteFXPresetFile(const std::string& path, std::string_view record) {
    std::string bytes(record.substr(0, kFXPresetFileBytes));
    // A 16-byte record is followed by 85 zeros.
    bytes.resize(kFXPresetFileBytes, '\0');
    return fs::ReplaceFileAtomically(fs::Resolve(path), bytes);
}

bool ReadFXPresetFile(const std::string& path, std::string& bytes) {
    // Read into a local string, so that a failed read leaves the caller's bytes alone.
    std::string all;
    if (!fs::ReadWholeFile(fs::Resolve(path), all)) return false;
    all.resize(kFXPresetFileBytes, '\0');
    bytes = std::move(all);
    return true;
}

// Drops the handles without calling the audio library; the slots' settings stay, ready to be
// applied to the new streams.
void EmptyFXSlotTable() { FXSlotTable.assign(kFXSlotTableStart, FXSlot{}); }

void ResetFXTables() {
    FXTables = FXTablesData{};
    FXEnableFlags.fill(FXEnableRecord{});
    FXSlotTable.assign(kFXSlotTableStart, FXSlot{});
}

}  // namespace mvr
