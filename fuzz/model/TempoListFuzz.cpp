// The tempo list readers: the project section and the undo form.

#include "ModelFuzzChecks.h"
#include "model/TempoChangeClass.h"

// Feeds the same bytes to the project reader and then to the undo reader, each into a fresh list.
// Whatever list results is checked for order, used for time conversion, extended, saved and read
// back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mvr;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (int form = 0; form < 2; ++form) {
        TempoChangeClass map;
        // This entry lets a refused read be checked: exactly one change must still be listed.
        map.AddTempoChange(4, 100);
        io::BinaryReader r(bytes);
        const bool ok = form == 0 ? map.Load_From_File_V1(r, 1) : map.UNDO_LoadFrom(r);
        if (!ok) fuzz::Require(map.ListedChanges().size() == 1);
        // Starting below zero admits a first change at beat 0, while the strict comparison rejects
        // two changes on one beat.
        double last = -1;
        for (const auto& c : map.ListedChanges()) {
            fuzz::Require(c.BeatN > last && c.TempoBPM > 0);
            last = c.BeatN;
        }
        const std::int32_t ms = BeatsToMilliseconds(map, 120, 37.5);
        (void)MillisecondsToBeats(map, 120, ms);
        map.AddTempoChange(1000, 90);
        io::BinaryWriter w;
        fuzz::Require(map.Save_to_File_V1(w, 1));
        TempoChangeClass again;
        io::BinaryReader r2(w.Data());
        fuzz::Require(again.Load_From_File_V1(r2, 1));
        fuzz::Require(again.ListedChanges().size() == map.ListedChanges().size());
    }
    return 0;
}
