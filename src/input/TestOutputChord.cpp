/*
 * Plays a fixed, repeating three-note chord for a limited time and passes its notes to a sink.
 * Start builds a fresh QChordClass, each Tick asks it for the messages due and forwards them
 * through Send, and Stop collects the releases before dropping it. The existence of chord_ is the
 * running state, so Tick and Stop do nothing without it.
 */
#include "input/TestOutputChord.h"

#include <algorithm>

#include "base/VGetTickCount.h"
#include "input/QChordClass.h"
#include "output/GCM_Midi.h"

namespace mvr {

namespace {

constexpr std::int16_t kActiveOctave = 3;

}  // namespace

QChordData TestOutputChordData() {
    QChordData c;
    c.Count = 3;
    c.Notes = {60, 64, 67, 0, 0, 0};
    c.Octave = 4;
    c.Guitar = 0;
    c.Length = 0.0;
    c.Repeat = 255;
    c.Volume = 127;
    c.StepCount = 3;
    c.Steps = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0};
    c.StepTime = 300;
    return c;
}

TestOutputChord::TestOutputChord(NoteSink sink, VGetTickCount* clock)
    : sink_(std::move(sink)), clock_(clock != nullptr ? clock : &SharedSongClock) {
    // Calling an empty std::function throws, so a missing sink is replaced here once and later
    // calls need no test.
    if (!sink_) {
        sink_ = [](bool on, std::int32_t note, std::int32_t velocity) {
            if (on)
                Midi_NoteOn(0, note, velocity);
            else
                Midi_NoteOff(0, note, velocity);
        };
    }
}

TestOutputChord::~TestOutputChord() { Stop(); }

void TestOutputChord::Start(std::int64_t nowMs) {
    // The old chord must release its notes while it still exists; replacing it first would leave
    // them sounding.
    Stop();
    chord_ = std::make_unique<QChordClass>();
    chord_->WorkClock = clock_;
    chord_->SetQchordData(TestOutputChordData(), kActiveOctave, static_cast<double>(nowMs));
    startMs_ = nowMs;
}

bool TestOutputChord::Tick(std::int64_t nowMs) {
    if (!chord_) return false;
    // Tested before any message is fetched: started at 1000, a tick at 3999 still plays and one at
    // 4000 stops.
    if (nowMs - startMs_ >= kLengthMs) {
        Stop();
        return false;
    }
    QChordClass::NoteArray notes{}, msgs{};
    const std::int32_t last = chord_->GetMsg_On_Time(static_cast<double>(nowMs), notes, msgs);
    Send(notes.data(), msgs.data(), last);
    return true;
}

void TestOutputChord::Stop() {
    if (!chord_) return;
    QChordClass::NoteArray notes{}, msgs{};
    // The time -1 asks the chord to release what it sounds.
    const std::int32_t last = chord_->GetMsg_On_Time(-1.0, notes, msgs);
    // The release answers note-offs only; each ends with the off velocity.
    for (std::int32_t k = 0; k <= std::min(last, QChordClass::kMaxMessages - 1); ++k)
        sink_(false, notes[static_cast<std::size_t>(k)], kOffVelocity);
    chord_.reset();
}

void TestOutputChord::Send(const std::uint8_t* notes, const std::uint8_t* msgs, std::int32_t last) {
    // `last` is an index, not a count, hence the <=; a negative value sends nothing. The upper
    // limit keeps k inside the message arrays.
    for (std::int32_t k = 0; k <= std::min(last, QChordClass::kMaxMessages - 1); ++k) {
        if (msgs[k] == QChordClass::kMsgNoteOn)
            sink_(true, notes[k], chord_->NotesVolume);
        else if (msgs[k] == QChordClass::kMsgNoteOff)
            sink_(false, notes[k], kOffVelocity);
    }
}

}  // namespace mvr
