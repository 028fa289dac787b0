/*
 * Replaces the plug-in loader behind effect chains with a plain map from effect key to the mixer
 * the effect sits on. Loading, reloading, moving and removing an effect act on that one map, so a
 * test can compare it with what the chains claim to hold. The test chooses which calls fail by
 * filling the sets or clearing the flag beforehand, and reads the recorded priorities, removals
 * and moves afterwards. Removing or moving an effect that is not loaded fails the running test.
 */
#pragma once
// Loaded effects for chain tests, without plug-ins.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "output/midiapi.h"
#include "vst/FxChain.h"

namespace mvr::test {

// Loaded effects without plug-ins: a key per load, a saved record of the key
// and a marker.
class FakeEffects : public ChainEffectLoader {
public:
    // Loads count this up and removals never turn it back, so the key of a removed effect is not
    // handed out again.
    std::int32_t next = 0;
    std::map<std::string, AudioLib::Handle> loaded;  // key -> mixer it sits on
    std::set<std::int32_t> failingEntries;            // list indexes that cannot load
    std::set<std::string> failingRecords;             // saved keys that cannot reload
    std::vector<std::int32_t> priorities;
    std::vector<std::string> removed;
    bool canMove = true;                               // MoveVSTEffect succeeds
    std::vector<std::string> moved;

    std::string LoadVSTEffect(std::int32_t ListIndex, AudioLib::Handle Mixer, std::int32_t Priority) override {
        // Refused before the counter moves: a failed load uses up no key and records no priority.
        if (DirectXOutputActive == 0 || failingEntries.count(ListIndex)) return "";
        const std::string key = std::to_string(next++);
        loaded[key] = Mixer;
        priorities.push_back(Priority);
        return key;
    }
    void RemoveVSTEffect(const std::string& Key, AudioLib::Handle Mixer) override {
        const auto it = loaded.find(Key);
        EXPECT_NE(it, loaded.end()) << "unloaded twice: " << Key;
        if (it == loaded.end()) return;
        EXPECT_EQ(it->second, Mixer) << Key;
        loaded.erase(it);
        removed.push_back(Key);
    }
    std::optional<std::string> LoadSavedEffect(io::BinaryReader& r, AudioLib::Handle Mixer) override {
        const std::string key = r.ReadText16();
        const std::int32_t marker = r.ReadInt32();
        // A key that is still loaded is refused, so a record reads back only after its effect was
        // removed.
        if (!r.Ok() || marker != 42 || loaded.count(key) || failingRecords.count(key)) return std::nullopt;
        loaded[key] = Mixer;
        return key;
    }
    bool SaveObjectData(io::BinaryWriter& w, const std::string& Key) override {
        w.WriteText16(Key);
        w.WriteInt32(42);
        return true;
    }
    bool MoveVSTEffect(const std::string& Key, AudioLib::Handle Mixer, std::int32_t) override {
        const auto it = loaded.find(Key);
        EXPECT_NE(it, loaded.end()) << "moved when not loaded: " << Key;
        if (!canMove || it == loaded.end()) return false;
        it->second = Mixer;
        moved.push_back(Key);
        return true;
    }
    std::string EffectName(const std::string& Key) override { return "FX" + Key; }
    // Key "3" gives 1003 while it is loaded and 0 once it is gone.
    std::int32_t EffectHandle(const std::string& Key) override { return loaded.count(Key) ? 1000 + std::stoi(Key) : 0; }
};

}  // namespace mvr::test
