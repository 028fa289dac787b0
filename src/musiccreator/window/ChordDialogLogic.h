#pragma once
// What the chord dialog ("Set chord") decides: the seven chords of the song key
// with their captions, the chord a list selection makes current, whether "Ok"
// may close, and the listening chord: C of octave 3 upward (notes 48 + root and
// 48 + root + each interval of the chord type), all at velocity 100 on one
// output, silenced 2000 ms after the last listening start.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/events/RuleCaptions.h"
#include "model/EventRecords.h"

namespace mvr {

class QChordClass;

inline constexpr const char* kSelectChordMessage = "Please select a chord";
inline constexpr std::int64_t kChordListeningMs = 2000;
inline constexpr std::int32_t kChordListeningVelocity = 100;

struct InKeyChord {
    std::int32_t Root = 0;  // 0..11
    std::int32_t Type = 0;  // ChordType: 0 major, 1 minor
};

// The seven chords of key SongKey (0..11) in KeyMode (0 major, 1 minor).
std::array<InKeyChord, 7> LoadChords(std::int32_t SongKey, std::int32_t KeyMode);
// The long names of every chord type in table order.
std::vector<std::string> ChordTypeNames();

// The listening record: root and type (-1 counts as 0), octave 3, notes 48 +
// root and one more per interval digit, all notes together.
QChordData BuildPreviewChord(std::int32_t Root, std::int32_t ChordType);

// "Ok" closes with a default chord chosen, or with both a note and a type.
inline bool ChordChoiceComplete(bool DefaultSelected, bool NoteSelected, bool TypeSelected) {
    return DefaultSelected || (NoteSelected && TypeSelected);
}

// The listening: plays a chord on an output and silences the output 2000 ms
// after the last start.
class ChordListening {
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds
    // Where notes go: on (true) or off, output, note, velocity; and the
    // silencing of a whole output.
    using NoteSender = std::function<void(bool On, std::int32_t Output, std::int32_t Note, std::int32_t Velocity)>;
    using OutputSilencer = std::function<void(std::int32_t Output)>;

    // Defaults: the program's millisecond clock, Midi_NoteOn/Midi_NoteOff and
    // Midi_ChannelNotesOff.
    explicit ChordListening(Clock Now = {}, NoteSender Send = {}, OutputSilencer Silence = {});
    ~ChordListening();
    ChordListening(const ChordListening&) = delete;
    ChordListening& operator=(const ChordListening&) = delete;

    // Silences Output, then sends the notes of the chord due at its start.
    void Play(std::int32_t Output, std::int32_t Root, std::int32_t ChordType);
    // The listening timer: once 2000 ms have passed since the last start,
    // silences the output and ends; true while it must keep running.
    bool TimerTick();
    // Ends listening at once: the output silenced (nothing when not listening).
    void Stop();
    bool Listening() const { return listening_; }
    // Milliseconds left until the silencing (0 when not listening).
    std::int64_t MsLeft() const;

private:
    Clock now_;
    NoteSender send_;
    OutputSilencer silence_;
    bool listening_ = false;
    std::int32_t output_ = 0;
    std::int64_t startMs_ = 0;
};

}  // namespace mvr
