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

// Each record's fields in their stored order: `f` is called with every field.
template <class F>
void Fields(FXReverbRecord& r, F&& f) {
    f(r.InGain);
    f(r.ReverbMix);
    f(r.ReverbTime);
    f(r.HighFreqRTRatio);
}
template <class Rec, class F>
void ModDelayFields(Rec& r, F&& f) {
    f(r.WetDryMix);
    f(r.Depth);
    f(r.Feedback);
    f(r.Frequency);
    f(r.Waveform);
    f(r.Delay);
    f(r.Phase);
}
template <class F>
void Fields(FXChorusRecord& r, F&& f) { ModDelayFields(r, f); }
template <class F>
void Fields(FXFlangerRecord& r, F&& f) { ModDelayFields(r, f); }
template <class F>
void Fields(FXEchoRecord& r, F&& f) {
    f(r.WetDryMix);
    f(r.Feedback);
    f(r.LeftDelay);
    f(r.RightDelay);
    f(r.PanDelay);
}
template <class F>
void Fields(FXDistortionRecord& r, F&& f) {
    f(r.Gain);
    f(r.Edge);
    f(r.PostEQCenterFrequency);
    f(r.PostEQBandwidth);
    f(r.PreLowpassCutoff);
}

template <class Rec>
void Write(io::BinaryWriter& w, Rec rec) {
    struct {
        io::BinaryWriter& w;
        void operator()(float v) const { w.WriteSingle(v); }
        void operator()(std::int32_t v) const { w.WriteInt32(v); }
    } put{w};
    Fields(rec, put);
}

// Every field is 32 bits; a record that does not fit leaves `out` as it was.
template <class Rec>
void Read(io::BinaryReader& r, Rec& out) {
    int fields = 0;
    Fields(out, [&fields](auto&) { ++fields; });
    if (!r.CanRead(4 * fields)) {
        r.Fail();
        return;
    }
    struct {
        io::BinaryReader& r;
        void operator()(float& v) const { v = r.ReadSingle(); }
        void operator()(std::int32_t& v) const { v = r.ReadInt32(); }
    } get{r};
    Fields(out, get);
}

}  // namespace

void WriteRecord(io::BinaryWriter& w, const FXReverbRecord& r) { Write(w, r); }
void WriteRecord(io::BinaryWriter& w, const FXChorusRecord& r) { Write(w, r); }
void WriteRecord(io::BinaryWriter& w, const FXFlangerRecord& r) { Write(w, r); }
void WriteRecord(io::BinaryWriter& w, const FXEchoRecord& r) { Write(w, r); }
void WriteRecord(io::BinaryWriter& w, const FXDistortionRecord& r) { Write(w, r); }

void ReadRecord(io::BinaryReader& r, FXReverbRecord& out) { Read(r, out); }
void ReadRecord(io::BinaryReader& r, FXChorusRecord& out) { Read(r, out); }
void ReadRecord(io::BinaryReader& r, FXFlangerRecord& out) { Read(r, out); }
void ReadRecord(io::BinaryReader& r, FXEchoRecord& out) { Read(r, out); }
void ReadRecord(io::BinaryReader& r, FXDistortionRecord& out) { Read(r, out); }

}  // namespace mvr
