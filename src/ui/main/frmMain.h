#pragma once
// The main window: the MDI frame that holds the program's windows.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/ViewInterfaces.h"
#include "ui/program/frmStatus.h"
#include "model/ChannelsListModel.h"
#include "ui/main/AudioInputCombos.h"

namespace mvr {

class ChannelsList;
namespace controls {
class CoolHBar;
class CoolToolBar;
class wbButton;
}  // namespace controls
using controls::CoolHBar;
using controls::CoolToolBar;
class frmREC_PianoLayout;
class SongWindows;
class VideoListPane;

class frmMain : public QMainWindow, public MainFrameView, public MainWindowView {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The load handler: carries on the start-up. `commandLine` is the text after
    // the program name. False when start-up must end (a message was shown).
    bool MDIForm_Load(const std::string& commandLine);

    // Enables the window and gives the focus to it and its keyboard pane.
    void Enable_And_SetFocus() override;

    // The project's frame: caption, frozen drawing and the progress window.
    void SetCaption(const std::string& Caption) override;
    void LockUpdate(bool Freeze) override;
    void ShowStatus(const std::string& Line1, const std::string& Line2, bool Visible) override;
    void UnloadStatus() override;

    // The File menu's items by index: 0 New, 1 Open..., 2 Save, 3 Save as...,
    // 17 Exit (the main toolbar's New, Open and Save run 0, 1 and 2).
    void mnu_File_Click(int Index);
    // Opens recent file number Index.
    void mnu_LRU_Click(int Index);
    // The File menu's export items by what they write: 0 MIDI, 1 WAV, 2 WMA
    // (listed MIDI, WMA, WAV); and its import item "Midi file...".
    void mnuExport_Click(int Index);
    void mnuImportMidi_Click();
    QMenu* ExportMenu() { return mnuExport_; }
    QMenu* ImportMenu() { return mnuImport_; }
    // Asks "File has changed. Save changes ?" when the project has changed:
    // 2 when the caller must stop (Cancel, the Save As dialog cancelled, or a
    // save that failed), else 7.
    int AskSaveChanges();
    // The Save As dialog and the save; false when the dialog was cancelled or
    // the save failed.
    bool SaveProjectAsDialog();
    void OpenProjectDialog();

    QMdiArea* MdiArea() { return mdi_; }
    QMenu* HelpMenu() { return mnuHelpTop_; }
    // The recording keyboard display the runs show.
    frmREC_PianoLayout* RecPianoLayout() { return recPianoLayout_; }
    // The transport, marks and tempo windows and the project dialogs.
    SongWindows& SongWindowSet() { return *songWindows_; }
    QMenu* FileMenu() { return mnuFileTop_; }
    QMenu* RecentFilesMenu() { return mnuRecentFiles_; }
    // The project's channel list, the control that draws it and the left pane
    // (Picture1) that holds the control.
    ChannelsListModel& ChannelsList1() { return ProjectChannelsList(); }
    ChannelsList* ChannelsPane() { return channelsPane_; }
    QWidget* Picture1() { return picture1_; }
    // The channel list's events.
    void ChannelsList1_ChannelClicked(std::int32_t ID);
    void ChannelsList1_ChannelDblClicked(std::int32_t ID);
    void ChannelsList1_UpdatePropertiesWindow(std::int32_t ID);
    // The Edit menu; entry 0 is Undo, entry 1 Redo.
    QMenu* EditMenu() { return mnuEditTop_; }
    QWidget* KeyboardPane() { return keyboardPane_; }
    QTimer* GlobalKeyPressTimer() { return &hotKeyTimer_; }
    // Reports plug-in faults that happened on the audio thread (every 250 ms).
    QTimer* PluginFaultTimer() { return &pluginFaultTimer_; }
    bool UseInternalScanner() const { return useInternalScanner_; }
    // The progress window of the exports and the MIDI import while it is shown.
    frmStatus* StatusWindow() { return status_; }
    bool Unloaded() const { return unloaded_; }
    // Showing the window keeps the keyboard pane's focus (see the .cpp).
    void setVisible(bool visible) override;

