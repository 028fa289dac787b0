// The events editor's context menus as popups, the mouse that opens them on the
// rules, the marks strip and the empty note area, and the dialogs they open.

#include <QActionGroup>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

#include "editors/events/EventsEditorMenus.h"
#include "ui/controls/ControlSupport.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEvEd_MCEventProperties.h"
#include "ui/editors/events/frmEvEd_SetVol.h"
#include "ui/input/frmPianoLayout.h"
#include "ui/input/frmQChordConfig.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/UnloadingDialog.h"
#include "ui/program/WindowRoutines.h"
#include "ui/support/frmContainer.h"

namespace mvr {

namespace {

using Handler = void (EventsEditorModel::*)(std::int32_t);

// A submenu hanging from an entry of an event menu.
struct SubMenu {
    // Counts positions in the parent menu's entry array, hidden entries and separators included,
    // because ShowEditorMenu compares it with its raw loop index. Inserting an entry in that array
    // therefore means changing this number too.
    std::int32_t Entry;
    const char* Name;
    // A pointer to member instead of a list: the table names the array, and its entries are read
    // from the editor when the popup is built, so checks and captions are current.
    EventsEditorModel::MenuArray EventsEditorModel::* Items;
    // Gets the index inside the submenu's own array, not the parent's Entry.
    Handler Click;
};

// What ShowEditorMenu needs besides the entries themselves. Click serves the entries without a
// submenu; an entry named in Subs only opens its submenu and never runs it.
struct MenuLook {
    const char* Name;       // the popup's name
    const char* ItemArray;  // its entries' array
    Handler Click;
    std::vector<SubMenu> Subs;
};

// Holds the fixed part of each menu, while the captions and states come from MenuEntries. The four
// event menus share the mnuAlignToBeats array and its handler under different object names, so a
// change to that array shows in all four.
MenuLook LookOf(EventsEditorModel::EditorMenu Which) {
    using M = EventsEditorModel;
    switch (Which) {
        case M::EditorMenu::Note:
            return {"PopMnu_Note", "Mnu_NoteProp", &M::Mnu_NoteProp_Click,
                    {{2, "Mnu_SetVol2", &M::Mnu_SetVol2, &M::Mnu_SetVol2_Click},
                     {9, "mnuAlignToBeats2", &M::mnuAlignToBeats, &M::mnuAlignToBeats1_Click}}};
        case M::EditorMenu::QChord:
            return {"PopMnu_Qchord", "Mnu_QchordProp", &M::Mnu_QchordProp_Click,
                    {{1, "Mnu_Sub_ChordType", &M::Mnu_Sub_ChordType, &M::Mnu_Sub_ChordType_Click},
                     {3, "Mnu_SetVol", &M::Mnu_SetVol, &M::Mnu_SetVol_Click},
                     {10, "mnuAlignToBeats1", &M::mnuAlignToBeats, &M::mnuAlignToBeats1_Click}}};
        case M::EditorMenu::MCEvent:
            return {"PopMnu_MCEventProp", "Mnu_MCEventProp", &M::Mnu_MCEventProp_Click,
                    {{9, "mnuAlignToBeats4", &M::mnuAlignToBeats, &M::mnuAlignToBeats1_Click}}};
        case M::EditorMenu::Various:
            return {"PopMnu_Various", "Mnu_VariousProp", &M::Mnu_VariousProp_Click,
                    {{1, "Mnu_SetVol3", &M::Mnu_SetVol3, &M::Mnu_SetVol3_Click},
                     {8, "mnuAlignToBeats3", &M::mnuAlignToBeats, &M::mnuAlignToBeats1_Click}}};
        case M::EditorMenu::NoteArea:
            return {"PopMnu_PictureRClick", "Mnu_PictureRClick", &M::Mnu_PictureRClick_Click, {}};
        case M::EditorMenu::Bar: return {"PopMnu_BarRClick", "Mnu_BarRClick", &M::Mnu_BarRClick_Click, {}};
        case M::EditorMenu::TimeRule:
            return {"PopMnu_TimeRuleRClick", "Mnu_TimeRuleRClick", &M::Mnu_TimeRuleRClick_Click, {}};
        // Leaves the switch for the return below it, which also gives a value outside the
        // enumeration a usable menu.
        case M::EditorMenu::Mark: break;
    }
    return {"mnuMarkClickTop", "mnuMarkClick", &M::mnuMarkClick_Click, {}};
}

}  // namespace

// ---- The popups ----

void EventsEditorCtrl::ShowEditorMenu(EditorMenu Which) {
    // The model's version runs before MenuEntries is read below, so whatever it sets is in place
    // when the popup is filled.
    EventsEditorModel::ShowEditorMenu(Which);
    // deleteLater waits for the event loop: an old popup still inside one of its own signals is
    // not destroyed under the running handler.
    if (popup_) popup_->deleteLater();
    const MenuLook look = LookOf(Which);
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(look.Name));
    // Each popup is built for one showing and frees itself on closing, taking its submenus along
    // as its children. Nothing may count on finding it after that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The entries run long after this function has returned, so they hold the editor weakly and do
    // nothing once it is gone.
    QPointer<EventsEditorCtrl> self(this);
    // An entry runs its handler with its index, then the editor redraws.
    const auto addEntries = [&](QMenu* into, const MenuArray& entries, const QString& arrayName, Handler click,
                                const std::vector<SubMenu>& subs) {
        // The index keeps counting over skipped entries, as the handlers expect positions in the
        // full array. With "A", "-", a hidden "B" and "C", the popup shows A, a line and C, and C
        // still runs its handler with 3 and ends its object name in _3.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const MenuEntry& e = entries[i];
            if (!e.Visible) continue;
            if (e.Caption == "-") {
                into->addSeparator();
                continue;
            }
            const auto index = static_cast<std::int32_t>(i);
            // Submenus are found by position, so an entry whose caption changes keeps its submenu.
            const auto sub = std::find_if(subs.begin(), subs.end(), [&](const SubMenu& s) { return s.Entry == index; });
            QAction* action = nullptr;
            if (sub != subs.end()) {
                QMenu* child = into->addMenu(QString::fromStdString(e.Caption));
                child->setObjectName(QString::fromLatin1(sub->Name));
                // The action that stands for the submenu in its parent. Through it the shared
                // lines at the end of the loop name and enable this entry like a plain one, and
                // disabling it closes off the whole submenu.
                action = child->menuAction();
                const MenuArray& items = this->*(sub->Items);
                const Handler subClick = sub->Click;
                for (std::size_t k = 0; k < items.size(); ++k) {
                    const MenuEntry& it = items[k];
                    if (!it.Visible) continue;
                    if (it.Caption == "-") {
                        child->addSeparator();
                        continue;
                    }
                    QAction* item = child->addAction(QString::fromStdString(it.Caption));
                    item->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(sub->Name)).arg(k));
                    // Only an entry checked now is made checkable, so the others show no box. Qt's
                    // own toggling on a click does not matter, because the next popup is built
                    // anew from the logic's arrays.
                    item->setCheckable(it.Checked);
                    item->setChecked(it.Checked);
                    item->setEnabled(it.Enabled);
                    const auto subIndex = static_cast<std::int32_t>(k);
                    // The handler and index are captured by value: sub points into look, a local
                    // that is gone by the time an entry is clicked.
                    ConnectCommand(item, &QAction::triggered, child, [self, subClick, subIndex] {
                        if (!self) return;
                        (self.data()->*subClick)(subIndex);
                        self->update();
                    });
                }
            } else {
                action = into->addAction(QString::fromStdString(e.Caption));
                ConnectCommand(action, &QAction::triggered, into, [self, click, index] {
                    if (!self) return;
                    (self.data()->*click)(index);
                    self->update();
                });
            }
            action->setObjectName(QStringLiteral("%1_%2").arg(arrayName).arg(i));
            action->setEnabled(e.Enabled);
        }
    };
    addEntries(menu, MenuEntries(Which), QString::fromLatin1(look.ItemArray), look.Click, look.Subs);
    popup_ = menu;
    // popup() returns at once, unlike exec(), so the handlers run later from the event loop and
    // not before this function ends.
    menu->popup(QCursor::pos());
}

