#pragma once
// The parameter records of the five output effects, as the effect tables, the
// project file, undo steps and effect preset files hold them byte for byte: fields
// in the order below, each 32 bits little-endian (floats unless marked as
// integers). Also the effects' names and type numbers, and the order in which an
// output's enabled effects get their priorities.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"

namespace mvr {

// Type numbers of the effects in the audio library.
inline constexpr std::int32_t FXType_Chorus = 0;
inline constexpr std::int32_t FXType_Distortion = 2;
inline constexpr std::int32_t FXType_Echo = 3;
inline constexpr std::int32_t FXType_Flanger = 4;
inline constexpr std::int32_t FXType_Reverb = 8;

// The names that effect lists, channel templates and the effect editor use.
inline constexpr std::string_view FXName_Chorus = "GUID_DSFX_STANDARD_CHORUS";
inline constexpr std::string_view FXName_Distortion = "GUID_DSFX_STANDARD_DISTORTION";
inline constexpr std::string_view FXName_Echo = "GUID_DSFX_STANDARD_ECHO";
inline constexpr std::string_view FXName_Flanger = "GUID_DSFX_STANDARD_FLANGER";
inline constexpr std::string_view FXName_Reverb = "GUID_DSFX_WAVES_REVERB";

// The type of a named effect; nullopt for a name that is none of the five.
std::optional<std::int32_t> FXTypeFromName(std::string_view name);
// The name of an effect type; empty for other numbers.
std::string_view FXNameFromType(std::int32_t type);
// The record size of an effect type (16, 28, 28, 20, 20); 0 for other numbers.
std::int32_t FXRecordSize(std::int32_t type);

// The order in which the project section, undo steps and a slot's switches keep
// the five effects.
inline constexpr std::array<std::int32_t, 5> FXStoredOrder = {FXType_Reverb, FXType_Chorus, FXType_Flanger, FXType_Echo,
                                                               FXType_Distortion};

// An output's enabled effects are set in this order, each with its position in
// the list of those enabled as its priority: flanger lowest, reverb highest.
inline constexpr std::array<std::int32_t, 5> FXPriorityOrder = {FXType_Flanger, FXType_Distortion, FXType_Chorus,
                                                                 FXType_Echo, FXType_Reverb};

// Each record starts with its defaults (the values a cleared project gets).
struct FXReverbRecord {  // 16 bytes
    float InGain = 0.0f;
    float ReverbMix = 0.0f;
    float ReverbTime = 1000.0f;
    float HighFreqRTRatio = 0.001f;
};

struct FXChorusRecord {  // 28 bytes; the flanger's record has the same fields
    float WetDryMix = 50.0f;
    float Depth = 10.0f;
    float Feedback = 25.0f;
    float Frequency = 1.1f;
    std::int32_t Waveform = 1;
    float Delay = 16.0f;
    std::int32_t Phase = 3;
};

struct FXFlangerRecord {  // 28 bytes
    float WetDryMix = 50.0f;
    float Depth = 100.0f;
    float Feedback = 0.0f;
    float Frequency = 1.0f;
    std::int32_t Waveform = 1;
    float Delay = 2.0f;
    std::int32_t Phase = 2;
};

struct FXEchoRecord {  // 20 bytes
    float WetDryMix = 50.0f;
    float Feedback = 50.0f;
    float LeftDelay = 500.0f;
    float RightDelay = 500.0f;
    std::int32_t PanDelay = 0;
};

struct FXDistortionRecord {  // 20 bytes
    float Gain = -18.0f;
    float Edge = 15.0f;
    float PostEQCenterFrequency = 2400.0f;
    float PostEQBandwidth = 2400.0f;
    float PreLowpassCutoff = 8000.0f;
};

// Each record's fields in their stored order.
template <class IO>
constexpr void Fields(IO& f, FXReverbRecord& r) {
    f(r.InGain);
    f(r.ReverbMix);
    f(r.ReverbTime);
    f(r.HighFreqRTRatio);
}
template <class IO, class Rec>
constexpr void ModDelayFields(IO& f, Rec& r) {
    f(r.WetDryMix);
    f(r.Depth);
    f(r.Feedback);
    f(r.Frequency);
    f(r.Waveform);
    f(r.Delay);
    f(r.Phase);
}
template <class IO>
constexpr void Fields(IO& f, FXChorusRecord& r) { ModDelayFields(f, r); }
template <class IO>
constexpr void Fields(IO& f, FXFlangerRecord& r) { ModDelayFields(f, r); }
template <class IO>
constexpr void Fields(IO& f, FXEchoRecord& r) {
    f(r.WetDryMix);
    f(r.Feedback);
    f(r.LeftDelay);
    f(r.RightDelay);
    f(r.PanDelay);
}
template <class IO>
constexpr void Fields(IO& f, FXDistortionRecord& r) {
    f(r.Gain);
    f(r.Edge);
    f(r.PostEQCenterFrequency);
    f(r.PostEQBandwidth);
    f(r.PreLowpassCutoff);
}

static_assert(io::RecordBytes<FXReverbRecord>() == 16);
static_assert(io::RecordBytes<FXChorusRecord>() == 28);
static_assert(io::RecordBytes<FXFlangerRecord>() == 28);
static_assert(io::RecordBytes<FXEchoRecord>() == 20);
static_assert(io::RecordBytes<FXDistortionRecord>() == 20);

// Field by field, little-endian.
void WriteRecord(io::BinaryWriter& w, const FXReverbRecord& r);
void WriteRecord(io::BinaryWriter& w, const FXChorusRecord& r);
void WriteRecord(io::BinaryWriter& w, const FXFlangerRecord& r);
void WriteRecord(io::BinaryWriter& w, const FXEchoRecord& r);
void WriteRecord(io::BinaryWriter& w, const FXDistortionRecord& r);
// A failed read (too few bytes) leaves the reader failed and the record as it was.
void ReadRecord(io::BinaryReader& r, FXReverbRecord& out);
void ReadRecord(io::BinaryReader& r, FXChorusRecord& out);
void ReadRecord(io::BinaryReader& r, FXFlangerRecord& out);
void ReadRecord(io::BinaryReader& r, FXEchoRecord& out);
void ReadRecord(io::BinaryReader& r, FXDistortionRecord& out);

// The record's bytes, as FXSetParameters takes them.
template <class Record>
std::string RecordBytes(const Record& rec) {
    io::BinaryWriter w;
    WriteRecord(w, rec);
    return w.Take();
}

}  // namespace mvr
