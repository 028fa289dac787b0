// The play line and the recording-area markers as the container's drawn items.

#include <algorithm>

#include "editors/events/EventsEditorModel.h"

namespace mvr {

void EventsEditorModel::PlaceMarkerItems() {
    if (ViewPending) return;  // the pending redraw places them
    DrawnList& list = Items[DrawnPane::Container];
    // The markers' own items are taken out before they are added again, so repeated calls leave no
    // doubles and the container's other items stay.
    std::erase_if(list, [](const DrawnItem& d) {
        return d.Kind == DrawnKind::PlayLine || d.Kind == DrawnKind::RecStart || d.Kind == DrawnKind::RecEnd;
    });
    // A container height below 0 would give shapes of negative height.
    const std::int32_t height = std::max(ContainerHeight, 0);
    // Adds one hatched marker over the full height; a hidden marker adds nothing, which after the
    // removal above makes it disappear.
    const auto recShape = [&](const MarkerState& m, DrawnKind kind, Rgb border, Rgb hatch) {
        if (!m.Visible) return;
        DrawnItem d;
        d.Kind = kind;
        d.Style = DrawnStyle::Hatched;
        d.X = m.X;
        d.Y = 0;
        d.W = kRecMarkerWidth;
        d.H = height;
        d.Border = border;
        d.Fill = hatch;
        list.push_back(d);
    };
    recShape(RecStartTimeShape, DrawnKind::RecStart, {0, 64, 0}, {0, 192, 0});
    recShape(RecEndTimeShape, DrawnKind::RecEnd, {0, 0, 192}, {128, 128, 255});
    // Added last, so it comes after the markers in the list.
    if (TimePosLine.Visible) {
        DrawnItem line;
        line.Kind = DrawnKind::PlayLine;
        line.Style = DrawnStyle::InvertLine;
        line.X = TimePosLine.X;
        line.Y = 0;
        line.W = 0;
        line.H = height;
        line.Border = {0, 0, 192};
        list.push_back(line);
    }
}

}  // namespace mvr
