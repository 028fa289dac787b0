/*
 * Keeps the list of known plug-ins in memory and moves it to and from vstlist.dat. The stored form
 * is an upper bound U followed by U + 1 records, the last being an end marker with DllSize 0.
 * Loading parses the bytes into a separate table, replaces the shared list only when the bound is
 * usable, then drops entries whose file is gone. Saving compares the file with the list first and
 * writes only on a difference. The shared state also remembers whether a load was tried, which
 * decides if an unforced save may write.
 */
#include "vst/VSTList.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <system_error>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "output/midiapi.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"

namespace mvr {

namespace {

// The list of this run and what happened to it.
struct ListState {
    VSTListTable list;
    // Set by any attempt to read the file, even when none is found.
    bool loadedThisRun = false;
    bool alwaysInUse = false;
};

ListState& State() {
    static ListState state;
    return state;
}

// Both sides share N, so a size mismatch does not compile. All N bytes are copied and a full name
// has no terminator, which is why readers cut it with TrimAtNul.
template <std::size_t N>
void CopyName(std::array<char, N>& to, const char (&from)[N]) {
    std::memcpy(to.data(), from, N);
}

// An exact existence check of a stored path (no case-insensitive look-up: the
// path is the file system's own spelling).
bool FileExistsExact(const std::string& path) {
    if (path.empty()) return false;
    // With an error code the check does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code ec;
    return std::filesystem::exists(fs::ToPath(path), ec);
}

}  // namespace

std::string VSTLoadProblemText(std::int32_t Problem) {
    switch (Problem) {
        case kLoadProblemCrashed: return "crashed while loading";
        case kLoadProblemNoAnswer: return "did not answer in 10 s";
        case kLoadProblemNoEntryPoint: return "no plug-in entry point";
        case kLoadProblemNotALibrary: return "cannot be opened as a library";
        case kLoadProblemRefused: return "gave no VST 2 plug-in";
        case kLoadProblemProbeAgain: return "probed again at the next start";
        default: return "could not be loaded";
    }
}

// Covers only failures a load reports itself. The "no answer" and "probe again" problems never
// come from here, and other values map to no problem.
VSTLoadProblem LoadProblemOf(vst::LoadFailure Failure) {
    switch (Failure) {
        case vst::LoadFailure::Crashed: return kLoadProblemCrashed;
        case vst::LoadFailure::NoEntryPoint: return kLoadProblemNoEntryPoint;
        case vst::LoadFailure::NotALibrary: return kLoadProblemNotALibrary;
        case vst::LoadFailure::Refused: return kLoadProblemRefused;
        default: return kLoadProblemNone;
    }
}

VSTPluginInfo ToStoredInfo(const vst::PluginInfo& info) {
    VSTPluginInfo r;
    r.channelHandle = info.channelHandle;
    r.uniqueID = info.uniqueID;
    CopyName(r.effectName, info.effectName);
    r.effectVersion = info.effectVersion;
    r.effectVstVersion = info.effectVstVersion;
    r.hostVstVersion = info.hostVstVersion;
    CopyName(r.productName, info.productName);
    CopyName(r.vendorName, info.vendorName);
    r.vendorVersion = info.vendorVersion;
    r.chansIn = info.chansIn;
    r.chansOut = info.chansOut;
    r.initialDelay = info.initialDelay;
    r.hasEditor = info.hasEditor;
    r.editorWidth = info.editorWidth;
    r.editorHeight = info.editorHeight;
    // Keeps the low 32 bits to fit the stored field: 0x7F123456789A becomes 0x3456789A. On a
    // 64-bit build the result cannot be turned back into a pointer.
    r.aeffect = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(info.aeffect) & 0xFFFFFFFFu);
    r.isInstrument = info.isInstrument;
    r.dspHandle = info.dspHandle;
    return r;
}

void VSTListTable::Resize(std::int32_t upper) {
    // There is always at least one entry, so the end marker has a place even for a bound of 0 or
    // less.
    entries_.resize(static_cast<std::size_t>(std::max<std::int32_t>(upper, 0)) + 1);
}

