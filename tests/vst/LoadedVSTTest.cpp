// Loaded plug-ins with our test plug-ins on the "no sound" engine: the saved
// record and the state blocks, program switching, names and keys, the free
// order, the preset folders, and program switches against a render in progress.
// Windows go to a recording fake.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "base/AppPaths_Class.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/text/Encoding.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/plugins/PluginAccess.h"
#include "support/RecordingUi.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"
#include "FakeVSTList.h"
#include "vst/VSTInstrumentServices.h"
#include "vst/VSTList.h"
#include "vst/VSTLoading.h"
#include "vst/VSTMenus.h"
#include "vst/PluginFaults.h"

namespace mvr::test {
namespace {

// Reads four bytes in little-endian order and checks no range, so a test asserts the size of the
// block before it picks fields out of it.
std::int32_t Int32At(const std::string& b, std::size_t at) {
    return static_cast<std::int32_t>(io::LoadUInt32LE(reinterpret_cast<const unsigned char*>(b.data() + at)));
}

// The bits are copied into the float with memcpy because reading them through a cast float pointer
// would break the aliasing rules, and the offset in the block need not be aligned.
float FloatAt(const std::string& b, std::size_t at) {
    const std::uint32_t bits = io::LoadUInt32LE(reinterpret_cast<const unsigned char*>(b.data() + at));
    float f = 0;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Plug-in windows that log every call and keep what a window was told.
class RecordingWindows final : public VSTWindows {
public:
    // Tests compare this list as a whole, so both the calls and their order are part of what they
    // fix. GetPlacement is the one call that leaves no line here.
    std::vector<std::string> log;
    // What a window was last told, handed back by GetPlacement. A test can also write an entry
    // itself to act as a user who moved the window or chose a preset. An unknown window gets a
    // default entry.
    std::map<VSTWindowId, VSTWindowPlacement> placement;
    // Counts on through the whole test, even after windows are closed, so the second window of a
    // test is logged as 2.
    VSTWindowId next = 1;

    VSTWindowId CreateEditorWindow() override {
        log.push_back("CreateEditor " + std::to_string(next));
        return next++;
    }
    VSTWindowId CreateGenericWindow(vst::PluginHandle) override {
        log.push_back("CreateGeneric " + std::to_string(next));
        return next++;
    }
    void SizeForEditor(VSTWindowId w, std::int32_t width, std::int32_t height) override {
        log.push_back("Size " + std::to_string(w) + " " + std::to_string(width) + "x" + std::to_string(height));
    }
    void SetCaption(VSTWindowId w, const std::string& caption) override {
        log.push_back("Caption " + std::to_string(w) + " " + caption);
    }
    void SetIcon(VSTWindowId w) override { log.push_back("Icon " + std::to_string(w)); }
    void SetPresetsTarget(VSTWindowId w, const std::string& key) override {
        log.push_back("Presets " + std::to_string(w) + " " + key);
    }
    void ShowWindow(VSTWindowId w) override {
        log.push_back("Show " + std::to_string(w));
        placement[w].Visible = true;
    }
    bool EmbedEditor(VSTWindowId w, vst::PluginHandle) override {
        log.push_back("Embed " + std::to_string(w));
        return true;
    }
    void UpdateParamsValues(VSTWindowId w) override { log.push_back("Values " + std::to_string(w)); }
    VSTWindowPlacement GetPlacement(VSTWindowId w) override { return placement[w]; }
    bool SetVisible(VSTWindowId w, bool v) override {
        log.push_back("Visible " + std::to_string(w) + " " + (v ? "1" : "0"));
        placement[w].Visible = v;
        return true;
    }
    bool SetWindowState(VSTWindowId w, std::int32_t s) override {
        log.push_back("State " + std::to_string(w) + " " + std::to_string(s));
        placement[w].WindowState = s;
        return true;
    }
    // The log shows whole numbers with the fraction cut off, while the placement keeps the exact
    // values.
    bool Move(VSTWindowId w, double l, double t) override {
        log.push_back("Move " + std::to_string(w) + " " + std::to_string(static_cast<int>(l)) + "," +
                      std::to_string(static_cast<int>(t)));
        placement[w].Left = l;
        placement[w].Top = t;
        return true;
    }
    bool SetPresetCaption(VSTWindowId w, const std::string& c) override {
        log.push_back("Preset " + std::to_string(w) + " " + c);
        placement[w].PresetCaption = c;
        return true;
    }
    // The stored placement stays after the close; since window ids are not used again within a
    // test, no later window inherits it.
    void CloseWindow(VSTWindowId w) override { log.push_back("Close " + std::to_string(w)); }
};

// Runs the real loading code, audio engine and test plug-ins, with fakes for the plug-in list, the
// windows and the messages. Much of what SetUp changes is global to the program, so TearDown has
// to take it back, or the next test would start with pointers into a fixture that is gone.
class LoadedVST : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0));
        melvora::SetLibraryFile(MELVORA_LIBRARY);
        savedOutput = DirectXOutputActive;
        // With 0 here the loaders refuse every plug-in with a message, so a nonzero value is
        // needed before a test can load anything.
        DirectXOutputActive = -1;
        std::filesystem::create_directories(dir / "temp");
        UsePaths("temp = " + (dir / "temp") + "\nvstpresets = " + (dir / "presets") + "\n");
        VSTLoadingHooks().List = &list;
        // This hook captures the fixture, and the list hook points at one of its members. Both
        // must be cleared before the fixture is destroyed.
        VSTLoadingHooks().BuildLoadedVSTiMenu = [this] { ++menuBuilds; };
        InstallVSTWindows(&windows);
    }
    void TearDown() override {
        // Runs while the engine, the windows and the list are still installed. The count at the
        // end of TearDown then shows whether any plug-in stayed loaded.
        ResetVSTLoading();
        SetVSTReleaseObserver(nullptr);
        InstallVSTWindows(nullptr);
        VSTLoadingHooks() = VSTLoadingServices{};
        AppPaths().Clear();
        DirectXOutputActive = savedOutput;
        audio::Free();
        EXPECT_EQ(vst::LoadedPluginCount(), 0) << "every plug-in a test loads is freed";
    }

    // Clears the former paths first, so a name missing from `lines` is really absent and not left
    // over from SetUp. The preset folder test depends on this when it leaves out the preset root.
    void UsePaths(const std::string& lines) {
        AppPaths().Clear();
        ASSERT_TRUE(AppPaths().LoadPaths(dir.Write("paths.cfg", lines), true));
    }

    // A list entry for a test plug-in, optionally copied under another file name.
    std::int32_t AddEntry(const std::string& plugin, const std::string& display, const std::string& copyAs = "") {
        std::string path = TestPluginFile(plugin);
        if (!copyAs.empty()) {
            // `copyAs` is relative to the test's folder and may name a subfolder, which must exist
            // already. The copy matters because saved state blocks and preset folders take their
            // names from the file.
            const std::string to = dir / copyAs;
            std::filesystem::copy_file(path, to, std::filesystem::copy_options::overwrite_existing);
            path = to;
        }
        return list.AddProbed(path, display);
    }

    // The chunk that the chunk test plug-in loaded from `dll` as `handle` was
    // given last (up to 1000 bytes); empty when it was given none.
    static std::vector<unsigned char> LastChunkGiven(const std::string& dll, vst::PluginHandle handle) {
        vst::PluginInfo info;
        // RTLD_NOLOAD finds the library that the host has already loaded and brings in no new one,
        // so the question goes to the code that holds the plug-in. Closing drops this extra
        // reference; the host's own keeps the library, and the function found in it, in place for
        // the call below.
        void* lib = ::dlopen(dll.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!vst::GetInfo(handle, info) || lib == nullptr) return {};
        auto* lastSet =
            reinterpret_cast<int (*)(vst::AEffect*, unsigned char*, int)>(::dlsym(lib, "mvrtest_LastSetChunk"));
        ::dlclose(lib);
        std::vector<unsigned char> got(1000);
        // The buffer is filled first and then cut to the length the plug-in reports. A missing
        // function or a negative length gives an empty result.
        got.resize(lastSet ? static_cast<std::size_t>(std::max(lastSet(info.aeffect, got.data(), 1000), 0)) : 0);
        return got;
    }

    // A decode stream renders when its data is asked for, so a test sets the pace itself. The test
    // that makes the mixer also frees it.
    audio::Handle NewMixer() {
        const audio::Handle m = audio::CreateMixer(44100, 2, audio::kStreamDecode);
        EXPECT_NE(m, 0u);
        return m;
    }

    // Holds everything a test writes: the paths file, copied plug-ins, program states and preset
    // folders.
    TempDir dir;
    RecordingUi ui;
    // The loaders take an index into these entries, in the order AddEntry was called, counted from
    // 0.
    FakeList list;
    RecordingWindows windows;
    // Raised by the menu hook, which replaces the real building of the menu in these tests.
    int menuBuilds = 0;
    std::int32_t savedOutput = 0;
};

