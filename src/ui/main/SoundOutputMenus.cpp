/*
 * Builds the sound output, preference and metronome menu entries and connects them to their
 * dialogs. Menus on the bar are looked up by object name first, so entries can join a menu that
 * already exists. Ticks are refreshed from the program's settings whenever their menu opens, so
 * the settings and not the menu items hold the state. The effect entries go through the channel
 * properties panel when it shows a channel, and otherwise through a picker that answers later by
 * signal. Creating the menus also sets the hooks by which the setup dialog refreshes the key
 * labels and the hot keys reach the metronome dialog.
 */
#include "ui/main/SoundOutputMenus.h"

#include <QMenu>
#include <QMenuBar>

#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "model/ViewInterfaces.h"
#include "output/midiapi.h"
#include "ui/output/frmFX_Config.h"
#include "ui/output/frmInstList.h"
#include "ui/output/frmMetronomeSetup.h"
#include "ui/output/frmSetUpMidiDevice.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "ui/program/WindowRoutines.h"
#include "program/HotKeyRunner.h"
#include "program/KeyboardSetupCommands.h"
#include "ui/program/frmList.h"
#include "transport/RunServices.h"
#include "ui/main/frmMain.h"
#include "ui/setup/frmSetup.h"
#include "ui/program/CommandGuard.h"

