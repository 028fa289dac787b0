/*
 * Turns one chord record into note starts and stops, live or as render records. SetQchordData must
 * come first: it limits the record, chooses between picking pattern, arpeggio and struck chord,
 * and prepares the rows or step notes that the other calls read. GetMsg_On_Time is then polled,
 * and remembers between calls what it has played and which notes sound. Render_GetEvents walks the
 * same prepared data from the chord's start with its own local note state, so rendering leaves
 * live playing undisturbed. Both send their changes through PlayStep and PlayRow into a NoteSink.
 */
#include "input/QChordClass.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "input/NotesStuff.h"
#include "model/ModelGlobals.h"
#include "platform/numeric/Rounding.h"
#include "base/VGetTickCount.h"

namespace mvr {

namespace {

// The step-time codes: -1 no arpeggio; 1..32767 milliseconds; -1000 - k a step
// of 1/2^k beat for k = 0..4.
constexpr std::int16_t kNoArpeggio = -1;
constexpr std::int16_t kWholeBeatStep = -1000;
constexpr std::int16_t kShortestStep = -1004;

// Positive values pass unchanged as milliseconds, so only the negative codes need sorting out
// here.
std::int16_t KnownStepTime(std::int16_t stepTime) {
    if (stepTime > 0 || stepTime == kNoArpeggio) return stepTime;
    // Shorter steps have lower codes, so the larger value is the longer step: -1002 stays a
    // quarter beat, while -1007 becomes -1004.
    if (stepTime <= kWholeBeatStep) return std::max(stepTime, kShortestStep);
    return kNoArpeggio;  // 0 and the codes between -2 and -999 mean nothing else
}

// Reads the tempo at each call, so a result kept by the caller does not follow a later tempo
// change.
double MsPerBeat() { return 60000.0 / SongBPM; }

}  // namespace

// Lets PlayStep and PlayRow decide the order of offs and ons once, for both live messages and
// render records.
struct QChordClass::NoteSink {
    virtual ~NoteSink() = default;
    virtual void On(std::int32_t note) = 0;
    virtual void Off(std::int32_t note) = 0;
};

class QChordClass::Messages : public NoteSink {
public:
    Messages(NoteArray& notes, NoteArray& msgs) : notes_(notes), msgs_(msgs) {}
    void On(std::int32_t note) override { Put(note, kMsgNoteOn); }
    void Off(std::int32_t note) override { Put(note, kMsgNoteOff); }
    // The index of the last message, -1 for none.
    std::int32_t Last() const { return count_ - 1; }

private:
    // Messages past kMaxMessages are dropped without notice; note and message type share one index
    // in the two arrays.
    void Put(std::int32_t note, std::uint8_t msg) {
        if (count_ >= kMaxMessages) return;
        notes_[static_cast<std::size_t>(count_)] = static_cast<std::uint8_t>(note);
        msgs_[static_cast<std::size_t>(count_)] = msg;
        ++count_;
    }
    NoteArray& notes_;
    NoteArray& msgs_;
    std::int32_t count_ = 0;
};

class QChordClass::Records : public NoteSink {
public:
    Records(Render_MidiEventColClass& list, std::int32_t output, std::int32_t velocity)
        : list_(list), output_(output), velocity_(velocity) {}
    // The beat position given to the next records; the renderer must set it before each step, row
    // or final release.
    double Time = 0.0;
    std::int64_t Written = 0;
    void On(std::int32_t note) override { Add(note, velocity_); }
    // A stop is written as the same kind of record with value 0, where a start carries the
    // velocity.
    void Off(std::int32_t note) override { Add(note, 0); }

private:
    void Add(std::int32_t note, std::int32_t value) {
        AddRenderEvent(list_, output_, Time, note, value);
        ++Written;
    }

