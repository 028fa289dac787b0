/*
 * Keeps tempo changes in reusable slots and converts between song beats and milliseconds through
 * them. Edits and loads write slots_ and then call UpdateListed, which rebuilds listed_, the
 * sorted copy that the indexed getter and the converters walk. Loads read into a local vector,
 * pass it through Repair and only then replace the map, so a failed read changes nothing. The last
 * three functions run the same conversions on the global TempoMap and SongBPM.
 */
#include "model/TempoChangeClass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

#include "model/ModelGlobals.h"
#include "platform/files/AtomicFile.h"
#include "platform/numeric/Rounding.h"

namespace mvr {
namespace {

constexpr std::int32_t kFirstID = std::numeric_limits<std::int32_t>::min();
constexpr double kListedLimit = 99000000.0;
constexpr std::size_t kInitialSlots = 11;
constexpr std::size_t kGrowBy = 10;

// Saturates instead of wrapping: 40000 becomes 32767.
std::int16_t ToInteger(std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

// A slot as stored, under the ID given.
void WriteSlot(io::BinaryWriter& w, TempoChangeRecord t, std::int32_t id) {
    t.ID = id;
    io::WriteFields(w, t);
}

// Reads the highest slot index and the slots; false when the bytes cannot hold them.
bool ReadSlots(io::BinaryReader& r, std::int64_t trailingBytes, std::vector<TempoChangeRecord>& slots) {
    const std::int32_t highest = r.ReadInt32();
    if (!r.Ok() || highest < -1) return false;
    // The stored value is an index, so 10 means 11 slots and -1 means none. The sum is made in 64
    // bits because the highest index plus 1 would overflow 32. The size is checked before the
    // resize, so a damaged count cannot ask for a huge allocation.
    const std::int64_t count = static_cast<std::int64_t>(highest) + 1;
    if (!r.CanRead(count * kTempoChangeRecordBytes + trailingBytes)) return false;
    slots.resize(static_cast<std::size_t>(count));
    for (auto& s : slots) io::ReadFields(r, s);
    return r.Ok();
}

}  // namespace

TempoChangeClass TempoMap;

TempoChangeClass::TempoChangeClass() { Clear(); }

void TempoChangeClass::Clear() {
    slots_.assign(kInitialSlots, TempoChangeRecord{});
    nextID_ = kFirstID;
    UpdateListed();
}

std::int32_t TempoChangeClass::TakeNextID() {
    // The largest value is not handed out here: the counter stops on it, and every later call
    // takes the search below.
    if (nextID_ < std::numeric_limits<std::int32_t>::max()) return nextID_++;
    // The counter is spent: hand out the lowest ID no used slot has.
    std::vector<std::int32_t> ids;
    for (const auto& s : slots_)
        if (s.Used != 0) ids.push_back(s.ID);
    std::sort(ids.begin(), ids.end());
    // Walks the sorted IDs until a gap shows: with first, first+1 and first+3 in use, the result
    // is first+2.
    std::int64_t candidate = kFirstID;
    for (std::int32_t id : ids) {
        if (id == candidate) ++candidate;
        else if (id > candidate) break;
    }
    return static_cast<std::int32_t>(candidate);
}

void TempoChangeClass::AddTempoChange(double BeatN, std::int32_t TempoBPM) {
    if (ValidTempoBeatN(BeatN) == 0.0) return;
    std::size_t slot = slots_.size();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].Used == 0) {
            slot = i;
            break;
        }
    }
    // All slots are in use, so slot equals the old size and becomes the first of the ten new ones.
    if (slot == slots_.size()) slots_.resize(slots_.size() + kGrowBy);
    TempoChangeRecord& t = slots_[slot];
    // The slot is still marked free here, so the ID left in it does not count as taken in
    // TakeNextID.
    t.ID = TakeNextID();
    t.BeatN = BeatN;
    t.TempoBPM = ToInteger(TempoBPM);
    t.Used = -1;
    UpdateListed();
}

const TempoChangeRecord* TempoChangeClass::FindUsed(std::int32_t ID) const {
    for (const auto& s : slots_)
        if (s.Used != 0 && s.ID == ID) return &s;
    return nullptr;
}

TempoChangeRecord* TempoChangeClass::FindUsed(std::int32_t ID) {
    return const_cast<TempoChangeRecord*>(std::as_const(*this).FindUsed(ID));
}

void TempoChangeClass::DeleteTempoChange(std::int32_t ID) {
    TempoChangeRecord* s = FindUsed(ID);
    if (!s) return;
    // Only the mark is cleared; beat, tempo and ID stay in the slot, and saves write them until it
    // is reused.
    s->Used = 0;
    UpdateListed();
}

