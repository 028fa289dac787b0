#pragma once
// One live performance of one channel against the song clock: a recording, a
// practice run or the channel wizard's test run. While it runs the rest of the
// song plays (not in practice or test), the metronome clicks, the views follow
// the position, and every key the poller reports plays its note, QChord or
// accompaniment part through the key map; in a recording every finished note,
// QChord and part becomes an event of the recorded channel, committed when the
// run ends (old events in the recorded span deleted first in overwrite mode),
// and the play position returns to where it was.
//
// A run is set up by StartRecording and then made of passes, each run from a
// timer: a recording's by LoopStep (which ends the run once a stop was asked
// for), a practice or test run's by StartRecording in timer mode. Every note the
// run starts is ended: by its key's release, by the forced release of every held
// key when the run stops, and through the counts of live holds, which send a
// note's note-on when its first hold begins and its note-off when its last ends.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "input/KeyMap.h"
#include "model/EventRecords.h"
#include "output/PartPlayers.h"
#include "transport/RunMetronome.h"

namespace mvr {

class CHannelPlayerClass;
class AudioRunMixer;
class AudioRunPlayer;
class VGetTickCount;

// Per MIDI note, how many live holds (note keys and QChord notes of the run) keep
// it sounding; zeroed at the start of every run.
extern std::array<std::int32_t, 128> NoteHoldCounts;
// Set when the user closes the recording keyboard display during a run: it ends
// the run like EndRecording, and is cleared at the start of every call.
extern bool RecLayoutClosed;

// Record modes.
inline constexpr std::int32_t kRecordMerge = 0;
inline constexpr std::int32_t kRecordOverwrite = 1;
// The channel IDs of the practice channel without a usable channel, and of the
// channel wizard's test.
inline constexpr std::int32_t kPracticeChannelID = -1000;
inline constexpr std::int32_t kTestChannelID = -2000;

class RecorderClass {
public:
    RecorderClass();
    ~RecorderClass();
    RecorderClass(const RecorderClass&) = delete;
    RecorderClass& operator=(const RecorderClass&) = delete;

    VGetTickCount* Clock = nullptr;  // set by the starter: SharedSongClock
    bool EndRecording = false;
    bool Is_Recording = false;
    double EndTime = -1.0;           // beats; -1 for no end
    bool PracticeMode = false;
    bool ScrollEventsEditor = false;
    // Raised as the last step of the stop sequence.
    std::function<void()> RecStopped;

    // The set-up of a run (TimerMode false), or one pass of a running practice
    // or test run followed by the loop test (TimerMode true; the other
    // arguments are then not used). True when the set-up succeeded (also when
    // the run then ended on "Error setting clock"); false when the input could
    // not start or the channel is unknown, and on every timer-mode call.
    bool StartRecording(double TimePos, float ClockFactor, std::int32_t ChannelID, std::int32_t RecordMode,
                        bool UseMetronome, bool TimerMode);
    // One step of a recording's loop: ends the run when a stop was asked for
    // (false), else, once the first key came when the run waits for it, one pass
    // (true).
    bool LoopStep();
    // The run waits for the first key before the clock starts.
    bool WaitingForKey() const { return phase_ == Phase::WaitingForKey; }
    // The set-up is going on: it lets window messages run (the recording
    // keyboard's showing, the event player's stop), and the run is not on yet.
    bool SettingUp() const { return phase_ == Phase::SettingUp; }

    // What the run holds, for tests and diagnostics.
    bool KeyIsDown(std::int32_t Key) const;
    std::int32_t ActiveQChords() const { return static_cast<std::int32_t>(qPlayers_.size()); }
    std::int32_t RecChannelIndex() const { return recChannelI_; }

private:
    enum class Phase { Created, SettingUp, WaitingForKey, Running, Stopped };