    // The menus the hot keys and the toolbars reach by item index.
    void mnuEdit_Click(int Index);
    void mnuMarks_Click(int Index);
    void mnuPlaybackOptions_Click(int Index);
    void mnuWindows_Click(int Index);
    // The main toolbar's buttons by index (0..9, 14, 15).
    void CoolToolBar3_ButtonClicked(int Index);
    // Ticks the "Set recording speed" item of the recording-speed bar's value.
    void CheckSpeedBarValue();
    // Disables the window (dialogs that lock it end with Enable_And_SetFocus).
    void Disable();
    // Lays the left pane out: the video panel on its bottom edge, the list above.
    void Picture1_Resize();
    // The recording devices and, for the chosen one, its inputs (start-up).
    void FillAudioInputs();

    // Controls that more than one part of the window reaches.
    QWidget* Picture2() { return picture2_; }
    QWidget* PictureVideoList() { return pictureVideoList_; }
    CoolHBar* CoolHBar1() { return coolHBar1_; }
    CoolHBar* CoolHBar2() { return coolHBar2_; }
    CoolHBar* CoolHBar3() { return coolHBar3_; }
    CoolToolBar* CoolToolBar6() { return coolToolBar6_; }
    QComboBox* Combo1() { return combo1_; }
    QComboBox* Combo2() { return combo2_; }
    QLineEdit* Text1() { return text1_; }
    QAbstractButton* Command1() { return command1_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool InitSubsystems();
    // The start-up's plug-in check, with the scanner program's runs when due.
    void ScanVSTPluginsAtStartUp();
    // Whether the close may go on (the user did not cancel).
    bool MDIForm_QueryUnload();
    void MDIForm_Unload();

    // The progress window and the disabled main windows of the exports.
    void InstallExportWindows();
    // The progress window, made when first needed. It has no parent, so that it
    // stays usable while the main window is disabled; it is centred over it.
    frmStatus& Status();
    // The hooks through which the runs reach this window.
    void InstallRunWindows();
    // The project named on the command line, or the default template.
    void OpenCommandLineProject(const std::string& commandLine);

    QMenu* mnuFileTop_;
    QMenu* mnuRecentFiles_;
    QMenu* mnuExport_;
    QMenu* mnuImport_;
    QAction* mnuRecentFilesItem_;
    ChannelsList* channelsPane_;
    QWidget* picture1_;
    QPointer<frmStatus> status_;

    QMenu* mnuEditTop_;
    QMenu* mnuHelpTop_;
    frmREC_PianoLayout* recPianoLayout_;
    std::unique_ptr<SongWindows> songWindows_;
    QMdiArea* mdi_;
    QWidget* keyboardPane_;
    QTimer hotKeyTimer_;
    QTimer pluginFaultTimer_;
    bool useInternalScanner_ = false;
    bool unloaded_ = false;

    // Shared controls (see the accessors above).
    QWidget* picture2_ = nullptr;
    QWidget* pictureVideoList_ = nullptr;
    CoolHBar* coolHBar1_ = nullptr;
    CoolHBar* coolHBar2_ = nullptr;
    CoolHBar* coolHBar3_ = nullptr;
    CoolToolBar* coolToolBar6_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QAbstractButton* command1_ = nullptr;
    // "Set recording speed": 20%, 30%, 50%, 70%, 80%, 100%.
    std::array<QAction*, 6> menuRecSpeed_{};

    // --- Start-up and shut-down ---------------------------------------------------------
public:
    // Reads the video-tutorial list into the video pane (the load's first step).
    void LoadVideoList();
    // Names the keyboard tuning items 1 to 11 (`mnuKeyboardTuning_<i>`) after the
    // pitch classes in the notation of Global_Notation; a missing item is skipped.
    void SetKeyboardTuningCaptions();

private:
    // The hot keys' hooks into this window's toolbar and menus, installed by the
    // load and taken back with the window.
    void InstallMainWindowHotKeys();
    void RemoveMainWindowHotKeys();
    // The "Test" button, shown in debug mode once the welcome window has gone.
    void ShowTestButton();
    // Runs the rest of the close while a close request is being answered.
    bool closeRequestRunning_ = false;

    // --- The menu bar (frmMainMenus.cpp, frmMainEdit.cpp, frmMainFile.cpp) ---
public:
    // The menu of that object name on the bar ("mnuOptionsTop", ...), or nullptr.
    QMenu* MenuTop(const QString& Name) const;
    // Ticks an option item as the dispatcher's answer asks.
    void SetMenuTick(OptionMenuEntry Entry, bool Checked);
    // Edit entry Index (0 Undo, 1 Redo): its caption and whether it can be chosen.
    void SetEditMenuItem(int Index, const std::string& Caption, bool Enabled);
    // The controls that could change the song, off during a run (the Windows
    // menu and the loaded instruments stay usable).
    void SetPlaybackControlsEnabled(bool Enabled);
    // The VST Instruments menu again from the plug-in host's menu models.
    void RefreshVSTMenus();

    // The menus' handlers, by item index.
    void mnuOptions_Click(int Index);
    void mnuOptionsTop_Click();
    void mnuKeyboardTuning_Click(int Index);
    void mnuProject_Click(int Index);
    void mnuProjectTop_Click();
    // Item Index of the Project menu's major or minor key list, which chooses that key.
    QAction* AddSongKeyItem(QMenu* List, int Index);
    void mnuMetronome_Click(int Index);
    void mnuRecordOptions_Click(int Index);
    void menuRecSpeed_Click(int Index);
    void mnuVSTInst_Click(int Index);
    void mnuVstLoadInst_Click(int Index);
    void mnuHelp_Click(int Index);
    void mnuSetChannel_FX_Click(int Index);
    // A drop on the window: one project file opens (asking to save first).
    void MDIForm_OLEDragDrop(const QStringList& Files);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Builds the ten menus of the bar.
    void CreateMenus();
    void CreateFileMenu();
    void CreateEditMenu();
    void CreateOptionsMenu();
    void CreateProjectMenu();
    void CreateMetronomeMenu();
    void CreateRecordOptionsMenu();
    void CreateVSTMenu();
    void CreateMarksMenu();
    void CreateWindowsMenu();
    void CreateHelpMenu();
    // Rebuilds the recent-files submenu as the File menu opens.
    void mnu_FileTop_Click();
    // Fills the Undo and Redo entries from the stacks as the Edit menu opens.
    void UpdateEditMenu();
    // The open child windows after the Windows menu's items, as it opens.
    void mnuWintdowsTop_Click();
    // The result of "Select channel...": the chosen row's channel is selected.
    void frmListObj_Closed(int SelI);

    QMenu* mnuOptionsTop_ = nullptr;
    QMenu* mnuProjectTop_ = nullptr;
    QMenu* mnuMetronomeTop_ = nullptr;
    QMenu* mnuRecordOptionsTop_ = nullptr;
    QMenu* mnuVSTInstTOP_ = nullptr;
    QMenu* mnuMarksTop_ = nullptr;
    QMenu* mnuWintdowsTop_ = nullptr;
    QMenu* mnuVstLoadInst_ = nullptr;
    QMenu* mnuProject_MajorKeyTop_ = nullptr;
    QMenu* mnuProject_MinorKeyTop_ = nullptr;
    std::array<QAction*, 13> mnuEdit_{};
    std::array<QAction*, 10> mnuOptions_{};
    std::array<QAction*, 14> mnuKeyboardTuning_{};
    std::array<QAction*, 5> mnuPlaybackOptions_{};
    std::array<QAction*, 3> mnuProject_{};
    std::array<QAction*, 3> mnuMetronome_{};
    std::array<QAction*, 5> mnuRecordOptions_{};
    std::array<QAction*, 7> mnuHelp_{};
    QAction* mnuRecorderControls_ = nullptr;
    // The open child windows the Windows menu lists after its items.
    std::vector<QPointer<QAction>> windowListItems_;
    // The rows of the last "Select channel..." list: entry k is row k's channel.
    std::vector<std::int32_t> ListChannelIDs;

    // --- The top bar, the left pane and the dispatcher's answers ------------------------------
    // (frmMainTopBar.cpp, frmMainBars.cpp)
public:
    // MainWindowView: what the dispatcher, the undo stacks and the project code show here.
    void ChannelMuteChanged() override;
    void ChannelSoloChanged() override;
    void SetSpeedLabel(const std::string& Text) override;
    void SetLengthText(const std::string& Text) override;
    void SetTempoText(const std::string& Text) override;
    void SetMenuCheck(OptionMenuEntry Entry, bool Checked) override;
    void SetOptionPicture(std::int32_t Index, bool On) override;
    void SetEditMenuEntry(std::int32_t Index, const std::string& Caption, bool Enabled) override;
    void SetToolbarButtonCaption(std::int32_t Index, const std::string& Caption) override;
    // The octave toolbars: marks the button and sets NotesOctave or QChordsOctave.
    void CoolToolBar1_ButtonClicked(std::int32_t Index) override;
    void CoolToolBar2_ButtonClicked(std::int32_t Index) override;
    void SetSongKeyText(const std::string& Text) override;
    // The song key: the "Set" button's key popup, and a key chosen there or in
    // the Project menu (the Music Creator changes the song to it).
    void CoolToolBar5_ButtonClicked(int Index);
    void SongKeyChosen(std::int32_t Key, std::int32_t Mode);

    // The recording-option toggles: the option's message for the transport box's value.
    void CoolToolBar6_ButtonClicked(int Index);
    // The tempo box's Enter (and its losing the focus).
    void Text1_Commit();
    // The position shown in the top bar (the transport's time display writes it too).
    void SetPositionText(const std::string& Text);
    // The CPU read-out and the Music Creator button's colour, once a second.
    void Tmr_CpuUsage_Timer();
    void Tmr_CheckFocus_Timer();
    // The Music Creator button: minimises the window when it is in front, else
    // restores it and gives it the focus.
    void Command2_Click();

    CoolToolBar* CoolToolBar1() { return coolToolBar1_; }
    CoolToolBar* CoolToolBar2() { return coolToolBar2_; }
    CoolToolBar* CoolToolBar3() { return coolToolBar3_; }
    CoolToolBar* CoolToolBar4() { return coolToolBar4_; }
    CoolToolBar* CoolToolBar5() { return coolToolBar5_; }
    QLabel* Label14() { return label14_; }
    QLabel* Label15() { return label15_; }

private:
    // Builds the top bar Picture2 (the keyboard pane) and the left pane Picture1.
    void CreateTopBar();
    void CreateLeftPane(QWidget* Holder);
    // The run hooks this part of the window fills.
    void InstallBarsRunWindows();
    // The recording input, the tempo box and its buttons: off (false) during a run.
    void SetTopBarRunEnabled(bool Enabled);
    void CoolHBar1_ChangedMouseUp(std::int32_t NewValue);
    void CoolHBar2_Changed(std::int32_t NewValue);
    void CoolHBar3_Changed(std::int32_t NewValue);
    void Label14_Click();
    void ClearSoloLabel_Click();
    void ClearMuteLabel_Click();

    CoolToolBar* coolToolBar1_ = nullptr;
    CoolToolBar* coolToolBar2_ = nullptr;
    CoolToolBar* coolToolBar3_ = nullptr;
    CoolToolBar* coolToolBar4_ = nullptr;
    CoolToolBar* coolToolBar5_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label5_ = nullptr;
    QLabel* label13_ = nullptr;
    QLabel* label14_ = nullptr;
    QLabel* label15_ = nullptr;
    QLabel* labelCPU_ = nullptr;
    QLabel* clearSoloLabel_ = nullptr;
    QLabel* clearMuteLabel_ = nullptr;
    controls::wbButton* command2_ = nullptr;
    QTimer tmrCpuUsage_;
    QTimer tmrCheckFocus_;
    // The recording speed the bar last gave the recorder (see CheckSpeedBarValue).
    // --- The recording inputs and the video-tutorial pane (frmMainInputs.cpp, frmMainVideo.cpp).
public:
    // The selection events of Combo1 (the recording device) and Combo2 (its input).
    void Combo1_Click();
    void Combo2_Click();
    VideoListPane* VideoPane() { return videoListPane_; }

private:
    // Creates the video pane in the left pane, hidden.
    void CreateVideoListPane();
    // The transport reads its recording device from Combo1.
    void InstallRecordingInputs();
    VideoListPane* videoListPane_ = nullptr;
    std::unique_ptr<AudioInputCombos> audioInputs_;
};

// Set while the mouse-status window that the command line "-mousestatus" opens is
// shown: windows that put themselves on top keep it above them.
extern bool MouseStatusShown;

// Creates the folder when missing; on failure says so and returns false, and
// the start-up ends.
bool EnsureFolder(const std::string& path);

}  // namespace mvr
