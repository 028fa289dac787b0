#pragma once
// What the keyboard and chord tests share: the named folders in a temporary
// folder, a recording message seam, and the tables start-up fills.

#include <gtest/gtest.h>

#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/FingerpickCatalogue.h"
#include "input/KeyMap.h"
#include "input/KeyboardLayouts.h"
#include "input/NotesStuff.h"
#include "model/ModelGlobals.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

namespace mvr::test {

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths().Clear();
        AppPaths().LoadPaths(dir.Write("paths.cfg", "config=" + (dir / "config") + "\ntemp=" + (dir / "temp") +
                                                        "\npatterns=" + (dir / "patterns") + "\n"),
                             true);
        InitNoteNames();
        InitGuitarTuning();
        InitGuitarOpenStrings();
        InitChordTypes();
        ClearChordDictionary();
        FingerpickPatterns.clear();
        FingerpickLast = -1;
        ResetKeyMap();
        ResetKeyboardLayouts();
        KeyboardTuning = 0;
        Global_Notation = 0;
        SongBPM = 120;
    }
    void TearDown() override {
        AppPaths().Clear();
        SongBPM = 80;
    }

    TempDir dir;
    RecordingUi ui;
};

// A QChord of free notes.
inline QChordData Chord(std::initializer_list<int> notes, int octave = 1) {
    QChordData q;
    q.Count = static_cast<std::uint8_t>(notes.size());
    std::size_t i = 0;
    for (int n : notes) q.Notes[i++] = static_cast<std::uint8_t>(n);
    q.Octave = static_cast<std::uint8_t>(octave);
    q.ChordType = 255;
    q.StepTime = -1;
    q.Volume = 100;
    q.Length = 1.0;
    return q;
}

}  // namespace mvr::test
