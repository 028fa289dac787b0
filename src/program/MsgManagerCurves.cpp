// The automation-curve messages: opening a curve's editor, showing a channel's
// notes behind an output's curve, changing points, the refresh at the end of a
// gesture, and the first point's value reported back to the channel settings.

#include "base/TextRoutines.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "program/MsgManagerHandlers.h"

namespace mvr::msg {
namespace {

constexpr std::int16_t kTrue = -1;

std::size_t RequireOutput(std::int32_t out) {
    if (out < 0 || out >= kOutputChannelCount)
        throw ModelError(FailureKind::IndexOutOfRange, "output " + std::to_string(out) + " is outside 0..31");
    return static_cast<std::size_t>(out);
}

std::int32_t RequireCurve(std::int32_t curve) {
    if (curve < 0 || curve > 1)
        throw ModelError(FailureKind::IndexOutOfRange, "curve " + std::to_string(curve) + " is outside 0..1");
    return curve;
}

CurveEditorSlot& OutputEditor(std::int32_t out, CurveKind kind) {
    return (kind == CurveKind::Pan ? OutputPanEditors : OutputVolumeEditors)[RequireOutput(out)];
}

PanVol_Class& OutputCurve(std::int32_t out, CurveKind kind) {
    return (kind == CurveKind::Pan ? OutputPanMaps : OutputVolumeMaps)[RequireOutput(out)];
}

AudioPanVolSlot& AudioCurveSlot(std::int32_t ChannelID) {
    const std::int32_t a = AudioPanVol_FindSlot(ChannelID);
    if (a < 0) throw ModelError(FailureKind::IndexOutOfRange, "the channel has no audio curve slot");
    return AudioPanVolTable[static_cast<std::size_t>(a)];
}

// Curve 0 (volume) or 1 (pan) of an audio channel, with its editor and open flag.
struct AudioCurve {
    PanVol_Class* Curve;
    std::unique_ptr<PanVolEditorView>* Editor;
    std::int16_t* Open;
};
AudioCurve AudioCurveOf(std::int32_t ChannelID, std::int32_t curve) {
    AudioPanVolSlot& s = AudioCurveSlot(ChannelID);
    if (RequireCurve(curve) == 1) return {s.PanCurve.get(), &s.PanEditor, &s.PanEditorOpen};
    return {s.VolumeCurve.get(), &s.VolumeEditor, &s.VolumeEditorOpen};
}

PanVol_Class& RequireCurveObject(PanVol_Class* curve) {
    if (!curve) throw ModelError(FailureKind::IndexOutOfRange, "the audio channel has no such curve");
    return *curve;
}

void Reload(PanVolEditorView* editor, bool open) {
    if (!open || !editor) return;
    editor->LoadData_From_Class();
    editor->UpdateView();
}

void ChangePoint(PanVol_Class& curve, const MsgArgs& a, std::size_t first, PointChange change) {
    switch (change) {
        case PointChange::Time: curve.Set_Point_TimePos(ArgLong(a[first]), 0.0, ArgDouble(a[first + 1])); break;
        case PointChange::Value: curve.Set_Point_Val(ArgLong(a[first]), 0, ArgLong(a[first + 1])); break;
        case PointChange::Add: curve.Add_Point(ArgDouble(a[first]), ArgLong(a[first + 1])); break;
        case PointChange::Delete: curve.Delete_Point(ArgLong(a[first]), -1); break;
    }
}

// The first point's value comes in an output form (A1 True, A2 the output) or
// a channel form (A1 a channel ID); IDs are never negative, so -1 is the form.
bool IsOutputForm(const MsgArg& a1) { return ArgLong(a1) == -1; }

}  // namespace

void OpenOutputCurve(const MsgArgs& a, CurveKind kind) {
    const std::int32_t out = ArgLong(a[1]);
    CurveEditorSlot& slot = OutputEditor(out, kind);
    if (slot.Open == 0 || !slot.Editor) {
        ViewFactory* factory = Views().Factory;
        if (!factory) return;
        slot.Editor = factory->CreatePanVolEditor();
        if (!slot.Editor) return;  // the factory makes no curve windows yet
        PanVolEditorView& e = *slot.Editor;
        const std::int32_t mode = kind == CurveKind::Pan ? 1 : 0;
        e.pv = &OutputCurve(out, kind);
        e.SetControlColors(mode);
        e.OutChannelI = out;
        e.SetCaption(std::string(kind == CurveKind::Pan ? "Pan Map [" : "Volume Map [") +
                     OutputChannels[static_cast<std::size_t>(out)].Name + "]");
        e.OutChannel = out;
        e.WMode = mode;
        e.LoadData_From_Class();
        e.UpdateView();
        e.Update_HScrollBar();
        e.ShowTimeLine(PlayPos);
    }
    slot.Open = kTrue;
    slot.Editor->ShowEditor();
}

void ShowChannelInOutputCurve(const MsgArgs& a, CurveKind kind) {
    CurveEditorSlot& slot = OutputEditor(ArgLong(a[1]), kind);
    if (slot.Open != kTrue || !slot.Editor) return;
    const std::int32_t id = ArgLong(a[2]);
    PanVolEditorView& e = *slot.Editor;
    e.CC = id == Const_NoValue ? nullptr
                               : ChannelObjects[static_cast<std::size_t>(RequireChannelIndex(id))].ChannelClass.get();
    e.ShowCC = true;
    e.UpdateEventsView();
}

// The editor of an audio channel's own curve. One that exists (also when the
// user hid it by closing it) is shown again, as the output curves' editors are.
void OpenChannelMap(const MsgArgs& a) {
    const std::int32_t tableSlot = ArgLong(a[1]);
    if (tableSlot < 0 || tableSlot >= kChannelTableSlots)
        throw ModelError(FailureKind::IndexOutOfRange, "channel slot " + std::to_string(tableSlot) + " is outside 0..109");
    const std::int32_t curve = RequireCurve(ArgLong(a[2]));
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(tableSlot)];
    AudioCurve c = AudioCurveOf(r.ChannelID, curve);
    if (*c.Open != 0) {
        if (*c.Editor) (*c.Editor)->ShowEditor();
        return;
    }
    ViewFactory* factory = Views().Factory;
    if (!factory) return;
    *c.Editor = factory->CreatePanVolEditor();
    if (!*c.Editor) return;  // the factory makes no curve windows yet
    PanVolEditorView& e = **c.Editor;
    e.pv = &RequireCurveObject(c.Curve);
    e.SetControlColors(curve);
    e.OutChannelI = tableSlot;
    e.SetCaption(std::string(curve == 1 ? "Pan Map [" : "Volume Map [") + text::TrimBlanks(r.Name) + "]");
    e.OutChannel = tableSlot;
    e.Aud_ChannelID = r.ChannelID;
    e.WMode = curve;
    e.PCMAudio_Mode = true;
    e.LoadData_From_Class();
    e.UpdateView();
    e.Update_HScrollBar();
    e.ShowTimeLine(PlayPos);
    *c.Open = kTrue;
    e.ShowEditor();
}

