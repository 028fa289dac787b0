// The automation-curve readers: the project payload (version 2, or version 1
// when CURVE_READER is 1) and the undo image (CURVE_READER 2).

#include "ModelFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mvr;
    io::BinaryReader r(std::string(reinterpret_cast<const char*>(data), size));
    PanVol_Class pv;
    pv.Add_Point(1.0, 10);
#if CURVE_READER == 1
    SongBPM = 120;
    (void)pv.LoadData_From_File_V1(r, 1);
#elif CURVE_READER == 2
    (void)pv.UNDO_LoadData_From_File(r);
    io::BinaryWriter image;
    pv.UNDO_SaveData_To_File(image);
    PanVol_Class again;
    io::BinaryReader r2(image.Data());
    const LoadResult result = again.UNDO_LoadData_From_File(r2);
    fuzz::Require(result.ok && result.repaired == 0);
#else
    (void)pv.LoadData_From_File_V2(r, 1);
#endif
    fuzz::CheckCurve(pv);
    return 0;
}
