/*
 * Packs the song key, bars, events and lanes into one byte string, and puts such a string back
 * into MCSong. Saving gathers the bytes from MCSong and hands them to the work file. Loading
 * parses the file's bytes into a temporary Snapshot, and only a string accepted to its last byte
 * reaches the song. Writer, reader and size formula share one layout, so a change to the order or
 * to a record has to be made in all three.
 */
#include "musiccreator/engine/MCUndoSnapshot.h"

#include <vector>

#include "base/TextRoutines.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryFile.h"

namespace mvr::arranger {
namespace {

// The snapshot as read, before it replaces the song.
struct Snapshot {
    std::int32_t KeyNote = 0;
    std::int32_t KeyMode = 0;
    std::vector<BarsData> Bars;
    std::vector<MCData> Events;
    std::vector<MCChannelData> Lanes;
};

template <typename Record>
void WriteArray(io::BinaryWriter& w, const std::vector<Record>& records) {
    // An empty array is stored as -1 and one of 101 records as 100, so the reader adds 1 to get
    // the count back.
    w.WriteInt32(static_cast<std::int32_t>(records.size()) - 1);
    for (const Record& r : records) io::WriteFields(w, r);
}

// Reads a last index and that many records + 1; false when the index is below
// -1 or the records are not all there.
template <typename Record>
bool ReadArray(io::BinaryReader& r, std::int64_t recordBytes, std::vector<Record>& out, std::string& why,
               const char* what) {
    const std::int32_t last = r.ReadInt32();
    if (!r.Ok()) {
        why = std::string("the snapshot ends before its ") + what + " count";
        return false;
    }
    // Widened before the addition, since a stored 2147483647 plus 1 would overflow 32 bits. A
    // stored -1 gives 0 records and passes; -2 gives -1 and is refused. The byte check comes
    // before the resize, so a damaged count cannot cause a huge allocation.
    const std::int64_t count = static_cast<std::int64_t>(last) + 1;
    if (count < 0 || !r.CanRead(count * recordBytes)) {
        why = std::string("the snapshot's ") + what + " count " + std::to_string(last) + " does not fit its length";
        return false;
    }
    out.resize(static_cast<std::size_t>(count));
    for (Record& rec : out) rec = io::ReadFields<Record>(r);
    return r.Ok();
}

bool ReadSnapshot(std::string_view bytes, Snapshot& s, std::string& why) {
    io::BinaryReader r{std::string(bytes)};
    s.KeyNote = r.ReadInt32();
    s.KeyMode = r.ReadInt32();
    if (!r.Ok()) {
        why = "the snapshot ends before its key";
        return false;
    }
    if (!ReadArray(r, kBarsDataBytes, s.Bars, why, "bar")) return false;
    if (!ReadArray(r, kMCDataBytes, s.Events, why, "event")) return false;
    if (!ReadArray(r, kMCChannelDataBytes, s.Lanes, why, "lane")) return false;
    if (!r.AtEnd()) {
        why = "the snapshot has " + std::to_string(r.Remaining()) + " bytes after its lanes";
        return false;
    }
    return true;
}

}  // namespace

std::int64_t MCSnapshotSize(std::int64_t Bars, std::int64_t Events, std::int64_t Lanes) {
    // The five int32 are the two key values and three last indexes. For a new song this makes 20 +
    // 101 * 8 + 101 * 236 + 6 * 55 = 24,994.
    return 4 * 5 + Bars * kBarsDataBytes + Events * kMCDataBytes + Lanes * kMCChannelDataBytes;
}

std::string MCSnapshotBytes() {
    io::BinaryWriter w;
    w.Reserve(MCSnapshotSize(static_cast<std::int64_t>(MCSong.Bars.size()), static_cast<std::int64_t>(MCSong.Events.size()),
                             static_cast<std::int64_t>(MCSong.Channels.size())));
    w.WriteInt32(MCSong.KeyNote);
    w.WriteInt32(MCSong.KeyMode);
    WriteArray(w, MCSong.Bars);
    WriteArray(w, MCSong.Events);
    WriteArray(w, MCSong.Channels);
    return w.Take();
}

bool RestoreMCSnapshot(std::string_view Bytes, std::string* Why) {
    Snapshot s;
    std::string why;
    if (!ReadSnapshot(Bytes, s, why)) {
        if (Why) *Why = why;
        return false;
    }

    // The lanes keep their Auto switches: they are not part of undo.
    auto& lanes = MCSong.Channels;
    std::vector<std::int16_t> autoFlags;
    autoFlags.reserve(lanes.size());
    // Gathered before the copy below overwrites the lanes, Auto included.
    for (const MCChannelData& c : lanes) autoFlags.push_back(c.Auto);
    if (lanes.size() < s.Lanes.size()) lanes.resize(s.Lanes.size());
    std::copy(s.Lanes.begin(), s.Lanes.end(), lanes.begin());
    // With 8 lanes in memory and 6 in the snapshot, lanes 6 and 7 stay in the array but become
    // free.
    for (std::size_t i = s.Lanes.size(); i < lanes.size(); ++i) lanes[i].Used = 0;
    // Runs over the old lane count only, so lanes added by the resize take Auto from the snapshot.
    for (std::size_t i = 0; i < autoFlags.size(); ++i) lanes[i].Auto = autoFlags[i];

    MCSong.KeyNote = s.KeyNote;
    MCSong.KeyMode = s.KeyMode;
    MCSong.Bars = std::move(s.Bars);
    MCSong.Events = std::move(s.Events);
    // Comes after the arrays are in place: the snapshot does not hold the last bar in use, and the
    // fit has to see the restored song.
    FitBarsToSong(true);
    return true;
}

bool UNDO_SaveToFile(const std::string& FileName) {
    std::string error;
    if (fs::WriteWorkFile(FileName, MCSnapshotBytes(), false, &error)) return true;
    ConsoleLog("Music Creator undo: the snapshot " + FileName + " could not be written: " + error);
    return false;
}

bool UNDO_LoadFromFile(const std::string& FileName) {
    std::string bytes;
    if (!fs::ReadWholeFile(FileName, bytes)) {
        ConsoleLog("Music Creator undo: the snapshot " + FileName + " could not be read; the song stays as it was");
        return false;
    }
    std::string why;
    if (RestoreMCSnapshot(bytes, &why)) return true;
    ConsoleLog("Music Creator undo: the snapshot " + FileName + " was not restored (" + why + ")");
    return false;
}

}  // namespace mvr::arranger
