/*
 * Edits, plays, stores and reloads one automation curve kept as a linked list inside a vector.
 * Adding or moving a point asks FindInsertPlace for its two neighbours and relinks them. Deleting
 * fills the hole with the point in the last used slot, so the used slots stay packed; a point's
 * slot can therefore change, while its ID stays. Playback follows the links and interpolates
 * between two neighbours. The loaders read slots from a stream and hand them to Adopt, which keeps
 * them when CheckShape agrees and otherwise rebuilds the curve through Add_Point.
 */
#include "model/PanVol_Class.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "model/ModelGlobals.h"
#include "platform/numeric/Rounding.h"
#include "model/Convert_V1.h"

namespace mvr {
namespace {

// The two lowest 32-bit values belong to the fixed points, so one comparison with kLastPointID is
// enough to tell a movable point.
constexpr std::int32_t kFirstPointID = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kLastPointID = kFirstPointID + 1;
// Compared with == throughout. Add_Point and Set_Point_TimePos never store a time below 0, so a
// point they place cannot be mistaken for the end marker.
constexpr double kEndMarker = -1.0;
constexpr std::size_t kInitialSlots = 21;
constexpr std::int32_t kGrowBy = 100;
constexpr int kPanVolPointV1Bytes = 20;  // the time as whole milliseconds

// Takes 64 bits so that a caller can add two 32-bit numbers and clamp the sum without overflow.
std::int16_t ClampValue127(std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, 0, 127)); }

// A point of the first generation: its time in whole milliseconds.
struct PanVolPointV1 {
    std::int16_t Used = 0;
    std::int32_t ID = 0;
    std::int16_t Value = 0;
    std::int32_t PrevI = 0;
    std::int32_t NextI = 0;
    std::int32_t TimeMS = 0;
};

template <class IO>
constexpr void Fields(IO& f, PanVolPointV1& p) {
    f(io::Bool16{p.Used});
    f(p.ID);
    f(p.Value);
    f(p.PrevI);
    f(p.NextI);
    f(p.TimeMS);
}
// The fields take 2 + 4 + 2 + 4 + 4 + 4 = 20 bytes. LoadData_From_File_V1 multiplies by this size
// to check the payload before it allocates slots.
static_assert(io::RecordBytes<PanVolPointV1>() == kPanVolPointV1Bytes);

// A point as stored, under the ID given.
void WritePoint(io::BinaryWriter& w, PanVolPoint p, std::int32_t id) {
    // p is a copy, so the point in memory keeps its own ID when a save renumbers it.
    p.ID = id;
    io::WriteFields(w, p);
}

// A new point's time: the curve has nothing before its first point at 0.
double PlaceableTime(double t) { return (std::isnan(t) || t < 0.0) ? 0.0 : t; }

}  // namespace

// SongEndTime is read at each call, so the last point follows a change of song length without
// being rewritten.
double ResolveEndTime(double Time) { return Time == kEndMarker ? SongEndTime : Time; }

PanVol_Class::PanVol_Class() { Reset(); }

// An empty curve is the two fixed points linked to each other, both at value 64. TotalPoints is
// also the highest used slot, and nextFreeIndex_ must stay one above it.
void PanVol_Class::Reset() {
    points_.assign(kInitialSlots, PanVolPoint{});
    points_[0] = PanVolPoint{-1, kFirstPointID, 64, -1, 1, 0.0};
    points_[1] = PanVolPoint{-1, kLastPointID, 64, 0, -1, kEndMarker};
    TotalPoints = 1;
    nextFreeIndex_ = 2;
    nextID_ = kFirstPointID + 2;
}

std::int32_t PanVol_Class::Get_FirstPoint_ID() { return kFirstPointID; }
std::int32_t PanVol_Class::Get_LastPoint_ID() { return kLastPointID; }
bool PanVol_Class::PointIs_Moveable(std::int32_t ID) { return ID > kLastPointID; }

