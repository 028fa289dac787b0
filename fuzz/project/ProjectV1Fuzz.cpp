// The import of first-generation project files ("Melvora File v:" and a version).

#include "ProjectFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mvr::fuzz::SetUpProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mvr;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.compare(0, 15, "Melvora File v:") != 0) bytes = "Melvora File v:0" + bytes;
    const fuzz::OpenProject before = fuzz::TheOpenProject();
    const bool imported = LoadProject_From_Bytes(bytes, "old.mvr", false, false);
    fuzz::CheckProject();
    // An imported file has no path; a refused one leaves the open project as it was.
    if (!imported) fuzz::Require(fuzz::TheOpenProject() == before);
    if (imported) {
        fuzz::Require(ProjectPath.empty());
        fuzz::Require(CountChannels() <= 15);
        fuzz::RoundTrip();
    }
    return 0;
}
