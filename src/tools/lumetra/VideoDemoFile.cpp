/*
 * Reads and writes the tutorial script file and wraps both ways in the message boxes the user
 * sees. Loading goes from raw bytes through ReadScriptFile, which checks the slot count before
 * making room and the links before accepting, into a temporary result; LoadVideoDemo moves that
 * into the script only on success and then calls the editor. Saving builds the complete byte
 * string first, so a script that cannot be stored fails before the target is touched. Failures
 * travel as a reason text up to the two outer functions, which report them.
 */
#include "tools/lumetra/VideoDemoFile.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/TextRoutines.h"
#include "base/Utilities.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryFile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr::lumetra {
namespace {

// Clears the slots already read, so a refused result carries no events; header fields read so far
// stay in it.
ScriptFileRead Refuse(ScriptFileRead r, std::string reason) {
    r.outcome = ScriptFileRead::Outcome::Refused;
    r.reason = std::move(reason);
    r.Events.clear();
    return r;
}

// Why the used events do not form one chain (empty when they do); `highestID`
// takes the highest ID of a used event, and stays empty without one.
std::string CheckChain(const std::vector<ScriptEvent>& events, std::optional<std::int32_t>& highestID) {
    // Sorted by ID further down, which puts repeated IDs side by side and lets slotOf search by
    // halving.
    std::vector<std::pair<std::int32_t, std::int32_t>> ids;  // (ID, slot)
    std::int32_t first = -1;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ScriptEvent& e = events[i];
        // Free slots are stored too and may hold leftover IDs and links, so they take no part in
        // the checks.
        if (e.Used == 0) continue;
        if (!std::isfinite(e.Time) || !std::isfinite(e.Value))
            return "slot " + std::to_string(i) + " has a time or value that is not a number";
        if (e.ID > kLargestEventID) return "slot " + std::to_string(i) + " has a reserved ID";
        if (e.PrevID == NoEventID) {
            if (first >= 0) return "two events stand first";
            first = static_cast<std::int32_t>(i);
        }
        ids.emplace_back(e.ID, static_cast<std::int32_t>(i));
    }
    // A script with only free slots is valid; highestID then stays empty and the stored
    // NextEventID is kept.
    if (ids.empty()) return {};
    std::sort(ids.begin(), ids.end());
    for (std::size_t i = 1; i < ids.size(); ++i)
        if (ids[i].first == ids[i - 1].first) return "the ID " + std::to_string(ids[i].first) + " is used twice";
    highestID = ids.back().first;
    if (first < 0) return "no event stands first";
    const auto slotOf = [&](std::int32_t id) {
        // Slot -1 sorts before any real slot, so the search for ID 5 as (5, -1) lands on (5, 2)
        // when slot 2 holds it. A missing ID lands on a different one or the end, hence the second
        // test.
        const auto it = std::lower_bound(ids.begin(), ids.end(), std::make_pair(id, std::int32_t{-1}));
        return it != ids.end() && it->first == id ? it->second : -1;
    };
    // Following the links from the first event must visit every used event once,
    // each one naming the one before it.
    std::int32_t at = first;
    // `visited` counts the event at `at` as well. With three used events, a chain ending at the
    // second is refused for leaving one out, and a third that still links onward is refused as a
    // circle, so the walk takes at most three rounds.
    for (std::size_t visited = 1;; ++visited) {
        const ScriptEvent& e = events[static_cast<std::size_t>(at)];
        if (e.NextID == NoEventID) {
            if (visited != ids.size()) return "the chain of events leaves some out";
            return {};
        }
        if (visited >= ids.size()) return "the chain of events runs in a circle";
        const std::int32_t next = slotOf(e.NextID);
        if (next < 0) return "an event links to no event";
        if (events[static_cast<std::size_t>(next)].PrevID != e.ID) return "the links of two events disagree";
        at = next;
    }
}

// The limits apply to the text as stored, whose byte count can differ from that of the UTF-8 text
// in memory.
std::size_t StoredLength(const std::string& utf8) { return text::ToStoredText(utf8).size(); }

}  // namespace

ScriptFileRead ReadScriptFile(const std::string& bytes) {
    ScriptFileRead r;
    io::BinaryReader in(bytes);
    // The size is tested first, so a file under 4 bytes also counts as a wrong version, not as a
    // damaged script.
    if (in.Size() < 4 || in.ReadInt32() != kScriptFileVersion) {
        r.outcome = ScriptFileRead::Outcome::WrongVersion;
        r.reason = "not version 1";
        return r;
    }
    r.header.VideoPath = in.ReadText16();
    r.header.RelativePath = in.ReadInt32();
    r.NextEventID = in.ReadInt32();
    const std::int32_t upper = in.ReadInt32();
    if (!in.Ok()) return Refuse(std::move(r), "the file ends inside its header");
    if (upper < 0) return Refuse(std::move(r), "a negative slot count");
    // Widened before adding: an index of 2147483647 plus 1 would overflow 32 bits.
    const std::int64_t records = static_cast<std::int64_t>(upper) + 1;
    // Each record takes at least 64 bytes, so this bounds the resize below by the file's real
    // size. With 200 bytes left, 200 / 64 allows 3 slots and a count of 4 is refused.
    if (records > in.Remaining() / kEventRecordBytes)
        return Refuse(std::move(r), "the file is too short for " + std::to_string(records) + " slots");
    r.Events.resize(static_cast<std::size_t>(records));
    for (ScriptEvent& e : r.Events) io::ReadFields(in, e);
    // The size test above counted empty texts only; longer ones can still run past the end.
    if (!in.Ok()) return Refuse(std::move(r), "the file ends inside an event");
    std::optional<std::int32_t> highestID;
    if (std::string why = CheckChain(r.Events, highestID); !why.empty()) return Refuse(std::move(r), why);
    // Keeps new IDs unique: with a highest ID of 10, a stored 10 becomes 11. CheckChain caps IDs
    // at kLargestEventID, so the addition cannot overflow and gives InsertAtEnd at most.
    if (highestID && r.NextEventID <= *highestID) r.NextEventID = *highestID + 1;
    r.outcome = ScriptFileRead::Outcome::Ok;
    return r;
}

