#pragma once
// The main window's song windows: the transport window, the recording level
// window, the marks and tempo windows inside the frame, and the project dialogs
// of the File menu, with the menu items that reach them ("Save as template...",
// "Change Pitch", "Change Speed", "Properties"; the Marks menu's "Select none"
// and the recording-area items; the Windows menu's "Marks list", "Tempo List"
// and "Recorder controls"). The main window makes one as it is created.

#include <QPointer>

class QAction;
class QMenu;

namespace mvr {

class frmMain;
class frmMarks;
class frmRecorder;
class frmRecVUMeter;
class frmTempo;

class SongWindows {
public:
    explicit SongWindows(frmMain& main);
    ~SongWindows();
    SongWindows(const SongWindows&) = delete;
    SongWindows& operator=(const SongWindows&) = delete;

    frmRecorder* Recorder() const;
    frmRecVUMeter* LevelWindow() const;
    frmMarks* Marks() const;
    frmTempo* Tempo() const;
    QMenu* MarksMenu() const { return marksMenu_; }
    QMenu* WindowsMenu() const { return windowsMenu_; }

    // The start-up's placing: the marks window and the tempo window above it in
    // the frame's bottom-right corner; the marks window shown, the tempo window
    // and the transport window loaded hidden.
    void ArrangeToolWindows();
    void ShowAtStartUp();

    // Off during a run: the transport's record and play and its editor
    // scrolling box, and the Marks menu.
    void SetPlaybackControlsEnabled(bool Enabled);

    // File menu: "New" (the practice check, the save question, then "Create New
    // file..."), "Save as template...", "Change Pitch", "Change Speed" and
    // "Properties"; each dialog shown over the main window.
    void FileNew();
    void ShowSaveAsTemplate();
    void ShowSetPitch();
    void ShowSetSpeed();
    void ShowProperties();

    // Windows menu: shows or hides a window.
    void ToggleMarks();
    void ToggleTempo();
    void ToggleRecorder();

private:
    void AddFileMenuItems();
    void AddMarksMenu();
    void AddWindowsMenu();

    frmMain& main_;
    QPointer<frmRecorder> recorder_;
    QPointer<frmRecVUMeter> level_;
    QPointer<frmMarks> marks_;
    QPointer<frmTempo> tempo_;
    QMenu* marksMenu_ = nullptr;
    QMenu* windowsMenu_ = nullptr;
};

}  // namespace mvr
