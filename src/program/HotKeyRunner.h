#pragma once
// The hot-key runner: a key released in one of the program's windows becomes the
// pending KeyAccessRequest and starts the main window's hot-key timer; the
// timer's tick decides whether the request may run and Run_KeyAccessFunction
// carries out the function bound to it. "Record" and "Play song" start from a
// second, deferred-function timer, after the tick has returned.
//
// The functions act through the dispatcher, the transport's commands and the
// windows around them; what a window that is not there would do is reached
// through HotKeyServices, each hook doing its plain thing when empty. Main
// thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "base/ServiceHooks.h"

namespace mvr {

// The steps of a hot-key timer tick, in order: while a recording or practice run
// records or is being set up, the request waits and the timer goes on (returns
// true); Ctrl or Shift released alone, or a request within 1000 ms of a dialog
// closing, stops the timer and runs nothing; otherwise the timer is stopped, the
// request runs and its fields are cleared (0, 0, -1). StopTimer stops the
// caller's timer; it is called before the function runs, so that a dialog the
// function opens never sees a second tick.
bool GlobalKeyPressTimer_Tick(const std::function<void()>& StopTimer);

// Runs one entry: EntryI, or with EntryI -1 the first entry whose key and
// modifier mask are exactly KeyCode and Shift. Nothing for a key no entry has,
// for a function not allowed while the program is busy, or for a function that
// needs a channel when none is selected.
void Run_KeyAccessFunction(std::int32_t KeyCode, std::int32_t Shift, std::int32_t EntryI);

// The deferred-function timer: "Record" and "Play song" leave their name as its
// tag and start it; its tick stops it and starts the recording or the playback.
struct DeferredKeyFunction {
    std::string Tag;
    bool Started = false;
};
DeferredKeyFunction& KeyPressRunFuncTimer();
void KeyPressRunFuncTimer_Tick();

// What the hot keys ask of the windows and commands around them. Each hook is
// named after the window's member it stands for.
struct HotKeyServices {
    // The transport window: record, play (with the piano-layout flag), stop, and
    // the position buttons 0 start, 1 back 8 beats, 2 on 8 beats, 3 end (unset:
    // the first three log that there is no transport; the position buttons move
    // the play position as the transport's do).
    std::function<void()> Button_Rec;
    std::function<void(bool ShowPianoLayout)> Button_Play;
    std::function<void()> Button_Stop;
    std::function<void(std::int32_t Index)> wbButton1_Click;
    // The keyboard window's Play button, which starts practice (unset: logged).
    std::function<void()> KeyboardSetup_wbButton4_Click;
    // The main window's toolbar button Index; 9 shows the metronome set-up
    // window unless the program is busy (unset: logged).
    std::function<void(std::int32_t Index)> CoolToolBar3_ButtonClicked;
    // The main window's Edit menu (unset: nothing while busy; undo, redo, the
    // deletion of the selected channel and the clearing of its events as the
    // model does them; the channel pick list and the add-channel window logged).
    std::function<void(std::int32_t Index)> mnuEdit_Click;
    // The main window's Marks menu (unset: the recording area's ends as the
    // marks commands set them; the mark pick list logged).
    std::function<void(std::int32_t Index)> mnuMarks_Click;
    // The main window's playback options (unset: the option messages; 4 clears
    // every channel's solo and mute).
    std::function<void(std::int32_t Index)> mnuPlaybackOptions_Click;
    // Ticks the record-speed menu item that matches the speed bar (unset: no
    // menu to tick).
    std::function<void()> CheckSpeedBarValue;
    // Sets the record-speed bar, which holds the recording speed, and ticks its
    // menu item (unset: the speed itself, then CheckSpeedBarValue).
    std::function<void(std::int32_t Value)> SetRecSpeedBar;
    // The channel properties panel's output-channel, patch and effect set-up
    // buttons (unset: logged).
    std::function<void()> ChannelProperties_wbButton1_Click;
    std::function<void()> ChannelProperties_wbButton3_Click;
    std::function<void(std::int32_t Index)> ChannelProperties_wbButton6_Click;
};

inline constexpr auto kHotKeyServiceHooks = hooks::List(
    hooks::Hook("Button_Rec", &HotKeyServices::Button_Rec),
    hooks::Hook("Button_Play", &HotKeyServices::Button_Play),
    hooks::Hook("Button_Stop", &HotKeyServices::Button_Stop),
    hooks::Hook("wbButton1_Click", &HotKeyServices::wbButton1_Click),
    hooks::Hook("KeyboardSetup_wbButton4_Click", &HotKeyServices::KeyboardSetup_wbButton4_Click),
    hooks::Hook("CoolToolBar3_ButtonClicked", &HotKeyServices::CoolToolBar3_ButtonClicked),
    hooks::Hook("mnuEdit_Click", &HotKeyServices::mnuEdit_Click),
    hooks::Hook("mnuMarks_Click", &HotKeyServices::mnuMarks_Click),
    hooks::Hook("mnuPlaybackOptions_Click", &HotKeyServices::mnuPlaybackOptions_Click),
    hooks::Hook("CheckSpeedBarValue", &HotKeyServices::CheckSpeedBarValue),
    hooks::Hook("SetRecSpeedBar", &HotKeyServices::SetRecSpeedBar),
    hooks::Hook("ChannelProperties_wbButton1_Click", &HotKeyServices::ChannelProperties_wbButton1_Click),
    hooks::Hook("ChannelProperties_wbButton3_Click", &HotKeyServices::ChannelProperties_wbButton3_Click),
    hooks::Hook("ChannelProperties_wbButton6_Click", &HotKeyServices::ChannelProperties_wbButton6_Click));
static_assert(hooks::ListsEveryMember<HotKeyServices>(kHotKeyServiceHooks), "list every member of HotKeyServices");
HotKeyServices& HotKeyHooks();

// The hooks above, each doing its plain thing when empty.
namespace hotkeys {
void Button_Rec();
void Button_Play(bool ShowPianoLayout);
void Button_Stop();
void wbButton1_Click(std::int32_t Index);
void KeyboardSetup_wbButton4_Click();
void CoolToolBar3_ButtonClicked(std::int32_t Index);
void mnuEdit_Click(std::int32_t Index);
void mnuMarks_Click(std::int32_t Index);
void mnuPlaybackOptions_Click(std::int32_t Index);
void CheckSpeedBarValue();
void ChannelProperties_wbButton1_Click();
void ChannelProperties_wbButton3_Click();
void ChannelProperties_wbButton6_Click(std::int32_t Index);
}  // namespace hotkeys

// The Edit menu's "Delete channel" and "Clear channel events" on the channel the
// properties panel shows, each with its warning and its question. The main
// window's Edit menu runs them, the hot keys through mnuEdit_Click.
void DeleteSelectedChannel();
// The playback options by index (0 piano layout, 1 recording speed, 2 editor
// scrolling: each sent as the switch of its state; 4 clears the solo and mute of
// every channel in use). The Options menu runs it, the hot keys through
// mnuPlaybackOptions_Click.
void PlainPlaybackOptions(std::int32_t Index);
void ClearSelectedChannelEvents();

// keys.dat in the config folder.
std::string KeyAccessFilePath();
// Start-up, after the settings: the built-in table, then the user's keys from
// keys.dat (a missing or unreadable file keeps the built-in ones).
void Startup_LoadKeyAccessTable();
// Shut-down, after the settings: writes keys.dat. A failure is said on the
// console and the shut-down goes on; false then.
bool Shutdown_SaveKeyAccessTable();

// Empties the hooks, the deferred function and the request (for tests).
void ResetHotKeyRunner();

}  // namespace mvr