std::int32_t PanVol_Class::NewPointID() {
    if (nextID_ < std::numeric_limits<std::int32_t>::max()) return nextID_++;
    // The counter is spent: the lowest ID above the fixed ones that no point has.
    std::vector<std::int32_t> ids;
    // Add_Point has already raised TotalPoints, so the new slot's leftover ID is collected too. At
    // worst this passes over one free ID.
    for (std::int32_t i = 0; i <= TotalPoints; ++i) ids.push_back(points_[static_cast<std::size_t>(i)].ID);
    std::sort(ids.begin(), ids.end());
    std::int64_t candidate = kLastPointID + 1;
    // Finds the first gap in the sorted IDs. With m as the lowest 32-bit value and points at m,
    // m+1, m+2, m+3 and m+5, candidate starts at m+2, rises to m+4 and stops at m+5. A repeated ID
    // is already below candidate the second time and changes nothing.
    for (std::int32_t id : ids) {
        if (id == candidate) ++candidate;
        else if (id > candidate) break;
    }
    return static_cast<std::int32_t>(candidate);
}

// Stops at the first point later than t, so a new point goes behind those with the same time:
// among times 0, 4, 4 and 8, a t of 4 lands between the second 4 and 8. If no point is later, the
// place is just before the fixed last point.
void PanVol_Class::FindInsertPlace(double t, std::int32_t& prev, std::int32_t& next) const {
    const std::int32_t size = static_cast<std::int32_t>(points_.size());
    std::int32_t cur = 0;
    // The step limit ends the walk even if the links form a ring.
    for (std::int32_t steps = 0; steps <= size; ++steps) {
        const PanVolPoint& p = points_[static_cast<std::size_t>(cur)];
        if (p.TimePos == kEndMarker || p.Used == 0) break;
        // The first point is never given as next, because it has no previous slot to link from.
        if (p.TimePos > t && cur != 0) {
            next = cur;
            prev = p.PrevI;
            return;
        }
        const std::int32_t n = p.NextI;
        if (n < 0 || n >= size) break;
        cur = n;
    }
    next = 1;
    prev = points_[1].PrevI;
}

// Returns the slot, not the ID. A later Delete_Point may move the point to another slot, so keep
// the ID for lasting reference.
std::int32_t PanVol_Class::Add_Point(double TimePos, std::int32_t Value) {
    const double t = PlaceableTime(TimePos);
    ++TotalPoints;
    std::int32_t prev = 0, next = 1;
    FindInsertPlace(t, prev, next);
    const std::int32_t n = nextFreeIndex_;
    // From the initial 21 slots, n = 21 grows the vector to 21 + 100 + 1 = 122. This comes before
    // the reference p is taken, because resize can move the elements.
    if (static_cast<std::size_t>(n) >= points_.size()) points_.resize(static_cast<std::size_t>(n + kGrowBy + 1));
    PanVolPoint& p = points_[static_cast<std::size_t>(n)];
    p.Used = -1;
    p.PrevI = prev;
    p.NextI = next;
    p.TimePos = t;
    p.Value = ClampValue127(Value);
    p.ID = NewPointID();
    points_[static_cast<std::size_t>(prev)].NextI = n;
    points_[static_cast<std::size_t>(next)].PrevI = n;
    ++nextFreeIndex_;
    return n;
}

std::int32_t PanVol_Class::GetPoint_I(std::int32_t ID) const {
    for (std::int32_t i = 0; i <= TotalPoints; ++i) {
        const PanVolPoint& p = points_[static_cast<std::size_t>(i)];
        if (p.Used != 0 && p.ID == ID) return i;
    }
    return 0;
}

