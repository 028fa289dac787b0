// The audio editor's lanes: the full redraw, the scroll bars, the marks box,
// the auto-scroll timer and the resize.

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioFiles.h"
#include "audio/editor/AudioEditorModel.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "platform/numeric/Rounding.h"

namespace mvr {

namespace {

// The two lines that close each lane: the first colour is for the upper line, the second for the
// line one pixel below it.
constexpr std::uint32_t kTakeLine1Colour = ColourRGB(124, 146, 175);
constexpr std::uint32_t kTakeLine2Colour = ColourRGB(99, 105, 114);
constexpr std::uint32_t kSelTakeColour = ColourRGB(172, 198, 181);

// A horizontal line of the lane surface across its width at Y.
void PlaceHorizontalLine(ElementState& e, std::int32_t Y, std::int32_t Width, std::uint32_t Colour) {
    e.Left = 0;
    e.Top = Y;
    e.Width = Width;
    e.Height = 0;
    e.BorderColour = Colour;
    e.Visible = true;
}

}  // namespace

// Element creates the band on first use, so whether it existed must be read before that call. The
// colours are set only on creation; setting them on each call would wipe out a recording colour at
// the next redraw.
ElementState& AudioEditorModel::TakeBand() {
    const bool loaded = ElementCount(AudioElement::SelTakeShape) > 0;
    ElementState& band = Element(AudioElement::SelTakeShape);
    if (!loaded) band.FillColour = band.BorderColour = kSelTakeColour;  // no border of its own
    return band;
}

// Redraws everything from ClipViews, the scroll position and the zoom. Lanes and clip views are
// reused by number, and what is left over is hidden rather than destroyed. The order matters near
// the end: the play cursor is handed to the visible clip views, so they must be filled first. The
// recording markers are not placed here, so a caller that changes ViewStartBeat or PixelsPerBeat
// calls UpdateRecMarkers as well.
void AudioEditorModel::UpdateView() {
    ViewBeatLines = ViewBarLines = ViewGrid;
    HideFrom(AudioElement::MarkAreaShape, 0);
    FrontViewI = -1;
    UpdateTimeRule();

    ElementState& cursor = Element(AudioElement::PlayCursor);
    if (cursor.Visible) {
        cursor.Visible = false;
        Changed(AudioElement::PlayCursor);
    }

    const std::int32_t P = LanePitch();
    ElementState& band = TakeBand();
    band.Height = P;
    band.Width = Layout.Picture4Width + 2;
    band.Left = 0;
    Changed(AudioElement::SelTakeShape);

    const std::int32_t slot = ChannelSlot();
    // Without a slot for the channel there is no take to place the band on, and the redraw ends
    // before lanes, clips and marks.
    if (slot < 0) return;
    band.Top = ChannelTable[static_cast<std::size_t>(slot)].Take * P;
    Changed(AudioElement::SelTakeShape);

    // The lanes: every take in use and one empty lane after them.
    const std::int32_t M = MaxTakeInUse();
    // Takes count from 0 and captions from 1. With M = 2, t runs from 0 to 3 and the captions from
    // "Take 1" to "Take 4", the last being the empty lane.
    for (std::int32_t t = 0; t <= M + 1; ++t) {
        ElementState& label = Element(AudioElement::TakeLabel, t);
        label.Caption = "Take " + std::to_string(t + 1);
        label.Left = 0;
        label.Top = t * P;
        label.Width = TextWidth(AudioEditorFont::Ruler, label.Caption);
        label.Height = 13;
        label.Visible = true;
        Changed(AudioElement::TakeLabel, t);
        // The lines take the last two pixel rows of the lane. With a pitch of 106, lane 0 has them
        // at 104 and 105, and lane 1 starts at 106.
        const std::int32_t y = (t + 1) * P - 2;
        PlaceHorizontalLine(Element(AudioElement::TakeLine1, t), y, Layout.Picture4Width, kTakeLine1Colour);
        Changed(AudioElement::TakeLine1, t);
        PlaceHorizontalLine(Element(AudioElement::TakeLine2, t), y + 1, Layout.Picture4Width, kTakeLine2Colour);
        Changed(AudioElement::TakeLine2, t);
    }
    HideFrom(AudioElement::TakeLabel, M + 2);
    HideFrom(AudioElement::TakeLine1, M + 2);
    HideFrom(AudioElement::TakeLine2, M + 2);

    // The vertical range: what of the lanes does not fit the lane area.
    const std::int32_t total = (M + 2) * P;
    const std::int32_t H = Layout.InnerHeight();
    if (H < total) {
        // The scroll range is in pixels: lanes of 424 in an area of 300 give a Max of 124. A Value
        // beyond a range that has just shrunk is pulled back, and the lane surface moves with it.
        VScroll1.Max = total - H;
        VScroll1.Enabled = true;
        if (VScroll1.Value > VScroll1.Max) {
            VScroll1.Value = VScroll1.Max;
            Picture4Top = -VScroll1.Value;
            Picture4Moved();
        }
    } else {
        VScroll1.Value = 0;
        VScroll1.Enabled = false;
        Picture4Top = 0;
        Picture4Moved();
    }
    ScrollBarsChanged();

    // The clips in view, each on the next clip view in order.
    const std::int32_t W = Layout.InnerWidth();
    // The beat at the right edge: 800 pixels at 20 per beat, from beat 10, end at beat 50.
    const double lastBeat = ViewStartBeat + W / PixelsPerBeat;
    std::int32_t n = 0;
    ViewsShown = 0;
    for (std::size_t i = 0; i < ClipViews.size(); ++i) {
        const ClipViewRecord& r = ClipViews[i];
        if (r.Used == 0) continue;
        // Keeps each clip that overlaps the view, including one that begins to its left or runs
        // past its right edge.
        if (!(r.StartTime <= lastBeat && r.StartTime + r.LengthBeats >= ViewStartBeat)) continue;
        const std::int32_t x = BeatToX(r.StartTime);
        const std::int32_t w = ClampToLong(RoundHalfEven(r.LengthBeats * PixelsPerBeat));
        // The view a drag started on keeps its place under the mouse.
        while (WavViewExists(n) && WavView(n).MouseMoveReserved) {
            // The reserved view is hidden but not refilled, so its Tag still names the record the
            // drag began on. The clip goes to the next free view, which is why n can run ahead of
            // ViewsShown.
            if (WavView(n).Visible) WavView(n).SetVisible(false);
            ++n;
        }
        WavViewLogic& view = WavView(n);
        // The view stays hidden while its place, selection and data are replaced, and is shown
        // again once they all belong to the new clip.
        if (view.Visible) view.SetVisible(false);
        view.Move(x, r.Take * P, w, LaneHeight);
        if (r.Selected == -1) view.ctrlSelect(false);
        else view.ctrlUnSelect(false);

        AudioClipData clip;  // a clip no longer in the list: no overview, no fades
        clip.FadeInEndMS = clip.FadeOutStartMS = -1;
        std::string overview;
        double start = 0.0;
        std::int32_t type = -1, id = 0;
        EventData data;
        // The record holds no file number and no fades, so they are read from the channel by event
        // ID. If the read fails, the clip is still drawn from its record, with the defaults set
        // above.
        if (CC && CC->ReadEvent(CC->GetEvent_I(r.EventID), start, type, id, data) >= 0) {
            if (const auto* p = std::get_if<const AudioClipData*>(&data); p && *p) {
                clip = **p;
                overview = Get_SnapshotPath(clip.FileN);
            }
        }
        view.InitData(overview, r.StartTime, x, PixelsPerBeat, W, ViewStartBeat, r.LengthMS);
        view.SetFadeInTime(clip.FadeInEndMS);
        view.SetFadeOutTime(clip.FadeOutStartMS);

        // The Tag ties the view to its index in ClipViews; RecordOfView reads it back.
        view.Tag = std::to_string(i);
        view.ZOrderFront();
        view.SetVisible(true);
        view.UpdateView();
        ++n;
        ++ViewsShown;
    }
    for (std::int32_t k = n; k < WavViewCount(); ++k)
        if (WavView(k).Visible) WavView(k).SetVisible(false);

    // Auto-scroll must be off here: with it on, UpdatePlayCursor could call HScroll1_Change, which
    // calls this method again.
    UpdatePlayCursor(false);
    band.Visible = true;
    SendToBack(AudioElement::SelTakeShape);
    DrawMarks();
}

// One scroll step is one beat. A song ending at 200.5 in a view of 800 pixels at 20 per beat gives
// D = 200 - 40 = 160. A negative D means that the whole song fits, so the view returns to beat 0
// and the bar is switched off.
void AudioEditorModel::UpdateHScrollBar() {
    const std::int32_t D = ClampToLong(std::floor(SongEndTime)) -
                           ClampToLong(std::floor(Layout.InnerWidth() / PixelsPerBeat));
    if (D < 0) {
        if (ViewStartBeat != 0) {
            ViewStartBeat = 0;
            UpdateView();
            UpdateRecMarkers();
        }
        HScroll1.Value = 0;
        // The Tag records whether there is a range to scroll, apart from Enabled, which
        // play_HScrollEnabled can switch off for a time.
        HScroll1.Tag = "0";
        HScroll1.Enabled = false;
        ScrollBarsChanged();
        return;
    }
    HScroll1.Max = D;
    HScroll1.Tag = "1";
    HScroll1.Enabled = true;
    ScrollBarsChanged();
    // A range that shrank below the view's start moves the view with it.
    if (HScroll1.Value > D) HScroll1_Change(D);
}

void AudioEditorModel::HScroll1_Change(std::int32_t Value) {
    HScroll1.Value = Value;
    ScrollBarsChanged();
    ViewStartBeat = Value;
    UpdateView();
    UpdateRecMarkers();
}

// The vertical value is in pixels. The lane surface is only shifted, so no redraw is needed,
// unlike a horizontal scroll.
void AudioEditorModel::VScroll1_Change(std::int32_t Value) {
    VScroll1.Value = Value;
    ScrollBarsChanged();
    Picture4Top = -Value;
    Picture4Moved();
}

// Index is a place in the list, not a mark slot; the slot is stored beside the name. Nothing
// happens while the scroll bar is disabled.
void AudioEditorModel::Combo3_Click(std::int32_t Index) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= MarksItems.size() || !HScroll1.Enabled) return;
    const std::int32_t slot = MarksItems[static_cast<std::size_t>(Index)].second;
    if (slot < 0 || slot >= kMarksSlots) return;
    const double start = MarksTable[static_cast<std::size_t>(slot)].StartPos;
    // The view starts on whole beats, and halves round to the even one: a mark at 12.5 scrolls to
    // 12, one at 13.5 to 14. The clamp keeps the result within the scroll range.
    const std::int32_t beat = std::clamp(ClampToLong(RoundHalfEven(start)), 0, HScroll1.Max);
    if (beat != HScroll1.Value) HScroll1_Change(beat);
}