void ChangeOutputCurvePoint(const MsgArgs& a, CurveKind kind, PointChange change) {
    ChangePoint(OutputCurve(ArgLong(a[1]), kind), a, 2, change);
}

void ChangeChannelCurvePoint(const MsgArgs& a, PointChange change) {
    const AudioCurve c = AudioCurveOf(ArgLong(a[1]), ArgLong(a[2]));
    ChangePoint(RequireCurveObject(c.Curve), a, 3, change);
}

void RefreshOutputCurve(const MsgArgs& a, CurveKind kind) {
    const CurveEditorSlot& slot = OutputEditor(ArgLong(a[1]), kind);
    Reload(slot.Editor.get(), slot.Open == kTrue);
}

void RefreshChannelCurve(const MsgArgs& a) {
    const AudioCurve c = AudioCurveOf(ArgLong(a[1]), ArgLong(a[2]));
    Reload(c.Editor->get(), *c.Open == kTrue);
}

// The start of a volume curve changed (the curve itself already is). For an
// output's curve (A1 True, A2 the output, A3 the value) the views of the channels
// on that output follow and no channel field is written; for a channel's own
// curve (A1 its ID, A2 the value) an audio channel also keeps it as its volume.
void ChannelVolumeFromMap(const MsgArgs& a) {
    ChannelPropertiesView* props = Views().ChannelProperties;
    MusicCreatorView* mc = Views().MusicCreator;
    if (IsOutputForm(a[1])) {
        const std::int32_t out = static_cast<std::int32_t>(RequireOutput(ArgLong(a[2])));
        const std::int32_t value = ArgLong(a[3]);
        const std::int32_t percent = ClampToLong(RoundHalfEven(value / 1.27));
        for (std::int32_t i = 0; i < kUserChannelSlots; ++i) {
            const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(i)];
            if (!ChannelSlotInUse(i) || IsAudioChannel(r) || r.OutputIndex != out) continue;
            if (props && props->CurrentChannelID == r.ChannelID) props->VolumeChanged(r.ChannelID, value);
            if (mc) mc->msgVolumeChanged(r.ChannelID, percent);
        }
    } else {
        const std::int32_t id = ArgLong(a[1]);
        const std::int32_t slot = RequireChannelIndex(id);
        const std::int32_t value = ArgLong(a[2]);
        ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        if (IsAudioChannel(r)) r.Intensity = ArgByte(a[2]);
        if (props && props->CurrentChannelID == id) props->VolumeChanged(id, value);
        if (mc) mc->msgVolumeChanged(id, ClampToLong(RoundHalfEven(value / 1.27)));
    }
    if (ChannelsListView* list = Views().ChannelsList) list->UpdateVolume_From_GlobalChannels();
}

void ChannelPanFromMap(const MsgArgs& a) {
    ChannelPropertiesView* props = Views().ChannelProperties;
    const std::int32_t current = CurrentPropertiesChannelID();
    if (IsOutputForm(a[1])) {
        const std::int32_t out = static_cast<std::int32_t>(RequireOutput(ArgLong(a[2])));
        const std::int32_t pan = ArgLong(a[3]);
        SetOutputPan(out, pan);
        const std::int32_t slot = current == Const_NoValue ? -1 : GetChannelIndex(current);
        if (props && slot >= 0 && ChannelTable[static_cast<std::size_t>(slot)].OutputIndex == out)
            props->PanChanged(current, pan);
        if (MusicCreatorView* mc = Views().MusicCreator) mc->msgUpdateAllPanValues();
        return;
    }
    const std::int32_t id = ArgLong(a[1]);
    const std::int32_t slot = RequireChannelIndex(id);
    const std::uint8_t pan = ArgByte(a[3]);
    ChannelTable[static_cast<std::size_t>(slot)].Pan = pan;
    if (props && current == id) props->PanChanged(id, pan);
}

}  // namespace mvr::msg
