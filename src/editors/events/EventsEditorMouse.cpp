// The events editor's empty note area, its keys and its auditions: a click
// sets the play position 200 ms later, a double click on another channel's
// outline opens that channel's editor instead, a drag draws the rubber band
// that selects what it touches, released keys run the editor's shortcuts or
// the main window's hot keys, and a double click on a label plays the event
// for a moment. The timers run on TickMs (see RunDueTimers).

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/VGetTickCount.h"
#include "editors/EditorServices.h"
#include "editors/events/EventsEditorModel.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "output/GCM_Midi.h"
#include "output/PartPlayers.h"
#include "platform/numeric/Rounding.h"

namespace mvr {
namespace {

// Turns mouse, key and timer events into changes of the selection, the play position, the scroll
// bar and the sounding audition. The mouse handlers hand data on through fields: the press stores
// the band's start, the release stores AreaButton, AreaUpX and AreaClick, and the click and
// double-click handlers read those, so they must run after the release. Actions that may still be
// cancelled or must end later wait in an EditorTimer, which RunDueTimers fires by calling the
// matching tick method. An audition fills the shared Audition state and starts a timer whose tick
// plays or ends it. EndAuditions and the state's destructor silence whatever is left.
constexpr std::int32_t kButtonLeft = 1, kButtonRight = 2;
// Compared for equality, not as bits: Shift and Ctrl held together match neither.
constexpr std::int32_t kShiftOnly = 1, kCtrlOnly = 2;
constexpr std::int32_t kClickTolerance = 5;  // a release nearer than this to the press is a click
// A record without a row (drawn at the top) lies inside a band whose top edge
// is within the first 40 rows.
constexpr std::int32_t kTopMarkerReach = 720;
constexpr std::int32_t kOffVelocity = 100;
constexpr std::int32_t kQChordAuditionMs = 2000, kMCAuditionMs = 8000;
// A distance in song time, not pixels; HandleShortcutKey divides it by CurZoom.
constexpr double kScrollKeyBeats = 5000.0;

// Virtual-key codes of the shortcuts.
constexpr std::int32_t kVK_Space = 32, kVK_End = 35, kVK_Home = 36, kVK_Left = 37, kVK_Right = 39, kVK_Delete = 46;
constexpr std::int32_t kVK_Shift = 16, kVK_Control = 17, kVK_Menu = 18;
constexpr std::int32_t kVK_C = 67, kVK_V = 86, kVK_X = 88, kVK_Numpad4 = 100, kVK_Numpad6 = 102;

// Toolbar buttons the shortcuts run.
constexpr std::int32_t kCmdCut = 3, kCmdCopy = 4, kCmdPaste = 5, kCmdDelete = 6, kCmdPlay = 8;

// Whether a 32-bit millisecond time has passed Limit (the count wraps).
bool After(std::int32_t Now, std::int32_t Limit) {
    // The unsigned difference read as signed stays right across the wrap while both times lie less
    // than 2^31 ms apart. With Limit 2147483647 and Now -2147483648 the difference is 1, so the
    // limit has passed; equal times give false.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Now) - static_cast<std::uint32_t>(Limit)) > 0;
}

}  // namespace

// ---- Timers ----

void EventsEditorModel::StartTimer(EditorTimer& Timer) {
    // Starting a timer that already runs pushes its Due back by a full interval, so callers that
    // must not delay a tick check Enabled first.
    Timer.Enabled = true;
    Timer.Due = static_cast<std::int32_t>(static_cast<std::uint32_t>(TickMs()) +
                                          static_cast<std::uint32_t>(Timer.Interval));
    TimersChanged();
}

void EventsEditorModel::StopTimer(EditorTimer& Timer) {
    // Stopping a stopped timer is harmless and sends no TimersChanged, so the End and Tick methods
    // can call this freely.
    if (!Timer.Enabled) return;
    Timer.Enabled = false;
    TimersChanged();
}

// Checks the same six timers as the table in RunDueTimers; a timer added to one belongs in the
// other too.
bool EventsEditorModel::TimersRunning() const {
    for (const EditorTimer* t :
         {&SetNewPlayPosTimer, &selMoveTimer, &KeyPressTimer, &NoteOffTimer, &QchordOffTimer, &MCPlayerTimer})
        if (t->Enabled) return true;
    return false;
}

// Fires each due timer at most once per call, in table order. Enabled is read when a timer's turn
// comes, so a tick that stops a later entry also keeps it from firing in this pass.
void EventsEditorModel::RunDueTimers() {
    struct Entry {
        EditorTimer* Timer;
        void (EventsEditorModel::*Tick)();
    };
    const Entry entries[] = {
        {&selMoveTimer, &EventsEditorModel::selMoveTimer_Tick},
        {&SetNewPlayPosTimer, &EventsEditorModel::SetNewPlayPosTimer_Tick},
        {&KeyPressTimer, &EventsEditorModel::KeyPressTimer_Tick},
        {&NoteOffTimer, &EventsEditorModel::NoteOffTimer_Tick},
        {&QchordOffTimer, &EventsEditorModel::QchordOffTimer_Tick},
        {&MCPlayerTimer, &EventsEditorModel::MCPlayerTimer_Tick},
    };
    for (const Entry& e : entries) {
        // Read anew for each entry, since an earlier tick may have taken time. A timer whose Due
        // equals now fires.
        const std::int32_t now = TickMs();
        if (!e.Timer->Enabled || After(e.Timer->Due, now)) continue;
        // Set before the tick runs, so that a StartTimer or StopTimer inside the tick has the last
        // word. Counting from now drops missed ticks: with Due 1000, interval 200 and now 1450 it
        // fires once and is next due at 1650.
        e.Timer->Due = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) +
                                                 static_cast<std::uint32_t>(e.Timer->Interval));
        (this->*e.Tick)();
    }
}

