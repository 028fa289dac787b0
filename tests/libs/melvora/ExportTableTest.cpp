// The shared library exports its table under the plain names, and nothing else
// of its own.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::set<std::string> kTable = {
    "VST_InitForDecode", "VST_FreeHandleData", "BASS_VST2_ProcessEvent", "BASS_VST2_ProcessEventRaw",
    "VST_getChunk", "VST_setChunk", "VST_effFlagsProgramChunks", "VST_TestMidiEvent", "VST_FreeDLL",
    "VST_GetStreamProcAddress", "VST_GetData", "VST_TestData", "get_GetLevelDSP_memaddress", "GetLevelListI",
    "GetRMSLevel", "get_GainDSP_memaddress", "get_RemoveVocalsDSP_memaddress", "get_WMAEncoderFillDSP_memaddress",
    "VST_CreateWindow", "VST_CloseWindowsThread",
    // Linux's own: the binding of the host calls, the fault report for the main
    // thread, a program switch or restart run while the render is held, and
    // events queued for their frame.
    "BindHostCalls", "VST_TakeFault", "VST_RunHeld", "BASS_VST2_ProcessEventAt", "VST_RenderedFrames",
};

TEST(ExportTable, EveryExportUnderItsPlainNameAndNoOtherFunction) {
    const std::string command = std::string("nm -D --defined-only '") + MELVORA_LIBRARY + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> functions;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream in(line);
        std::string address, type, name;
        in >> address >> type >> name;
        if (type == "T") functions.insert(name);
    }
    ASSERT_EQ(::pclose(pipe), 0) << command;
    EXPECT_EQ(functions, kTable);
}

}  // namespace
