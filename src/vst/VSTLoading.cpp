/*
 * Loads and unloads VST instruments and effects and owns the objects that stand for them. A load
 * reads its entry through the list hook, creates the plug-in, stores the object under a fresh key
 * and then makes its window. An unload takes the object out of its collection first, then frees
 * the audio side, then closes the window. Objects read from a saved file bring their own keys and
 * pass through AddLoaded, which refuses bad or taken ones. Both collections share one key counter,
 * so a key names at most one loaded plug-in.
 */
#include "vst/VSTLoading.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "base/Utilities.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "platform/vst/Melvora.h"
#include "vst/FxChain.h"
#include "vst/VSTInstrumentServices.h"
#include "vst/VSTList.h"

namespace mvr {
namespace {

using Collection = std::vector<std::unique_ptr<LoadedVSTClass>>;

// The two collections, in load order, and the one key counter.
Collection gInstruments;
Collection gEffects;
std::int32_t gNextVSTKey = 0;

VSTWindows* gWindows = nullptr;
std::function<void(const std::string&, const LoadedVSTClass&)> gReleaseObserver;

// Called right after a release step, while the object itself still exists. Without an observer it
// does nothing.
void Released(const char* Step, const LoadedVSTClass& o) {
    if (gReleaseObserver) gReleaseObserver(Step, o);
}

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kChans = 2;
constexpr const char* kNeedsSynth = "VST can be loaded only when DirectX is used as output device";

// Keys are compared as text, so "7" and "07" are different keys here although KeyNumber reads both
// as 7.
Collection::iterator FindIn(Collection& c, const std::string& Key) {
    return std::find_if(c.begin(), c.end(), [&](const auto& o) { return o->Key == Key; });
}

// False when no list is hooked in as well as when the list refuses the index; both loaders then
// load nothing.
bool ReadEntry(std::int32_t ListIndex, VSTLoadEntry& Entry) {
    VSTListLookup* list = VSTLoadingHooks().List;
    return list != nullptr && list->Entry(ListIndex, Entry);
}

void BuildMenu() {
    if (VSTLoadingHooks().BuildLoadedVSTiMenu) VSTLoadingHooks().BuildLoadedVSTiMenu();
}

// Hands out the counter's value and moves it on: after a reset the first key is "0", the next "1".
// It does not look at the keys in use, so the counter has to stay above them.
std::string TakeKey() {
    std::string key = std::to_string(gNextVSTKey);
    ++gNextVSTKey;
    return key;
}

// A key as the collections hold it: a decimal 32-bit number.
std::optional<std::int32_t> KeyNumber(const std::string& Key) {
    std::int32_t value = 0;
    const char* first = Key.data();
    const char* last = Key.data() + Key.size();
    if (first == last) return std::nullopt;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text has to be the number: "12a" stops at the "a" and is refused, and 2147483648
    // fails as out of range. A leading minus is accepted; a plus sign or a space is not.
    if (ec != std::errc{} || end != last) return std::nullopt;
    return value;
}

// Frees an instrument: the wrapper stream first, so nothing pulls it while its
// melvora slot and its plug-in go.
void FreeInstrumentStreams(LoadedVSTClass& o) {
    audio::FreeStream(o.WrapperHandle);
    Released("stream", o);
    melvora::VST_FreeHandleData(o.VSTHandle);
    Released("slot", o);
    vst::FreeInstrument(o.VSTHandle);
    Released("plugin", o);
}

// The channel is a parameter because RemoveVSTEffect lets its caller name it; the overload below
// uses the one stored in the object.
void FreeEffect(LoadedVSTClass& o, audio::Handle ChannelHandle) {
    vst::RemoveEffect(ChannelHandle, o.VSTHandle);
    Released("effect", o);
}

void FreeEffect(LoadedVSTClass& o) { FreeEffect(o, o.ChannelHandle); }

// Callers release the streams or the effect first, so the window goes last.
void CloseWindowOf(LoadedVSTClass& o) {
    o.CloseWindow();
    Released("window", o);
}

// Looks in both collections because SaveLoadedVST is given a bare key and searches the instruments
// first: an effect sharing an instrument's key could not be reached there.
bool KeyTaken(const std::string& Key) {
    return FindIn(gInstruments, Key) != gInstruments.end() || FindIn(gEffects, Key) != gEffects.end();
}

// Takes ownership in every case. The object arrives with its plug-in already running, so a refused
// one is released here and the caller has nothing left to free. The key counter is not moved;
// UpdateNextVSTKey does that once saved objects are in.
bool AddLoaded(Collection& c, std::unique_ptr<LoadedVSTClass> Object, bool Instrument) {
    if (!Object) return false;
    if (!KeyNumber(Object->Key) || KeyTaken(Object->Key)) {
        if (Instrument)
            FreeInstrumentStreams(*Object);
        else
            FreeEffect(*Object);
        CloseWindowOf(*Object);
        return false;
    }
    c.push_back(std::move(Object));
    return true;
}

}  // namespace

// Returns the previous pointer so that a caller can put it back. The object is not owned here and
// must outlive its installation.
VSTWindows* InstallVSTWindows(VSTWindows* windows) {
    VSTWindows* previous = gWindows;
    gWindows = windows;
    return previous;
}

VSTWindows* InstalledVSTWindows() { return gWindows; }

namespace {

class ProgramList final : public VSTListLookup {
public:
    std::int32_t UpperBound() override { return VSTList().UpperBound(); }
    bool Entry(std::int32_t ListIndex, VSTLoadEntry& Out) override {
        // Tests the range, not whether the entry is in use: a free entry is delivered with DllSize
        // 0, and FindVSTListIndex skips it by that.
        if (!VSTList().InRange(ListIndex)) return false;
        const VSTListEntry& e = VSTList()[ListIndex];
        Out = VSTLoadEntry{};
        Out.DllPath = e.DllPath;
        Out.DllSize = e.DllSize;
        Out.Loadable = e.Loadable != 0;
        Out.DisplayName = GetVSTDisplayName(e);
        vst::PluginInfo& i = Out.Info;
        const VSTPluginInfo& s = e.Info;
        i.channelHandle = s.channelHandle;
        i.uniqueID = s.uniqueID;
        // Copies all 80 bytes, the terminator and what follows it included, so the target array
        // must be at least that long.
        std::copy(s.effectName.begin(), s.effectName.end(), i.effectName);
        i.effectVersion = s.effectVersion;
        i.effectVstVersion = s.effectVstVersion;
        i.hostVstVersion = s.hostVstVersion;
        std::copy(s.productName.begin(), s.productName.end(), i.productName);
        std::copy(s.vendorName.begin(), s.vendorName.end(), i.vendorName);
        i.vendorVersion = s.vendorVersion;
        i.chansIn = s.chansIn;
        i.chansOut = s.chansOut;
        i.initialDelay = s.initialDelay;
        i.hasEditor = s.hasEditor;
        i.editorWidth = s.editorWidth;
        i.editorHeight = s.editorHeight;
        i.aeffect = nullptr;  // the stored one means nothing in this run
        i.isInstrument = s.isInstrument;
        i.dspHandle = s.dspHandle;
        return true;
    }
};

}  // namespace

// The object holds no state and reads VSTList at each call, so it follows later changes of the
// list.
VSTListLookup& ProgramVSTListLookup() {
    static ProgramList list;
    return list;
}

// One set of hooks for the whole program, made at the first call. The code here tests List and
// BuildLoadedVSTiMenu before using them, so either may be left unset.
VSTLoadingServices& VSTLoadingHooks() {
    static VSTLoadingServices services;
    return services;
}

// Returns the first match in list order without regard to letter case, or -1 when there is none or
// no list is hooked in.
std::int32_t FindVSTListIndex(const std::string& DllPath) {
    VSTListLookup* list = VSTLoadingHooks().List;
    if (list == nullptr) return -1;
    const std::int32_t last = list->UpperBound();
    for (std::int32_t i = 0; i <= last; ++i) {
        VSTLoadEntry e;
        // A free entry is skipped and the search goes on to the upper bound, which is included.
        if (!list->Entry(i, e) || e.DllSize == 0) continue;
        if (text::EqualsNoCase(e.DllPath, DllPath)) return i;
    }
    return -1;
}

// Returns the new key, or "" when nothing was loaded. Once past the output check, the menu is
// rebuilt whether or not the load succeeded.
std::string LoadVSTInstrument(std::int32_t ListIndex) {
    if (DirectXOutputActive == 0) {
        ui::MsgBox(kNeedsSynth, ui::Buttons::OK, ui::Icon::None);
        return {};
    }
    std::string result;
    VSTLoadEntry entry;
    if (ReadEntry(ListIndex, entry) && entry.Loadable && entry.Info.isInstrument != 0) {
        // The plug-in is tested before anything else is made for it.
        const vst::PluginHandle plugin = vst::CreateInstrument(kRate, kChans, entry.DllPath, audio::kStreamDecode);
        if (plugin != 0) {
            melvora::VST_InitForDecode(plugin);
            const audio::StreamProc proc = melvora::VST_GetStreamProcAddress();
            const audio::Handle wrapper =
                proc == nullptr
                    ? 0
                    : audio::CreateCallbackStream(kRate, kChans, audio::kStreamDecode, proc,
                                                  reinterpret_cast<void*>(static_cast<std::uintptr_t>(plugin)));
            // There is no wrapper stream to free here, so just the slot and the plug-in go, in the
            // order FreeInstrumentStreams uses. A missing stream procedure ends up here too.
            if (wrapper == 0) {
                melvora::VST_FreeHandleData(plugin);
                vst::FreeInstrument(plugin);
            } else {
                auto o = std::make_unique<LoadedVSTClass>();
                o->VSTHandle = plugin;
                o->WrapperHandle = wrapper;
                const std::string base = entry.DisplayName;
                std::string name = base;
                // Finds the first free name among the loaded instruments: with "Piano" and "Piano
                // (1)" loaded, n = 1 is taken and n = 2 gives "Piano (2)". Once "Piano" is
                // unloaded, the plain name is free again.
                for (std::int32_t n = 1;
                     std::any_of(gInstruments.begin(), gInstruments.end(), [&](const auto& i) { return i->Name == name; });
                     ++n)
                    name = base + " (" + std::to_string(n) + ")";
                o->Key = TakeKey();
                o->HasEditor = entry.Info.hasEditor != 0;
                o->Name = name;
                o->VstDLL = entry.DllPath;
                // The pointer is moved into the collection on the next line, so the object is
                // reached through this reference. It stays valid when the vector grows, because
                // the vector holds pointers and the object itself does not move.
                LoadedVSTClass& ref = *o;
                gInstruments.push_back(std::move(o));
                // The object is already in the collection, so code run while the window is made
                // can find it by its key.
                ref.CreateWindow(entry, false);
                result = ref.Key;
            }
        }
    }
    BuildMenu();
    return result;
}

// Gives each instrument whose wrapper stream is gone a new one around the same plug-in, keeping
// its object and key. An instrument whose stream still answers is left alone; one that cannot be
// renewed is unloaded.
void RenewVSTInstrumentStreams() {
    if (DirectXOutputActive == 0) return;
    const audio::StreamProc proc = melvora::VST_GetStreamProcAddress();
    std::vector<std::string> lost;
    for (const auto& o : gInstruments) {
        audio::ChannelInfo live;
        if (o->WrapperHandle != 0 && audio::GetChannelInfo(o->WrapperHandle, live)) continue;
        if (proc == nullptr || !vst::RenewInstrumentStream(o->VSTHandle, audio::kStreamDecode)) {
            lost.push_back(o->Key);
            continue;
        }
        o->WrapperHandle = audio::CreateCallbackStream(kRate, kChans, audio::kStreamDecode, proc,
                                                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(o->VSTHandle)));
        if (o->WrapperHandle == 0) lost.push_back(o->Key);
    }
    // Unloading erases from gInstruments, which would invalidate the loop above, so the keys are
    // collected first and handled here.
    for (const std::string& key : lost) UnloadVSTInstrument(key);
}

