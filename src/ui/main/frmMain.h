#pragma once
// The main window: the MDI frame that holds the program's windows.

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <string>

#include "program/windows/frmStatus.h"

namespace mvr {

class frmREC_PianoLayout;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The load handler: carries on the start-up. `commandLine` is the text after
    // the program name. False when start-up must end (a message was shown).
    bool MDIForm_Load(const std::string& commandLine);

    // Enables the window and gives the focus to it and its keyboard pane.
    void Enable_And_SetFocus();

    QMdiArea* MdiArea() { return mdi_; }
    QMenu* HelpMenu() { return mnuHelpTop_; }
    // The Play menu: "Record", "Play song", "Stop recording/playing", "Start
    // Practice mode" (entries 0..3), the transport's commands.
    QMenu* PlayMenu() { return mnuPlayTop_; }
    QAction* PlayMenuEntry(int Index) { return mnuPlay_[Index]; }
    // The recording keyboard display the runs show.
    frmREC_PianoLayout* RecPianoLayout() { return recPianoLayout_; }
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool InitSubsystems();
    // Whether the close may go on (the user did not cancel).
    bool MDIForm_QueryUnload();
    void MDIForm_Unload();

    // Fills the Undo and Redo entries from the stacks as the Edit menu opens.
    void UpdateEditMenu();
    // The progress window and the disabled main windows of the exports.
    void InstallExportWindows();
    // The Play menu, and the hooks through which the runs reach this window.
    void CreatePlayMenu();
    void InstallRunWindows();
    // The controls that could change the song, off during a run.
    void SetPlaybackControlsEnabled(bool Enabled);

    QMenu* mnuEditTop_;
    QAction* mnuEdit_[2];
    QMenu* mnuHelpTop_;
    QPointer<frmStatus> status_;
    QMenu* mnuPlayTop_;
    QAction* mnuPlay_[4];
    frmREC_PianoLayout* recPianoLayout_;
    QMdiArea* mdi_;
    QWidget* keyboardPane_;
    QTimer hotKeyTimer_;
    QTimer pluginFaultTimer_;
    bool useInternalScanner_ = false;
    bool unloaded_ = false;
};

// Creates the folder when missing; on failure says so and returns false, and
// the start-up ends.
bool EnsureFolder(const std::string& path);

}  // namespace mvr