// The block is the name's length (4 bytes), the name (9), the chunk's size (4), the chunk (1000)
// and 11 zeros, 1028 bytes in all. The size therefore sits at 13, the chunk at 17 and the zeros at
// 1017.
TEST_F(LoadedVST, AChunkInstrumentWritesItsChunkWithElevenZerosAndHandsItBack) {
    const std::int32_t chunky = AddEntry("mvr_chunk", "Chunky", "chunky.so");
    const std::string key = LoadVSTInstrument(chunky);
    ASSERT_EQ(key, "0");
    LoadedVSTClass* o = FindLoadedVSTInstrument(key);
    ASSERT_NE(o, nullptr);

    io::BinaryWriter w;
    ASSERT_TRUE(o->WriteState(w));
    const std::string b = w.Take();
    ASSERT_EQ(b.size(), 4u + 9 + 4 + 1011);
    EXPECT_EQ(Int32At(b, 0), 9);
    EXPECT_EQ(b.substr(4, 9), "chunky.so");
    EXPECT_EQ(Int32At(b, 13), 1000);
    // The plug-in fills its chunk with i * 7 cut to a byte: byte 36 is 252 and byte 37 is 259 -
    // 256 = 3. Bytes that are shifted or lost show up at once.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(static_cast<unsigned char>(b[17 + i]), static_cast<unsigned char>(i * 7));
    EXPECT_EQ(b.substr(1017), std::string(11, '\0'));

    io::BinaryReader r(b);
    ASSERT_TRUE(o->LoadVSTStatus_Chunk(r));
    // The plug-in itself is asked what it was given, since a true result alone would not show that
    // the bytes reached it whole. Its last byte is 6993 cut to 81.
    const std::vector<unsigned char> got = LastChunkGiven(dir / "chunky.so", o->VSTHandle);
    ASSERT_EQ(got.size(), 1000u);
    EXPECT_EQ(got[999], static_cast<unsigned char>(999 * 7));
}

// A plug-in without a chunk is stored by its values: name length, the 11 letters of the name, the
// count, three floats and one more float of 0. With the count at 15, the values start at 19, 23
// and 27 and the closing zero at 31, which makes 35 bytes.
TEST_F(LoadedVST, AParameterEffectWritesEveryValueAndAClosingZero) {
    const std::int32_t gain = AddEntry("mvr_gain", "Gain");
    const audio::Handle mixer = NewMixer();
    const std::string key = LoadVSTEffect(gain, mixer, 100);
    LoadedVSTClass* o = FindLoadedVSTEffect(key);
    ASSERT_NE(o, nullptr);
    // Parameter 1 is the second float, so its value must turn up at 19 + 4 = 23.
    ASSERT_TRUE(vst::SetParam(o->VSTHandle, 1, 0.25f));
    io::BinaryWriter w;
    o->WriteState(w);
    const std::string b = w.Take();
    ASSERT_EQ(b.size(), 4u + 11 + 4 + 16);
    EXPECT_EQ(b.substr(4, 11), "mvr_gain.so");
    EXPECT_EQ(Int32At(b, 15), 3);
    EXPECT_FLOAT_EQ(FloatAt(b, 23), 0.25f);
    EXPECT_EQ(FloatAt(b, 31), 0.0f);
    // The effect goes before the mixer it sits on.
    ASSERT_TRUE(UnloadVSTEffect(key));
    audio::FreeStream(mixer);
}