void PanVol_Class::Set_Point_Val(std::int32_t ID, std::int32_t NewValue, std::int32_t ValDif) {
    const std::int32_t slot = GetPoint_I(ID);
    PanVolPoint& p = points_[static_cast<std::size_t>(slot)];
    // GetPoint_I answers 0 both for the first point and for an unknown ID. Comparing the ID keeps
    // an unknown one from changing the first point.
    if (p.Used == 0 || p.ID != ID) return;  // no point has this ID
    std::int64_t v = NewValue;
    // A value of 100 with a ValDif of 50 gives 150 and is stored as 127.
    if (ValDif != Const_NoValue) v = static_cast<std::int64_t>(p.Value) + ValDif;
    p.Value = ClampValue127(v);
}

// An index outside the vector leaves the three outputs as the caller set them. A free slot inside
// it hands out whatever it holds, and the last point reports its time as -1.0, not as the resolved
// song end.
void PanVol_Class::Get_Point_Data(std::int32_t Index, std::int32_t& ID, std::int32_t& Value, double& TimePos) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= points_.size()) return;
    const PanVolPoint& p = points_[static_cast<std::size_t>(Index)];
    ID = p.ID;
    Value = p.Value;
    TimePos = p.TimePos;
}

std::int32_t PanVol_Class::Get_Point_NextI(std::int32_t Index) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= points_.size()) return -1;
    return points_[static_cast<std::size_t>(Index)].NextI;
}

std::int32_t PanVol_Class::Get_Point_PrevI(std::int32_t Index) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= points_.size()) return -1;
    return points_[static_cast<std::size_t>(Index)].PrevI;
}

std::int32_t PanVol_Class::Test_GetID_From_I(std::int32_t Index) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= points_.size()) return 0;
    const PanVolPoint& p = points_[static_cast<std::size_t>(Index)];
    return p.Used != 0 ? p.ID : 0;
}

// The point keeps its slot, ID and value; only its time and links change. A relative move that
// ends below 0 is placed at 0: beat 3 with a difference of -5 gives -2, then 0.
void PanVol_Class::Set_Point_TimePos(std::int32_t ID, double NewTimePos, double TimePosDif) {
    if (!PointIs_Moveable(ID)) return;
    const std::int32_t slot = GetPoint_I(ID);
    PanVolPoint& p = points_[static_cast<std::size_t>(slot)];
    if (slot < 2 || p.ID != ID) return;  // no point has this ID
    double t = NewTimePos;
    if (TimePosDif != Const_NoValueD) t = p.TimePos + TimePosDif;
    t = PlaceableTime(t);
    // The point is unlinked before the search, so FindInsertPlace cannot return it as its own
    // neighbour.
    points_[static_cast<std::size_t>(p.PrevI)].NextI = p.NextI;
    points_[static_cast<std::size_t>(p.NextI)].PrevI = p.PrevI;
    p.Used = 0;
    std::int32_t prev = 0, next = 1;
    FindInsertPlace(t, prev, next);
    p.PrevI = prev;
    p.NextI = next;
    points_[static_cast<std::size_t>(prev)].NextI = slot;
    points_[static_cast<std::size_t>(next)].PrevI = slot;
    p.Used = -1;
    p.TimePos = t;
}

