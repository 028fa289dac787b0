#pragma once
// The three plug-in menus as arrays of items: the main window's "Load" list of
// instruments (mnuVstLoadInst), the shared popup of effects (mnuVstList) and
// the main window's "VST Instruments" menu with the loaded instruments
// (mnuVSTInst). Each array is indexed from 0, grows when an item past its end
// is wanted and never shrinks: an item no longer needed is hidden. The windows
// show them as Qt menus (VSTInstrumentServices' menu models) and are told after
// each build. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "vst/VSTInstrumentServices.h"

namespace mvr {

class VSTMenuArray {
public:
    // The items the array starts with (at least one).
    explicit VSTMenuArray(std::vector<VSTMenuItem> Design);

    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    // Item Index, made (blank, visible, enabled) with every missing one before it
    // when the array does not hold it yet. Index must not be negative.
    VSTMenuItem& Item(std::int32_t Index);
    const std::vector<VSTMenuItem>& Items() const { return items_; }
    // Back to the design's items.
    void Reset() { items_ = design_; }

private:
    std::vector<VSTMenuItem> design_;
    std::vector<VSTMenuItem> items_;
};

// The arrays of this run: item 0 "none" disabled; item 0 "1"; "Load", "-" and a
// hidden blank item 2.
VSTMenuArray& mnuVstLoadInstArray();
VSTMenuArray& mnuVstListArray();
VSTMenuArray& mnuVSTInstArray();

// Fills mnuVstLoadInst with the loadable, enabled instruments of the VST list,
// in list order (caption the display name, tag the list index in decimal); with
// none, item 0 reads "none" and is disabled. Items past the last one listed are
// hidden.
void BuildVSTiListMenu();
// The same on mnuVstList with the loadable, enabled effects.
void BuildVSTFxListMenu();
// Fills mnuVSTInst from item 2 on with the loaded instruments in load order
// (caption the name, with kStoppedWorkingMark after the name of one that
// faulted; tag the key) and hides the items after them.
void BuildLoadedVSTiMenu();

// The menu models the windows copy their items from: the arrays above.
VSTMenuModels& ProgramVSTMenuModels();

// Told after each build (the windows refresh their Qt menus); nullptr for none.
void SetVSTMenusBuiltObserver(std::function<void()> Observer);

// The three arrays back to the design and no observer (tests).
void ResetVSTMenus();

}  // namespace mvr
