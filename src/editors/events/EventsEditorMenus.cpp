// The events editor's context menus: their entries, the right clicks that open
// them, and what each entry does.

#include "editors/events/EventsEditorMenus.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <variant>

#include "base/NoteNames.h"
#include "base/TextRoutines.h"
#include "editors/EditorServices.h"
#include "editors/events/EventsEditorModel.h"
#include "editors/events/EventsEditorRules.h"
#include "input/NotesStuff.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"
#include "model/UndoPush.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "transport/TransportCommands.h"

namespace mvr {

namespace {

// Whether a text (blanks skipped) starts with a number: an optional sign, then
// a digit, or a "." and a digit.
bool StartsWithNumber(const std::string& text) {
    // Accepts "-5", "+.5" and " 12"; "..." and "- 5" are no numbers, because the character after
    // the sign and one point must be a digit.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i < text.size() && text[i] == '.') ++i;
    return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

// A callback that isn't set counts as no, here and in SongPlaying.
bool Recording() { return ChannelServices().IsRecording && ChannelServices().IsRecording(); }
bool SongPlaying() { return ChannelServices().IsSongPlaying && ChannelServices().IsSongPlaying(); }

// Each pair is the distance in semitones above the key note and the chord type used there;
// ChordsOfKey adds the key note.
constexpr KeyChordPair kMajorSteps[7] = {{0, 0}, {2, 1}, {4, 1}, {5, 0}, {7, 0}, {9, 1}, {11, 1}};
constexpr KeyChordPair kMinorSteps[7] = {{0, 1}, {2, 1}, {3, 0}, {5, 1}, {7, 1}, {8, 0}, {10, 0}};

}  // namespace

// ---- What the menus compute ----

QChordData MergeQChords(const std::vector<QChordData>& Selected) {
    // Starts from the first chord and compares each one with its neighbour, which finds any
    // difference in the whole list. A differing field takes its neutral value and isn't restored
    // later: volumes 90, 90, 80, 80 give 100.
    QChordData work;
    if (Selected.empty()) return work;
    work = Selected.front();
    for (std::size_t i = 1; i < Selected.size(); ++i) {
        const QChordData& cur = Selected[i];
        const QChordData& prev = Selected[i - 1];
        if (cur.ChordType != prev.ChordType) work.ChordType = 0;
        if (cur.Root != prev.Root) work.Root = 0;
        if (cur.Guitar != prev.Guitar) work.Guitar = 0;
        if (cur.Repeat != prev.Repeat) work.Repeat = 0;
        if (cur.StepTime != prev.StepTime) work.StepTime = -1;
        // Equal step times aren't enough: chords with different step patterns also get -1.
        if (work.StepTime != -1 && (cur.StepCount != prev.StepCount || cur.Steps != prev.Steps)) work.StepTime = -1;
        // Two custom chords share their type while their notes may differ, so the notes are
        // compared as well.
        if (work.ChordType == kCustomChordType) {
            bool differ = cur.Count != prev.Count;
            for (std::size_t n = 0; !differ && n < cur.Count && n < cur.Notes.size(); ++n)
                differ = cur.Notes[n] != prev.Notes[n];
            if (differ) work.ChordType = 0;
        }
        // The caption is made from the merged root and type, so this must come after those have
        // been compared.
        if (cur.Name != prev.Name) work.SetNameText(ChordCaption(work.Root, work.ChordType));
        if (cur.Volume != prev.Volume) work.Volume = 100;
        if (cur.Octave != prev.Octave) work.Octave = 3;
    }
    return work;
}

std::pair<std::int32_t, std::int32_t> MergeMCChords(
    const std::vector<std::pair<std::int32_t, std::int32_t>>& Chords) {
    // -2 means nothing seen yet, -1 means the chords differ. A differing type also sets the root
    // to -1, because RebuildMCEvent writes root and type together unless the note is -1. Chords
    // (0,1) and (5,1) give (-1,1); (0,1) and (0,2) give (-1,-1).
    std::int32_t root = -2, type = -2;
    for (const auto& [r, t] : Chords) {
        if (root == -2) root = r;
        else if (root != r) root = -1;
        if (type == -2) {
            type = t;
        } else if (type != t) {
            type = -1;
            root = -1;
        }
    }
    return {root, type};
}

std::optional<std::int32_t> ReadBarsCount(const std::optional<std::string>& Answer) {
    if (!Answer) return std::nullopt;
    // Text without a number reads as 0 and is refused with the other counts below 1. The test
    // follows the rounding: "2.6" gives 3, "0.4" gives 0 and is refused.
    const std::optional<std::int32_t> n = RoundToLong(LeadingNumber(text::TrimBlanks(*Answer)));
    if (!n || *n <= 0 || *n > 20) return std::nullopt;
    return n;
}

std::optional<std::int32_t> ReadNewTempoBPM(const std::optional<std::string>& Answer) {
    if (!Answer) return std::nullopt;
    const std::string text = text::TrimBlanks(*Answer);
    if (text.empty() || !StartsWithNumber(text)) return std::nullopt;
    // Limited before the cast, since converting a double beyond the integer range is undefined.
    const double number = std::clamp(LeadingNumber(text), -1.0e9, 1.0e9);
    const std::int32_t bpm = static_cast<std::int32_t>(RoundHalfEven(number));
    // Unlike the bar count, a tempo out of range is moved to the nearest limit: 500 gives 250 and
    // 10 gives 30.
    return std::clamp(bpm, 30, 250);
}

std::pair<std::int32_t, std::int32_t> VolumeDialogPlace(std::int32_t X, std::int32_t Y, std::int32_t Width,
                                                        std::int32_t Height, std::int32_t ScreenW,
                                                        std::int32_t ScreenH) {
    // The right and bottom borders are applied last, so they win over the 0 limit. At X 1900 a
    // dialog 200 wide on a 1920 screen moves to 1720.
    X = std::max(X, 0);
    Y = std::max(Y, 0);
    if (X + Width > ScreenW) X = ScreenW - Width;
    if (Y + Height > ScreenH) Y = ScreenH - Height;
    return {X, Y};
}

std::array<KeyChordPair, 7> ChordsOfKey(std::int32_t KeyNote, std::int32_t KeyMode,
                                        const std::array<KeyChordPair, 7>& Previous) {
    std::array<KeyChordPair, 7> out = Previous;
    for (auto& c : out) c.ChordType = 0;
    const KeyChordPair* steps = KeyMode == 0 ? kMajorSteps : KeyMode == 1 ? kMinorSteps : nullptr;
    // A mode other than 0 or 1 keeps the previous notes, with their types set to 0.
    if (!steps) return out;
    for (std::size_t i = 0; i < 7; ++i) {
        // Brings the note back into one octave: key note 9 with step 11 is 20, pitch class 8.
        out[i].ChordNote = static_cast<std::uint8_t>(Get_PitchClass(KeyNote + steps[i].ChordNote));
        out[i].ChordType = steps[i].ChordType;
    }
    return out;
}

MCEventData RebuildMCEvent(const MCEventData& Event, std::int32_t Note, std::int32_t ChordType,
                           const MCCtrlBlock* Block) {
    MCEventData out = Event;
    // Note -1 leaves the event its own chord, the value MergeMCChords gives for differing chords.
    if (Note != -1) {
        out.ChordNote = static_cast<std::uint8_t>(Note);
        out.ChordType = static_cast<std::uint8_t>(ChordType);
    }
    if (!Block) return out;  // the event keeps its own settings block
    std::copy(Block->begin(), Block->end(), out.CtrlData.begin());
    // Rewritten after the copy, because the block brings its own first two entries and they must
    // match this event's chord.
    out.CtrlData[0] = out.ChordNote;
    out.CtrlData[1] = out.ChordType;
    return out;
}

// ---- The menus ----

EventsEditorModel::MenuArray EventsEditorModel::MenuOf(std::initializer_list<const char*> Captions) {
    MenuArray menu;
    // The position in the list is the index the click handlers switch on, so an absent entry still
    // takes its place.
    for (const char* c : Captions) {
        MenuEntry e;
        e.Caption = c;
        e.Visible = *c != '\0';  // an empty caption is an index the menu lacks
        menu.push_back(std::move(e));
    }
    return menu;
}

// Returns the menu itself, not a copy, so changes by the caller stay. Mark and any value not
// listed end at the marks menu.
EventsEditorModel::MenuArray& EventsEditorModel::MenuEntries(EditorMenu Which) {
    switch (Which) {
        case EditorMenu::Note: return Mnu_NoteProp;
        case EditorMenu::QChord: return Mnu_QchordProp;
        case EditorMenu::MCEvent: return Mnu_MCEventProp;
        case EditorMenu::Various: return Mnu_VariousProp;
        case EditorMenu::NoteArea: return Mnu_PictureRClick;
        case EditorMenu::Bar: return Mnu_BarRClick;
        case EditorMenu::TimeRule: return Mnu_TimeRuleRClick;
        case EditorMenu::Mark: break;
    }
    return mnuMarkClick;
}

void EventsEditorModel::PrepareEventMenu(const MenuDecision& Decision) {
    // Entries and captions are set before the menu is shown. With the volume entry disabled, its
    // submenu is left as it was, and None shows nothing.
    switch (Decision.Menu) {
        case EventMenu::Note:
            PrepareVolumeMenu(Mnu_SetVol2, Decision.CommonVolume);
            Mnu_NoteProp[9].Caption = "Align to beats";
            ShowEditorMenu(EditorMenu::Note);
            return;
        case EventMenu::QChord:
            PrepareVolumeMenu(Mnu_SetVol, Decision.CommonVolume);
            Mnu_QchordProp[10].Caption = "Align to beats";
            ShowQChordMenu();  // ticks the chord type, then OpenQChordMenu
            ShowEditorMenu(EditorMenu::QChord);
            return;
        case EventMenu::MCEvent: ShowEditorMenu(EditorMenu::MCEvent); return;
        case EventMenu::Various:
            Mnu_VariousProp[1].Enabled = Decision.VolumeEnabled;
            if (Decision.VolumeEnabled) PrepareVolumeMenu(Mnu_SetVol3, Decision.CommonVolume);
            Mnu_VariousProp[8].Caption = "Align to beats";
            ShowEditorMenu(EditorMenu::Various);
            return;
        case EventMenu::None: return;
    }
}

// ---- Commands the event menus share ----

namespace {

enum class Shared { None, TimeProperties, Cut, Copy, Delete };

}  // namespace

// Cut and delete record an undo step first and stop when that fails, leaving the events in place.
// Copying records no step.
static void RunShared(EventsEditorModel& ed, Shared What) {
    switch (What) {
        case Shared::TimeProperties: ed.ShowTimePropertiesDialog(); return;
        case Shared::Cut:
            if (!UndoPush(UndoPushKind::ChannelAndMaps, "Cut events", ed.UndoChannelIndex())) return;
            // Copied before the deletion, while the selected events still exist.
            ed.Copy_SelectedEvents_To_Clipboard();
            ed.DeleteSelectedEvents();
            return;
        case Shared::Copy: ed.Copy_SelectedEvents_To_Clipboard(); return;
        case Shared::Delete:
            if (!UndoPush(UndoPushKind::ChannelAndMaps, "Delete events", ed.UndoChannelIndex())) return;
            ed.DeleteSelectedEvents();
            return;
        case Shared::None: return;
    }
}

void EventsEditorModel::Mnu_NoteProp_Click(std::int32_t Index) {
    // Indexed by the menu entry; None stands at entries without a shared command. The bound of 8
    // below must match the table's length.
    static constexpr Shared kShared[] = {Shared::None,   Shared::TimeProperties, Shared::None, Shared::None,
                                         Shared::Cut,    Shared::Copy,           Shared::None, Shared::Delete};
    if (Index == 0) {
        NotePropertiesRequest r;
        // With several notes selected the last one in record order supplies the values.
        ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& rec) {
            if (rec.Selected == 0 || rec.Kind != EventType_Note) return;
            r.Note = rec.DataRef;
            r.Velocity = rec.VolumeOrStyle;
        });
        r.TestOutputChannel = GetChannelIndex(ChannelID);
        OpenNotePropertiesDialog(r);
        return;
    }
    if (Index > 0 && Index < 8) RunShared(*this, kShared[Index]);
}