// Counts up to the first entry with DllSize 0 and never counts the last one. Sizes 5, 7, 0, 0 give
// 2.
std::int32_t VSTListTable::ValidCount() const {
    const std::int32_t u = UpperBound();
    std::int32_t i = 0;
    while (i < u && (*this)[i].DllSize != 0) ++i;
    return i;
}

std::string VSTListDamage(const VSTListReadResult& result) {
    if (!result.Damaged) return {};
    if (result.NegativeBound) return "its count of entries is negative (" + std::to_string(result.StoredBound) + ")";
    // Widened before adding 1, because the largest 32-bit bound would overflow.
    const std::int64_t wanted = static_cast<std::int64_t>(result.StoredBound) + 1;
    if (result.BoundCutShort) return "the file is too short to hold its count of entries";
    // With a bound of 4 and two whole records, the text names entry 3 of 5.
    return "the file ends inside entry " + std::to_string(result.RecordsRead + 1) + " of the " +
           std::to_string(wanted) + " it announces";
}

std::string VSTListBytes(const VSTListTable& list, bool reset) {
    io::BinaryWriter w;
    if (reset) {
        // A lone zero bound is four bytes, which ReadVSTListBytes accepts as an empty list without
        // calling it damaged.
        w.WriteInt32(0);
        return w.Take();
    }
    // An estimate for the reservation only. It starts with the 4 bytes of the bound and caps the
    // path at the longest text the format stores.
    std::int64_t total = 4;
    for (const VSTListEntry& e : list.Entries())
        total += kVSTListRecordBytes + static_cast<std::int64_t>(std::min(e.DllPath.size(), io::kLargestText16)) +
                 static_cast<std::int64_t>(e.Alias.size());
    w.Reserve(total);
    w.WriteInt32(list.UpperBound());
    for (const VSTListEntry& e : list.Entries()) io::WriteFields(w, e);
    return w.Take();
}

VSTListReadResult ReadVSTListBytes(std::string bytes, VSTListTable& list) {
    VSTListReadResult result;
    result.FileFound = true;
    const bool empty = bytes.empty();
    io::BinaryReader r{std::move(bytes)};
    const std::int32_t u = r.ReadInt32();
    if (r.Failed()) {
        // Not even the bound: the entries it does not reach stay fresh.
        result.Damaged = !empty;
        result.BoundCutShort = !empty;
        list.Clear();
        return result;
    }
    result.StoredBound = u;
    if (u < 0) {
        result.NegativeBound = true;
        result.Damaged = true;
        // Leaves the caller's table untouched, unlike the other failures.
        return result;
    }
    // Every record takes at least kVSTListRecordBytes, so the bytes bound how
    // many can be there whatever U says.
    const std::int64_t room = r.Remaining() / kVSTListRecordBytes;
    const std::int64_t wanted = static_cast<std::int64_t>(u) + 1;
    std::vector<VSTListEntry> entries;
    // Reserving by the smaller number keeps a corrupt bound from demanding a huge allocation; the
    // extra place is for the end marker.
    entries.reserve(static_cast<std::size_t>(std::min(room, wanted)) + 1);
    while (static_cast<std::int64_t>(entries.size()) < wanted && !r.AtEnd()) {
        io::ReadFields(r, entries.emplace_back());
        if (r.Failed()) {
            // A record that was only partly read is dropped, and the whole ones before it are
            // kept.
            entries.pop_back();
            break;
        }
    }
    result.RecordsRead = static_cast<std::int32_t>(entries.size());
    // A reset file (4 bytes, U = 0) holds no record: the empty list, as meant.
    const bool resetFile = u == 0 && entries.empty() && r.AtEnd() && !r.Failed();
    if (static_cast<std::int64_t>(entries.size()) < wanted && !resetFile) result.Damaged = true;
    // All U + 1 records, or the whole records read and an end marker after them.
    if (static_cast<std::int64_t>(entries.size()) < wanted) entries.emplace_back();
    list.Assign(std::move(entries));
    // Restores the invariant whatever was stored. If U is 5 but two records are whole, the table
    // ends up with those two plus a marker, and its upper bound is 2.
    list[list.UpperBound()].DllSize = 0;
    return result;
}

