/*
 * Finds plug-in files in the known VST folders and brings the stored VST list up to date with
 * them. ScanVSTPlugins reads the stored list, lets FindFiles collect the candidates, removes
 * entries whose file was not found, probes new or changed files and saves the result. Entries can
 * be removed only after the folders have been searched, since a file not yet seen would count as
 * gone. An entry with DllSize 0 marks the end of the list, so empty files are not collected and
 * sizes are clamped. The gScanning flag keeps one scan from starting inside another.
 */
#include "vst/VSTScan.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <unordered_set>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "base/Utilities.h"
#include "platform/audio/AudioTypes.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "vst/VSTList.h"

namespace mvr {

namespace {

constexpr const char* kVSTRegistryKey = "Software\\VST";
constexpr const char* kVSTRegistryValue = "VSTPluginsPath";
constexpr const char* kNoRegistryValue = "-";

// Set while a scan runs: a scan started from the events a running scan lets
// through does nothing.
bool gScanning = false;

// The separator is kept: "/opt/vst/a.so" gives "/opt/vst/", and a path without one gives an empty
// text.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}


// A plain cast would turn a file of 4294967296 bytes into size 0, which the scan takes for the end
// of the list; the clamp gives 2147483647.
std::int32_t ClampSize(std::uintmax_t size) {
    constexpr auto kMax = static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::min(size, kMax));
}

void Console(const VSTScanOptions& options, const std::string& line) {
    if (options.ConsoleLines) ConsoleLog(line);
}

}  // namespace

bool IsPluginFileName(const std::string& name) {
    // The length test refuses a bare ".so" and keeps the substr start from wrapping on shorter
    // names. "libx.so.1" is no match either.
    return name.size() > 3 && text::EqualsNoCase(std::string_view(name).substr(name.size() - 3), ".so");
}

std::string AddTrailingBackslash(const std::string& folder) {
    // An empty folder becomes "/", the root, so the scan rules out empty values before it
    // searches.
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder;
    return folder + "/";
}

std::string GetScannerMarkerPath() { return fs::Join(AppPaths().GetPath("config"), "kestrin.out"); }

std::vector<std::string> SystemVSTFolders() {
    std::vector<std::string> candidates;
    const char* vstPath = std::getenv("VST_PATH");
    if (vstPath != nullptr && *vstPath != '\0') {
        // A set VST_PATH replaces the default folders instead of adding to them. Empty parts, as
        // in "/a::/b", are dropped.
        for (const std::string& part : SplitText(vstPath, ':'))
            if (!part.empty()) candidates.push_back(part);
    } else {
        candidates = {"/usr/lib/vst", "/usr/lib/lxvst", "/usr/local/lib/vst", "/usr/local/lib/lxvst"};
        const char* home = std::getenv("HOME");
        if (home != nullptr && *home != '\0') {
            candidates.push_back(fs::Join(home, ".vst"));
            candidates.push_back(fs::Join(home, ".lxvst"));
        }
    }
    // These are the system's own paths, looked up as they are spelled.
    std::vector<std::string> out;
    for (const std::string& c : candidates) {
        std::error_code ec;
        // The error_code form returns false for a path that cannot be examined instead of
        // throwing, so such a folder is just left out.
        if (std::filesystem::is_directory(fs::ToPath(c), ec)) out.push_back(AddTrailingBackslash(fs::ToNative(c)));
    }
    return out;
}

