// The plug-in menus as arrays: which entries of the VST list each list menu
// offers and under which tags, "none" when nothing is offered, items hidden
// (never dropped) when a rebuild offers fewer, and the loaded instruments after
// "Load" and the separator.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vst/LoadedVSTClass.h"
#include "vst/VSTList.h"
#include "vst/VSTLoading.h"
#include "vst/VSTMenus.h"

namespace mvr::test {
namespace {

struct Plug {
    const char* name;
    bool instrument;
    bool loadable = true;
    bool enabled = true;
    const char* alias = "";
};

VSTListEntry Entry(const Plug& p, std::int32_t size) {
    VSTListEntry e;
    e.DllPath = std::string("/vst/") + p.name + ".so";
    e.DllSize = size;
    e.Loadable = p.loadable ? -1 : 0;
    e.Enabled = p.enabled ? -1 : 0;
    e.Alias = p.alias;
    e.Info.isInstrument = p.instrument ? 1 : 0;
    std::strncpy(e.Info.effectName.data(), p.name, e.Info.effectName.size() - 1);
    return e;
}

// The run's list: these plug-ins (a null name is a free entry) and an end marker.
void MakeList(const std::vector<Plug>& plugs) {
    ClearVSTList();
    VSTListTable& list = VSTList();
    list.Resize(static_cast<std::int32_t>(plugs.size()));
    for (std::size_t i = 0; i < plugs.size(); ++i)
        if (plugs[i].name) list[static_cast<std::int32_t>(i)] = Entry(plugs[i], 1000 + static_cast<std::int32_t>(i));
}

// The items as they show: "caption=tag" for a usable item, "(caption)" for a
// disabled one, "~" for a hidden one.
std::vector<std::string> Shown(const std::vector<VSTMenuItem>& items) {
    std::vector<std::string> out;
    for (const VSTMenuItem& i : items) {
        if (!i.Visible)
            out.push_back("~");
        else if (!i.Enabled)
            out.push_back("(" + i.Caption + ")");
        else
            out.push_back(i.Tag.empty() ? i.Caption : i.Caption + "=" + i.Tag);
    }
    return out;
}

class VSTMenus : public ::testing::Test {
protected:
    void SetUp() override {
        ResetVSTMenus();
        ResetVSTLoading();
        ClearVSTList();
    }
    void TearDown() override {
        ResetVSTMenus();
        ResetVSTLoading();
        ClearVSTList();
    }
    std::vector<std::string> Load() { return Shown(ProgramVSTMenuModels().mnuVstLoadInst()); }
    std::vector<std::string> Effects() { return Shown(ProgramVSTMenuModels().mnuVstList()); }
    std::vector<std::string> Loaded() { return Shown(ProgramVSTMenuModels().mnuVSTInst()); }
};

TEST_F(VSTMenus, TheListMenusOfferTheLoadableEnabledPluginsOfTheirKind) {
    using Items = std::vector<std::string>;
    const struct {
        const char* what;
        std::vector<Plug> list;
        Items load;
        Items effects;
    } cases[] = {
        {"an empty list", {}, {"(none)"}, {"(none)"}},
        {"effects only: in list order, none to load",
         {{"Delay", false}, {"Echo", false}, {"Chorus", false}},
         {"(none)"},
         {"Delay=0", "Echo=1", "Chorus=2"}},
        {"disabled and not loadable plug-ins are in neither menu; an alias names its item",
         {{"Sine", true},
          {"Off", true, true, false},
          {"Broken", true, false, true},
          {"Delay", false, true, true, "My delay"},
          {"Bad", false, false, true},
          {"Gone", false, true, false}},
         {"Sine=0", "~"},
         {"My delay=3", "~"}},
        {"nothing after a free entry is listed",
         {{"Sine", true}, {nullptr, false}, {"Pad", true}, {"Delay", false}},
         {"Sine=0"},
         {"(none)"}},
    };
    for (const auto& c : cases) {
        ResetVSTMenus();
        MakeList(c.list);
        BuildVSTiListMenu();
        BuildVSTFxListMenu();
        EXPECT_EQ(Load(), c.load) << c.what;
        EXPECT_EQ(Effects(), c.effects) << c.what;
    }
}

TEST_F(VSTMenus, ARebuildHidesTheItemsItNoLongerNeedsAndUsesThemAgain) {
    std::vector<Plug> five = {{"A", true}, {"B", true}, {"C", true}, {"D", true}, {"E", true}};
    MakeList(five);
    BuildVSTiListMenu();
    EXPECT_EQ(Load(), (std::vector<std::string>{"A=0", "B=1", "C=2", "D=3", "E=4"}));

    five[1].enabled = false;
    five[3].enabled = false;
    MakeList(five);
    BuildVSTiListMenu();
    EXPECT_EQ(Load(), (std::vector<std::string>{"A=0", "C=2", "E=4", "~", "~"}));

    // Nothing to offer: item 0 says so and cannot be chosen; nothing is dropped.
    for (Plug& p : five) p.enabled = false;
    MakeList(five);
    BuildVSTiListMenu();
    EXPECT_EQ(Load(), (std::vector<std::string>{"(none)", "~", "~", "~", "~"}));

    five[4].enabled = true;
    MakeList(five);
    BuildVSTiListMenu();
    EXPECT_EQ(Load(), (std::vector<std::string>{"E=4", "~", "~", "~", "~"}));
    // The effects popup was never built: the design's item.
    EXPECT_EQ(Effects(), (std::vector<std::string>{"1"}));
}

TEST_F(VSTMenus, TheLoadedInstrumentsFollowLoadAndSeparatorInLoadOrder) {
    int built = 0;
    SetVSTMenusBuiltObserver([&] { ++built; });
    BuildLoadedVSTiMenu();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Load", "-", "~"}));

    for (const auto& [key, name] : {std::pair{"7", "Strings"}, std::pair{"3", "Pad"}}) {
        auto o = std::make_unique<LoadedVSTClass>();
        o->Key = key;
        o->Name = name;
        ASSERT_TRUE(AddLoadedVSTInstrument(std::move(o)));
    }
    BuildLoadedVSTiMenu();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Load", "-", "Strings=7", "Pad=3"}));

    ASSERT_TRUE(UnloadVSTInstrument("7"));
    BuildLoadedVSTiMenu();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Load", "-", "Pad=3", "~"}));
    EXPECT_EQ(built, 3);
}

}  // namespace
}  // namespace mvr::test
