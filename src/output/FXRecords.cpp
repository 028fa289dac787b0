/*
 * Maps effect names to type numbers and back, and moves parameter records to and from binary
 * streams. The WriteRecord and ReadRecord overloads forward to two private templates that handle
 * the fields through io::WriteFields and io::ReadFields. FXRecordSize and the check before a read
 * both use io::RecordBytes, so they agree on a record's length.
 */
#include "output/FXRecords.h"

namespace mvr {

// The match is exact, including letter case. Failure needs nullopt because 0 is a real type, the
// chorus.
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
        case FXType_Reverb: return static_cast<std::int32_t>(io::RecordBytes<FXReverbRecord>());
        case FXType_Chorus: return static_cast<std::int32_t>(io::RecordBytes<FXChorusRecord>());
        case FXType_Flanger: return static_cast<std::int32_t>(io::RecordBytes<FXFlangerRecord>());
        case FXType_Echo: return static_cast<std::int32_t>(io::RecordBytes<FXEchoRecord>());
        case FXType_Distortion: return static_cast<std::int32_t>(io::RecordBytes<FXDistortionRecord>());
        default: return 0;
    }
}

namespace {

template <class Rec>
void Write(io::BinaryWriter& w, const Rec& rec) {
    io::WriteFields(w, rec);
}

// A record that does not fit leaves `out` as it was.
template <class Rec>
void Read(io::BinaryReader& r, Rec& out) {
    // The whole record is checked before its first field is read; otherwise 16 remaining bytes
    // would fill four of the echo's five fields before running out.
    if (!r.CanRead(io::RecordBytes<Rec>())) {
        r.Fail();
        return;
    }
    io::ReadFields(r, out);
}

}  // namespace

void WriteRecord(io::BinaryWriter& w, const FXReverbRecord& r) { Write(w, r); }
void WriteRecord(io::BinaryWriter& w, const FXChorusRecord& r) { Write(w, r); }
void WriteRecord(io::BinaryWriter& w, const FXFlangerRecord& r) { Write(w, r); }
void WriteRecord(io::BinaryWriter& w, const FXEchoRecord& r) { Write(w, r); }
void WriteRecord(io::BinaryWriter& w, const FXDistortionRecord& r) { Write(w, r); }

// The argument's type alone picks the layout: chorus and flanger records are both 28 bytes, so the
// size check cannot tell one from the other.
void ReadRecord(io::BinaryReader& r, FXReverbRecord& out) { Read(r, out); }
void ReadRecord(io::BinaryReader& r, FXChorusRecord& out) { Read(r, out); }
void ReadRecord(io::BinaryReader& r, FXFlangerRecord& out) { Read(r, out); }
void ReadRecord(io::BinaryReader& r, FXEchoRecord& out) { Read(r, out); }
void ReadRecord(io::BinaryReader& r, FXDistortionRecord& out) { Read(r, out); }

}  // namespace mvr
