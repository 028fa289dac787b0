// Effect chains: slots, priorities, links of their mixers, sharing, their
// record, and a long random script against a plain list per chain.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "vst/FxChain.h"
#include "vst/VstDsp.h"
#include "FakeChainEffects.h"

using namespace mvr;
using mvr::test::FakeEffects;

namespace {

// The bytes of a chain record of these keys as the fake saves them, written at
// 1-based position `at`.
std::string ExpectedRecord(const std::vector<std::string>& keys, std::int64_t at) {
    io::BinaryWriter w;
    w.WriteInt32(static_cast<std::int32_t>(keys.size()));
    std::int64_t tableEnd = at + 4;
    for (const std::string& k : keys) tableEnd += 2 + static_cast<std::int64_t>(k.size()) + 4;
    std::int64_t record = tableEnd;
    for (const std::string& k : keys) {
        w.WriteText16(k);
        w.WriteInt32(static_cast<std::int32_t>(record));
        record += 2 + static_cast<std::int64_t>(k.size()) + 4;
    }
    for (const std::string& k : keys) {
        w.WriteText16(k);
        w.WriteInt32(42);
    }
    return w.Data();
}

struct FxChainTest : ::testing::Test {
    test::RecordingUi ui;
    test::ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    FakeEffects fx;
    void SetUp() override {
        ResetOutputDevices();
        InitOutputChannels();
        ClearOutputChannels();
        OpenOutputDevice(DirectXDeviceID, true);
        ASSERT_NE(DirectXOutputActive, 0);
        InstallChainEffectLoader(&fx);
    }
    void TearDown() override {
        InstallChainEffectLoader(nullptr);
        CloseOutputDevice(true);
    }
    static std::vector<std::string> Keys(const ChannelVSTData& c) {
        std::vector<std::string> k;
        c.GetVSTList(k);
        return k;
    }
    // The mixers of the chain are linked input, effects in order, output.
    static void ExpectLinked(const ChannelVSTData& c, const std::string& where) {
        AudioLib::Handle previous = c.BassMixHandle_Input();
        for (std::int32_t i = 0; i < c.VSTCount(); ++i) {
            const AudioLib::Handle mix = c.Slot(static_cast<std::size_t>(i)).MixHandle;
            EXPECT_EQ(audio::MixerOf(previous), mix) << where << " effect " << i;
            previous = mix;
        }
        EXPECT_EQ(audio::MixerOf(previous), c.BassMixHandle_Output()) << where;
    }
};

TEST_F(FxChainTest, SlotsPrioritiesAndLinksFollowEachChange) {
    ChannelVSTData c;
    EXPECT_EQ(c.VSTCount(), 0);
    EXPECT_EQ(c.SlotCount(), 5u);
    EXPECT_EQ(c.NextPriority(), 100);
    ExpectLinked(c, "new");

    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.AddVST(1), std::to_string(i));
    EXPECT_EQ(c.SlotCount(), 11u);  // the sixth grew 5 slots to count + 6
    EXPECT_EQ(fx.priorities, (std::vector<std::int32_t>{100, 99, 98, 97, 96, 95}));
    EXPECT_EQ(c.NextPriority(), 94);
    ExpectLinked(c, "six");

    // A load that fails leaves the chain, its priority and the engine as they were.
    fx.failingEntries = {7};
    EXPECT_EQ(c.AddVST(7), "");
    EXPECT_EQ(c.VSTCount(), 6);
    EXPECT_EQ(c.NextPriority(), 94);

    const AudioLib::Handle middle = c.Slot(2).MixHandle;
    c.RemoveVST(2);
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"0", "1", "3", "4", "5"}));
    EXPECT_FALSE(AudioLib::ChannelExists(middle));
    EXPECT_EQ(c.Slot(5).Key, "");
    EXPECT_EQ(c.SlotCount(), 11u);
    ExpectLinked(c, "removed");
    c.RemoveVST(77);  // a key the chain does not hold
    EXPECT_EQ(c.VSTCount(), 5);

    // Moves: past the ends, an empty key and a foreign one change no order.
    struct Move {
        bool up;
        std::string key;
        std::vector<std::string> after;
    };
    for (const Move& m : {Move{true, "0", {"0", "1", "3", "4", "5"}}, Move{false, "5", {"0", "1", "3", "4", "5"}},
                          Move{true, "", {"0", "1", "3", "4", "5"}}, Move{false, "", {"0", "1", "3", "4", "5"}},
                          Move{true, "9", {"0", "1", "3", "4", "5"}}, Move{true, "3", {"0", "3", "1", "4", "5"}},
                          Move{false, "0", {"3", "0", "1", "4", "5"}}}) {
        if (m.up) c.MoveFX_Up(m.key);
        else c.MoveFX_Down(m.key);
        EXPECT_EQ(Keys(c), m.after) << m.key;
        EXPECT_EQ(c.VSTCount(), 5);
        ExpectLinked(c, "move " + m.key);
    }

    EXPECT_EQ(c.util_GetFxList_STRING("  - "), "  - FX3\r\n  - FX0\r\n  - FX1\r\n  - FX4\r\n  - FX5\r\n");
    c.ClearList();
    EXPECT_EQ(c.VSTCount(), 0);
    EXPECT_EQ(c.SlotCount(), 5u);
    EXPECT_EQ(c.NextPriority(), 94);
    EXPECT_EQ(c.util_GetFxList_STRING("  - "), "-");
    EXPECT_TRUE(fx.loaded.empty());
}

