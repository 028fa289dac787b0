#include "editors/events/EventsEditorModel.h"

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "platform/numeric/Rounding.h"
#include "platform/time/Clock.h"

namespace mvr {

EventsEditorModel::EventsEditorModel() {
    // The view: rows of 18 pixels, shadows on, no drag, the recording area
    // unset, the 100 % zoom (14 pixels a beat, kept in single precision as the
    // zoom table keeps it), the first resize centring the keyboard.
    RowHeight = 18;
    Use_Shadows = -1;
    DragLabelIndex = -1;
    Rec_StartTime = -1.0;
    Rec_EndTime = -1.0;
    CurZoom = static_cast<double>(static_cast<float>(1.0 / 14.0));
    VScrollCentrePending = -1;
    ViewRecords.Reset();
    VScroll1.SmallChange = 32;
    VScroll1.LargeChange = 50;
    HScroll1.SmallChange = 10;
    HScroll1.LargeChange = 50;
    LoadMarks();
    // The note reference lines, captioned with the rows' note names.
    for (std::size_t i = 0; i < RefLabelCaptions.size(); ++i)
        RefLabelCaptions[i] = NoteName(127 - static_cast<std::int32_t>(i), false);
    if (Global_EVEd_View_Always_NoteReference != 0) Show_RefLines();
}

EventsEditorModel::~EventsEditorModel() = default;

std::int32_t EventsEditorModel::TickMs() const { return clock::TickCount32(); }

std::int32_t EventsEditorModel::TimeToPixel(double t) const { return ClampToLong(RoundHalfEven(t / CurZoom)); }

}  // namespace mvr