namespace mvr {
namespace {

// The menu of that name on the menu bar, made (before `before`) when missing.
QMenu* MenuNamed(QMenuBar* bar, const char* name, const QString& caption, QAction* before) {
    // The object name is the key that lets separate callers share one menu; changing it in one
    // place would give the bar a second menu with the same caption.
    if (auto* existing = bar->findChild<QMenu*>(QString::fromLatin1(name))) return existing;
    auto* menu = new QMenu(caption, bar);
    menu->setObjectName(QString::fromLatin1(name));
    bar->insertMenu(before, menu);
    return menu;
}

QAction* Item(QMenu* menu, const QString& objectName, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(objectName);
    return a;
}

void OpenFXEditor(std::int32_t ChannelID, int Index) {
    if (ActiveOutDevice != DirectXDeviceID) {
        ui::ShowWarning("Channel effects work with the SoundFont synthesizer output only.");
        return;
    }
    // Looked up only now, because the picker does not block and the channel may have lost its slot
    // since the list was filled; a negative index means there is nothing to edit.
    const std::int32_t slot = GetChannelIndex(ChannelID);
    if (slot < 0) return;
    ShowChannelFXEditor(slot, Index);
}

}  // namespace

void mnuSetChannel_FX_Click(int Index) {
    // The channel shown in the properties panel: its effect set-up button.
    if (ChannelPropertiesView* panel = Views().ChannelProperties; panel && panel->CurrentChannelID != Const_NoValue) {
        panel->wbButton6_Click(Index);
        return;
    }
    // Without the channel properties, the user picks the channel.
    std::vector<std::int32_t> ids;
    // Row n of the picker stands for ids[n], so both must be filled in the same pass. Unused slots
    // are skipped: with slots 0, 2 and 5 in use, row 1 is the channel in slot 2.
    auto* picker = new frmList(MainWindowWidget());
    for (std::int32_t i = 0; i < kUserChannelSlots; ++i) {
        if (!ChannelSlotInUse(i)) continue;
        const ChannelRecord& c = ChannelTable[static_cast<std::size_t>(i)];
        ids.push_back(c.ChannelID);
        picker->List1()->addItem(QString::fromStdString(text::TrimBlanks(c.Name)));
    }
    if (ids.empty()) {
        // The picker was never shown, so no Closed signal will come from it and it is deleted
        // directly.
        delete picker;
        ui::ShowWarning("Please select a channel.");
        return;
    }
    picker->setWindowTitle(QStringLiteral("Select Channel"));
    picker->SetMessage(QStringLiteral("Channel whose effect to set up:"));
    picker->ErrorMsg = "Please select a channel.";
    picker->setWindowModality(Qt::ApplicationModal);
    // The ids are captured by copy because this function returns while the picker is still open.
    // The range check drops an answer without a valid row.
    ConnectCommand(picker, &frmList::Closed, [ids, Index](int SelI, const QString&) {
        if (SelI < 0 || SelI >= static_cast<int>(ids.size())) return;
        OpenFXEditor(ids[static_cast<std::size_t>(SelI)], Index);
    });
    picker->show();
    picker->Text1()->setFocus();
}

void CreateSoundOutputMenus(frmMain& Main) {
    QMenuBar* bar = Main.menuBar();
    QAction* before = Main.PlayMenu()->menuAction();

    // Edit > "Set up channel FX".
    QMenu* fx = Main.EditMenu()->addMenu(QStringLiteral("Set up channel FX"));
    fx->setObjectName(QStringLiteral("mnuSetChannel_FXTop"));
    const char* effects[5] = {"Reverb", "Chorus", "Flanger", "Echo", "Distortion"};
    for (int i = 0; i < 5; ++i) {
        QAction* a = Item(fx, QStringLiteral("mnuSetChannel_FX_%1").arg(i), QString::fromLatin1(effects[i]));
        // The index is captured by value, so each item keeps its own effect number after the loop
        // ends.
        ConnectCommand(a, &QAction::triggered, [i] { mnuSetChannel_FX_Click(i); });
    }

    QMenu* options = MenuNamed(bar, "mnuOptionsTop", QStringLiteral("&Options"), before);
    if (!options->isEmpty()) options->addSeparator();
    QAction* device = Item(options, QStringLiteral("mnuOptions_5"), QStringLiteral("Output Device setup"));
    ConnectCommand(device, &QAction::triggered, [] { ShowOutputDeviceDialog(); });
    QAction* setup = Item(options, QStringLiteral("mnuOptions_6"), QStringLiteral("Melvora setup"));
    ConnectCommand(setup, &QAction::triggered, [] { ShowSetupDialog(); });
    // The notation the setup chooses shows on the keyboard window's labels.
    SetupKeyboardLabelsRefresh() = [] { KeyboardSetup_UpdateLayout(); };
    options->addSeparator();
    QAction* help = Item(options, QStringLiteral("mnuOptions_9"), QStringLiteral("Show help on start up"));
    help->setCheckable(true);
    ConnectCommand(help, &QAction::triggered, [](bool on) { MenuChecks.Options_ShowHelpOnStartUp = on; });
    // setChecked does not raise triggered, so refreshing the tick here cannot write the setting
    // back.
    ConnectCommand(options, &QMenu::aboutToShow, [help] { help->setChecked(MenuChecks.Options_ShowHelpOnStartUp); });

    QMenu* project = MenuNamed(bar, "mnuProjectTop", QStringLiteral("&Project"), before);
    QAction* fonts = Item(project, QStringLiteral("mnuProject_2"), QStringLiteral("SoundFont list"));
    ConnectCommand(fonts, &QAction::triggered, [] { ShowSoundFontListDialog(); });

    QMenu* metronome = MenuNamed(bar, "mnuMetronomeTop", QStringLiteral("&Metronome"), before);
    QAction* enable = Item(metronome, QStringLiteral("mnuMetronome_0"), QStringLiteral("Enable metronome"));
    enable->setCheckable(true);
    metronome->addSeparator();
    QAction* metronomeSetup = Item(metronome, QStringLiteral("mnuMetronome_2"), QStringLiteral("Setup Metronome"));
    ConnectCommand(metronome, &QMenu::aboutToShow, [enable] { enable->setChecked(RecordingOptions().UseMetronome); });
    // Qt has already flipped the tick when this runs, so the new value is taken from the option
    // instead. With the option off, true is sent; if the option is still off afterwards, the next
    // line takes the tick away again.
    ConnectCommand(enable, &QAction::triggered, [enable] {
        // The tick shows the option's state, which the dispatcher sets.
        SendMsg(Msg_SetMetronome, !RecordingOptions().UseMetronome);
        enable->setChecked(RecordingOptions().UseMetronome);
    });
    ConnectCommand(metronomeSetup, &QAction::triggered, [] { ShowMetronomeDialog(); });

    // The hot keys reach the metronome set-up (the main toolbar's button 9, off
    // while the program is busy).
    HotKeyHooks().CoolToolBar3_ButtonClicked = [](std::int32_t Index) {
        if (Index == 9 && !IsBusy()) ShowMetronomeDialog();
    };
}

}  // namespace mvr