// Blocks that must not be applied to mvr_gain (3 parameters): its values stay.
TEST_F(LoadedVST, BlocksOfAnotherDllOrCountOrWithImpossibleLengthsAreRefused) {
    const std::int32_t gain = AddEntry("mvr_gain", "Gain");
    const audio::Handle mixer = NewMixer();
    LoadedVSTClass* o = FindLoadedVSTEffect(LoadVSTEffect(gain, mixer, 100));
    ASSERT_NE(o, nullptr);
    // The length and the count are given apart from the name and the values, so a block can claim
    // something that its bytes do not hold. A true block for 3 parameters has 4 floats, the last
    // one being the closing value.
    auto block = [](std::int32_t nameLength, const std::string& name, std::int32_t count, int floats) {
        io::BinaryWriter w;
        w.WriteInt32(nameLength);
        w.WriteBytes(name);
        w.WriteInt32(count);
        for (int i = 0; i < floats; ++i) w.WriteSingle(0.9f);
        return w.Take();
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cut in "no count" keeps 17 bytes: 4 for the length, 11 for the name and just 2 of the
    // count's 4. "Values cut short" has its three values but lacks the closing one, and that is
    // enough for a refusal.
    const Case cases[] = {
        {"name differing only in case", block(11, "MVR_GAIN.so", 3, 4)},
        {"written with 2 parameters", block(11, "mvr_gain.so", 2, 3)},
        {"written with 4 parameters", block(11, "mvr_gain.so", 4, 5)},
        {"negative name length", block(-5, "mvr_gain.so", 3, 4)},
        {"name length past the end", block(0x7FFFFFF0, "mvr_gain.so", 3, 4)},
        {"values cut short", block(11, "mvr_gain.so", 3, 3)},
        {"no count", block(11, "mvr_gain.so", 3, 0).substr(0, 17)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        io::BinaryReader r(c.bytes);
        EXPECT_FALSE(o->ReadState(r)) << c.what;
        // A refusal must come before any value is applied. Had the reader set values as it went,
        // the short block would have left 0.9 in parameter 0.
        EXPECT_NE(vst::GetParam(o->VSTHandle, 0), 0.9f) << c.what;
    }
    // The same helper with the true name and count is accepted, so the refusals above come from
    // what each case changed and not from the way the blocks are built.
    io::BinaryReader good(block(11, "mvr_gain.so", 3, 4));
    EXPECT_TRUE(o->ReadState(good));
    EXPECT_FLOAT_EQ(vst::GetParam(o->VSTHandle, 2), 0.9f);
    UnloadAllVSTEffects();
    audio::FreeStream(mixer);
}

// No plug-in is loaded here: the reader judges the bytes alone. At least one byte must follow the
// chunk, so size 20 is refused with 20 bytes after it and accepted with 21. A normal block has
// eleven, as in 5 + 11 = 16. The name must match in upper and lower case too.
TEST_F(LoadedVST, ChunkBlocksWithoutAChunkOrWithASizePastTheBytesAreRefused) {
    // `size` is what the block claims for its chunk, `bytes` is how many really follow.
    auto block = [](const std::string& name, std::int32_t size, std::size_t bytes) {
        io::BinaryWriter w;
        w.WriteInt32(static_cast<std::int32_t>(name.size()));
        w.WriteBytes(name);
        w.WriteInt32(size);
        w.WriteBytes(std::string(bytes, 'x'));
        return w.Take();
    };
    struct Case {
        const char* what;
        std::string bytes;
        // The length of the chunk expected back, or nullopt where the block must be refused.
        std::optional<std::size_t> size;
    };
    const Case cases[] = {
        {"size 0", block("chunky.so", 0, 20), std::nullopt},
        {"negative size", block("chunky.so", -1000, 20), std::nullopt},
        {"size past the bytes", block("chunky.so", 0x7FFFFFFF, 20), std::nullopt},
        {"no byte after the chunk", block("chunky.so", 20, 20), std::nullopt},
        {"another name", block("Chunky.so", 5, 16), std::nullopt},
        {"one byte after the chunk", block("chunky.so", 20, 21), 20},
        {"the eleven zero bytes", block("chunky.so", 5, 16), 5},
    };
    for (const Case& c : cases) {
        io::BinaryReader r(c.bytes);
        const auto chunk = ReadVSTStateChunkBlock(r, "chunky.so");
        ASSERT_EQ(chunk.has_value(), c.size.has_value()) << c.what;
        if (chunk) EXPECT_EQ(chunk->size(), *c.size) << c.what;
    }
}

// The first switch to a program asks the plug-in for it and writes the resulting state to a file;
// later switches read that file. A file already there before the first switch must not be used,
// because its handle number may have belonged to another plug-in.
TEST_F(LoadedVST, AProgramIsTakenFromThePluginOnceAndFromItsStateFileAfterwards) {
    const std::int32_t gain = AddEntry("mvr_gain", "Gain");
    const audio::Handle mixer = NewMixer();
    LoadedVSTClass* o = FindLoadedVSTEffect(LoadVSTEffect(gain, mixer, 100));
    ASSERT_NE(o, nullptr);
    const std::string h = std::to_string(o->VSTHandle);
    // Left by an earlier plug-in with the same handle, and by another handle.
    const std::string stale = dir.Write("temp/vstprogram-" + h + "-2.dat", "old");
    // The name begins with the same digits and goes on with a 9, as 59 does for handle 5. It must
    // survive, so stale files cannot be picked by the bare number without the dash after it.
    const std::string other = dir.Write("temp/vstprogram-" + h + "9-1.dat", "other");

    o->LoadProgram(2);
    EXPECT_EQ(o->GetProgramStateFile(2), dir / ("temp/vstprogram-" + h + "-2.dat"));
    ASSERT_TRUE(std::filesystem::exists(stale));
    // 35 bytes is a full state block of mvr_gain, against the 3 bytes of "old".
    EXPECT_EQ(std::filesystem::file_size(stale), 4u + 11 + 4 + 16) << "the stale file was replaced";
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_EQ(vst::GetProgramName(o->VSTHandle, 2).empty(), false);
    const float program2 = vst::GetParam(o->VSTHandle, 0);

    // The value is changed in the plug-in alone. Loading the program already in use must bring the
    // stored value back and must not write the changed one over it first.
    vst::SetParam(o->VSTHandle, 0, 0.01f);
    o->LoadProgram(2);
    EXPECT_FLOAT_EQ(vst::GetParam(o->VSTHandle, 0), program2) << "the stored state came back";

    // The same once more: reading the state file neither uses it up nor alters it.
    vst::SetParam(o->VSTHandle, 0, 0.02f);
    o->LoadProgram(2);
    EXPECT_FLOAT_EQ(vst::GetParam(o->VSTHandle, 0), program2);
    UnloadAllVSTEffects();
    audio::FreeStream(mixer);
}

// Instruments and effects draw keys from one counter, while name suffixes are sought among the
// instruments alone. An unloaded instrument frees its suffix for the next load, but its key stays
// unused: after "2" goes, the new instrument is key 5 and again "Synth (1)".
TEST_F(LoadedVST, InstrumentNamesTakeTheFirstFreeSuffixAndKeysFollowTheLoadOrder) {
    const std::int32_t sine = AddEntry("mvr_sine", "Synth");
    const std::int32_t gain = AddEntry("mvr_gain", "Synth");
    const audio::Handle mixer = NewMixer();
    EXPECT_EQ(LoadVSTInstrument(sine), "0");
    EXPECT_EQ(LoadVSTEffect(gain, mixer, 100), "1");
    EXPECT_EQ(LoadVSTInstrument(sine), "2");
    EXPECT_EQ(LoadVSTInstrument(sine), "3");
    EXPECT_EQ(LoadVSTEffect(gain, mixer, 99), "4");
    auto names = [] {
        std::vector<std::string> out;
        for (LoadedVSTClass* o : LoadedVSTInstruments()) out.push_back(o->Key + ":" + o->Name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"0:Synth", "2:Synth (1)", "3:Synth (2)"}));
    EXPECT_EQ(FindLoadedVSTEffect("1")->Name, "Synth") << "effects take no suffix";
    EXPECT_EQ(FindLoadedVSTEffect("4")->Name, "Synth");
    ASSERT_TRUE(UnloadVSTInstrument("2"));
    EXPECT_EQ(LoadVSTInstrument(sine), "5");
    EXPECT_EQ(FindLoadedVSTInstrument("5")->Name, "Synth (1)");
    EXPECT_EQ(NextVSTKey(), 6);
    // Four instrument loads are counted, keys 0, 2, 3 and 5. The unloading of "2" does not raise
    // this count.
    EXPECT_EQ(menuBuilds, 4) << "every instrument load rebuilds the menu, no effect load does";
    UnloadAllVSTInstruments();
    UnloadAllVSTEffects();
    // Works the counter out again from what is still loaded. With nothing left it returns to 0;
    // the test of saved records shows 8 while key 7 is loaded.
    UpdateNextVSTKey();
    EXPECT_EQ(NextVSTKey(), 0);
    audio::FreeStream(mixer);
}

// A load that fails must leave no plug-in, no loaded object, no window and no used key. These
// failures are also silent; the message at the end belongs to the output device check.
TEST_F(LoadedVST, WhatCannotBeLoadedGivesNoKeyAndLeavesNothing) {
    const std::int32_t sine = AddEntry("mvr_sine", "Synth");
    const std::int32_t gain = AddEntry("mvr_gain", "Gain");
    // Copied from a working instrument, so the entry passes the check of its kind and the load
    // fails at the file itself.
    VSTLoadEntry broken = list.entries[static_cast<std::size_t>(sine)];
    broken.DllPath = dir.Write("broken.so", "not a library");
    list.entries.push_back(broken);
    // The list is now sine 0, gain 1, broken 2 and, once added below, unloadable 3; index 9 lies
    // past its end.
    const std::int32_t brokenIndex = 2;
    VSTLoadEntry unloadable = list.entries[static_cast<std::size_t>(sine)];
    unloadable.Loadable = false;
    list.entries.push_back(unloadable);
    const audio::Handle mixer = NewMixer();
    std::vector<std::string> released;
    // Hears the steps of freeing a loaded object. An empty list at the end means that a failed
    // load did not build an object and then take it down again.
    SetVSTReleaseObserver([&](const std::string& step, const LoadedVSTClass&) { released.push_back(step); });

    struct Case {
        const char* what;
        std::function<std::string()> load;
    };
    const Case cases[] = {
        {"an effect as an instrument", [&] { return LoadVSTInstrument(gain); }},
        {"an instrument as an effect", [&] { return LoadVSTEffect(sine, mixer, 100); }},
        {"a DLL that does not load", [&] { return LoadVSTInstrument(brokenIndex); }},
        {"a DLL that does not load, as an effect", [&] { return LoadVSTEffect(brokenIndex, mixer, 100); }},
        {"an entry not loadable", [&] { return LoadVSTInstrument(3); }},
        {"an index past the list", [&] { return LoadVSTInstrument(9); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.load(), "") << c.what;
        EXPECT_EQ(vst::LoadedPluginCount(), 0) << c.what;
    }
    EXPECT_TRUE(LoadedVSTInstruments().empty());
    EXPECT_TRUE(LoadedVSTEffects().empty());
    EXPECT_TRUE(released.empty()) << "nothing was made that had to be freed";
    EXPECT_TRUE(windows.log.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(NextVSTKey(), 0);

    // Now the output device is the reason for the refusal, and unlike the failures above it is
    // told to the user, once for each of the two loads.
    DirectXOutputActive = 0;
    EXPECT_EQ(LoadVSTInstrument(sine), "");
    EXPECT_EQ(LoadVSTEffect(gain, mixer, 100), "");
    ASSERT_EQ(ui.Texts(), (std::vector<std::string>(
                              2, "VST can be loaded only when DirectX is used as output device")));
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::None);
    audio::FreeStream(mixer);
}

// The stream and the event slot both lead to the plug-in, so they have to be gone before it is
// freed. Otherwise a render or an event could still reach freed memory.
TEST_F(LoadedVST, AnInstrumentIsFreedStreamFirstThenItsSlotThenThePlugin) {
    const std::int32_t sine = AddEntry("mvr_sine", "Synth");
    const std::string key = LoadVSTInstrument(sine);
    LoadedVSTClass* o = FindLoadedVSTInstrument(key);
    ASSERT_NE(o, nullptr);
    // Both handles are copied out now, because the object behind `o` does not outlive the
    // unloading and the observer still has to ask about them.
    const audio::Handle wrapper = o->WrapperHandle;
    const vst::PluginHandle plugin = o->VSTHandle;
    audio::ChannelInfo ci;
    ASSERT_TRUE(audio::GetChannelInfo(wrapper, ci));
    // A slot takes events only while the instrument is registered.
    auto registered = [&] { return melvora::BASS_VST2_ProcessEventRaw(plugin, 0xB0, 7, 100, 0) == 1; };
    EXPECT_TRUE(registered());

    std::vector<std::string> trace;
    // The observer runs after a step is done, and each entry is the step's name followed by what
    // still exists. "stream slot plugin" thus means: the stream step is over, the stream is gone,
    // the slot and the plug-in are still there.
    SetVSTReleaseObserver([&](const std::string& step, const LoadedVSTClass&) {
        audio::ChannelInfo info;
        vst::PluginInfo p;
        trace.push_back(step + (audio::GetChannelInfo(wrapper, info) ? " stream" : "") +
                        (registered() ? " slot" : "") + (vst::GetInfo(plugin, p) ? " plugin" : ""));
    });
    ASSERT_TRUE(UnloadVSTInstrument(key));
    EXPECT_EQ(trace, (std::vector<std::string>{"stream slot plugin", "slot plugin", "plugin", "window"}));
    EXPECT_EQ(FindLoadedVSTInstrument(key), nullptr);
    // A key that is no longer loaded is refused, so a second unload does no harm.
    EXPECT_FALSE(UnloadVSTInstrument(key));
}

// Each case starts a slow render on another thread, waits until the plug-in is really inside it,
// and then makes the call from this thread. The plug-in counts program calls that arrive while it
// renders, and that count must stay 0.
TEST_F(LoadedVST, AProgramSwitchOrRestartWaitsForTheRenderInProgress) {
    const std::string key = LoadVSTInstrument(AddEntry("mvr_chunk", "Chunky"));
    LoadedVSTClass* o = FindLoadedVSTInstrument(key);
    ASSERT_NE(o, nullptr);
    vst::PluginInfo info;
    ASSERT_TRUE(vst::GetInfo(o->VSTHandle, info));
    // The test plug-in exports these helpers. The delay stretches one render so that the call
    // surely falls into it, here by 100 ms.
    auto* delay = PluginCall<void(vst::AEffect*, int)>("mvr_chunk", "mvrtest_SetProcessDelayMs");
    auto* processing = PluginCall<int(vst::AEffect*)>("mvr_chunk", "mvrtest_Processing");
    auto* overlaps = PluginCall<int(vst::AEffect*)>("mvr_chunk", "mvrtest_ProgramOverlaps");
    auto* calls = PluginCall<int(vst::AEffect*)>("mvr_chunk", "mvrtest_ProgramCalls");
    ASSERT_NE(overlaps, nullptr);
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"a program switch", [&] { o->LoadProgram(1); }},
        {"a restart", [&] { EXPECT_TRUE(ResumeLoadedVST(o->VSTHandle)); }},
    };
    for (const Case& c : cases) {
        delay(info.aeffect, 100);
        std::thread render([&] {
            // Room for 2048 frames of two channels; the size asked for is in bytes, 4096 samples *
            // 2 = 8192.
            std::vector<std::int16_t> samples(2 * 2048);
            audio::GetData(o->WrapperHandle, samples.data(), static_cast<std::uint32_t>(samples.size() * 2));
        });
        while (!processing(info.aeffect)) std::this_thread::yield();
        const int before = calls(info.aeffect);
        c.call();
        // Shows that the call did reach the plug-in. Without this, a switch that did nothing would
        // pass the overlap check too.
        EXPECT_GT(calls(info.aeffect), before) << c.what;
        // The thread uses locals of this loop by reference and must end before the next round. The
        // overlap count is read after it, when no render can still change it.
        render.join();
        delay(info.aeffect, 0);
        EXPECT_EQ(overlaps(info.aeffect), 0) << c.what;
    }
}