void EventsEditorModel::Mnu_QchordProp_Click(std::int32_t Index) {
    switch (Index) {
        case 0: {
            // The chords are read from the channel itself, so it must be present, and the dialog
            // isn't opened during recording or playing.
            if (Recording() || SongPlaying() || !CC) return;
            std::vector<QChordData> chords;
            ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
                if (r.Selected == 0 || r.Kind != EventType_QChord) return;
                double start = 0.0;
                std::int32_t type = -1, id = 0;
                EventData data;
                if (CC->ReadEvent(CC->GetEvent_I(r.EventID), start, type, id, data) < 0) return;
                // Copies the chord, since data merely points to it.
                if (const auto* q = std::get_if<const QChordData*>(&data); q && *q) chords.push_back(**q);
            });
            if (chords.empty()) return;
            QChordPropertiesRequest r;
            r.TestOutputChannel = GetChannelIndex(ChannelID);
            r.Work = MergeQChords(chords);
            OpenQChordPropertiesDialog(r);
            return;
        }
        case 2: RunShared(*this, Shared::TimeProperties); return;
        case 5: RunShared(*this, Shared::Cut); return;
        case 6: RunShared(*this, Shared::Copy); return;
        case 8: RunShared(*this, Shared::Delete); return;
        default: return;
    }
}

