#pragma once
// The song as a Standard MIDI File: format 1, 192 ticks per quarter note. The
// song is played offline through the MIDI capture (transport/ExportRendering.h),
// which leaves one track body per output; the file is then a tempo track (the
// project tempo and the tempo map), a text track (title, comment or "Created
// with Melvora", author, export date) and one track per output that a channel
// in use plays through, in output order. Tracks of outputs 16..31, which share
// the MIDI channels of outputs 0..15, open with a MIDI-port event naming port 1
// so that a player can keep them apart.
//
// Main thread only.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "project/ProjectState.h"

namespace mvr {

class TempoChangeClass;

inline constexpr const char* kMidiExportNoComment = "Created with Melvora";
inline constexpr const char* kMidiExportError = "Error exporting file";
// The longest text a text event carries, in characters.
inline constexpr std::size_t kMidiTextMaxLength = 255;

// Byte N of a 32-bit value: 1 the lowest to 4 the highest; 0 for any other N.
std::uint8_t Get_LongByte(std::int32_t N, std::int32_t Value);

// Appends Value as a variable-length quantity, the highest 7-bit group first and
// every byte but the last with bit 7 set. Values outside 0..0x0FFFFFFF (four
// groups) are written as the nearest of the two.
void Write_VarLength(std::vector<std::uint8_t>& Out, std::int32_t Value);

// Microseconds per quarter note of a tempo, to the nearest integer, kept within
// the three bytes of a set-tempo event (a tempo of 0 or less takes the slowest).
std::int32_t MidiTempoMicroseconds(std::int32_t BPM);

// The data of the tempo track: the project tempo at tick 0, then every change of
// the map in beat order. Each change's delta is the difference of the rounded
// absolute ticks, so the changes never drift from their beats. Changes of 0 BPM
// or less, which the song clock passes over, are left out.
std::vector<std::uint8_t> MidiTempoTrackData(std::int32_t SongTempo, const TempoChangeClass& Map);

// The data of the text track. DateText is the whole third text ("- " and the date).
std::vector<std::uint8_t> MidiTextTrackData(const ProjectInfoRecord& Texts, const std::string& DateText);
// "- " and the date as mm/dd/yyyy.
std::string MidiExportDateText(std::chrono::system_clock::time_point When);

// The whole file from the capture buffers as they stand, SongBPM, TempoMap and
// the channel table.
std::vector<std::uint8_t> BuildMidiFile(const ProjectInfoRecord& Texts, const std::string& DateText);

// Plays the song into the capture and writes the file at Path (replacing it
// whole, or leaving it as it was on failure: then "Error exporting file" is
// shown). The progress window shows "Exporting to midi" while it runs. True
// when the file was written.
bool Export_MidiFile(const std::string& Path, const ProjectInfoRecord& Texts = ProjectInfo);

}  // namespace mvr
