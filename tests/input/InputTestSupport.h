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
#include "support/FreeChord.h"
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
inline QChordData Chord(std::initializer_list<int> notes, int octave = 1) { return FreeChord(notes, octave); }

}  // namespace mvr::test
