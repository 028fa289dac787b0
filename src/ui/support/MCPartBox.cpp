/*
 * Holds the single part-box factory and hands a host's tooltip event on to a box, moved into the
 * box's own pixels.
 */
#include "ui/support/MCPartBox.h"

#include <QApplication>

namespace mvr {

MCPartBoxFactory& MCPartBoxes() {
    static MCPartBoxFactory factory;
    return factory;
}

void PartBoxTipRelay::Forward(MCPartBox& Box, const QHelpEvent& Event, const QPoint& Offset) {
    QHelpEvent inBox(QEvent::ToolTip, Event.pos() - Offset, Event.globalPos());
    busy_ = true;
    QApplication::sendEvent(Box.Widget(), &inBox);
    busy_ = false;
}

}  // namespace mvr
