// An effect (a plain pass-through) whose parameters are set by the environment
// variable MVR_PARAMS_MODE, read when the plug-in starts: a list of settings
// separated by commas,
//   count=N    N parameters (3 when not given), named "Param 1", "Param 2", ...
//              with the unit "dB" and the value shown with 4 decimals;
//   grow=M     program 1 ("Grown") makes it report M parameters, program 0
//              ("Start") N again: a plug-in whose parameter count changes;
//   first=V    parameter 0 starts at the value V (0 otherwise);
//   names=edge the first three names are texts at the edges of the 16 characters
//              a host reads: "ABCDEFGHIJKLMNOP" (16 characters, no terminator),
//              "Cut" followed by NULs and then more text, and "  Pad  " with blanks.
// Two programs, two inputs, two outputs, no editor.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestPlugin.h"

namespace mvr::testplugin {
namespace {

struct Settings {
    int count = 3;
    int grown = -1;
    float first = 0.0f;
    bool edgeNames = false;
};

Settings ReadSettings() {
    Settings s;
    const char* env = std::getenv("MVR_PARAMS_MODE");
    std::string text = env != nullptr ? env : "";
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        const std::size_t eq = item.find('=');
        if (eq != std::string::npos) {
            const std::string key = item.substr(0, eq);
            const std::string value = item.substr(eq + 1);
            if (key == "count") s.count = std::max(0, std::atoi(value.c_str()));
            if (key == "grow") s.grown = std::max(0, std::atoi(value.c_str()));
            if (key == "first") s.first = static_cast<float>(std::atof(value.c_str()));
            if (key == "names") s.edgeNames = value == "edge";
        }
        at = end + 1;
    }
    return s;
}

class Params final : public TestPlugin {
public:
    void Configure() {
        settings = ReadSettings();
        effect.numInputs = 2;
        effect.numOutputs = 2;
        effect.numParams = settings.count;
        effect.numPrograms = 2;
        effect.uniqueID = 0x4D565041;  // 'MVPA'
        values.assign(static_cast<std::size_t>(std::max(settings.count, settings.grown) + 1), 0.0f);
        if (settings.count > 0) values[0] = settings.first;
    }

    bool Valid(std::int32_t index) const { return index >= 0 && index < effect.numParams; }

    void Name(std::int32_t index, void* ptr) {
        char* to = static_cast<char*>(ptr);
        if (settings.edgeNames && index == 0) {
            std::memcpy(to, "ABCDEFGHIJKLMNOP", 16);
            to[16] = '\0';
            return;
        }
        if (settings.edgeNames && index == 1) {
            std::memcpy(to, "Cut\0\0\0more", 10);
            to[10] = '\0';
            return;
        }
        if (settings.edgeNames && index == 2) {
            CopyText(ptr, "  Pad  ", 17);
            return;
        }
        const std::string name = "Param " + std::to_string(index + 1);
        CopyText(ptr, name.c_str(), 17);
    }

    std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float) override {
        switch (opcode) {
            case effGetEffectName:
                CopyText(ptr, "Test Params", kEffectNameChars);
                return 1;
            case effSetProgram:
                if (value < 0 || value > 1) return 0;
                program = static_cast<int>(value);
                if (settings.grown >= 0) effect.numParams = program == 1 ? settings.grown : settings.count;
                return 1;
            case effGetProgram:
                return program;
            case effGetProgramName:
                CopyText(ptr, program == 1 ? "Grown" : "Start", kProgramNameChars);
                return 1;
            case effGetProgramNameIndexed:
                if (index < 0 || index > 1) return 0;
                CopyText(ptr, index == 1 ? "Grown" : "Start", kProgramNameChars);
                return 1;
            case effGetParamName:
                if (!Valid(index)) return 0;
                Name(index, ptr);
                return 1;
            case effGetParamLabel:
                if (!Valid(index)) return 0;
                CopyText(ptr, "dB", 17);
                return 1;
            case effGetParamDisplay: {
                if (!Valid(index)) return 0;
                char text[32];
                std::snprintf(text, sizeof text, "%.4f", values[static_cast<std::size_t>(index)]);
                CopyText(ptr, text, 17);
                return 1;
            }
            default:
                return 0;
        }
    }

    void SetParameter(std::int32_t index, float value) override {
        if (Valid(index)) values[static_cast<std::size_t>(index)] = value;
        ++setCalls;
    }
    float GetParameter(std::int32_t index) override { return Valid(index) ? values[static_cast<std::size_t>(index)] : 0.0f; }

    void Process(float** inputs, float** outputs, std::int32_t frames) override {
        for (std::int32_t f = 0; f < frames; ++f) {
            outputs[0][f] = inputs[0][f];
            outputs[1][f] = inputs[1][f];
        }
    }

    Settings settings;
    std::vector<float> values;
    int program = 0;
    int setCalls = 0;
};

}  // namespace
}  // namespace mvr::testplugin

using namespace mvr::testplugin;

MVRTEST_EXPORT AEffect* VSTPluginMain(HostCallback host) { return MakeEffect<Params>(host); }

// How many times a parameter was set (refused indexes included).
MVRTEST_EXPORT int mvrtest_ParamsSetCalls(AEffect* e) { return static_cast<Params*>(Of(e))->setCalls; }
