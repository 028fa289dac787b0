#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/KeyMap.h"
#include "input/KeyboardLayouts.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "model/ViewInterfaces.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "program/HotKeyRunner.h"
#include "program/KeyboardSetupCommands.h"
#include "program/MsgManager.h"
#include "project/ProjectState.h"
#include "transport/RunServices.h"
#include "ui/channels/frmChannelProperties.h"
#include "ui/controls/CoolHBar.h"
#include "ui/input/HotKeyWindows.h"
#include "ui/keyboard/frmKeyboardSetup.h"
#include "ui/support/frmContainer.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmMainSongWindows.h"
#include "ui/output/frmInstList.h"
#include "ui/output/frmMetronomeSetup.h"
#include "ui/output/frmSetUpMidiDevice.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/frmAbout.h"
#include "ui/setup/frmSetup.h"
#include "ui/vst/frmVSTListSetup.h"
#include "vst/MidiOutChannelSelectLogic.h"
#include "vst/VSTInstrumentServices.h"
#include "vst/VSTMenus.h"

// The menu bar: its ten menus in their order, each item named by its menu array
// and index ("mnuOptions_5"), separators included, and the handlers of every
// menu but File and Edit.

namespace mvr {
namespace {

// No web site exists for the tutorials or the forum: both open the help's
// contents page, in the desktop's browser.
constexpr const char* kTutorialsPage = "help/contents.html";
constexpr const char* kForumPage = "help/contents.html";

void OpenHelpFileExternally(const char* page) { ui::Ui().OpenExternal(fs::Join(fs::ProgramFolder(), page)); }

// An item of a menu array: named "<array>_<index>", a separator for "-".
QAction* AddItem(QMenu* menu, const char* array, int index, std::string_view caption) {
    QAction* a = caption == "-" ? menu->addSeparator()
                                : menu->addAction(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    a->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(array)).arg(index));
    return a;
}

// A submenu as item `index` of a menu array; the submenu is named `menuName`.
QMenu* AddSubmenu(QMenu* menu, const char* array, int index, const QString& caption, const char* menuName) {
    QMenu* sub = menu->addMenu(caption);
    sub->setObjectName(QString::fromLatin1(menuName));
    sub->menuAction()->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(array)).arg(index));
    return sub;
}

// A click runs the command with the item's index. A tick is the program's to
// set, so the one Qt gives a checkable item as it is clicked is taken back.
template <class Command>
void OnClick(QAction* item, QObject* context, Command command) {
    ConnectCommand(item, &QAction::triggered, context, [item, command] {
        if (item->isCheckable()) item->setChecked(!item->isChecked());
        command();
    });
}

// Takes the items away from a menu; they go once the event loop runs, so an
// item whose click is being handled stays valid until the handler returns.
void RemoveItems(QMenu* menu, const QList<QAction*>& items) {
    for (QAction* a : items) {
        menu->removeAction(a);
        a->setParent(nullptr);
        a->deleteLater();
    }
}

void ToggleVisible(QWidget* w) {
    if (!w) return;
    w->setVisible(!w->isVisible());
    if (w->isVisible()) w->raise();
}

// The state message of an option: 1 to switch it on, 0 to switch it off.
void ToggleOption(std::int32_t Msg, bool On) { SendMsg(Msg, static_cast<std::int16_t>(On ? 0 : 1)); }

}  // namespace

void frmMain::CreateMenus() {
    CreateFileMenu();
    CreateEditMenu();
    CreateOptionsMenu();
    CreateProjectMenu();
    CreateMetronomeMenu();
    CreateRecordOptionsMenu();
    CreateVSTMenu();
    CreateMarksMenu();
    CreateWindowsMenu();
    CreateHelpMenu();

    // Recording and practice from the keyboard as the welcome words give them:
    // the window takes Ctrl+R and Ctrl+P whatever has the focus (a box or a list
    // too), as soon as they are pressed; the letter's release then runs no hot
    // key. Enter ("Play song") is the keyboard pane's hot key.
    const struct {
        const char* name;
        QKeySequence keys;
        const char* function;
    } shortcuts[2] = {{"RecordShortcut", QKeySequence(Qt::CTRL | Qt::Key_R), "Record"},
                      {"PracticeShortcut", QKeySequence(Qt::CTRL | Qt::Key_P), "Start Practice mode"}};
    for (const auto& k : shortcuts) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(k.name));
        a->setShortcut(k.keys);
        addAction(a);
        ConnectCommand(a, &QAction::triggered, this, [function = std::string(k.function)] {
            RunHotKeyFunctionNow(function);
        });
    }
    // The notation the setup chooses shows on the keyboard window's labels.
    SetupKeyboardLabelsRefresh() = [] { KeyboardSetup_UpdateLayout(); };
}