void EventsEditorModel::Mnu_MCEventProp_Click(std::int32_t Index) {
    switch (Index) {
        case 0: {
            if (!CC) return;
            std::vector<std::pair<std::int32_t, std::int32_t>> chords;
            std::int32_t last = 0;
            // The chords of the whole selection are merged from the records, while the other
            // settings passed on come from the last selected event alone.
            ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
                if (r.Selected == 0 || r.Kind != EventType_MCEvent) return;
                chords.emplace_back(r.ChordRoot, r.ChordTypeIndex);
                last = r.EventID;
            });
            if (chords.empty()) return;
            double start = 0.0;
            std::int32_t type = -1, id = 0;
            EventData data;
            if (CC->ReadEvent(CC->GetEvent_I(last), start, type, id, data) < 0) return;
            const auto* m = std::get_if<const MCEventData*>(&data);
            if (!m || !*m) return;
            MCEventPropertiesRequest r;
            r.Record = **m;
            r.ChannelI = GetChannelIndexEx(ChannelID, false);
            r.StyleN = r.Record.Style;
            std::tie(r.Note, r.ChordType) = MergeMCChords(chords);
            OpenMCEventPropertiesDialog(r);
            return;
        }
        case 1: RunShared(*this, Shared::TimeProperties); return;
        case 4: RunShared(*this, Shared::Cut); return;
        case 5: RunShared(*this, Shared::Copy); return;
        case 7: RunShared(*this, Shared::Delete); return;
        default: return;
    }
}

