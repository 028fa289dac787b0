/*
 * Builds the Edit menu once and carries out its commands. An entry's position in the caption table
 * is also its slot in mnuEdit_, the number in its object name and its case in mnuEdit_Click, so
 * these must stay in step. Commands work on the undo stacks, open a window or send the dispatcher
 * a message with a channel's ID. Choosing a channel takes two steps: mnuEdit_Click fills
 * ListChannelIDs along with the list window's rows, and frmListObj_Closed later turns the chosen
 * row back into an ID through that vector.
 */
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "model/ViewInterfaces.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "program/HotKeyRunner.h"
#include "program/ListPickerLogic.h"
#include "program/MsgManager.h"
#include "ui/channels/frmChannelWizard.h"
#include "ui/main/frmMain.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/frmList.h"

// The Edit menu: undo and redo, and the commands on the channel the properties
// panel shows. The hot keys run the same handler with an item's index.

namespace mvr {
namespace {

// The slot of the selected channel, -1 when none is selected (or it is gone).
std::int32_t SelectedChannelSlot() {
    const std::int32_t id = CurrentPropertiesChannelID();
    return id == Const_NoValue ? -1 : GetChannelIndexEx(id, false);
}

// The slot must not be negative: cast to std::size_t, -1 would become a huge index. Callers test
// SelectedChannelSlot's result first.
std::string TrimmedChannelName(std::int32_t slot) {
    return text::TrimBlanks(ChannelTable[static_cast<std::size_t>(slot)].Name);
}

}  // namespace

void frmMain::CreateEditMenu() {
    mnuEditTop_ = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEditTop_->setObjectName(QStringLiteral("mnuEditTop"));
    // Separators use up an index too, which makes "Delete channel" 7 and "Clear channel events"
    // 12. Inserting an entry shifts all later ones, and the cases in mnuEdit_Click with them.
    const char* captions[13] = {"Undo", "Redo", "-", "Select channel...", "Set channel's name...", "-",
                                "Add new channel", "Delete channel", "-", "Edit channel properties...",
                                "Set up channel FX", "-", "Clear channel events"};
    for (int i = 0; i < 13; ++i) {
        const QString name = QStringLiteral("mnuEdit_%1").arg(i);
        QAction* item = nullptr;
        if (i == 10) {
            // The effect set-up of the selected channel's output.
            QMenu* fx = mnuEditTop_->addMenu(QStringLiteral("Set up channel FX"));
            fx->setObjectName(QStringLiteral("mnuSetChannel_FXTop"));
            const char* effects[5] = {"Reverb", "Chorus", "Flanger", "Echo", "Distortion"};
            for (int e = 0; e < 5; ++e) {
                QAction* a = fx->addAction(QString::fromLatin1(effects[e]));
                a->setObjectName(QStringLiteral("mnuSetChannel_FX_%1").arg(e));
                ConnectCommand(a, &QAction::triggered, this, [this, e] { mnuSetChannel_FX_Click(e); });
            }
            // Keeping the submenu's own action lets mnuEdit_[10] stand for the whole submenu. Its
            // effects go to mnuSetChannel_FX_Click as 0 to 4, so mnuEdit_Click has no case 10.
            item = fx->menuAction();
        } else if (std::string_view(captions[i]) == "-") {
            item = mnuEditTop_->addSeparator();
        } else {
            item = mnuEditTop_->addAction(QString::fromLatin1(captions[i]));
            ConnectCommand(item, &QAction::triggered, this, [this, i] { mnuEdit_Click(i); });
        }
        item->setObjectName(name);
        mnuEdit_[static_cast<std::size_t>(i)] = item;
    }
    // Undo and Redo start disabled; UpdateEditMenu sets their real state each time the menu opens.
    mnuEdit_[0]->setEnabled(false);
    mnuEdit_[1]->setEnabled(false);
    ConnectCommand(mnuEditTop_, &QMenu::aboutToShow, this, [this] { UpdateEditMenu(); });
}

void frmMain::UpdateEditMenu() {
    // Only a count of -1 disables the entry; a count of 0 still leaves it enabled.
    SetEditMenuItem(0, UndoModule::UndoCaptionText(), UndoModule::UndoCount() != -1);
    SetEditMenuItem(1, UndoModule::RedoCaptionText(), UndoModule::RedoCount() != -1);
}

void frmMain::SetEditMenuItem(int Index, const std::string& Caption, bool Enabled) {
    // Only Undo and Redo change their text. CreateEditMenu must have run before, since the item is
    // used without a null test.
    if (Index < 0 || Index > 1) return;
    QAction* item = mnuEdit_[static_cast<std::size_t>(Index)];
    item->setText(QString::fromStdString(Caption));
    item->setEnabled(Enabled);
}

void frmMain::mnuEdit_Click(int Index) {
    // Nothing at all while a recording or playback runs, undo and redo included.
    if (IsBusy()) return;
    switch (Index) {
        case 0: UndoModule::Undo(); break;
        case 1: UndoModule::Redo(); break;
        case 3: {  // Select channel...
            // Emptied first so that entry k matches row k of the new list.
            ListChannelIDs.clear();
            auto* list = new frmList(this);
            for (std::int32_t slot = 0; slot < kUserChannelSlots; ++slot) {
                const ChannelRecord& c = ChannelTable[static_cast<std::size_t>(slot)];
                if (c.InUse != -1) continue;
                // Stored before the row is added, so the vector's size is the row's number counted
                // from 1. With only slots 0 and 3 in use, the rows start "1 - " and "2 - ", and
                // entry 1 holds slot 3's ID.
                ListChannelIDs.push_back(c.ChannelID);
                list->List1()->addItem(
                    QString::fromStdString(std::to_string(ListChannelIDs.size()) + " - " + text::TrimBlanks(c.Name)));
            }
            list->ErrorMsg = "You need to select a channel";
            list->setWindowTitle(QStringLiteral("Select Channel"));
            list->setWindowModality(Qt::ApplicationModal);
            // show() does not wait for an answer, so the choice arrives later through this signal.
            ConnectCommand(list, &frmList::Closed, this, [this](int SelI) { frmListObj_Closed(SelI); });
            list->show();
            list->Text1()->setFocus();
            break;
        }
        case 4: {  // Set channel's name...
            const std::int32_t slot = SelectedChannelSlot();
            if (slot < 0) {
                ui::ShowWarning("Please select a channel");
                return;
            }
            const std::optional<std::string> name = ui::InputBox(
                "Please type the new name for: " + TrimmedChannelName(slot), "Change current channel's name");
            // Called before the answer is tested, so it also runs when no name was given.
            MarkDialogClosed();
            if (!name || name->empty()) return;
            SendMsg(Msg_SetChannelName, ChannelTable[static_cast<std::size_t>(slot)].ChannelID, *name);
            ui::MsgBox("Channel's name changed", ui::Buttons::OK, ui::Icon::Information);
            break;
        }
        case 6: ShowAddChannelTemplate(); break;
        case 7: DeleteSelectedChannel(); break;
        case 9: {  // Edit channel properties...
            const std::int32_t slot = SelectedChannelSlot();
            if (slot < 0) {
                ui::ShowWarning("Please select a channel.");
                return;
            }
            ShowAddChannelTemplate_AsProperties(ChannelTable[static_cast<std::size_t>(slot)].ChannelID);
            break;
        }
        case 12: ClearSelectedChannelEvents(); break;
        default: break;
    }
}

void frmMain::frmListObj_Closed(int SelI) {
    // Done before the row is tested, so the main window is enabled again even when no row was
    // chosen.
    Enable_And_SetFocus();
    // With three rows, 0 to 2 are accepted; -1 or 3 leaves the selection as it was.
    if (SelI < 0 || SelI >= static_cast<int>(ListChannelIDs.size())) return;
    SendMsg(Msg_SelectChannel, ListChannelIDs[static_cast<std::size_t>(SelI)]);
}

}  // namespace mvr
