#pragma once
// One sounding QChord: its notes together, or one after another as an arpeggio
// at a fixed step, or following a finger-picking pattern, optionally repeating.
// A new player is made for every press of a QChord key and every QChord event a
// player reaches. Live, GetMsg_On_Time says which notes start or stop by now;
// offline, Render_GetEvents gives all of the chord's note records over a length.
// Main thread only; the live calls allocate nothing.
//
// A record is taken as far as it makes sense: at most 6 notes and 10 steps,
// notes that fall outside 0..127 are left out, a step-time code beyond 1/16 of a
// beat (-1004) counts as 1/16, the undefined codes -2..-999 and 0 as no arpeggio,
// and an arpeggio none of whose steps names a note plays and renders nothing.
// A picking chord plays its pattern fitted to the chord (FitFingerpickPattern);
// one that no pattern fits plays nothing, or with StrumWithoutPattern its
// chord's notes together, voiced afresh (a guitar voicing for a guitar chord).

#include <array>
#include <cstdint>
#include <vector>

#include "input/FingerpickCatalogue.h"
#include "output/PartPlayers.h"

namespace mvr {

class QChordClass : public QChordPlayer {
public:
    // However long the length asked for, rendering one chord visits at most
    // this many steps or pattern rows and writes at most this many records.
    static constexpr std::int64_t kMaxRenderVisits = std::int64_t{1} << 21;
    static constexpr std::int64_t kMaxRenderRecords = std::int64_t{1} << 20;

    QChordClass() = default;

    void SetQchordData(const QChordData& Chord, std::int16_t ActiveOctave, double Start_TimePos) override;
    std::int32_t GetMsg_On_Time(double TimePos, NoteArray& Midinotes, NoteArray& msg) override;
    Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List, std::int32_t MidiOutChannelI,
                                               std::int32_t NotesVol, bool MuteNotesAtEnd,
                                               double RenderLength) override;

private:
    // Where note changes go: the caller's message arrays, or render records.
    struct NoteSink;
    class Messages;
    class Records;

    bool LoadFingerpickPattern(std::int32_t PatternNumber);
    bool IsArpeggio() const { return chord_.StepTime != -1; }
    bool IsGuitar() const { return chord_.Guitar != 0; }
    // The note Base + value when it is a MIDI note, else -1.
    std::int32_t Playable(std::int32_t value) const;
    // One arpeggio step's offs and on; one pattern row's strings.
    void PlayStep(std::int32_t step, std::array<std::uint8_t, 128>& sounding, NoteSink& out) const;
    void PlayRow(const FingerpickRow& row, std::array<std::int32_t, 6>& strings, NoteSink& out) const;

    QChordData chord_{};
    std::int32_t base_ = 0;
    std::int32_t plays_ = 0;
    std::array<std::uint8_t, 128> sounding_{};
    std::array<std::int32_t, 10> stepNotes_{};
    std::int32_t lastStep_ = -1;
    std::int32_t stepMS_ = 0;
    double stepBeats_ = 0.0;
    std::int32_t cycleMS_ = 0;
    double cycleBeats_ = 0.0;
    double start_ = 0.0;
    double startBeats_ = 0.0;
    double lastPhase_ = 0.0;
    std::int32_t lastPlayedStep_ = -1;
    // Picking.
    std::array<std::int32_t, 6> stringNotes_{};
    std::vector<FingerpickRow> rows_;
    double patternLength_ = 0.0;
    std::int32_t lastRow_ = -1;
    std::int64_t lastCycle_ = -1;
    bool patternLoaded_ = false;
};

}  // namespace mvr
