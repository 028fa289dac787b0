/*
 * Turns first-generation records into current ones: plain fields are copied as they are, while
 * start times and lengths pass through one conversion that reads the global SongBPM.
 */
#include "model/Convert_V1.h"

#include "model/ModelGlobals.h"

namespace mvr {

// 60000 / SongBPM is the length of one beat in milliseconds: at 120 BPM it is 500, so 750 ms gives
// 1.5 beats. The division is in double, which keeps the fraction.
double MillisecondsToBeatsAtSongTempo(std::int32_t ms) { return ms / (60000.0 / SongBPM); }

ChannelEvent ReadChannelEventV1(io::BinaryReader& r) {
    const auto old = io::ReadFields<ChannelEventV1>(r);
    ChannelEvent e;
    e.ID = old.ID;
    e.StartTime = MillisecondsToBeatsAtSongTempo(old.StartMS);
    e.EventType = old.EventType;
    e.DataIndex = old.DataIndex;
    e.Valid = old.Valid;
    // Links are slot numbers, not times, so they carry over unchanged.
    e.NextI = old.NextI;
    return e;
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
