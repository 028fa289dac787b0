/*
 * Turns the user's acts on the channel properties panel into messages, undo steps and direct edits
 * of the channel tables. Read and ReadVstPage take a snapshot of the shared tables for display,
 * while the Properties page handlers change values by sending messages through Send. Clone, Align
 * and the effect handlers edit the tables, the channel's events or the plug-in host themselves.
 * Methods that need a channel's record first turn the ID into a table slot and give up when there
 * is none. Clone, Align, AddVst and RemoveVst also refuse while IsBusy() holds. The logic object
 * keeps no channel state of its own, so each call looks the channel up again.
 */
#include "program/ChannelPropertiesLogic.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "base/AppPaths_Class.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/UndoModule.h"
#include "model/UndoPush.h"
#include "model/ViewInterfaces.h"
#include "output/FXConfigLogic.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/PathUtil.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "vst/ChannelFxChains.h"
#include "vst/PluginFaults.h"
#include "vst/VSTInstrumentServices.h"

namespace mvr {
namespace {

// Spreads the list over the dispatcher's four fixed arguments. Places the list does not fill go
// out as default MsgArg values, and entries past the fourth are dropped, so {ChannelID, Value}
// fills a[0] and a[1] only.
void SendToDispatcher(std::int32_t Code, const std::vector<MsgArg>& Args) {
    MsgArg a[4];
    for (std::size_t i = 0; i < Args.size() && i < 4; ++i) a[i] = Args[i];
    SendMsg(Code, a[0], a[1], a[2], a[3]);
}

// The table slot of the channel in use with that ID, -1 for none.
std::int32_t SlotOf(std::int32_t ChannelID) { return GetChannelIndexEx(ChannelID, false); }

// The plug-in key of a list item ("a" + key).
std::string PluginKey(const std::string& ItemKey) { return ItemKey.empty() ? ItemKey : ItemKey.substr(1); }

}  // namespace

// --- Volume percent dialog ---------------------------------------------------------------

bool SetVolLogic::Moved(std::int32_t Position) {
    // Must be read before Curvalue is overwritten, since -1 is the only mark that the slider has
    // not moved yet.
    const bool wasGrey = Curvalue == -1;
    // The slider runs upside down: position 0 is the highest percentage. With Maximum 100,
    // position 30 gives 70, and PositionOf(70) gives 30 back. A position within 0..Maximum keeps
    // the result from going negative and looking unset again.
    Curvalue = Maximum - Position;
    return wasGrey;
}

std::string SetVolLogic::Readout() const {
    if (Curvalue < 0) return "= %";
    return "= " + std::to_string(Curvalue) + " %";
}

// --- The Properties page ------------------------------------------------------------------

ChannelPropertiesLogic::ChannelPropertiesLogic() : Send(SendToDispatcher) {}

std::optional<ChannelPanelState> ChannelPropertiesLogic::Read(std::int32_t ChannelID) {
    if (ChannelID == Const_NoValue) return std::nullopt;
    std::int32_t slot = -1;
    // Stops at the first match and looks only at the first kUserChannelSlots slots, so an ID held
    // by a later slot reads as no channel here. The other methods look up through SlotOf instead.
    for (std::int32_t i = 0; i < kUserChannelSlots && slot < 0; ++i)
        if (ChannelSlotInUse(i) && ChannelTable[static_cast<std::size_t>(i)].ChannelID == ChannelID) slot = i;
    if (slot < 0) return std::nullopt;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
    ChannelPanelState s;
    s.Name = text::TrimBlanks(r.Name);
    s.Caption = s.Name + " (Properties)";
    s.Pan = r.Pan;
    s.Volume = GetChannelVolume(ChannelID);
    s.IsAudio = IsAudioChannel(r);
    s.Solo = r.Solo != 0;
    s.Mute = r.Mute != 0;
    // An audio channel has neither an output nor a patch to name, so its record's intensity and
    // output index are not read at all.
    if (s.IsAudio) {
        s.Intensity = 0;
        s.OutputCaption = kNotAvailableCaption;
        s.PatchCaption = kNotAvailableCaption;
    } else {
        s.Intensity = r.Intensity;
        // The bound keeps an index past the end from reading outside OutputChannels; the caption
        // is then empty.
        s.OutputCaption = r.OutputIndex < kOutputChannelCount ? OutputChannels[r.OutputIndex].Name : std::string();
        s.PatchCaption = GetPatchNameWithNumber(ChannelID);
    }
    return s;
}

std::int32_t ChannelPropertiesLogic::VolumePercent(std::int32_t NewVolume) {
    // Dividing by 1.27 maps 0..127 onto 0..100: 127 gives 100, and 64 gives 50.39, which rounds to
    // 50.
    return static_cast<std::int32_t>(RoundHalfEven(NewVolume / 1.27));
}

void ChannelPropertiesLogic::IntensityReleased(std::int32_t ChannelID, std::int32_t Value) {
    Send(Msg_SetChannelIntensity, {ChannelID, Value});
}

void ChannelPropertiesLogic::VolumeReleased(std::int32_t ChannelID, std::int32_t Percent) {
    // The inverse of VolumePercent, sent as a double without rounding: 50 percent goes out as 63.5
    // and 100 as 127.
    Send(Msg_SetChannelVolume, {ChannelID, static_cast<double>(Percent) * 1.27});
}

// Has to run before the first PanMoved of a drag, because PanMoved records no undo step. One press
// thus covers the whole drag, however many values follow.
bool ChannelPropertiesLogic::PanPressed(std::int32_t ChannelID) {
    const std::int32_t slot = SlotOf(ChannelID);
    if (slot < 0) return false;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
    // An audio channel has no output: its own pan curve holds the step.
    if (IsAudioChannel(r)) return static_cast<bool>(UndoPush(UndoPushKind::AudioCurve, "Change pan", ChannelID, 1));
    // The step is keyed by output index rather than channel ID, because a MIDI channel's pan map
    // belongs to its output.
    return static_cast<bool>(UndoPush(UndoPushKind::PanMap, "Change pan", r.OutputIndex));
}

void ChannelPropertiesLogic::PanMoved(std::int32_t ChannelID, std::int32_t Value) {
    Send(Msg_SetChannelPan, {ChannelID, Value});
}

void ChannelPropertiesLogic::PanRightClick(std::int32_t ChannelID) {
    // Without a recorded step the pan is left where it is, so the jump to the centre can be undone
    // whenever it happens.
    if (!PanPressed(ChannelID)) return;
    Send(Msg_SetChannelPan, {ChannelID, static_cast<std::int16_t>(64)});
}

void ChannelPropertiesLogic::NameEntered(std::int32_t ChannelID, const std::string& Text) {
    Send(Msg_SetChannelName, {ChannelID, Text});
}

void ChannelPropertiesLogic::SoloClicked(std::int32_t ChannelID) { Send(Msg_SoloToggle, {ChannelID}); }
void ChannelPropertiesLogic::MuteClicked(std::int32_t ChannelID) { Send(Msg_MuteToggle, {ChannelID}); }

void ChannelPropertiesLogic::OutputSelected(std::int32_t ChannelID, std::int32_t Index) {
    Send(Msg_SetOutputChannel, {ChannelID, Index, true});
}

// --- The Tools page -----------------------------------------------------------------------

std::int32_t ChannelPropertiesLogic::Clone(std::int32_t ChannelID, bool CloneEvents) {
    if (IsBusy()) return Const_NoValue;
    // Checked before anything is created, so reaching the limit costs only the warning and leaves
    // nothing to take back.
    if (CountChannels() >= kMaxChannels) {
        ui::ShowWarning(kMaxChannelsMessage);
        return Const_NoValue;
    }
    const std::int32_t sourceSlot = SlotOf(ChannelID);
    if (sourceSlot < 0) return Const_NoValue;
    // A copy rather than a reference, so the settings and name used below are those the source had
    // before AddChannel ran.
    const ChannelRecord source = ChannelTable[static_cast<std::size_t>(sourceSlot)];
    const bool audio = IsAudioChannel(source);
    const std::int32_t newID = GetFreeChannelID();
    const std::int32_t newSlot = AddChannel(newID, audio, -1, false, "");
    if (newSlot < 0) return Const_NoValue;

    // Every setting of the source (an audio clone shares its effect slot); the
    // clone is an ordinary channel, whoever made its source.
    ChannelRecord& r = ChannelTable[static_cast<std::size_t>(newSlot)];
    // Overwrites the whole record, including the ID and name AddChannel was given. The new ID must
    // therefore be put back afterwards, or two slots would carry the source's ID and lookups by ID
    // could not tell them apart.
    r = source;
    r.ChannelID = newID;
    r.IsMCChannel = 0;
    // The name goes through FixedChannelName and is trimmed, so the captions show it as the
    // record's form leaves it. The trimmed text is then put into that form again for the record
    // itself.
    const std::string name = text::TrimBlanks(FixedChannelName("Clone of " + text::TrimBlanks(source.Name)));
    r.Name = FixedChannelName(name);

    // Either editor may be absent, so each is tested before use, here and in the event copy below.
    ChannelObjectsEntry& objects = ChannelObjects[static_cast<std::size_t>(newSlot)];
    if (objects.EventsEditor) objects.EventsEditor->SetCaption("Midi events Editor [" + name + "]");
    if (objects.AudioEditor) objects.AudioEditor->SetCaption("Audio Editor [" + name + "]");
    if (ChannelsListView* list = Views().ChannelsList) list->AddNew_Channel(newID, true);

    if (CloneEvents) {
        // The events go through the clone file (its older bytes past them stay).
        const std::string path = fs::Join(AppPaths().GetPath("temp"), "clone.dat");
        io::BinaryWriter w;
        io::BinaryReader existing;
        if (existing.LoadFile(path)) w.WriteBytes(existing.Data());
        RequireChannelClass(sourceSlot).SaveData_To_File_V2(w, 1);
        w.SaveTo(path);
        // The events are read back from the writer's memory, so the load does not depend on
        // opening clone.dat again.
        io::BinaryReader in(w.Data());
        ChannelClass& cc = RequireChannelClass(newSlot);
        cc.LoadData_From_File_V2(in, 1);
        // Set after the load, so that the event data answers to the new ID whatever the load left
        // there. The editors below are likewise given the new ID before they reload from it.
        cc.ChannelID = newID;
        if (EventsEditorView* ev = objects.EventsEditor.get()) {
            ev->ChannelID = newID;
            ev->LoadData_From_ChannelClass();
            ev->Update_View();
            ev->Update_HScrollBar();
        }
        if (AudioEditorView* au = objects.AudioEditor.get()) {
            au->ChannelID = newID;
            au->LoadData_From_CC(false);
            au->UpdateView();
            au->UpdateHScrollBar();
        }
    }

    // Recorded last, when the record, name and events are all in place. If it fails, the finished
    // clone is deleted again through SendMsg itself, so a replaced Send does not see that message.
    if (!UndoPush(UndoPushKind::Item, "Clone channel", newSlot, UndoKind_ChannelAdded)) {
        // A clone that cannot be undone is not made.
        SendMsg(Msg_DeleteChannel, newID);
        return Const_NoValue;
    }
    return newID;
}

std::array<bool, 3> ChannelPropertiesLogic::GridClicked(std::array<bool, 3> Boxes, std::int32_t Index) {
    if (Index < 0 || Index > 2) return Boxes;
    for (std::int32_t i = 0; i < 3; ++i)
        if (i != Index) Boxes[static_cast<std::size_t>(i)] = false;
    if (!Boxes[static_cast<std::size_t>(Index)]) Boxes[0] = true;
    return Boxes;
}

// Tests the finest grid first. No box checked counts as whole beats, the same fallback GridClicked
// uses.
double ChannelPropertiesLogic::GridOf(const std::array<bool, 3>& Boxes) {
    if (Boxes[2]) return 0.25;
    if (Boxes[1]) return 0.5;
    return 1.0;
}

bool ChannelPropertiesLogic::Align(std::int32_t ChannelID, double Grid) {
    // Grid is a divisor below, so zero must be refused; a negative grid would round starts up
    // instead of down.
    if (IsBusy() || Grid <= 0.0) return false;
    const std::int32_t slot = SlotOf(ChannelID);
    if (slot < 0) return false;
    // Taken before any event moves, so the step holds the old start times. If it cannot be
    // recorded, nothing is changed.
    if (!UndoPush(UndoPushKind::ChannelAndMaps, "Align Events", slot)) return false;
    ChannelClass& cc = RequireChannelClass(slot);
    struct Item {
        std::int32_t Index, ID;
        double Start;
    };
    // The events are gathered first and moved after the walk, so that start times do not change
    // while the channel is being walked in order. With a grid of 0.25, a start of 2.3 gives
    // floor(9.2) = 9 and so 2.25; a start already on 2.25 stays there.
    std::vector<Item> items;
    cc.ForEachEventInOrder([&](std::int32_t i, double start, std::int32_t, std::int32_t id, const EventData&) {
        items.push_back({i, id, start});
        return true;
    });
    // Always down onto the grid.
    for (const Item& e : items) cc.Set_Event_StartTime(e.ID, std::floor(e.Start / Grid) * Grid, Const_NoValue, e.Index);
    // Restores the order by start time before the editors below read the channel.
    cc.ReSort_StartTime();

    ChannelObjectsEntry& objects = ChannelObjects[static_cast<std::size_t>(slot)];
    if (EventsEditorView* ev = objects.EventsEditor.get()) {
        // The selection is carried over the reload as event IDs, so the list has to be made before
        // LoadData_From_ChannelClass and applied after it.
        ev->UNDO_Create_SelectedIDs_List();
        ev->LoadData_From_ChannelClass();
        ev->UNDO_Load_SelectedIDs_List();
        ev->Update_View();
    }
    if (AudioEditorView* au = objects.AudioEditor.get()) {
        au->LoadData_From_CC(true);
        au->UpdateView();
        au->UpdateHScrollBar();
    }
    // Events moved to earlier starts can change where the song ends.
    Send(Msg_UpdateSongLength, {});
    return true;
}

// --- The effect pages ----------------------------------------------------------------------

std::optional<std::array<bool, 5>> ChannelPropertiesLogic::FxSwitches(std::int32_t ChannelID) {
    const std::int32_t slot = SlotOf(ChannelID);
    if (slot < 0) return std::nullopt;
    const std::int32_t fxSlot = ChannelEffectSlot(ChannelTable[static_cast<std::size_t>(slot)]);
    std::array<bool, 5> on{};
    // Switch i stands for entry i of FXEffects(), the same numbering FxCheckClicked uses for its
    // Index, so the order of that table decides which box shows which effect.
    for (std::size_t i = 0; i < on.size(); ++i) on[i] = FXEnabled(fxSlot, FXEffects()[i].Type);
    return on;
}

void ChannelPropertiesLogic::FxCheckClicked(std::int32_t ChannelID, std::int32_t Index, bool Checked) {
    const std::int32_t slot = SlotOf(ChannelID);
    if (slot < 0 || Index < 0 || Index > 4) return;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
    const std::int32_t fxSlot = ChannelEffectSlot(r);
    // No undo step is recorded for effect switches, so the project is marked as changed here
    // directly.
    ProjectChanged = true;
    SetFXEnabled(fxSlot, FXEffects()[static_cast<std::size_t>(Index)].Type, Checked);
    // Runs after the switch is stored, so the shared state includes it. Audio channels skip this,
    // and the message goes last so that receivers find the new state.
    if (!IsAudioChannel(r)) ShareVSTChannelFX(fxSlot);
    Send(Msg_ChannelFXChanged, {ChannelID});
}

void ChannelPropertiesLogic::FxSetupTaken(std::int32_t ChannelID, std::int32_t Index, bool Enabled) {
    FxCheckClicked(ChannelID, Index, Enabled);
}

VstPageState ChannelPropertiesLogic::ReadVstPage(std::int32_t ChannelID, const std::string& NoteTemplate) {
    VstPageState page;
    // Returns with NoteVisible unset, which differs from false: unset leaves the note alone, false
    // hides it.
    if (DirectXOutputActive == 0) return page;
    ChannelFxChainHost* host = ChannelFxHooks().Chains;
    if (host)
        if (const auto chain = host->GetChannelFxChain(ChannelID))
            for (const ChainEffect& e : *chain)
                page.Rows.push_back(e.Faulted ? VstPageRow{"a" + e.Key, e.Name + kStoppedWorkingMark, false, true}
                                              : VstPageRow{"a" + e.Key, e.Name, !e.Bypass, false});
    // From here on the note is hidden unless every test below passes and a loaded instrument is
    // found on the channel's output.
    page.NoteVisible = false;
    const std::int32_t slot = SlotOf(ChannelID);
    if (slot < 0) return page;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
    if (IsAudioChannel(r) || r.OutputIndex >= kOutputChannelCount) return page;
    const OutputChannelRecord& out = OutputChannels[r.OutputIndex];
    VSTInstrumentHost* instruments = VSTInstrumentHooks().Host;
    if (out.IsVSTi == 0 || !instruments) return page;
    if (const auto loaded = instruments->LoadedInstrument(out.VSTiKey)) {
        std::string note = NoteTemplate;
        // Only the first "%1" is replaced, and a template without one is shown as it stands. With
        // the name "Piano", "These fx are applied to %1" becomes "These fx are applied to Piano".
        if (const auto at = note.find("%1"); at != std::string::npos) note.replace(at, 2, loaded->Name);
        page.NoteText = note;
        page.NoteVisible = true;
    }
    return page;
}

void ChannelPropertiesLogic::AddVst(std::int32_t ChannelID, std::int32_t ListIndex) {
    // A chain is rebuilt under the running song's mixer: not while it plays or records.
    if (ListIndex < 0 || IsBusy()) return;
    ChannelFxChainHost* host = ChannelFxHooks().Chains;
    if (!host || !host->GetChannelFxChain(ChannelID)) return;
    // The question appears only for plug-ins with a known problem, and any answer but Yes leaves
    // the chain untouched.
    if (host->KnownProblem(ListIndex) &&
        ui::MsgBox("This plugin is know to have problems with Melvora\r\nContinue ?", ui::Buttons::YesNo,
                   ui::Icon::Warning, host->GetVSTDisplayName(ListIndex)) != ui::Answer::Yes)
        return;
    // An empty result means nothing was added, so the project is not marked as changed. The
    // message below is sent either way.
    if (!host->AddVST(ChannelID, ListIndex).empty()) ProjectChanged = true;
    Send(Msg_ChannelVSTChanged, {ChannelID});
}

void ChannelPropertiesLogic::RemoveVst(std::int32_t ChannelID, const std::string& ItemKey) {
    ChannelFxChainHost* host = ChannelFxHooks().Chains;
    if (!host || ItemKey.empty() || IsBusy()) return;
    // The chains are kept with the project.
    if (host->RemoveVST(ChannelID, PluginKey(ItemKey))) ProjectChanged = true;
    Send(Msg_ChannelVSTChanged, {ChannelID});
}

void ChannelPropertiesLogic::MoveVst(std::int32_t ChannelID, const std::string& ItemKey, std::int32_t Index) {
    ChannelFxChainHost* host = ChannelFxHooks().Chains;
    if (!host || ItemKey.empty()) return;
    // Any index other than 0 moves the effect down. The "a" in front of the item key is list
    // dressing and has to come off before the host is asked.
    const bool moved = Index == 0 ? host->MoveFX_Up(ChannelID, PluginKey(ItemKey))
                                  : host->MoveFX_Down(ChannelID, PluginKey(ItemKey));
    if (moved) ProjectChanged = true;
    Send(Msg_ChannelVSTChanged, {ChannelID});
}

// A checked box means the effect is running, so the host gets the opposite value as its bypass
// flag. The effect is found by its key alone, without a channel ID, and no message is sent.
void ChannelPropertiesLogic::BypassChanged(const std::string& ItemKey, bool Checked) {
    // The switch is kept with the effect in the project.
    if (ChannelFxChainHost* host = ChannelFxHooks().Chains; host && !ItemKey.empty())
        if (host->SetBypass(PluginKey(ItemKey), !Checked)) ProjectChanged = true;
}

void ChannelPropertiesLogic::OpenVst(const std::string& ItemKey) {
    // Windows is a separate hook from Chains and is tested by itself; without it, or with no item
    // chosen, nothing opens.
    if (PluginWindowHost* windows = ChannelFxHooks().Windows; windows && !ItemKey.empty())
        windows->ShowWindow(PluginKey(ItemKey));
}

}  // namespace mvr
