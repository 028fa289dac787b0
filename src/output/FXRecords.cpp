#include "output/FXRecords.h"

namespace mvr {

std::optional<std::int32_t> FXTypeFromName(std::string_view name) {
    if (name == FXName_Chorus) return FXType_Chorus;
    if (name == FXName_Distortion) return FXType_Distortion;
    if (name == FXName_Echo) return FXType_Echo;
    if (name == FXName_Flanger) return FXType_Flanger;
    if (name == FXName_Reverb) return FXType_Reverb;
    return std::nullopt;
}

std::string_view FXNameFromType(std::int32_t type) {
    switch (type) {
        case FXType_Chorus: return FXName_Chorus;
        case FXType_Distortion: return FXName_Distortion;
        case FXType_Echo: return FXName_Echo;
        case FXType_Flanger: return FXName_Flanger;
        case FXType_Reverb: return FXName_Reverb;
        default: return {};
    }
}

std::int32_t FXRecordSize(std::int32_t type) {
    switch (type) {
        case FXType_Reverb: return 16;
        case FXType_Chorus:
        case FXType_Flanger: return 28;
        case FXType_Echo:
        case FXType_Distortion: return 20;
        default: return 0;
    }
}

namespace {

template <class Rec>
void WriteModDelay(io::BinaryWriter& w, const Rec& r) {
    w.WriteSingle(r.WetDryMix);
    w.WriteSingle(r.Depth);
    w.WriteSingle(r.Feedback);
    w.WriteSingle(r.Frequency);
    w.WriteInt32(r.Waveform);
    w.WriteSingle(r.Delay);
    w.WriteInt32(r.Phase);
}

template <class Rec>
void ReadModDelay(io::BinaryReader& r, Rec& out) {
    if (!r.CanRead(28)) {
        r.Fail();
        return;
    }
    out.WetDryMix = r.ReadSingle();
    out.Depth = r.ReadSingle();
    out.Feedback = r.ReadSingle();
    out.Frequency = r.ReadSingle();
    out.Waveform = r.ReadInt32();
    out.Delay = r.ReadSingle();
    out.Phase = r.ReadInt32();
}

}  // namespace

void WriteRecord(io::BinaryWriter& w, const FXReverbRecord& r) {
    w.WriteSingle(r.InGain);
    w.WriteSingle(r.ReverbMix);
    w.WriteSingle(r.ReverbTime);
    w.WriteSingle(r.HighFreqRTRatio);
}

void WriteRecord(io::BinaryWriter& w, const FXChorusRecord& r) { WriteModDelay(w, r); }
void WriteRecord(io::BinaryWriter& w, const FXFlangerRecord& r) { WriteModDelay(w, r); }

void WriteRecord(io::BinaryWriter& w, const FXEchoRecord& r) {
    w.WriteSingle(r.WetDryMix);
    w.WriteSingle(r.Feedback);
    w.WriteSingle(r.LeftDelay);
    w.WriteSingle(r.RightDelay);
    w.WriteInt32(r.PanDelay);
}

void WriteRecord(io::BinaryWriter& w, const FXDistortionRecord& r) {
    w.WriteSingle(r.Gain);
    w.WriteSingle(r.Edge);
    w.WriteSingle(r.PostEQCenterFrequency);
    w.WriteSingle(r.PostEQBandwidth);
    w.WriteSingle(r.PreLowpassCutoff);
}

void ReadRecord(io::BinaryReader& r, FXReverbRecord& out) {
    if (!r.CanRead(16)) {
        r.Fail();
        return;
    }
    out.InGain = r.ReadSingle();
    out.ReverbMix = r.ReadSingle();
    out.ReverbTime = r.ReadSingle();
    out.HighFreqRTRatio = r.ReadSingle();
}

void ReadRecord(io::BinaryReader& r, FXChorusRecord& out) { ReadModDelay(r, out); }
void ReadRecord(io::BinaryReader& r, FXFlangerRecord& out) { ReadModDelay(r, out); }

void ReadRecord(io::BinaryReader& r, FXEchoRecord& out) {
    if (!r.CanRead(20)) {
        r.Fail();
        return;
    }
    out.WetDryMix = r.ReadSingle();
    out.Feedback = r.ReadSingle();
    out.LeftDelay = r.ReadSingle();
    out.RightDelay = r.ReadSingle();
    out.PanDelay = r.ReadInt32();
}

void ReadRecord(io::BinaryReader& r, FXDistortionRecord& out) {
    if (!r.CanRead(20)) {
        r.Fail();
        return;
    }
    out.Gain = r.ReadSingle();
    out.Edge = r.ReadSingle();
    out.PostEQCenterFrequency = r.ReadSingle();
    out.PostEQBandwidth = r.ReadSingle();
    out.PreLowpassCutoff = r.ReadSingle();
}

}  // namespace mvr