// Removes entries whose file is missing, keeps the order of the rest and returns how many went.
// Paths in `present` are taken as existing without asking the disk; null means each is checked.
std::int32_t CompactVSTList(VSTListTable& list, const std::unordered_set<std::string>* present) {
    const std::int32_t u = list.UpperBound();
    std::int32_t d = 0;
    for (std::int32_t j = 0; j < u; ++j) {
        const bool known = present != nullptr && present->count(list[j].DllPath) != 0;
        if (!known && !FileExistsExact(list[j].DllPath)) {
            ++d;
        } else if (d > 0) {
            // Moves the entry down over the gaps so far. From A, B, C and the marker with B
            // missing, C moves to index 1, the bound drops from 3 to 2, and index 2 becomes the
            // marker.
            list[j - d] = list[j];
        }
    }
    if (d > 0) {
        list.Resize(u - d);
        // The slot may still hold an old entry, so it has to be marked as the end again.
        list[u - d].DllSize = 0;
    }
    return d;
}

VSTListTable& VSTList() { return State().list; }

std::string GetVSTListPath() { return fs::Join(AppPaths().GetPath("config"), "vstlist.dat"); }

void ClearVSTList() {
    State().list.Clear();
    // Without this, a later unforced save could overwrite the stored list with the emptied one.
    State().loadedThisRun = false;
}

VSTListReadResult ReadVSTListFile() {
    State().loadedThisRun = true;
    std::string bytes;
    if (!fs::ReadWholeFile(GetVSTListPath(), bytes)) return {};  // no file (or a folder of that name)
    VSTListTable read;
    VSTListReadResult result = ReadVSTListBytes(std::move(bytes), read);
    // A negative bound is reported as no file, so the list in memory stays and LoadVSTList skips
    // the compaction.
    if (result.NegativeBound) {
        result.FileFound = false;
        return result;
    }
    State().list = std::move(read);
    return result;
}

VSTListReadResult LoadVSTList() {
    const VSTListReadResult result = ReadVSTListFile();
    if (result.FileFound) CompactVSTList(State().list);
    return result;
}

bool VSTListLoadedThisRun() { return State().loadedThisRun; }

bool VSTPluginsInUse() { return State().alwaysInUse || DirectXOutputActive != 0; }

void SetVSTPluginsAlwaysInUse(bool on) { State().alwaysInUse = on; }

namespace {

// Hands the stored form of `list` to `put` piece by piece, so that a long list
// is never held twice in memory; stops at the first piece `put` refuses.
bool EachListPiece(const VSTListTable& list, const std::function<bool(std::string_view)>& put) {
    constexpr std::size_t kChunk = 32 * 1024;
    std::string chunk;
    // The chunk is tested only after a record is added, so it can pass kChunk; the extra room
    // usually avoids a reallocation.
    chunk.reserve(kChunk + 2 * static_cast<std::size_t>(kVSTListRecordBytes));
    io::BinaryWriter w;
    w.WriteInt32(list.UpperBound());
    chunk += w.Take();
    for (const VSTListEntry& e : list.Entries()) {
        io::WriteFields(w, e);
        chunk += w.Take();
        // Pieces break between records, never inside one. Joined, they must equal what
        // VSTListBytes gives without a reset.
        if (chunk.size() >= kChunk) {
            if (!put(chunk)) return false;
            chunk.clear();
        }
    }
    return chunk.empty() || put(chunk);
}

// True when the file at `path` holds exactly the stored form of `list`.
bool FileHoldsList(const std::string& path, const VSTListTable& list) {
    std::ifstream in(fs::ToPath(path), std::ios::binary);
    if (!in) return false;
    std::string stored;
    const bool same = EachListPiece(list, [&](std::string_view piece) {
        stored.resize(piece.size());
        in.read(stored.data(), static_cast<std::streamsize>(piece.size()));
        // The count is checked too, since a short file would leave part of the buffer unread.
        return in.gcount() == static_cast<std::streamsize>(piece.size()) && piece == stored;
    });
    // Bytes left after the last piece mean the file is longer than the list.
    return same && in.peek() == std::char_traits<char>::eof();
}

}  // namespace

