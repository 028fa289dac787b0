// A sine instrument: one voice that follows the last note-on (key -> frequency,
// velocity -> level) and stops at its note-off (or a note-on with velocity 0,
// or controller 120). In the two-output build the voice follows the pan
// (controller 10) of its note's MIDI channel, as a synthesizer's voices do: 64
// leaves both sides whole, 0 silences the right and 127 the left. Each message
// takes effect at its own frame of the next processing call (its deltaFrames),
// as a real instrument's do. It declares two
// inputs and adds them to its output, so a host that hands it no input buffers
// makes it fault. It records every MIDI message it takes and the frame count of
// every processing call.
//
// Built three times: with 2 outputs (left and right), 1 output, and 4 outputs
// (output i carries the voice plus i / 8, so tests tell the outputs apart).

#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include "TestPlugin.h"

#ifndef MVR_SINE_OUTPUTS
#define MVR_SINE_OUTPUTS 2
#endif

namespace mvr::testplugin {
namespace {

class Sine final : public TestPlugin {
public:
    void Configure() {
        effect.numInputs = 2;
        effect.numOutputs = MVR_SINE_OUTPUTS;
        effect.numParams = 0;
        effect.numPrograms = 0;
        effect.flags |= effFlagsIsSynth;
        effect.uniqueID = 0x4D565300 + MVR_SINE_OUTPUTS;  // 'MVS' and the output count
        effect.version = 1;
    }

    std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt) override {
        switch (opcode) {
            case effSetSampleRate:
                rate = opt;
                return 1;
            case effSetBlockSize:
                blockSize = static_cast<std::int32_t>(value);
                return 1;
            case effMainsChanged:
                mainsChanges.push_back(static_cast<int>(value));
                return 1;
            case effGetEffectName:
                CopyText(ptr, "Test Sine", kEffectNameChars);
                return 1;
            case effGetVendorString:
                CopyText(ptr, "Melvora Tests", kVendorTextChars);
                return 1;
            case effGetProductString:
                CopyText(ptr, "Sine", kVendorTextChars);
                return 1;
            case effGetVstVersion:
                return 2400;
            case effProcessEvents:
                TakeEvents(static_cast<VstEvents*>(ptr));
                return 1;
            default:
                return 0;
        }
    }

    void Process(float** inputs, float** outputs, std::int32_t frames) override {
        {
            std::lock_guard lock(recordLock);
            processFrames.push_back(frames);
        }
        std::size_t next = 0;  // the next message of the block to take effect
        for (std::int32_t f = 0; f < frames; ++f) {
            for (; next < block.size() && block[next].delta <= f; ++next) Apply(block[next]);
            float v = 0.0f;
            if (fixedOutput == fixedOutput) {
                v = fixedOutput;
            } else if (level > 0.0f) {
                v = level * static_cast<float>(std::sin(phase));
                phase += 2.0 * M_PI * frequency / rate;
                if (phase > 2.0 * M_PI) phase -= 2.0 * M_PI;
            }
            const float in = inputs[0][f] + inputs[1][f];
            for (int o = 0; o < MVR_SINE_OUTPUTS; ++o)
                outputs[o][f] = MVR_SINE_OUTPUTS == 4   ? v + in + static_cast<float>(o) / 8.0f
                                : MVR_SINE_OUTPUTS == 2 ? v * SideGain(o) + in
                                                        : v + in;
        }
        // Messages placed beyond the block take effect at its end.
        for (; next < block.size(); ++next) Apply(block[next]);
        block.clear();
    }

    struct Message {
        std::int32_t delta = 0;
        unsigned char status = 0, key = 0, velocity = 0;
    };

    // The voice's share on output `side` (0 left, 1 right) at its channel's pan.
    float SideGain(int side) const {
        const int pan = pans[static_cast<std::size_t>(voiceChannel)];
        if (side == 0) return pan <= 64 ? 1.0f : static_cast<float>(127 - pan) / 63.0f;
        return pan >= 64 ? 1.0f : static_cast<float>(pan) / 64.0f;
    }

    void Apply(const Message& m) {
        if ((m.status & 0xF0) == 0x90 && m.velocity > 0) {
            note = m.key;
            voiceChannel = m.status & 0x0F;
            frequency = 440.0 * std::pow(2.0, (m.key - 69) / 12.0);
            level = m.velocity / 127.0f * 0.5f;
        } else if (((m.status & 0xF0) == 0x90 || (m.status & 0xF0) == 0x80) && m.key == note) {
            level = 0.0f;
        } else if ((m.status & 0xF0) == 0xB0 && m.key == 120) {
            level = 0.0f;
        } else if ((m.status & 0xF0) == 0xB0 && m.key == 10) {
            pans[m.status & 0x0F] = m.velocity;
        }
    }