QMenu* frmMain::MenuTop(const QString& Name) const {
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->menu()->objectName() == Name) return a->menu();
    return nullptr;
}

// --- Options -----------------------------------------------------------------------------------

void frmMain::CreateOptionsMenu() {
    mnuOptionsTop_ = menuBar()->addMenu(QStringLiteral("&Options"));
    mnuOptionsTop_->setObjectName(QStringLiteral("mnuOptionsTop"));
    QMenu* top = mnuOptionsTop_;
    const auto option = [this, top](int index, std::string_view caption) {
        QAction* a = AddItem(top, "mnuOptions", index, caption);
        if (!a->isSeparator()) OnClick(a, this, [this, index] { mnuOptions_Click(index); });
        mnuOptions_[static_cast<std::size_t>(index)] = a;
    };
    option(0, "Use Midi Keyboard as input");
    mnuOptions_[0]->setCheckable(true);

    // The key the keyboard is tuned to (items 1 to 11 take the notation's names
    // at start-up), and whether it follows the song key.
    QMenu* tuning = AddSubmenu(top, "mnuOptions", 1, QStringLiteral("Keyboard Tuning"), "mnuKeyboardTuningTop");
    mnuOptions_[1] = tuning->menuAction();
    for (int i = 0; i < 14; ++i) {
        std::string caption = i < 12 ? NoteNameTable[CurrentNotation()][static_cast<std::size_t>(i)] : "";
        if (i == 0) caption = "C";
        if (i == 12) caption = "-";
        if (i == 13) caption = "Match song key";
        QAction* a = AddItem(tuning, "mnuKeyboardTuning", i, caption);
        if (!a->isSeparator()) {
            a->setCheckable(true);
            OnClick(a, this, [this, i] { mnuKeyboardTuning_Click(i); });
        }
        mnuKeyboardTuning_[static_cast<std::size_t>(i)] = a;
    }
    option(2, "-");

    QMenu* playback = AddSubmenu(top, "mnuOptions", 3, QStringLiteral("Playback Options"), "mnuPlaybackOptionsTop");
    mnuOptions_[3] = playback->menuAction();
    const char* playbackCaptions[5] = {"Show piano layout", "Use rec. speed", "Auto scroll events editor", "-",
                                       "Clear all channels status (Solo/Muted)"};
    for (int i = 0; i < 5; ++i) {
        QAction* a = AddItem(playback, "mnuPlaybackOptions", i, playbackCaptions[i]);
        if (i < 3) a->setCheckable(true);
        if (!a->isSeparator()) OnClick(a, this, [this, i] { mnuPlaybackOptions_Click(i); });
        mnuPlaybackOptions_[static_cast<std::size_t>(i)] = a;
    }
    option(4, "-");
    option(5, "Output Device setup");
    option(6, "Melvora setup");
    option(7, "VST plugins");
    option(8, "-");
    option(9, "Show help on start up");
    mnuOptions_[9]->setCheckable(true);
    ConnectCommand(top, &QMenu::aboutToShow, this, [this] { mnuOptionsTop_Click(); });
}

void frmMain::mnuOptionsTop_Click() {
    mnuOptions_[0]->setChecked(Global_Current_Input != 0);
    mnuOptions_[9]->setChecked(MenuChecks.Options_ShowHelpOnStartUp);
    for (int i = 0; i < 12; ++i) mnuKeyboardTuning_[static_cast<std::size_t>(i)]->setChecked(false);
    if (KeyboardTuning >= 0 && KeyboardTuning < 12)
        mnuKeyboardTuning_[static_cast<std::size_t>(KeyboardTuning)]->setChecked(true);
    mnuKeyboardTuning_[13]->setChecked(MenuChecks.KeyboardTuning_MatchSongKey);
}