void FindFiles(const std::string& Folder, bool Recurse, PCFiles& found, std::vector<std::string>* visited) {
    const std::string folder = AddTrailingBackslash(fs::ToNative(Folder));
    if (visited != nullptr) {
        for (const std::string& v : *visited)
            if (text::EqualsNoCase(v, folder)) return;
        visited->push_back(folder);
    }
    const std::vector<fs::FolderEntry> entries = fs::ListFolder(folder);
    if (entries.empty()) return;
    // The folder as the file system spells it (the listing's own paths), so every
    // path found opens again.
    const std::string& first = entries.front().path;
    // Cuts the name off the entry's path: "/usr/lib/VST/a.so" with the name "a.so" leaves
    // "/usr/lib/VST/". The early return above guarantees that there is a first entry.
    const std::string realFolder = AddTrailingBackslash(first.substr(0, first.size() - entries.front().name.size()));
    std::vector<std::string> subfolders;
    for (const fs::FolderEntry& e : entries) {
        if (e.isFolder) {
            // A link to a folder is never followed: a link back up would never end.
            if (Recurse && !e.isLink && e.name != "." && e.name != ".." && !text::EqualsNoCase(e.name, "pagefile.sys"))
                subfolders.push_back(realFolder + e.name);
            continue;
        }
        // An empty file named like a plug-in would take the size 0 that ends the list.
        if (!IsPluginFileName(e.name) || e.size == 0) continue;
        auto file = std::make_shared<PCFile>();
        file->FileName = e.name;
        file->FilePath = realFolder;
        file->FileDate = std::chrono::floor<std::chrono::days>(e.modified);  // recorded, never compared
        file->FileSize = ClampSize(e.size);
        found.Add(std::move(file));
    }
    for (const std::string& sub : subfolders) FindFiles(sub + "/", Recurse, found, visited);
}

bool ProbeVSTPlugin(const std::string& path, vst::PluginInfo& info) {
    // A handle of 0 means the file did not load this way. Each branch reads the information while
    // the plug-in is loaded and frees it before returning; when both fail, info is not filled.
    if (const vst::PluginHandle effect = vst::SetEffect(0, path, 0, 100); effect != 0) {
        vst::GetInfo(effect, info);
        vst::RemoveEffect(0, effect);
        return true;
    }
    if (const vst::PluginHandle instrument = vst::CreateInstrument(44100, 2, path, audio::kStreamDecode);
        instrument != 0) {
        vst::GetInfo(instrument, info);
        vst::FreeInstrument(instrument);
        return true;
    }
    return false;
}

