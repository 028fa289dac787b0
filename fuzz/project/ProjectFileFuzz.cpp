// The project file reader: header, directory and every section the loader reads.

#include "ProjectFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mvr::fuzz::SetUpProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mvr;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Most inputs are projects: the tag is given, the rest comes from the fuzzer.
    if (bytes.size() >= 6 && bytes.compare(0, 4, "MVR2") != 0 && (bytes[0] & 1)) bytes.replace(0, 6, "MVR201");
    const fuzz::OpenProject before = fuzz::TheOpenProject();
    const bool loaded = LoadProject_From_Bytes(bytes, "fuzz.mvr", false, false);
    fuzz::CheckProject();
    // A refused file leaves the open project as it was.
    if (loaded) fuzz::RoundTrip();
    else fuzz::Require(fuzz::TheOpenProject() == before);
    return 0;
}