// An effect is saved with a window the user has moved, the bytes are checked field by field, and
// then the same bytes are loaded under a path in other letters. Window, bypass and parameter
// values must all come back.
TEST_F(LoadedVST, TheSavedRecordHoldsTheWindowAndTheStateAndLoadsBack) {
    const std::int32_t gain = AddEntry("mvr_gain", "Gain");
    const audio::Handle mixer = NewMixer();
    LoadedVSTClass* o = FindLoadedVSTEffect(LoadVSTEffect(gain, mixer, 100));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"CreateGeneric 1", "Caption 1 Gain", "Presets 1 0", "Icon 1",
                                                     "Show 1"}));
    // Plays the user's changes to the window. Both positions end in .5 so that the rounding shows:
    // 150.5 is stored as 150 and 301.5 as 302.
    windows.placement[1] = VSTWindowPlacement{150.5, 301.5, true, 0, "Warm"};
    vst::SetParam(o->VSTHandle, 0, 0.75f);
    o->SetBypass(true);
    io::BinaryWriter w;
    ASSERT_TRUE(o->SaveObjectData(w));
    const std::string b = w.Take();

    // Field by field.
    io::BinaryWriter expected;
    expected.WriteText16(o->VstDLL);
    expected.WriteText16("Gain");
    expected.WriteText16("0");
    expected.WriteInt16(0);
    expected.WriteInt16(1);
    // Visibility, with -1 for a shown window; the window state follows it as a 32-bit number.
    expected.WriteInt16(-1);
    expected.WriteInt32(0);
    expected.WriteInt32(150);  // halves to even
    expected.WriteInt32(302);
    expected.WriteText16("Warm");
    const std::string record = expected.Take();
    ASSERT_EQ(b.substr(0, record.size()), record);
    // The state block follows the record directly, 35 bytes for mvr_gain.
    EXPECT_EQ(b.size(), record.size() + 4 + 11 + 4 + 16);

    // The saved key must be free again: a record whose key is still loaded is refused.
    UnloadAllVSTEffects();
    windows.log.clear();
    // The record names the DLL's folder in other letters.
    VSTObjectData data;
    io::BinaryReader original(b);
    ASSERT_TRUE(ReadVSTObjectData(original, data));
    const std::size_t slash = data.VstDLL.find_last_of('/');
    // Just the folder part is changed to capitals. The file name keeps its letters because the
    // state block behind the record names the DLL too, and there a name in other letters is
    // refused.
    data.VstDLL = text::ToUpper(data.VstDLL.substr(0, slash)) + data.VstDLL.substr(slash);
    io::BinaryWriter upper;
    WriteVSTObjectData(upper, data);
    // The rewritten record with the untouched state block behind it.
    const std::string otherCase = upper.Take() + b.substr(record.size());
    io::BinaryReader r(otherCase);
    const auto key = LoadSavedVSTEffect(r, mixer);
    ASSERT_TRUE(key.has_value()) << "the file's lower-case path matched ignoring case";
    LoadedVSTClass* back = FindLoadedVSTEffect(*key);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name, "Gain");
    EXPECT_EQ(back->ChannelHandle, mixer);
    EXPECT_TRUE(back->Bypass());
    EXPECT_FLOAT_EQ(vst::GetParam(back->VSTHandle, 0), 0.75f);
    // Positions count from 1, so this means that the record and its state block were read to the
    // last byte and nothing more. Whatever is stored behind them would be read from the right
    // place.
    EXPECT_EQ(r.Pos(), static_cast<std::int64_t>(otherCase.size()) + 1);
    // The load first makes and shows the window as for a new effect, and the stored placement is
    // applied after that: visibility, state, position, preset name, and last the parameter values.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"CreateGeneric 2", "Caption 2 Gain", "Presets 2 0", "Icon 2",
                                                     "Show 2", "Visible 2 1", "State 2 0", "Move 2 150,302",
                                                     "Preset 2 Warm", "Values 2"}));
    UnloadAllVSTEffects();
    audio::FreeStream(mixer);
}

