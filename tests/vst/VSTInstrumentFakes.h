#pragma once
// Recording doubles for the plug-in host's instruments and menus, installed in
// VSTInstrumentHooks() for their lifetime.

#include <map>
#include <string>
#include <vector>

#include "platform/ui/Ui.h"
#include "vst/VSTInstrumentServices.h"

namespace mvr::test {

// Loaded instruments by key; LoadVSTInstrument takes the next entry of
// `loadable` (by VST list index) under key "k<index>", or fails for an index it
// lacks (showing `ownMessage` when set). Every call is logged.
class FakeVSTInstrumentHost final : public VSTInstrumentHost {
public:
    FakeVSTInstrumentHost() : previous_(VSTInstrumentHooks().Host) { VSTInstrumentHooks().Host = this; }
    ~FakeVSTInstrumentHost() override { VSTInstrumentHooks().Host = previous_; }

    std::optional<LoadedInstrumentInfo> LoadedInstrument(const std::string& Key) override {
        const auto it = loaded.find(Key);
        if (it == loaded.end()) return std::nullopt;
        return it->second;
    }
    std::string LoadVSTInstrument(std::int32_t VSTListIndex) override {
        log.push_back("Load(" + std::to_string(VSTListIndex) + ")");
        const auto it = loadable.find(VSTListIndex);
        if (it == loadable.end()) {
            if (!ownMessage.empty()) ui::MsgBox(ownMessage, ui::Buttons::OK, ui::Icon::Error);
            return {};
        }
        const std::string key = "k" + std::to_string(VSTListIndex);
        loaded[key] = LoadedInstrumentInfo{key, it->second, 500 + VSTListIndex};
        return key;
    }
    void UnloadVSTInstrument(const std::string& Key) override {
        log.push_back("Unload(" + Key + ")");
        loaded.erase(Key);
    }
    void BuildLoadedVSTiMenu() override { log.push_back("BuildLoadedVSTiMenu"); }
    void ShowWindow(const std::string& Key) override { log.push_back("ShowWindow(" + Key + ")"); }

    void Add(const std::string& key, const std::string& name, std::int32_t handle) {
        loaded[key] = LoadedInstrumentInfo{key, name, handle};
    }

    std::map<std::string, LoadedInstrumentInfo> loaded;
    std::map<std::int32_t, std::string> loadable;  // VST list index -> name
    // A failed load shows this message of its own when it is not empty.
    std::string ownMessage;
    std::vector<std::string> log;

private:
    VSTInstrumentHost* previous_;
};

class FakeVSTMenuModels final : public VSTMenuModels {
public:
    FakeVSTMenuModels() : previous_(VSTInstrumentHooks().Menus) { VSTInstrumentHooks().Menus = this; }
    ~FakeVSTMenuModels() override { VSTInstrumentHooks().Menus = previous_; }

    std::vector<VSTMenuItem> mnuVSTInst() override { return loadedMenu; }
    std::vector<VSTMenuItem> mnuVstLoadInst() override { return loadMenu; }
    std::vector<VSTMenuItem> mnuVstList() override { return effectsMenu; }

    std::vector<VSTMenuItem> loadedMenu{{"Load", ""}, {"-", ""}};
    std::vector<VSTMenuItem> loadMenu;
    std::vector<VSTMenuItem> effectsMenu;

private:
    VSTMenuModels* previous_;
};

}  // namespace mvr::test