void frmMain::mnuOptions_Click(int Index) {
    switch (Index) {
        case 0:
            Global_Current_Input = (~Global_Current_Input) & 1;
            MenuChecks.Options_UseMidiKeyboard = Global_Current_Input != 0;
            mnuOptionsTop_Click();
            break;
        case 5: ShowOutputDeviceDialog(); break;
        case 6: ShowSetupDialog(); break;
        case 7:
            // Modal over this window; its OK rebuilds the two list menus.
            ShowVSTListSetup(this, [] {
                BuildVSTiListMenu();
                BuildVSTFxListMenu();
            });
            break;
        case 9:
            MenuChecks.Options_ShowHelpOnStartUp = !MenuChecks.Options_ShowHelpOnStartUp;
            mnuOptions_[9]->setChecked(MenuChecks.Options_ShowHelpOnStartUp);
            break;
        default: break;
    }
}

void frmMain::mnuKeyboardTuning_Click(int Index) {
    if (Index >= 0 && Index < 12) {
        if (Index == KeyboardTuning) return;
        KeyboardTuning = Index;
        ProjectChanged = true;
        KeyboardTuning_Changed();
        mnuOptionsTop_Click();
    } else if (Index == 13) {
        MenuChecks.KeyboardTuning_MatchSongKey = !MenuChecks.KeyboardTuning_MatchSongKey;
        mnuKeyboardTuning_[13]->setChecked(MenuChecks.KeyboardTuning_MatchSongKey);
    }
}

void frmMain::mnuPlaybackOptions_Click(int Index) { PlainPlaybackOptions(Index); }

void frmMain::SetMenuTick(OptionMenuEntry Entry, bool Checked) {
    QAction* item = nullptr;
    switch (Entry) {
        case OptionMenuEntry::Metronome_Enable: item = mnuMetronome_[0]; break;
        case OptionMenuEntry::Playback_ShowPianoLayout: item = mnuPlaybackOptions_[0]; break;
        case OptionMenuEntry::Playback_UseRecSpeed: item = mnuPlaybackOptions_[1]; break;
        case OptionMenuEntry::Playback_AutoScroll: item = mnuPlaybackOptions_[2]; break;
        case OptionMenuEntry::Record_Overwrite: item = mnuRecordOptions_[2]; break;
    }
    if (item) item->setChecked(Checked);
}

// --- Project -----------------------------------------------------------------------------------

void frmMain::CreateProjectMenu() {
    mnuProjectTop_ = menuBar()->addMenu(QStringLiteral("&Project"));
    mnuProjectTop_->setObjectName(QStringLiteral("mnuProjectTop"));
    // The song key: the Music Creator changes the song to the chosen one.
    QMenu* key = AddSubmenu(mnuProjectTop_, "mnuProject", 0, QStringLiteral("Song key"), "mnuProject_SongKeyTop");
    mnuProject_[0] = key->menuAction();
    mnuProject_MajorKeyTop_ = key->addMenu(QStringLiteral("Major"));
    mnuProject_MajorKeyTop_->setObjectName(QStringLiteral("mnuProject_MajorKeyTop"));
    mnuProject_MinorKeyTop_ = key->addMenu(QStringLiteral("Minor"));
    mnuProject_MinorKeyTop_->setObjectName(QStringLiteral("mnuProject_MinorKeyTop"));
    for (QMenu* list : {mnuProject_MajorKeyTop_, mnuProject_MinorKeyTop_}) AddSongKeyItem(list, 0);
    mnuProject_[1] = AddItem(mnuProjectTop_, "mnuProject", 1, "-");
    mnuProject_[2] = AddItem(mnuProjectTop_, "mnuProject", 2, "SoundFont list");
    OnClick(mnuProject_[2], this, [this] { mnuProject_Click(2); });
    ConnectCommand(mnuProjectTop_, &QMenu::aboutToShow, this, [this] { mnuProjectTop_Click(); });
}

QAction* frmMain::AddSongKeyItem(QMenu* List, int Index) {
    const bool minor = List == mnuProject_MinorKeyTop_;
    QAction* item = AddItem(List, minor ? "mnuProject_MinorKey" : "mnuProject_MajorKey", Index, Index == 0 ? "C" : "");
    item->setCheckable(true);
    OnClick(item, this, [this, Index, minor] { SongKeyChosen(Index, minor ? 1 : 0); });
    return item;
}

