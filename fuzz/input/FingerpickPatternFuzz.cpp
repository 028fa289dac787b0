// A finger-picking pattern file on arbitrary bytes, read as the catalogue and
// the QChord player read it, then played live and rendered: every note message
// is a MIDI note, and rendering ends.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/AppPaths_Class.h"
#include "ChordTables.h"
#include "input/FingerpickCatalogue.h"
#include "input/NotesStuff.h"
#include "input/QChordClass.h"
#include "output/RenderModule.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"

// Each run replaces a pattern file with the input, has the catalogue index it, parses the same
// bytes in memory and checks the string values. A chord set to pattern number 1 is then asked for
// messages at several times and rendered. The paths and chord tables are process-wide state, so
// they must be set up before the first indexing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs once per process; later inputs reuse the folder, or /tmp itself when mkdtemp fails.
    static const std::string folder = [] {
        char tmpl[] = "/tmp/melvora-fuzz-pick-XXXXXX";
        const std::string root = ::mkdtemp(tmpl) ? tmpl : "/tmp";
        mvr::fs::CreateFolders(root + "/fingerpick");
        const std::string paths = root + "/paths.cfg";
        mvr::fs::ReplaceFileAtomically(paths, "patterns=" + root + "\n");
        mvr::AppPaths().LoadPaths(paths, true);
        mvr::fuzz::PrepareChordTables();
        return root;
    }();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    mvr::fs::ReplaceFileAtomically(folder + "/fingerpick/1.txt", bytes);
    mvr::IndexFingerpickPatterns();

    const mvr::FingerpickFile file = mvr::ParseFingerpickText(bytes);
    for (const mvr::FingerpickRow& row : file.Rows)
        for (std::int16_t v : row.Strings)
            if (v != mvr::kPickUntouched && v != mvr::kPickMuted && (v < 40 || v > 73)) __builtin_trap();

    // The input's size alone picks the chord: 29 bytes give Repeat 1, Root 5 and ChordType 2.
    mvr::QChordData q;
    q.Picking = -1;
    q.PatternNumber = 1;
    q.Repeat = size % 2;
    q.Root = static_cast<std::uint8_t>(size % 12);
    q.ChordType = static_cast<std::uint8_t>(size % 3);
    mvr::QChordClass chord;
    chord.SetQchordData(q, 3, 0.0);
    mvr::QChordPlayer::NoteArray notes{}, msgs{};
    // The jump to 100 and then back to -1 makes the player handle skipped time and time running
    // backwards.
    for (double t : {0.0, 0.25, 1.0, 2.5, 4.0, 7.75, 100.0, -1.0}) {
        // The result is the index of the last message, not a count, so a negative one leaves
        // nothing to check.
        const std::int32_t last = chord.GetMsg_On_Time(t, notes, msgs);
        if (last >= mvr::QChordPlayer::kMaxMessages) __builtin_trap();
        for (std::int32_t i = 0; i <= last; ++i)
            if (notes[static_cast<std::size_t>(i)] > 127) __builtin_trap();
    }
    mvr::Render_MidiEventColClass list;
    chord.Render_GetEvents(list, 0, 100, true, 16.0);
    return 0;
}