// ---- The note area ----

void EventsEditorModel::Picture1_MouseDown(std::int32_t Button, std::int32_t, std::int32_t X, std::int32_t Y) {
    if (Button != kButtonLeft) return;
    BandArmed = -1;
    // X is kept as a song position in pixels, so scrolling during the drag does not move the
    // start: X 50 at ScrollX 300 gives 350. Y stays in the area's own coordinates.
    BandStartX = X + ScrollX;
    BandStartY = Y;
}

void EventsEditorModel::Picture1_MouseMove(std::int32_t Button, std::int32_t, std::int32_t X, std::int32_t Y) {
    if ((Button & kButtonLeft) != 0 && BandArmed != 0) {
        // Kept for selMoveTimer_Tick, which goes on scrolling from this point while the mouse
        // rests.
        BandCurX = X;
        BandCurY = Y;
        // Started only when idle: restarting it on each move would push Due back, and a steady
        // stream of moves could hold off the tick.
        if (!selMoveTimer.Enabled) StartTimer(selMoveTimer);
        selShape.Visible = false;
        AutoScrollWhileDragging(X, Y, true, true);
        // The scroll step has moved ScrollX: the band's start stays on its song position.
        DrawSelectionRect(BandStartX - ScrollX, BandStartY, X, Y);
        selShape.Visible = true;
        PlaceSelShape();
        ItemsChanged();
    }
    UpdateCursorReadout(X + ScrollX, Y);
}

void EventsEditorModel::Picture1_MouseUp(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) {
    AreaButton = Button;
    AreaUpX = X;
    AreaUpY = Y;
    // Set before the early return, so a release without an armed band still counts as a click.
    // Only a real drag sets it to 0 further down.
    AreaClick = -1;
    if (BandArmed == 0) return;
    BandArmed = 0;
    selShape.Visible = false;
    PlaceSelShape();
    StopTimer(selMoveTimer);
    // Ctrl alone toggles what the band touches, Shift alone adds to the selection, and anything
    // else replaces it.
    const std::int32_t mode = Shift == kCtrlOnly ? 2 : Shift == kShiftOnly ? 1 : 0;
    // Runs for a plain click too, with a band of almost no size; in mode 0 that clears the
    // selection when nothing is touched.
    SelectEventsInRect(BandStartX, BandStartY, X + ScrollX, Y, mode);
    // Both ends are song positions, so a drag that scrolled counts as a drag even if the pointer
    // came back. A distance of 4 both ways is a click; 5 in either direction is a drag.
    if (std::abs(BandStartX - (X + ScrollX)) < kClickTolerance && std::abs(BandStartY - Y) < kClickTolerance) {
        // A click: the flags have changed, the labels show it at the next redraw.
        ItemsChanged();
        return;
    }
    AreaClick = 0;
    Update_View();
}

