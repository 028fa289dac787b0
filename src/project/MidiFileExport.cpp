/*
 * Turns the song into a Standard MIDI File in memory and writes it to disk in one step.
 * Export_MidiFile has to render first, because BuildMidiFile only reads what the capture buffers,
 * SongBPM, TempoMap and the channel table hold at that moment. The append helpers add to the end
 * of a byte vector, and a track's data is finished before AppendChunk writes it, since the length
 * goes in front of the data.
 */
#include "project/MidiFileExport.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "output/MidiCapture.h"
#include "platform/files/AtomicFile.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "transport/ExportRendering.h"
#include "transport/ExportServices.h"

namespace mvr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 28 bits, four groups of seven. A fifth group would not fit in the 32-bit work value of
// Write_VarLength.
constexpr std::int32_t kLargestQuantity = 0x0FFFFFFF;
constexpr std::int32_t kSlowestTempo = 0xFFFFFF;  // three bytes of microseconds
constexpr std::uint8_t kMetaText = 0x01;
constexpr std::uint8_t kMetaAuthor = 0x02;
// Outputs 16..31 play on the second MIDI port.
constexpr std::uint8_t kMetaPort = 0x21;

void Append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Highest byte first, as MIDI files store numbers: 192 becomes 00 00 00 C0.
void AppendLongBE(Bytes& out, std::int32_t value) {
    for (std::int32_t n = 4; n >= 1; --n) out.push_back(Get_LongByte(n, value));
}

// The id must have four characters. The length counts the data alone, without the eight bytes of
// id and length.
void AppendChunk(Bytes& out, const char* id, const Bytes& data) {
    Append(out, id);
    AppendLongBE(out, static_cast<std::int32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// The leading 0 is the event's own delta, so the track data before it must end with a complete
// event.
void AppendEndOfTrack(Bytes& out) { out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00}); }

// Writes no delta time: the caller must have appended one just before. At 120 BPM the three tempo
// bytes are 07 A1 20 (500000).
void AppendTempoEvent(Bytes& out, std::int32_t bpm) {
    const std::int32_t us = MidiTempoMicroseconds(bpm);
    out.insert(out.end(), {0xFF, 0x51, 0x03, Get_LongByte(3, us), Get_LongByte(2, us), Get_LongByte(1, us)});
}

// A text meta event at delta 0: the text in single-byte characters, cut to 255.
void AppendTextEvent(Bytes& out, std::uint8_t type, const std::string& utf8) {
    // Converted before it is cut, so that the limit counts single-byte characters and cannot split
    // a UTF-8 sequence.
    std::string text = text::Utf8ToCp1252(utf8);
    if (text.size() > kMidiTextMaxLength) text.resize(kMidiTextMaxLength);
    out.insert(out.end(), {0x00, 0xFF, type});
    Write_VarLength(out, static_cast<std::int32_t>(text.size()));
    Append(out, text);
}

// Only a CR LF pair becomes " - "; a lone CR or LF is copied as it is.
std::string ReplaceLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += " - ";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Whether a channel in use plays through the output.
bool OutputUsed(std::int32_t output) {
    for (int slot = 0; slot < kUserChannelSlots; ++slot) {
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        if (ChannelSlotInUse(slot) && !IsAudioChannel(r) && r.OutputIndex == output) return true;
    }
    return false;
}

}  // namespace

std::uint8_t Get_LongByte(std::int32_t N, std::int32_t Value) {
    // The range check also keeps the shift below within 0 to 24 bits.
    if (N < 1 || N > 4) return 0;
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(Value) >> (8 * (N - 1))) & 0xFF);
}

void Write_VarLength(Bytes& Out, std::int32_t Value) {
    // The groups are stacked in work with the first byte to write lowest. For 200, work starts as
    // 0x48, then becomes 0x4881, and the loop below writes 81 48. It stops after the byte without
    // bit 7, which is the lowest group.
    std::uint32_t value = static_cast<std::uint32_t>(std::clamp(Value, 0, kLargestQuantity));
    std::uint32_t work = value & 0x7F;
    while ((value >>= 7) != 0) {
        work <<= 8;
        work |= (value & 0x7F) | 0x80;
    }
    for (;;) {
        const auto byte = static_cast<std::uint8_t>(work & 0xFF);
        Out.push_back(byte);
        if ((byte & 0x80) == 0) break;
        work >>= 8;
    }
}

std::int32_t MidiTempoMicroseconds(std::int32_t BPM) {
    if (BPM <= 0) return kSlowestTempo;
    // 120 BPM gives 500000. At 3 BPM the result, 20000000, no longer fits three bytes and is cut
    // to 16777215.
    const double us = RoundHalfEven(60000000.0 / BPM);
    return static_cast<std::int32_t>(std::min(us, static_cast<double>(kSlowestTempo)));
}