// Index -1 means look the point up by ID; any other Index is used as the slot and ID is ignored.
// An unknown ID gives slot 0, which the check below refuses together with the fixed points.
void PanVol_Class::Delete_Point(std::int32_t ID, std::int32_t Index) {
    if (Index == -1) Index = GetPoint_I(ID);
    if (Index < 2 || Index > TotalPoints) return;
    if (points_[static_cast<std::size_t>(Index)].Used == 0) return;
    --TotalPoints;
    {
        // Unlinking comes before the last slot is copied down. If the last slot's point was a
        // neighbour of the deleted one, its links are then already right when it moves.
        const PanVolPoint& p = points_[static_cast<std::size_t>(Index)];
        points_[static_cast<std::size_t>(p.PrevI)].NextI = p.NextI;
        points_[static_cast<std::size_t>(p.NextI)].PrevI = p.PrevI;
    }
    const std::int32_t last = nextFreeIndex_ - 1;
    // Keeps the used slots packed. With slots 0 to 5 in use, deleting slot 3 copies slot 5 into
    // it, turns the links that named 5 into 3, and leaves 5 as the next free slot.
    points_[static_cast<std::size_t>(Index)] = points_[static_cast<std::size_t>(last)];
    points_[static_cast<std::size_t>(last)].Used = 0;
    if (last != Index) {
        int fixes = 0;
        // A movable point is named by two links, its predecessor's NextI and its successor's
        // PrevI, so the search can end after two corrections.
        for (std::int32_t i = 0; i <= TotalPoints && fixes < 2; ++i) {
            PanVolPoint& q = points_[static_cast<std::size_t>(i)];
            if (q.Used == 0) continue;
            if (q.NextI == last) {
                q.NextI = Index;
                ++fixes;
            } else if (q.PrevI == last) {
                q.PrevI = Index;
                ++fixes;
            }
        }
    }
    --nextFreeIndex_;
}

// Removes the movable points at or after the new length; a point exactly on it goes too.
void PanVol_Class::SongLength_Changed(double NewSongLength) {
    std::int32_t slot = 2;  // the fixed points never go
    while (slot <= TotalPoints) {
        const PanVolPoint& p = points_[static_cast<std::size_t>(slot)];
        if (p.Used != 0 && p.TimePos >= NewSongLength) {
            const std::int32_t before = TotalPoints;
            Delete_Point(0, slot);
            // The slot is repeated only if a point really went. Without this test a refused
            // deletion would keep the loop on the same slot for ever.
            if (TotalPoints != before) continue;  // another point moved into this slot: look again
        }
        ++slot;
    }
}

// The walk ends with cur at the first point later than TimePos, or at the last point, and prev at
// the one before it. For a TimePos below 0 both stay on the first point, whose value is returned.
std::int32_t PanVol_Class::Play_GetValue_At_TimePos(double TimePos) const {
    const std::int32_t size = static_cast<std::int32_t>(points_.size());
    std::int32_t prev = 0;
    std::int32_t cur = 0;
    for (std::int32_t steps = 0; steps <= size; ++steps) {
        const PanVolPoint& p = points_[static_cast<std::size_t>(cur)];
        // The marker needs its own test: as a number, -1.0 is earlier than every playing position
        // and would not stop the walk.
        if (p.TimePos == kEndMarker || p.TimePos > TimePos) break;
        const std::int32_t n = p.NextI;
        if (n < 0 || n >= size) break;
        prev = cur;
        cur = n;
    }
    const PanVolPoint& s = points_[static_cast<std::size_t>(cur)];
    const PanVolPoint& p = points_[static_cast<std::size_t>(prev)];
    const double tS = ResolveEndTime(s.TimePos);
    const double tP = ResolveEndTime(p.TimePos);
    // Two points at one resolved time give no slope: the earlier point's value holds.
    if (tS == tP || std::isnan(TimePos)) return p.Value;
    const std::int16_t diff = static_cast<std::int16_t>(s.Value - p.Value);
    const float slope = static_cast<float>(diff / (tS - tP));
    // Between value 20 at beat 4 and value 100 at beat 8 the slope is 80 / 4 = 20, so beat 5 gives
    // 1 * 20 + 20 = 40.
    const double result = RoundHalfEven((TimePos - tP) * static_cast<double>(slope) + p.Value);
    if (std::isnan(result)) return p.Value;
    // Beyond the song end the last line is extended, so the result can leave 0..127. It is limited
    // while still a double, because converting one too large for an int32 is undefined.
    if (result > 127.0) return 127;
    if (result < 0.0) return 0;
    return static_cast<std::int32_t>(result);
}