// Uses what the last release stored. The left click only starts a timer, which leaves a double
// click time to cancel the new play position.
void EventsEditorModel::Picture1_Click() {
    if (AreaButton == kButtonRight) NoteArea_RightClick(AreaUpX, AreaUpY);
    else if (AreaButton == kButtonLeft && AreaClick == -1) StartTimer(SetNewPlayPosTimer);
}

void EventsEditorModel::Picture1_DblClick() {
    if (AreaButton != kButtonLeft) return;
    std::int32_t found = -1;
    // Outlines are stored relative to the view, so the release point is compared without ScrollX.
    // Where several overlap, the one starting furthest left wins; on equal Left the lower index
    // stays.
    for (std::size_t i = 0; i < Shape2.size(); ++i) {
        const OverlayOutline& o = Shape2[i];
        if (!o.Visible) continue;
        if (AreaUpX < o.Left || AreaUpX > o.Left + o.Width || AreaUpY < o.Top || AreaUpY > o.Top + kOutlineHeight)
            continue;
        if (found < 0 || o.Left < Shape2[static_cast<std::size_t>(found)].Left) found = static_cast<std::int32_t>(i);
    }
    if (found < 0) return;  // the first click's play position goes ahead
    ExtChannelEventClicked(CurZoom, VScroll1.Value, ScrollX, Shape2[static_cast<std::size_t>(found)].Tag);
    // Drops the play position that the first click of the pair left waiting.
    StopTimer(SetNewPlayPosTimer);
}

void EventsEditorModel::DrawSelectionRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
    // The corners may come in any order; swapping them keeps the width and height from going
    // negative. This only sets the geometry, and PlaceSelShape brings it into the drawn list.
    if (X1 > X2) std::swap(X1, X2);
    if (Y1 > Y2) std::swap(Y1, Y2);
    selShape.X = X1;
    selShape.Y = Y1;
    selShape.W = X2 - X1;
    selShape.H = Y2 - Y1;
}

void EventsEditorModel::PlaceSelShape() {
    DrawnList& list = Items[DrawnPane::NoteArea];
    // Taking out the old band first keeps at most one in the list, and makes this call the way to
    // remove it once Visible is false.
    std::erase_if(list, [](const DrawnItem& d) { return d.Kind == DrawnKind::SelShape; });
    if (!selShape.Visible) return;
    DrawnItem d;
    d.Kind = DrawnKind::SelShape;
    d.Style = DrawnStyle::Filled;
    d.X = selShape.X;
    d.Y = selShape.Y;
    d.W = selShape.W;
    d.H = selShape.H;
    d.Border = kBandBorder;
    d.Bordered = true;
    d.Opaque = false;  // the border alone
    list.push_back(d);
}

// Takes X as song pixels and Y as area pixels. Records are first sorted into touched and
// untouched, and edited only after the walk over them has ended.
void EventsEditorModel::SelectEventsInRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
                                           std::int32_t Mode) {
    if (X1 > X2) std::swap(X1, X2);
    if (Y1 > Y2) std::swap(Y1, Y2);
    // Pixels times CurZoom give song time: at CurZoom 10, a band from 350 to 400 covers 3500 to
    // 4000.
    const double T1 = X1 * CurZoom, T2 = X2 * CurZoom;
    std::vector<std::int32_t> inside, outside;
    ViewRecords.ForEachUsed([&](std::int32_t i, const EventViewRecord& r) {
        const double S = r.StartTime, E = r.StartTime + r.Length;
        // True if the event starts in the band, ends in it, or spans it whole; without the last
        // test a long note around a narrow band would be missed. Vertically only the record's top
        // edge counts.
        const bool across = (S >= T1 && S <= T2) || (E >= T1 && E <= T2) || (S <= T1 && E >= T2);
        const bool down = r.Top < 0 ? Y1 <= kTopMarkerReach : (Y1 <= r.Top && r.Top <= Y2);
        (across && down ? inside : outside).push_back(i);
    });
    for (std::int32_t i : inside) {
        EventViewRecord& r = ViewRecords.Edit(i);
        // Flags are -1 for selected and 0 for not. Mode 2 flips the flag, the other modes set it.
        r.Selected = Mode == 2 ? (r.Selected != 0 ? 0 : -1) : -1;
    }
    if (Mode == 0)
        for (std::int32_t i : outside)
            if (ViewRecords[i].Selected != 0) ViewRecords.Edit(i).Selected = 0;
}

