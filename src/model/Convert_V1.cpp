#include "model/Convert_V1.h"

#include "model/ModelGlobals.h"

namespace mvr {

double MillisecondsToBeatsAtSongTempo(std::int32_t ms) { return ms / (60000.0 / SongBPM); }

ChannelEvent ReadChannelEventV1(io::BinaryReader& r) {
    ChannelEvent e;
    e.ID = r.ReadInt32();
    e.StartTime = MillisecondsToBeatsAtSongTempo(r.ReadInt32());
    e.EventType = r.ReadByte();
    e.DataIndex = r.ReadInt32();
    e.Valid = r.ReadInt16();
    e.NextI = r.ReadInt32();
    return e;
}

NoteDataV1 ReadNoteDataV1(io::BinaryReader& r) {
    NoteDataV1 n;
    n.Note = r.ReadByte();
    n.Velocity = r.ReadByte();
    n.Length = r.ReadInt32();
    return n;
}

QChordDataV1 ReadQChordDataV1(io::BinaryReader& r) {
    QChordDataV1 q;
    q.Count = r.ReadByte();
    ReadRawArray(r, q.Name);
    q.Octave = r.ReadByte();
    q.Guitar = r.ReadInt16();
    q.Length = r.ReadInt32();
    q.Root = r.ReadByte();
    q.ChordType = r.ReadByte();
    ReadRawArray(r, q.Notes);
    q.Repeat = r.ReadByte();
    q.Volume = r.ReadByte();
    q.StepCount = r.ReadByte();
    ReadRawArray(r, q.Steps);
    q.StepTime = r.ReadInt16();
    return q;
}

void Convert_NoteData_V1(const NoteDataV1& OldNote, NoteData& NewNote) {
    NewNote.Note = OldNote.Note;
    NewNote.Velocity = OldNote.Velocity;
    NewNote.Length = MillisecondsToBeatsAtSongTempo(OldNote.Length);
}

void Convert_QChordData_V1(const QChordDataV1& OldQChord, QChordData& NewQChord) {
    NewQChord.Name = OldQChord.Name;
    NewQChord.Notes = OldQChord.Notes;
    NewQChord.Root = OldQChord.Root;
    NewQChord.ChordType = OldQChord.ChordType;
    NewQChord.Guitar = OldQChord.Guitar;
    NewQChord.Volume = OldQChord.Volume;
    NewQChord.Octave = OldQChord.Octave;
    NewQChord.StepTime = OldQChord.StepTime;
    NewQChord.StepCount = OldQChord.StepCount;
    NewQChord.Steps = OldQChord.Steps;
    NewQChord.Repeat = OldQChord.Repeat;
    NewQChord.Count = OldQChord.Count;
    NewQChord.Length = MillisecondsToBeatsAtSongTempo(OldQChord.Length);
}

}  // namespace mvr