void EventsEditorModel::Mnu_VariousProp_Click(std::int32_t Index) {
    switch (Index) {
        case 0: RunShared(*this, Shared::TimeProperties); return;
        case 3: RunShared(*this, Shared::Cut); return;
        case 4: RunShared(*this, Shared::Copy); return;
        case 6: RunShared(*this, Shared::Delete); return;
        default: return;
    }
}

// ---- Volume, chord type, align ----

namespace {

// An index out of range or a hidden entry yields a blank caption, which SetSelectedEventsVolume
// ignores. The blank is static because a reference is returned.
const std::string& CaptionAt(const EventsEditorModel::MenuArray& Menu, std::int32_t Index) {
    static const std::string none;
    if (Index < 0 || Index >= static_cast<std::int32_t>(Menu.size())) return none;
    const auto& e = Menu[static_cast<std::size_t>(Index)];
    return e.Visible ? e.Caption : none;
}

}  // namespace

void EventsEditorModel::Mnu_SetVol_Click(std::int32_t Index) { SetSelectedEventsVolume(CaptionAt(Mnu_SetVol, Index)); }
void EventsEditorModel::Mnu_SetVol2_Click(std::int32_t Index) {
    SetSelectedEventsVolume(CaptionAt(Mnu_SetVol2, Index));
}
void EventsEditorModel::Mnu_SetVol3_Click(std::int32_t Index) {
    SetSelectedEventsVolume(CaptionAt(Mnu_SetVol3, Index));
}

void EventsEditorModel::SetSelectedEventsVolume(const std::string& Caption) {
    // This entry asks for a volume instead of carrying one. The dialog is given the volume of the
    // last selected note or chord and the place where the menu opened.
    if (Caption == "...") {
        VolumeDialogRequest r;
        ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& rec) {
            if (rec.Selected != 0 && (rec.Kind == EventType_Note || rec.Kind == EventType_QChord))
                r.Volume = rec.VolumeOrStyle;
        });
        r.CursorX = MenuCursorPosX;
        r.CursorY = MenuCursorPosY;
        OpenVolumeDialog(r);
        return;
    }
    // The caption itself is the value: "96" sets 96. It is read before the undo step, so an
    // unreadable caption records nothing.
    if (Caption.empty() || !StartsWithNumber(Caption)) return;
    const std::optional<std::int32_t> v = RoundToLong(LeadingNumber(Caption));
    if (!v) return;
    if (!UndoPush(UndoPushKind::ChannelEvents, "Change events volume", UndoChannelIndex())) return;
    // Collected before sending, because the messages may change the records being walked.
    std::vector<std::int32_t> ids;
    ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.Selected != 0) ids.push_back(r.EventID);
    });
    for (std::int32_t id : ids) EditorSendMsg(Msg_SetEventVolume, ChannelID, id, *v, std::int32_t{Const_NoValue});
    EditorSendMsg(Msg_EventVolumeDone, ChannelID);
}

