#pragma once
// A Standard MIDI File read into the current project. ImportMidi works in two
// phases. Reading walks the file's chunks and the events of every "MTrk" chunk
// and keeps, in file order, the channel events the project can hold (program
// changes, volume and pan controllers, notes), the tempo events, the first track
// name (the project's title) and the text events (lines of its comment).
// Building then replaces the tempo map and adds one project channel per MIDI
// channel that plays a note-on, with that channel's first program, volume and
// pan, and its notes paired from note-on and note-off events.
//
// The reader is lenient where files differ (format 0, 1 or 2, any track count,
// unknown chunks, unknown status bytes, bytes after an end-of-track) and strict
// where they are damaged: anything that runs past the end of the file, a negative
// chunk length or a time past 2^31 ticks ends the import with false. Every step
// of the reading moves forward, so no file makes it loop.
//
// A set-tempo event at tick 0 (in any track) sets the song tempo; one later in
// the song is a tempo change at its tick, in whichever track it stands.
//
// One instance serves one import. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "project/MidiFileExport.h"

namespace mvr {

class ChannelClass;

// One channel event as the reader keeps it.
struct MidiImportEvent {
    std::uint8_t Kind = 0;     // 1 program change, 2 volume, 3 pan, 4 note on, 5 note off
    std::int32_t Tick = 0;     // since the start of its track
    std::uint8_t Channel = 0;  // MIDI channel 0..15
    std::uint8_t Value = 0;    // note, program or controller value
    std::uint8_t Velocity = 0; // notes only
};

struct MidiImportTempo {
    std::int32_t BPM = 0;
    std::int32_t Tick = 0;
};

inline constexpr std::uint8_t kMidiImportProgram = 1;
inline constexpr std::uint8_t kMidiImportVolume = 2;
inline constexpr std::uint8_t kMidiImportPan = 3;
inline constexpr std::uint8_t kMidiImportNoteOn = 4;
inline constexpr std::uint8_t kMidiImportNoteOff = 5;

inline constexpr const char* kMidiImportTimeFormatMessage = "Time format not supported";
inline constexpr const char* kMidiImportErrorMessage = "Error loading Midi file";
inline constexpr const char* kMidiImportWarning =
    "This is a experimental function and some Midi file\r\nwon't be compatible with Melvora";

class MidiImport_Class {
public:
    // Reads the file and builds the channels. Texts receives the title (the
    // first track name) and has every text line appended to its comment. True
    // only when both phases ran to their end; after a false the project may be
    // partly changed (the caller then starts a new project).
    bool ImportMidi(const std::string& FileName, ProjectInfoRecord& Texts);
    // The same from the file's bytes.
    bool ImportMidiData(std::vector<std::uint8_t> Data, ProjectInfoRecord& Texts);

    // Reading alone, from bytes in memory: fills the records, the tempo changes,
    // the song tempo and the division. False for a file that is not a MIDI file
    // or is damaged; Texts as above.
    bool ReadMidiData(std::vector<std::uint8_t> Data, ProjectInfoRecord& Texts);

    // The variable-length quantity at Position of FileData (up to four bytes);
    // LastPos receives the position of its last byte. False when it runs past the
    // end of the data. Four bytes all with bit 7 set give the low 7 bits of the
    // first and LastPos = Position.
    bool Get_VariableLength_Value(std::size_t Position, std::size_t& LastPos, std::int32_t& Value) const;

    // What the reading produced.
    const std::vector<MidiImportEvent>& Events() const { return EventRecords; }
    const std::vector<MidiImportTempo>& Tempos() const { return TempoChanges; }
    std::int32_t SongTempo() const { return songTempo_; }
    std::int32_t Division() const { return division_; }
    // The MIDI channels that got a project channel, in the order they were added.
    const std::vector<std::int32_t>& ChannelsAdded() const { return added_; }

private:
    struct Reader;
    bool BuildChannels();
    // Among the working list of Channel, the position of the entry with the
    // smallest tick, the lowest position among equal ticks; -1 when the list is
    // empty (or holds only ticks of 268,435,455 and more).
    std::int32_t FindEarliestEvent(std::int32_t Channel);
    // Takes out the entry FindEarliestEvent just found: the list's last entry
    // moves into its place.
    void RemoveEarliestEvent(std::int32_t Channel, std::int32_t Index);
    // Adds the note of key k ending at Tick to List when it is long enough.
    void EndNote(ChannelClass& List, std::int32_t Key, std::int32_t Tick);

    std::vector<std::uint8_t> FileData;
    std::vector<MidiImportEvent> EventRecords;
    std::vector<MidiImportTempo> TempoChanges;
    std::array<std::int32_t, 16> ChannelLast{};
    std::int32_t songTempo_ = 120;
    std::int32_t division_ = 0;
    std::vector<std::int32_t> added_;

    // The working lists of the building phase, and for each a heap of its
    // entries' (tick, position) keys so that the earliest is found at once.
    std::array<std::vector<MidiImportEvent>, 16> ChannelEvents;
    std::array<std::vector<std::uint64_t>, 16> earliest_;
    struct OpenNote {
        bool Sounding = false;
        std::int32_t StartTick = 0;
        std::uint8_t Velocity = 0;
    };
    std::array<OpenNote, 129> OpenNoteTable{};
};

}  // namespace mvr