void frmMain::mnuProjectTop_Click() {
    // The key items are made once and kept; their captions follow the notation.
    for (QMenu* list : {mnuProject_MajorKeyTop_, mnuProject_MinorKeyTop_}) {
        const char* array = list == mnuProject_MajorKeyTop_ ? "mnuProject_MajorKey" : "mnuProject_MinorKey";
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("%1_%2").arg(QString::fromLatin1(array)).arg(i);
            QAction* item = list->findChild<QAction*>(name);
            if (!item) item = AddSongKeyItem(list, i);
            item->setText(QString::fromStdString(NoteNameTable[CurrentNotation()][static_cast<std::size_t>(i)]));
            item->setChecked(false);
        }
    }
    QMenu* ticked = MCSong.KeyMode != 0 ? mnuProject_MinorKeyTop_ : mnuProject_MajorKeyTop_;
    const char* array = MCSong.KeyMode != 0 ? "mnuProject_MinorKey" : "mnuProject_MajorKey";
    if (QAction* item = ticked->findChild<QAction*>(QStringLiteral("%1_%2").arg(QString::fromLatin1(array)).arg(MCSong.KeyNote)))
        item->setChecked(true);
}

void frmMain::mnuProject_Click(int Index) {
    if (Index == 2) ShowSoundFontListDialog();
}

// --- Metronome and Record Options --------------------------------------------------------------

void frmMain::CreateMetronomeMenu() {
    mnuMetronomeTop_ = menuBar()->addMenu(QStringLiteral("&Metronome"));
    mnuMetronomeTop_->setObjectName(QStringLiteral("mnuMetronomeTop"));
    const char* captions[3] = {"Enable metronome", "-", "Setup Metronome"};
    for (int i = 0; i < 3; ++i) {
        QAction* a = AddItem(mnuMetronomeTop_, "mnuMetronome", i, captions[i]);
        if (!a->isSeparator()) OnClick(a, this, [this, i] { mnuMetronome_Click(i); });
        mnuMetronome_[static_cast<std::size_t>(i)] = a;
    }
    mnuMetronome_[0]->setCheckable(true);
}

void frmMain::mnuMetronome_Click(int Index) {
    if (Index == 0) ToggleOption(Msg_SetMetronome, RecordingOptions().UseMetronome);
    if (Index == 2 && !IsBusy()) ShowMetronomeDialog();
}

void frmMain::CreateRecordOptionsMenu() {
    mnuRecordOptionsTop_ = menuBar()->addMenu(QStringLiteral("&Record Options"));
    mnuRecordOptionsTop_->setObjectName(QStringLiteral("mnuRecordOptionsTop"));
    const char* captions[4] = {"Wait for key press", "-", "Overwrite data (midi only)", "-"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = AddItem(mnuRecordOptionsTop_, "mnuRecordOptions", i, captions[i]);
        if (!a->isSeparator()) {
            a->setCheckable(true);
            OnClick(a, this, [this, i] { mnuRecordOptions_Click(i); });
        }
        mnuRecordOptions_[static_cast<std::size_t>(i)] = a;
    }
    QMenu* speed = AddSubmenu(mnuRecordOptionsTop_, "mnuRecordOptions", 4, QStringLiteral("Set recording speed"),
                              "menuRecSpeedTop");
    mnuRecordOptions_[4] = speed->menuAction();
    const char* speeds[6] = {"20%", "30%", "50%", "70%", "80%", "100%"};
    for (int i = 0; i < 6; ++i) {
        QAction* a = AddItem(speed, "menuRecSpeed", i, speeds[i]);
        a->setCheckable(true);
        OnClick(a, this, [this, i] { menuRecSpeed_Click(i); });
        menuRecSpeed_[static_cast<std::size_t>(i)] = a;
    }
    // The settings read at start-up set "Wait for key press".
    ConnectCommand(mnuRecordOptionsTop_, &QMenu::aboutToShow, this,
                   [this] { mnuRecordOptions_[0]->setChecked(Global_Rec_WaitForKey); });
}

void frmMain::mnuRecordOptions_Click(int Index) {
    if (Index == 0) {
        Global_Rec_WaitForKey = !Global_Rec_WaitForKey;
        MenuChecks.RecOptions_WaitForKeyPress = Global_Rec_WaitForKey;
        mnuRecordOptions_[0]->setChecked(Global_Rec_WaitForKey);
    }
    if (Index == 2) ToggleOption(Msg_SetOverwriteRecord, RecordingOptions().OverwriteData);
}