TEST_F(FxChainTest, SharedEffectsGoFromEveryChainAndCopyReleasesOnlyWhatNoneHolds) {
    ChannelVSTData a, b, c;
    a.AddVST(0);  // 0
    a.AddVST(0);  // 1
    b.AddVST(0);  // 2
    c.AddVST(0);  // 3
    EXPECT_FALSE(a.IsEqual(b));
    c.CopyFrom(b);  // c now shares b's effect; its own 3 is released
    EXPECT_EQ(fx.removed, (std::vector<std::string>{"3"}));
    b.CopyFrom(a);  // b's 2 is still held by c: it stays loaded
    EXPECT_EQ(fx.removed.size(), 1u);
    EXPECT_EQ(b.SlotCount(), 7u);
    EXPECT_TRUE(a.IsEqual(b));
    b.MoveFX_Down("0");  // b relinks the shared mixers into itself
    EXPECT_FALSE(a.IsEqual(b));
    ExpectLinked(b, "b");
    a.RemoveVST(1);  // gone from b as well
    EXPECT_EQ(Keys(b), (std::vector<std::string>{"0"}));
    // The chain that changed links last: it carries the effects it shares.
    ExpectLinked(a, "a after removal");
    a.ClearList();
    EXPECT_EQ(b.VSTCount(), 0);
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"2"}));
    // An effect unloaded elsewhere leaves every chain that holds it.
    b.CopyFrom(c);
    const AudioLib::Handle mixer = c.Slot(0).MixHandle;
    DropEffectFromChains("2");
    EXPECT_EQ(b.VSTCount(), 0);
    EXPECT_EQ(c.VSTCount(), 0);
    EXPECT_FALSE(AudioLib::ChannelExists(mixer));
    ExpectLinked(c, "c after the drop");
    fx.loaded.erase("2");
    // A chain copying an empty one keeps 5 empty slots.
    c.CopyFrom(a);
    EXPECT_EQ(c.SlotCount(), 5u);
    EXPECT_TRUE(fx.loaded.empty());
    ChannelVSTData empty1, empty2;
    EXPECT_TRUE(empty1.IsEqual(empty2));
}

TEST_F(FxChainTest, TheRecordHoldsEachEffectOnceAndReloadsWhatLoads) {
    ChannelVSTData empty;
    io::BinaryWriter w0;
    EXPECT_TRUE(empty.SaveData(w0));
    EXPECT_EQ(w0.Data(), std::string(4, '\0'));

    ChannelVSTData c;
    for (int i = 0; i < 13; ++i) c.AddVST(0);
    for (int i = 0; i < 10; ++i) c.RemoveVST(i);  // keys 10, 11, 12 remain
    io::BinaryWriter w;
    w.WriteBytes("xyz");
    EXPECT_TRUE(c.SaveData(w));
    EXPECT_EQ(w.Data().substr(3), ExpectedRecord({"10", "11", "12"}, 4));
    c.ClearList();

    fx.failingRecords = {"11"};
    io::BinaryReader r(w.Data());
    r.Seek(4);
    ChannelVSTData back;
    EXPECT_TRUE(back.LoadData(r));
    EXPECT_EQ(Keys(back), (std::vector<std::string>{"10", "12"}));
    EXPECT_EQ(back.SlotCount(), 8u);  // the stored count + 5
    ExpectLinked(back, "loaded");

    // A damaged record reloads nothing and leaves nothing loaded.
    std::string cut = w.Data().substr(0, w.Data().size() - 3);
    back.ClearList();
    fx.failingRecords.clear();
    io::BinaryReader damaged(cut);
    damaged.Seek(4);
    ChannelVSTData none;
    EXPECT_FALSE(none.LoadData(damaged));
    EXPECT_EQ(none.VSTCount(), 0);
    EXPECT_TRUE(fx.loaded.empty());

    // Keys that are no numbers or repeat are skipped.
    io::BinaryWriter bad;
    bad.WriteInt32(3);
    for (const char* k : {"7", "x", "7"}) {
        bad.WriteText16(k);
        bad.WriteInt32(0);
    }
    std::string bytes = bad.Data();
    const std::int64_t rec = static_cast<std::int64_t>(bytes.size()) + 1;
    io::BinaryWriter rw;
    rw.WriteBytes(bytes);
    rw.WriteText16("7");
    rw.WriteInt32(42);
    for (std::int64_t field : {4 + 3, 4 + 7 + 3, 4 + 14 + 3}) {
        rw.Seek(field + 1);
        rw.WriteInt32(static_cast<std::int32_t>(rec));
    }
    io::BinaryReader rr(rw.Data());
    ChannelVSTData some;
    EXPECT_FALSE(some.LoadData(rr));
    EXPECT_EQ(Keys(some), (std::vector<std::string>{"7"}));
}

