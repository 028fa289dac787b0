// An effect with three parameters and five programs: Gain (output level, 0.5 is
// unity, shown as a factor "x"), Balance (0.5 centred) and Mix (1 all processed,
// 0 all dry). Each program sets the three parameters. Two inputs, two outputs.

#include <cstdio>

#include "TestPlugin.h"

namespace mvr::testplugin {
namespace {

// A stereo gain and balance effect driven by three values between 0 and 1. Loading a program
// copies its row of the table into those values, parameter calls then read or overwrite them one
// at a time, and processing turns them into factors for each block. Edits never reach the table,
// so choosing a program again discards them.
struct Program {
    const char* name;
    float gain, balance, mix;
};
constexpr Program kPrograms[5] = {
    {"Unity", 0.5f, 0.5f, 1.0f},  {"Half", 0.25f, 0.5f, 1.0f}, {"Boost", 1.0f, 0.5f, 1.0f},
    {"Mute", 0.0f, 0.5f, 1.0f},   {"Left only", 0.5f, 0.0f, 1.0f},
};
constexpr const char* kParamNames[3] = {"Gain", "Balance", "Mix"};
constexpr const char* kParamUnits[3] = {"x", "", "%"};

class Gain final : public TestPlugin {
public:
    void Configure() {
        effect.numInputs = 2;
        effect.numOutputs = 2;
        effect.numParams = 3;
        effect.numPrograms = 5;
        effect.uniqueID = 0x4D564741;  // 'MVGA'
        SetProgram(0);
    }

    // Does no range check of its own: callers must pass 0 to 4, which also keeps `program` a valid
    // index for the name look-up.
    void SetProgram(int p) {
        program = p;
        values[0] = kPrograms[p].gain;
        values[1] = kPrograms[p].balance;
        values[2] = kPrograms[p].mix;
    }

    std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float) override {
        switch (opcode) {
            case effGetEffectName:
                CopyText(ptr, "Test Gain", kEffectNameChars);
                return 1;
            case effSetProgram:
                // A number out of range leaves the program and values as they are, though the call
                // still returns 1.
                if (value >= 0 && value < 5) SetProgram(static_cast<int>(value));
                return 1;
            case effGetProgram:
                return program;
            case effGetProgramName:
                CopyText(ptr, kPrograms[program].name, kProgramNameChars);
                return 1;
            case effGetProgramNameIndexed:
                if (index < 0 || index >= 5) return 0;
                CopyText(ptr, kPrograms[index].name, kProgramNameChars);
                return 1;
            case effGetParamName:
                if (index < 0 || index >= 3) return 0;
                CopyText(ptr, kParamNames[index], kParamTextChars);
                return 1;
            case effGetParamLabel:
                if (index < 0 || index >= 3) return 0;
                CopyText(ptr, kParamUnits[index], kParamTextChars);
                return 1;
            case effGetParamDisplay: {
                if (index < 0 || index >= 3) return 0;
                char text[16];
                // Gain is shown as the factor that processing applies, so 0.25 reads "0.50". The
                // others are shown as whole numbers out of 100, where adding 0.5 before the cast
                // rounds: 0.256 gives 26.
                if (index == 0)
                    std::snprintf(text, sizeof text, "%.2f", values[0] * 2.0f);
                else
                    std::snprintf(text, sizeof text, "%d", static_cast<int>(values[index] * 100.0f + 0.5f));
                CopyText(ptr, text, kParamTextChars);
                return 1;
            }
            default:
                return 0;
        }
    }

    void SetParameter(std::int32_t index, float value) override {
        if (index >= 0 && index < 3) values[index] = value;
    }
    float GetParameter(std::int32_t index) override { return index >= 0 && index < 3 ? values[index] : 0.0f; }

    void Process(float** inputs, float** outputs, std::int32_t frames) override {
        // Read once before the loop, so one setting holds for the whole block.
        const float gain = values[0] * 2.0f;
        // Balance only ever lowers the side it moves away from: 0.75 gives left 0.5 and right 1,
        // and 0 silences the right.
        const float left = values[1] <= 0.5f ? 1.0f : (1.0f - values[1]) * 2.0f;
        const float right = values[1] >= 0.5f ? 1.0f : values[1] * 2.0f;
        const float mix = values[2];
        for (std::int32_t f = 0; f < frames; ++f) {
            const float l = inputs[0][f];
            const float r = inputs[1][f];
            // The dry share skips both gain and balance, so a gain of 0 is silent only at mix 1.
            // With gain 0.25, balance 0.5 and mix 0.5, the output is 0.25 + 0.5 = 0.75 of the
            // input.
            outputs[0][f] = mix * l * gain * left + (1.0f - mix) * l;
            outputs[1][f] = mix * r * gain * right + (1.0f - mix) * r;
        }
    }

    float values[3] = {};
    int program = 0;
};

}  // namespace
}  // namespace mvr::testplugin

using namespace mvr::testplugin;

MVRTEST_EXPORT AEffect* VSTPluginMain(HostCallback host) { return MakeEffect<Gain>(host); }
