// One setting of a channel at a time, with what depends on it: the channels that
// share the output, the curves that carry pan and volume, the editor windows that
// show the channel's name, and the outputs' effect chains.

#include <limits>

#include "base/TextRoutines.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "platform/numeric/ParseNumber.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

// Each setter finds the channel's slot by ID, writes its record in ChannelTable and carries the
// change to whatever shares it. Patch and pan belong to an output, so they are written to every
// channel in use on it; a MIDI channel's volume goes only into the output's curve, while an audio
// channel has its own curves in AudioPanVolTable. Open curve editors reload after their curve has
// changed. Choosing an output leads on into the patch setter, directly or through the service
// hook. For an unknown ID some functions return quietly and others throw through
// RequireChannelIndex.
constexpr std::int16_t kTrue = -1;

ChannelRecord& Record(std::int32_t slot) { return ChannelTable[static_cast<std::size_t>(slot)]; }

// Checks before narrowing, because the cast alone would turn 256 into 0.
std::uint8_t ToByte(std::int32_t v, const char* what) {
    if (v < 0 || v > 255) throw ModelError(FailureKind::Overflow, std::string(what) + " does not fit in a byte");
    return static_cast<std::uint8_t>(v);
}

// Guards the arrays that have one entry per output; the 255 that marks an audio channel is refused
// too.
void RequireOutput(std::int32_t out) {
    if (out < 0 || out > 31) throw ModelError(FailureKind::IndexOutOfRange, "output " + std::to_string(out) + " is outside 0..31");
}

// Throws when the channel has no slot. Callers fetch the slot before they write the record, so a
// failure leaves the record as it was.
AudioPanVolSlot& RequireCurveSlot(std::int32_t ChannelID) {
    const std::int32_t a = AudioPanVol_FindSlot(ChannelID);
    if (a < 0) throw ModelError(FailureKind::IndexOutOfRange, "the audio channel has no curve slot");
    return AudioPanVolTable[static_cast<std::size_t>(a)];
}

// Does nothing unless the window is flagged open and the object exists. The curve is read in
// before the redraw, so the view shows the new points.
void ReloadEditor(PanVolEditorView* editor, bool open) {
    if (open && editor) {
        editor->LoadData_From_Class();
        editor->UpdateView();
    }
}

// Toggles only when Toggle is exactly -1, otherwise stores Value as given. The bitwise complement
// swaps the two flag values: ~0 is -1 and ~-1 is 0. An unknown ID returns 0, which the caller
// can't tell from a cleared flag.
std::int16_t SetFlag(std::int16_t ChannelRecord::*field, std::int32_t ChannelID, std::int16_t Value,
                     std::int16_t Toggle) {
    const std::int32_t slot = GetChannelIndex(ChannelID);
    if (slot < 0) return 0;
    std::int16_t& v = Record(slot).*field;
    v = Toggle == kTrue ? static_cast<std::int16_t>(~v) : Value;
    return v;
}

}  // namespace

// Keeps a flat start flat. With first values 64, 64, 100 and Value 80 the curve becomes 80, 80,
// 100; with 64, 90 only the first point changes. Both points are read before either is written, so
// the comparison uses the old values. Points are read by index but written by ID.
void SetCurveStartValue(PanVol_Class& Curve, std::int32_t Value) {
    std::int32_t firstID = 0, firstValue = 0, secondID = 0, secondValue = 0;
    double t = 0.0;
    Curve.Get_Point_Data(PanVol_Class::Get_FirstPoint_I(), firstID, firstValue, t);
    const std::int32_t second = Curve.Get_Point_NextI(PanVol_Class::Get_FirstPoint_I());
    Curve.Get_Point_Data(second, secondID, secondValue, t);
    Curve.Set_Point_Val(firstID, Value, Const_NoValue);
    if (second >= 0 && secondValue == firstValue) Curve.Set_Point_Val(secondID, Value, Const_NoValue);
}