void frmMain::menuRecSpeed_Click(int Index) {
    if (Index < 0 || Index >= static_cast<int>(menuRecSpeed_.size())) return;
    // The caption without its "%" is the speed.
    const QString caption = menuRecSpeed_[static_cast<std::size_t>(Index)]->text();
    // (The top bar's own: other windows have a CoolHBar1 too.)
    if (CoolHBar* bar = CoolHBar1()) bar->SetValue(caption.chopped(1).toInt());
    CheckSpeedBarValue();
}

// --- VST Instruments ---------------------------------------------------------------------------

void frmMain::CreateVSTMenu() {
    mnuVSTInstTOP_ = menuBar()->addMenu(QStringLiteral("VST Instruments"));
    mnuVSTInstTOP_->setObjectName(QStringLiteral("mnuVSTInstTOP"));
    mnuVstLoadInst_ = AddSubmenu(mnuVSTInstTOP_, "mnuVSTInst", 0, QStringLiteral("Load"), "mnuVstLoadInstTop");
    AddItem(mnuVSTInstTOP_, "mnuVSTInst", 1, "-");
    ConnectCommand(mnuVSTInstTOP_, &QMenu::aboutToShow, this, [this] { RefreshVSTMenus(); });
    // Each build of the plug-in menus shows at once, here and in the host form's
    // effects popup.
    // A build while the window is being destroyed (its menus already gone) is
    // left alone.
    QPointer<frmMain> self(this);
    QPointer<QMenu> menu(mnuVSTInstTOP_);
    SetVSTMenusBuiltObserver([self, menu] {
        if (self && menu) self->RefreshVSTMenus();
        if (frmContainer::Loaded()) frmContainer::Instance().FillVstList();
    });
    RefreshVSTMenus();
}

void frmMain::RefreshVSTMenus() {
    VSTInstrumentHost* host = VSTInstrumentHooks().Host;
    VSTMenuModels* models = VSTInstrumentHooks().Menus;
    const bool hosting = host && models;
    // Without the plug-in host the menu shows, disabled.
    mnuVSTInstTOP_->setEnabled(hosting);
    // Item `index` of an array, kept from the last time or made now; the items
    // past `count` go.
    const auto items = [this](QMenu* menu, const char* array, int first, int count, void (frmMain::*handler)(int)) {
        std::vector<QAction*> kept;
        QList<QAction*> extra;
        const QList<QAction*> actions = menu->actions();
        for (int i = first; i < count; ++i) {
            const QString name = QStringLiteral("%1_%2").arg(QString::fromLatin1(array)).arg(i);
            QAction* found = nullptr;
            for (QAction* a : actions)
                if (a->objectName() == name) found = a;
            if (!found) {
                found = AddItem(menu, array, i, "");
                OnClick(found, this, [this, handler, i] { (this->*handler)(i); });
            }
            kept.push_back(found);
        }
        for (qsizetype i = first; i < actions.size(); ++i)
            if (std::find(kept.begin(), kept.end(), actions[i]) == kept.end()) extra << actions[i];
        RemoveItems(menu, extra);
        return kept;
    };
    const auto fill = [](QAction* a, const VSTMenuItem& item) {
        a->setText(QString::fromStdString(item.Caption));
        a->setData(QString::fromStdString(item.Tag));
        a->setVisible(item.Visible);
        a->setEnabled(item.Enabled);
    };

    // "Load": the loadable instruments of the VST list, or one disabled "none".
    const std::vector<VSTMenuItem> loadable = hosting ? models->mnuVstLoadInst() : std::vector<VSTMenuItem>{};
    const std::vector<QAction*> load =
        items(mnuVstLoadInst_, "mnuVstLoadInst", 0, std::max<int>(1, static_cast<int>(loadable.size())),
              &frmMain::mnuVstLoadInst_Click);
    if (loadable.empty()) fill(load[0], VSTMenuItem{"none", "", true, false});
    for (std::size_t i = 0; i < loadable.size(); ++i) fill(load[i], loadable[i]);

    // Items 2 and on: the loaded instruments (one hidden empty item when none).
    const std::vector<VSTMenuItem> menu = hosting ? models->mnuVSTInst() : std::vector<VSTMenuItem>{};
    const std::vector<QAction*> loaded =
        items(mnuVSTInstTOP_, "mnuVSTInst", 2, std::max<int>(3, static_cast<int>(menu.size())), &frmMain::mnuVSTInst_Click);
    if (menu.size() <= 2) fill(loaded[0], VSTMenuItem{"", "", false, true});
    for (std::size_t i = 2; i < menu.size(); ++i) fill(loaded[i - 2], menu[i]);
    mnuVstLoadInst_->setEnabled(hosting && !IsBusy());
}