// A plug-in in a folder of Cyrillic letters, under a Cyrillic name: its saved
// record names it so that it loads again with its state, and its preset folder
// is found again rather than made anew.
TEST_F(LoadedVST, AnInstrumentInAFolderOfAnyAlphabetLoadsBackWithItsStateAndPresetFolder) {
    // AddEntry copies the plug-in into this folder and does not make it.
    std::filesystem::create_directories(dir / "Музыка");
    const std::int32_t entry = AddEntry("mvr_chunk", "Синт", "Музыка/Бас.so");
    const std::string key = LoadVSTInstrument(entry);
    LoadedVSTClass* o = FindLoadedVSTInstrument(key);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->VstDLL, dir / "Музыка/Бас.so");
    const std::string presets = GetVSTPresetsFolder(o->VstDLL);
    // The folder is named after the file without its extension, with a number behind it.
    EXPECT_EQ(presets, dir / "presets/Бас - 0");
    io::BinaryWriter w;
    ASSERT_TRUE(o->SaveObjectData(w));
    const std::string record = w.Take();
    UnloadAllVSTInstruments();

    io::BinaryReader r(record);
    const std::optional<std::string> back = LoadSavedVSTInstrument(r);
    ASSERT_TRUE(back.has_value()) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_TRUE(ui.messages.empty());
    LoadedVSTClass* again = FindLoadedVSTInstrument(*back);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->VstDLL, dir / "Музыка/Бас.so");
    EXPECT_EQ(again->Name, "Синт");
    // The state block named the DLL, and the plug-in was given its chunk back.
    const std::vector<unsigned char> got = LastChunkGiven(dir / "Музыка/Бас.so", again->VSTHandle);
    ASSERT_EQ(got.size(), 1000u);
    EXPECT_EQ(got[999], static_cast<unsigned char>(999 * 7));

    EXPECT_EQ(GetVSTPresetsFolder(again->VstDLL), presets);
    int folders = 0;
    // One folder in the end shows that the second request found the first one by its content and
    // made no "Бас - 1".
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "presets")) ++folders;
    EXPECT_EQ(folders, 1);
    UnloadAllVSTInstruments();
}