// Unknown IDs and audio channels change nothing, but an output outside 0..31 throws for a known
// channel. The order matters: the patch is chosen while the record still holds the old output,
// then the record is written, then the patch is applied, and the effect chains come last.
void SetChannelOutput(std::int32_t ChannelID, std::int32_t OutputIndex, bool AskVSTEffects) {
    const std::int32_t slot = GetChannelIndex(ChannelID);
    if (slot < 0) return;
    RequireOutput(OutputIndex);
    ChannelRecord& r = Record(slot);
    if (IsAudioChannel(r)) return;  // audio channels have no output channel
    const std::int32_t oldOutput = r.OutputIndex;

    // The drum output uses another patch list, so the channel's own index would mean something
    // else there, and 0 is the starting choice.
    std::int32_t patch = OutputIndex == kDrumOutput ? 0 : r.Patch;
    // A channel already on the output decides the patch; if several differ, the one in the highest
    // slot wins. The moving channel still has its old output here, so it counts only if it was on
    // this output already.
    for (int i = 0; i < kUserChannelSlots; ++i)
        if (ChannelSlotInUse(i) && Record(i).OutputIndex == OutputIndex) patch = Record(i).Patch;

    r.OutputIndex = static_cast<std::uint8_t>(OutputIndex);
    // The channel takes the output's patch with the output, before the patch
    // message records its undo step: a step holding the old patch on the new
    // output would, when undone, give that old patch to every other channel on
    // the output.
    r.Patch = static_cast<std::int16_t>(patch);
    // Must follow the write of OutputIndex, since it acts only when the record names the drum
    // output.
    EvEditor_AlignForDrums(ChannelID);

    if (ChannelServices().SendSetChannelPatch) ChannelServices().SendSetChannelPatch(ChannelID, patch);
    else SetOutputPatch(ChannelID, patch);

    // Without chains to compare every chain is empty, and empty chains are equal.
    EffectChainStore* chains = ChannelServices().EffectChains;
    if (!AskVSTEffects || !chains) return;
    // Uses the output saved before the record was overwritten; the record now holds only the new
    // one.
    const std::string oldKey = OutputChainKey(oldOutput);
    const std::string newKey = OutputChainKey(OutputIndex);
    if (chains->IsEqual(oldKey, newKey)) return;
    const std::string crlf = "\r\n";
    const std::string text = "Do you wish to keep the effects applied to the current output channel, or use" + crlf +
                             "the effects of the previous channel." + crlf + crlf + "Previous effects:" + crlf +
                             chains->GetFxList_STRING(oldKey, "  - ") + crlf + "Current effects:" + crlf +
                             chains->GetFxList_STRING(newKey, "  - ") + crlf + crlf +
                             "Click YES to keep the current effects.";
    // On No the new output takes over the old one's effects: they stay loaded.
    if (ui::MsgBox(text, ui::Buttons::YesNo, ui::Icon::Question, "VST effects") == ui::Answer::No) {
        chains->CopyFrom(newKey, oldKey);
        return;
    }
    // On Yes the new output keeps its own chain, and the old output's chain is cleared only if no
    // MIDI channel in use still plays there. The moved channel doesn't count, as its record
    // already names the new output.
    if (chains->VSTCount(oldKey) > 0) {
        bool used = false;
        for (int i = 0; i < kUserChannelSlots && !used; ++i)
            used = ChannelSlotInUse(i) && !IsAudioChannel(Record(i)) && Record(i).OutputIndex == oldOutput;
        if (!used) chains->ClearList(oldKey);
    }
}

// Applies the patch to the whole output, not just to the given channel. All checks come before the
// loop, so a refused index leaves every record unchanged. Audio channels and outputs whose
// PatchEnabled isn't -1 are skipped without an error.
void SetOutputPatch(std::int32_t ChannelID, std::int32_t PatchIndex) {
    const ChannelRecord& r = Record(RequireChannelIndex(ChannelID));
    if (IsAudioChannel(r)) return;
    const std::int32_t out = r.OutputIndex;
    RequireOutput(out);
    if (OutputChannels[static_cast<std::size_t>(out)].PatchEnabled != kTrue) return;
    const std::vector<PatchEntry>& list = out == kDrumOutput ? DrumPatchList : MelodicPatchList;
    if (PatchIndex < 0 || static_cast<std::size_t>(PatchIndex) >= list.size())
        throw ModelError(FailureKind::IndexOutOfRange, "patch " + std::to_string(PatchIndex) + " is outside the list");
    const PatchEntry& e = list[static_cast<std::size_t>(PatchIndex)];
    // A free list entry is recognised by a program outside 0..255; the same test keeps the cast to
    // a byte below from losing anything.
    if (e.Program < 0 || e.Program > 255)
        throw ModelError(FailureKind::IndexOutOfRange, "patch " + std::to_string(PatchIndex) + " is a free entry");
    for (int i = 0; i < kUserChannelSlots; ++i) {
        if (!ChannelSlotInUse(i) || Record(i).OutputIndex != out) continue;
        ChannelRecord& c = Record(i);
        c.Patch = static_cast<std::int16_t>(PatchIndex);
        c.PatchByte0 = static_cast<std::uint8_t>(e.Program);
        c.PatchByte1 = e.Bank;
    }
}

