/*
 * Edits the song's bars and the lane events that lie in them, in answer to chord choices and to
 * mouse events on the bar labels. A chord choice goes through BarNotes_SetChord, which leaves the
 * bar's former chord in OldBarChordNote and OldBarChordType for AddBarEvents to compare with. A
 * drag runs from Label_MouseDown through Label_MouseMove to Label_MouseUp; its first move takes a
 * snapshot of bars and events, and Bars_MoveSelection rebuilds the song from that snapshot at each
 * step. Label_MouseUp must come before Label_Click, because it stores the button, the shift state
 * and whether the click counts.
 */
#include "musiccreator/window/ChordRulerLogic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "base/NoteNames.h"
#include "model/UndoPush.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "input/NotesStuff.h"
#include "musiccreator/window/BeatPixels.h"
#include "platform/numeric/Rounding.h"

namespace mvr::arranger {

namespace {

constexpr std::int16_t kTrue = -1;
constexpr float kBarEventLength = 4.0f;
constexpr std::uint8_t kRecomputeFlag = 255;
constexpr std::int32_t kLeftButton = 1;
constexpr std::int32_t kRightButton = 2;
constexpr std::int32_t kShiftAlone = 1;

bool BarInArray(std::int32_t Bar) { return Bar >= 0 && static_cast<std::size_t>(Bar) < MCSong.Bars.size(); }

// A bar index as the records' 16-bit move fields hold it.
std::int16_t Field16(std::int32_t v) {
    // Clamping keeps a bar above 32767 from wrapping to a negative number, which would read as an
    // event without a bar.
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

// The recompute flag goes in with the chord, and callers do this before LoadWorkerCtrl, so the
// editor finds both in the block.
void SetBlockChord(MCData& e, std::uint8_t Note, std::uint8_t Type) {
    e.CtrlData[mcblock::kChordNote] = Note;
    e.CtrlData[mcblock::kChordType] = Type;
    e.CtrlData[mcblock::kRecompute] = kRecomputeFlag;
}

}  // namespace

void ChordRulerLogic::Redraw() {
    if (Update_View)
        Update_View();
    else if (ArrangerHost* host = InstalledArrangerHost())
        host->Update_View();
}

void ChordRulerLogic::ClearEventSelection() {
    for (const std::int32_t id : Events_ClearSelection())
        if (UnselectEventBox) UnselectEventBox(id);
}

// --- Chords ------------------------------------------------------------------------------

bool ChordRulerLogic::BarNotes_SetChord(std::int32_t BarN, std::int32_t ChordNote, std::int32_t ChordType) {
    if (!BarInArray(BarN)) return false;
    // The undo step is recorded before the first write, so it holds the old chord, and a refusal
    // leaves the song untouched.
    if (!UndoPush(UndoPushKind::MusicCreator, kChangeChordCaption)) return false;
    BarsData& bar = MCSong.Bars[static_cast<std::size_t>(BarN)];
    // Must be read before the bar is overwritten: AddBarEvents picks the events to re-chord by
    // this old pair.
    OldBarChordNote = bar.ChordNote;
    OldBarChordType = bar.ChordType;
    // Stored as bytes, as the bar records hold them.
    bar.ChordNote = static_cast<std::uint8_t>(ChordNote);
    bar.ChordType = static_cast<std::uint8_t>(ChordType);
    bar.HasChord = kTrue;
    MenuBarN = BarN;
    AddBarEvents(BarN, -1);
    Redraw();
    return true;
}

// ChannelI -1 takes the used lanes that have Auto on, while a lane named by its index needs only
// to be in use. With -1 the result also depends on OldBarChordNote and OldBarChordType, so these
// must hold the bar's former chord at the call.
std::int32_t ChordRulerLogic::AddBarEvents(std::int32_t BarN, std::int32_t ChannelI) {
    if (!BarInArray(BarN)) return 0;
    const BarsData chord = MCSong.Bars[static_cast<std::size_t>(BarN)];
    // Bar 3 covers beats 12 up to, but not including, 16; an event starting at exactly 16 belongs
    // to bar 4.
    const float s = 4.0f * static_cast<float>(BarN);
    const float e = s + 4.0f;
    std::int32_t changed = 0;
    for (std::size_t c = 0; c < MCSong.Channels.size(); ++c) {
        if (ChannelI != -1 && static_cast<std::size_t>(ChannelI) != c) continue;
        const MCChannelData lane = MCSong.Channels[c];
        if (lane.Used == 0 || (lane.Auto == 0 && ChannelI == -1)) continue;
        const auto inBar = [&](const MCData& d) {
            return d.Used != 0 && d.TrackID == lane.TrackID && d.StartTime >= s && d.StartTime < e;
        };
        const bool found = std::any_of(MCSong.Events.begin(), MCSong.Events.end(), inBar);
        if (!found) {
            if (!Track_CanStartAt(s, lane.TrackID, true)) continue;  // busy: no event
            const std::int32_t i = AddMCEvent(static_cast<std::int32_t>(c), s, kBarEventLength);
            if (i < 0) continue;
            SetBlockChord(MCSong.Events[static_cast<std::size_t>(i)], chord.ChordNote, chord.ChordType);
            if (LoadWorkerCtrl) LoadWorkerCtrl(i);
            ++changed;
        } else if (ChannelI == -1) {
            // An event whose chord differs from the bar's former one in note or type was given its
            // own chord and keeps it. When a single lane was asked for, its existing events are
            // not touched at all.
            for (std::size_t i = 0; i < MCSong.Events.size(); ++i) {
                MCData& d = MCSong.Events[i];
                if (!inBar(d)) continue;
                if (d.CtrlData[mcblock::kChordNote] != OldBarChordNote ||
                    d.CtrlData[mcblock::kChordType] != OldBarChordType)
                    continue;
                SetBlockChord(d, chord.ChordNote, chord.ChordType);
                if (LoadWorkerCtrl) LoadWorkerCtrl(static_cast<std::int32_t>(i));
                ++changed;
            }
        }
    }
    return changed;
}

// KeyChords keeps what the menu showed, so InKeyEntryChord can answer for the entry picked later.
// Captions sit one place further on than the chords, as entry 0 is the one for no chord.
std::array<std::string, 8> ChordRulerLogic::ChordButton_Click(std::int32_t Bar) {
    KeyChords = LoadChords(Get_PitchClass(MCSong.KeyNote), MCSong.KeyMode != 0 ? 1 : 0);
    MenuBarN = Bar;
    std::array<std::string, 8> captions;
    captions[0] = kNoChordEntry;
    for (std::size_t i = 0; i < KeyChords.size(); ++i) captions[i + 1] = PartChordName(KeyChords[i].Root, KeyChords[i].Type);
    return captions;
}

// Entry 1 is KeyChords[0] and entry 7 is KeyChords[6]. On false the two outputs are left as the
// caller had them.
bool ChordRulerLogic::InKeyEntryChord(std::int32_t Entry, std::int32_t& ChordNote, std::int32_t& ChordType) const {
    if (Entry < 1 || Entry > static_cast<std::int32_t>(KeyChords.size())) return false;
    const InKeyChord& c = KeyChords[static_cast<std::size_t>(Entry - 1)];
    ChordNote = c.Root;
    ChordType = c.Type;
    return true;
}

// --- Selection ---------------------------------------------------------------------------

ChordRulerLogic::ClickAnswer ChordRulerLogic::Label_Click(std::int32_t Bar) {
    if (!BarClick_Allowed || !BarInArray(Bar)) return ClickAnswer::Nothing;
    auto& bars = MCSong.Bars;
    if (BarClick_Button == kLeftButton) {
        ClearEventSelection();
        // Shift extends from the first selected bar to the clicked one, in either direction: with
        // bars 4 to 6 selected, a click on 1 gives 1 to 6. Any other shift state toggles the one
        // bar.
        if (BarClick_Shift == kShiftAlone) {
            const auto first = std::find_if(bars.begin(), bars.end(), [](const BarsData& b) { return b.Selected != 0; });
            if (first != bars.end()) {
                const auto f = static_cast<std::int32_t>(first - bars.begin());
                for (std::int32_t b = std::min(f, Bar); b <= std::max(f, Bar); ++b)
                    bars[static_cast<std::size_t>(b)].Selected = kTrue;
            }
        } else {
            BarsData& b = bars[static_cast<std::size_t>(Bar)];
            b.Selected = b.Selected != 0 ? 0 : kTrue;
        }
        // Dragging moves the selection as one block, so it must stay a single run. With bars 2 and
        // 3 selected, a click on 6 leaves only 6. With 2 to 4 selected, a click on 3 turns 3 off
        // and splits the run, so nothing stays selected.
        if (!Bars_IsSelectionContiguous()) {
            const std::int16_t keep = bars[static_cast<std::size_t>(Bar)].Selected;
            Bars_ClearSelection();
            bars[static_cast<std::size_t>(Bar)].Selected = keep;
        }
        if (View_UpdateChordBar) View_UpdateChordBar();
        return ClickAnswer::Redrawn;
    }
    if (BarClick_Button == kRightButton) {
        MenuBarN = Bar;
        // A right click on a bar already selected keeps the whole selection for the menu; on
        // another bar that bar becomes the only one selected.
        if (bars[static_cast<std::size_t>(Bar)].Selected == 0) {
            ClearEventSelection();
            Bars_ClearSelection();
            bars[static_cast<std::size_t>(Bar)].Selected = kTrue;
            if (View_UpdateChordBar) View_UpdateChordBar();
        }
        return ClickAnswer::ShowBarMenu;
    }
    return ClickAnswer::Nothing;
}

// --- Drag --------------------------------------------------------------------------------

void ChordRulerLogic::Label_MouseDown(std::int32_t LabelI, double X) {
    BarDrag_Active = false;
    snapshotSincePress_ = false;
    // BarDrag_FirstBar is the gate of the drag: at -1 Label_MouseMove does nothing, so a press
    // with no bar selected cannot start one.
    BarDrag_FirstBar = SelectedBarRun().First;
    if (BarDrag_FirstBar == -1) return;
    BarDrag_LabelI = LabelI;
    BarDrag_StartX = BarDrag_LastX = RoundToLong(X).value_or(0);
    BarDrag_Offset = 0;
}

// Splits the bars into selected and other ones, each with its index, and records where every used
// event stands relative to its bar. It runs once per drag, before anything moves, since later
// steps are all worked out from these lists.
void ChordRulerLogic::TakeSnapshot() {
    BarDrag_UndoDone = false;
    const std::int32_t last = LastBarInArray();
    auto& bars = MCSong.Bars;
    sel_.clear();
    other_.clear();
    events_.clear();
    for (std::int32_t b = 0; b <= last; ++b) {
        BarsData& bar = bars[static_cast<std::size_t>(b)];
        bar.BarMoveFlag = Field16(b);
        (bar.Selected != 0 ? sel_ : other_).push_back({bar, b});
    }
    for (std::size_t i = 0; i < MCSong.Events.size(); ++i) {
        MCData& e = MCSong.Events[i];
        if (e.Used == 0) {
            e.BarMoveFlag = -1;
            continue;
        }
        // The event's bar by its start's nearest whole beat. One whose start
        // has no whole beat, whose length is no number, or whose bar lies
        // outside the bars in use keeps its place.
        const std::optional<std::int32_t> beat = WholeBeatOf(e.StartTime);
        // An event just ahead of a bar line goes with the bar it leads into: a start of 7.6 rounds
        // to beat 8, so the bar is 2 and the offset -0.4.
        std::int32_t bar = beat ? *beat / 4 : -1;
        if (bar < 0 || bar > last || !std::isfinite(e.Length)) bar = -1;
        EventAtPress snap{i, e.ID, bar, e.StartTime, 0.0f, e.Length};
        if (bar >= 0) snap.Offset = e.StartTime - 4.0f * static_cast<float>(bar);
        e.BarMoveFlag = Field16(bar);
        e.BarMoveStart = snap.Offset;
        e.BarMoveLength = e.Length;
        events_.push_back(snap);
        // Selected: the events that start inside a selected bar.
        e.Selected = 0;
        // The bar is compared with last while still a double, so a start far beyond the song is
        // never cast to an index. Bars_MoveSelection uses Selected to tell moved events from
        // unmoved ones when it trims overlaps.
        if (std::isfinite(e.StartTime) && e.StartTime >= 0.0f) {
            const double inBar = std::floor(static_cast<double>(e.StartTime) / 4.0);
            if (inBar <= last && bars[static_cast<std::size_t>(inBar)].Selected != 0) e.Selected = kTrue;
        }
    }
    BarDrag_Active = true;
    snapshotSincePress_ = true;
}

bool ChordRulerLogic::Label_MouseMove(std::int32_t Buttons, double X, std::int32_t PixelsPerBeat) {
    if (Buttons != kLeftButton || BarDrag_FirstBar == -1) return false;
    if (!BarDrag_Active) TakeSnapshot();
    // A position that is no number counts as no movement.
    const std::int32_t x = RoundToLong(X).value_or(BarDrag_LastX);
    if (x == BarDrag_LastX) return false;
    // The width is at least 4 pixels, so the division below is never by zero. Division cuts toward
    // zero, so a full bar width is needed in either direction: at 20 pixels per beat a bar is 80
    // wide, 170 pixels to the right give 2 and 70 to the left give 0.
    const std::int64_t barWidth = 4 * static_cast<std::int64_t>(std::max(PixelsPerBeat, 1));
    const auto offset = static_cast<std::int32_t>((static_cast<std::int64_t>(x) - BarDrag_StartX) / barWidth);
    BarDrag_LastX = x;
    if (offset == BarDrag_Offset) return false;
    // One undo step serves the whole drag, and it is recorded before the first bar moves.
    if (!BarDrag_UndoDone) {
        if (!UndoPush(UndoPushKind::MusicCreator, kMoveBarsCaption)) {
            BarDrag_FirstBar = -1;  // the rest of this press moves nothing
            return false;
        }
        BarDrag_UndoDone = true;
    }
    BarDrag_Offset = offset;
    Bars_MoveSelection(offset);
    Redraw();
    return true;
}

void ChordRulerLogic::Label_MouseUp(std::int32_t Button, std::int32_t Shift) {
    BarClick_Button = Button;
    BarClick_Shift = Shift;
    // Uses snapshotSincePress_ rather than BarDrag_Active, because Escape clears the latter; the
    // release after a cancelled drag must not count as a click either.
    BarClick_Allowed = !snapshotSincePress_;
    BarDrag_FirstBar = -1;
    BarDrag_LabelI = -1;
    BarDrag_Active = false;
}

bool ChordRulerLogic::Escape() {
    if (!BarDrag_Active) return false;
    // Offset 0 rebuilds the arrangement of the press, including events that an earlier step
    // shortened or dropped.
    Bars_MoveSelection(0);
    BarDrag_FirstBar = -1;
    BarDrag_Active = false;
    // The pressed label shows again: no move of this press follows.
    BarDrag_LabelI = -1;
    Redraw();
    return true;
}

// Offset counts from the place at the press, not from the last step. Since every step starts from
// the snapshot, trims do not add up while the pointer wanders, and moving back brings dropped
// events back.
void ChordRulerLogic::Bars_MoveSelection(std::int32_t Offset) {
    if (sel_.empty()) return;
    auto& bars = MCSong.Bars;
    auto& events = MCSong.Events;
    const std::int64_t last =
        std::min<std::int64_t>(static_cast<std::int64_t>(sel_.size() + other_.size()) - 1,
                               static_cast<std::int64_t>(bars.size()) - 1);
    const auto selLast = static_cast<std::int64_t>(sel_.size()) - 1;
    if (last < selLast) return;
    // Keeps the whole block inside the bars in use. With 8 bars and bars 2 and 3 selected the
    // first place may be 0 to 6, so an offset of 10 gives 6 and one of -5 gives 0.
    const std::int64_t a = std::clamp<std::int64_t>(static_cast<std::int64_t>(sel_.front().Index) + Offset, 0, last - selLast);

    // The bars rebuilt; Map: where the bar of each index at the press went (-1: nowhere).
    std::vector<std::int32_t> map(static_cast<std::size_t>(last) + 1, -1);
    // k walks the selected bars and j the others. For bars A B C D E with B and C selected and
    // offset 1, a is 2 and the result is A D B C E. Once k has left 0 the selected bars follow
    // without a gap.
    std::size_t k = 0, j = 0;
    for (std::int64_t i = 0; i <= last; ++i) {
        const BarAtPress* placed = nullptr;
        if ((i == a || k > 0) && k < sel_.size())
            placed = &sel_[k++];
        else if (j < other_.size())
            placed = &other_[j++];
        else
            break;
        BarsData& bar = bars[static_cast<std::size_t>(i)];
        bar = placed->Record;
        bar.BarMoveFlag = Field16(placed->Index);
        if (placed->Index <= last) map[static_cast<std::size_t>(placed->Index)] = static_cast<std::int32_t>(i);
    }

    // Every event in use at the press, back in use at its bar's new place with its length at the press.
    for (const EventAtPress& s : events_) {
        // An event that has since gone or been replaced at this index has another ID and is left
        // alone.
        if (s.Index >= events.size() || events[s.Index].ID != s.ID) continue;
        MCData& e = events[s.Index];
        const std::int32_t to = s.Bar >= 0 && s.Bar <= last ? map[static_cast<std::size_t>(s.Bar)] : -1;
        // An event from 7.6 (bar 2, offset -0.4) whose bar lands at 5 starts at 19.6. If its bar
        // did not change place, the stored start is used as it is, which avoids float rounding.
        e.StartTime = to >= 0 && to != s.Bar ? s.Offset + 4.0f * static_cast<float>(to) : s.Start;
        e.Used = kTrue;
        e.Length = s.Length;
    }

    // Back in the places of the press: the arrangement of the press, as it
    // was, overlaps included.
    if (a == sel_.front().Index) return;

    // Moved events end where an unmoved one of their lane starts, and the
    // other way round; less than a beat left drops the event.
    std::map<std::int16_t, std::vector<std::size_t>> lanes;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].Used != 0) lanes[events[i].TrackID].push_back(i);
    // Cuts the events of one side, moved or unmoved, where a later starting event of the other
    // side begins. An event at 8 of length 8 meeting one at 12 keeps length 4; meeting one at 8.5
    // it would keep 0.5 and is dropped. Two events of the same side never cut each other.
    const auto trim = [&](const std::vector<std::size_t>& lane, bool moved) {
        for (const std::size_t li : lane) {
            MCData& l = events[li];
            if ((l.Selected != 0) != moved) continue;
            for (const std::size_t mi : lane) {
                if (l.Used == 0) break;
                const MCData& m = events[mi];
                if (m.Used == 0 || (m.Selected != 0) == moved) continue;
                if (l.StartTime + l.Length > m.StartTime && m.StartTime > l.StartTime) {
                    l.Length = m.StartTime - l.StartTime;
                    if (l.Length < 1.0f) l.Used = 0;
                }
            }
        }
    };
    // Moved events are trimmed first, over all lanes. One dropped here is out of use in the second
    // pass and so no longer cuts an unmoved event.
    for (const auto& [track, lane] : lanes) trim(lane, true);
    for (const auto& [track, lane] : lanes) trim(lane, false);
}

}  // namespace mvr::arranger
