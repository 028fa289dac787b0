#pragma once
// Two popup menus of the arranger window and the list one of them opens: the
// event box menu (mnuCtrl_RClickTop: "Use as template", "Change settings to
// template's", "Cut", "Copy", "Delete"), the track menu of a lane's "Options"
// button (mnuTrackOptionsTop: "Delete Channel", the "Add events" submenu,
// "Select bars events") and the "Select channel" list (frmList) of "Events from
// channel". Both menus open at the pointer. The commands are
// arranger::EventCommands' and arranger::LaneCommands'; this shows them and
// redraws the window after them. The window owns one. Main thread only.

#include <QObject>
#include <QPointer>
#include <cstdint>

class QMenu;

namespace mvr {

class frmList;
class frmMusicCreator;

class MCTrackMenus : public QObject {
    Q_OBJECT
public:
    explicit MCTrackMenus(frmMusicCreator& Window);
    ~MCTrackMenus() override;

    // The event box menu for event EventI (an MCData index), "Use as template"
    // ticked when IsTemplate.
    void ShowEventMenu(std::int32_t EventI, bool IsTemplate);
    // The event the menu was opened for.
    std::int32_t CtrlMenuEventI = -1;
    void mnuCtrl_RClick_Click(std::int32_t Index);

    // The track menu for the window's TrackOptionsTarget.
    void ShowTrackMenu();
    void mnuTrackOptions_Click(std::int32_t Index);
    void mnuTrkOpAddEvents_Click(std::int32_t Index);

    QMenu* EventMenu() const { return mnuCtrl_RClickTop_; }
    QMenu* TrackMenu() const { return mnuTrackOptionsTop_; }
    QMenu* AddEventsMenu() const { return mnuTrkOpAddEvents_; }
    // The "Select channel" list while it is open; nullptr otherwise.
    frmList* ChannelList() const;

private:
    void BuildMenus();
    // The "Select channel" list for "Events from channel" (Mode 2) or its
    // selected-bars form (3); a list still open from before is closed unheard.
    void OpenChannelList(std::int32_t Mode);

    frmMusicCreator& window_;
    QMenu* mnuCtrl_RClickTop_ = nullptr;
    QMenu* mnuTrackOptionsTop_ = nullptr;
    QMenu* mnuTrkOpAddEvents_ = nullptr;
    QPointer<frmList> frmListObj_;
};

}  // namespace mvr
