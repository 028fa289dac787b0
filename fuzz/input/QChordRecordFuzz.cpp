// A QChord record of a layout file on arbitrary bytes, as the keyboard window
// shows it and the QChord dialog loads and rebuilds it: every list row the
// dialog selects exists, a chord keeps at most six notes, and a key's label
// never reads outside the note-name and chord-type tables.

#include <cstdint>
#include <string>

#include "ChordTables.h"
#include "input/KeyMap.h"
#include "input/KeyboardSetupLogic.h"
#include "input/QChordConfigLogic.h"
#include "model/ModelGlobals.h"
#include "platform/files/BinaryFile.h"

namespace {

void CheckRows(const mvr::QChordConfigLogic& d) {
    const auto rows = static_cast<std::int32_t>(d.OctaveListEntries().size());
    if (d.C.NoteRow < -1 || d.C.NoteRow > 11) __builtin_trap();
    if (d.C.ChordTypeRow < -1 || d.C.ChordTypeRow > mvr::ChordTypeLastIndex) __builtin_trap();
    if (d.C.OctaveRow < -1 || d.C.OctaveRow >= rows) __builtin_trap();
    if (d.C.SpeedOption < -1 || d.C.SpeedOption > 4) __builtin_trap();
    if (d.Work.Count > 6) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        mvr::SongBPM = 120;
        return mvr::fuzz::PrepareChordTables();
    }();
    (void)ready;
    if (size < static_cast<std::size_t>(mvr::kQChordDataBytes) + 2) return 0;
    mvr::io::BinaryReader r{std::string(reinterpret_cast<const char*>(data), mvr::kQChordDataBytes)};
    const mvr::QChordData record = mvr::ReadQChordData(r);
    const std::uint8_t root = data[mvr::kQChordDataBytes];
    const std::uint8_t type = data[mvr::kQChordDataBytes + 1];

    for (bool variable : {true, false}) {
        mvr::QChordConfigLogic d;
        d.AllowVariableOctave = variable;
        d.Load_WorkStruct(record);
        CheckRows(d);
        d.ChooseVoicing(mvr::QChordConfigLogic::Voicing::Custom);
        d.ChooseVoicing(mvr::QChordConfigLogic::Voicing::Guitar);
        CheckRows(d);
        d.ClickNoteList(root % 12);
        d.ClickChordTypeList(type % (mvr::ChordTypeLastIndex + 1));
        d.ChangeOctave(variable ? 0 : 5);
        CheckRows(d);
    }

    // The key's label, whatever its chord, note or style entry holds.
    mvr::ResetKeyMap();
    mvr::KeyAssign[16] = {-1, 16, mvr::KeyType_QChord};
    mvr::KeyQChords[16] = record;
    mvr::KeyAssign[17] = {-1, 17, mvr::KeyType_Style};
    mvr::KeyStyles[17].ChordNote = root;
    mvr::KeyStyles[17].ChordType = type;
    mvr::KeyAssign[18] = {-1, 18, mvr::KeyType_Note};
    mvr::KeyNotes[18].Note = root;
    for (int k : {16, 17, 18}) (void)mvr::LookOfKey(k);
    // A note key opens on its note, a variable-octave one on the note it stands for.
    const mvr::NoteKeyEdit e = mvr::NoteKeyEditOf(18);
    if (e.Note < 0 || e.Note > 127 + (e.VariableOctave ? 255 - 127 - mvr::kVariableNoteOffset : 0)) __builtin_trap();
    if (e.VariableOctave != (root >= 128)) __builtin_trap();
    return 0;
}