// Returns the new key, or "" when the entry is missing, not loadable or an instrument, or when the
// plug-in could not be set on the channel.
std::string LoadVSTEffect(std::int32_t ListIndex, audio::Handle ChannelHandle, std::int32_t Priority) {
    if (DirectXOutputActive == 0) {
        ui::MsgBox(kNeedsSynth, ui::Buttons::OK, ui::Icon::None);
        return {};
    }
    VSTLoadEntry entry;
    if (!ReadEntry(ListIndex, entry) || entry.Info.isInstrument != 0 || !entry.Loadable) return {};
    const vst::PluginHandle plugin = vst::SetEffect(ChannelHandle, entry.DllPath, 0, Priority);
    if (plugin == 0) return {};
    auto o = std::make_unique<LoadedVSTClass>();
    o->VSTHandle = plugin;
    o->VstDLL = entry.DllPath;
    o->Name = entry.DisplayName;
    o->HasEditor = entry.Info.hasEditor != 0;
    // Remembered because removing the effect later needs the channel it sits on.
    o->ChannelHandle = ChannelHandle;
    // Taken after the plug-in is set, so a failed load uses up no number.
    o->Key = TakeKey();
    LoadedVSTClass& ref = *o;
    gEffects.push_back(std::move(o));
    ref.CreateWindow(entry, true);
    return ref.Key;
}

