/*
 * InstallPartFakes puts two factories into PartPlayers(), so code under test that asks for a chord
 * or part player gets a fake, whose calls and release become lines in the test's Log. The order of
 * those lines is the order of the calls. Start times arrive through SetQchordData or
 * SetClassParams and shape what is later sounded or rendered, so those calls come first.
 * RecordingPlayer stands apart from the log: it copies what it is given and answers from fields
 * that a test sets beforehand.
 */
#pragma once
// Doubles for the rendering and channel-player tests: an event player that keeps
// copies of the lists handed to it, and QChord and Music Creator part players
// that write every call to a shared log. The chord sounds its notes all at once
// on its first reading and lists them as note-offs at -1.0.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "output/PartPlayers.h"
#include "output/RenderModule.h"
#include "base/VGetTickCount.h"

namespace mvr::test {

using Log = std::vector<std::string>;

struct HandedList {
    std::string how;  // "add" or "modded"
    std::int32_t number = 0;
    std::vector<RenderEvent> records;  // 0..LastIndex
};

class RecordingPlayer final : public RenderPlayerCalls {
public:
    std::int16_t answerBuffers = 1;
    std::vector<std::pair<std::int32_t, std::int32_t>> buffers;  // Init_Buffers arguments
    std::vector<HandedList> lists;
    int stops = 0;
    int asks = 0;
    // The number of asks answered with 0 before the pause. At 0 the first ask already answers 1;
    // at 2 the third ask is the first to do so.
    int pausedAfterAsks = 0;  // -1: never pauses

    std::int16_t Init_Buffers(std::int32_t last, std::int32_t longest) override {
        buffers.emplace_back(last, longest);
        return answerBuffers;
    }
    bool AddEvents(std::int32_t n, const RenderEvent* r, std::int32_t lastIndex) override {
        // lastIndex is the last valid index, not a count, so the range ends one past it and -1
        // gives an empty list. Copying keeps the records as they were at the call, even if the
        // caller refills its buffer.
        lists.push_back({"add", n, std::vector<RenderEvent>(r, r + lastIndex + 1)});
        return true;
    }
    bool Channel_UpdateModded(std::int32_t n, const RenderEvent* r, std::int32_t lastIndex) override {
        lists.push_back({"modded", n, std::vector<RenderEvent>(r, r + lastIndex + 1)});
        return true;
    }
    void Player_Stop() override { ++stops; }
    std::int16_t Player_IsPaused() override {
        ++asks;
        return pausedAfterAsks >= 0 && asks > pausedAfterAsks ? 1 : 0;
    }
};

inline std::string Num(double v) {
    // Default stream format: 2.0 becomes "2" and 0.5 stays "0.5", with six significant digits at
    // most. Expected log lines must be spelled the same way.
    std::ostringstream s;
    s << v;
    return s.str();
}

class FakeChord final : public QChordPlayer {
public:
    FakeChord(Log& log, std::vector<std::uint8_t> notes, std::int16_t volume)
        : log_(log), notes_(std::move(notes)), volume_(volume) {}
    ~FakeChord() override { log_.push_back("chord released"); }

