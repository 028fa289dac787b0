// The plug-in sections of the project file: the chains of the outputs and of the
// audio channels and the loaded instruments, with and without a plug-in host.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/GlobalChannelsManager.h"
#include "model/ModelTestSupport.h"
#include "vst/VSTProjectSections.h"

namespace mvr::test {
namespace {

// Writes plug-in sections into memory, reads them back through a recording host and compares what
// that host was given. A section starts with a count and a table of positions, and the records
// follow; the positions are absolute in the whole project file and count from 1. The installed
// host is global state that both saving and loading use, so most tests save with one host, install
// a second and load into that, which keeps the saved plug-ins apart from the reloaded ones.
std::int32_t Int32At(const std::string& b, std::int64_t pos1) {
    // Position 1 is the first byte, hence the minus one. A position of 0 or less must not be
    // passed, because it would point before the buffer.
    return static_cast<std::int32_t>(
        io::LoadUInt32LE(reinterpret_cast<const unsigned char*>(b.data() + static_cast<std::size_t>(pos1 - 1))));
}

// A plug-in host whose saved record of a plug-in is its key and its handle.
class FakeHost : public PluginHost {
public:
    // An output's chain has its number and "out" as key, such as "3out"; an audio channel's chain
    // has the bare channel number, such as "7".
    std::map<std::string, std::vector<LoadedPlugin>> chains;
    std::vector<LoadedPlugin> instruments;
    std::set<std::string> cannotLoad;  // keys whose record cannot be reloaded
    std::map<std::string, std::vector<std::string>> added;
    std::vector<std::string> loadedInstruments;
    int menuBuilds = 0;

    // An unknown key gives an empty chain, so a test fills in just the outputs it cares about.
    std::vector<LoadedPlugin> ChainEffects(const std::string& key) override {
        const auto it = chains.find(key);
        return it == chains.end() ? std::vector<LoadedPlugin>{} : it->second;
    }
    std::vector<LoadedPlugin> LoadedInstruments() override { return instruments; }
    // LoadEffect and LoadInstrument read these two fields in the same order, so a change here must
    // be made in both.
    bool SaveObjectData(io::BinaryWriter& w, const std::string& key) override {
        w.WriteText16(key);
        w.WriteInt32(static_cast<std::int32_t>(key.size()));
        return true;
    }
    // The whole record is read before it is refused, which leaves the reader right behind it. A
    // truncated record is refused as well, through Ok().
    std::optional<std::string> LoadEffect(io::BinaryReader& r) override {
        const std::string key = r.ReadText16();
        (void)r.ReadInt32();
        if (!r.Ok() || cannotLoad.count(key)) return std::nullopt;
        return key;
    }
    bool LoadInstrument(io::BinaryReader& r) override {
        const std::string key = r.ReadText16();
        (void)r.ReadInt32();
        if (!r.Ok() || cannotLoad.count(key)) return false;
        loadedInstruments.push_back(key);
        return true;
    }
    // A second chain under the same key would replace the first one here, so the tests also check
    // how many keys there are.
    void AddChain(const std::string& key, const std::vector<std::string>& effects, std::int32_t) override {
        added[key] = effects;
    }
    std::optional<std::int32_t> FindLoadedVSTInstrument(const std::string&) override { return std::nullopt; }
    void NewFxChainCollection() override {}
    void ClearFxChains() override {}
    void CreateOutputFxChains() override {}
    void EnsureFxChains() override {}
    void UnloadAllVSTInstruments() override {}
    void UnloadAllVSTEffects() override {}
    void BuildLoadedVSTiMenu() override { ++menuBuilds; }
    void UpdateNextVSTKey() override {}
    void RebuildAudioRouting(bool, std::int32_t) override {}
};

class VSTSectionsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ResetGlobalChannels();
    }
    void TearDown() override {
        // The hosts are locals of the test bodies and are gone by now, so the installed pointer
        // has to be dropped before anything else uses it.
        InstallPluginHost(nullptr);
        ResetGlobalChannels();
        ModelTest::TearDown();
    }
    // A writer that has already written `before` bytes, as inside a project file.
    static io::BinaryWriter At(std::int64_t before) {
        // The next byte written has the position before + 1. Starting a section away from position
        // 1 reveals positions that were counted from the section instead of the file.
        io::BinaryWriter w;
        w.WriteBytes(std::string(static_cast<std::size_t>(before), 'p'));
        return w;
    }
};