void TempoChangeClass::SetTempoChange(std::int32_t ID, double BeatN, std::int32_t TempoBPM) {
    TempoChangeRecord* s = FindUsed(ID);
    if (!s) return;
    if (BeatN != -1.0) s->BeatN = BeatN;
    if (TempoBPM != -1) s->TempoBPM = ToInteger(TempoBPM);
    UpdateListed();
}

void TempoChangeClass::GetTempoChange_byID(std::int32_t ID, double& BeatN, std::int32_t& TempoBPM) const {
    const TempoChangeRecord* s = FindUsed(ID);
    if (!s) return;
    BeatN = s->BeatN;
    TempoBPM = s->TempoBPM;
}

void TempoChangeClass::UpdateListed() {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const auto& s = slots_[i];
        // A pick must lie above the previous one (which starts at -1) and below the limit.
        if (s.Used != 0 && s.BeatN > -1.0 && s.BeatN < kListedLimit) order.push_back(i);
    }
    // Stability matters: changes at one beat stay in slot order, which the duplicate rule below
    // relies on.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return slots_[a].BeatN < slots_[b].BeatN; });
    std::vector<TempoChangeRecord> listed;
    for (std::size_t i : order) {
        // Of several changes at one beat only the first (lowest slot) is ever picked.
        if (!listed.empty() && listed.back().BeatN == slots_[i].BeatN) continue;
        listed.push_back(slots_[i]);
    }
    listed_ = std::move(listed);
}

bool TempoChangeClass::GetTempoChange(std::int32_t I, std::int32_t& ID, double& BeatN,
                                      std::int32_t& TempoBPM) const {
    if (I < 0 || static_cast<std::size_t>(I) >= listed_.size()) return false;
    ID = listed_[static_cast<std::size_t>(I)].ID;
    BeatN = listed_[static_cast<std::size_t>(I)].BeatN;
    TempoBPM = listed_[static_cast<std::size_t>(I)].TempoBPM;
    return true;
}

double TempoChangeClass::ValidTempoBeatN(double BeatN) const {
    for (const auto& s : slots_)
        if (s.Used != 0 && s.BeatN == BeatN) return 0.0;
    return -1.0;
}

// Used slots are numbered afresh in the file, while the map in memory keeps its IDs. With slots 0
// and 2 used they are written as first and first+1, and the next ID as first+2.
bool TempoChangeClass::Save_to_File_V1(io::BinaryWriter& FileN, std::int64_t FilePos) const {
    if (FilePos < 1) return false;
    FileN.Seek(FilePos);
    FileN.WriteInt32(static_cast<std::int32_t>(slots_.size()) - 1);
    std::int32_t id = kFirstID;
    for (const auto& s : slots_) {
        if (s.Used != 0) WriteSlot(FileN, s, id++);
        else WriteSlot(FileN, s, s.ID);
    }
    FileN.WriteInt32(id);
    return true;
}

void TempoChangeClass::Repair(std::vector<TempoChangeRecord>& slots, std::int32_t& nextID, bool keepNextID) {
    // A used slot needs a finite beat at 0 or later and a tempo above 0: the clock
    // divides by the tempo.
    for (auto& s : slots) {
        if (s.Used == 0) continue;
        s.Used = -1;
        if (!std::isfinite(s.BeatN) || s.BeatN < 0.0 || s.TempoBPM <= 0) s.Used = 0;
    }
    std::unordered_set<std::int32_t> seen;
    bool unique = true;
    std::int64_t highest = std::numeric_limits<std::int64_t>::min();
    for (const auto& s : slots) {
        if (s.Used == 0) continue;
        if (!seen.insert(s.ID).second) unique = false;
        highest = std::max<std::int64_t>(highest, s.ID);
    }
    // An ID at the top of the range also forces new numbers, since the counter could not be set
    // one above it.
    if (!unique || highest >= std::numeric_limits<std::int32_t>::max()) {
        // With keepNextID, numbering goes on from the current counter, to stay clear of IDs handed
        // out earlier. It restarts at the first ID when too little of the range is left.
        std::int32_t id = keepNextID ? nextID : kFirstID;
        if (keepNextID && static_cast<std::int64_t>(id) + static_cast<std::int64_t>(seen.size()) >
                              std::numeric_limits<std::int32_t>::max())
            id = kFirstID;
        for (auto& s : slots)
            if (s.Used != 0) s.ID = id++;
        nextID = id;
        return;
    }
    // The counter must lie above every used ID: with a highest ID of 7 and a counter of 5, it
    // becomes 8.
    if (!seen.empty() && nextID <= highest) nextID = static_cast<std::int32_t>(highest + 1);
}