void EventsEditorModel::Mnu_Sub_ChordType_Click(std::int32_t Index) {
    // "custom" (and the separator) keep the chords as they are: the message
    // would rebuild their notes from a chord type.
    if (Index < 0 || Index > ChordTypeLastIndex || Index >= static_cast<std::int32_t>(Mnu_Sub_ChordType.size()) - 2)
        return;
    if (!UndoPush(UndoPushKind::ChannelEvents, "Change chord type", UndoChannelIndex())) return;
    std::vector<std::int32_t> ids;
    ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
        if (r.Selected != 0) ids.push_back(r.EventID);
    });
    for (std::int32_t id : ids) EditorSendMsg(Msg_SetEventChordType, ChannelID, id, static_cast<std::int16_t>(Index));
    EditorSendMsg(Msg_EventChordTypeDone, ChannelID);
}

void EventsEditorModel::mnuAlignToBeats1_Click(std::int32_t Index) {
    if (Index < 0 || Index > 4) return;
    if (!UndoPush(UndoPushKind::ChannelAndMaps, "Align Events", UndoChannelIndex())) return;
    // The entry's index is a power of two: 0 gives 1, 2 gives 4 and 4 gives 16.
    AlignSelectedToGrid(1 << Index);
}

// ---- The note area ----

void EventsEditorModel::NoteArea_RightClick(std::int32_t X, std::int32_t Y) {
    // Kept for Mnu_PictureRClick_Click, which runs when the pointer has moved on to the menu. They
    // are stored even when recording keeps the menu closed.
    MenuAreaX = X;
    MenuAreaY = Y;
    if (Recording()) return;
    ShowEditorMenu(EditorMenu::NoteArea);
}

void EventsEditorModel::PlayFromPlayPos() { Transport_Play(false); }

void EventsEditorModel::Mnu_PictureRClick_Click(std::int32_t Index) {
    // Pixels of the scrolled area times beats per pixel: (200 + 40) * 0.05 is 12 beats before
    // snapping. The two add commands don't use it; they take the raw position.
    const double t = SnapToGrid((ScrollX + MenuAreaX) * CurZoom);
    switch (Index) {
        case 0:
            if (!UndoPush(UndoPushKind::ChannelEvents, "Add note", UndoChannelIndex())) return;
            AddNoteAt(MenuAreaX, MenuAreaY);
            return;
        case 1:
            if (!UndoPush(UndoPushKind::ChannelEvents, "Add Chord", UndoChannelIndex())) return;
            AddQChordAt(MenuAreaX, MenuAreaY);
            return;
        case 3:
            if (IsBusy()) return;
            EditorSendMsg(Msg_SetPlayPos, t);
            PlayFromPlayPos();
            return;
        case 5: EditorSendMsg(Msg_SetRecStart, t); return;
        case 6: EditorSendMsg(Msg_SetRecEnd, t); return;
        case 8:
            if (!UndoPush(UndoPushKind::ChannelEvents, "Paste events", UndoChannelIndex())) return;
            Paste_Events_From_Clipboard(t);
            return;
        default: return;
    }
}

// ---- The chord rule's bar menu ----

bool EventsEditorModel::BarMenuEnabled() { return Views().MusicCreator != nullptr; }

// The click handler isn't told the button, so the mouse release stores it beforehand. The bar
// rule, the tempo labels and the marks strip use the same pairing.
void EventsEditorModel::Label3_MouseUp(std::int32_t, std::int32_t Button) { ChordRuleButton = Button; }

void EventsEditorModel::Label3_Click(std::int32_t Tag) {
    if (ChordRuleButton != 2 || IsBusy()) return;
    // Mnu_BarRClick_Click reads the chosen chord from KeyChords, so the list is refreshed each
    // time the menu opens.
    BuildKeyChordList();
    ClickedBar = Tag;
    const bool enabled = BarMenuEnabled();
    // Without a Music Creator view the entries are still shown, but disabled.
    for (std::size_t i = 0; i < Mnu_BarRClick.size(); ++i) Mnu_BarRClick[i].Enabled = enabled;
    for (std::int32_t i = 0; i < 7; ++i) Mnu_BarRClick[static_cast<std::size_t>(i)].Caption = KeyChordCaption(i);
    ShowEditorMenu(EditorMenu::Bar);
}

