// The project payload reader of a channel's event list, version 2.

#include "ModelFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mvr;
    io::BinaryReader r(std::string(reinterpret_cast<const char*>(data), size));
    ChannelClass cc;
    const LoadResult result = cc.LoadData_From_File_V2(r, 1);
    fuzz::Require(cc.CheckList());
    if (!result.ok) fuzz::Require(cc.GetTotalEvents() == -1);
    fuzz::WalkChannel(cc);
    fuzz::RoundTripV2(cc);
    fuzz::EditChannel(cc);
    return 0;
}
