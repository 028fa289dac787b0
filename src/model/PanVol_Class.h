#pragma once
// One automation curve: points of a value 0..127 at a song position in beats,
// read back by linear interpolation. Slot 0 always holds the fixed first point at
// beat 0, slot 1 the fixed last point, whose time -1.0 stands for the song end
// (SongEndTime). Slots 0..TotalPoints are used and linked in time order through
// NextI/PrevI; the others are free.

#include <cstdint>
#include <vector>

#include "model/EventRecords.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"

namespace mvr {

struct PanVolPoint {
    std::int16_t Used = 0;  // -1 the slot holds a point, 0 free
    std::int32_t ID = 0;
    std::int16_t Value = 0;  // 0..127
    std::int32_t PrevI = 0;  // previous slot in time order; -1 for the first point
    std::int32_t NextI = 0;  // next slot in time order; -1 for the last point
    double TimePos = 0.0;  // beats; -1.0 in the last point stands for the song end
};

inline constexpr int kPanVolPointBytes = 24;

template <class IO>
constexpr void Fields(IO& f, PanVolPoint& p) {
    f(io::Bool16{p.Used});
    f(p.ID);
    f(p.Value);
    f(p.PrevI);
    f(p.NextI);
    f(p.TimePos);
}
static_assert(io::RecordBytes<PanVolPoint>() == kPanVolPointBytes);

// SongEndTime for the end marker -1.0, else Time.
double ResolveEndTime(double Time);

class PanVol_Class {
public:
    PanVol_Class();

    std::int32_t TotalPoints = 1;  // number of points minus 1

    static std::int32_t Get_FirstPoint_ID();
    static std::int32_t Get_LastPoint_ID();
    static bool PointIs_Moveable(std::int32_t ID);
    static std::int32_t Get_FirstPoint_I() { return 0; }

    std::int32_t Add_Point(double TimePos, std::int32_t Value);
    // Absolute (ValDif = Const_NoValue) or relative; an ID no point has changes nothing.
    void Set_Point_Val(std::int32_t ID, std::int32_t NewValue, std::int32_t ValDif);
    void Get_Point_Data(std::int32_t Index, std::int32_t& ID, std::int32_t& Value, double& TimePos) const;
    std::int32_t Get_Point_NextI(std::int32_t Index) const;
    std::int32_t Get_Point_PrevI(std::int32_t Index) const;
    std::int32_t Test_GetID_From_I(std::int32_t Index) const;
    // Slot of the used point with this ID; 0 when no point has it.
    std::int32_t GetPoint_I(std::int32_t ID) const;
    // Absolute (TimePosDif = 268435455.0) or relative; fixed points and IDs no
    // point has are not moved.
    void Set_Point_TimePos(std::int32_t ID, double NewTimePos, double TimePosDif);
    void Delete_Point(std::int32_t ID, std::int32_t Index);
    void SongLength_Changed(double NewSongLength);
    std::int32_t Play_GetValue_At_TimePos(double TimePos) const;
    void Project_ChangeSpeed(float Factor);
    void MC_MoveBarEvents(std::int32_t StartBar, std::int32_t NewBars);
    void MC_DeleteBarEvents(std::int32_t StartBar, std::int32_t TotalBars);

    // Stored forms. The loaders check the payload's sizes against the bytes and
    // the curve's shape (fixed first and last points, a walk from the first that
    // reaches the last through every point once, in time order): a curve whose
    // points are usable is rebuilt from them; a payload that cannot be read
    // leaves a new curve and reports failure.
    bool SaveData_To_File_V2(io::BinaryWriter& FileN, std::int64_t FilePos) const;
    LoadResult LoadData_From_File_V2(io::BinaryReader& FileN, std::int64_t FilePos);
    LoadResult LoadData_From_File_V1(io::BinaryReader& FileN, std::int64_t FilePos);
    void UNDO_SaveData_To_File(io::BinaryWriter& FileN) const;
    LoadResult UNDO_LoadData_From_File(io::BinaryReader& FileN);

    // Read access.
    const std::vector<PanVolPoint>& Points() const { return points_; }
    std::int32_t NextFreeIndex() const { return nextFreeIndex_; }
    std::int32_t NextID() const { return nextID_; }
    // Whether the curve's links and slots are as the class keeps them.
    bool CheckShape() const;

private:
    std::int32_t NewPointID();
    void FindInsertPlace(double t, std::int32_t& prev, std::int32_t& next) const;
    void Reset();
    // Rebuilds the curve from a checked set of points; see the loaders.
    LoadResult Adopt(std::vector<PanVolPoint> slots, std::int32_t total, std::int32_t nextID);

    std::vector<PanVolPoint> points_;
    std::int32_t nextFreeIndex_ = 2;
    std::int32_t nextID_ = 0;
};

}  // namespace mvr