bool TempoChangeClass::Load_From_File_V1(io::BinaryReader& FileN, std::int64_t FilePos) {
    if (!FileN.Seek(FilePos)) return false;
    std::vector<TempoChangeRecord> slots;
    // The 4 trailing bytes are the next ID that follows the slots.
    if (!ReadSlots(FileN, 4, slots)) return false;
    std::int32_t nextID = FileN.ReadInt32();
    if (!FileN.Ok()) return false;
    Repair(slots, nextID, false);
    slots_ = std::move(slots);
    nextID_ = nextID;
    UpdateListed();
    return true;
}

void TempoChangeClass::UNDO_SaveTo(io::BinaryWriter& w) const {
    w.WriteInt32(static_cast<std::int32_t>(slots_.size()) - 1);
    for (const auto& s : slots_) WriteSlot(w, s, s.ID);
}

bool TempoChangeClass::UNDO_LoadFrom(io::BinaryReader& r) {
    std::vector<TempoChangeRecord> slots;
    if (!ReadSlots(r, 0, slots)) return false;
    // The undo form holds no next ID, so the map's present counter goes through Repair and is
    // raised only where the restored IDs need it.
    std::int32_t nextID = nextID_;
    Repair(slots, nextID, true);
    slots_ = std::move(slots);
    nextID_ = nextID;
    UpdateListed();
    return true;
}

bool TempoChangeClass::UNDO_SaveToFile(const std::string& FileName) const {
    io::BinaryWriter w;
    UNDO_SaveTo(w);
    return fs::WriteWorkFile(FileName, w.Data());
}

bool TempoChangeClass::UNDO_LoadFromFile(const std::string& FileName) {
    io::BinaryReader r;
    if (!r.LoadFile(FileName)) return false;
    return UNDO_LoadFrom(r);
}

double BeatsToSongMs(const TempoChangeClass& map, std::int32_t songBpm, double TimePos) {
    double bpm = songBpm;
    double segBeat = 0.0;
    double segMS = 0.0;
    for (const auto& c : map.ListedChanges()) {
        // A change exactly at TimePos does not stop the loop; it starts a segment in which no time
        // has passed yet.
        if (c.BeatN > TimePos) break;
        if (c.TempoBPM <= 0) continue;  // no length per beat: passed over, as the song clock does
        // Adds the length of the segment that ends here, at the tempo before the change. With 120
        // BPM and a change to 60 at beat 4, segMS becomes 4 * 60000 / 120 = 2000, and beat 6 then
        // gives 2000 + 2 * 1000 = 4000.
        segMS = RoundHalfEven((c.BeatN - segBeat) * 60000.0 / bpm + segMS);
        bpm = c.TempoBPM;
        segBeat = c.BeatN;
    }
    return (TimePos - segBeat) * 60000.0 / bpm + segMS;
}

std::int32_t BeatsToMilliseconds(const TempoChangeClass& map, std::int32_t songBpm, double TimePos) {
    return ClampToLong(RoundHalfEven(BeatsToSongMs(map, songBpm, TimePos)));
}

double MillisecondsToBeats(const TempoChangeClass& map, std::int32_t songBpm, std::int32_t TimeMS) {
    double bpm = songBpm;
    double segBeat = 0.0;
    double segMS = 0.0;
    for (const auto& c : map.ListedChanges()) {
        if (c.TempoBPM <= 0) continue;
        const double at = (c.BeatN - segBeat) * 60000.0 / bpm + segMS;
        if (at > TimeMS) break;
        // Rounded as in BeatsToSongMs, so that both directions use the same segment starts. In the
        // example there, 4000 ms gives (4000 - 2000) / 1000 + 4 = beat 6.
        segMS = RoundHalfEven(at);
        bpm = c.TempoBPM;
        segBeat = c.BeatN;
    }
    return (TimeMS - segMS) / (60000.0 / bpm) + segBeat;
}

std::int32_t TimePos_To_TimeMS(double TimePos) { return BeatsToMilliseconds(TempoMap, SongBPM, TimePos); }

double TimeMS_To_TimePos(std::int32_t TimeMS) { return MillisecondsToBeats(TempoMap, SongBPM, TimeMS); }

double TimePos_To_SongMs(double TimePos) { return BeatsToSongMs(TempoMap, SongBPM, TimePos); }

}  // namespace mvr