void frmMain::mnuVstLoadInst_Click(int Index) {
    VSTInstrumentHost* host = VSTInstrumentHooks().Host;
    QAction* item = mnuVstLoadInst_->findChild<QAction*>(QStringLiteral("mnuVstLoadInst_%1").arg(Index));
    if (!host || !item || item->data().toString().isEmpty()) return;
    const double listIndex = std::nearbyint(item->data().toString().toDouble());
    const std::uint64_t said = ui::MessagesShown();
    const std::string key = host->LoadVSTInstrument(static_cast<std::int32_t>(listIndex));
    // A failed load the loader did not report itself is not lost without a word.
    if (key.empty() && ui::MessagesShown() == said)
        ui::MsgBox(kErrorLoadingInstrument, ui::Buttons::OK, ui::Icon::Error);
    // The loaded instruments are kept with the project.
    if (!key.empty()) ProjectChanged = true;
    run::RebuildAudioRouting(false, 0);
    RefreshVSTMenus();
}

void frmMain::mnuVSTInst_Click(int Index) {
    if (Index < 2) return;
    VSTInstrumentHost* host = VSTInstrumentHooks().Host;
    QAction* item = mnuVSTInstTOP_->findChild<QAction*>(QStringLiteral("mnuVSTInst_%1").arg(Index));
    if (!host || !item) return;
    const std::string key = item->data().toString().toStdString();
    if (!host->LoadedInstrument(key)) return;
    host->ShowWindow(key);
}

// --- Marks -------------------------------------------------------------------------------------

void frmMain::CreateMarksMenu() {
    mnuMarksTop_ = menuBar()->addMenu(QStringLiteral("M&arks"));
    mnuMarksTop_->setObjectName(QStringLiteral("mnuMarksTop"));
    const char* captions[7] = {"Select mark...", "Select none", "-", "Set start of mark (recording area)",
                               "Set end of mark (recording area)", "-", "Add/Save Mark..."};
    for (int i = 0; i < 7; ++i) {
        QAction* a = AddItem(mnuMarksTop_, "mnuMarks", i, captions[i]);
        if (!a->isSeparator()) OnClick(a, this, [this, i] { mnuMarks_Click(i); });
    }
}

void frmMain::mnuMarks_Click(int Index) { songWindows_->mnuMarks_Click(Index); }

// --- Windows -----------------------------------------------------------------------------------

void frmMain::CreateWindowsMenu() {
    mnuWintdowsTop_ = menuBar()->addMenu(QStringLiteral("&Windows"));
    mnuWintdowsTop_->setObjectName(QStringLiteral("mnuWintdowsTop"));
    const char* captions[6] = {"Channels list", "Keyboard setup", "Marks list", "Tempo List", "Channel properties",
                               "Video tutorials"};
    for (int i = 0; i < 6; ++i) OnClick(AddItem(mnuWintdowsTop_, "mnuWindows", i, captions[i]), this, [this, i] {
        mnuWindows_Click(i);
    });
    // The transport window, which the start-up loads hidden, has no other way in.
    mnuRecorderControls_ = mnuWintdowsTop_->addAction(QStringLiteral("Recorder controls"));
    mnuRecorderControls_->setObjectName(QStringLiteral("mnuWindows_Recorder"));
    OnClick(mnuRecorderControls_, this, [this] { songWindows_->ToggleRecorder(); });
    ConnectCommand(mnuWintdowsTop_, &QMenu::aboutToShow, this, [this] { mnuWintdowsTop_Click(); });
}

