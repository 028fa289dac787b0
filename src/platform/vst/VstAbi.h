#pragma once
// The binary interface between a VST 2 plug-in and its host, as far as this
// program uses it: the effect record a plug-in hands out, the calls it takes
// through its dispatcher, the calls it makes to its host, and the event and
// timing records that travel between the two. Written from what our host and our
// own test plug-ins need; the layout (field order, sizes, the numbers of the
// calls and flags) is what compiled plug-ins expect on 64-bit Linux.
//
// A plug-in is a shared library with one entry point, `VSTPluginMain` (older
// ones: `main`), which takes the host's callback and returns the plug-in's
// effect record, or nullptr when it refuses to run.

#include <cstddef>
#include <cstdint>

namespace mvr::vst {

struct AEffect;

// The host's callback: the plug-in asks its host something (opcode, index,
// value, ptr, opt) and gets a pointer-sized answer.
using HostCallback = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                       void* ptr, float opt);
// The plug-in's own calls, reached through its effect record.
using DispatcherProc = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                         std::intptr_t value, void* ptr, float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, std::int32_t frames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, std::int32_t frames);
using SetParameterProc = void (*)(AEffect* effect, std::int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, std::int32_t index);
using PluginEntryProc = AEffect* (*)(HostCallback host);

// 'VstP': the first field of every effect record.
inline constexpr std::int32_t kEffectMagic = 0x56737450;

// The effect record. The plug-in owns it; it lives from the entry point's return
// until the plug-in answers effClose.
struct AEffect {
    std::int32_t magic;                 // kEffectMagic
    DispatcherProc dispatcher;
    ProcessProc process;                // accumulating processing; unused by hosts today
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;                 // EffectFlags
    std::intptr_t hostReserved1;        // the host's own: our host keeps its instance here
    std::intptr_t hostReserved2;
    std::int32_t initialDelay;          // latency in frames
    std::int32_t realQualities;         // unused
    std::int32_t offQualities;          // unused
    float ioRatio;                      // unused
    void* object;                       // the plug-in's own
    void* user;                         // the plug-in's own
    std::int32_t uniqueID;
    std::int32_t version;
    ProcessProc processReplacing;       // writes the outputs, replacing what they held
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};
static_assert(sizeof(void*) == 8, "the layouts below are those of 64-bit plug-ins");
static_assert(offsetof(AEffect, numPrograms) == 40 && offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, initialDelay) == 80 && offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112 && offsetof(AEffect, processReplacing) == 120);
static_assert(sizeof(AEffect) == 192);

// AEffect::flags.
enum EffectFlags : std::int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// What the host asks of a plug-in through its dispatcher. Where a call passes a
// text, ptr points at the host's buffer of the length named.
enum EffectOpcode : std::int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,            // value: program number
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,        // ptr: 24 chars
    effGetParamLabel = 6,         // index: parameter; ptr: 8 chars (the unit)
    effGetParamDisplay = 7,       // ptr: 8 chars (the value as text)
    effGetParamName = 8,          // ptr: 8 chars (many plug-ins write up to 32)
    effSetSampleRate = 10,        // opt: the rate
    effSetBlockSize = 11,         // value: the largest frame count of a process call
    effMainsChanged = 12,         // value: 0 off (suspend), 1 on (resume)
    effEditGetRect = 13,          // ptr: receives the address of an ERect
    effEditOpen = 14,             // ptr: the parent window (an X11 window id on Linux)
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,             // index: 0 bank, 1 program; ptr: receives the chunk's address; returns its size
    effSetChunk = 24,             // index as above; value: size; ptr: the chunk
    effProcessEvents = 25,        // ptr: a VstEvents record
    effCanBeAutomated = 26,
    effGetProgramNameIndexed = 29,  // index: program; ptr: 24 chars; 1 when known
    effGetPlugCategory = 35,
    effGetEffectName = 45,        // ptr: 32 chars
    effGetVendorString = 47,      // ptr: 64 chars
    effGetProductString = 48,     // ptr: 64 chars
    effGetVendorVersion = 49,
    effCanDo = 51,                // ptr: the capability's name
    effGetVstVersion = 58,
    effStartProcess = 71,
    effStopProcess = 72,
};

// What a plug-in asks of its host through the callback.
enum HostOpcode : std::int32_t {
    audioMasterAutomate = 0,         // index: parameter, opt: its new value
    audioMasterVersion = 1,          // the host's interface version
    audioMasterCurrentId = 2,        // the unique ID of the plug-in being loaded
    audioMasterIdle = 3,
    audioMasterGetTime = 7,          // returns the address of a VstTimeInfo
    audioMasterProcessEvents = 8,    // events the plug-in sends out
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,      // index: width, value: height of the editor
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,  // ptr: 64 chars
    audioMasterGetProductString = 33, // ptr: 64 chars
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,            // ptr: the capability's name; 1 yes, -1 no, 0 unknown
    audioMasterGetLanguage = 38,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// The interface version our host announces (2.4).
inline constexpr std::int32_t kHostInterfaceVersion = 2400;

// Lengths of the text buffers of the calls above, terminator included.
inline constexpr std::size_t kParamTextChars = 8;
inline constexpr std::size_t kProgramNameChars = 24;
inline constexpr std::size_t kEffectNameChars = 32;
inline constexpr std::size_t kVendorTextChars = 64;

// An event handed to a plug-in; the record that follows the common head depends
// on `type`.
inline constexpr std::int32_t kVstMidiType = 1;

struct VstEvent {
    std::int32_t type;
    std::int32_t byteSize;      // of the record after these two fields
    std::int32_t deltaFrames;   // frames from the start of the next processed block
    std::int32_t flags;
    char data[16];
};

struct VstMidiEvent {
    std::int32_t type;          // kVstMidiType
    std::int32_t byteSize;      // 32
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t noteLength;
    std::int32_t noteOffset;
    char midiData[4];           // status, data 1, data 2, 0
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
static_assert(sizeof(VstMidiEvent) == 32 && offsetof(VstMidiEvent, midiData) == 24);
static_assert(sizeof(VstEvent) == sizeof(VstMidiEvent));

// A list of events for effProcessEvents: `numEvents` pointers follow; the record
// is declared with room for two and allocated as long as needed.
struct VstEvents {
    std::int32_t numEvents;
    std::intptr_t reserved;     // 0
    VstEvent* events[2];
};
static_assert(offsetof(VstEvents, events) == 16);

// The editor's rectangle (effEditGetRect).
struct ERect {
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

// The timing answer of audioMasterGetTime.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    std::int32_t timeSigNumerator;
    std::int32_t timeSigDenominator;
    std::int32_t smpteOffset;
    std::int32_t smpteFrameRate;
    std::int32_t samplesToNextClock;
    std::int32_t flags;         // TimeInfoFlags
};
static_assert(sizeof(VstTimeInfo) == 88);

enum TimeInfoFlags : std::int32_t {
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstTimeSigValid = 1 << 13,
};

}  // namespace mvr::vst
