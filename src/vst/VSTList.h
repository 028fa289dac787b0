#pragma once
// The VST list: the catalogue of the plug-in files found on the machine, one
// entry per file, with what a probe read from the plug-in, whether it could be
// loaded, whether the user keeps it in the menus and the user's own name for it.
// The plug-in scan fills it; menus, loaders, the list dialog and the channel
// panel read it by index. Between runs it lives in "vstlist.dat" in the config
// folder, which the scanner program Kestrin reads and writes with this same
// code while the main program waits for it.
//
// vstlist.dat, little-endian, nothing padded:
//   U (signed 32-bit, the list's upper bound), then the records for 0 .. U.
//   One record, 1313 + n + m bytes:
//     the 300-byte plug-in information (VSTPluginInfo below, field by field)
//     n (16-bit) and DllPath (n bytes), DllSize (32-bit),
//     Loadable, Enabled (16-bit Booleans),
//     m (16-bit) and Alias (m bytes), KnownProblem (32-bit), LoadProblem
//     (32-bit), 993 zero bytes.
//   A list saved while VST_ResetAllData is set is the 4 bytes of U = 0.
// DllPath keeps the file's path exactly as the file system spells it (its own
// bytes, so the file can be opened again); the alias is a stored text
// (Windows-1252, or UTF-8 where that cannot hold it).
//
// The valid entries are those before the first entry whose DllSize is 0 (the
// end marker); after a load or a scan the end marker is the entry at index U.
// Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/files/FieldList.h"
#include "platform/vst/PluginHost.h"

namespace mvr {

// What a probe read from a plug-in, in the stored order and widths. The three
// names are 80 bytes, NUL-terminated, the bytes after the terminator as the
// plug-in left them. `aeffect` holds the low 32 bits of the probe's pointer: it
// means nothing once read back.
struct VSTPluginInfo {
    std::uint32_t channelHandle = 0;
    std::int32_t uniqueID = 0;
    std::array<char, 80> effectName{};
    std::int32_t effectVersion = 0;
    std::int32_t effectVstVersion = 0;
    std::int32_t hostVstVersion = 0;
    std::array<char, 80> productName{};
    std::array<char, 80> vendorName{};
    std::int32_t vendorVersion = 0;
    std::int32_t chansIn = 0;
    std::int32_t chansOut = 0;
    std::int32_t initialDelay = 0;
    std::int32_t hasEditor = 0;
    std::int32_t editorWidth = 0;
    std::int32_t editorHeight = 0;
    std::uint32_t aeffect = 0;
    std::int32_t isInstrument = 0;
    std::uint32_t dspHandle = 0;

