#pragma once
// What the channel dialogs ask of the plug-in host and of its menus: the loaded
// VST instruments by key, loading and unloading one, and the three menu models
// the dialogs copy their items from (the main window's loaded-instruments menu,
// its loadable-instruments menu and the shared VST-effects popup). The host and
// its menus install them at start-up; tests install recording fakes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ServiceHooks.h"

namespace mvr {

// One loaded plug-in as the dialogs see it.
struct LoadedInstrumentInfo {
    std::string Key;
    std::string Name;
    std::int32_t VSTHandle = 0;
};

// One item of a menu model: its caption, its tag (a VST list index or an
// instrument's key, as text), whether it shows and whether it can be chosen.
struct VSTMenuItem {
    std::string Caption;
    std::string Tag;
    bool Visible = true;
    bool Enabled = true;
};

// The loaded VST instruments.
class VSTInstrumentHost {
public:
    virtual ~VSTInstrumentHost() = default;
    // The instrument loaded under Key; nullopt when no loaded instrument has it.
    virtual std::optional<LoadedInstrumentInfo> LoadedInstrument(const std::string& Key) = 0;
    // Loads entry VSTListIndex of the VST list as an instrument and returns its
    // new key; "" when it fails.
    virtual std::string LoadVSTInstrument(std::int32_t VSTListIndex) = 0;
    // Frees the instrument's streams, host slot and window.
    virtual void UnloadVSTInstrument(const std::string& Key) = 0;
    // Rebuilds the main window's loaded-instruments menu.
    virtual void BuildLoadedVSTiMenu() = 0;
    // Shows the editor or parameter window of the loaded instrument under Key in front.
    virtual void ShowWindow(const std::string& Key) = 0;
};

// The menu models, in item order.
class VSTMenuModels {
public:
    virtual ~VSTMenuModels() = default;
    // "Load", "-", then one item per loaded instrument (caption its name, tag its key).
    virtual std::vector<VSTMenuItem> mnuVSTInst() = 0;
    // One item per loadable instrument of the VST list (tag its VST list index).
    virtual std::vector<VSTMenuItem> mnuVstLoadInst() = 0;
    // The loadable effects of the VST list (tag its VST list index).
    virtual std::vector<VSTMenuItem> mnuVstList() = 0;
};

struct VSTInstrumentServices {
    VSTInstrumentHost* Host = nullptr;
    VSTMenuModels* Menus = nullptr;
};

inline constexpr auto kVSTInstrumentHooks =
    hooks::List(hooks::Hook("Host", &VSTInstrumentServices::Host), hooks::Hook("Menus", &VSTInstrumentServices::Menus));
static_assert(hooks::ListsEveryMember<VSTInstrumentServices>(kVSTInstrumentHooks),
              "list every member of VSTInstrumentServices");
VSTInstrumentServices& VSTInstrumentHooks();

}  // namespace mvr