bool SaveVSTList(bool Force, std::string* error) {
    // This test comes first, so even a reset is not written when plug-ins are unused and the save
    // is not forced. Returning true here means there was nothing to do.
    if (!VSTPluginsInUse() && !Force) return true;
    // A list never loaded in this run is the empty one made at start-up; writing
    // it would throw the stored list away.
    if (!Force && !State().loadedThisRun && !VST_ResetAllData) return true;
    std::string path;
    try {
        path = GetVSTListPath();
    } catch (const PathLookupError& e) {  // GetPath has shown its message
        if (error != nullptr) *error = e.what();
        return false;
    }
    if (VST_ResetAllData) return fs::ReplaceFileAtomically(path, VSTListBytes(State().list, true), error);
    // A file that holds the list already stays as it is: replacing it (a new
    // file, flushed to the disk, renamed over it) would change nothing.
    if (FileHoldsList(path, State().list)) return true;
    fs::PendingFile file;
    if (!file.Open(path, error)) return false;
    const bool written = EachListPiece(State().list, [&file](std::string_view piece) { return file.Write(piece); });
    if (!written) {
        if (error != nullptr) *error = "cannot write " + file.TempPath();
        return false;
    }
    // The new content takes effect only with the commit; the returns above leave the stored file
    // unchanged.
    return file.Commit(error);
}

std::string TrimAtNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return std::string(nul == std::string_view::npos ? text : text.substr(0, nul));
}

// Tries the alias, then the plug-in's own name, then the file name. Only the last is lower-cased,
// and it is cut at its first dot: "Synth.v2.dll" shows as "synth".
std::string GetVSTDisplayName(const VSTListEntry& entry) {
    if (!entry.Alias.empty()) return entry.Alias;
    const std::string name =
        TrimAtNul(std::string_view(entry.Info.effectName.data(), entry.Info.effectName.size()));
    if (!name.empty()) return text::FromStoredText(name);
    std::string file = entry.DllPath;
    const std::size_t slash = file.find_last_of("/\\");
    if (slash != std::string::npos) file = file.substr(slash + 1);
    const std::size_t dot = file.find('.');
    if (dot != std::string::npos) file = file.substr(0, dot);
    return text::ToLower(text::FromStoredText(file));
}

std::string GetVSTDisplayName(std::int32_t ListIndex) {
    if (!VSTList().InRange(ListIndex)) return {};
    return GetVSTDisplayName(VSTList()[ListIndex]);
}

const VSTListEntry* GetVSTListEntry(std::int32_t ListIndex) {
    const VSTListTable& list = VSTList();
    // The end marker is in range but is no plug-in, so it gives null as well.
    if (!list.InRange(ListIndex) || list[ListIndex].DllSize == 0) return nullptr;
    return &list[ListIndex];
}

bool VSTKnownProblem(std::int32_t ListIndex) {
    const VSTListEntry* e = GetVSTListEntry(ListIndex);
    return e != nullptr && e->KnownProblem != 0;
}

std::int32_t FindVSTListEntryNoCase(const std::string& path) {
    const VSTListTable& list = VSTList();
    // Goes through the whole table and skips entries of size 0, so it does not stop at the first
    // one as ValidCount does.
    for (std::int32_t i = 0; i <= list.UpperBound(); ++i) {
        if (list[i].DllSize == 0) continue;
        if (text::EqualsNoCase(list[i].DllPath, path)) return i;
    }
    return -1;
}

std::vector<std::int32_t> LoadableVSTEntries(bool instruments) {
    std::vector<std::int32_t> out;
    const VSTListTable& list = VSTList();
    const std::int32_t n = list.ValidCount();
    for (std::int32_t i = 0; i < n; ++i) {
        const VSTListEntry& e = list[i];
        // Both flags must be exactly -1; any other non-zero value also excludes the entry. The
        // returned indexes refer to the current list and go stale once it is compacted or
        // reloaded.
        if (e.Loadable != -1 || e.Enabled != -1) continue;
        if ((e.Info.isInstrument != 0) == instruments) out.push_back(i);
    }
    return out;
}

}  // namespace mvr