void EventsEditorModel::selMoveTimer_Tick() {
    if (AutoScrollWhileDragging(BandCurX, BandCurY, true, true) && selShape.Visible) {
        PlaceSelShape();  // the redraw of the scroll took the band out
        ItemsChanged();
    }
}

void EventsEditorModel::SetNewPlayPosTimer_Tick() {
    // During a run the position waits for its end.
    if (IsBusy()) return;
    const double position = SnapToGrid((ScrollX + AreaUpX) * CurZoom);
    StopTimer(SetNewPlayPosTimer);
    EditorSendMsg(Msg_SetPlayPos, position);
}

// ---- Keys ----

void EventsEditorModel::Control_KeyUp(std::int32_t KeyCode, std::int32_t Shift) {
    // Shift, Ctrl or Alt let go just after the key they went with leave that
    // key's shortcut waiting.
    if (KeyPressTimer.Enabled && (KeyCode == kVK_Shift || KeyCode == kVK_Control || KeyCode == kVK_Menu)) {
        // The waiting key keeps its own Shift value. Letting go of C and then Ctrl therefore still
        // runs Ctrl+C, instead of replacing it with a bare Ctrl.
        StopMainHotKeyTimer();
        return;
    }
    // There is room for one waiting key: a further release replaces it and starts the wait again.
    PendingKeyCode = KeyCode;
    PendingShift = Shift;
    StartTimer(KeyPressTimer);
    StopMainHotKeyTimer();
}

void EventsEditorModel::Control_KeyRepeated(std::int32_t KeyCode) {
    // A key reported again was not really let go, so its waiting shortcut is dropped; the next
    // release queues it anew.
    if (KeyPressTimer.Enabled && PendingKeyCode == KeyCode) StopTimer(KeyPressTimer);
}

void EventsEditorModel::KeyPressTimer_Tick() {
    StopTimer(KeyPressTimer);
    HandleShortcutKey(PendingKeyCode, PendingShift);
}

void EventsEditorModel::ScrollBarTo(std::int32_t Value) {
    // std::clamp needs its lower bound not above its upper one, hence the ordering of Min and Max.
    Value = std::clamp(Value, std::min(HScroll1.Min, HScroll1.Max), std::max(HScroll1.Min, HScroll1.Max));
    if (Value == HScroll1.Value) return;
    HScroll1.Value = Value;
    HScroll1_Change();
    ItemsChanged();
}

void EventsEditorModel::HandleShortcutKey(std::int32_t KeyCode, std::int32_t Shift) {
    // The step in pixels shrinks as CurZoom grows: 5000 / 10 gives 500, 5000 / 8 gives 625.
    const std::int32_t step = ClampToLong(RoundHalfEven(kScrollKeyBeats / CurZoom));
    if (Shift == kCtrlOnly) {
        switch (KeyCode) {
            case kVK_V: CoolToolBar1_ButtonClicked(kCmdPaste); return;
            case kVK_C: CoolToolBar1_ButtonClicked(kCmdCopy); return;
            case kVK_X: CoolToolBar1_ButtonClicked(kCmdCut); return;
            default: break;
        }
    } else if (Shift == 0) {
        switch (KeyCode) {
            case kVK_Delete: CoolToolBar1_ButtonClicked(kCmdDelete); return;
            case kVK_Space: CoolToolBar1_ButtonClicked(kCmdPlay); return;
            case kVK_Right:
            case kVK_Numpad6:
                // The sum is formed in double, so it cannot overflow 32 bits before ClampToLong.
                // With the bar disabled the key is still used up and does not reach the main
                // window.
                if (HScroll1.Enabled) ScrollBarTo(ClampToLong(static_cast<double>(HScroll1.Value) + step));
                return;
            case kVK_Left:
            case kVK_Numpad4:
                if (HScroll1.Enabled) ScrollBarTo(ClampToLong(static_cast<double>(HScroll1.Value) - step));
                return;
            case kVK_Home: ScrollBarTo(0); return;
            case kVK_End: ScrollBarTo(HScroll1.Max); return;
            default: break;
        }
    }
    // Reached by keys that no case above returned for, so a key runs either a shortcut here or a
    // hot key there, not both.
    RunMainHotKey();
}

// ---- Auditions ----

EventsEditorModel::AuditionState::AuditionState() = default;

