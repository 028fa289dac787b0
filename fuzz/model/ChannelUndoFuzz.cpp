// The undo image reader of a channel's event list.

#include "ModelFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mvr;
    io::BinaryReader r(std::string(reinterpret_cast<const char*>(data), size));
    ChannelClass cc;
    const LoadResult result = cc.UNDO_LoadData_From_File(r);
    fuzz::Require(cc.CheckList(false));
    if (!result.ok) fuzz::Require(cc.GetTotalEvents() == -1);
    fuzz::WalkChannel(cc);
    // An image written again reads back to the same image.
    io::BinaryWriter first;
    cc.UNDO_SaveData_To_File(first);
    ChannelClass again;
    io::BinaryReader r2(first.Data());
    const LoadResult second = again.UNDO_LoadData_From_File(r2);
    fuzz::Require(second.ok && second.repaired == 0);
    io::BinaryWriter copy;
    again.UNDO_SaveData_To_File(copy);
    fuzz::Require(copy.Data() == first.Data());
    cc.ReSort_StartTime();
    fuzz::Require(cc.CheckList());
    fuzz::RoundTripV2(cc);
    fuzz::EditChannel(cc);
    return 0;
}
