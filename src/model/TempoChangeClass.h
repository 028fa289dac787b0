#pragma once
// The song's tempo changes. From its beat on, a change replaces the project tempo
// SongBPM (which is not kept here). Slots are not kept in beat order and free
// slots are reused; readers that need beat order use GetTempoChange or
// ListedChanges, which list the same changes in the same order.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"

namespace mvr {

struct TempoChangeRecord {
    std::int16_t Used = 0;  // -1 the slot holds a tempo change, 0 free
    double BeatN = 0.0;     // beats
    std::int16_t TempoBPM = 0;
    std::int32_t ID = 0;
};

inline constexpr int kTempoChangeRecordBytes = 16;

template <class IO>
constexpr void Fields(IO& f, TempoChangeRecord& t) {
    f(io::Bool16{t.Used});
    f(t.BeatN);
    f(t.TempoBPM);
    f(t.ID);
}
static_assert(io::RecordBytes<TempoChangeRecord>() == kTempoChangeRecordBytes);

class TempoChangeClass {
public:
    TempoChangeClass();

    // Adds a change unless a used slot has exactly this beat.
    void AddTempoChange(double BeatN, std::int32_t TempoBPM);
    void DeleteTempoChange(std::int32_t ID);
    // BeatN -1 keeps the beat, TempoBPM -1 keeps the tempo.
    void SetTempoChange(std::int32_t ID, double BeatN, std::int32_t TempoBPM);
    // The out values stay unchanged when no used slot has the ID.
    void GetTempoChange_byID(std::int32_t ID, double& BeatN, std::int32_t& TempoBPM) const;
    // The I-th change (0-based) in ascending beat order; False, the out values
    // unchanged, when there are not more than I changes.
    bool GetTempoChange(std::int32_t I, std::int32_t& ID, double& BeatN, std::int32_t& TempoBPM) const;
    // 0 when a used slot has exactly this beat, -1 when none has.
    double ValidTempoBeatN(double BeatN) const;

    // The stored form of the project file, its first Long at the 1-based
    // position FilePos. Load returns False, and leaves the map as it was, when
    // the bytes are short or their highest slot index is impossible.
    bool Save_to_File_V1(io::BinaryWriter& FileN, std::int64_t FilePos) const;
    bool Load_From_File_V1(io::BinaryReader& FileN, std::int64_t FilePos);
    // The undo form, in a file of its own. Load keeps the next ID and returns
    // False, leaving the map as it was, for a missing or damaged file.
    bool UNDO_SaveToFile(const std::string& FileName) const;
    bool UNDO_LoadFromFile(const std::string& FileName);
    void UNDO_SaveTo(io::BinaryWriter& w) const;
    bool UNDO_LoadFrom(io::BinaryReader& r);

    // Read access for the song clock and the views.
    const std::vector<TempoChangeRecord>& Slots() const { return slots_; }
    std::int32_t NextID() const { return nextID_; }
    // Every change GetTempoChange lists, in its order (ascending beat; of
    // several at one beat only the lowest slot; none at 99000000 beats or later).
    // Kept up to date by every change to the map, so reading never writes.
    const std::vector<TempoChangeRecord>& ListedChanges() const { return listed_; }

    // An empty map of 11 slots with its first ID, as created with a project.
    void Clear();

private:
    std::int32_t TakeNextID();
    // The used slot with this ID; nullptr when none has it.
    TempoChangeRecord* FindUsed(std::int32_t ID);
    const TempoChangeRecord* FindUsed(std::int32_t ID) const;
    void UpdateListed();
    // Mends slots read from a file: unusable changes are freed and IDs made unique.
    static void Repair(std::vector<TempoChangeRecord>& slots, std::int32_t& nextID, bool keepNextID);

    std::vector<TempoChangeRecord> slots_;
    std::vector<TempoChangeRecord> listed_;
    std::int32_t nextID_ = -2147483647 - 1;
};

// The project's tempo map.
extern TempoChangeClass TempoMap;

// Song beats to whole milliseconds and back, through a tempo at beat 0 and a
// map (60000 / BPM milliseconds per beat in each tempo segment; segment starts
// made whole, halves to even, as they accumulate).
std::int32_t BeatsToMilliseconds(const TempoChangeClass& map, std::int32_t songBpm, double TimePos);
// The same before the last rounding: the song milliseconds, fraction kept.
double BeatsToSongMs(const TempoChangeClass& map, std::int32_t songBpm, double TimePos);
double MillisecondsToBeats(const TempoChangeClass& map, std::int32_t songBpm, std::int32_t TimeMS);
// The same through SongBPM and TempoMap.
std::int32_t TimePos_To_TimeMS(double TimePos);
double TimeMS_To_TimePos(std::int32_t TimeMS);
double TimePos_To_SongMs(double TimePos);

}  // namespace mvr
