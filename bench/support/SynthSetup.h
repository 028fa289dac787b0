#pragma once
// Opens the synthesizer output with one SoundFont loaded, as the export
// benchmarks need it; says on stderr what failed.

#include <cstdio>
#include <string>

#include "model/OutputChannels.h"
#include "output/DLSListClass.h"
#include "output/midiapi.h"

namespace mvr::bench {

inline bool OpenSynthWithFont(const std::string& font) {
    OpenOutputDevice(DirectXDeviceID, true);
    if (DirectXOutputActive == 0) {
        std::fprintf(stderr, "the synthesizer did not open\n");
        return false;
    }
    DLSList().Set_CurList({font});
    if (DLSList().Load_SF2_List({font}) <= 0) {
        std::fprintf(stderr, "the SoundFont did not load\n");
        return false;
    }
    return true;
}

}  // namespace mvr::bench