std::string LoadVSTEffectFromDll(const std::string& DllPath, audio::Handle ChannelHandle, std::int32_t Priority) {
    const std::int32_t index = FindVSTListIndex(DllPath);
    if (index < 0) return {};
    return LoadVSTEffect(index, ChannelHandle, Priority);
}

bool UnloadVSTInstrument(const std::string& Key) {
    auto it = FindIn(gInstruments, Key);
    if (it == gInstruments.end()) return false;
    // Taking the object out before releasing it means that lookups made during the release no
    // longer find it. It lives until the function returns, so the observer and the window code
    // still have a whole object.
    std::unique_ptr<LoadedVSTClass> o = std::move(*it);
    gInstruments.erase(it);
    FreeInstrumentStreams(*o);
    CloseWindowOf(*o);
    return true;
}

// Leaves the effect chains alone; a caller that is not handling the chain itself should use
// UnloadVSTEffect.
bool RemoveVSTEffect(const std::string& Key, audio::Handle ChannelHandle) {
    auto it = FindIn(gEffects, Key);
    if (it == gEffects.end()) return false;
    std::unique_ptr<LoadedVSTClass> o = std::move(*it);
    gEffects.erase(it);
    FreeEffect(*o, ChannelHandle);
    CloseWindowOf(*o);
    return true;
}

