/*
 * Reads a Standard MIDI File and adds its notes, tempos and channel settings to the project in two
 * stages. ReadMidiData walks the bytes with a Reader and only collects flat lists of events and
 * tempo changes; BuildChannels then changes the tempo map and the channel table from those lists,
 * so it must run after a successful reading. Damage found by the Reader is thrown as Damaged and
 * becomes a false result before the tempo map or a channel is touched. Both stages share
 * division_, the ticks per beat, which turns every tick into a position in beats.
 */
#include "project/MidiImport_Class.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "model/ViewInterfaces.h"
#include "output/GCM_Midi.h"
#include "output/OutputFX.h"
#include "platform/files/AtomicFile.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "project/NewProject.h"
#include "project/ProjectState.h"
#include "transport/ExportServices.h"

namespace mvr {
namespace {

// No tick at or past this is ever taken as a channel's first setting or paired.
constexpr std::int32_t kNoTick = 268435455;
constexpr std::int32_t kLargestTempo = 32767;  // the tempo map holds 16-bit tempos
// Counted from 0: this is MIDI channel 10, the drum channel of General MIDI.
constexpr std::int32_t kDrumChannel = 9;
constexpr std::int32_t kFirstDrumKitEntry = 8;

// The reading stops at the first sign of damage.
struct Damaged {};

// The tick fills the upper 32 bits and the list position the lower 32, so comparing two keys as
// plain numbers orders them by tick first and by position among equal ticks.
std::uint64_t EarliestKey(std::int32_t tick, std::size_t position) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(tick)) << 32) | position;
}

}  // namespace

// The state of one reading: the position, the track and its tick, the running
// status (kept from track to track, as the file's bytes run on).
struct MidiImport_Class::Reader {
    MidiImport_Class& self;
    ProjectInfoRecord& texts;
    // Must be the object's own FileData, because Quantity reads through Get_VariableLength_Value,
    // which uses that member.
    const std::vector<std::uint8_t>& data;
    // Index of the next byte to read. Each handler must move it past its message, or the loop in
    // Track would read the same bytes again.
    std::size_t E = 0;
    // 64 bits wide, so that Track can add a delta and check the sum before Record and Tempo narrow
    // it to 32 bits.
    std::int64_t tick = 0;
    // The upper half of the last channel status byte, 0x8 to 0xE. A value below 8 means that no
    // status is running.
    std::uint8_t runningKind = 0;
    std::uint8_t channel = 0;
    // Kept for the whole file, so the first track name found in any track becomes the title and
    // later ones are passed over.
    bool titleTaken = false;

    // Reading past the end counts as damage, so callers need no bounds checks of their own.
    std::uint8_t At(std::size_t pos) const {
        if (pos >= data.size()) throw Damaged{};
        return data[pos];
    }

    // Does its own bounds check instead of using At, since too few bytes left is a plain "no" here
    // and not damage.
    bool EndOfTrackAt(std::size_t pos) const {
        return pos + 2 < data.size() && data[pos] == 0xFF && data[pos + 1] == 0x2F && data[pos + 2] == 0x00;
    }

    // last receives the index of the quantity's final byte, so what follows starts at last + 1.
    std::int32_t Quantity(std::size_t pos, std::size_t& last) const {
        std::int32_t value = 0;
        if (!self.Get_VariableLength_Value(pos, last, value)) throw Damaged{};
        return value;
    }

