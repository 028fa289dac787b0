#pragma once
// The drawn channel list of the main window's pane: one row per entry of the
// project's channel list (ChannelsListModel) from its scroll offset, each with
// its number, name, S and M buttons, volume bar and patch button, coloured by
// the kind of its channel; the hint picture while the list is empty or holds
// its first channel; the scroll bar, the two popup menus, the rename box and
// the drag of a row. What a row shows and what an act means is decided by
// ChannelsListLogic; this window paints and forwards. Only the visible rows are
// built (once per row position) and drawn.

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

#include "model/ChannelsListModel.h"
#include "program/ChannelsListLogic.h"

class QLineEdit;
class QMenu;
class QAction;
class QScrollBar;

namespace mvr {

namespace controls {
class CoolHBar;
class wbButton;
}  // namespace controls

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
    // The controls of visible row Row (made on first use), for the tests.
    controls::CoolHBar* VolumeBar(int Row);
    controls::wbButton* PatchButton(int Row);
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
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowControls {
        controls::CoolHBar* bar = nullptr;
        controls::wbButton* patch = nullptr;
    };
    RowControls& Row(int r);
    void SyncControls();
    void PaintRow(class QPainter& p, const ChannelsListRowParts& parts);
    void EndRename();
    void BuildMenus();

    ChannelsListModel& list_;
    ChannelsListLogic logic_;
    std::vector<RowControls> rows_;
    QScrollBar* vscroll_;
    QLineEdit* text1_;
    QMenu* addMenu_;
    QMenu* addSubmenu_;
    QMenu* rowMenu_;
    std::array<QAction*, kAddMenuItems> addItems_{};
    std::array<QAction*, 6> rowItems_{};
    // A press on S or M: the row and which (0 S, 1 M), acted on at its release.
    int pressedRow_ = -1;
    int pressedButton_ = -1;
    bool afterDoubleClick_ = false;
    bool syncing_ = false;
};

}  // namespace mvr