void PanVol_Class::Project_ChangeSpeed(float Factor) {
    for (auto& p : points_)
        if (p.Used != 0 && p.TimePos != kEndMarker) p.TimePos = static_cast<double>(Factor) * p.TimePos;
    if (Services().SendUpdateSongLength) Services().SendUpdateSongLength();
}

// A bar is four beats and StartBar counts from 0. Inserting 3 bars at bar 2 moves a point at beat
// 8 to beat 20 and leaves one at 7.5 alone.
void PanVol_Class::MC_MoveBarEvents(std::int32_t StartBar, std::int32_t NewBars) {
    const double from = 4.0 * StartBar;
    const double shift = 4.0 * NewBars;
    for (std::size_t i = 2; i < points_.size(); ++i) {
        PanVolPoint& p = points_[i];
        if (p.Used != 0 && p.TimePos >= from) p.TimePos += shift;
    }
}

// The removed range includes its start but not its end. With StartBar 1 and TotalBars 2 it runs
// from beat 4 up to 12: a point at 4 is deleted, one at 12 moves to 4.
void PanVol_Class::MC_DeleteBarEvents(std::int32_t StartBar, std::int32_t TotalBars) {
    const double b = 4.0 * StartBar;
    const double e = b + 4.0 * TotalBars;
    const double shift = 4.0 * TotalBars;
    const std::size_t upper = points_.size();
    std::size_t slot = 2;
    while (slot < upper) {
        PanVolPoint& p = points_[slot];
        if (p.Used != 0 && p.TimePos >= b && p.TimePos < e) {
            const std::int32_t before = TotalPoints;
            Delete_Point(0, static_cast<std::int32_t>(slot));
            // The moved point comes from a higher slot, so it has not been shifted yet and must be
            // checked here. If the deleted point was itself in the last used slot, this slot is
            // now free and the walk goes on.
            if (TotalPoints != before && points_[slot].Used != 0) continue;  // the point moved in here is looked at too
        } else if (p.Used != 0 && p.TimePos >= e) {
            p.TimePos -= shift;
        }
        ++slot;
    }
}

bool PanVol_Class::SaveData_To_File_V2(io::BinaryWriter& FileN, std::int64_t FilePos) const {
    if (FilePos < 1) return false;
    FileN.Seek(FilePos);
    FileN.WriteInt32(TotalPoints);
    // IDs are renumbered by slot on saving, and this is the next free one. With TotalPoints 3 the
    // slots get the lowest ID plus 0 to 3, and the stored next ID is the lowest plus 4. IDs held
    // from before a save do not survive a reload.
    FileN.WriteInt32(kFirstPointID + TotalPoints + 1);
    for (std::int32_t k = 0; k <= TotalPoints; ++k)
        WritePoint(FileN, points_[static_cast<std::size_t>(k)], kFirstPointID + k);
    return true;
}

// Unlike the project form, this writes the free slots too and keeps each ID, so that IDs held
// elsewhere still match after an undo.
void PanVol_Class::UNDO_SaveData_To_File(io::BinaryWriter& FileN) const {
    FileN.WriteInt32(static_cast<std::int32_t>(points_.size()) - 1);
    for (const auto& p : points_) WritePoint(FileN, p, p.ID);
    FileN.WriteInt32(nextFreeIndex_);
    FileN.WriteInt32(nextID_);
    FileN.WriteInt32(TotalPoints);
}