void EventsEditorCtrl::OpenTempoLabelMenu(std::int32_t TempoID) {
    EventsEditorModel::OpenTempoLabelMenu(TempoID);
    frmContainer& host = frmContainer::Instance();
    // Stored before the shared menu opens, since Popup is told only which menu to show and where,
    // not which tempo it is for.
    mnuTempoWorkID = TempoID;
    host.Popup(frmContainer::SharedMenu::TempoProperties_Top, QCursor::pos());
}

// ---- The mouse on the rules, the marks strip and the empty note area ----

bool EventsEditorCtrl::MenuMouseRelease(QMouseEvent* e) {
    // Answers whether the release is used up. The marks strip and both rules take every release
    // within their height, on a label or not; outside the container and in the note area the
    // answer is false and the caller goes on with the event.
    const QPoint pos = e->position().toPoint();
    const QRect c = ContainerRect();
    if (!c.contains(pos)) return false;
    const std::int32_t button = controls::ButtonCode(e->button());
    // The item of a kind under the point in a pane, the topmost one; nullptr for none.
    const auto itemAt = [&](DrawnPane pane, DrawnKind kind) -> const DrawnItem* {
        // Items are kept in their pane's pixels, so the point is moved there before the rectangles
        // are tested.
        const QPoint local = pos - PaneOrigin(pane);
        const DrawnList& list = Items[pane];
        // Walks from the back because later items are drawn over earlier ones; where two labels
        // overlap, the one on top answers.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->Kind == kind && QRect(it->X, it->Y, it->W, it->H).contains(local)) return &*it;
        return nullptr;
    };
    // Tests the height only, as the container test above has already bounded the width. The lower
    // edge is excluded: a pane at 40 that is 20 high takes 40 to 59, and 60 belongs to the next
    // one.
    const auto inPane = [&](DrawnPane pane, int height) {
        const int top = PaneOrigin(pane).y();
        return pos.y() >= top && pos.y() < top + height;
    };
    if (inPane(DrawnPane::MarksStrip, kMarksStripHeight)) {
        if (const DrawnItem* label = itemAt(DrawnPane::MarksStrip, DrawnKind::MarkLabel)) {
            // The release comes before the click, and only the release carries the button, so
            // whatever depends on left or right has to be decided in the MouseUp handler.
            MarkAreaLabel_MouseUp(label->Tag, button);
            MarkAreaLabel_Click(label->Tag);
        }
        return true;
    }
    // A miss on the labels falls through: the time rule's test does not match and the last line
    // still reports the release as used. With the chord rule hidden, the labels are not searched
    // at all.
    if (inPane(DrawnPane::BarRule, kBarRuleHeight) && ChordRuleVisible) {
        if (const DrawnItem* label = itemAt(DrawnPane::BarRule, DrawnKind::ChordLabel)) {
            Label3_MouseUp(label->Tag, button);
            Label3_Click(label->Tag);
            return true;
        }
    }
    if (inPane(DrawnPane::TimeRule, kTimeRuleHeight)) {
        if (const DrawnItem* label = itemAt(DrawnPane::TimeRule, DrawnKind::TempoLabel)) {
            TempoLabel_MouseUp(label->Tag, button);
            TempoLabel_Click(label->Tag);
        } else {
            // The x is counted from the rule's left edge: with the rule starting at 50, a release
            // at 80 is passed on as 30.
            Picture3_MouseUp(button, pos.x() - PaneOrigin(DrawnPane::TimeRule).x());
            Picture3_Click();
        }
        return true;
    }
    // The note area's own right click comes with its click (the note-area mouse).
    return inPane(DrawnPane::BarRule, kBarRuleHeight);
}

