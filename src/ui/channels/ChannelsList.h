#pragma once
// The drawn channel list of the main window's pane: one row per entry of the
// project's channel list (ChannelsListModel) from its scroll offset, each with
// its number, name, S and M buttons, volume bar and patch button, coloured by
// the kind of its channel; the hint picture while the list is empty or holds
// its first channel; the scroll bar, the two popup menus, the rename box and
// the drag of a row. What a row shows and what an act means is decided by
// ChannelsListLogic; this window paints and forwards. The rows' volume bars and
// patch buttons are drawn here too, with the drawn bar's own rules (its
// gradient columns, fill and pointer value), so that a scroll repaints one
// surface: only the visible rows are drawn.

#include <QImage>
#include <QWidget>
#include <array>

#include "model/ChannelsListModel.h"
#include "program/ChannelsListLogic.h"

class QLineEdit;
class QMenu;
class QAction;
class QScrollBar;

namespace mvr {

// The two hint pictures (0: a song needs a channel; 1: press record), 189 x 61.
QImage ChannelsListHintPicture(int N);

class ChannelsList : public QWidget, public ChannelsListDisplay {
    Q_OBJECT
public:
    explicit ChannelsList(ChannelsListModel& List, QWidget* parent = nullptr);
    ~ChannelsList() override;

    void ChannelsListChanged() override;

    ChannelsListLogic& Logic() { return logic_; }
    ChannelsListModel& Model() { return list_; }
    // The value row Row's volume bar shows (while it is dragged, the pointer's).
    std::int32_t BarValue(int Row) const;
    // The number of gradient columns row Row's bar shows.
    std::int32_t BarFillCount(int Row) const;
    QScrollBar* VScroll1() { return vscroll_; }
    QLineEdit* Text1() { return text1_; }
    QMenu* AddChannelMenu() { return addMenu_; }
    QMenu* ChannelPropertiesMenu() { return rowMenu_; }
    QAction* AddChannelItem(int Index) { return addItems_[static_cast<std::size_t>(Index)]; }
    QAction* RowMenuAction(RowMenuItem Item) { return rowItems_[static_cast<std::size_t>(Item)]; }
    QMenu* AddNewChannelSubmenu() { return addSubmenu_; }
    // The hint picture's place, and whether it shows.
    static QRect HintRect() { return QRect(4, 128, 189, 61); }
    bool HintShown() const { return list_.InfoVisible; }
    // The tool tip of the row part under pos; empty for none.
    QString ToolTipAt(const QPoint& pos) const;

Q_SIGNALS:
    void ChannelClicked(std::int32_t ID);
    void ChannelDblClicked(std::int32_t ID);
    void UpdatePropertiesWindow(std::int32_t ID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintRow(class QPainter& p, const ChannelsListRowParts& parts);
    void PaintBar(class QPainter& p, const ChannelsListRowParts& parts);
    void EndRename();
    void BuildMenus();

    ChannelsListModel& list_;
    ChannelsListLogic logic_;
    QScrollBar* vscroll_;
    QLineEdit* text1_;
    QMenu* addMenu_;
    QMenu* addSubmenu_;
    QMenu* rowMenu_;
    std::array<QAction*, kAddMenuItems> addItems_{};
    std::array<QAction*, 6> rowItems_{};
    // A press on a row's S, M or patch button: the row and which, acted on at its
    // release; a press on a row's volume bar drags it until the release.
    enum class Pressed { None, Solo, Mute, Patch, Bar };
    int pressedRow_ = -1;
    Pressed pressed_ = Pressed::None;
    std::int32_t barValue_ = 0;
    bool afterDoubleClick_ = false;
    bool syncing_ = false;
};

}  // namespace mvr