    void TakeEvents(const VstEvents* events) {
        std::lock_guard lock(recordLock);
        ++eventCalls;
        for (std::int32_t i = 0; i < events->numEvents; ++i) {
            const VstEvent* e = events->events[i];
            if (e->type != kVstMidiType) continue;
            const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
            const auto status = static_cast<unsigned char>(m->midiData[0]);
            const auto key = static_cast<unsigned char>(m->midiData[1]);
            const auto velocity = static_cast<unsigned char>(m->midiData[2]);
            midi.push_back(status);
            midi.push_back(key);
            midi.push_back(velocity);
            deltaFrames.push_back(m->deltaFrames);
            block.push_back({m->deltaFrames, status, key, velocity});
        }
    }

    double rate = 44100.0;
    std::int32_t blockSize = 0;
    double phase = 0.0;
    double frequency = 440.0;
    float level = 0.0f;
    int note = -1;
    int voiceChannel = 0;
    std::array<int, 16> pans = [] {
        std::array<int, 16> centre;
        centre.fill(64);
        return centre;
    }();
    float fixedOutput = NAN;  // a number: every sample is that number
    std::vector<Message> block;  // the messages for the next processing call, in order

    std::mutex recordLock;
    std::vector<unsigned char> midi;
    std::vector<std::int32_t> deltaFrames;
    std::vector<std::int32_t> processFrames;
    std::vector<int> mainsChanges;
    int eventCalls = 0;
};

Sine* SineOf(AEffect* e) { return static_cast<Sine*>(Of(e)); }

}  // namespace
}  // namespace mvr::testplugin

using namespace mvr::testplugin;

MVRTEST_EXPORT AEffect* VSTPluginMain(HostCallback host) { return MakeEffect<Sine>(host); }

// The MIDI bytes taken so far, 3 per message; returns the number of messages.
MVRTEST_EXPORT int mvrtest_MidiBytes(AEffect* e, unsigned char* out, int maxBytes) {
    Sine* s = SineOf(e);
    std::lock_guard lock(s->recordLock);
    const int n = static_cast<int>(s->midi.size());
    for (int i = 0; i < n && i < maxBytes; ++i) out[i] = s->midi[static_cast<std::size_t>(i)];
    return n / 3;
}

// The deltaFrames of every message taken.
MVRTEST_EXPORT int mvrtest_DeltaFrames(AEffect* e, int* out, int max) {
    Sine* s = SineOf(e);
    std::lock_guard lock(s->recordLock);
    const int n = static_cast<int>(s->deltaFrames.size());
    for (int i = 0; i < n && i < max; ++i) out[i] = s->deltaFrames[static_cast<std::size_t>(i)];
    return n;
}

// How many times the plug-in was handed events.
MVRTEST_EXPORT int mvrtest_EventCalls(AEffect* e) {
    Sine* s = SineOf(e);
    std::lock_guard lock(s->recordLock);
    return s->eventCalls;
}

// The frame counts of the processing calls so far; returns their number.
MVRTEST_EXPORT int mvrtest_ProcessCalls(AEffect* e, int* out, int max) {
    Sine* s = SineOf(e);
    std::lock_guard lock(s->recordLock);
    const int n = static_cast<int>(s->processFrames.size());
    for (int i = 0; i < n && i < max; ++i) out[i] = s->processFrames[static_cast<std::size_t>(i)];
    return n;
}

// The values of the effMainsChanged calls, and the last block size announced.
MVRTEST_EXPORT int mvrtest_MainsChanges(AEffect* e, int* out, int max) {
    Sine* s = SineOf(e);
    const int n = static_cast<int>(s->mainsChanges.size());
    for (int i = 0; i < n && i < max; ++i) out[i] = s->mainsChanges[static_cast<std::size_t>(i)];
    return n;
}

MVRTEST_EXPORT int mvrtest_BlockSize(AEffect* e) { return SineOf(e)->blockSize; }

// Every sample of every output becomes `value` (plus i / 8 on output i of the
// 4-output build); NaN returns to the voice.
MVRTEST_EXPORT void mvrtest_SetFixedOutput(AEffect* e, float value) { SineOf(e)->fixedOutput = value; }

// Forgets what was recorded.
MVRTEST_EXPORT void mvrtest_Reset(AEffect* e) {
    Sine* s = SineOf(e);
    std::lock_guard lock(s->recordLock);
    s->midi.clear();
    s->deltaFrames.clear();
    s->processFrames.clear();
    s->mainsChanges.clear();
    s->eventCalls = 0;
}