// Checks which window calls a stored record leads to, in their exact order. The window ids run on
// from case to case, so the cases depend on their order in the list.
TEST_F(LoadedVST, RestoringAWindowFollowsItsStoredState) {
    const std::int32_t editor = AddEntry("mvr_editor", "Editor");
    const std::int32_t gain = AddEntry("mvr_gain", "Gain");
    const audio::Handle mixer = NewMixer();
    // Writes the record without a state block behind it; the load must succeed all the same.
    auto record = [&](const std::string& dll, std::int16_t visible, std::int32_t state) {
        io::BinaryWriter w;
        WriteVSTObjectData(w, VSTObjectData{dll, "Fx", "12", 0, 0, visible, state, 30, 45, "P"});
        return w.Take();
    };
    struct Case {
        const char* what;
        std::int32_t entry;
        std::int16_t visible;
        std::int32_t state;
        std::vector<std::string> log;
    };
    // A minimised window is not moved, so the first log has no Move line although 30 and 45 are
    // stored. A hidden one is shown first, then hidden, and still moved. The generic window is
    // told to refresh its values, the plug-in's own editor is not.
    const Case cases[] = {
        {"an editor sized from the list, minimised", editor, -1, 1,
         {"CreateEditor 1", "Size 1 320x240", "Caption 1 Fx", "Show 1", "Presets 1 12", "Icon 1", "Embed 1",
          "Visible 1 1", "State 1 1", "Preset 1 P"}},
        {"a generic window shown, then hidden", gain, 0, 0,
         {"CreateGeneric 2", "Caption 2 Fx", "Presets 2 12", "Icon 2", "Show 2", "Visible 2 0", "State 2 0",
          "Move 2 30,45", "Preset 2 P", "Values 2"}},
    };
    for (const Case& c : cases) {
        windows.log.clear();
        io::BinaryReader r(record(list.entries[static_cast<std::size_t>(c.entry)].DllPath, c.visible, c.state));
        ASSERT_TRUE(LoadSavedVSTEffect(r, mixer).has_value()) << c.what;
        EXPECT_EQ(windows.log, c.log) << c.what;
        UnloadAllVSTEffects();
    }
    // An editor the list gives as 0 x 0 keeps its window's own size.
    list.entries[static_cast<std::size_t>(editor)].Info.editorWidth = 0;
    windows.log.clear();
    // The width alone was set to 0, and that is enough to leave out the Size call that the first
    // case had.
    ASSERT_NE(LoadVSTEffect(editor, mixer, 100), "");
    EXPECT_EQ(windows.log, (std::vector<std::string>{"CreateEditor 3", "Caption 3 Editor", "Show 3", "Presets 3 0",
                                                     "Icon 3", "Embed 3"}));
    UnloadAllVSTEffects();
    // Unloading an effect closes its window as well.
    EXPECT_EQ(windows.log.back(), "Close 3");
    audio::FreeStream(mixer);
}