EventsEditorModel::AuditionState::~AuditionState() {
    EndNote();
    EndQChord();
    EndMCPart();
}

void EventsEditorModel::AuditionState::EndNote() {
    // The flag is cleared before the note off, so each started note is ended once however often
    // this is called.
    if (!NoteSounding) return;
    NoteSounding = false;
    Channel_NoteOff(ChannelI, AuditionNote, kOffVelocity, false);
}

void EventsEditorModel::AuditionState::EndQChord() {
    if (!QChordSounding) return;
    QChordSounding = false;
    if (!AuditionQChord) return;
    QChordPlayer::NoteArray notes{}, msg{};
    // The result is the index of the last entry, hence i <= last: 2 means three notes, and a
    // negative one means none. Each note returned gets a note off, whatever its message says.
    const std::int32_t last = AuditionQChord->GetMsg_On_Time(-1.0, notes, msg);
    for (std::int32_t i = 0; i <= last && i < QChordPlayer::kMaxMessages; ++i)
        Channel_NoteOff(ChannelI, notes[static_cast<std::size_t>(i)], kOffVelocity, false);
}

void EventsEditorModel::AuditionState::EndMCPart() {
    if (!MCSounding) return;
    MCSounding = false;
    if (AuditionMCPlayer) AuditionMCPlayer->MuteActiveNotes();
}

void EventsEditorModel::EndAuditions() {
    // The timers stop first, so no later tick plays into an audition that has ended.
    StopTimer(NoteOffTimer);
    StopTimer(QchordOffTimer);
    StopTimer(MCPlayerTimer);
    Audition.EndNote();
    Audition.EndQChord();
    Audition.EndMCPart();
}

std::int32_t EventsEditorModel::AuditionChannelIndex() const { return GetChannelIndexEx(ChannelID, false); }

// Sets the one clock that QChord and part auditions share to the event's start, creating it on
// first use. The players are then asked for song times from there on, not from zero.
VGetTickCount& EventsEditorModel::AuditionClockAt(double Start) {
    if (!Audition.AuditionClock)
        Audition.AuditionClock = std::make_unique<VGetTickCount>(
            [this] { return static_cast<std::int64_t>(TickMs()); }, nullptr,
            [](float, std::int32_t, double, std::int32_t, double) {});  // never the event player's clock
    VGetTickCount& clock = *Audition.AuditionClock;
    clock.AddValue = Start;
    clock.UseTempoChanges = true;
    clock.Reset();
    return clock;
}

