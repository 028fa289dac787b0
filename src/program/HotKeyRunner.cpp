/*
 * Carries a pressed hot key through to its command. GlobalKeyPressTimer_Tick takes the waiting
 * KeyAccessRequest, Run_KeyAccessFunction finds the entry in the key table, and the entry's
 * function name picks a row of Functions(), which mostly sends a message or calls a hotkeys::
 * function. Those call the hook set in gHooks or, when it is empty, a plain substitute that does
 * the work without a window or logs that it is not available. Record and Play wait in gDeferred
 * until KeyPressRunFuncTimer_Tick starts them. The key table is loaded at startup and saved at
 * shutdown.
 */
#include "program/HotKeyRunner.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>
#include <vector>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "input/KeyAccessTable.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/UndoModule.h"
#include "model/UndoPush.h"
#include "model/ViewInterfaces.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "transport/RecorderClass.h"
#include "transport/RunServices.h"
#include "transport/TransportCommands.h"

namespace mvr {
namespace {

HotKeyServices gHooks;
// Holds one waiting Record or Play; a second request before the tick replaces the first.
DeferredKeyFunction gDeferred;

constexpr std::uint32_t kDialogGuardMs = 1000;

void Unavailable(const std::string& what) { ConsoleLog("Hot key: " + what + " is not available"); }

// The plain thing of a hook whose window or command is not there: it says so,
// whatever the hook would have been given.
auto SaysUnavailable(const char* what) {
    // The generic parameters let one lambda stand in for hooks of different signatures. It keeps
    // the pointer, not a copy, so the text must outlive it, as string literals do.
    return [what](auto&&...) { Unavailable(what); };
}

// The slot (0..99) of the selected channel, -1 when none is selected or it is gone.
std::int32_t SelectedSlot(std::int32_t id) { return id == Const_NoValue ? -1 : GetChannelIndexEx(id, false); }

std::string TrimmedName(std::int32_t slot) {
    return text::TrimBlanks(ChannelTable[static_cast<std::size_t>(slot)].Name);
}

// Starts from the channel's stored pan and sends the new absolute value, held in the MIDI range
// 0..127: 64 + 6 gives 70, and 125 + 6 stops at 127.
void MovePan(std::int32_t id, std::int32_t step) {
    const std::int32_t slot = SelectedSlot(id);
    if (slot < 0) return;
    const std::int32_t pan = std::clamp(ChannelTable[static_cast<std::size_t>(slot)].Pan + step, 0, 127);
    SendMsg(Msg_SetChannelPan, id, pan);
}

// Steps in percent, then scales to the MIDI range for the message: 40 + 10 is sent as 63.5, and 95
// + 10 is held at 100 and sent as 127.
void StepVolume(std::int32_t id, std::int32_t step) {
    if (SelectedSlot(id) < 0) return;
    const std::int32_t v = std::clamp(GetChannelVolume(id) + step, 0, 100);
    SendMsg(Msg_SetChannelVolume, id, static_cast<double>(v) * 1.27);
}

void SetRecSpeed(std::int32_t value) {
    value = std::clamp(value, 20, 100);
    // With the bar's hook set, the option is not written here. Otherwise it is written directly,
    // and CheckSpeedBarValue follows so that it sees the new value.
    if (gHooks.SetRecSpeedBar) {
        gHooks.SetRecSpeedBar(value);
        return;
    }
    RecordingOptions().RecSpeedPercent = value;
    hotkeys::CheckSpeedBarValue();
}

// Notes the function and returns; nothing starts until KeyPressRunFuncTimer_Tick reads the tag.
void StartDeferred(const char* tag) {
    gDeferred.Tag = tag;
    gDeferred.Started = true;
}

// One built-in function: whether it needs a selected channel, and what it does
// with the selected channel's ID.
struct KeyFunction {
    std::string_view Name;
    // When set, the function is skipped without a message if no channel is selected.
    bool NeedsChannel;
    void (*Run)(std::int32_t ChannelID);
};

// Rows are found by exact name, not by position, so their order is free, but a changed name cuts
// off key entries that still hold the old one. The lambdas must capture nothing, since Run is a
// plain function pointer.
const std::vector<KeyFunction>& Functions() {
    static const std::vector<KeyFunction> table = {
        {"Move channel Pan 10% Right", true, [](std::int32_t id) { MovePan(id, 6); }},
        {"Move channel Pan 10% Left", true, [](std::int32_t id) { MovePan(id, -6); }},
        {"Center channel Pan", true, [](std::int32_t id) { SendMsg(Msg_SetChannelPan, id, std::int32_t{64}); }},
        {"Enable/Disable Metronome", false,
         [](std::int32_t) {
             // Sends the opposite of the current state: 0 while the metronome is on, 1 while it is
             // off.
             SendMsg(Msg_SetMetronome, static_cast<std::int16_t>(RecordingOptions().UseMetronome ? 0 : 1));
         }},
        {"Setup Metronome", false, [](std::int32_t) { hotkeys::CoolToolBar3_ButtonClicked(9); }},
        {"Use Midi Keyboard as input", false,
         [](std::int32_t) { Global_Current_Input = (~Global_Current_Input) & 1; }},
        {"Increase channel volume 10%", true, [](std::int32_t id) { StepVolume(id, 10); }},
        {"Decrease channel volume 10%", true, [](std::int32_t id) { StepVolume(id, -10); }},
        {"Set channel Patch", true, [](std::int32_t) { hotkeys::ChannelProperties_wbButton3_Click(); }},
        {"Select Channel", false, [](std::int32_t) { hotkeys::mnuEdit_Click(3); }},
        {"Delete Channel", false, [](std::int32_t) { hotkeys::mnuEdit_Click(7); }},
        {"Clear Channel Events", false, [](std::int32_t) { hotkeys::mnuEdit_Click(12); }},
        {"Undo last action", false, [](std::int32_t) { hotkeys::mnuEdit_Click(0); }},
        {"Redo last action", false, [](std::int32_t) { hotkeys::mnuEdit_Click(1); }},
        {"Set output channel", true, [](std::int32_t) { hotkeys::ChannelProperties_wbButton1_Click(); }},
        // Reads the selected channel and does nothing further: there is no
        // alignment of a channel's events to carry out.
        {"Align channel events", true, [](std::int32_t) {}},
        {"Set Channel FX: Reverb", true, [](std::int32_t) { hotkeys::ChannelProperties_wbButton6_Click(0); }},
        {"Set Channel FX: Chorus", true, [](std::int32_t) { hotkeys::ChannelProperties_wbButton6_Click(1); }},
        {"Set Channel FX: Flanger", true, [](std::int32_t) { hotkeys::ChannelProperties_wbButton6_Click(2); }},
        {"Set Channel FX: Echo", true, [](std::int32_t) { hotkeys::ChannelProperties_wbButton6_Click(3); }},
        {"Set Channel FX: Distortion", true, [](std::int32_t) { hotkeys::ChannelProperties_wbButton6_Click(4); }},
        {"Record", false, [](std::int32_t) { StartDeferred("Record"); }},
        {"Play song", false, [](std::int32_t) { StartDeferred("Play song"); }},
        {"Rewind 5 seconds", false, [](std::int32_t) { hotkeys::wbButton1_Click(1); }},
        {"Rewind to start of song", false, [](std::int32_t) { hotkeys::wbButton1_Click(0); }},
        {"Forward 5 seconds", false, [](std::int32_t) { hotkeys::wbButton1_Click(2); }},
        {"Go to end of song", false, [](std::int32_t) { hotkeys::wbButton1_Click(3); }},
        {"Start Practice mode", false, [](std::int32_t) { hotkeys::KeyboardSetup_wbButton4_Click(); }},
        {"Mute Channel", true, [](std::int32_t id) { SendMsg(Msg_MuteOn, id); }},
        {"Solo Channel", true, [](std::int32_t id) { SendMsg(Msg_SoloOn, id); }},
        {"Toggle channel Mute on/off", true, [](std::int32_t id) { SendMsg(Msg_MuteToggle, id); }},
        {"Toggle channel Solo on/off", true, [](std::int32_t id) { SendMsg(Msg_SoloToggle, id); }},
        {"Set record mode: blend", false,
         [](std::int32_t) { SendMsg(Msg_SetOverwriteRecord, static_cast<std::int16_t>(0)); }},
        {"Set record mode: overwrite", false,
         [](std::int32_t) { SendMsg(Msg_SetOverwriteRecord, static_cast<std::int16_t>(1)); }},
        {"Clear all channels mute/solo status", false, [](std::int32_t) { hotkeys::mnuPlaybackOptions_Click(4); }},
        {"Decrease Rec speed 10 %", false,
         [](std::int32_t) { SetRecSpeed(std::max(RecordingOptions().RecSpeedPercent - 10, 20)); }},
        {"Increase Rec speed 10 %", false,
         [](std::int32_t) { SetRecSpeed(std::min(RecordingOptions().RecSpeedPercent + 10, 100)); }},
        {"Set Rec speed to 100%", false, [](std::int32_t) { SetRecSpeed(100); }},
        {"Select Mark", false, [](std::int32_t) { hotkeys::mnuMarks_Click(0); }},
        {"Set mark start at current play position", false, [](std::int32_t) { hotkeys::mnuMarks_Click(3); }},
        {"Set mark end at current play position", false, [](std::int32_t) { hotkeys::mnuMarks_Click(4); }},
        {"Unselect mark (select none)", false, [](std::int32_t) { hotkeys::mnuMarks_Click(1); }},
        {"Select Notes octave: 1", false, [](std::int32_t) { run::NotesOctaveButton(0); }},
        {"Select Notes octave: 2", false, [](std::int32_t) { run::NotesOctaveButton(1); }},
        {"Select Notes octave: 3", false, [](std::int32_t) { run::NotesOctaveButton(2); }},
        {"Select Notes octave: 4", false, [](std::int32_t) { run::NotesOctaveButton(3); }},
        {"Select Notes octave: 5", false, [](std::int32_t) { run::NotesOctaveButton(4); }},
        {"Select Notes octave: 6", false, [](std::int32_t) { run::NotesOctaveButton(5); }},
        {"Select Qchords octave: 1", false, [](std::int32_t) { run::QChordsOctaveButton(0); }},
        {"Select Qchords octave: 2", false, [](std::int32_t) { run::QChordsOctaveButton(1); }},
        {"Select Qchords octave: 3", false, [](std::int32_t) { run::QChordsOctaveButton(2); }},
        {"Select Qchords octave: 4", false, [](std::int32_t) { run::QChordsOctaveButton(3); }},
        {"Select Qchords octave: 5", false, [](std::int32_t) { run::QChordsOctaveButton(4); }},
        {"Select Qchords octave: 6", false, [](std::int32_t) { run::QChordsOctaveButton(5); }},
        {"Add new channel", false, [](std::int32_t) { hotkeys::mnuEdit_Click(6); }},
        {"Stop recording/playing", false, [](std::int32_t) { hotkeys::Button_Stop(); }},
    };
    return table;
}

// --- The plain things the hooks do when empty --------------------------------------------

void PlainEditMenu(std::int32_t Index) {
    // The substitute menu does nothing while the program is busy, even for a key whose entry is
    // allowed then.
    if (IsBusy()) return;
    switch (Index) {
        case 0: UndoModule::Undo(); break;
        case 1: UndoModule::Redo(); break;
        case 3: Unavailable("the channel list (\"Select channel...\")"); break;
        case 6: Unavailable("the add-channel window (\"Add new channel\")"); break;
        case 7: DeleteSelectedChannel(); break;
        case 12: ClearSelectedChannelEvents(); break;
        default: break;
    }
}

void PlainMarksMenu(std::int32_t Index) {
    // Unlike the edit menu, this one has no busy test of its own.
    switch (Index) {
        case 0: Unavailable("the mark list (\"Select mark...\")"); break;
        case 1: Marks_SelectNone(); break;
        case 3: Marks_SetStartAtPlayPos(); break;
        case 4: Marks_SetEndAtPlayPos(); break;
        default: break;
    }
}

}  // namespace

void PlainPlaybackOptions(std::int32_t Index) {
    const RecordingOptionState& options = RecordingOptions();
    const auto toggle = [](std::int32_t code, bool ticked) { SendMsg(code, static_cast<std::int16_t>(ticked ? 0 : 1)); };
    switch (Index) {
        case 0: toggle(Msg_SetShowPianoLayout, options.ViewPianoLayout); break;
        case 1: toggle(Msg_SetUseRecSpeed, options.UseRecSpeed); break;
        case 2: toggle(Msg_SetScrollEditor, options.ScrollEventsEditor); break;
        case 4:
            // Uses the off messages rather than the toggles, so channels that are neither muted
            // nor soloed are not switched on by it. A slot in use is marked with -1.
            for (std::size_t slot = 0; slot < kUserChannelSlots; ++slot) {
                if (ChannelTable[slot].InUse != -1) continue;
                SendMsg(Msg_SoloOff, ChannelTable[slot].ChannelID);
                SendMsg(Msg_MuteOff, ChannelTable[slot].ChannelID);
            }
            break;
        default: break;
    }
}

HotKeyServices& HotKeyHooks() { return gHooks; }

// Four things end the command early, in this order: no selected channel, a Music Creator channel,
// an answer other than Yes, and a failed undo push.
void DeleteSelectedChannel() {
    const std::int32_t id = CurrentPropertiesChannelID();
    const std::int32_t slot = SelectedSlot(id);
    if (slot < 0) {
        ui::ShowWarning("Please select a channel.");
        return;
    }
    if (ChannelTable[static_cast<std::size_t>(slot)].IsMCChannel != 0) {
        ui::ShowWarning("You can only delete this channel \r\nthrough the Music creator window");
        return;
    }
    if (ui::MsgBox("Delete this channel ?", ui::Buttons::YesNo, ui::Icon::Question, TrimmedName(slot)) !=
        ui::Answer::Yes)
        return;
    // A deletion that could not be undone does not happen (the push said why).
    if (!UndoPush(UndoPushKind::Item, "Delete channel", slot, UndoKind_ChannelRemoved)) return;
    SendMsg(Msg_DeleteChannel, id);
}

// Deletes the events one message at a time, after the user agrees and the undo step is stored. For
// a slot without a ChannelClass object there are no IDs to delete, yet the length update and the
// editors' refresh still run.
void ClearSelectedChannelEvents() {
    const std::int32_t id = CurrentPropertiesChannelID();
    const std::int32_t slot = SelectedSlot(id);
    if (slot < 0) {
        ui::ShowWarning("Please select a channel");
        return;
    }
    if (ui::MsgBox("Clear this channel events ?", ui::Buttons::YesNo, ui::Icon::Question, TrimmedName(slot)) !=
        ui::Answer::Yes)
        return;
    if (!UndoPush(UndoPushKind::ChannelEvents, "Clear channel events", slot)) return;
    // The IDs are gathered first and deleted afterwards, because deleting inside the walk would
    // change the events being walked.
    std::vector<std::int32_t> ids;
    if (const ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get()) {
        cc->ForEachEventInOrder([&](std::int32_t, double, std::int32_t, std::int32_t eventID, const EventData&) {
            ids.push_back(eventID);
            return true;
        });
    }
    // The flag is off while the events go, and one Msg_UpdateSongLength follows at the end. Its
    // earlier value is saved instead of assuming true, in case a caller had already switched it
    // off.
    const bool lengthUpdates = UpdateSongLength_Enabled;
    UpdateSongLength_Enabled = false;
    try {
        for (std::int32_t eventID : ids) SendMsg(Msg_DeleteEvent, id, eventID);
    } catch (...) {
        // Without this, an exception from a deletion would leave the flag off for later edits.
        UpdateSongLength_Enabled = lengthUpdates;
        throw;
    }
    UpdateSongLength_Enabled = lengthUpdates;
    SendMsg(Msg_UpdateSongLength);
    EvEditors_UpdateChannel(id);
}

DeferredKeyFunction& KeyPressRunFuncTimer() { return gDeferred; }

// Returns true when the request has to wait, and false when it is done with, whether run or
// dropped. StopTimer is called in the second case and may be empty.
bool GlobalKeyPressTimer_Tick(const std::function<void()>& StopTimer) {
    const auto stop = [&] {
        if (StopTimer) StopTimer();
    };
    // The request and the timer are left alone, so the key can still run on a later tick.
    if (MainRecorderRecording() || PracticeRecorderRecording() || RunSettingUp()) return true;
    KeyAccessRequestRecord& request = KeyAccessRequest;
    // Control or Shift pressed alone is just a modifier, so no function is looked up for it.
    if (request.KeyCode == kVK_Control || request.KeyCode == kVK_Shift) {
        stop();
        return false;
    }
    // Unsigned subtraction gives the right span even when the 32-bit counter wraps: closed at
    // 4294967000 and read at 200 makes 496 ms, which is under 1000, so the key is dropped.
    const std::uint32_t sinceDialog =
        static_cast<std::uint32_t>(clock::TickCount32()) - static_cast<std::uint32_t>(request.DialogClosedTime);
    if (sinceDialog < kDialogGuardMs) {
        stop();
        return false;
    }
    // Stopped before the function runs, so that a message box opened by it does not let another
    // tick start the same request again.
    stop();
    const std::int32_t key = request.KeyCode, shift = request.Shift, entry = request.EntryI;
    Run_KeyAccessFunction(key, shift, entry);
    // KeyCode 0 with EntryI -1 is the empty request, which Run_KeyAccessFunction ignores. Clearing
    // comes after the run, so values written to the request during it are wiped too.
    request.KeyCode = 0;
    request.Shift = 0;
    request.EntryI = -1;
    return false;
}

// An EntryI inside the table names the entry directly and the key is not looked at. -1 asks for a
// search by key and shift state, where the first match wins. Other values find nothing.
void Run_KeyAccessFunction(std::int32_t KeyCode, std::int32_t Shift, std::int32_t EntryI) {
    const auto& table = KeyAccessTable();
    const KeyAccessEntry* entry = nullptr;
    if (EntryI == -1) {
        // Zero stands for no key; without this test it could match an entry that has no key set.
        if (KeyCode == 0) return;
        for (const KeyAccessEntry& e : table) {
            if (e.Shift == Shift && e.KeyCode == KeyCode) {
                entry = &e;
                break;
            }
        }
    } else if (EntryI >= 0 && EntryI < kKeyAccessEntries) {
        entry = &table[static_cast<std::size_t>(EntryI)];
    }
    if (entry == nullptr) return;
    if (IsBusy() && !entry->AllowWhenBusy) return;

    for (const KeyFunction& f : Functions()) {
        // A name that no row carries runs through the loop without doing anything.
        if (f.Name != entry->FunctionName) continue;
        const std::int32_t id = CurrentPropertiesChannelID();
        if (f.NeedsChannel && id == Const_NoValue) return;
        // A standard exception is logged and goes no further, so the timer's tick still gets to
        // clear the request.
        try {
            f.Run(id);
        } catch (const std::exception& e) {
            ConsoleLog("Hot key \"" + entry->FunctionName + "\" failed: " + e.what());
        }
        return;
    }
}

void KeyPressRunFuncTimer_Tick() {
    // The state is cleared before the function runs, so a Record or Play asked for meanwhile is
    // kept. The explicit clear is needed because a moved-from string has unspecified contents.
    gDeferred.Started = false;
    const std::string tag = std::move(gDeferred.Tag);
    gDeferred.Tag.clear();
    if (tag == "Record")
        hotkeys::Button_Rec();
    else if (tag == "Play song")
        hotkeys::Button_Play(false);
}

namespace hotkeys {

void Button_Rec() { hooks::CallOr(gHooks.Button_Rec, SaysUnavailable("the transport's record")); }

void Button_Play(bool ShowPianoLayout) {
    hooks::CallOr(gHooks.Button_Play, SaysUnavailable("the transport's play"), ShowPianoLayout);
}

void Button_Stop() { hooks::CallOr(gHooks.Button_Stop, SaysUnavailable("the transport's stop")); }

// By the names in Functions(), index 0 is the start, 1 is 5 seconds back, 2 is 5 seconds forward
// and 3 is the end. The substitute takes the same index.
void wbButton1_Click(std::int32_t Index) { hooks::CallOr(gHooks.wbButton1_Click, Transport_MovePlayPos, Index); }

void KeyboardSetup_wbButton4_Click() {
    hooks::CallOr(gHooks.KeyboardSetup_wbButton4_Click, SaysUnavailable("practice (the keyboard window's Play)"));
}

void CoolToolBar3_ButtonClicked(std::int32_t Index) {
    hooks::CallOr(
        gHooks.CoolToolBar3_ButtonClicked,
        [](std::int32_t i) {
            // Button 9 alone has a substitute, and while the program is busy even that stays
            // silent.
            if (i == 9 && !IsBusy()) Unavailable("the metronome set-up window");
        },
        Index);
}

void mnuEdit_Click(std::int32_t Index) { hooks::CallOr(gHooks.mnuEdit_Click, PlainEditMenu, Index); }

void mnuMarks_Click(std::int32_t Index) { hooks::CallOr(gHooks.mnuMarks_Click, PlainMarksMenu, Index); }

void mnuPlaybackOptions_Click(std::int32_t Index) {
    hooks::CallOr(gHooks.mnuPlaybackOptions_Click, PlainPlaybackOptions, Index);
}

void CheckSpeedBarValue() {
    // Without the main window there is no menu to tick.
    hooks::CallOr(gHooks.CheckSpeedBarValue, [] {});
}

void ChannelProperties_wbButton1_Click() {
    hooks::CallOr(gHooks.ChannelProperties_wbButton1_Click, SaysUnavailable("the output-channel picker"));
}

void ChannelProperties_wbButton3_Click() {
    hooks::CallOr(gHooks.ChannelProperties_wbButton3_Click, SaysUnavailable("the patch picker"));
}

// Functions() passes 0 to 4 for reverb, chorus, flanger, echo and distortion, in that order.
void ChannelProperties_wbButton6_Click(std::int32_t Index) {
    hooks::CallOr(gHooks.ChannelProperties_wbButton6_Click, SaysUnavailable("the effect set-up window"), Index);
}

}  // namespace hotkeys

std::string KeyAccessFilePath() { return fs::Join(AppPaths().GetPath("config"), "keys.dat"); }

void Startup_LoadKeyAccessTable() {
    // The built-in keys go in first, so the table is filled even when the config folder cannot be
    // looked up.
    Init_KeyAccessTable();
    try {
        Load_KeyAccessTable(KeyAccessFilePath());
    } catch (const PathLookupError& e) {
        // The lookup has shown its message; the built-in keys stay.
        ConsoleLog(std::string("The hot keys keep their built-in keys: ") + e.what());
    }
}

bool Shutdown_SaveKeyAccessTable() {
    // Starts as the bare name so that the log line can still name the file when KeyAccessFilePath
    // throws.
    std::string path = "keys.dat";
    try {
        path = KeyAccessFilePath();
        std::string error;
        if (Save_KeyAccessTable(path, &error)) return true;
        ConsoleLog("The hot keys could not be saved to " + path + ": " + error);
    } catch (const std::exception& e) {
        ConsoleLog("The hot keys could not be saved to " + path + ": " + e.what());
    }
    return false;
}

// Puts the hooks, the deferred function and the waiting request back to their initial values; the
// key table itself is not touched.
void ResetHotKeyRunner() {
    gHooks = HotKeyServices{};
    gDeferred = DeferredKeyFunction{};
    KeyAccessRequest = KeyAccessRequestRecord{};
}

}  // namespace mvr