void EventsEditorModel::Mnu_BarRClick_Click(std::int32_t Index) {
    // Tested again, as the state may have changed while the menu was open.
    if (IsBusy() || !BarMenuEnabled()) return;
    // Entries 0 to 6 are the key's chords and stand at the same index in KeyChords; the bar they
    // go to was stored by Label3_Click.
    if (Index >= 0 && Index <= 6) {
        const KeyChord& c = KeyChords[static_cast<std::size_t>(Index)];
        EditorSendMsg(Msg_SetBarChord, ClickedBar, static_cast<std::int16_t>(c.ChordNote),
                      static_cast<std::int16_t>(c.ChordType));
    } else if (Index == 8) {
        EditorSendMsg(Msg_InsertBars, ClickedBar, std::int16_t{1});
    } else if (Index == 9) {
        const std::optional<std::string> answer = ui::InputBox("Number of bars: ", "Insert multiple bars");
        StopKeyTimers();
        // Cancelling and a refused count both end here without a message.
        if (const std::optional<std::int32_t> n = ReadBarsCount(answer)) EditorSendMsg(Msg_InsertBars, ClickedBar, *n);
    } else if (Index == 11) {
        EditorSendMsg(Msg_DeleteBars, ClickedBar, std::int16_t{1});
    }
}

// ---- The bar rule and its tempo labels ----

void EventsEditorModel::Picture3_MouseUp(std::int32_t Button, std::int32_t X) {
    RuleUpX = X;
    RuleButton = Button;
}

void EventsEditorModel::Picture3_Click() {
    if (RuleButton == 2) ShowEditorMenu(EditorMenu::TimeRule);
}

void EventsEditorModel::Mnu_TimeRuleRClick_Click(std::int32_t Index) {
    if (Index != 0) return;
    const std::optional<std::string> answer = ui::InputBox("BPM:", "Add new tempo change", "100");
    StopKeyTimers();
    const std::optional<std::int32_t> bpm = ReadNewTempoBPM(answer);
    if (!bpm) return;
    // Rounded down to a whole beat: (100 + 57) * 0.05 is 7.85, so the change goes to beat 7.
    const double beat = std::floor((ScrollX + RuleUpX) * CurZoom);
    if (beat < 0) return;
    // 0 from the tempo map refuses the beat, and nothing is added.
    if (TempoMap.ValidTempoBeatN(beat) == 0.0) return;
    EditorSendMsg(Msg_AddTempoChange, beat, *bpm);
}

void EventsEditorModel::TempoLabel_MouseUp(std::int32_t, std::int32_t Button) { TempoLabelButton = Button; }

void EventsEditorModel::TempoLabel_Click(std::int32_t Tag) {
    if (TempoLabelButton == 2) OpenTempoLabelMenu(Tag);
}

// ---- The marks strip ----

void EventsEditorModel::MarkAreaLabel_MouseUp(std::int32_t, std::int32_t Button) { MarkLabelButton = Button; }

void EventsEditorModel::MarkAreaLabel_Click(std::int32_t Tag) {
    if (MarkLabelButton != 2) return;
    ClickedMark = Tag;
    ShowEditorMenu(EditorMenu::Mark);
}

void EventsEditorModel::mnuMarkClick_Click(std::int32_t Index) {
    // ClickedMark indexes MarksTable below, so a tag outside its slots ends here.
    if (ClickedMark < 0 || ClickedMark >= kMarksSlots) return;
    if (Index == 0) {
        ui::ColorDialogRequest request;
        request.initial = static_cast<std::uint32_t>(MarksTable[static_cast<std::size_t>(ClickedMark)].Colour);
        const ui::ColorDialogResult chosen = ui::Ui().ShowColorDialog(request);
        // Cancelling returns before the message, so the mark keeps its colour.
        if (chosen.Cancelled) return;
        EditorSendMsg(Msg_SetMarkColor, ClickedMark, static_cast<std::int32_t>(chosen.Color));
    } else if (Index == 2) {
        EditorSendMsg(Msg_DeleteMark, ClickedMark);
    }
}

}  // namespace mvr