    void SetQchordData(const QChordData& chord, std::int16_t octave, double start) override {
        // NotesVolume takes the volume given to the constructor only now, so a reader sees it
        // after this call and not before.
        NotesVolume = volume_;
        start_ = start;
        // WorkClock is compared by address at this moment, so it must be set before the call for
        // the line to end in "song clock".
        log_.push_back("chord set len " + Num(chord.Length) + " octave " + std::to_string(octave) + " start " +
                       Num(start) + (WorkClock == &SharedSongClock ? " song clock" : " other clock"));
    }
    // Returns the last index filled, or -1 for no messages, and writes no log line. With notes 60,
    // 64, 67 and start 4, a reading at 3 gives -1, at 4 gives 2 with three note-ons, and at 5
    // gives -1 again. A reading at -1.0 then gives three note-offs, once.
    std::int32_t GetMsg_On_Time(double t, NoteArray& notes, NoteArray& msgs) override {
        std::int32_t last = -1;
        if (t == -1.0) {
            if (sounding_)
                for (std::uint8_t n : notes_) {
                    notes[static_cast<std::size_t>(++last)] = n;
                    msgs[static_cast<std::size_t>(last)] = kMsgNoteOff;
                }
            sounding_ = false;
        } else if (!started_ && t >= start_) {
            for (std::uint8_t n : notes_) {
                notes[static_cast<std::size_t>(++last)] = n;
                msgs[static_cast<std::size_t>(last)] = kMsgNoteOn;
            }
            // started_ is never cleared, so the chord can't sound twice; sounding_ is cleared by
            // the note-offs, so a second -1.0 finds nothing to end.
            started_ = sounding_ = true;
        }
        return last;
    }
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& list, std::int32_t out, std::int32_t vol,
                                               bool muteAtEnd, double length) override {
        log_.push_back("chord render out " + std::to_string(out) + " vol " + std::to_string(vol) + " mute " +
                       std::to_string(muteAtEnd) + " len " + Num(length));
        // Each note is added as a pair, on at start_ and volume 0 at start_ + length, so the calls
        // don't run in time order. muteAtEnd appears only in the log and changes no event.
        for (std::uint8_t n : notes_) {
            AddRenderEvent(list, out, start_, n, vol);
            AddRenderEvent(list, out, start_ + length, n, 0);
        }
        return list;
    }

private:
    Log& log_;
    std::vector<std::uint8_t> notes_;
    std::int16_t volume_;
    double start_ = 0.0;
    bool started_ = false, sounding_ = false;
};

class FakePart final : public MCPartPlayer {
public:
    // The one call in this class that leaves no log line.
    void SetMuteStatus(std::int16_t) override {}
    explicit FakePart(Log& log) : log_(log) {}
    ~FakePart() override { log_.push_back("part released"); }

    void SetStyle(std::int32_t style) override {
        // Both flags are read here, so a flag set after SetStyle does not show in the line.
        log_.push_back("part style " + std::to_string(style) + (PlayBassPreEvent ? " pre" : "") +
                       (AutoAddPreLength ? " auto" : ""));
    }
    void SetClassParams(double start, double length, std::int32_t slot, bool rec) override {
        start_ = start;
        log_.push_back("part params " + Num(start) + " " + Num(length) + " slot " + std::to_string(slot) +
                       (rec ? " rec" : ""));
    }
    void LoadData(const std::array<std::uint8_t, 201>& block) override {
        // The two ends of the 201-byte block stand for the whole of it.
        log_.push_back("part data " + std::to_string(block[0]) + " " + std::to_string(block[200]));
    }
    bool Play(double t) override {
        log_.push_back("part play " + Num(t));
        return true;
    }
    void MuteActiveNotes() override { log_.push_back("part mute"); }
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& list) override {
        log_.push_back("part render");
        // One note, 36 on output 1, from start_ to 0.5 later: a start of 8 gives volume 127 at 8
        // and volume 0 at 8.5.
        AddRenderEvent(list, 1, start_, 36, 127);
        AddRenderEvent(list, 1, start_ + 0.5, 36, 0);
        return list;
    }

private:
    Log& log_;
    double start_ = 0.0;
};

// Installs the fakes as the factories; the chord plays `chordNotes` at `chordVolume`.
inline void InstallPartFakes(Log& log, std::vector<std::uint8_t> chordNotes = {60, 64, 67},
                             std::int16_t chordVolume = 90) {
    // The log is captured by reference and must outlive the factories and every player they make.
    // Notes and volume are copied, so each new chord starts from the same values.
    PartPlayers().NewQChord = [&log, chordNotes, chordVolume] {
        return std::make_unique<FakeChord>(log, chordNotes, chordVolume);
    };
    PartPlayers().NewMCPart = [&log] { return std::make_unique<FakePart>(log); };
}

}  // namespace mvr::test