// Key is read again after the object has been destroyed, so it must not be a reference to the
// object's own Key field.
bool UnloadVSTEffect(const std::string& Key) {
    LoadedVSTClass* o = FindLoadedVSTEffect(Key);
    if (o == nullptr || !RemoveVSTEffect(Key, o->ChannelHandle)) return false;
    // Unloaded outside its chain: the chains holding it relink without it.
    DropEffectFromChains(Key);
    return true;
}

bool MoveVSTEffect(const std::string& Key, audio::Handle ChannelHandle, std::int32_t Priority) {
    LoadedVSTClass* o = FindLoadedVSTEffect(Key);
    if (o == nullptr || !vst::MoveEffect(o->VSTHandle, ChannelHandle, Priority)) return false;
    // Changed after a successful move and not before, so a failed move leaves the channel on which
    // the effect can still be removed.
    o->ChannelHandle = ChannelHandle;
    return true;
}

void UnloadAllVSTInstruments() {
    // The whole collection is emptied before the first release, so a lookup during the loop finds
    // none of these objects. They are released in load order.
    Collection all = std::move(gInstruments);
    gInstruments.clear();
    for (auto& o : all) {
        FreeInstrumentStreams(*o);
        CloseWindowOf(*o);
    }
}

// Unlike UnloadVSTEffect, this does not call DropEffectFromChains.
void UnloadAllVSTEffects() {
    Collection all = std::move(gEffects);
    gEffects.clear();
    for (auto& o : all) {
        FreeEffect(*o);
        CloseWindowOf(*o);
    }
}

LoadedVSTClass* FindLoadedVSTInstrument(const std::string& Key) {
    auto it = FindIn(gInstruments, Key);
    return it == gInstruments.end() ? nullptr : it->get();
}

LoadedVSTClass* FindLoadedVSTEffect(const std::string& Key) {
    auto it = FindIn(gEffects, Key);
    return it == gEffects.end() ? nullptr : it->get();
}

// The pointers are borrowed: each is valid until its instrument is unloaded, and loading others
// does not disturb it.
std::vector<LoadedVSTClass*> LoadedVSTInstruments() {
    std::vector<LoadedVSTClass*> out;
    for (auto& o : gInstruments) out.push_back(o.get());
    return out;
}