TEST_F(FxChainTest, WithoutTheSynthesizerAChainIsEmptyAndHasNoMixers) {
    CloseOutputDevice(true);
    DirectXOutputActive = 0;  // a MIDI device is the output
    ChannelVSTData c;
    EXPECT_EQ(c.BassMixHandle_Input(), 0u);
    EXPECT_EQ(c.SlotCount(), 0u);
    EXPECT_EQ(c.AddVST(0), "");
    c.ClearList();
    EXPECT_EQ(c.SlotCount(), 0u);
    io::BinaryWriter w;
    EXPECT_TRUE(c.SaveData(w));
    EXPECT_EQ(w.Data(), std::string(4, '\0'));
}

// Chains made while a MIDI device was the output, and chains whose mixers went
// with the engine at a restart of the synthesizer, get mixers of the running
// engine; effects move onto new mixers (shared ones once), or are released
// when they cannot move.
TEST_F(FxChainTest, ChainsGetMixersOfTheRunningEngineAfterAMidiDeviceOrARestart) {
    NewFxChainCollection();
    DirectXOutputActive = 0;  // a MIDI device is the output
    AddFxChain("midi", std::make_unique<ChannelVSTData>());
    DirectXOutputActive = -1;
    AddFxChain("own", std::make_unique<ChannelVSTData>());
    AddFxChain("shared", std::make_unique<ChannelVSTData>());
    ChannelVSTData& midi = *FindFxChain("midi");
    ChannelVSTData& own = *FindFxChain("own");
    ChannelVSTData& shared = *FindFxChain("shared");
    ASSERT_EQ(midi.BassMixHandle_Input(), 0u);
    const std::string e1 = own.AddVST(0);
    const std::string e2 = own.AddVST(1);
    shared.CopyFrom(own);
    const AudioLib::Handle oldInput = own.BassMixHandle_Input();

    // The synthesizer restarts: every handle of the former engine is gone.
    CloseOutputDevice(true);
    OpenOutputDevice(DirectXDeviceID, true);
    ASSERT_FALSE(AudioLib::ChannelExists(oldInput));
    RenewFxChainMixers();

    for (ChannelVSTData* c : {&midi, &own, &shared}) {
        EXPECT_TRUE(AudioLib::ChannelExists(c->BassMixHandle_Input()));
        EXPECT_TRUE(AudioLib::ChannelExists(c->BassMixHandle_Output()));
        EXPECT_NE(c->BassMixHandle_Input(), c->BassMixHandle_Output());
    }
    EXPECT_EQ(midi.SlotCount(), 5u);
    ExpectLinked(midi, "midi");
    EXPECT_EQ(Keys(own), std::vector<std::string>({e1, e2}));
    EXPECT_EQ(Keys(shared), std::vector<std::string>({e1, e2}));
    EXPECT_EQ(fx.moved, std::vector<std::string>({e1, e2})) << "a shared effect moves once";
    for (std::size_t i = 0; i < 2; ++i) {
        const AudioLib::Handle mix = own.Slot(i).MixHandle;
        EXPECT_TRUE(AudioLib::ChannelExists(mix)) << i;
        EXPECT_EQ(shared.Slot(i).MixHandle, mix) << i;
        EXPECT_EQ(fx.loaded[own.Slot(i).Key], mix) << i;
    }
    ExpectLinked(shared, "shared");  // the chain that linked last carries the shared effects
    EXPECT_TRUE(fx.removed.empty());

    // Live mixers are kept: a second pass, or the same output opened again, renews nothing.
    const AudioLib::Handle input = own.BassMixHandle_Input();
    std::map<AudioLib::Handle, AudioLib::Handle> renewed;
    EXPECT_FALSE(own.RenewMixers(renewed));
    RenewFxChainMixers();
    EXPECT_EQ(own.BassMixHandle_Input(), input);
    EXPECT_EQ(fx.moved.size(), 2u);

    // The chain made without mixers takes effects now.
    const std::string e3 = midi.AddVST(2);
    ASSERT_FALSE(e3.empty());
    ExpectLinked(midi, "midi with an effect");

    // Effects that cannot move are released from every chain holding them.
    fx.canMove = false;
    CloseOutputDevice(true);
    OpenOutputDevice(DirectXDeviceID, true);
    RenewFxChainMixers();
    EXPECT_EQ(own.VSTCount(), 0);
    EXPECT_EQ(shared.VSTCount(), 0);
    EXPECT_EQ(midi.VSTCount(), 0);
    EXPECT_EQ(std::set<std::string>(fx.removed.begin(), fx.removed.end()), std::set<std::string>({e1, e2, e3}));
    EXPECT_TRUE(fx.loaded.empty());
    for (ChannelVSTData* c : {&midi, &own, &shared}) {
        EXPECT_TRUE(AudioLib::ChannelExists(c->BassMixHandle_Input()));
        ExpectLinked(*c, "after the released effects");
    }

    // Without the synthesizer nothing is made.
    DirectXOutputActive = 0;
    AddFxChain("later", std::make_unique<ChannelVSTData>());
    RenewFxChainMixers();
    EXPECT_EQ(FindFxChain("later")->BassMixHandle_Input(), 0u);
    DirectXOutputActive = -1;
    NewFxChainCollection();
}

