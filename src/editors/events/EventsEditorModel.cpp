#include "editors/events/EventsEditorModel.h"

#include "platform/numeric/Rounding.h"
#include "platform/time/Clock.h"

namespace mvr {

EventsEditorModel::EventsEditorModel() = default;

EventsEditorModel::~EventsEditorModel() = default;

std::int32_t EventsEditorModel::TickMs() const { return clock::TickCount32(); }

std::int32_t EventsEditorModel::TimeToPixel(double t) const { return ClampToLong(RoundHalfEven(t / CurZoom)); }

}  // namespace mvr
