#pragma once
// Loading and unloading VST plug-ins: a VST list entry becomes a running
// instrument (a decoding plug-in channel registered with melvora, and a wrapper
// stream that melvora renders with its queued MIDI events) or an effect on a
// stream (a mixer of an effect chain). Loaded plug-ins live in two collections,
// the instruments and the effects, in load order, under keys from one counter
// (0, 1, 2, ... across both kinds). An instrument is freed in the order wrapper
// stream, melvora slot, plug-in, so nothing pulls a plug-in that is gone.
//
// Plug-ins are loaded only while the synthesizer is the output. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ServiceHooks.h"
#include "platform/files/BinaryFile.h"
#include "vst/LoadedVSTClass.h"

namespace mvr {

// The VST list as the loader reads it: entries by index, 0 .. UpperBound().
class VSTListLookup {
public:
    virtual ~VSTListLookup() = default;
    virtual std::int32_t UpperBound() = 0;
    // Entry ListIndex; false for an index the list does not hold.
    virtual bool Entry(std::int32_t ListIndex, VSTLoadEntry& Out) = 0;
};

// The program's VST list (VSTList()) as the loader reads it.
VSTListLookup& ProgramVSTListLookup();

struct VSTLoadingServices {
    // The VST list; without it no entry can be loaded.
    VSTListLookup* List = nullptr;
    // Rebuilds the main window's loaded-instruments menu.
    std::function<void()> BuildLoadedVSTiMenu;
};

inline constexpr auto kVSTLoadingHooks =
    hooks::List(hooks::Hook("List", &VSTLoadingServices::List),
                hooks::Hook("BuildLoadedVSTiMenu", &VSTLoadingServices::BuildLoadedVSTiMenu));
static_assert(hooks::ListsEveryMember<VSTLoadingServices>(kVSTLoadingHooks), "list every member of VSTLoadingServices");
VSTLoadingServices& VSTLoadingHooks();

// Index of the first list entry (size not 0) whose path equals DllPath ignoring
// letter case; -1 when none.
std::int32_t FindVSTListIndex(const std::string& DllPath);

// Loads entry ListIndex as an instrument; its key, or "" (the message
// "VST can be loaded only when DirectX is used as output device" without the
// synthesizer). Rebuilds the loaded-instruments menu.
std::string LoadVSTInstrument(std::int32_t ListIndex);
// Loads entry ListIndex as an effect on a stream at a DSP priority; its key or "".
std::string LoadVSTEffect(std::int32_t ListIndex, audio::Handle ChannelHandle, std::int32_t Priority);
// The same for the list entry of a DLL path (see FindVSTListIndex); "" when the
// list has no such entry.
std::string LoadVSTEffectFromDll(const std::string& DllPath, audio::Handle ChannelHandle, std::int32_t Priority);

// Frees an instrument (wrapper stream, melvora slot, plug-in), closes its window
// and drops it. False for a key no instrument has.
bool UnloadVSTInstrument(const std::string& Key);
// Takes an effect off ChannelHandle, closes its window and drops it. False for a
// key no effect has.
bool RemoveVSTEffect(const std::string& Key, audio::Handle ChannelHandle);
// The same off the stream it was loaded onto; the effect chains holding it
// relink without it (and free its mixer).
bool UnloadVSTEffect(const std::string& Key);
// Moves a loaded effect, as it is, onto ChannelHandle at a DSP priority; false
// (the effect where it was) for a key no effect has or a handle that names no
// stream.
bool MoveVSTEffect(const std::string& Key, audio::Handle ChannelHandle, std::int32_t Priority);
void UnloadAllVSTInstruments();
void UnloadAllVSTEffects();

LoadedVSTClass* FindLoadedVSTInstrument(const std::string& Key);
LoadedVSTClass* FindLoadedVSTEffect(const std::string& Key);
// Both collections, in load order.
// After the synthesizer was stopped and started again: every loaded instrument
// gets streams on the running engine (its plug-in and state stay as they were);
// an instrument that cannot is unloaded. Nothing while the synthesizer is off.
void RenewVSTInstrumentStreams();
std::vector<LoadedVSTClass*> LoadedVSTInstruments();
std::vector<LoadedVSTClass*> LoadedVSTEffects();

// Adds an object loaded from a saved record under its key; false (the object
// dropped, its plug-in unloaded) when its key is no decimal 32-bit number or a
// loaded plug-in of either kind already has it.
bool AddLoadedVSTEffect(std::unique_ptr<LoadedVSTClass> Object);
bool AddLoadedVSTInstrument(std::unique_ptr<LoadedVSTClass> Object);

// A saved plug-in at the reader's position, loaded and added (an effect onto
// ChannelHandle); its key, or nullopt when it cannot be loaded or its key
// repeats a loaded one's.
std::optional<std::string> LoadSavedVSTEffect(io::BinaryReader& FileN, audio::Handle ChannelHandle);
std::optional<std::string> LoadSavedVSTInstrument(io::BinaryReader& FileN);
// Writes a loaded plug-in's saved record (instrument or effect); false for an unknown key.
bool SaveLoadedVST(io::BinaryWriter& FileN, const std::string& Key);

// Restarts a loaded plug-in (drops its tails) without overlapping a render of it.
bool ResumeLoadedVST(vst::PluginHandle Plugin);
// Sets a program of a plug-in without overlapping a render of it.
bool SetProgramHeld(vst::PluginHandle Plugin, std::int32_t Index);

// The counter of keys: the next key's number; UpdateNextVSTKey sets it one
// above the highest loaded key (0 with nothing loaded).
std::int32_t NextVSTKey();
void UpdateNextVSTKey();

// The preset folder of a plug-in DLL under the "vstpresets" folder: the folder
// "<file name> - <n>" whose vst.txt names the DLL, else a new one; "" when
// there is no preset root or no folder can be made.
std::string GetVSTPresetsFolder(const std::string& DllPath);

// The handle of the loaded instrument with this key (the output layer's look-up).
bool FindInstrumentHandle(const std::string& Key, std::int32_t& Handle);

// The instrument host the channel dialogs use.
class VSTInstrumentHost;
VSTInstrumentHost& LoadedVSTInstrumentHost();

// Told after each step of freeing a loaded plug-in: "stream", "slot" and
// "plugin" for an instrument, "effect" for an effect taken off its stream, then
// "window" (for tests and diagnostics; nullptr for none).
void SetVSTReleaseObserver(std::function<void(const std::string& Step, const LoadedVSTClass& Object)> Observer);

// Unloads everything, empties both collections and sets the counter to 0 (tests).
void ResetVSTLoading();

}  // namespace mvr