    // Count bytes from pos as text; fewer when the data ends first.
    std::string Text(std::size_t pos, std::size_t count) const {
        if (pos >= data.size()) return {};
        const std::size_t n = std::min(count, data.size() - pos);
        return text::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(data.data() + pos), n));
    }

    void Record(std::uint8_t kind, std::uint8_t value, std::uint8_t velocity) {
        // A data byte with its top bit set belongs to no valid message.
        if (value > 127 || velocity > 127) return;
        MidiImportEvent e;
        e.Kind = kind;
        e.Tick = static_cast<std::int32_t>(tick);
        e.Channel = channel;
        e.Value = value;
        e.Velocity = velocity;
        self.EventRecords.push_back(e);
        // Counts the events of each channel, which BuildChannels uses to reserve its lists.
        ++self.ChannelLast[channel];
    }

    void Tempo(std::size_t at, std::int32_t length) {
        // Too short to hold a tempo. The event is ignored, and Meta still steps over it by its
        // length.
        if (length < 3) return;
        const std::int32_t us = At(at) * 65536 + At(at + 1) * 256 + At(at + 2);
        // Zero would divide by zero below.
        if (us == 0) throw Damaged{};
        // The bytes 07 A1 20 make 500000 and so 120 BPM; 1831 microseconds would give 32769 BPM,
        // beyond the limit, and count as damage.
        const double bpm = RoundHalfEven(60000000.0 / us);
        if (bpm > kLargestTempo) throw Damaged{};
        const auto BPM = static_cast<std::int32_t>(bpm);
        // A tempo at tick 0 sets the project tempo, the last one read winning; later ones go to
        // the tempo map.
        if (tick == 0)
            self.songTempo_ = BPM;
        else
            self.TempoChanges.push_back({BPM, static_cast<std::int32_t>(tick)});
    }

    // E stands on the FF byte: the type follows it, then the length, then the data at D. Types
    // without a case are skipped by their length alone.
    void Meta() {
        const std::uint8_t type = At(E + 1);
        std::size_t last = 0;
        const std::int32_t length = Quantity(E + 2, last);
        const std::size_t D = last + 1;
        switch (type) {
            case 0x01:
            case 0x02:
                texts.Comment += Text(D, static_cast<std::size_t>(length)) + "\r\n";
                break;
            case 0x03:
                if (!titleTaken) texts.Title = Text(D, static_cast<std::size_t>(length));
                // Set even when the name is empty, so a later track name does not replace an empty
                // first one.
                titleTaken = true;
                break;
            case 0x51:
                Tempo(D, length);
                break;
            default:
                break;
        }
        // May lie past the end of the data. Track then either stops at its limit or meets damage
        // at the next read.
        E = D + static_cast<std::size_t>(length);
    }

    // A channel message of kind K whose data bytes start at `at`.
    void ChannelMessage(std::uint8_t K, std::size_t at) {
        switch (K) {
            case 0x9:
                Record(kMidiImportNoteOn, At(at), At(at + 1));
                E = at + 2;
                break;
            case 0x8:
                Record(kMidiImportNoteOff, At(at), At(at + 1));
                E = at + 2;
                break;
            case 0xC:
                Record(kMidiImportProgram, At(at), 0);
                E = at + 1;
                break;
            case 0xB: {
                const std::uint8_t controller = At(at);
                const std::uint8_t value = At(at + 1);
                // Volume and pan are the two controllers kept; the others are only stepped over.
                if (controller == 7) Record(kMidiImportVolume, value, 0);
                if (controller == 10) Record(kMidiImportPan, value, 0);
                E = at + 2;
                break;
            }
            case 0xA:
            case 0xE:
                // Read only for the bounds check, so that a message cut off by the end of the data
                // counts as damage.
                At(at + 1);
                E = at + 2;
                break;
            case 0xD:
                At(at);
                E = at + 1;
                break;
            // Not reached from Track, which passes kinds 0x8 to 0xE only. Another kind would leave
            // E where it is.
            default:
                break;
        }
    }

    // System messages other than F0 and FF: each is passed over with its data
    // bytes, and it ends the running status.
    void SystemMessage(std::uint8_t S) {
        std::size_t next = E + 1;
        // F7 carries a length like F0. Of the others, F2 has two data bytes, F1 and F3 have one,
        // and the rest have none.
        if (S == 0xF7) {
            std::size_t last = 0;
            const std::int32_t length = Quantity(E + 1, last);
            next = last + 1 + static_cast<std::size_t>(length);
        } else if (S == 0xF2) {
            next = E + 3;
        } else if (S == 0xF1 || S == 0xF3) {
            next = E + 2;
        }
        E = next;
        runningKind = 0;
    }

    // One track: its events from E up to its limit L or its end-of-track event.
    void Track(std::size_t L) {
        // Each track counts its time from 0 again, as the tracks of a file play side by side.
        tick = 0;
        while (E < L) {
            // Tested both before and after the delta, so an end marker that lacks its delta time
            // also ends the track.
            if (EndOfTrackAt(E)) return;
            std::size_t last = 0;
            tick += Quantity(E, last);
            // Record and Tempo store 32-bit ticks; a larger one would wrap to a wrong place in the
            // song.
            if (tick > std::numeric_limits<std::int32_t>::max()) throw Damaged{};
            E = last + 1;
            if (EndOfTrackAt(E)) return;
            const std::uint8_t S = At(E);
            if (S == 0xF0) {
                const std::int32_t length = Quantity(E + 1, last);
                E = last + 1 + static_cast<std::size_t>(length);
            } else if (S == 0xFF) {
                Meta();
            } else if (S >= 0xF1) {
                SystemMessage(S);
            } else if (S >= 0x80) {
                channel = S & 0x0F;
                runningKind = S >> 4;
                ChannelMessage(runningKind, E + 1);
            } else if (runningKind >= 0x8) {
                ChannelMessage(runningKind, E);  // running status: the data start here
            } else {
                // A data byte with no status before it. S is below 0x80 here, so the stored kind
                // stays below 8 and still means no running status. Two bytes are passed over and
                // reading goes on.
                runningKind = S >> 4;
                E += 2;
            }
        }
    }
};