// ---- The dialogs ----

namespace {

// Without a main window the editor's own top-level window owns the dialog, so it has an owner in
// either case.
QWidget* DialogOwner(QWidget* editor) {
    QWidget* main = MainWindowWidget();
    return main ? main : editor->window();
}

// Undone by ReturnToMainWindows in the Closed handlers. A dialog that calls this must reach that
// call on every path, or the main window stays disabled.
void DisableMainWindow() {
    if (QWidget* main = MainWindowWidget()) main->setEnabled(false);
}

}  // namespace

// Fills the dialog first, then connects Closed, then shows it, so the user meets the note's values
// and no answer can be missed. The result comes back later through frmPianoLayoutObj_Closed.
void EventsEditorCtrl::OpenNotePropertiesDialog(const NotePropertiesRequest& Request) {
    EventsEditorModel::OpenNotePropertiesDialog(Request);
    auto* dialog = new frmPianoLayout(DialogOwner(this));
    frmPianoLayoutObj = dialog;
    dialog->TestOutputChannel = Request.TestOutputChannel;
    dialog->SetVolume(Request.Velocity);
    dialog->AllowVariableOctave = false;
    dialog->SetMode(1);
    // Clamped before the cast, which would otherwise wrap: 130 becomes 127 and -1 becomes 0
    // instead of 255.
    const std::uint8_t chord[2] = {1, static_cast<std::uint8_t>(std::clamp(Request.Note, 0, 127))};
    dialog->SetChord(chord);
    QPointer<EventsEditorCtrl> self(this);
    QPointer<frmPianoLayout> from(dialog);
    ConnectCommand(dialog, &frmPianoLayout::Closed, dialog, [self, from](std::int32_t ExitValue, std::int32_t) {
        if (!self) {
            // Even with the editor gone the main window has to be given back, because it was
            // disabled when the dialog opened.
            ReturnToMainWindows();
            return;
        }
        PianoLayoutLogic::ChordArray picked{};
        // The chord is read only while the dialog still exists; otherwise the logic gets the
        // zeroed array and volume 0.
        if (from) from->GetChord(picked);
        const std::vector<std::uint8_t> chord(picked.begin(), picked.end());
        self->frmPianoLayoutObj_Closed(ExitValue, chord, from ? from->GetVolume() : 0);
        ReturnToMainWindows();
        self->update();
    });
    dialog->Show();
    DisableMainWindow();
}

