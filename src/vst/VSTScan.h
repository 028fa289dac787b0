#pragma once
// The plug-in scan: keeps the VST list in step with the plug-in files on disk.
// It looks for "*.so" files (any letter case) in the VST folders and their
// subfolders, matches each with the list by its path (exactly as found) and
// size, and probes every new or changed file through the plug-in host (as an
// effect on no channel, else as an instrument), recording what the plug-in
// reports and whether it could be loaded at all.
//
// The folders, in this order (each searched with its subfolders):
//   1. the folders of VST_PATH (separated by ":") when it is set, else those
//      of /usr/lib/vst, /usr/lib/lxvst, /usr/local/lib/vst, /usr/local/lib/lxvst,
//      ~/.vst and ~/.lxvst that exist;
//   2. the per-user registry value "VSTPluginsPath" of "Software\VST";
//   3. the same value of the system-wide registry when it differs;
//   4. VST_CustomPath.
// Listings are sorted by name without regard to case; a link to a folder is
// never followed; folders and empty files named like plug-ins are skipped.
//
// Main thread only: the scan lets pending window events run after every probe
// (never from inside a nested run).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/SmallCollections.h"
#include "platform/vst/PluginHost.h"
#include "vst/VSTList.h"

namespace mvr {

// How the two programs differ in running the scan. The main program's scan uses
// the defaults, with Progress showing the splash window's status text; the
// scanner program Kestrin writes its log through Progress, writes no console
// lines, searches overlapping folders again, keeps its own copy of the custom
// folder, and saves an entry before each probe.
struct VSTScanOptions {
    // One line per probed file ("Scanning VST: " and the file name, or the
    // bare file name when Force is set). Unset: nothing is shown.
    std::function<void(const std::string& line)> Progress;
    // The console lines ("...Scan vst", "Recurse dir ...", " (i) name").
    bool ConsoleLines = true;
    // A folder already searched in this scan (compared without case) is skipped.
    bool SearchFoldersOnce = true;
    // The extra plug-in folder the scan reads and, when empty, fills with the
    // folder of the first loadable plug-in. nullptr: the setting VST_CustomPath.
    std::string* CustomPath = nullptr;
    // Before each probe, record the file as not loadable with its size and save
    // the list (forced), so a plug-in that ends the process while probed is not
    // probed again; the probe's result then replaces the entry.
    bool SaveBeforeProbe = false;
    // Told when a probe starts (the file's path) and when it has returned
    // (an empty path): the scanner's watchdog.
    std::function<void(const std::string& path)> ProbeWatch;
    // Told what reading the stored list found, before the search (a damaged
    // list is rebuilt from the entries that could be read and the search).
    std::function<void(const VSTListReadResult& stored)> ListRead;
    // Probes a plug-in file: true when it loaded, with what it reported; a file
    // it could not load is stored with the plug-in host's reason
    // (vst::LastLoadFailure). Unset: the plug-in host (ProbeVSTPlugin).
    std::function<bool(const std::string& path, vst::PluginInfo& info)> Probe;
};

// Runs the scan. A file is probed when it is new, when its size changed, or
// when the user asked for one more probe of it (its LoadProblem is
// kLoadProblemProbeAgain). ShowProgress: one progress line per probed file. Force: run
// even when plug-ins are not in use, save after every probed file and force the
// final save. CheckOnly: stop at the first new or changed file, before probing
// it. Returns 1 when CheckOnly found a new or changed file, else 0 (scan done,
// or not run). A failure to save the list is logged on the console and the scan
// goes on. Without a config folder in the paths file nothing is scanned: GetPath
// shows its message and PathLookupError reaches the caller.
std::int32_t ScanVSTPlugins(bool ShowProgress, bool Force, bool CheckOnly, const VSTScanOptions& options = {});

// The plug-in host's probe: as an effect on no channel, else as a two-channel
// decoding instrument at 44100 Hz; the plug-in is freed again. False when it
// loads neither way. The audio engine must be started.
bool ProbeVSTPlugin(const std::string& path, vst::PluginInfo& info);

// The folders searched by step 1 (the Linux VST folders), as given or as they
// exist, in search order; each with its trailing separator.
std::vector<std::string> SystemVSTFolders();

// Searches Folder (ending in a separator) for plug-in files, with its
// subfolders when Recurse is set, adding them to `found` in order: a folder's
// files first, then each subfolder's, depth first. `visited`, when given, holds
// the folders searched already (compared without case): such a folder is
// skipped, and each searched one is added.
void FindFiles(const std::string& Folder, bool Recurse, PCFiles& found, std::vector<std::string>* visited);

// The folder with a separator appended unless it already ends with one ("/" or "\").
std::string AddTrailingBackslash(const std::string& folder);

// The marker the scanner program writes after a complete scan: the config
// folder's "kestrin.out".
std::string GetScannerMarkerPath();

// Whether a file name is a plug-in's: it ends in ".so", in any letter case.
bool IsPluginFileName(const std::string& name);

}  // namespace mvr