    bool operator==(const VSTPluginInfo&) const = default;
};

template <class IO>
constexpr void Fields(IO& f, VSTPluginInfo& r) {
    f(r.channelHandle);
    f(r.uniqueID);
    f(r.effectName);
    f(r.effectVersion);
    f(r.effectVstVersion);
    f(r.hostVstVersion);
    f(r.productName);
    f(r.vendorName);
    f(r.vendorVersion);
    f(r.chansIn);
    f(r.chansOut);
    f(r.initialDelay);
    f(r.hasEditor);
    f(r.editorWidth);
    f(r.editorHeight);
    f(r.aeffect);
    f(r.isInstrument);
    f(r.dspHandle);
}
inline constexpr std::int64_t kVSTPluginInfoBytes = 300;
static_assert(io::RecordBytes<VSTPluginInfo>() == kVSTPluginInfoBytes);

// The host's report as the list stores it.
VSTPluginInfo ToStoredInfo(const vst::PluginInfo& info);

// Why a file the last probe could not load was not loaded. It sits in the first
// four of the record's reserved bytes, which a list written without it holds as
// zeros (kLoadProblemUnknown); a loadable entry holds kLoadProblemNone.
enum VSTLoadProblem : std::int32_t {
    kLoadProblemNone = 0,          // (and unknown: a list written without the reason)
    kLoadProblemCrashed = 1,       // it faulted while it started, or ended the scanner while probed
    kLoadProblemNoAnswer = 2,      // its probe did not come back within the scanner's limit
    kLoadProblemNoEntryPoint = 3,  // the library has no plug-in entry point
    kLoadProblemNotALibrary = 4,   // the file cannot be opened as a library
    kLoadProblemRefused = 5,       // its entry point gave no VST 2 plug-in
    kLoadProblemProbeAgain = 6,    // the user asked for one more probe: the next scan probes it
};
// The reason as the VST list dialog shows it: "crashed while loading", "did not
// answer in 10 s", "no plug-in entry point", "cannot be opened as a library",
// "gave no VST 2 plug-in", "probed again at the next start", else "could not be
// loaded".
std::string VSTLoadProblemText(std::int32_t Problem);
// The reason for a failed load as the plug-in host gives it.
VSTLoadProblem LoadProblemOf(vst::LoadFailure Failure);

struct VSTListEntry {
    VSTPluginInfo Info;
    std::string DllPath;           // the key: the file's full path as found
    std::int32_t DllSize = 0;      // bytes at the last probe; 0 marks a free entry
    std::int16_t Loadable = 0;     // -1 when the last probe could load the file
    std::int16_t Enabled = 0;      // -1 when offered in the menus
    std::string Alias;             // the user's name for it; "" for none
    std::int32_t KnownProblem = 0; // -1 for a plug-in known to misbehave as an effect
    std::int32_t LoadProblem = kLoadProblemNone;  // why an entry that is not loadable is not
    // Then 993 reserved bytes, always written as zeros (nothing kept in memory).

    bool operator==(const VSTListEntry&) const = default;
};

template <class IO>
constexpr void Fields(IO& f, VSTListEntry& r) {
    f(r.Info);
    f(io::RawText16{r.DllPath});
    f(r.DllSize);
    f(r.Loadable);
    f(r.Enabled);
    f(io::Text16{r.Alias});
    f(r.KnownProblem);
    f(r.LoadProblem);
    f(io::Zeros<993>{});
}

// The smallest record: both texts empty.
inline constexpr std::int64_t kVSTListRecordBytes = 1313;
static_assert(io::RecordBytes<VSTListEntry>() == kVSTListRecordBytes);

// The list: entries 0 .. UpperBound(), never fewer than one.
class VSTListTable {
public:
    VSTListTable() : entries_(1) {}
    std::int32_t UpperBound() const { return static_cast<std::int32_t>(entries_.size()) - 1; }
    // Makes the list hold entries 0 .. upper (upper ≥ 0); new entries are fresh.
    void Resize(std::int32_t upper);
    VSTListEntry& operator[](std::int32_t i) { return entries_[static_cast<std::size_t>(i)]; }
    const VSTListEntry& operator[](std::int32_t i) const { return entries_[static_cast<std::size_t>(i)]; }
    bool InRange(std::int32_t i) const { return i >= 0 && i <= UpperBound(); }
    // The number of valid entries: the index of the first entry whose DllSize is 0
    // among 0 .. U-1, or U when all of them are in use.
    std::int32_t ValidCount() const;
    // The empty list: one fresh entry.
    void Clear() { entries_.assign(1, VSTListEntry{}); }
    // Takes these entries as the list (at least one: an empty vector gives the
    // empty list).
    void Assign(std::vector<VSTListEntry>&& entries) {
        entries_ = std::move(entries);
        if (entries_.empty()) entries_.emplace_back();
    }
    const std::vector<VSTListEntry>& Entries() const { return entries_; }