bool PanVol_Class::CheckShape() const {
    // Held in 64 bits so that total + 1 cannot overflow for the largest stored count.
    const std::int64_t total = TotalPoints;
    if (total < 1 || static_cast<std::int64_t>(points_.size()) < total + 1) return false;
    if (nextFreeIndex_ != total + 1) return false;
    std::unordered_set<std::int32_t> ids;
    std::int64_t highest = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const PanVolPoint& p = points_[i];
        const bool inUse = static_cast<std::int64_t>(i) <= total;
        if (!inUse) {
            if (p.Used != 0) return false;
            continue;
        }
        if (p.Used != -1 || p.Value < 0 || p.Value > 127) return false;
        if (!ids.insert(p.ID).second) return false;
        highest = std::max<std::int64_t>(highest, p.ID);
        if (i >= 2 && (p.ID <= kLastPointID || !std::isfinite(p.TimePos) || p.TimePos < 0.0)) return false;
    }
    // The next ID has to be above those in use, or NewPointID would hand out a duplicate.
    if (nextID_ <= highest) return false;
    const PanVolPoint& first = points_[0];
    const PanVolPoint& last = points_[1];
    if (first.ID != kFirstPointID || first.TimePos != 0.0 || first.PrevI != -1) return false;
    if (last.ID != kLastPointID || last.TimePos != kEndMarker || last.NextI != -1) return false;
    // The walk from the first point reaches the last through every point once, in time order.
    std::vector<bool> seen(static_cast<std::size_t>(total + 1), false);
    std::int32_t cur = 0;
    double time = 0.0;
    // The seen flags make a ring fail instead of looping, and the count on arrival at slot 1 shows
    // whether a used slot was left out of the chain.
    for (std::int64_t visited = 1;; ++visited) {
        seen[static_cast<std::size_t>(cur)] = true;
        if (cur == 1) return visited == total + 1;
        const std::int32_t n = points_[static_cast<std::size_t>(cur)].NextI;
        if (n < 0 || n > total || seen[static_cast<std::size_t>(n)]) return false;
        if (points_[static_cast<std::size_t>(n)].PrevI != cur) return false;
        // The last point is left out of the time comparison because its -1.0 would look earlier
        // than the points before it. Equal times are accepted.
        if (n != 1) {
            if (points_[static_cast<std::size_t>(n)].TimePos < time) return false;
            time = points_[static_cast<std::size_t>(n)].TimePos;
        }
        cur = n;
    }
}

LoadResult PanVol_Class::Adopt(std::vector<PanVolPoint> slots, std::int32_t total, std::int32_t nextID) {
    // Copied rather than moved, because the rebuild below still reads slots.
    points_ = slots;
    TotalPoints = total;
    nextFreeIndex_ = total + 1;
    nextID_ = nextID;
    if (CheckShape()) return {};

    // Rebuild from the points that can be placed: the fixed points' values and
    // every other used point at a time of 0 or later, in time order (slot order
    // among equal times).
    const auto valueOf = [&](std::size_t i, std::int16_t fallback) {
        // A missing or unused fixed point falls back to 64, and a stored value of 200 becomes 127.
        return (i < slots.size() && slots[i].Used != 0) ? ClampValue127(slots[i].Value) : fallback;
    };
    const std::int16_t firstValue = valueOf(0, 64);
    const std::int16_t lastValue = valueOf(1, 64);
    std::vector<PanVolPoint> rest;
    // Slots above total count as free even if marked used. The lower limit of 1 keeps the addition
    // valid for a bad total.
    const std::size_t limit = std::min<std::size_t>(slots.size(), static_cast<std::size_t>(std::max(total, 1)) + 1);
    for (std::size_t i = 2; i < limit; ++i) {
        const PanVolPoint& p = slots[i];
        if (p.Used != 0 && std::isfinite(p.TimePos) && p.TimePos >= 0.0) rest.push_back(p);
    }
    std::stable_sort(rest.begin(), rest.end(),
                     [](const PanVolPoint& a, const PanVolPoint& b) { return a.TimePos < b.TimePos; });
    Reset();
    points_[0].Value = firstValue;
    points_[1].Value = lastValue;
    // Add_Point puts equal times behind each other, so the sorted order is kept. The points get
    // new IDs and links; the stored ones are dropped.
    for (const auto& p : rest) Add_Point(p.TimePos, p.Value);
    LoadResult result;
    result.repaired = 1;
    return result;
}