std::vector<LoadedVSTClass*> LoadedVSTEffects() {
    std::vector<LoadedVSTClass*> out;
    for (auto& o : gEffects) out.push_back(o.get());
    return out;
}

bool AddLoadedVSTEffect(std::unique_ptr<LoadedVSTClass> Object) {
    return AddLoaded(gEffects, std::move(Object), false);
}

bool AddLoadedVSTInstrument(std::unique_ptr<LoadedVSTClass> Object) {
    return AddLoaded(gInstruments, std::move(Object), true);
}

std::optional<std::string> LoadSavedVSTEffect(io::BinaryReader& FileN, audio::Handle ChannelHandle) {
    auto o = std::make_unique<LoadedVSTClass>();
    if (!o->LoadObjectData_and_VST(FileN, ChannelHandle)) return std::nullopt;
    // The wrapper handle tells the two kinds apart: loading sets it for an instrument, while an
    // effect has 0. The object is in no collection yet, so it has to be released here.
    if (o->WrapperHandle != 0) {  // an instrument's record where an effect belongs
        FreeInstrumentStreams(*o);
        CloseWindowOf(*o);
        return std::nullopt;
    }
    // Copied before the object is moved away. If AddLoadedVSTEffect then refuses it, the object
    // has already been released there.
    std::string key = o->Key;
    if (!AddLoadedVSTEffect(std::move(o))) return std::nullopt;
    return key;
}

std::optional<std::string> LoadSavedVSTInstrument(io::BinaryReader& FileN) {
    auto o = std::make_unique<LoadedVSTClass>();
    // An instrument sits on no channel, hence the 0.
    if (!o->LoadObjectData_and_VST(FileN, 0)) return std::nullopt;
    if (o->WrapperHandle == 0) {  // an effect's record where an instrument belongs
        FreeEffect(*o);
        CloseWindowOf(*o);
        return std::nullopt;
    }
    std::string key = o->Key;
    if (!AddLoadedVSTInstrument(std::move(o))) return std::nullopt;
    return key;
}

// False when neither collection has the key as well as when the object reports that saving failed.
bool SaveLoadedVST(io::BinaryWriter& FileN, const std::string& Key) {
    LoadedVSTClass* o = FindLoadedVSTInstrument(Key);
    if (o == nullptr) o = FindLoadedVSTEffect(Key);
    return o != nullptr && o->SaveObjectData(FileN);
}

// True when RunHeld ran the call and the plug-in accepted it. The lambda writes to a local
// variable, so it has to finish before RunHeld returns.
bool ResumeLoadedVST(vst::PluginHandle Plugin) {
    bool ok = false;
    const bool ran = melvora::RunHeld(Plugin, [&] { ok = vst::Resume(Plugin); });
    return ran && ok;
}

bool SetProgramHeld(vst::PluginHandle Plugin, std::int32_t Index) {
    bool ok = false;
    const bool ran = melvora::RunHeld(Plugin, [&] { ok = vst::SetProgram(Plugin, Index); });
    return ran && ok;
}

std::int32_t NextVSTKey() { return gNextVSTKey; }

// Sets the counter one above the highest key in use: keys "3" and "7" give 8, and no loaded
// objects give 0. This can also lower the counter. The sum is made in 64 bits, so a key of
// INT32_MAX does not overflow and the result stays at INT32_MAX.
void UpdateNextVSTKey() {
    std::int64_t highest = -1;
    for (const Collection* c : {&gEffects, &gInstruments})
        for (const auto& o : *c) {
            const std::int64_t value = KeyNumber(o->Key).value_or(0);
            if (value > highest) highest = value;
        }
    gNextVSTKey = static_cast<std::int32_t>(std::min<std::int64_t>(highest + 1, INT32_MAX));
}