std::int32_t ScanVSTPlugins(bool ShowProgress, bool Force, bool CheckOnly, const VSTScanOptions& options) {
    if (!VSTPluginsInUse() && !Force) return 0;
    // The guard has to live until the function returns, because pump.DoEvents below can deliver an
    // event that calls this function again; that inner call then ends with 0.
    ui::PumpGuard pump(gScanning);
    if (pump.Nested()) return 0;

    std::string& customPath = options.CustomPath != nullptr ? *options.CustomPath : VST_CustomPath;
    // The list as stored; the entries whose file is gone are dropped once the
    // search has said which files are there (LoadVSTList, with fewer looks).
    const VSTListReadResult stored = ReadVSTListFile();
    if (options.ListRead) options.ListRead(stored);
    VSTListTable& list = VSTList();

    PCFiles found;
    std::vector<std::string> visitedFolders;
    std::vector<std::string>* visited = options.SearchFoldersOnce ? &visitedFolders : nullptr;
    Console(options, "...Scan vst");

    const auto search = [&](const std::string& folder) {
        FindFiles(AddTrailingBackslash(folder), true, found, visited);
        Console(options, "Recurse dir " + folder);
    };
    for (const std::string& folder : SystemVSTFolders()) search(folder);
    const std::string userValue =
        RegReadValue(registry::Root::CurrentUser, kVSTRegistryKey, kVSTRegistryValue, kNoRegistryValue);
    if (userValue != kNoRegistryValue && !userValue.empty() && fs::IsFolder(userValue)) search(userValue);
    const std::string machineValue =
        RegReadValue(registry::Root::LocalMachine, kVSTRegistryKey, kVSTRegistryValue, kNoRegistryValue);
    if (machineValue != kNoRegistryValue && !machineValue.empty() && machineValue != userValue &&
        fs::IsFolder(machineValue))
        search(machineValue);
    if (!customPath.empty() && fs::IsFolder(customPath)) search(customPath);

    if (stored.FileFound) {
        std::unordered_set<std::string> present;
        present.reserve(static_cast<std::size_t>(found.Count()));
        // Joins folder and name exactly as the key below does, so entries are kept and matched by
        // one spelling.
        for (const auto& file : found) present.insert(file->FilePath + file->FileName);
        CompactVSTList(list, &present);
    }

    const auto probe = options.Probe ? options.Probe : ProbeVSTPlugin;
    const auto save = [&](bool force) {
        std::string error;
        if (!SaveVSTList(force, &error)) Console(options, "Error saving the VST list: " + error);
    };

    for (const auto& file : found) {
        const std::string key = file->FilePath + file->FileName;
        std::int32_t i = 0;
        std::int32_t match = -1;
        // Ends on the matching entry, on the first free slot, or at UpperBound when the table is
        // full. With UpperBound 100 and 3 entries in use a new file gets slot 3; with all 100 in
        // use, i is 100 and the table grows by Resize(200).
        while (i <= list.UpperBound() - 1 && list[i].DllSize != 0) {
            if (list[i].DllPath == key) {
                match = i;
                break;
            }
            ++i;
        }
        if (match < 0) {
            Console(options, " (-1) " + file->FileName);
            // Returns before a slot is taken, so a check adds no entry to the list.
            if (CheckOnly) return 1;
            if (i >= list.UpperBound()) list.Resize(i + 100);
            list[i] = VSTListEntry{};
        } else {
            Console(options, " (" + std::to_string(match) + ") " + file->FileName);
            // Unchanged, unless the user asked for one more probe.
            if (list[match].DllSize == file->FileSize && list[match].LoadProblem != kLoadProblemProbeAgain) continue;
            if (CheckOnly) return 1;
        }
        VSTListEntry& entry = list[i];
        const std::string fileName = FileNameOf(key);
        if (ShowProgress && options.Progress) options.Progress(Force ? fileName : "Scanning VST: " + fileName);
        // The name is lowered first, so letter case does not matter. A match only sets
        // KnownProblem; the file is still probed.
        const bool knownProblem = text::ToLower(fileName).find("amplitube") != std::string::npos;

        if (options.SaveBeforeProbe) {
            // Recorded as not loadable first: should the probe end the process,
            // the next scan finds the file unchanged and goes past it.
            entry.DllPath = key;
            entry.DllSize = file->FileSize;
            entry.Loadable = 0;
            entry.Enabled = -1;
            entry.LoadProblem = kLoadProblemCrashed;  // what it stays should the probe not come back
            if (knownProblem) entry.KnownProblem = -1;
            // Has to be saved before the probe starts, hence forced; when the probe returns, its
            // result replaces these values further down.
            save(true);
        }

        vst::PluginInfo info;
        if (options.ProbeWatch) options.ProbeWatch(key);
        const bool loaded = probe(key, info);
        if (options.ProbeWatch) options.ProbeWatch(std::string());
        // A failed probe leaves Info alone: a new entry keeps its defaults, a changed file what
        // was stored before.
        if (loaded) entry.Info = ToStoredInfo(info);
        else entry.Loadable = 0;
        entry.LoadProblem = loaded ? kLoadProblemNone : LoadProblemOf(vst::LastLoadFailure());
        if (knownProblem) entry.KnownProblem = -1;
        // Set here as well because SaveBeforeProbe may be off. The size, never 0 for a collected
        // file, is what makes the slot count as used.
        entry.DllSize = file->FileSize;
        entry.DllPath = key;
        entry.Enabled = -1;
        if (loaded) entry.Loadable = -1;
        if (Force) save(true);
        pump.DoEvents();
    }

    // Cut after the first free entry; the first loadable plug-in's folder becomes
    // the custom folder when there is none.
    for (std::int32_t j = 0; j <= list.UpperBound() - 1; ++j) {
        if (list[j].DllSize == 0) {
            // With entries 0 to 2 in use this is Resize(3), which gives up the spare slots gained
            // when the table grew.
            list.Resize(j);
            break;
        }
        if (list[j].Loadable != 0 && customPath.empty()) customPath = FolderOf(list[j].DllPath);
    }
    save(Force);
    return 0;
}

}  // namespace mvr
