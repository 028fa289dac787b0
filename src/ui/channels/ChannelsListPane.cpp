/*
 * Paints the channel list as coloured, framed rows and hands the model the facts that only a
 * widget knows. A resize stores the number of whole rows, a mouse release stores its y position,
 * and the model calls back through its Display pointer, which schedules a repaint. The list is
 * held by reference, so it must outlive the pane.
 */
#include "ui/channels/ChannelsListPane.h"

#include <QMouseEvent>
#include <QPainter>
#include <array>

#include "platform/text/Encoding.h"

namespace mvr {

ChannelsListPane::ChannelsListPane(ChannelsListModel& List, QWidget* parent) : QWidget(parent), list_(List) {
    setObjectName(QStringLiteral("ChannelsList1"));
    setMinimumWidth(160);
    list_.Display = this;
}

ChannelsListPane::~ChannelsListPane() {
    // Another display may have registered since, so the pointer is cleared only while it still
    // names this pane.
    if (list_.Display == this) list_.Display = nullptr;
}

void ChannelsListPane::ChannelsListChanged() { update(); }

QColor ChannelsListPane::RowColour(std::uint8_t CtrlColor) {
    static constexpr std::array<QRgb, 6> kColours = {0x6E8FC8, 0x7DB36B, 0xD08B54, 0xB46FB8, 0xC9B548, 0x5FB3B0};
    return QColor(kColours[CtrlColor < kColours.size() ? CtrlColor : 0]);
}

void ChannelsListPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    for (std::int32_t row = 0;; ++row) {
        const std::int32_t i = list_.ScrollOffset + row;
        const std::int32_t top = row * ChannelsListModel::kRowPitch;
        // A last row cut off by the bottom edge is still drawn, although VisibleRows counts whole
        // rows only.
        if (i < 0 || i > list_.LastUsedI || top >= height()) break;
        const ChannelsListEntry& e = list_.Entries[static_cast<std::size_t>(i)];
        const QRect frame(2, top, width() - 4, ChannelsListModel::kRowFrameHeight);
        p.fillRect(frame, RowColour(e.CtrlColor));
        p.setPen(Qt::black);
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        p.drawText(frame.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(text::TrimBlanks(e.ChannelName)));
    }
}

void ChannelsListPane::resizeEvent(QResizeEvent*) {
    list_.VisibleRows = height() / ChannelsListModel::kRowPitch;
    list_.UpdateChannelsView();
}

void ChannelsListPane::mouseReleaseEvent(QMouseEvent* event) {
    list_.LastMouseY = static_cast<float>(event->position().y());
    QWidget::mouseReleaseEvent(event);
}

}  // namespace mvr