// Finds the presets folder belonging to a DLL, or makes one. Folders are named after the file plus
// a number, and the "vst.txt" inside says which DLL each belongs to. Returns "" when no root is
// configured or no folder could be made.
std::string GetVSTPresetsFolder(const std::string& DllPath) {
    if (!AppPaths().HasPath("vstpresets")) return {};
    const std::string root = AppPaths().GetPath("vstpresets");
    if (root.empty()) return {};
    // The file name without folder and extension ("\" or "/" separate folders).
    const std::string native = fs::ToNative(DllPath);
    std::string base = native.substr(native.find_last_of('/') == std::string::npos ? 0 : native.find_last_of('/') + 1);
    // Cuts at the first dot: "/vst/my synth.x64.so" gives "my synth", so its folders start with
    // "my synth - ".
    base = base.substr(0, base.find('.'));
    const std::string prefix = base + " - ";

    // The first failure shows a message and then tries once more, so the user can put the cause
    // right before closing it. A second failure returns "" without another message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string failure;
        if (!fs::IsFolder(root) && !fs::CreateFolders(root)) {
            failure = "Path not found";
        } else {
            const std::string rootPath = fs::Resolve(root);
            for (const fs::FolderEntry& e : fs::ListFolder(rootPath)) {
                if (e.name.size() < prefix.size() || !text::EqualsNoCase(e.name.substr(0, prefix.size()), prefix))
                    continue;
                const std::string named = ReplaceAll(ReadFileText(fs::Join(e.path, "vst.txt")), "\r\n", "");
                // The name prefix merely narrows the search; the stored path decides. Two DLLs
                // with the same file name in different places can thus have " - 0" and " - 1".
                if (text::EqualsNoCase(named, DllPath)) return fs::Join(rootPath, e.name);
            }
            // Takes the lowest number not yet in use, from 0 to 1000.
            for (int n = 0; n <= 1000; ++n) {
                const std::string folder = fs::Join(rootPath, prefix + std::to_string(n));
                if (fs::Exists(folder)) continue;
                if (!fs::CreateFolder(folder)) {
                    failure = "Path/File access error";
                    break;
                }
                if (!WriteTextFile(fs::Join(folder, "vst.txt"), DllPath)) {
                    // No folder is left without the file that names its DLL.
                    std::error_code ec;
                    std::filesystem::remove_all(fs::ToPath(folder), ec);
                    failure = "Path/File access error";
                    break;
                }
                return folder;
            }
            if (failure.empty()) return {};  // every name is taken
        }
        if (attempt == 0) ui::MsgBox(failure + "\r\n" + root, ui::Buttons::OK, ui::Icon::Warning);
    }
    return {};
}

// Handle is left as it was when no instrument has the key.
bool FindInstrumentHandle(const std::string& Key, std::int32_t& Handle) {
    LoadedVSTClass* o = FindLoadedVSTInstrument(Key);
    if (o == nullptr) return false;
    Handle = static_cast<std::int32_t>(o->VSTHandle);
    return true;
}

namespace {

class InstrumentHost final : public VSTInstrumentHost {
public:
    std::optional<LoadedInstrumentInfo> LoadedInstrument(const std::string& Key) override {
        LoadedVSTClass* o = FindLoadedVSTInstrument(Key);
        if (o == nullptr) return std::nullopt;
        return LoadedInstrumentInfo{o->Key, o->Name, static_cast<std::int32_t>(o->VSTHandle)};
    }
    // The mvr:: prefix is needed: without it the name would mean this member, which would call
    // itself without end. The same holds for UnloadVSTInstrument below.
    std::string LoadVSTInstrument(std::int32_t VSTListIndex) override { return mvr::LoadVSTInstrument(VSTListIndex); }
    void UnloadVSTInstrument(const std::string& Key) override { mvr::UnloadVSTInstrument(Key); }
    void BuildLoadedVSTiMenu() override { BuildMenu(); }
    void ShowWindow(const std::string& Key) override {
        if (LoadedVSTClass* o = FindLoadedVSTInstrument(Key)) o->ShowWindow();
    }
};

}  // namespace

VSTInstrumentHost& LoadedVSTInstrumentHost() {
    static InstrumentHost host;
    return host;
}

// An empty function switches the reports off.
void SetVSTReleaseObserver(std::function<void(const std::string& Step, const LoadedVSTClass& Object)> Observer) {
    gReleaseObserver = std::move(Observer);
}

void ResetVSTLoading() {
    UnloadAllVSTInstruments();
    UnloadAllVSTEffects();
    // Safe to restart at 0 because both collections are empty by now; earlier, a new key could
    // match a loaded one. The hooks, the window provider and the observer stay as they are.
    gNextVSTKey = 0;
}

}  // namespace mvr