// UpdateCurve false changes only the stored pan and leaves curves and editors alone.
void SetChannelPan(std::int32_t ChannelID, std::int32_t Value, bool UpdateCurve) {
    const std::int32_t slot = RequireChannelIndex(ChannelID);
    ChannelRecord& r = Record(slot);
    const std::uint8_t pan = ToByte(Value, "the pan");
    if (IsAudioChannel(r)) {
        // Looked up before the pan is stored, and only when the curve is wanted, so a channel
        // without a slot can still have its pan set alone.
        AudioPanVolSlot* a = UpdateCurve ? &RequireCurveSlot(ChannelID) : nullptr;
        r.Pan = pan;
        if (a && a->PanCurve) {
            SetCurveStartValue(*a->PanCurve, Value);
            ReloadEditor(a->PanEditor.get(), a->PanEditorOpen == kTrue);
        }
        return;
    }
    // MIDI channels on one output share its pan, so all their records follow and the single output
    // curve is changed once.
    const std::int32_t out = r.OutputIndex;
    RequireOutput(out);
    for (int i = 0; i < kUserChannelSlots; ++i)
        if (ChannelSlotInUse(i) && Record(i).OutputIndex == out) Record(i).Pan = pan;
    if (UpdateCurve) {
        SetCurveStartValue(OutputPanMaps[static_cast<std::size_t>(out)], Value);
        const CurveEditorSlot& e = OutputPanEditors[static_cast<std::size_t>(out)];
        ReloadEditor(e.Editor.get(), e.Open == kTrue);
    }
}

// Writes only the records; the output's pan curve and its editor stay as they are. With no channel
// on the output nothing changes.
void SetOutputPan(std::int32_t OutputIndex, std::int32_t Value) {
    const std::uint8_t pan = ToByte(Value, "the pan");
    for (int i = 0; i < kUserChannelSlots; ++i)
        if (ChannelSlotInUse(i) && Record(i).OutputIndex == OutputIndex) Record(i).Pan = pan;
}

// For an audio channel both Intensity and its own curve take the value. For a MIDI channel
// Intensity stays untouched and the output's curve is the only store, so every channel on that
// output gets the new volume.
void SetChannelVolume(std::int32_t ChannelID, std::int32_t Value) {
    const std::int32_t slot = RequireChannelIndex(ChannelID);
    ChannelRecord& r = Record(slot);
    if (IsAudioChannel(r)) {
        const std::uint8_t v = ToByte(Value, "the volume");
        AudioPanVolSlot& a = RequireCurveSlot(ChannelID);
        r.Intensity = v;
        if (a.VolumeCurve) SetCurveStartValue(*a.VolumeCurve, Value);
        ReloadEditor(a.VolumeEditor.get(), a.VolumeEditorOpen == kTrue);
        return;
    }
    const std::int32_t out = r.OutputIndex;
    RequireOutput(out);
    SetCurveStartValue(OutputVolumeMaps[static_cast<std::size_t>(out)], Value);
    const CurveEditorSlot& e = OutputVolumeEditors[static_cast<std::size_t>(out)];
    ReloadEditor(e.Editor.get(), e.Open == kTrue);
}

// Reads the curve's first point, not Intensity, and converts it to percent, whereas
// SetChannelVolume takes curve units: a start value of 127 gives 100, and 124 gives 97.6, rounded
// to 98. An audio channel without a slot or curve yields 0 instead of throwing.
std::int32_t GetChannelVolume(std::int32_t ChannelID) {
    const ChannelRecord& r = Record(RequireChannelIndex(ChannelID));
    const PanVol_Class* curve = nullptr;
    if (IsAudioChannel(r)) {
        const std::int32_t a = AudioPanVol_FindSlot(ChannelID);
        if (a < 0) return 0;
        curve = AudioPanVolTable[static_cast<std::size_t>(a)].VolumeCurve.get();
        if (!curve) return 0;
    } else {
        RequireOutput(r.OutputIndex);
        curve = &OutputVolumeMaps[r.OutputIndex];
    }
    std::int32_t id = 0, value = 0;
    double t = 0.0;
    curve->Get_Point_Data(PanVol_Class::Get_FirstPoint_I(), id, value, t);
    return static_cast<std::int32_t>(RoundHalfEven(value / 1.27));
}