// One effect with key 7 stays loaded throughout. Every bad record must leave the count of plug-ins
// at 1, neither adding one nor taking the loaded one away.
TEST_F(LoadedVST, SavedRecordsThatCannotBeTakenLoadNothing) {
    const std::int32_t gain = AddEntry("mvr_gain", "Gain");
    const std::string dll = list.entries[static_cast<std::size_t>(gain)].DllPath;
    const audio::Handle mixer = NewMixer();
    auto record = [&](const std::string& path, const std::string& key) {
        io::BinaryWriter w;
        WriteVSTObjectData(w, VSTObjectData{path, "Gain", key, 0, 0, 0, 0, 0, 0, ""});
        return w.Take();
    };
    io::BinaryReader first(record(dll, "7"));
    ASSERT_EQ(LoadSavedVSTEffect(first, mixer), std::optional<std::string>("7"));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // 4294967296 is 2 to the power of 32 and would turn into 0, a valid key, if it were cut to 32
    // bits. The cases that are not about keys use the free key 8, so that the key cannot be the
    // cause of their refusal.
    const Case cases[] = {
        {"a key already loaded", record(dll, "7")},
        {"a key that is no number", record(dll, "x7")},
        {"a key past 32 bits", record(dll, "4294967296")},
        {"an empty key", record(dll, "")},
        {"a record cut short", record(dll, "8").substr(0, 20)},
        {"a DLL the list lacks", record(dir / "missing.so", "8")},
    };
    for (const Case& c : cases) {
        io::BinaryReader r(c.bytes);
        EXPECT_FALSE(LoadSavedVSTEffect(r, mixer).has_value()) << c.what;
        EXPECT_EQ(vst::LoadedPluginCount(), 1) << c.what;
    }
    // Of the six records just the missing DLL is worth a message; the damaged ones and the bad
    // keys are passed over silently.
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Error loading VST Plugin\r\n" + (dir / "missing.so")}));
    io::BinaryReader instrumentHere(record(dll, "3"));
    EXPECT_FALSE(LoadSavedVSTInstrument(instrumentHere).has_value()) << "an effect's record as an instrument";
    UpdateNextVSTKey();
    // One above the highest key still loaded, 7 + 1. The refused records have no effect on it.
    EXPECT_EQ(NextVSTKey(), 8);
    UnloadAllVSTEffects();
    audio::FreeStream(mixer);
}

// A preset folder belongs to the DLL path written in its vst.txt, compared without regard to case.
// The DLLs named here need not exist, since their paths are used as text.
TEST_F(LoadedVST, PresetFoldersAreFoundByTheirVstTxtOrMadeWithTheNextNumber) {
    const std::string first = GetVSTPresetsFolder("/opt/vst/synth.so");
    EXPECT_EQ(first, dir / "presets/synth - 0");
    EXPECT_EQ(dir.Read("presets/synth - 0/vst.txt"), "/opt/vst/synth.so\r\n");
    EXPECT_EQ(GetVSTPresetsFolder("/OPT/VST/SYNTH.SO"), first) << "the same DLL in other letters";
    // The name is cut at its first dot, so this DLL is "synth" too. Its path is another one, and
    // "synth - 0" is taken, so it gets number 1.
    EXPECT_EQ(GetVSTPresetsFolder("/d/x/synth.x64.so"), dir / "presets/synth - 1");
    EXPECT_TRUE(ui.messages.empty());

    UsePaths("vstpresets = \n");
    EXPECT_EQ(GetVSTPresetsFolder("/opt/vst/synth.so"), "") << "no preset root";
    // The root is now missing altogether, where before it was named but empty. Both give ""
    // without a message.
    UsePaths("temp = " + (dir / "temp") + "\n");
    EXPECT_EQ(GetVSTPresetsFolder("/opt/vst/synth.so"), "") << "no preset root named";

    // A root under a file can never be made: one warning, then "", nothing made.
    dir.Write("blocked", "x");
    // "blocked" is a plain file, so no folder can be made beneath it and the attempt has to fail.
    UsePaths("vstpresets = " + (dir / "blocked/presets") + "\n");
    EXPECT_EQ(GetVSTPresetsFolder("/opt/vst/synth.so"), "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Warning);
    EXPECT_NE(ui.messages[0].text.find("\r\n" + (dir / "blocked/presets")), std::string::npos);
}

// Plug-ins that stop working while they render or take their events, through
// the melvora library (instruments) or the plug-in host (effects): one message
// each, by its loaded name, on the main thread; the instruments' menu marks them.
TEST_F(LoadedVST, PluginsThatStopWorkingAreReportedOnceByNameAndMarked) {
    // The plug-in reads its mode from the environment while it is probed and loaded; the variable
    // is put back when this helper returns. That lets several copies of one plug-in run side by
    // side with different modes.
    const auto load = [&](const char* mode, const std::string& display, bool effect, audio::Handle mixer) {
        ScopedEnv env("MVR_FAULTY_MODE", std::string(mode));
        const std::int32_t entry = AddEntry("mvr_faulty", display);
        // The list would give this plug-in as an instrument, and an instrument is refused as an
        // effect, so the entry is changed to pass that check.
        if (effect) list.entries[static_cast<std::size_t>(entry)].Info.isInstrument = 0;
        const std::string key = effect ? LoadVSTEffect(entry, mixer, 100) : LoadVSTInstrument(entry);
        EXPECT_NE(key, "") << mode;
        return effect ? FindLoadedVSTEffect(key) : FindLoadedVSTInstrument(key);
    };
    const audio::Handle mixer = NewMixer();
    // Where an abort cannot be caught in this build, a stack overflow takes its place, and the
    // expected text below changes with it. The three instruments share one display name and so
    // become "Faulty", "Faulty (1)" and "Faulty (2)".
    LoadedVSTClass* rendering = load(kAbortIsCatchable ? "process-abort" : "process-overflow", "Faulty", false, 0);
    LoadedVSTClass* taking = load("events", "Faulty", false, 0);
    LoadedVSTClass* healthy = load("", "Faulty", false, 0);
    LoadedVSTClass* effect = load("process-throw", "Faulty Fx", true, mixer);
    ASSERT_TRUE(rendering && taking && healthy && effect);
    ASSERT_EQ(melvora::BASS_VST2_ProcessEvent(taking->VSTHandle, 0, 1, 60 + 256, 0), 1);
    std::vector<float> samples(2 * 64);
    // The second pass renders plug-ins that have already stopped. They must still deliver the full
    // amount of data, and they must not report the same fault again.
    for (int pass = 0; pass < 2; ++pass) {
        for (const LoadedVSTClass* o : {rendering, taking, healthy}) {
            std::vector<std::int16_t> buffer(2048);
            ASSERT_EQ(audio::GetData(o->WrapperHandle, buffer.data(), 4096), 4096);
        }
        ASSERT_EQ(audio::GetDataFloat(mixer, samples.data(), 64), 64);
    }

    // The faults were noted during the renders and are shown here, when the main thread asks for
    // them. They come in the order they happened, and the fault in an event brings a second text
    // with it.
    EXPECT_TRUE(ShowPendingPluginFaults());
    const std::string bypassed = ": it is bypassed until the project is opened again";
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{
                              std::string("The plug-in Faulty stopped working (") +
                                  (kAbortIsCatchable ? "abort" : "stack overflow") + ")" + bypassed,
                              "The plug-in Faulty (1) stopped working (access violation)" + bypassed,
                              "CRASH: ProcessMidiEvents->Dispatcher",
                              "The plug-in Faulty Fx stopped working (C++ exception)" + bypassed,
                          }));
    for (const ui::Message& m : ui.messages) {
        EXPECT_EQ(m.title, "");
        EXPECT_EQ(m.buttons, ui::Buttons::OK);
    }
    // Nothing is left waiting after the first call, so the second reports false and shows nothing
    // more.
    EXPECT_FALSE(ShowPendingPluginFaults()) << "one message per plug-in and fault";
    EXPECT_EQ(ui.messages.size(), 4u);

    EXPECT_TRUE(rendering->Faulted());
    EXPECT_TRUE(taking->Faulted());
    EXPECT_TRUE(effect->Faulted());
    // A fault is kept per loaded plug-in: the third copy of the same library is not marked.
    EXPECT_FALSE(healthy->Faulted());
    std::vector<std::string> captions;
    // The entries for instruments begin at item 2; hidden items are passed over.
    for (std::int32_t i = 2; i < mnuVSTInstArray().Count(); ++i)
        if (mnuVSTInstArray().Item(i).Visible) captions.push_back(mnuVSTInstArray().Item(i).Caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Faulty (stopped working)", "Faulty (1) (stopped working)",
                                                  "Faulty (2)"}));
    // TearDown does not reset the menu, so it is done here, or the marked entries would stay for
    // later tests.
    ResetVSTMenus();
    audio::FreeStream(mixer);
}

