#pragma once
// Plug-ins that stopped working. The plug-in host (effects) and the melvora
// library (instruments) stop calling a plug-in that faulted while it processed
// or took its MIDI events: it stays bypassed until it is unloaded, which opening
// a project again does. Each such plug-in is reported once; the main thread
// takes the reports here, names the plug-in by its loaded name, marks it in the
// loaded-instruments menu and in its effect chain, and tells the user. Main
// thread only.

#include <string>
#include <vector>

namespace mvr {

// What the loaded-instruments menu and an effect chain's list add to the name of
// a plug-in that stopped working.
inline constexpr const char* kStoppedWorkingMark = " (stopped working)";

struct PluginFaultReport {
    std::string Name;       // the loaded plug-in's name
    std::string Kind;       // the fault as the user reads it ("access violation", "abort", ...)
    bool AtEvents = false;  // it faulted taking its MIDI events
};

// The plug-ins reported since the last call, each once: the library's first
// (marked faulted in the plug-in host too, so every view of it agrees), then
// the host's.
std::vector<PluginFaultReport> TakePluginFaults();

// "The plug-in <name> stopped working (<kind>): it is bypassed until the project
// is opened again"
std::string PluginFaultMessage(const PluginFaultReport& Report);

// The main window's timer: takes the reports and, for each, shows its message
// in a box with an empty title and an OK button, followed, for a fault taking
// MIDI events, by "CRASH: ProcessMidiEvents->Dispatcher"; then rebuilds the
// loaded-instruments menu and the channel panel's chain, which mark it. A box
// waiting for the user keeps a call that comes meanwhile from showing more.
// True when it showed any.
bool ShowPendingPluginFaults();

}  // namespace mvr
