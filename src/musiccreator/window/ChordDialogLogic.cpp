/*
 * Supplies the chord dialog with its lists and with a short sounding preview of a chord.
 * BuildPreviewChord turns a root and a type into a note record, and ChordListening::Play sends
 * that record's opening messages to one output. Play also stores the output and the start time,
 * which TimerTick, Stop and MsLeft read later. The owner has to keep calling TimerTick while it
 * returns true, since nothing else here ends the sound by time.
 */
#include "musiccreator/window/ChordDialogLogic.h"

#include <algorithm>
#include <chrono>

#include "base/NoteNames.h"
#include "input/NotesStuff.h"
#include "input/QChordClass.h"
#include "input/StyleKeys.h"
#include "output/GCM_Midi.h"

namespace mvr {

namespace {

constexpr std::int32_t kListeningOctave = 3;
constexpr std::int32_t kListeningBase = 48;

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::array<InKeyChord, 7> LoadChords(std::int32_t SongKey, std::int32_t KeyMode) {
    std::array<InKeyChord, 7> out{};
    const auto chords = ChordsInKey(SongKey, KeyMode);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = {chords[i].first, chords[i].second};
    return out;
}

// The row number of each name is its chord type. Both the last used index and the number of table
// slots bound the loop.
std::vector<std::string> ChordTypeNames() {
    std::vector<std::string> names;
    for (std::int32_t t = 0; t <= ChordTypeLastIndex && t < kChordTypeSlots; ++t)
        names.push_back(ChordTypeTable[static_cast<std::size_t>(t)].Name);
    return names;
}

// Each character of the type's interval text is one hex digit, added to 48 + root: root 2 with
// digits "47" gives notes 50, 54 and 57. A type outside the table leaves the root note alone, and
// digits beyond the room in Notes are dropped.
QChordData BuildPreviewChord(std::int32_t Root, std::int32_t ChordType) {
    const std::int32_t root = Root == -1 ? 0 : Root;
    const std::int32_t type = ChordType == -1 ? 0 : ChordType;
    QChordData c{};
    c.Root = static_cast<std::uint8_t>(root);
    c.ChordType = static_cast<std::uint8_t>(type);
    c.Octave = static_cast<std::uint8_t>(kListeningOctave);
    c.Notes = {};
    c.Notes[0] = static_cast<std::uint8_t>(kListeningBase + root);
    std::size_t count = 1;
    if (IsChordTypeInTable(type)) {
        const std::string& digits = ChordTypeTable[static_cast<std::size_t>(type)].Intervals;
        for (std::size_t d = 0; d < digits.size() && count < c.Notes.size(); ++d)
            c.Notes[count++] = static_cast<std::uint8_t>(kListeningBase + root + HexDigitValue(digits.substr(d, 1)));
    }
    c.Count = static_cast<std::uint8_t>(count);
    c.StepCount = 0;
    c.StepTime = -1;
    return c;
}

// An empty function is replaced by its default here, so the other methods call all three without
// testing them.
ChordListening::ChordListening(Clock Now, NoteSender Send, OutputSilencer Silence)
    : now_(Now ? std::move(Now) : Clock(SteadyMs)), send_(std::move(Send)), silence_(std::move(Silence)) {
    if (!send_) {
        send_ = [](bool On, std::int32_t Output, std::int32_t Note, std::int32_t Velocity) {
            if (On)
                Midi_NoteOn(Output, Note, Velocity);
            else
                Midi_NoteOff(Output, Note, Velocity);
        };
    }
    if (!silence_) silence_ = [](std::int32_t Output) { Midi_ChannelNotesOff(Output); };
}

ChordListening::~ChordListening() = default;

void ChordListening::Play(std::int32_t Output, std::int32_t Root, std::int32_t ChordType) {
    silence_(Output);
    QChordClass chord;
    chord.SetQchordData(BuildPreviewChord(Root, ChordType), kListeningOctave, 0.0);
    QChordClass::NoteArray notes{}, msgs{};
    const std::int32_t last = chord.GetMsg_On_Time(0.0, notes, msgs);
    // GetMsg_On_Time gives the last index, not a count, so a negative result sends nothing.
    for (std::int32_t k = 0; k <= std::min(last, QChordClass::kMaxMessages - 1); ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (msgs[i] == QChordClass::kMsgNoteOn)
            send_(true, Output, notes[i], kChordListeningVelocity);
        else if (msgs[i] == QChordClass::kMsgNoteOff)
            send_(false, Output, notes[i], kChordListeningVelocity);
    }
    output_ = Output;
    startMs_ = now_();
    listening_ = true;
}

bool ChordListening::TimerTick() {
    if (!listening_) return false;
    // With a start at 5000 ms, a tick at 6999 keeps listening and one at 7000 silences.
    if (now_() - startMs_ < kChordListeningMs) return true;
    silence_(output_);
    listening_ = false;
    return false;
}

void ChordListening::Stop() {
    if (!listening_) return;
    silence_(output_);
    listening_ = false;
}

std::int64_t ChordListening::MsLeft() const {
    if (!listening_) return 0;
    // A late tick would make the difference negative, hence the floor of 0.
    return std::max<std::int64_t>(0, kChordListeningMs - (now_() - startMs_));
}

}  // namespace mvr