LoadResult PanVol_Class::LoadData_From_File_V2(io::BinaryReader& FileN, std::int64_t FilePos) {
    // A failed seek gives a total of 0, which the check below rejects.
    const std::int32_t total = FileN.Seek(FilePos) ? FileN.ReadInt32() : 0;
    const std::int32_t nextID = FileN.ReadInt32();
    // The byte count is checked before the vector is allocated, so a damaged total cannot ask for
    // more slots than the stream can fill.
    if (!FileN.Ok() || total < 1 || !FileN.CanRead((static_cast<std::int64_t>(total) + 1) * kPanVolPointBytes)) {
        Reset();
        return {false, 0};
    }
    std::vector<PanVolPoint> slots(static_cast<std::size_t>(total) + 1);
    for (auto& p : slots) p = io::ReadFields<PanVolPoint>(FileN);
    return Adopt(std::move(slots), total, nextID);
}

LoadResult PanVol_Class::LoadData_From_File_V1(io::BinaryReader& FileN, std::int64_t FilePos) {
    const std::int32_t total = FileN.Seek(FilePos) ? FileN.ReadInt32() : 0;
    const std::int32_t nextID = FileN.ReadInt32();
    if (!FileN.Ok() || total < 1 || !FileN.CanRead((static_cast<std::int64_t>(total) + 1) * kPanVolPointV1Bytes)) {
        Reset();
        return {false, 0};
    }
    std::vector<PanVolPoint> slots(std::max(points_.size(), static_cast<std::size_t>(total) + 1));
    for (std::size_t i = 0; i <= static_cast<std::size_t>(total); ++i) {
        const auto old = io::ReadFields<PanVolPointV1>(FileN);
        PanVolPoint& p = slots[i];
        p.Used = old.Used;
        p.ID = old.ID;
        p.Value = old.Value;
        p.PrevI = old.PrevI;
        p.NextI = old.NextI;
        // Only times of 1 ms or more are converted. 0 and the end marker -1 pass through
        // unchanged, so the last point still compares equal to kEndMarker.
        p.TimePos = old.TimeMS >= 1 ? MillisecondsToBeatsAtSongTempo(old.TimeMS) : static_cast<double>(old.TimeMS);
    }
    return Adopt(std::move(slots), total, nextID);
}

LoadResult PanVol_Class::UNDO_LoadData_From_File(io::BinaryReader& FileN) {
    const std::int32_t upper = FileN.ReadInt32();
    // The extra 12 bytes are the three 32-bit counters behind the slots.
    if (!FileN.Ok() || upper < 1 || !FileN.CanRead((static_cast<std::int64_t>(upper) + 1) * kPanVolPointBytes + 12)) {
        Reset();
        return {false, 0};
    }
    std::vector<PanVolPoint> slots(static_cast<std::size_t>(upper) + 1);
    for (auto& p : slots) p = io::ReadFields<PanVolPoint>(FileN);
    const std::int32_t freeIndex = FileN.ReadInt32();
    const std::int32_t nextID = FileN.ReadInt32();
    std::int32_t total = FileN.ReadInt32();
    LoadResult extra;
    if (total < 1 || total > upper || freeIndex != total + 1) {
        // The counts disagree with the slots: take every used slot as the points.
        std::vector<PanVolPoint> used;
        for (const auto& p : slots)
            if (p.Used != 0) used.push_back(p);
        // The used slots are now packed, but their links still carry the old slot numbers. Adopt
        // tests them and rebuilds the curve if they no longer fit.
        total = static_cast<std::int32_t>(used.size()) - 1;
        extra.repaired = 1;
        if (total < 1) {
            Reset();
            return {false, 0};
        }
        slots = std::move(used);
    }
    LoadResult r = Adopt(std::move(slots), total, nextID);
    // Both stages can report a repair, so repaired may come out as 2.
    r.repaired += extra.repaired;
    return r;
}

}  // namespace mvr