// A random script over three chains against a list of keys per chain, the
// slots each should have, and which chain carries each effect's mixer.
TEST_F(FxChainTest, RandomScriptMatchesPlainLists) {
    constexpr int kChains = 3;
    std::vector<std::unique_ptr<ChannelVSTData>> chains;
    std::vector<std::vector<std::string>> ref(kChains);
    std::vector<std::size_t> slots(kChains, 5);
    std::vector<int> order;              // chain indexes in the order the chains were made
    std::map<std::string, int> carrier;  // effect key -> chain that linked it last
    std::vector<bool> linked(kChains, true);
    for (int i = 0; i < kChains; ++i) {
        chains.push_back(std::make_unique<ChannelVSTData>());
        order.push_back(i);
    }
    fx.failingEntries = {3};

    const auto relinked = [&](int c) {
        linked[static_cast<std::size_t>(c)] = true;
        for (const std::string& k : ref[static_cast<std::size_t>(c)]) carrier[k] = c;
    };
    // An effect let go of for good: every other chain drops it and relinks.
    const auto releaseEverywhere = [&](int c, const std::string& key) {
        for (int o : order) {
            auto& list = ref[static_cast<std::size_t>(o)];
            if (o == c || std::find(list.begin(), list.end(), key) == list.end()) continue;
            list.erase(std::find(list.begin(), list.end(), key));
            relinked(o);
        }
        carrier.erase(key);
    };

    int linkChecks = 0;
    std::size_t longest = 0;
    std::mt19937 rng(20261213);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 1500; ++step) {
        const int c = pick(kChains);
        ChannelVSTData& chain = *chains[static_cast<std::size_t>(c)];
        auto& list = ref[static_cast<std::size_t>(c)];
        // A key of this chain, of another, an empty one or one no chain has.
        const auto someKey = [&]() -> std::string {
            const int kind = pick(6);
            if (kind < 3 && !list.empty()) return list[static_cast<std::size_t>(pick(static_cast<int>(list.size())))];
            if (kind == 3) return "";
            if (kind == 4) return std::to_string(fx.next + 50);
            const auto& other = ref[static_cast<std::size_t>(pick(kChains))];
            return other.empty() ? "x" : other.front();
        };
        // Adds outweigh removals, so that chains grow past their first slots.
        const int roll = pick(12);
        const int op = roll >= 9 ? 0 : roll;
        std::string what;
        switch (op) {
            case 0:
            case 1: {
                const int entry = pick(4);
                const std::string key = chain.AddVST(entry);
                what = "add " + key;
                if (entry == 3) {
                    EXPECT_EQ(key, "");
                    break;
                }
                if (list.size() >= slots[static_cast<std::size_t>(c)]) slots[static_cast<std::size_t>(c)] = list.size() + 6;
                list.push_back(key);
                relinked(c);
                break;
            }
            case 2: {
                const std::string key = someKey();
                what = "remove " + key;
                if (key.empty() || key == "x") break;  // RemoveVST takes numbers
                chain.RemoveVST(std::stoi(key));
                const auto it = std::find(list.begin(), list.end(), key);
                if (it == list.end()) break;
                list.erase(it);
                releaseEverywhere(c, key);
                relinked(c);
                break;
            }
            case 3:
            case 4: {
                const std::string key = someKey();
                const bool up = op == 3;
                what = (up ? "up " : "down ") + key;
                if (up) chain.MoveFX_Up(key);
                else chain.MoveFX_Down(key);
                const auto it = std::find(list.begin(), list.end(), key);
                if (it != list.end()) {
                    const auto at = it - list.begin();
                    if (up && at > 0) std::swap(list[static_cast<std::size_t>(at)], list[static_cast<std::size_t>(at - 1)]);
                    if (!up && at + 1 < static_cast<std::ptrdiff_t>(list.size()))
                        std::swap(list[static_cast<std::size_t>(at)], list[static_cast<std::size_t>(at + 1)]);
                }
                relinked(c);
                break;
            }
            case 5: {
                const int s = pick(kChains);
                what = "copy " + std::to_string(s);
                chain.CopyFrom(*chains[static_cast<std::size_t>(s)]);
                if (s == c) break;
                list = ref[static_cast<std::size_t>(s)];
                slots[static_cast<std::size_t>(c)] = list.size() + 5;
                linked[static_cast<std::size_t>(c)] = false;
                break;
            }
            case 6: {
                what = "clear";
                const std::vector<std::string> former = list;
                chain.ClearList();
                list.clear();
                slots[static_cast<std::size_t>(c)] = 5;
                for (const std::string& k : former) releaseEverywhere(c, k);
                linked[static_cast<std::size_t>(c)] = false;
                break;
            }
            default: {
                // Save, let the chain go, and read it back into a new one.
                what = "save and load";
                io::BinaryWriter w;
                w.WriteBytes(std::string(static_cast<std::size_t>(pick(5)), 'p'));
                const std::int64_t at = w.Pos();
                ASSERT_TRUE(chain.SaveData(w));
                ASSERT_EQ(w.Data().substr(static_cast<std::size_t>(at - 1)), ExpectedRecord(list, at)) << step;
                const std::vector<std::string> saved = list;
                chain.ClearList();
                for (const std::string& k : saved) releaseEverywhere(c, k);
                chains[static_cast<std::size_t>(c)] = std::make_unique<ChannelVSTData>();
                order.erase(std::find(order.begin(), order.end(), c));
                order.push_back(c);
                io::BinaryReader r(w.Data());
                r.Seek(at);
                ASSERT_TRUE(chains[static_cast<std::size_t>(c)]->LoadData(r));
                list = saved;
                slots[static_cast<std::size_t>(c)] = saved.size() + 5;
                relinked(c);
                break;
            }
        }

        std::set<std::string> all;
        for (int i = 0; i < kChains; ++i) {
            const ChannelVSTData& ch = *chains[static_cast<std::size_t>(i)];
            const auto& expect = ref[static_cast<std::size_t>(i)];
            ASSERT_EQ(Keys(ch), expect) << "step " << step << " " << what << " chain " << i;
            ASSERT_EQ(ch.SlotCount(), slots[static_cast<std::size_t>(i)]) << "step " << step << " " << what;
            for (std::size_t s = expect.size(); s < ch.SlotCount(); ++s) ASSERT_EQ(ch.Slot(s).Key, "");
            all.insert(expect.begin(), expect.end());
            const bool carriesAll = std::all_of(expect.begin(), expect.end(),
                                                [&](const std::string& k) { return carrier[k] == i; });
            if (linked[static_cast<std::size_t>(i)] && carriesAll) {
                ExpectLinked(ch, "step " + std::to_string(step) + " " + what);
                ++linkChecks;
            }
            longest = std::max(longest, expect.size());
        }
        std::set<std::string> loaded;
        for (const auto& [k, mixer] : fx.loaded) loaded.insert(k);
        ASSERT_EQ(loaded, all) << "step " << step << " " << what;
    }
    EXPECT_GT(linkChecks, 1500);
    EXPECT_GE(longest, 6u);  // chains grew past their first slots
    chains.clear();
    EXPECT_TRUE(fx.loaded.empty());
    EXPECT_EQ(LiveChainCount(), 0);
}

}  // namespace