void EventsEditorModel::Label1_DblClick(std::int32_t Index) {
    if (ClickAllowed != -1 || ReleaseButton != kButtonLeft) return;
    if (Index < 0 || Index >= ViewRecords.Size() || ViewRecords[Index].Used == 0) return;
    // A copy, so the ticks called below cannot change the record under this method.
    const EventViewRecord rec = ViewRecords[Index];
    // Looks the event up again by its ID and fails if it is gone or its type no longer matches the
    // record. The std::get calls below rely on that match; they would throw on another kind.
    const auto read = [&](double& start, EventData& data) {
        if (!CC) return false;
        const std::int32_t slot = CC->GetEvent_I(rec.EventID);
        std::int32_t type = -1, id = 0;
        return slot >= 0 && CC->ReadEvent(slot, start, type, id, data) >= 0 && type == rec.Kind;
    };
    switch (rec.Kind) {
        case EventType_Note:
            // Must come before ChannelI and AuditionNote are overwritten, as the note off of the
            // old note is sent with them.
            NoteOffTimer_Tick();  // a note still sounding ends first
            Audition.ChannelI = AuditionChannelIndex();
            Audition.AuditionNote = rec.DataRef;
            // For notes DataRef holds the note number and VolumeOrStyle the velocity; for a part
            // the latter is its style.
            Channel_NoteOn(Audition.ChannelI, rec.DataRef, rec.VolumeOrStyle, false);
            Audition.NoteSounding = true;
            StartTimer(NoteOffTimer);
            return;
        case EventType_QChord: {
            // A QChord still sounding plays its due notes, then ends.
            QChordEndNow = true;
            QchordOffTimer_Tick();
            QChordEndNow = false;
            double start = 0.0;
            EventData data;
            if (!read(start, data) || !PartPlayers().NewQChord) return;
            const QChordData* chord = std::get<const QChordData*>(data);
            Audition.AuditionQChord.reset();
            Audition.AuditionQChord = PartPlayers().NewQChord();
            if (!Audition.AuditionQChord) return;
            // The clock has to stand at the event's start before SetQchordData, which is given its
            // current time.
            VGetTickCount& clock = AuditionClockAt(start);
            Audition.AuditionQChord->WorkClock = &clock;
            Audition.AuditionQChord->SetQchordData(*chord, 3, clock.GetTime());
            Audition.ChannelI = AuditionChannelIndex();
            Audition.QChordSounding = true;
            StartTimer(QchordOffTimer);
            QChordAuditionEnd = static_cast<std::int32_t>(static_cast<std::uint32_t>(TickMs()) + kQChordAuditionMs);
            return;
        }
        case EventType_MCEvent: {
            // The running part ends its notes before it is replaced.
            StopTimer(MCPlayerTimer);
            Audition.EndMCPart();
            Audition.AuditionMCPlayer.reset();
            double start = 0.0;
            EventData data;
            if (!read(start, data) || !PartPlayers().NewMCPart) return;
            const MCEventData copy = *std::get<const MCEventData*>(data);
            Audition.AuditionMCPlayer = PartPlayers().NewMCPart();
            if (!Audition.AuditionMCPlayer) return;
            // Called for its effect: MCPlayerTimer_Tick reads this clock to tell the part what to
            // play.
            VGetTickCount& clock = AuditionClockAt(start);
            (void)clock;
            MCPartPlayer& part = *Audition.AuditionMCPlayer;
            part.AutoAddPreLength = false;
            part.PlayBassPreEvent = true;
            part.SetStyle(rec.VolumeOrStyle);
            Audition.ChannelI = AuditionChannelIndex();
            part.SetClassParams(start, rec.Length, Audition.ChannelI, false);
            part.LoadData(copy.CtrlData);
            Audition.MCSounding = true;
            MCAuditionEnd = static_cast<std::int32_t>(static_cast<std::uint32_t>(TickMs()) + kMCAuditionMs);
            StartTimer(MCPlayerTimer);
            return;
        }
        default: return;
    }
}

void EventsEditorModel::NoteOffTimer_Tick() {
    // Lets Label1_DblClick call the tick directly: with no note waiting to end it does nothing.
    if (!NoteOffTimer.Enabled) return;
    StopTimer(NoteOffTimer);
    Audition.EndNote();
}

void EventsEditorModel::QchordOffTimer_Tick() {
    if (!QchordOffTimer.Enabled) return;
    QChordPlayer* chord = Audition.AuditionQChord.get();
    if (chord && Audition.AuditionClock) {
        QChordPlayer::NoteArray notes{}, msg{};
        // Fetches the messages due by the clock's current time and sends them in order; entries
        // that are neither note on nor note off are skipped.
        const std::int32_t last = chord->GetMsg_On_Time(Audition.AuditionClock->GetTime(), notes, msg);
        for (std::int32_t i = 0; i <= last && i < QChordPlayer::kMaxMessages; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (msg[k] == QChordPlayer::kMsgNoteOn)
                Channel_NoteOn(Audition.ChannelI, notes[k], chord->NotesVolume, false);
            else if (msg[k] == QChordPlayer::kMsgNoteOff)
                Channel_NoteOff(Audition.ChannelI, notes[k], kOffVelocity, false);
        }
    }
    // Checked after the due messages have gone out. Started at 1000, the end is 3000: a tick at
    // 3000 goes on, one at 3001 ends the chord.
    if (QChordEndNow || After(TickMs(), QChordAuditionEnd)) {
        StopTimer(QchordOffTimer);
        Audition.EndQChord();
    }
}

void EventsEditorModel::MCPlayerTimer_Tick() {
    if (!MCPlayerTimer.Enabled) return;
    MCPartPlayer* part = Audition.AuditionMCPlayer.get();
    // Play runs before the time check, so the last tick still plays what is due. Its false result
    // ends the audition early.
    const bool more = part && Audition.AuditionClock && part->Play(Audition.AuditionClock->GetTime());
    // Here the limit itself already ends it: started at 1000, a tick at 9000 stops the part.
    if (!After(MCAuditionEnd, TickMs()) || !more) {
        StopTimer(MCPlayerTimer);
        Audition.EndMCPart();
    }
}

}  // namespace mvr