    bool operator==(const VSTListTable&) const = default;

private:
    std::vector<VSTListEntry> entries_;
};

// What reading a list file found.
struct VSTListReadResult {
    bool FileFound = false;      // a file was there and could be read
    bool Damaged = false;        // the bound or a record was cut short or refused
    bool NegativeBound = false;  // U < 0: taken as no file
    bool BoundCutShort = false;  // the file ends inside U itself
    std::int32_t StoredBound = 0;
    std::int32_t RecordsRead = 0;  // whole records read
};

// What was wrong with a damaged list file, in words for the user ("the file
// ends inside entry 3 of the 5 it announces"); "" for a list that was not damaged.
std::string VSTListDamage(const VSTListReadResult& result);

// The file's bytes for a list (`reset`: the 4 bytes of U = 0).
std::string VSTListBytes(const VSTListTable& list, bool reset);
// Reads a list file's bytes into `list` (nothing is changed when the bound is
// negative). A bound the bytes cannot hold, or a record cut short, keeps the
// whole records read and puts an end marker after them; nothing is allocated
// beyond what the bytes can hold. The entry at the new upper bound is the end
// marker (its DllSize 0).
VSTListReadResult ReadVSTListBytes(std::string bytes, VSTListTable& list);
// Drops the entries whose file no longer exists (exact path), as LoadVSTList
// does after reading; returns how many were dropped. A path in `present` (files
// a search has just found) counts as existing without a look at the disk.
std::int32_t CompactVSTList(VSTListTable& list, const std::unordered_set<std::string>* present = nullptr);

// The list of this run.
VSTListTable& VSTList();

// The list's file: the config folder's "vstlist.dat" (GetPath shows its message
// and throws PathLookupError when the paths file names no config folder).
std::string GetVSTListPath();

// Makes VSTList the empty list and forgets that it was loaded in this run.
void ClearVSTList();
// Reads vstlist.dat into VSTList and drops the entries whose file is gone. A
// missing file (or one whose bound is negative) leaves the list as it was. The
// list counts as loaded in this run afterwards. Without a config folder in the
// paths file, GetPath shows its message and PathLookupError is thrown.
VSTListReadResult LoadVSTList();
// LoadVSTList's reading without the dropping (the scan drops after its search,
// which tells it most of what exists).
VSTListReadResult ReadVSTListFile();
// Whether LoadVSTList has run since the last ClearVSTList.
bool VSTListLoadedThisRun();
// Writes VSTList to vstlist.dat, replacing the file atomically. Nothing is
// written while plug-ins are not in use unless Force is set; an unforced save
// writes only a list loaded in this run, or the reset list when
// VST_ResetAllData is set, so a run with plug-ins disabled leaves the stored
// list as it was. Returns false (with `error`) when the file could not be
// written (a missing config folder included, after GetPath's message); true
// when written or nothing was due.
bool SaveVSTList(bool Force, std::string* error = nullptr);

// Whether plug-ins are in use: the synthesizer output is open, or the scanner
// switched it on for its whole run.
bool VSTPluginsInUse();
void SetVSTPluginsAlwaysInUse(bool on);

// The text up to its first NUL, the whole text when it has none.
std::string TrimAtNul(std::string_view text);

// The name under which a plug-in is shown and loaded: its alias; else its
// effect name up to the first NUL; else its file name cut before the first
// "." and in lower case ("my synth.x64.so" gives "my synth"). "" for an index
// outside the list.
std::string GetVSTDisplayName(std::int32_t ListIndex);
std::string GetVSTDisplayName(const VSTListEntry& entry);

// Accessors for the menus, the loaders and the channel panel.
// The entry at ListIndex when it is a valid one (inside the list, DllSize not
// 0); nullptr otherwise.
const VSTListEntry* GetVSTListEntry(std::int32_t ListIndex);
// Whether entry ListIndex is valid and marked as a known problem.
bool VSTKnownProblem(std::int32_t ListIndex);
// The first valid entry whose DllPath equals `path` without regard to letter
// case (the saved-plug-in reader's look-up); -1 when none.
std::int32_t FindVSTListEntryNoCase(const std::string& path);
// The valid entries that are loadable and enabled, instruments (isInstrument not
// 0) or effects, in list order (the menus' items).
std::vector<std::int32_t> LoadableVSTEntries(bool instruments);

}  // namespace mvr