void EventsEditorCtrl::OpenQChordPropertiesDialog(const QChordPropertiesRequest& Request) {
    EventsEditorModel::OpenQChordPropertiesDialog(Request);
    auto* dialog = new frmQChordConfig(DialogOwner(this));
    frmQChordConfigOBJ = dialog;
    dialog->TestOutputChannel = Request.TestOutputChannel;
    dialog->Disable_VariableOctave();
    dialog->Load_WorkStruct(Request.Work);
    QPointer<EventsEditorCtrl> self(this);
    QPointer<frmQChordConfig> from(dialog);
    ConnectCommand(dialog, &frmQChordConfig::Closed, dialog, [self, from](std::int32_t ExitValue) {
        if (!self) {
            ReturnToMainWindows();
            return;
        }
        QChordData work{};
        if (from) from->Get_WorkStruct(work);
        // Without the dialog there is no chord to read, so the zeroed work goes out with exit
        // value 0 and not with the one received.
        self->frmQChordConfigOBJ_Closed(from ? ExitValue : 0, work);
        ReturnToMainWindows();
        self->update();
    });
    dialog->Show();
    DisableMainWindow();
}

void EventsEditorCtrl::OpenMCEventPropertiesDialog(const MCEventPropertiesRequest& Request) {
    EventsEditorModel::OpenMCEventPropertiesDialog(Request);
    auto* dialog = new frmEvEd_MCEventProperties(DialogOwner(this));
    frmMCEventPropOBJ = dialog;
    dialog->ChannelI = Request.ChannelI;
    MCCtrlBlock block{};
    // Copies as many bytes as the block holds, so the record's CtrlData must be at least that
    // long; anything beyond stays out of the dialog.
    std::copy(Request.Record.CtrlData.begin(), Request.Record.CtrlData.begin() + block.size(), block.begin());
    dialog->Set_Properties(Request.StyleN, Request.Note, Request.ChordType, block);
    QPointer<EventsEditorCtrl> self(this);
    ConnectCommand(dialog, &frmEvEd_MCEventProperties::Closed, dialog,
                   [self](std::int32_t CloseMode, std::int32_t Note, std::int32_t ChordType, const MCCtrlBlock* Block) {
                       if (!self) {
                           ReturnToMainWindows();
                           return;
                       }
                       // The block is null when the dialog has no part box. Otherwise it points at
                       // data inside the dialog, so the handler must copy what it wants to keep
                       // before it returns.
                       self->frmMCEventPropOBJ_Closed(CloseMode, Note, ChordType, Block ? Block->data() : nullptr);
                       ReturnToMainWindows();
                       self->update();
                   });
    // Application modality keeps the other windows out here, so DisableMainWindow is not called as
    // it is for the note and chord dialogs.
    dialog->ShowApplicationModal();
}

void EventsEditorCtrl::OpenVolumeDialog(const VolumeDialogRequest& Request) {
    EventsEditorModel::OpenVolumeDialog(Request);
    // The editor stays usable while it is open; the answer applies to the
    // events selected then.
    auto* dialog = new frmEvEd_SetVol(DialogOwner(this));
    frmVolumeObj = dialog;
    dialog->SetVolume(Request.Volume);
    // Used only if neither a screen under the cursor nor a primary screen is found.
    QSize screen(1024, 768);
    if (const QScreen* s = QGuiApplication::screenAt(QPoint(Request.CursorX, Request.CursorY)))
        screen = s->geometry().size();
    else if (const QScreen* p = QGuiApplication::primaryScreen())
        screen = p->geometry().size();
    // The size is read from the unshown dialog, so it can be moved into place before it appears
    // and does not jump.
    const auto [x, y] = VolumeDialogPlace(Request.CursorX, Request.CursorY, dialog->width(), dialog->height(),
                                          screen.width(), screen.height());
    dialog->move(x, y);
    QPointer<EventsEditorCtrl> self(this);
    QPointer<frmEvEd_SetVol> from(dialog);
    ConnectCommand(dialog, &frmEvEd_SetVol::Closed, dialog, [self, from](std::int32_t CloseMode) {
        // No ReturnToMainWindows on this path, since this dialog never disabled the main window.
        if (!self || !from) return;  // the editor went with its channel: nothing to apply
        self->frmVolumeObj_Closed(CloseMode, from->GetVolume());
        self->update();
    });
    dialog->show();
}

}  // namespace mvr
