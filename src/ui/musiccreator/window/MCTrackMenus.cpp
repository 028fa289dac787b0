/*
 * Builds two popup menus once, in the constructor, and turns each chosen entry into an arranger
 * command, followed by the redraw it needs. The event menu works on CtrlMenuEventI, which
 * ShowEventMenu stores before the menu opens. The track menu's handlers read the window's
 * TrackOptionsTarget at the moment of the click, so the window has to set it beforehand. Two of
 * the "Add events" entries don't act at once: they open a channel list, and its result goes back
 * to the window through frmListObj_Closed, with AddEventsMode telling which entry asked.
 */
#include "ui/musiccreator/window/MCTrackMenus.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <string>
#include <vector>

#include "model/MsgTypes.h"
#include "musiccreator/engine/ArrangerClipboard.h"
#include "musiccreator/window/EventCommands.h"
#include "musiccreator/window/EventsFromLane.h"
#include "musiccreator/window/LaneCommands.h"
#include "program/MsgManager.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/frmList.h"

namespace mvr {

namespace {

// Index ends up both in the action's object name and as the argument of the click handler, while
// the order in the table sets the order on screen.
struct Entry {
    std::int32_t Index;
    const char* Caption;  // "-": a separator
};

// The separators use up indexes 2 and 5, so "Delete" is 6, not 4. Renumbering an entry changes
// both its object name and the case it reaches in mnuCtrl_RClick_Click.
constexpr Entry kEventMenu[] = {{0, "Use as template"}, {1, "Change settings to template's"},
                                {2, "-"},               {3, "Cut"},
                                {4, "Copy"},            {5, "-"},
                                {6, "Delete"}};
constexpr Entry kAddEventsMenu[] = {{0, "All missing events"},
                                    {1, "Missing events (selected bars)"},
                                    {2, "Events from channel"},
                                    {3, "Events from channel (selected bars)"}};

// Adds Entries to Menu, each action named Prefix and its index, running Chosen with that index.
template <std::size_t N, class Handler>
void AddEntries(QMenu* Menu, const Entry (&Entries)[N], const QString& Prefix, QObject* Context, Handler Chosen) {
    for (const Entry& e : Entries) {
        // Wrapping both sides in QLatin1String compares the characters; comparing the bare
        // pointers would only compare addresses.
        if (QLatin1String(e.Caption) == QLatin1String("-")) {
            Menu->addSeparator();
            continue;
        }
        QAction* a = Menu->addAction(QString::fromUtf8(e.Caption));
        // With the prefix "mnuCtrl_RClick_" and index 0 this gives "mnuCtrl_RClick_0", the name by
        // which BuildMenus and ShowEventMenu find the action again.
        a->setObjectName(Prefix + QString::number(e.Index));
        // Copied so that the lambda holds its own number and no reference to the loop variable.
        const std::int32_t i = e.Index;
        ConnectCommand(a, &QAction::triggered, Context, [Chosen, i] { Chosen(i); });
    }
}

}  // namespace

MCTrackMenus::MCTrackMenus(frmMusicCreator& Window) : window_(Window) {
    setObjectName(QStringLiteral("MCTrackMenus"));
    BuildMenus();
}

// The list is created with the window as its owner, not this object, so it can still be open here.
// Its connection is cut first, because the handler uses this object. The submenu needs no delete
// of its own: it belongs to the track menu and goes with it.
MCTrackMenus::~MCTrackMenus() {
    if (frmListObj_) frmListObj_->disconnect(this);
    delete mnuCtrl_RClickTop_;
    delete mnuTrackOptionsTop_;
}

// The QPointer turns null by itself once the list is destroyed, so no code here has to reset it.
frmList* MCTrackMenus::ChannelList() const { return frmListObj_.data(); }

void MCTrackMenus::BuildMenus() {
    mnuCtrl_RClickTop_ = new QMenu(&window_);
    mnuCtrl_RClickTop_->setObjectName(QStringLiteral("mnuCtrl_RClickTop"));
    AddEntries(mnuCtrl_RClickTop_, kEventMenu, QStringLiteral("mnuCtrl_RClick_"), this,
               [this](std::int32_t i) { mnuCtrl_RClick_Click(i); });
    // Only this entry carries a tick. Qt flips the tick on every click, which is why ShowEventMenu
    // sets it anew each time.
    if (QAction* use = mnuCtrl_RClickTop_->findChild<QAction*>(QStringLiteral("mnuCtrl_RClick_0")))
        use->setCheckable(true);

    mnuTrackOptionsTop_ = new QMenu(&window_);
    mnuTrackOptionsTop_->setObjectName(QStringLiteral("mnuTrackOptionsTop"));
    QAction* remove = mnuTrackOptionsTop_->addAction(QStringLiteral("Delete Channel"));
    remove->setObjectName(QStringLiteral("mnuTrackOptions_0"));
    ConnectCommand(remove, &QAction::triggered, this, [this] { mnuTrackOptions_Click(arranger::kTrackMenuDeleteChannel); });
    mnuTrackOptionsTop_->addSeparator();
    mnuTrkOpAddEvents_ = mnuTrackOptionsTop_->addMenu(QStringLiteral("Add events"));
    mnuTrkOpAddEvents_->setObjectName(QStringLiteral("mnuTrkOpAddEvents"));
    // A submenu appears in its parent through its menuAction, so that action gets the name in the
    // mnuTrackOptions_ series.
    mnuTrkOpAddEvents_->menuAction()->setObjectName(QStringLiteral("mnuTrackOptions_2"));
    AddEntries(mnuTrkOpAddEvents_, kAddEventsMenu, QStringLiteral("mnuTrkOpAddEvents_"), this,
               [this](std::int32_t i) { mnuTrkOpAddEvents_Click(i); });
    mnuTrackOptionsTop_->addSeparator();
    QAction* select = mnuTrackOptionsTop_->addAction(QStringLiteral("Select bars events"));
    select->setObjectName(QStringLiteral("mnuTrackOptions_8"));
    ConnectCommand(select, &QAction::triggered, this,
                   [this] { mnuTrackOptions_Click(arranger::kTrackMenuSelectBarsEvents); });
}

// ---- Event box menu --------------------------------------------------------------------------

void MCTrackMenus::ShowEventMenu(std::int32_t EventI, bool IsTemplate) {
    // Stored before exec, which blocks until the menu closes: the click handler runs inside that
    // call and already reads this index.
    CtrlMenuEventI = EventI;
    // setChecked does not emit triggered, so setting the tick does not run the "Use as template"
    // command.
    if (QAction* use = mnuCtrl_RClickTop_->findChild<QAction*>(QStringLiteral("mnuCtrl_RClick_0")))
        use->setChecked(IsTemplate);
    mnuCtrl_RClickTop_->exec(QCursor::pos());
}

// Only "Use as template" is given CtrlMenuEventI; the other commands are called without it.
// Separator indexes would fall through to the default and do nothing.
void MCTrackMenus::mnuCtrl_RClick_Click(std::int32_t Index) {
    switch (Index) {
        case arranger::kEventMenuUseAsTemplate: arranger::ToggleTemplate(CtrlMenuEventI); break;
        case arranger::kEventMenuTemplateSettings:
            // The callback reloads the box of each index the command reports, and the canvas is
            // redrawn only if the returned count is above zero.
            if (arranger::CopyTemplateSettings([this](std::int32_t i) { window_.CanvasHost()->LoadWorkerCtrl(i); }) > 0)
                window_.CanvasHost()->View_UpdateEvents();
            break;
        case arranger::kEventMenuCut: arranger::CutSelectedEvents(); break;
        case arranger::kEventMenuCopy: arranger::CopySelectedEvents(); break;
        case arranger::kEventMenuDelete: arranger::DeleteSelectedEvents(); break;
        default: break;
    }
}

// ---- Track menu ------------------------------------------------------------------------------

void MCTrackMenus::ShowTrackMenu() { mnuTrackOptionsTop_->exec(QCursor::pos()); }

// The command gets its way of announcing the deletion as a callback, which sends Msg_DeleteChannel
// with the channel's ID.
void MCTrackMenus::mnuTrackOptions_Click(std::int32_t Index) {
    const std::int32_t lane = window_.TrackOptionsTarget;
    if (Index == arranger::kTrackMenuDeleteChannel) {
        arranger::DeleteMCChannel(lane, [](std::int32_t ChannelID) { SendMsg(Msg_DeleteChannel, ChannelID); });
    } else if (Index == arranger::kTrackMenuSelectBarsEvents) {
        // The boxes show the new selection; a cleared bar selection shows on the labels.
        if (arranger::SelectLaneEventsInSelectedBars(lane)) window_.View_UpdateChordBar();
        // Runs whatever SelectLaneEventsInSelectedBars returned; only the chord bar update depends
        // on that result.
        window_.CanvasHost()->View_UpdateEvents();
    }
}

void MCTrackMenus::mnuTrkOpAddEvents_Click(std::int32_t Index) {
    if (Index == arranger::kAddMissingEvents || Index == arranger::kAddMissingEventsSelectedBars) {
        // One call serves both entries: the comparison passes true for the selected-bars form and
        // false for the form covering all bars. The events themselves are added by the chord
        // ruler's logic, one bar and channel per callback.
        arranger::AddMissingEvents(window_.TrackOptionsTarget, Index == arranger::kAddMissingEventsSelectedBars,
                                   [this](std::int32_t Bar, std::int32_t ChannelI) {
                                       return window_.ChordRuler()->Logic.AddBarEvents(Bar, ChannelI);
                                   });
    } else if (Index == arranger::kAddEventsAllBars || Index == arranger::kAddEventsSelectedBars) {
        OpenChannelList(Index);
    }
}

void MCTrackMenus::OpenChannelList(std::int32_t Mode) {
    if (frmListObj_) {
        // Disconnected before close, otherwise closing the old list would reach frmListObj_Closed
        // as if the user had answered it.
        frmListObj_->disconnect(this);
        frmListObj_->close();
    }
    // Set only after the old list is gone and before the new one can answer, so the mode belongs
    // to the list now opening.
    window_.AddEventsMode = Mode;
    auto* list = new frmList(&window_);
    for (const std::string& line : arranger::ChannelListLines()) list->List1()->addItem(QString::fromStdString(line));
    list->setWindowTitle(QString::fromLatin1(arranger::kChannelListCaption));
    list->ErrorMsg = arranger::kChannelListError;
    ConnectCommand(list, &frmList::Closed, this, [this](int SelI, const QString& Text) {
        window_.frmListObj_Closed(SelI, Text.toStdString());
    });
    frmListObj_ = list;
    // Without modality: the arranger and the main window stay usable meanwhile.
    list->show();
    // Focus goes to the text field after the list is shown, so typing can start there at once.
    list->Text1()->setFocus();
}

}  // namespace mvr