// Seven bits per byte, highest group first: 81 48 gives 1 * 128 + 72 = 200. False only when the
// data ends inside the quantity.
bool MidiImport_Class::Get_VariableLength_Value(std::size_t Position, std::size_t& LastPos,
                                                std::int32_t& Value) const {
    std::int32_t value = 0;
    for (std::size_t n = 0; n < 4; ++n) {
        if (Position + n >= FileData.size()) return false;
        const std::uint8_t b = FileData[Position + n];
        value = (value << 7) | (b & 0x7F);
        if ((b & 0x80) == 0) {
            Value = value;
            LastPos = Position + n;
            return true;
        }
    }
    // Four bytes in a row had bit 7 set, so no quantity ends here. The first byte alone is then
    // taken as the value, and reading goes on right after it.
    Value = FileData[Position] & 0x7F;
    LastPos = Position;
    return true;
}

// Clears what an earlier reading left. Texts is filled while the events are read, so after a false
// result it may already hold some of the file's title and comment.
bool MidiImport_Class::ReadMidiData(std::vector<std::uint8_t> Data, ProjectInfoRecord& Texts) {
    FileData = std::move(Data);
    EventRecords.clear();
    EventRecords.reserve(1001);
    TempoChanges.clear();
    ChannelLast.fill(0);
    // The tempo MIDI assumes when a file sets none at its start.
    songTempo_ = 120;
    const auto& d = FileData;
    if (d.size() < 14 || d[0] != 'M' || d[1] != 'T' || d[2] != 'h' || d[3] != 'd') return false;
    if (d[4] != 0 || d[5] != 0 || d[6] != 0 || d[7] != 6) return false;
    if (d[12] > 128) {
        ui::ShowError(kMidiImportTimeFormatMessage);
        return false;
    }
    // Ticks per quarter note, high byte first: 01 E0 is 480.
    division_ = d[12] * 256 + d[13];
    if (division_ == 0) return false;  // no tick would have a length

    exporting::ShowStatus("Loading midi file:", "10 %");
    Reader r{*this, Texts, FileData};
    try {
        std::size_t P = 14;
        // Chunks are read until the data ends; the header's format and track count are not
        // consulted. Fewer than five bytes left over are ignored, while a chunk header cut off
        // later than that makes At throw.
        while (P + 5 <= d.size()) {
            const std::uint32_t field = static_cast<std::uint32_t>(r.At(P + 4)) << 24 |
                                        static_cast<std::uint32_t>(r.At(P + 5)) << 16 |
                                        static_cast<std::uint32_t>(r.At(P + 6)) << 8 | r.At(P + 7);
            const auto length = static_cast<std::int32_t>(field);
            // The top bit of the length was set, which would make the chunk longer than 2 GB.
            if (length < 0) return false;
            const std::size_t end = P + 8 + static_cast<std::size_t>(length);
            // Chunks of any other type are skipped by their length. The four plain index reads are
            // in range because At(P + 7) has succeeded.
            if (d[P] == 'M' && d[P + 1] == 'T' && d[P + 2] == 'r' && d[P + 3] == 'k') {
                r.E = P + 8;
                r.Track(end);
            }
            // Every chunk ends where its length says, whatever its events did.
            P = end;
            ui::DoEvents();
        }
    } catch (const Damaged&) {
        return false;
    }
    exporting::SetStatusLabel2("30 %");
    return true;
}