// The host interface and the handle lookup of the outputs are two ways to the same loaded
// instruments: what is loaded through one is found through the other, under the same key and with
// the same handle.
TEST_F(LoadedVST, TheInstrumentHostAndTheOutputsLookUpLoadedInstruments) {
    const std::int32_t sine = AddEntry("mvr_sine", "Synth");
    VSTInstrumentHost& host = LoadedVSTInstrumentHost();
    const std::string key = host.LoadVSTInstrument(sine);
    ASSERT_EQ(key, "0");
    const auto info = host.LoadedInstrument(key);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Name, "Synth");
    std::int32_t handle = 0;
    ASSERT_TRUE(FindInstrumentHandle(key, handle));
    EXPECT_EQ(handle, info->VSTHandle);
    // A key that is not loaded is reported by the result, not by a special handle value.
    EXPECT_FALSE(FindInstrumentHandle("1", handle));
    host.UnloadVSTInstrument(key);
    EXPECT_FALSE(host.LoadedInstrument(key).has_value());
}

// Here the program's own VST list takes the place of the fixture's plain vector, so the conversion
// from its stored entries to what the loader needs is tested as well.
TEST_F(LoadedVST, TheProgramsVSTListIsReadThroughTheLoadersLookUp) {
    const std::string path = TestPluginFile("mvr_sine");
    const vst::PluginHandle probe = vst::SetEffect(0, path, 0, 100);
    ASSERT_NE(probe, 0u);
    vst::PluginInfo probed;
    vst::GetInfo(probe, probed);
    // The probe is just for the information in the entry and is freed before the real load.
    vst::RemoveEffect(0, probe);
    ClearVSTList();
    VSTList().Resize(1);
    VSTListEntry& e = VSTList()[0];
    e.Info = ToStoredInfo(probed);
    e.DllPath = path;
    e.DllSize = static_cast<std::int32_t>(std::filesystem::file_size(path));
    e.Loadable = -1;
    e.Enabled = -1;
    // The loaded instrument must take this alias as its name.
    e.Alias = "My Sine";
    // Replaces the list that SetUp installed; TearDown clears the hook again.
    VSTLoadingHooks().List = &ProgramVSTListLookup();

    // Paths are found in any mix of letters, but they must match in full: one more character gives
    // -1.
    EXPECT_EQ(FindVSTListIndex(text::ToUpper(path)), 0);
    EXPECT_EQ(FindVSTListIndex(path + "x"), -1);
    const std::string key = LoadVSTInstrument(0);
    ASSERT_EQ(key, "0");
    EXPECT_EQ(FindLoadedVSTInstrument(key)->Name, "My Sine");
    EXPECT_EQ(FindLoadedVSTInstrument(key)->VstDLL, path);
    EXPECT_EQ(LoadVSTInstrument(1), "") << "the end marker";
    UnloadAllVSTInstruments();
    // This list is global and would otherwise carry its entry into other tests.
    ClearVSTList();
}

}  // namespace
}  // namespace mvr::test