void frmMain::mnuWindows_Click(int Index) {
    switch (Index) {
        case 0: {
            // The left pane, with the frame that docks it.
            QWidget* pane = Picture1();
            if (!pane) return;
            auto* dock = qobject_cast<QDockWidget*>(pane->parentWidget());
            ToggleVisible(dock ? static_cast<QWidget*>(dock) : pane);
            break;
        }
        case 1:
            if (auto* keyboard = mdi_->findChild<frmKeyboardSetup*>()) ToggleVisible(keyboard->Frame());
            break;
        case 2: songWindows_->ToggleMarks(); break;
        case 3: songWindows_->ToggleTempo(); break;
        case 4: ToggleVisible(mdi_->findChild<frmChannelProperties*>()); break;
        case 5:
            Global_ShowVideoList = -1;
            if (PictureVideoList()) PictureVideoList()->show();
            Picture1_Resize();
            break;
        default: break;
    }
}

void frmMain::mnuWintdowsTop_Click() {
    for (const QPointer<QAction>& a : windowListItems_)
        if (a) RemoveItems(mnuWintdowsTop_, {a.data()});
    windowListItems_.clear();
    // The child windows shown in the frame, the active one ticked.
    int n = 0;
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        if (!sub->isVisible()) continue;
        if (n == 0) {
            QAction* separator = new QAction(mnuWintdowsTop_);
            separator->setSeparator(true);
            mnuWintdowsTop_->insertAction(mnuRecorderControls_, separator);
            windowListItems_.emplace_back(separator);
        }
        QAction* a = new QAction(sub->windowTitle(), mnuWintdowsTop_);
        a->setObjectName(QStringLiteral("mnuWindows_Child_%1").arg(n++));
        a->setCheckable(true);
        a->setChecked(sub == mdi_->activeSubWindow());
        mnuWintdowsTop_->insertAction(mnuRecorderControls_, a);
        QPointer<QMdiSubWindow> window = sub;
        OnClick(a, this, [this, window] {
            if (window) mdi_->setActiveSubWindow(window);
        });
        windowListItems_.emplace_back(a);
    }
}

// --- Help --------------------------------------------------------------------------------------

void frmMain::CreateHelpMenu() {
    mnuHelpTop_ = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelpTop_->setObjectName(QStringLiteral("mnuHelpTop"));
    const char* captions[7] = {"Contents...", "Tutorials", "-", "Keyboard Access", "Forum", "-", "About"};
    for (int i = 0; i < 7; ++i) {
        QAction* a = AddItem(mnuHelpTop_, "mnuHelp", i, captions[i]);
        if (!a->isSeparator()) OnClick(a, this, [this, i] { mnuHelp_Click(i); });
        mnuHelp_[static_cast<std::size_t>(i)] = a;
    }
    mnuHelp_[3]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
}

void frmMain::mnuHelp_Click(int Index) {
    switch (Index) {
        case 0: ShowHelpPage("contents"); break;
        case 1: OpenHelpFileExternally(kTutorialsPage); break;
        case 3: ShowKeyAccessWindow(); break;
        case 4: OpenHelpFileExternally(kForumPage); break;
        case 6: {
            auto* about = new frmAbout(this);
            about->exec();
            break;
        }
        default: break;
    }
}

// --- Set up channel FX -------------------------------------------------------------------------

void frmMain::mnuSetChannel_FX_Click(int Index) {
    ChannelPropertiesView* panel = Views().ChannelProperties;
    if (!panel || panel->CurrentChannelID == Const_NoValue) {
        ui::ShowWarning("Please select a channel.");
        return;
    }
    panel->wbButton6_Click(Index);
}

// --- During a run ------------------------------------------------------------------------------

// A menu is switched off as a whole (not by its item on the bar), so that the
// window's own enabling, after a dialog, leaves it off.

void frmMain::SetPlaybackControlsEnabled(bool Enabled) {
    for (QMenu* menu : {mnuFileTop_, mnuEditTop_, mnuHelpTop_, mnuMarksTop_, mnuMetronomeTop_, mnuOptionsTop_,
                        mnuRecordOptionsTop_, mnuProjectTop_})
        menu->setEnabled(Enabled);
    const bool hosting = VSTInstrumentHooks().Host && VSTInstrumentHooks().Menus;
    mnuVstLoadInst_->setEnabled(Enabled && hosting);
    // The recording input, the tempo box and the tempo buttons' flag.
    SetTopBarRunEnabled(Enabled);
    songWindows_->SetPlaybackControlsEnabled(Enabled);
    if (auto* panel = mdi_->findChild<frmChannelProperties*>()) panel->SetRunControlsEnabled(Enabled);
}

}  // namespace mvr
