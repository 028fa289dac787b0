/*
 * Builds the three plug-in menus as plain item arrays, which the windows then copy. The two list
 * menus share one builder that walks the VST list, while the loaded-instruments menu is filled
 * from the loader's collection. Each build overwrites items in place, hides the leftovers and then
 * calls the one observer, so a listener sees a finished array. The arrays are function-local
 * statics that keep their size between builds.
 */
#include "vst/VSTMenus.h"

#include <string>
#include <utility>

#include "vst/VSTList.h"
#include "vst/VSTLoading.h"
#include "vst/PluginFaults.h"

namespace mvr {
namespace {

std::function<void()> gBuilt;

void Built() {
    if (gBuilt) gBuilt();
}

// The list menus: one item per loadable, enabled entry of the kind, in list
// order. The item after the last one listed is made even when no entry of the
// kind follows; every item from there on is hidden, except item 0, which then
// says "none" and cannot be chosen.
void BuildListMenu(VSTMenuArray& Menu, bool Instruments) {
    // Counts the items filled so far, which is also the slot the next match goes into. For effects
    // in a list of instrument, effect, instrument, item 0 gets tag "1", and the third entry makes
    // item 1, which is hidden below.
    std::int32_t count = 0;
    const VSTListTable& list = VSTList();
    for (std::int32_t i = 0; i < list.UpperBound(); ++i) {
        const VSTListEntry& entry = list[i];
        // An entry of size 0 ends the list, so nothing after it is looked at.
        if (entry.DllSize == 0) break;
        VSTMenuItem& item = Menu.Item(count);
        if ((entry.Info.isInstrument != 0) == Instruments && entry.Loadable == -1 && entry.Enabled == -1) {
            item.Caption = GetVSTDisplayName(i);
            item.Tag = std::to_string(i);
            item.Visible = true;
            item.Enabled = true;
            ++count;
        }
    }
    for (std::int32_t j = count; j < Menu.Count(); ++j) {
        VSTMenuItem& item = Menu.Item(j);
        if (j == 0) {
            item.Caption = "none";
            item.Enabled = false;
        } else {
            item.Visible = false;
        }
    }
    Built();
}

class MenuModels final : public VSTMenuModels {
public:
    std::vector<VSTMenuItem> mnuVSTInst() override { return mnuVSTInstArray().Items(); }
    std::vector<VSTMenuItem> mnuVstLoadInst() override { return mnuVstLoadInstArray().Items(); }
    std::vector<VSTMenuItem> mnuVstList() override { return mnuVstListArray().Items(); }
};

}  // namespace

// items_ is copied from design_, which works because design_ is declared first and so is already
// initialized.
VSTMenuArray::VSTMenuArray(std::vector<VSTMenuItem> Design) : design_(std::move(Design)), items_(design_) {}

VSTMenuItem& VSTMenuArray::Item(std::int32_t Index) {
    // Growing may move the items, so a reference from an earlier call must not be used after a
    // call that grows the array.
    if (Index >= Count()) items_.resize(static_cast<std::size_t>(Index) + 1);
    return items_[static_cast<std::size_t>(Index)];
}

VSTMenuArray& mnuVstLoadInstArray() {
    static VSTMenuArray menu({VSTMenuItem{"none", "", true, false}});
    return menu;
}

VSTMenuArray& mnuVstListArray() {
    static VSTMenuArray menu({VSTMenuItem{"1", "", true, true}});
    return menu;
}

VSTMenuArray& mnuVSTInstArray() {
    static VSTMenuArray menu(
        {VSTMenuItem{"Load", "", true, true}, VSTMenuItem{"-", "", true, true}, VSTMenuItem{"", "", false, true}});
    return menu;
}

void BuildVSTiListMenu() { BuildListMenu(mnuVstLoadInstArray(), true); }
void BuildVSTFxListMenu() { BuildListMenu(mnuVstListArray(), false); }

void BuildLoadedVSTiMenu() {
    VSTMenuArray& menu = mnuVSTInstArray();
    // Items 0 and 1 are "Load" and the separator, so the first loaded instrument goes to item 2.
    std::int32_t j = 2;
    for (const LoadedVSTClass* instrument : LoadedVSTInstruments()) {
        VSTMenuItem& item = menu.Item(j);
        item.Caption = instrument->Faulted() ? instrument->Name + kStoppedWorkingMark : instrument->Name;
        // Needed on each build, since the design or an earlier build may have left this item
        // hidden.
        item.Visible = true;
        item.Tag = instrument->Key;
        ++j;
    }
    for (; j < menu.Count(); ++j) menu.Item(j).Visible = false;
    Built();
}

VSTMenuModels& ProgramVSTMenuModels() {
    static MenuModels models;
    return models;
}

void SetVSTMenusBuiltObserver(std::function<void()> Observer) { gBuilt = std::move(Observer); }

void ResetVSTMenus() {
    mnuVstLoadInstArray().Reset();
    mnuVstListArray().Reset();
    mnuVSTInstArray().Reset();
    gBuilt = nullptr;
}

}  // namespace mvr