// Returns the list position of the channel's earliest event, or -1 when none is left. Outdated
// keys are dropped only when they reach the front of the heap.
std::int32_t MidiImport_Class::FindEarliestEvent(std::int32_t Channel) {
    auto& heap = earliest_[static_cast<std::size_t>(Channel)];
    const std::size_t size = ChannelEvents[static_cast<std::size_t>(Channel)].size();
    while (!heap.empty()) {
        const std::uint64_t key = heap.front();
        const std::size_t position = key & 0xFFFFFFFFu;
        // Keys of positions past the list's end belong to entries that moved.
        if (position >= size) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<>());
            heap.pop_back();
            continue;
        }
        // The front holds the smallest tick, so if it is at the limit or beyond, so are all the
        // others and the channel is finished.
        if (static_cast<std::int32_t>(key >> 32) >= kNoTick) return -1;
        return static_cast<std::int32_t>(position);
    }
    return -1;
}

// Index must be what FindEarliestEvent has just returned for this channel: the front key is popped
// without comparing it to Index.
void MidiImport_Class::RemoveEarliestEvent(std::int32_t Channel, std::int32_t Index) {
    auto& list = ChannelEvents[static_cast<std::size_t>(Channel)];
    auto& heap = earliest_[static_cast<std::size_t>(Channel)];
    std::pop_heap(heap.begin(), heap.end(), std::greater<>());
    heap.pop_back();
    const auto i = static_cast<std::size_t>(Index);
    // The last entry fills the gap and gets a new key. In a list of five, removing position 1
    // moves entry 4 there; the old key for position 4 now lies past the end, and as the list only
    // shrinks it can never become valid again. Removing the last entry itself moves nothing.
    if (i + 1 < list.size()) {
        list[i] = list.back();
        heap.push_back(EarliestKey(list[i].Tick, i));
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
    }
    list.pop_back();
}

// Stores the open note of Key as ending at Tick. Ticks become beats: with 480 ticks per beat, a
// note from tick 480 to 720 starts at beat 1 and lasts 0.5.
void MidiImport_Class::EndNote(ChannelClass& List, std::int32_t Key, std::int32_t Tick) {
    OpenNote& open = OpenNoteTable[static_cast<std::size_t>(Key)];
    const double perTick = 1.0 / division_;
    const double length = static_cast<double>(Tick - open.StartTick) * perTick;
    // Drops notes of no length, such as one whose end falls on its starting tick.
    if (length > 0.001) {
        NoteData note;
        note.Note = static_cast<std::uint8_t>(Key);
        note.Velocity = open.Velocity;
        note.Length = length;
        List.AddNewEvent(0, static_cast<double>(open.StartTick) * perTick, EventData(&note));
    }
    open.Sounding = false;
}

