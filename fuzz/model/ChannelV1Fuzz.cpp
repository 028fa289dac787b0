// The project payload reader of a channel's event list, version 1 (times in
// milliseconds at the song tempo, which the first byte chooses here).

#include "ModelFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mvr;
    if (size < 1) return 0;
    SongBPM = static_cast<std::int32_t>(data[0]) - 8;  // 0 and below included
    io::BinaryReader r(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    ChannelClass cc;
    const LoadResult result = cc.LoadData_From_File_V1(r, 1);
    fuzz::Require(cc.CheckList());
    if (!result.ok) fuzz::Require(cc.GetTotalEvents() == -1);
    fuzz::WalkChannel(cc);
    fuzz::RoundTripV2(cc);
    fuzz::EditChannel(cc);
    SongBPM = 80;
    return 0;
}
