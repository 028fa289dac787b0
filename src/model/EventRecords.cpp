#include "model/EventRecords.h"

#include <algorithm>

#include "base/NoteNames.h"
#include "platform/text/Encoding.h"

namespace mvr {

std::string QChordData::NameText() const {
    return text::Cp1252ToUtf8(std::string_view(Name.data(), Name.size()));
}

void QChordData::SetNameText(const std::string& utf8) {
    std::string bytes = text::Utf8ToCp1252(utf8);
    bytes.resize(Name.size(), ' ');
    std::copy(bytes.begin(), bytes.end(), Name.begin());
}

void QChordData::RenameRoot(std::int32_t r, std::int32_t OldRoot) {
    // The stored bytes themselves: note names are plain ASCII, and the rest of
    // the name is kept byte for byte.
    std::string name(Name.data(), Name.size());
    if (!RenameChordRoot(name, r, OldRoot)) return;
    name.resize(Name.size(), ' ');
    std::copy(name.begin(), name.end(), Name.begin());
}

void WriteChannelEvent(io::BinaryWriter& w, const ChannelEvent& e) {
    w.WriteInt32(e.ID);
    w.WriteDouble(e.StartTime);
    w.WriteByte(e.EventType);
    w.WriteInt32(e.DataIndex);
    w.WriteInt16(e.Valid);
    w.WriteInt32(e.NextI);
}

ChannelEvent ReadChannelEvent(io::BinaryReader& r) {
    ChannelEvent e;
    e.ID = r.ReadInt32();
    e.StartTime = r.ReadDouble();
    e.EventType = r.ReadByte();
    e.DataIndex = r.ReadInt32();
    e.Valid = r.ReadInt16();
    e.NextI = r.ReadInt32();
    return e;
}

void WriteNoteData(io::BinaryWriter& w, const NoteData& n) {
    w.WriteByte(n.Note);
    w.WriteByte(n.Velocity);
    w.WriteDouble(n.Length);
}

NoteData ReadNoteData(io::BinaryReader& r) {
    NoteData n;
    n.Note = r.ReadByte();
    n.Velocity = r.ReadByte();
    n.Length = r.ReadDouble();
    return n;
}

void WriteQChordData(io::BinaryWriter& w, const QChordData& q) {
    w.WriteByte(q.Count);
    WriteRawArray(w, q.Name);
    w.WriteByte(q.Octave);
    w.WriteInt16(q.Guitar);
    w.WriteDouble(q.Length);
    w.WriteByte(q.Root);
    w.WriteByte(q.ChordType);
    WriteRawArray(w, q.Notes);
    w.WriteByte(q.Repeat);
    w.WriteByte(q.Volume);
    w.WriteInt16(q.Picking);
    w.WriteInt16(q.PatternNumber);
    w.WriteByte(q.StepCount);
    WriteRawArray(w, q.Steps);
    w.WriteInt16(q.StepTime);
}

QChordData ReadQChordData(io::BinaryReader& r) {
    QChordData q;
    q.Count = r.ReadByte();
    ReadRawArray(r, q.Name);
    q.Octave = r.ReadByte();
    q.Guitar = r.ReadInt16();
    q.Length = r.ReadDouble();
    q.Root = r.ReadByte();
    q.ChordType = r.ReadByte();
    ReadRawArray(r, q.Notes);
    q.Repeat = r.ReadByte();
    q.Volume = r.ReadByte();
    q.Picking = r.ReadInt16();
    q.PatternNumber = r.ReadInt16();
    q.StepCount = r.ReadByte();
    ReadRawArray(r, q.Steps);
    q.StepTime = r.ReadInt16();
    return q;
}

void WriteEventBlock(io::BinaryWriter& w, const EventBlock& b) {
    w.WriteInt16(b.Used);
    WriteRawArray(w, b.Name);
    WriteRawArray(w, b.Payload);
}

EventBlock ReadEventBlock(io::BinaryReader& r) {
    EventBlock b;
    b.Used = r.ReadInt16();
    ReadRawArray(r, b.Name);
    ReadRawArray(r, b.Payload);
    return b;
}

void WriteMCEventData(io::BinaryWriter& w, const MCEventData& m) {
    w.WriteByte(m.ChordNote);
    w.WriteByte(m.ChordType);
    w.WriteDouble(m.Length);
    w.WriteDouble(m.PrePatternLength);
    w.WriteInt16(m.Used);
    w.WriteByte(m.Style);
    WriteRawArray(w, m.CtrlData);
}

MCEventData ReadMCEventData(io::BinaryReader& r) {
    MCEventData m;
    m.ChordNote = r.ReadByte();
    m.ChordType = r.ReadByte();
    m.Length = r.ReadDouble();
    m.PrePatternLength = r.ReadDouble();
    m.Used = r.ReadInt16();
    m.Style = r.ReadByte();
    ReadRawArray(r, m.CtrlData);
    return m;
}

void WriteAudioClipData(io::BinaryWriter& w, const AudioClipData& a) {
    w.WriteInt16(a.Used);
    w.WriteInt32(a.LengthMS);
    w.WriteInt32(a.FadeInEndMS);
    w.WriteInt32(a.FadeOutStartMS);
    w.WriteInt16(a.Take);
    w.WriteInt32(a.FileN);
}

AudioClipData ReadAudioClipData(io::BinaryReader& r) {
    AudioClipData a;
    a.Used = r.ReadInt16();
    a.LengthMS = r.ReadInt32();
    a.FadeInEndMS = r.ReadInt32();
    a.FadeOutStartMS = r.ReadInt32();
    a.Take = r.ReadInt16();
    a.FileN = r.ReadInt32();
    return a;
}

}  // namespace mvr