Bytes MidiTempoTrackData(std::int32_t SongTempo, const TempoChangeClass& Map) {
    Bytes out{0x00};
    AppendTempoEvent(out, SongTempo);
    double lastTick = 0.0;
    for (const TempoChangeRecord& change : Map.ListedChanges()) {
        // lastTick stays as it is for a change left out, so the next delta still covers the whole
        // gap.
        if (change.TempoBPM <= 0) continue;
        // Beats 0.33 and 0.66 round to ticks 63 and 127, so the second delta is 64 and the sum
        // stays exact.
        const double tick = std::max(0.0, RoundHalfEven(change.BeatN * MidiTicksPerBeat));
        Write_VarLength(out, ClampToLong(tick - lastTick));
        AppendTempoEvent(out, change.TempoBPM);
        lastTick = tick;
    }
    AppendEndOfTrack(out);
    return out;
}

Bytes MidiTextTrackData(const ProjectInfoRecord& Texts, const std::string& DateText) {
    Bytes out;
    const std::string comment = Texts.Comment.empty() ? std::string(kMidiExportNoComment)
                                                      : ReplaceLineBreaks(Texts.Comment);
    AppendTextEvent(out, kMetaText, Texts.Title + " - " + comment);
    // An empty author writes no event, while the title and date events are written in every case.
    if (!Texts.Author.empty()) AppendTextEvent(out, kMetaAuthor, Texts.Author);
    AppendTextEvent(out, kMetaText, DateText);
    AppendEndOfTrack(out);
    return out;
}

std::string MidiExportDateText(std::chrono::system_clock::time_point When) {
    const std::time_t t = std::chrono::system_clock::to_time_t(When);
    std::tm tm{};
    // The date is that of the local time zone.
    localtime_r(&t, &tm);
    char date[16];
    // When strftime returns 0 the buffer's content is undefined, so it is made an empty string.
    if (std::strftime(date, sizeof date, "%m/%d/%Y", &tm) == 0) date[0] = '\0';
    return std::string("- ") + date;
}

Bytes BuildMidiFile(const ProjectInfoRecord& Texts, const std::string& DateText) {
    Bytes file;
    Append(file, "MThd");
    // Header length 6, format 1, a track count of 0 to be filled in at the end, and the division
    // 00 C0. The assertion below ties those last two bytes to MidiTicksPerBeat.
    file.insert(file.end(), {0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0xC0});
    static_assert(MidiTicksPerBeat == 0xC0);
    // The low byte of the track count, which takes up bytes 10 and 11. The high byte stays 0, so
    // the count must fit in one byte.
    const std::size_t countAt = 11;
    std::uint8_t tracks = 0;

    AppendChunk(file, "MTrk", MidiTempoTrackData(SongBPM, TempoMap));
    ++tracks;
    AppendChunk(file, "MTrk", MidiTextTrackData(Texts, DateText));
    ++tracks;

    for (std::int32_t output = 0; output < kMidiCaptureChannels; ++output) {
        const auto o = static_cast<std::size_t>(output);
        const std::int32_t length = MidiCaptureLength[o];
        if (length <= 0 || !OutputUsed(output)) continue;
        Bytes track;
        // Nine more bytes: five for the port event and four for the end of the track.
        track.reserve(static_cast<std::size_t>(length) + 9);
        if (output >= 16) track.insert(track.end(), {0x00, 0xFF, kMetaPort, 0x01, 0x01});
        const std::vector<std::uint8_t>& body = MidiCaptureBuffers[o];
        // Only the captured length is copied, and never more than the buffer holds.
        track.insert(track.end(), body.begin(), body.begin() + std::min<std::size_t>(length, body.size()));
        AppendEndOfTrack(track);
        AppendChunk(file, "MTrk", track);
        ++tracks;
    }
    file[countAt] = tracks;
    return file;
}

bool Export_MidiFile(const std::string& Path, const ProjectInfoRecord& Texts) {
    exporting::ShowStatus("Exporting to midi", "0 %");
    Render_MidiExport();
    const Bytes file = BuildMidiFile(Texts, MidiExportDateText(std::chrono::system_clock::now()));
    std::string why;
    const bool written =
        fs::ReplaceFileAtomically(Path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), &why,
                                  fs::TargetName::AsGiven);
    // The file has been built from copies of the captured bytes, so the capture can be reset below
    // whether or not the write succeeded.
    if (written)
        exporting::SetStatusLabel2("100 %");
    else
        ui::ShowError(kMidiExportError);
    exporting::CloseStatus();
    ResetMidiCapture();
    return written;
}

}  // namespace mvr
