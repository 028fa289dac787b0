/*
 * Reads a first-generation project strictly front to back: texts, metronome and tempo, a note
 * shift, fields to be stepped over, fifteen channel headers, then fifteen event lists. Values
 * before the event lists are checked before the project is touched; the lists are turned into
 * channels as they are read, so a failure there leaves a partly filled project for the caller to
 * discard. File times are milliseconds and become beats through the tempo. Lengths and counts are
 * held against the bytes that remain before they are used.
 */
#include "project/ImportProjectV1.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "output/GCM_Midi.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "project/ProjectState.h"

namespace mvr {
namespace {

constexpr int kChannels = 15;
// Length given to a note that is still sounding when its channel's events end.
constexpr std::int32_t kUnreleasedNoteMs = 5000;

struct ChannelHeader {
    std::string Name;
    std::int32_t Patch = 0;
    std::uint8_t Volume = 0;
    std::int32_t Pan = 0;
};

// A text with a 32-bit length in front; false for a negative length or one
// that runs past the end.
bool ReadText32(io::BinaryReader& r, std::string& out, bool& present) {
    // A length of 0 is valid: the text is empty and present is false, which lets the caller keep
    // its own value.
    const std::int32_t n = r.ReadInt32();
    if (!r.Ok() || n < 0 || !r.CanRead(n)) return false;
    present = n != 0;
    out = text::Cp1252ToUtf8(r.ReadBytes(n));
    return r.Ok();
}

bool Skip(io::BinaryReader& r, std::int64_t n) {
    if (n < 0 || !r.CanRead(n)) return false;
    (void)r.ReadBytes(n);
    return r.Ok();
}

// A 16-bit byte count and that many bytes.
bool SkipText16(io::BinaryReader& r) {
    const std::uint16_t n = r.ReadUInt16();
    return r.Ok() && Skip(r, n);
}

// The fields the import does not use (9, 10 and 11), as the version has them.
bool SkipUnusedFields(io::BinaryReader& r, std::int32_t version) {
    if (version > 1) {
        const std::int32_t count = r.ReadInt32();
        // An entry takes at least 7 bytes, a 2-byte length and 5 more, so 70 remaining bytes allow
        // no count above 10. This stops a damaged count before the loop starts.
        if (!r.Ok() || count < 0 || count > r.Remaining() / 7) return false;
        for (std::int32_t i = 0; i < count; ++i)
            if (!SkipText16(r) || !Skip(r, 5)) return false;
    }
    if (version >= 3) {
        const std::int32_t n = r.ReadInt32();
        if (!r.Ok()) return false;
        // The number is the highest index, not a count: 2 means three records, 3 * 38 = 114 bytes,
        // and a negative one means none. The product is taken in 64 bits so that it cannot
        // overflow.
        if (n >= 0 && !Skip(r, (static_cast<std::int64_t>(n) + 1) * 38)) return false;
    }
    const std::int32_t m = r.ReadInt32();
    // The smallest entry is 24 bytes and a 2-byte length, hence 26.
    if (!r.Ok() || m < 0 || m > r.Remaining() / 26) return false;
    for (std::int32_t i = 0; i < m; ++i)
        if (!Skip(r, 24) || !SkipText16(r)) return false;
    return true;
}

bool InRange(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

// One channel's notes from its event list; false for an event the file cannot mean.
bool ReadChannelNotes(io::BinaryReader& r, std::int32_t count, std::int32_t shift, double msPerBeat,
                      ChannelClass& cc) {
    // Indexed by note number: the start of the note now sounding, or -1 for silence. 0 cannot mark
    // silence, as a note may start at time 0.
    std::array<std::int32_t, 129> startMs;
    std::array<std::int32_t, 129> velocity{};
    startMs.fill(-1);
    const auto addNote = [&](std::int32_t note, std::int64_t endMs) {
        // Negative when the file's times run backwards. A length of 0 is accepted.
        const std::int64_t length = endMs - startMs[static_cast<std::size_t>(note)];
        if (length < 0) return false;
        NoteData n;
        n.Note = static_cast<std::uint8_t>(note);
        n.Velocity = static_cast<std::uint8_t>(velocity[static_cast<std::size_t>(note)]);
        n.Length = static_cast<double>(length) / msPerBeat;
        cc.AddNewEvent(EventType_Note, static_cast<double>(startMs[static_cast<std::size_t>(note)]) / msPerBeat, &n);
        return true;
    };
    for (std::int32_t e = 0; e < count; ++e) {
        const std::int32_t time = r.ReadInt32();
        // The low byte is the status, the next the note, the third the velocity: 0x7F3C90 is a
        // note-on for note 60 at velocity 127. The status's low four bits are ignored, since the
        // channel comes from the list being read.
        const std::uint32_t message = r.ReadUInt32();
        if (!r.Ok() || time < 0) return false;
        const std::uint32_t status = message & 0xFF;
        // Masking wraps a shifted note into 0 to 127 instead of refusing it: 120 shifted by 12
        // gives 132 and becomes 4, and 2 shifted by -5 becomes 125.
        const std::int32_t note =
            static_cast<std::int32_t>((static_cast<std::int64_t>((message >> 8) & 0xFF) + shift) & 127);
        const std::int32_t vel = static_cast<std::int32_t>((message >> 16) & 0xFF);
        const std::size_t n = static_cast<std::size_t>(note);
        switch (status >> 4) {
            case 0x9:
                if (vel > 127) return false;
                // A second start of a sounding note ends the first one at that moment, so the two
                // do not overlap.
                if (startMs[n] >= 0 && !addNote(note, time)) return false;
                startMs[n] = time;
                velocity[n] = vel;
                break;
            case 0x8:
                // A release with no note sounding is passed over.
                if (startMs[n] >= 0) {
                    if (!addNote(note, time)) return false;
                    startMs[n] = -1;
                }
                break;
            default: break;
        }
    }
    // Notes never released are closed here. At 120 BPM a beat is 500 ms, so they end 10 beats
    // after their start.
    for (std::int32_t note = 0; note < 129; ++note) {
        if (startMs[static_cast<std::size_t>(note)] < 0) continue;
        if (!addNote(note, static_cast<std::int64_t>(startMs[static_cast<std::size_t>(note)]) + kUnreleasedNoteMs))
            return false;
        startMs[static_cast<std::size_t>(note)] = -1;
    }
    return true;
}

}  // namespace

bool Import_ProjectV1(io::BinaryReader& FileNo, const std::string& VersionText) {
    ui::MsgBox("Note that Melvora 2 save files are not compatible with Melvora 1.\r\n"
               "If you plan to keep using Melvora 1, don't overwrite the files \r\n"
               "created with it.",
               ui::Buttons::OK, ui::Icon::Warning);
    // Reads the leading digits, so "03" gives 3. Text without any gives 0, which is then read with
    // the layout of version 1.
    std::int32_t version = 0;
    for (const char c : VersionText) {
        if (c < '0' || c > '9') break;
        version = version * 10 + (c - '0');
    }
    if (version > 3) {
        ui::ShowError("Format Version not supported");
        return false;
    }

    io::BinaryReader& r = FileNo;
    std::string title, author, comment;
    bool hasTitle = false, hasAuthor = false, hasComment = false;
    if (!ReadText32(r, title, hasTitle) || !ReadText32(r, author, hasAuthor) || !ReadText32(r, comment, hasComment))
        return false;
    const std::int32_t metronomeVolume = r.ReadInt32();
    const std::int32_t beatMs = r.ReadInt32();
    const std::int32_t metronomeNote = r.ReadInt32();
    if (!r.Ok() || beatMs < 0 || !InRange(metronomeVolume, 0, 100) || !InRange(metronomeNote, 0, 127)) return false;
    // 500 ms per beat gives 120 BPM, and 0 stands for the default of 80. Beats of 120,000 ms or
    // more round to 0 and are refused below, since the tempo is divided by later.
    const std::int32_t bpm = beatMs == 0 ? 80 : static_cast<std::int32_t>(RoundHalfEven(60000.0 / beatMs));
    if (bpm <= 0) return false;

    if (!Skip(r, 16)) return false;
    const std::int32_t shiftA = r.ReadInt32();
    const std::int32_t shiftB = r.ReadInt32();
    // Added in 64 bits, so that a sum too large for 32 bits is seen and refused rather than
    // wrapped.
    const std::int64_t shift = static_cast<std::int64_t>(shiftA) + shiftB;
    if (!r.Ok() || !InRange(shift, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))
        return false;
    if (!SkipUnusedFields(r, version)) return false;

    std::array<ChannelHeader, kChannels> headers;
    for (ChannelHeader& h : headers) {
        bool present = false;
        if (!ReadText32(r, h.Name, present)) return false;
        h.Patch = r.ReadInt32();
        h.Volume = r.ReadByte();
        h.Pan = r.ReadInt32();
        if (!r.Ok() || !InRange(h.Patch, 0, 127) || h.Volume > 127 || !InRange(h.Pan, 0, 127)) return false;
    }

    // The project is changed from here on. Empty texts leave what is already there.
    if (hasTitle) ProjectInfo.Title = title;
    if (hasAuthor) ProjectInfo.Author = author;
    if (hasComment) ProjectInfo.Comment = comment;
    MetronomeVolume = metronomeVolume;
    MetronomeNote = metronomeNote;
    SongBPM = bpm;
    // Taken from the rounded tempo, not from beatMs, so that notes keep their times in
    // milliseconds. With 510 ms the tempo is 118 and a beat 508.47 ms, so a note at 510 ms lands
    // just after beat 1.
    const double msPerBeat = 60000.0 / static_cast<double>(SongBPM);
    ChannelNameCounter = 0;

    for (int c = 1; c <= kChannels; ++c) {
        const std::int32_t count = r.ReadInt32();
        // An event is 8 bytes, a time and a message. A negative count passes this test and is
        // skipped on the next line.
        if (!r.Ok() || count > r.Remaining() / 8) return false;
        if (count <= 0) continue;  // a list of no events (0 or less): no channel
        const ChannelHeader& h = headers[static_cast<std::size_t>(c - 1)];
        const std::int32_t id = GetFreeChannelID();
        const std::int32_t slot = AddChannel(id, false, -1, true, "");
        if (slot < 0) return false;
        ChannelRecord& rec = ChannelTable[static_cast<std::size_t>(slot)];
        rec.Name = FixedChannelName(h.Name);
        // The output follows the place in the file, not the number of channels made, so skipped
        // lists do not shift later ones. Output 9 matters most: it takes its patches from the drum
        // list.
        rec.OutputIndex = static_cast<std::uint8_t>(c);
        rec.Pan = static_cast<std::uint8_t>(h.Pan);
        // Scales 0 to 127 down to 0 to 100: 127 gives 100, and 64 gives 50.39, rounded to 50.
        rec.Intensity = static_cast<std::uint8_t>(RoundHalfEven(h.Volume / 1.27));
        rec.Patch = static_cast<std::int16_t>(h.Patch);
        if (ChannelsListView* list = Views().ChannelsList) list->AddNew_Channel(id, true);
        ChannelObjectsEntry& o = ChannelObjects[static_cast<std::size_t>(slot)];
        if (!ReadChannelNotes(r, count, static_cast<std::int32_t>(shift), msPerBeat, *o.ChannelClass)) return false;
        // The editor copies from the channel's events, so it is loaded only once the notes are in.
        if (o.EventsEditor) o.EventsEditor->LoadData_From_ChannelClass();
    }

    // Pans are applied after the last list has been read, so a file refused on the way gets none
    // of them applied.
    for (int i = 0; i < kUserChannelSlots; ++i) {
        if (!ChannelSlotInUse(i)) continue;
        const ChannelRecord& rec = ChannelTable[static_cast<std::size_t>(i)];
        SetImportedChannelPan(rec.ChannelID, rec.Pan);
    }
    return true;
}

}  // namespace mvr