TEST_F(VSTSectionsTest, WithoutPluginsTheSectionsAreTheirEmptyForms) {
    io::BinaryWriter w = At(1000);
    ASSERT_TRUE(SaveOutputFxChains(w));
    const std::string out = w.Data();
    // 4 bytes for the count, 32 positions and 32 empty chains of 4 bytes each make 260. The first
    // chain therefore lies 132 bytes behind the section's start, and the others follow in steps of
    // 4.
    ASSERT_EQ(out.size(), 1000u + 260u);
    EXPECT_EQ(Int32At(out, 1001), 32);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(Int32At(out, 1001 + 4 + 4 * i), 1001 + 132 + 4 * i) << i;

    io::BinaryWriter a;
    ASSERT_TRUE(SaveAudioChannelFxChains(a));
    EXPECT_EQ(a.Data(), Bytes().i32(0).str());
    const std::int32_t slot = AddChannel(7, true, -1, true, "Voice");
    ASSERT_GE(slot, 0);
    io::BinaryWriter a2;
    ASSERT_TRUE(SaveAudioChannelFxChains(a2));
    // The values are the count 1, channel 7, the position of its chain and that chain's own count
    // 0. The position is 13 because 4 + 8 bytes come before it and counting starts at 1.
    EXPECT_EQ(a2.Data(), Bytes().i32(1).i32(7).i32(13).i32(0).str());

    io::BinaryWriter v;
    ASSERT_TRUE(SaveVSTInstruments(v));
    EXPECT_EQ(v.Data(), Bytes().i32(0).str());

    io::BinaryReader r(out);
    r.Seek(1001);
    EXPECT_TRUE(LoadOutputFxChains(r));
}

TEST_F(VSTSectionsTest, SharedEffectsAreStoredOnceWithTheLowestOutput) {
    FakeHost host;
    InstallPluginHost(&host);
    host.chains["3out"] = {{"4", 40}, {"6", 60}};
    host.chains["5out"] = {{"4", 40}, {"6", 60}};  // outputs 3 and 5 share one instrument's chain
    host.chains["7out"] = {{"9", 90}};
    io::BinaryWriter w;
    ASSERT_TRUE(SaveOutputFxChains(w));
    const std::string bytes = w.Data();
    // Output 5's chain record is the count 0 alone.
    EXPECT_EQ(Int32At(bytes, Int32At(bytes, 1 + 4 + 4 * 5)), 0);

    FakeHost loader;
    InstallPluginHost(&loader);
    loader.cannotLoad = {"9"};  // left out of its chain
    io::BinaryReader r(bytes);
    EXPECT_TRUE(LoadOutputFxChains(r));
    // Checked before the lookups below, since operator[] on the map adds a missing key and would
    // change the size.
    EXPECT_EQ(loader.added.size(), 32u);
    EXPECT_EQ(loader.added["3out"], (std::vector<std::string>{"4", "6"}));
    EXPECT_TRUE(loader.added["5out"].empty());
    EXPECT_TRUE(loader.added["7out"].empty());
}

TEST_F(VSTSectionsTest, AChainSharingSomeEffectsKeepsItsOwnAndRepeatedKeysAreRefused) {
    FakeHost host;
    InstallPluginHost(&host);
    host.chains["3out"] = {{"4", 40}, {"6", 60}};
    // Effect 6 is already stored with output 3, so 8 and 9 are what output 5 keeps, in their
    // order.
    host.chains["5out"] = {{"8", 80}, {"6", 60}, {"9", 90}};  // took 6 over, then got its own
    io::BinaryWriter w;
    ASSERT_TRUE(SaveOutputFxChains(w));
    const std::string bytes = w.Data();

    FakeHost loader;
    InstallPluginHost(&loader);
    io::BinaryReader r(bytes);
    EXPECT_TRUE(LoadOutputFxChains(r));
    EXPECT_EQ(loader.added["3out"], (std::vector<std::string>{"4", "6"}));
    EXPECT_EQ(loader.added["5out"], (std::vector<std::string>{"8", "9"}));

    // Keys a loaded plug-in has, or that are no numbers, are skipped: the section says so.
    struct TakenHost : FakeHost {
        bool IsLoadedKey(const std::string& key) override { return key == "8"; }
    } taken;
    InstallPluginHost(&taken);
    io::BinaryReader again(bytes);
    // Key 8 is taken, so the result is false although the remaining effects were loaded: false
    // means incomplete here, not that nothing was read.
    EXPECT_FALSE(LoadOutputFxChains(again));
    EXPECT_EQ(taken.added["3out"], (std::vector<std::string>{"4", "6"}));
    EXPECT_EQ(taken.added["5out"], (std::vector<std::string>{"9"}));

    // An audio channel's chain stored twice: the second is skipped.
    FakeHost audio;
    InstallPluginHost(&audio);
    io::BinaryWriter a;
    a.WriteInt32(2);
    for (int i = 0; i < 2; ++i) {
        a.WriteInt32(7);
        // Both table entries name channel 7 and point to position 21, behind the 4-byte count and
        // two entries of 8 bytes, where one empty chain is stored.
        a.WriteInt32(4 + 16 + 1);
    }
    a.WriteInt32(0);
    io::BinaryReader ar(a.Data());
    EXPECT_FALSE(LoadAudioChannelFxChains(ar));
    EXPECT_EQ(audio.added.size(), 1u);
    EXPECT_TRUE(audio.added.count("7"));
}