std::optional<std::string> WriteScriptFile(const ScriptModel& script, const ScriptHeader& header,
                                           std::string* reason) {
    const auto fail = [&](std::string why) -> std::optional<std::string> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    // The file stores the last slot's index, which would be -1 here, and ReadScriptFile refuses a
    // negative one.
    if (script.Events.empty()) return fail("the script has no slot");
    if (script.Events.size() > static_cast<std::size_t>(2147483647)) return fail("the script has too many slots");
    if (StoredLength(header.VideoPath) > io::kLargestText16) return fail("the video path is too long");
    // 18 is the four 4-byte header numbers plus the path's 2-byte count. The sum uses in-memory
    // text lengths and serves only to reserve room.
    std::int64_t size = 18 + static_cast<std::int64_t>(header.VideoPath.size());
    for (std::size_t i = 0; i < script.Events.size(); ++i) {
        const ScriptEvent& e = script.Events[i];
        if (StoredLength(e.Text) > io::kLargestText16 || StoredLength(e.BookmarkName) > io::kLargestText16)
            return fail("the text of slot " + std::to_string(i) + " is longer than 65535 bytes");
        size += kEventRecordBytes + static_cast<std::int64_t>(e.Text.size() + e.BookmarkName.size());
    }
    io::BinaryWriter w;
    w.Reserve(size);
    w.WriteInt32(kScriptFileVersion);
    w.WriteText16(header.VideoPath);
    w.WriteInt32(header.RelativePath);
    w.WriteInt32(script.NextEventID);
    w.WriteInt32(static_cast<std::int32_t>(script.Events.size() - 1));
    for (const ScriptEvent& e : script.Events) io::WriteFields(w, e);
    return w.Take();
}

std::string VideoPathForScript(const std::string& scriptPath, const std::string& storedPath) {
    // A colon anywhere, not just after a drive letter, makes the path count as whole.
    if (storedPath.empty() || storedPath.front() == '/' || storedPath.find(':') != std::string::npos)
        return storedPath;
    // A script named without a folder lies in the current one.
    const std::string folder = Get_PathDir(scriptPath);
    // Get_PathDir giving back its whole input is taken to mean that there is no folder. No
    // separator is added, so the folder has to end in one.
    return (folder == scriptPath ? std::string() : folder) + storedPath;
}

std::string DamagedScriptMessage(const std::string& path, const std::string& reason) {
    return "The script " + path + " cannot be opened: " + reason;
}

bool LoadVideoDemo(const std::string& path, ScriptModel& script, ScriptLoadEditor* editor) {
    // A script that is there but cannot be taken is told once, with the reason;
    // the caller goes on with the script it had.
    const auto refused = [&path](const std::string& why) {
        ConsoleLog("Lumetra: the script " + path + " was refused: " + why);
        ui::MsgBox(DamagedScriptMessage(path, why), ui::Buttons::OK, ui::Icon::Error, kLumetraTitle);
        return false;
    };
    std::string bytes;
    if (!fs::ReadWholeFile(path, bytes)) return refused("it cannot be read");
    ScriptFileRead read = ReadScriptFile(bytes);
    // Releases the raw file before the editor goes on to load a video.
    bytes = std::string();
    if (read.outcome == ScriptFileRead::Outcome::WrongVersion) {
        ui::MsgBox("Invalid file version", ui::Buttons::OK, ui::Icon::Error, kLumetraTitle);
        return false;
    }
    if (!read.Ok()) return refused(read.reason);
    // The script is filled before the editor is called, because ScriptReplaced rebuilds its list
    // from it. Without an editor only the script changes.
    script.Events = std::move(read.Events);
    script.NextEventID = read.NextEventID;
    if (editor) {
        editor->ScriptReplaced();
        editor->SetRelativePath(read.header.RelativePath != 0);
        if (!read.header.VideoPath.empty()) editor->LoadVideo(VideoPathForScript(path, read.header.VideoPath));
    }
    return true;
}

bool SaveVideoDemo(const std::string& target, const ScriptModel& script, bool relativePath,
                   const std::string& videoPath) {
    ScriptHeader header;
    header.RelativePath = relativePath ? 1 : 0;
    // Only the file name survives here, and loading joins it to the script's folder, so the video
    // is found again only if it lies beside the script.
    header.VideoPath = relativePath ? Get_PathFileName(videoPath) : videoPath;
    std::string why;
    const std::optional<std::string> bytes = WriteScriptFile(script, header, &why);
    // `why` is filled by whichever step failed; the replacement is not tried without bytes. The
    // reason goes to the console only, while the box stays general.
    if (!bytes || !fs::ReplaceFileAtomically(target, *bytes, &why, fs::TargetName::AsGiven)) {
        ConsoleLog("Lumetra: cannot save " + target + ": " + why);
        ui::MsgBox("Error saving file", ui::Buttons::OK, ui::Icon::Error, kLumetraTitle);
        return false;
    }
    return true;
}

}  // namespace mvr::lumetra