    Render_MidiEventColClass& list_;
    std::int32_t output_;
    std::int32_t velocity_;
};

std::int32_t QChordClass::Playable(std::int32_t value) const {
    const std::int32_t note = base_ + value;
    return note >= 0 && note <= 127 ? note : -1;
}

void QChordClass::SetQchordData(const QChordData& Chord, std::int16_t ActiveOctave, double Start_TimePos) {
    chord_ = Chord;
    // The limits on Count and StepCount keep the later indexing of Notes, Steps and stepNotes_
    // within six and ten entries.
    chord_.Count = std::min<std::uint8_t>(chord_.Count, 6);
    chord_.StepCount = std::min<std::uint8_t>(chord_.StepCount, 10);
    chord_.StepTime = KnownStepTime(chord_.StepTime);
    WorkOctave = chord_.Octave;
    base_ = 0;
    plays_ = 0;
    sounding_.fill(0);
    stringNotes_.fill(0);

    if (chord_.Picking != 0) {
        patternLength_ = 0.0;
        // With no pattern and StrumWithoutPattern off, the early return below is still taken;
        // patternLoaded_ stays false and both output calls then give nothing.
        patternLoaded_ = LoadFingerpickPattern(chord_.PatternNumber);
        if (patternLoaded_ || !StrumWithoutPattern) {
            // A pattern without a usable length repeats every 4 beats.
            if (!(patternLength_ > 0.0) || !std::isfinite(patternLength_)) patternLength_ = 4.0;
            start_ = startBeats_ = Start_TimePos;
            // No row and no cycle has been played yet; rows are searched from lastRow_ + 1, so -1
            // makes row 0 the first candidate.
            lastRow_ = -1;
            lastCycle_ = -1;
            NotesVolume = chord_.Volume;
            return;
        }
        // No pattern fits: the chord's notes struck together, once. A
        // finger-picking record keeps the voicing of an earlier chord, so the
        // notes are built for its chord now.
        chord_.Picking = 0;
        chord_.StepTime = -1;
        chord_.StepCount = 0;
        BuildQChord(chord_, chord_.Root, chord_.ChordType, chord_.Octave, false);
        base_ = 0;
    }

    // Here the notes are offsets from the active octave: with ActiveOctave 4 the base is 60, and a
    // stored 4 sounds as note 64. Guitar chords and type 255 keep base 0, so their stored notes
    // are used as they are.
    if (chord_.Octave == 0 && chord_.Guitar == 0 && chord_.ChordType != 255) {
        base_ = 12 * ActiveOctave + 12;
        WorkOctave = ActiveOctave;
    }
    stepBeats_ = 0.0;
    lastStep_ = -1;
    if (IsArpeggio()) {
        stepMS_ = chord_.StepTime;
        if (chord_.StepTime <= kWholeBeatStep) {
            const int k = kWholeBeatStep - chord_.StepTime;
            stepBeats_ = std::ldexp(1.0, -k);
            // At 120 BPM a beat lasts 500 ms, so code -1002 gives k = 2 and 125 ms. An infinite
            // result, as from a tempo of 0, becomes 0 because it cannot be converted to an
            // integer.
            const double ms = std::ldexp(MsPerBeat(), -k);
            stepMS_ = std::isfinite(ms) ? static_cast<std::int32_t>(std::clamp(RoundHalfEven(ms), 0.0, 2.0e9)) : 0;
        }
        std::int32_t n = 0;
        for (int j = 0; j < chord_.StepCount; ++j) {
            const std::int32_t s = chord_.Steps[static_cast<std::size_t>(j)];
            // Steps count the chord's notes from 1. One that names no note is left out rather than
            // kept as a rest: steps 1 0 3 on a three-note chord give a cycle of two steps.
            if (s < 1 || s > chord_.Count) continue;
            const std::int32_t note = Playable(chord_.Notes[static_cast<std::size_t>(s - 1)]);
            if (note >= 0) stepNotes_[static_cast<std::size_t>(n++)] = note;
        }
        lastStep_ = n - 1;
        cycleBeats_ = n * stepBeats_;
        cycleMS_ = n * stepMS_;
        // Keeps the divisor of the live millisecond phase from being zero when no step was usable.
        if (cycleMS_ == 0) cycleMS_ = 500;
        lastPlayedStep_ = -1;
        lastPhase_ = 0.0;
    }
    NotesVolume = chord_.Volume;
    // Beat steps are measured in song position, millisecond steps on the clock, so start_ has the
    // unit of whichever GetMsg_On_Time will subtract it from.
    start_ = stepBeats_ != 0.0 || !WorkClock ? Start_TimePos : WorkClock->GetTimeMS();
    startBeats_ = Start_TimePos;
}

void QChordClass::PlayStep(std::int32_t step, std::array<std::uint8_t, 128>& sounding, NoteSink& out) const {
    const auto stop = [&](std::int32_t note) {
        // The check avoids a second off when the same note stands in several steps.
        if (sounding[static_cast<std::size_t>(note)]) {
            out.Off(note);
            sounding[static_cast<std::size_t>(note)] = 0;
        }
    };
    // A guitar arpeggio lets the other strings ring; any other stops every step note.
    if (IsGuitar()) {
        stop(stepNotes_[static_cast<std::size_t>(step)]);
    } else {
        // Stopping precedes the start below, so a step that repeats the sounding note ends it and
        // strikes it again.
        for (std::int32_t i = 0; i <= lastStep_; ++i) stop(stepNotes_[static_cast<std::size_t>(i)]);
    }
    const std::int32_t note = stepNotes_[static_cast<std::size_t>(step)];
    out.On(note);
    sounding[static_cast<std::size_t>(note)] = 1;
}

// Each string holds at most one note, and 0 marks a silent string. That works because base_ is 0
// for patterns, so a positive value never becomes note 0.
void QChordClass::PlayRow(const FingerpickRow& row, std::array<std::int32_t, 6>& strings, NoteSink& out) const {
    for (std::size_t k = 0; k < 6; ++k) {
        const std::int16_t v = row.Strings[k];
        // An untouched string keeps ringing, across rows and across pattern cycles.
        if (v == kPickUntouched) continue;
        if (v == kPickMuted || v > 0) {
            if (strings[k] != 0) out.Off(strings[k]);
            strings[k] = 0;
        }
        if (v > 0) {
            const std::int32_t note = Playable(v);
            if (note < 0) continue;  // beyond the MIDI notes: the string stays silent
            out.On(note);
            strings[k] = note;
        }
    }
}

std::int32_t QChordClass::GetMsg_On_Time(double TimePos, NoteArray& Midinotes, NoteArray& msg) {
    Messages out(Midinotes, msg);
    // A time of exactly -1 asks for the offs of whatever still sounds, instead of a position.
    const bool release = TimePos == -1.0;

    if (chord_.Picking != 0) {
        if (!patternLoaded_) return -1;
        if (release) {
            for (std::int32_t note : stringNotes_)
                if (note != 0) out.Off(note);
            return out.Last();
        }
        double elapsed = TimePos - start_;
        if (!std::isfinite(elapsed)) return -1;
        if (chord_.Repeat != 0) {
            // With a 4-beat pattern and 9.5 beats elapsed, the cycle is 2 and the position inside
            // it 1.5.
            const double cycle = std::floor(elapsed / patternLength_);
            // The limit comes before the conversion, since converting a double outside the 64-bit
            // range is undefined.
            const auto c = static_cast<std::int64_t>(std::clamp(cycle, -9.0e18, 9.0e18));  // finite here
            if (c != lastCycle_) {
                lastRow_ = -1;
                lastCycle_ = c;
            }
            elapsed -= cycle * patternLength_;
        }
        // Plays at most one due row per call, so a late caller catches up row by row over several
        // calls. A row that changes no string still counts as played, although the result is -1.
        for (std::size_t r = static_cast<std::size_t>(lastRow_ + 1); r < rows_.size(); ++r) {
            if (rows_[r].Time <= elapsed) {
                PlayRow(rows_[r], stringNotes_, out);
                lastRow_ = static_cast<std::int32_t>(r);
                return out.Last();
            }
        }
        return -1;
    }

    if (release) {
        for (std::int32_t note = 0; note < 128; ++note)
            if (sounding_[static_cast<std::size_t>(note)]) out.Off(note);
        return out.Last();
    }

    if (!IsArpeggio()) {
        // For a struck chord plays_ only marks that it has sounded; Repeat does not strike it
        // again.
        if (plays_ != 0) return -1;
        for (int i = 0; i < chord_.Count; ++i) {
            const std::int32_t note = Playable(chord_.Notes[static_cast<std::size_t>(i)]);
            if (note < 0) continue;
            out.On(note);
            sounding_[static_cast<std::size_t>(note)] = 1;
        }
        plays_ = 1;
        return out.Last();
    }

    if (lastStep_ < 0) return -1;  // no step names a note
    double phase = 0.0;
    std::int32_t step = 0;
    if (stepBeats_ != 0.0) {
        const double elapsed = TimePos - start_;
        if (!(elapsed >= 0.0) || !std::isfinite(elapsed)) return -1;
        // Position within the current cycle: four quarter-beat steps make a 1-beat cycle, so 2.6
        // beats elapsed gives phase 0.6 and step 2.
        phase = elapsed - std::floor(elapsed / cycleBeats_) * cycleBeats_;
        step = static_cast<std::int32_t>(std::floor(phase / stepBeats_));
    } else {
        const double elapsed = RoundHalfEven((WorkClock ? WorkClock->GetTimeMS() : 0) - start_);
        if (elapsed < 0.0) return -1;
        const auto ms = static_cast<std::int64_t>(elapsed);
        phase = static_cast<double>(ms % cycleMS_);
        step = static_cast<std::int32_t>(ms % cycleMS_ / stepMS_);
    }
    // Keeps the index within stepNotes_ should rounding lift the quotient to the number of steps.
    step = std::min(step, lastStep_);
    if (chord_.Repeat == 0 && plays_ > 0) return -1;
    // Phase and step only grow within a cycle, so a drop means a new one began. With four 125 ms
    // steps, 480 ms is step 3 and 510 ms is phase 10, step 0. Without Repeat the arpeggio ends
    // here, and its last notes sound until release.
    if (phase < lastPhase_ || step < lastPlayedStep_) {
        lastPlayedStep_ = -1;
        ++plays_;
        if (chord_.Repeat == 0) return -1;
    }
    // Polls within one step give nothing new. Only the current step is played, so steps passed
    // over between two polls are skipped, not made up.
    if (step == lastPlayedStep_) return -1;
    PlayStep(step, sounding_, out);
    lastPhase_ = phase;
    lastPlayedStep_ = step;
    return out.Last();
}

Render_MidiEventColClass& QChordClass::Render_GetEvents(Render_MidiEventColClass& List, std::int32_t MidiOutChannelI,
                                                        std::int32_t NotesVol, bool MuteNotesAtEnd,
                                                        double RenderLength) {
    // A length of -1 stands for the chord's own Length; negative or non-finite lengths render as
    // 0.
    if (RenderLength == -1.0) RenderLength = chord_.Length;
    if (!std::isfinite(RenderLength) || RenderLength < 0.0) RenderLength = 0.0;
    const double end = startBeats_ + RenderLength;
    Records out(List, MidiOutChannelI, NotesVol);
    std::array<std::uint8_t, 128> sounding{};
    std::array<std::int32_t, 6> strings{};
    std::int64_t visits = 0;
    auto withinBudget = [&] { return ++visits <= kMaxRenderVisits && out.Written < kMaxRenderRecords; };
    auto cycles = [&](double cycleLength) -> std::int64_t {
        if (chord_.Repeat == 0 || !(cycleLength > 0.0)) return 0;
        // Counts the cycles after the first. Length 8 with a 4-beat cycle gives 2, but the third
        // would start exactly at the end and is dropped by the callers' time tests. The limit also
        // keeps the conversion in range.
        return static_cast<std::int64_t>(std::min(std::floor(RenderLength / cycleLength), double(kMaxRenderVisits)));
    };

    if (chord_.Picking != 0) {
        if (!patternLoaded_) return List;
        // The earliest row is searched for because the rows are not assumed to be in time order;
        // front() relies on a loaded pattern having at least one row.
        double firstRow = rows_.front().Time;
        for (const FingerpickRow& row : rows_) firstRow = std::min(firstRow, row.Time);
        const std::int64_t extra = cycles(patternLength_);
        for (std::int64_t n = 0; n <= extra; ++n) {
            const double cycleStart = startBeats_ + static_cast<double>(n) * patternLength_;
            if (!(cycleStart + firstRow < end)) break;  // later cycles start later still
            for (const FingerpickRow& row : rows_) {
                if (!withinBudget()) break;
                out.Time = cycleStart + row.Time;
                if (out.Time < end) PlayRow(row, strings, out);
            }
        }
        if (MuteNotesAtEnd) {
            out.Time = end;
            for (std::int32_t note : strings)
                if (note != 0) out.Off(note);
        }
        return List;
    }

    if (!IsArpeggio()) {
        out.Time = startBeats_;
        if (out.Time < end) {
            for (int i = 0; i < chord_.Count; ++i) {
                const std::int32_t note = Playable(chord_.Notes[static_cast<std::size_t>(i)]);
                if (note < 0) continue;
                out.On(note);
                sounding[static_cast<std::size_t>(note)] = 1;
            }
        }
    } else if (lastStep_ >= 0) {
        // Records are placed in beats, so millisecond steps are converted at the current tempo:
        // 250 ms at 120 BPM is half a beat.
        const double stepLength = stepBeats_ != 0.0 ? stepBeats_ : stepMS_ / MsPerBeat();
        const double cycleLength = stepBeats_ != 0.0 ? cycleBeats_ : (lastStep_ + 1) * stepLength;
        const std::int64_t extra = cycles(cycleLength);
        for (std::int64_t n = 0; n <= extra; ++n) {
            for (std::int32_t i = 0; i <= lastStep_; ++i) {
                out.Time = startBeats_ + static_cast<double>(n) * cycleLength + i * stepLength;
                if (!(out.Time < end) || !withinBudget()) break;
                PlayStep(i, sounding, out);
            }
            // The break inside the step loop leaves only that loop, so the same limits are tested
            // again to end the cycles.
            if (!(out.Time < end) || visits > kMaxRenderVisits || out.Written >= kMaxRenderRecords) break;
        }
    }
    if (MuteNotesAtEnd) {
        out.Time = end;
        // Only notes without an off so far are closed, all at the end position. Without
        // MuteNotesAtEnd they stay open for the caller to end.
        for (std::int32_t note = 0; note < 128; ++note)
            if (sounding[static_cast<std::size_t>(note)]) out.Off(note);
    }
    return List;
}

bool QChordClass::LoadFingerpickPattern(std::int32_t PatternNumber) {
    // Clearing first means a failed fit leaves no rows of an earlier chord behind.
    rows_.clear();
    // The fitted rows hold the chord's own notes: nothing is added to them.
    base_ = 0;
    std::optional<FittedFingerpick> fitted = FitFingerpickPattern(PatternNumber, chord_.Root, chord_.ChordType);
    if (!fitted) return false;
    patternLength_ = fitted->Length;
    rows_ = std::move(fitted->Rows);
    // A fit without rows counts as a failure, which the renderer depends on when it reads the
    // first row.
    return !rows_.empty();
}

}  // namespace mvr