// One step per tick: 0 goes left and 1 right by one beat, 2 goes down and 3 up by 100 pixels, cut
// short at the ends of the range. Another value of AutoScrollDir does nothing.
void AudioEditorModel::ScrollTimer_Timer() {
    switch (AutoScrollDir) {
        case 0:
            if (HScroll1.Enabled && HScroll1.Value > 0) HScroll1_Change(HScroll1.Value - 1);
            break;
        case 1:
            if (HScroll1.Enabled && HScroll1.Value < HScroll1.Max) HScroll1_Change(HScroll1.Value + 1);
            break;
        case 2:
            if (VScroll1.Enabled && VScroll1.Value < VScroll1.Max)
                VScroll1_Change(std::min(VScroll1.Value + 100, VScroll1.Max));
            break;
        case 3:
            if (VScroll1.Enabled && VScroll1.Value > 0) VScroll1_Change(std::max(VScroll1.Value - 100, 0));
            break;
        default: break;
    }
}

void AudioEditorModel::Form_Resize(std::int32_t ClientWidth, std::int32_t ClientHeight) {
    if (ClientWidth < 100 || ClientHeight < 100) return;
    AudioEditorLayout& l = Layout;
    l.ClientWidth = ClientWidth;
    l.ClientHeight = ClientHeight;
    l.Line1X2 = ClientWidth;
    // The scroll bars are placed first, because the size of the lane area is worked out from their
    // positions.
    l.HScroll1Top = ClientHeight - 18;
    l.Picture1Height = l.HScroll1Top - 2 - l.Picture1Top;
    l.VScroll1Height = l.Picture1Height;
    l.VScroll1Left = ClientWidth - 18;
    l.Picture1Width = l.VScroll1Left - 2 - l.Picture1Left;
    l.HScroll1Width = l.Picture1Width;
    l.Picture2Width = l.Picture3Width = l.Picture1Width - 2;
    l.Picture4Width = l.Picture5Width = l.InnerWidth();
    l.Picture5Top = l.InnerHeight() - AudioEditorLayout::kPicture5Height + 1;
    LayoutChanged();
    // The scroll range depends on the new width, so it is updated at once, while the full redraw
    // is left to UpdateViewTimer_Timer.
    UpdateHScrollBar();
    StopUpdateViewTimer();
    RestartUpdateViewTimer();
}

void AudioEditorModel::UpdateViewTimer_Timer() {
    // Stopping the timer first makes this a single redraw for each restart.
    StopUpdateViewTimer();
    UpdateView();
}

}  // namespace mvr