    // What a held key started: the type and data taken at its press, so that
    // its release ends what it started whatever the key map says by then.
    struct HeldKey {
        bool Down = false;
        std::uint8_t Type = 0;
        NoteData Note{};             // the note a note key plays (its note resolved)
        QChordData Chord{};          // the chord a QChord key plays
        MCEventData Style{};         // the part a style key plays
        double StartTime = 0.0;
        std::array<std::int32_t, 6> ShownNotes{};  // the chord notes shown at the press
        std::int32_t ShownCount = 0;
        std::int32_t PlayerIndex = -1;  // QChord or style player
    };

    bool SetUp(double TimePos, float ClockFactor, std::int32_t ChannelID, std::int32_t RecordMode,
               bool UseMetronome);
    // The last of the set-up: the metronome, the clock, and the event
    // player started (false: the clock was refused and the run has ended).
    bool StartClock();
    void Pass();
    void Refresh(double CurTime, std::int32_t CurMS);
    // Ends the run: fromStep 1 stops the event player and ends every sounding
    // note first, 2 (the player never started) goes straight to the release of
    // the held keys, the take and the restoring of the song's state.
    void StopSequence(int fromStep);
    bool StopRequested() const;

    void KeyPressed(std::int32_t Key);
    void KeyReleased(std::int32_t Key);
    void NoteKey_Pressed(std::int32_t Key, std::int32_t Note);
    void NoteKey_Released(std::int32_t Key);
    void QChordKey_Pressed(std::int32_t Key);
    void QChordKey_Released(std::int32_t Key);
    void StyleKey_Pressed(std::int32_t Key);
    void StyleKey_Released(std::int32_t Key);
    void SpecialKey_Pressed(std::int32_t Key);
    void Play_QChordNotes(double Time, std::int32_t Index);
    void HoldNote(std::int32_t Note, std::int32_t Velocity);
    void LetGoNote(std::int32_t Note);
    void ShowNote(std::int32_t Note);
    void HideNote(std::int32_t Note);

    Phase phase_ = Phase::Created;
    double timePos_ = 0.0;
    std::int32_t channelID_ = 0;
    std::int32_t recordMode_ = kRecordMerge;
    bool useMetronome_ = false;
    bool engineOn_ = false;

    std::int32_t recChannelI_ = -1;
    float recIntensity_ = 1.0f;
    double savedPlayPos_ = 0.0;
    double curTime_ = 0.0;      // the position read at the start of the last pass
    std::int32_t lastRefreshMS_ = 0;

    RunMetronome metronome_;

    struct ChannelPlayer;
    std::vector<ChannelPlayer> channelPlayers_;
    std::unique_ptr<AudioRunMixer> mixer_;
    struct AudioPlayer;
    std::vector<AudioPlayer> audioPlayers_;
    std::array<bool, 100> muted_{};
    std::array<bool, 100> mutedApplied_{};

    std::array<HeldKey, kKeyMapEntries> keys_{};
    // Compact lists: removing a player moves the last one into its place.
    std::vector<std::unique_ptr<QChordPlayer>> qPlayers_;
    std::vector<std::int32_t> qKeys_;   // the key of each QChord player
    std::vector<std::unique_ptr<MCPartPlayer>> mcPlayers_;
    std::vector<std::int32_t> mcKeys_;  // the key of each style player
};

// The recorder of the transport window's recordings and the one of the
// keyboard window's practice; each is replaced by a new one for every run.
std::unique_ptr<RecorderClass>& MainRecorder();
std::unique_ptr<RecorderClass>& PracticeRecorder();
// Whether either of them is running.
bool MainRecorderRecording();
bool PracticeRecorderRecording();
// Whether a recorder, any of them, is setting a run up. What its set-up lets
// run starts no other run (it would replace the recorder being set up, or run
// beside it) and runs no hot key: the run is as good as on.
bool RunSettingUp();

// Forgets both recorders and the run tables, as at program start; for tests.
void ResetRecorders();

}  // namespace mvr