void SetChannelName(std::int32_t ChannelID, const std::string& Name) {
    const std::int32_t slot = GetChannelIndex(ChannelID);
    if (slot < 0) return;
    ChannelRecord& r = Record(slot);
    r.Name = FixedChannelName(Name);
    // Every window is titled with the name as stored and shown (cut to its
    // length, without the blanks at its ends), not as typed.
    const std::string trimmed = text::TrimBlanks(r.Name);
    ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(slot)];
    // Only an audio channel's curve editors carry its name; the curves of a MIDI channel belong to
    // the output, so their windows keep their titles.
    if (IsAudioChannel(r)) {
        if (o.AudioEditor) o.AudioEditor->SetCaption("Audio Editor [" + trimmed + "]");
        const std::int32_t a = AudioPanVol_FindSlot(ChannelID);
        if (a < 0) return;
        AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(a)];
        if (s.VolumeEditorOpen == kTrue && s.VolumeEditor) s.VolumeEditor->SetCaption("Volume Map [" + trimmed + "]");
        if (s.PanEditorOpen == kTrue && s.PanEditor) s.PanEditor->SetCaption("Pan Map [" + trimmed + "]");
    } else if (o.EventsEditor) {
        o.EventsEditor->SetCaption("Midi events Editor [" + trimmed + "]");
    }
}

// Changes this one record only; the flags of other channels stay as they are.
std::int16_t SetChannelSolo(std::int32_t ChannelID, std::int16_t Value, std::int16_t Toggle) {
    return SetFlag(&ChannelRecord::Solo, ChannelID, Value, Toggle);
}

std::int16_t SetChannelMute(std::int32_t ChannelID, std::int16_t Value, std::int16_t Toggle) {
    return SetFlag(&ChannelRecord::Mute, ChannelID, Value, Toggle);
}

namespace {
// Returns null for an unknown channel or an index outside the list, which both callers show as
// "Invalid". The pointer refers into the patch list itself, so it must not be kept across a change
// to that list. index is set only once the channel is found.
const PatchEntry* PatchEntryOf(std::int32_t ChannelID, std::int32_t& index) {
    const std::int32_t slot = GetChannelIndex(ChannelID);
    if (slot < 0) return nullptr;
    const ChannelRecord& r = Record(slot);
    const std::vector<PatchEntry>& list = r.OutputIndex == kDrumOutput ? DrumPatchList : MelodicPatchList;
    index = r.Patch;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}
}  // namespace

std::string GetPatchName(std::int32_t ChannelID) {
    std::int32_t index = 0;
    const PatchEntry* e = PatchEntryOf(ChannelID, index);
    return e ? e->Name : "Invalid";
}

std::string GetPatchNameWithNumber(std::int32_t ChannelID) {
    std::int32_t index = 0;
    const PatchEntry* e = PatchEntryOf(ChannelID, index);
    return e ? std::to_string(index) + " - " + e->Name : "Invalid";
}

// Throws for an unknown ID, but a channel without an editor window is simply passed over.
void EvEditor_AlignForDrums(std::int32_t ChannelID) {
    const std::int32_t slot = RequireChannelIndex(ChannelID);
    if (Record(slot).OutputIndex != kDrumOutput) return;
    if (EventsEditorView* ed = ChannelObjects[static_cast<std::size_t>(slot)].EventsEditor.get())
        ed->Align_SetAlignForDrums();
}

// Meant to be asked before the channel is added: with three such channels a fourth is allowed,
// with four the answer is false. Message is written only on refusal.
bool CheckStyleChannelLimit(std::uint8_t Style, std::string& Message) {
    constexpr std::uint8_t kDistortedGuitar = 2;
    constexpr int kLimit = 4;
    if (Style != kDistortedGuitar) return true;
    int n = 0;
    for (int i = 0; i < kUserChannelSlots; ++i)
        if (ChannelSlotInUse(i) && Record(i).Style == kDistortedGuitar) ++n;
    if (n < kLimit) return true;
    Message = "Can't create more than " + std::to_string(kLimit) + " channels using the \r\ndistorted guitar style";
    return false;
}

// Returns one more than the highest number found, ignoring case, and does not fill gaps: for base
// "Track" and names "Track1", "TRACK7" and "Bass" the result goes from 1 to 2 to 8. Names without
// the base, or whose remainder isn't a number, are passed over.
std::int32_t NextChannelNameNumber(const std::string& BaseName) {
    const std::string base = text::ToLower(BaseName);
    std::int64_t result = 1;
    for (int i = 0; i < kUserChannelSlots; ++i) {
        if (Record(i).InUse == 0) continue;
        const std::string name = text::ToLower(text::TrimBlanks(Record(i).Name));
        if (name.find(base) == std::string::npos) continue;
        const auto value = ParseDecimal(ReplaceAll(name, base, ""));
        if (!value) continue;
        const auto rounded = RoundToLong(*value);
        // The largest 32-bit number is skipped because one more would not fit the return type.
        if (!rounded || *rounded == std::numeric_limits<std::int32_t>::max()) continue;
        if (*rounded >= result) result = static_cast<std::int64_t>(*rounded) + 1;
    }
    return static_cast<std::int32_t>(result);
}

}  // namespace mvr