TEST_F(VSTSectionsTest, FewerStoredChainsGiveTheOtherOutputsEmptyOnes) {
    io::BinaryWriter w;
    w.WriteInt32(10);
    // The chains start behind the count and ten positions, so the first is at 4 + 40 + 1 = 45.
    for (int i = 0; i < 10; ++i) w.WriteInt32(4 + 40 + 1 + 4 * i);
    for (int i = 0; i < 10; ++i) w.WriteInt32(0);
    FakeHost host;
    InstallPluginHost(&host);
    io::BinaryReader r(w.Data());
    EXPECT_TRUE(LoadOutputFxChains(r));
    EXPECT_EQ(host.added.size(), 32u);
    EXPECT_TRUE(host.added.count("31out"));
}

TEST_F(VSTSectionsTest, InstrumentsReloadInOrderAndAFailedOneIsReported) {
    FakeHost host;
    InstallPluginHost(&host);
    host.instruments = {{"0", 1}, {"4", 2}, {"5", 3}};
    io::BinaryWriter w = At(20);
    ASSERT_TRUE(SaveVSTInstruments(w));
    EXPECT_EQ(Int32At(w.Data(), 21), 3);
    // The first record lies behind the count and three positions, 16 bytes after the section's
    // start at 21, so at 37.
    EXPECT_EQ(Int32At(w.Data(), 21 + 4), 21 + 16);

    FakeHost loader;
    InstallPluginHost(&loader);
    loader.cannotLoad = {"4"};
    io::BinaryReader r(w.Data());
    r.Seek(21);
    EXPECT_FALSE(LoadVSTInstruments(r));
    // Instrument 5 is still loaded after 4 has failed, so one failure does not end the section.
    EXPECT_EQ(loader.loadedInstruments, (std::vector<std::string>{"0", "5"}));
    // The menu is built once for the whole section, not once per instrument.
    EXPECT_EQ(loader.menuBuilds, 1);

    // Without a host an instrument cannot be reloaded.
    InstallPluginHost(nullptr);
    io::BinaryReader again(w.Data());
    again.Seek(21);
    EXPECT_FALSE(LoadVSTInstruments(again));
}

TEST_F(VSTSectionsTest, CountsTheFileCannotHoldAreRefused) {
    struct Case {
        std::string bytes;
        bool outputs, instruments, audio;  // what each reader returns
    };
    // A million entries would need far more bytes than the 4 present, so the count is refused. A
    // negative count reads as nothing stored and succeeds, and two bytes are too few to hold a
    // count.
    for (const Case& c : {Case{Bytes().i32(1000000).str(), false, false, false},
                          Case{Bytes().i32(-4).str(), true, true, true}, Case{"ab", false, false, false}}) {
        // Reading moves the position, so the three loaders get a reader each and all start at the
        // first byte.
        io::BinaryReader out(c.bytes), inst(c.bytes), audio(c.bytes);
        EXPECT_EQ(LoadOutputFxChains(out), c.outputs) << c.bytes.size();
        EXPECT_EQ(LoadVSTInstruments(inst), c.instruments) << c.bytes.size();
        EXPECT_EQ(LoadAudioChannelFxChains(audio), c.audio) << c.bytes.size();
    }
    // A chain record whose count is more than its bytes hold fails that chain.
    io::BinaryWriter w;
    w.WriteInt32(1);
    // The one chain is at position 9, behind the count and this entry. It claims 500 effects and
    // the data ends right after that number.
    w.WriteInt32(9);
    w.WriteInt32(500);
    io::BinaryReader r(w.Data());
    EXPECT_FALSE(LoadOutputFxChains(r));
}

}  // namespace
}  // namespace mvr::test
