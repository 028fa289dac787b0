#pragma once
// The main window's channel pane: draws the project's channel list
// (ProjectChannelsList), one framed row per used entry from the list's scroll
// offset, in the entry's colour with the channel's name. It tells the list how
// many whole rows fit and where the last mouse button was released (a new
// channel goes under it), and redraws whenever the list changed.

#include <QWidget>

#include "model/ChannelsListModel.h"

namespace mvr {

class ChannelsListPane : public QWidget, public ChannelsListDisplay {
    Q_OBJECT
public:
    explicit ChannelsListPane(ChannelsListModel& List, QWidget* parent = nullptr);
    ~ChannelsListPane() override;

    void ChannelsListChanged() override;

    // The row colours by CtrlColor (0..5), 0x00RRGGBB.
    static QColor RowColour(std::uint8_t CtrlColor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ChannelsListModel& list_;
};

}  // namespace mvr
