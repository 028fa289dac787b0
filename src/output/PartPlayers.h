#pragma once
// The players that rendering and the channel players start for QChord and Music
// Creator events, as those two call them. The chord code and the Music Creator
// install their factories at start-up; without a factory such events produce
// nothing (no records, no notes), and the channel player still times them.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/ServiceHooks.h"
#include "model/EventRecords.h"
#include "output/RenderModule.h"

namespace mvr {

class VGetTickCount;

// One sounding QChord.
class QChordPlayer {
public:
    // Note messages of GetMsg_On_Time: slots 0..20 of the caller's arrays.
    static constexpr int kMaxMessages = 21;
    static constexpr std::uint8_t kMsgNoteOn = 1;
    static constexpr std::uint8_t kMsgNoteOff = 2;
    using NoteArray = std::array<std::uint8_t, kMaxMessages>;

    virtual ~QChordPlayer() = default;

    // The song clock its notes are timed against.
    VGetTickCount* WorkClock = nullptr;
    // The velocity of the chord's notes, valid after SetQchordData.
    std::int16_t NotesVolume = 0;
    // The octave the chord plays in, valid after SetQchordData: the active
    // octave for a chord of relative notes, else the record's Octave.
    std::int32_t WorkOctave = 0;
    // Set before SetQchordData: a finger-picking chord that no pattern fits
    // strikes its chord's notes together instead of sounding nothing (an
    // accompaniment part never leaves its bar silent; a QChord key does).
    bool StrumWithoutPattern = false;

    // Takes the chord, resolves its octave and picking pattern, and the position
    // (beats) its notes are timed from.
    virtual void SetQchordData(const QChordData& Chord, std::int16_t ActiveOctave, double Start_TimePos) = 0;
    // Fills Midinotes and msg with the note messages due at TimePos (msg 1 on,
    // 2 off) and returns the index of the last, -1 for none; at TimePos -1.0 a
    // note-off for every note still sounding.
    virtual std::int32_t GetMsg_On_Time(double TimePos, NoteArray& Midinotes, NoteArray& msg) = 0;
    // Appends the chord's timed note-on and note-off records to List.
    virtual Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List, std::int32_t MidiOutChannelI,
                                                       std::int32_t NotesVol, bool MuteNotesAtEnd,
                                                       double RenderLength) = 0;
};

// One accompaniment part player. Releasing it ends the notes it has sounding.
class MCPartPlayer {
public:
    virtual ~MCPartPlayer() = default;

    bool PlayBassPreEvent = false;
    bool AutoAddPreLength = false;
    // Shows the part's notes on the recording keyboard display as they sound.
    bool ShowKeyStatus = false;
    // Beats of the bass lead-in the loaded part plays before its start (0 none).
    double PrePatternLength = 0.0;

    // Creates the part player of style 0..4.
    virtual void SetStyle(std::int32_t Style) = 0;
    // Start and length in beats, the channel's table slot, record mode.
    virtual void SetClassParams(double StartTime, double EvLength, std::int32_t WorkChannelI, bool RecMode) = 0;
    // The event's part settings block.
    virtual void LoadData(const std::array<std::uint8_t, 201>& Block) = 0;
    // Plays what is due at CurTime; true while the part has notes left to play.
    virtual bool Play(double CurTime) = 0;
    // Note-offs for the notes the part has sounding now; it plays on from there.
    virtual void MuteActiveNotes() = 0;
    // -1 mutes the part (its sounding notes end first; it keeps its place and
    // sends no new notes), 0 lets it sound again.
    virtual void SetMuteStatus(std::int16_t NewStatus) = 0;
    // Appends the part's note and patch records to List.
    virtual Render_MidiEventColClass& Render_GetEvents(Render_MidiEventColClass& List) = 0;
};

struct PartPlayerServices {
    std::function<std::unique_ptr<QChordPlayer>()> NewQChord;
    std::function<std::unique_ptr<MCPartPlayer>()> NewMCPart;
    // Builds the Music Creator song's part players and timeline (unset: nothing).
    std::function<void()> MC_PreparePlayback;
    // The Music Creator song rendered, one list per Music Creator channel, each
    // opening with its header (unset: no lists).
    std::function<std::vector<Render_MidiEventColClass>()> MC_RenderSong;
};

// Every member of PartPlayerServices, for the start-up wiring's check.
inline constexpr auto kPartPlayerHooks = hooks::List(
    hooks::Hook("NewQChord", &PartPlayerServices::NewQChord),
    hooks::Hook("NewMCPart", &PartPlayerServices::NewMCPart),
    hooks::Hook("MC_PreparePlayback", &PartPlayerServices::MC_PreparePlayback),
    hooks::Hook("MC_RenderSong", &PartPlayerServices::MC_RenderSong));
static_assert(hooks::ListsEveryMember<PartPlayerServices>(kPartPlayerHooks), "list every member of PartPlayerServices");
PartPlayerServices& PartPlayers();
void ResetPartPlayers();

}  // namespace mvr