bool MidiImport_Class::BuildChannels() {
    const double perTick = 1.0 / division_;

    // The tempo map.
    TempoMap.Clear();
    // With a hook installed the tempo change goes through it; without one the global and its
    // changed flag are set here.
    if (ProjectHooks().SendSetTempo) {
        ProjectHooks().SendSetTempo(songTempo_);
    } else {
        SongBPM = songTempo_;
        TempoChanged = true;
    }
    for (const MidiImportTempo& t : TempoChanges) TempoMap.AddTempoChange(static_cast<double>(t.Tick) * perTick, t.BPM);
    if (Views().Tempo) Views().Tempo->Update_View();

    // The working lists and each channel's first program, volume and pan.
    struct FirstSetting {
        // Starts at the limit, so an event at any earlier tick replaces it. Position is the
        // event's place in its channel's list, or -1 when the file has no such event.
        std::int32_t Tick = kNoTick;
        std::int32_t Value = 0;
        std::int64_t Position = -1;
    };
    std::array<FirstSetting, 16> program{}, volume{}, pan{};
    for (int c = 0; c < 16; ++c) {
        ChannelEvents[static_cast<std::size_t>(c)].clear();
        ChannelEvents[static_cast<std::size_t>(c)].reserve(static_cast<std::size_t>(ChannelLast[c]));
        // Used when the file sets no volume or pan: 90 of 127, and 64, the centre.
        volume[static_cast<std::size_t>(c)].Value = 90;
        pan[static_cast<std::size_t>(c)].Value = 64;
    }
    for (const MidiImportEvent& e : EventRecords) {
        auto& list = ChannelEvents[e.Channel];
        FirstSetting* first = e.Kind == kMidiImportProgram ? &program[e.Channel]
                              : e.Kind == kMidiImportVolume ? &volume[e.Channel]
                              : e.Kind == kMidiImportPan    ? &pan[e.Channel]
                                                            : nullptr;
        // Events stand in file order, track after track, so a later one can have an earlier tick.
        // The strict comparison keeps the first read among equal ticks.
        if (first != nullptr && e.Tick < first->Tick) *first = {e.Tick, e.Value, static_cast<std::int64_t>(list.size())};
        list.push_back(e);
    }

    // The chosen settings leave their lists (the last entry taking each place),
    // then each list gets its heap of (tick, position) keys.
    std::array<ChannelRecord, 16> records{};
    for (int c = 0; c < 16; ++c) {
        const auto ci = static_cast<std::size_t>(c);
        auto& list = ChannelEvents[ci];
        std::array<std::int64_t*, 3> chosen = {&program[ci].Position, &pan[ci].Position, &volume[ci].Position};
        for (std::int64_t* position : chosen) {
            if (*position < 0) continue;
            const auto i = static_cast<std::size_t>(*position);
            const auto lastIndex = static_cast<std::int64_t>(list.size()) - 1;
            list[i] = list.back();
            list.pop_back();
            // If the entry that just moved was itself a chosen setting, its position must follow
            // it. With six entries, program at 2 and volume at 5, removing the program puts the
            // volume at 2; without this step the volume's removal would index past the end.
            for (std::int64_t* other : chosen)
                if (*other == lastIndex) *other = *position;
            *position = -1;
        }
        auto& heap = earliest_[ci];
        heap.clear();
        heap.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) heap.push_back(EarliestKey(list[i].Tick, i));
        // With std::greater the smallest key is at the front; push and pop must use the same
        // comparison.
        std::make_heap(heap.begin(), heap.end(), std::greater<>());

        ChannelRecord& r = records[ci];
        r.Pan = static_cast<std::uint8_t>(pan[ci].Value);
        // Scales 0..127 to 0..100: the default 90 becomes 71, and 127 becomes 100.
        r.Intensity = static_cast<std::uint8_t>(RoundHalfEven(volume[ci].Value / 1.27));
        r.OutputIndex = static_cast<std::uint8_t>(c);
        r.Patch = static_cast<std::int16_t>(program[ci].Value);
        r.Name = FixedChannelName("Channel " + std::to_string(c));
    }
    exporting::SetStatusLabel2("35 %");

    // Notes from note-ons and their ends, earliest first.
    std::array<std::unique_ptr<ChannelClass>, 16> lists;
    int counted = 0;
    for (int c = 0; c < 16; ++c) {
        const auto ci = static_cast<std::size_t>(c);
        // One open note per key, emptied for each channel so that a key left sounding cannot run
        // on into the next one.
        OpenNoteTable.fill(OpenNote{});
        for (std::int32_t I = FindEarliestEvent(c); I != -1; I = FindEarliestEvent(c)) {
            // A copy, because RemoveEarliestEvent puts another entry in this place.
            const MidiImportEvent e = ChannelEvents[ci][static_cast<std::size_t>(I)];
            if (e.Kind == kMidiImportNoteOn || e.Kind == kMidiImportNoteOff) {
                // The first note-on creates the channel's list. A MIDI channel without note-ons
                // has none and gets no project channel.
                if (e.Kind == kMidiImportNoteOn && !lists[ci]) {
                    lists[ci] = std::make_unique<ChannelClass>();
                    records[ci].InUse = -1;
                    ++counted;
                }
                OpenNote& open = OpenNoteTable[e.Value];
                // Either kind of event ends a note already sounding on the key. Note-ons at ticks
                // 0 and 96 with a note-off at 192 give two notes, 0 to 96 and 96 to 192.
                if (open.Sounding && lists[ci]) EndNote(*lists[ci], e.Value, e.Tick);
                open.Sounding = false;
                // A note-on with velocity 0 acts as a note-off, as MIDI defines it, so it opens
                // nothing.
                if (e.Kind == kMidiImportNoteOn && e.Velocity > 0) open = {true, e.Tick, e.Velocity};
            }
            RemoveEarliestEvent(c, I);
        }
        ui::DoEvents();
    }

    // One project channel per MIDI channel with notes.
    const int step = counted > 0 ? 65 / counted : 0;
    int progress = 35;
    for (int c = 0; c < 16; ++c) {
        const auto ci = static_cast<std::size_t>(c);
        if (!lists[ci]) continue;
        ChannelRecord& r = records[ci];
        if (c == kDrumChannel) {
            // For drums the record holds an index into DrumPatchList and not a program number. The
            // search runs to the list's end or its -1 entry, so the last match wins; with no match
            // it stays 0.
            std::int16_t kit = 0;
            for (std::size_t i = kFirstDrumKitEntry; i < DrumPatchList.size(); ++i) {
                if (DrumPatchList[i].Program == -1) break;
                if (DrumPatchList[i].Program == program[ci].Value) kit = static_cast<std::int16_t>(i);
            }
            r.Patch = kit;
        }
        const std::int32_t ID = GetFreeChannelID();
        const std::int32_t slot = AddChannel(ID, false, -1, true, "");
        if (slot < 0) return false;  // no free slot: nothing is overwritten
        lists[ci]->ChannelID = ID;
        // The whole record is copied over the new slot next, so the ID has to be in it first.
        r.ChannelID = ID;
        ChannelTable[static_cast<std::size_t>(slot)] = r;
        ChannelObjectsEntry& objects = ChannelObjects[static_cast<std::size_t>(slot)];
        objects.ChannelClass = std::shared_ptr<ChannelClass>(std::move(lists[ci]));
        // An open editor refers to the list by a plain pointer, so it is pointed at the new list
        // before it loads and redraws.
        if (EventsEditorView* editor = objects.EventsEditor.get()) {
            editor->CC = objects.ChannelClass.get();
            editor->SetCaption("Midi events Editor [" + text::TrimBlanks(r.Name) + "]");
            editor->LoadData_From_ChannelClass();
            editor->Update_View();
        }
        if (Views().ChannelsList) Views().ChannelsList->AddNew_Channel(ID, true);
        // The output's pan curve, which playback and exports send, starts at the
        // file's pan as the record does.
        SetImportedChannelPan(ID, r.Pan);
        // Holds the MIDI channel number, 0 to 15, and not the project channel's ID.
        added_.push_back(c);
        progress += step;
        exporting::SetStatusLabel2(std::to_string(progress) + " %");
        ui::DoEvents();
    }

    // Run once after the loop, as the patches and effects below, so that they take in all the
    // channels just added.
    if (Services().SendUpdateSongLength)
        Services().SendUpdateSongLength();
    else
        UpdateSongLength();
    SendAllPatches();
    ApplyAllOutChannelsFX();
    exporting::SetStatusLabel2("100 %");
    return true;
}

bool MidiImport_Class::ImportMidi(const std::string& FileName, ProjectInfoRecord& Texts) {
    std::string bytes;
    // A file that cannot be read ends the import here, with the project and Texts untouched.
    if (!fs::ReadWholeFile(FileName, bytes)) return false;
    return ImportMidiData(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), Texts);
}

bool MidiImport_Class::ImportMidiData(std::vector<std::uint8_t> Data, ProjectInfoRecord& Texts) {
    // The reading must succeed as a whole before BuildChannels may clear the tempo map and add
    // channels.
    if (!ReadMidiData(std::move(Data), Texts)) return false;
    if (!BuildChannels()) return false;
    // The imported channels' outputs play from the first Play.
    RebuildProjectRouting();
    return true;
}

}  // namespace mvr
