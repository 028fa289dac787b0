/*
 * Collects plug-in faults and turns them into message boxes. ShowPendingPluginFaults drains both
 * fault sources through TakePluginFaults, which names each plug-in while its handle can still be
 * looked up. It then refreshes the menu and channel panel and shows the boxes one after another. A
 * static flag shared between calls keeps these passes from nesting.
 */
#include "vst/PluginFaults.h"

#include "model/ViewInterfaces.h"
#include "platform/ui/Ui.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/PluginHost.h"
#include "vst/LoadedVSTClass.h"
#include "vst/VSTLoading.h"
#include "vst/VSTMenus.h"

namespace mvr {
namespace {

// The plug-in's loaded name; what it says of itself when nothing loaded it under a name.
std::string NameOf(vst::PluginHandle Plugin) {
    // Instruments are searched before effects.
    for (const auto& loaded : {LoadedVSTInstruments(), LoadedVSTEffects()})
        for (const LoadedVSTClass* o : loaded)
            if (o->VSTHandle == Plugin) return o->Name;
    vst::PluginInfo info;
    if (vst::GetInfo(Plugin, info)) return std::string(info.effectName);
    return {};
}

PluginFaultReport Report(vst::PluginHandle Plugin, const vst::Fault& Fault, bool AtEvents) {
    return PluginFaultReport{NameOf(Plugin), vst::FaultKind(Fault), AtEvents};
}

}  // namespace

std::vector<PluginFaultReport> TakePluginFaults() {
    std::vector<PluginFaultReport> reports;
    std::uint32_t handle = 0;
    vst::Fault fault;
    bool atEvents = false;
    while (melvora::TakePluginFault(handle, fault, atEvents)) {
        // Marking comes before the name look-up and before the views are redrawn.
        vst::MarkFaulted(handle, fault);
        reports.push_back(Report(handle, fault, atEvents));
    }
    vst::PluginHandle plugin = 0;
    while (vst::TakeFault(plugin, fault)) reports.push_back(Report(plugin, fault, false));
    return reports;
}

std::string PluginFaultMessage(const PluginFaultReport& Report) {
    return "The plug-in " + Report.Name + " stopped working (" + Report.Kind +
           "): it is bypassed until the project is opened again";
}

bool ShowPendingPluginFaults() {
    static bool showing = false;
    // The flag is tested before any report is taken, so faults arriving while a box is open stay
    // queued for a later call.
    if (showing) return false;
    const std::vector<PluginFaultReport> reports = TakePluginFaults();
    if (reports.empty()) return false;
    // The marks first, so the user sees which plug-in the message names.
    BuildLoadedVSTiMenu();
    if (ChannelPropertiesView* panel = Views().ChannelProperties) panel->UpdateVSTDsp(panel->CurrentChannelID);
    // The destructor clears the flag even when a box throws; otherwise no later fault would be
    // shown.
    struct Showing {
        Showing() { showing = true; }
        ~Showing() { showing = false; }
    } boxes;
    for (const PluginFaultReport& r : reports) {
        ui::MsgBox(PluginFaultMessage(r), ui::Buttons::OK, ui::Icon::None, "");
        if (r.AtEvents) ui::MsgBox("CRASH: ProcessMidiEvents->Dispatcher", ui::Buttons::OK, ui::Icon::None, "");
    }
    return true;
}

}  // namespace mvr
