#pragma once
// The main window's song windows: the transport window, the recording level
// window, the marks and tempo windows inside the frame, and the project dialogs
// of the File menu ("Save as template...", "Change Pitch", "Change Speed",
// "Properties"), the Marks menu's commands and the Windows menu's "Marks list",
// "Tempo List" and "Recorder controls". The main window makes one as it is
// created and builds the menu items that reach them.

#include <QPointer>

namespace mvr {

class frmList;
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

    // The start-up's placing: the marks window and the tempo window above it in
    // the frame's bottom-right corner; the marks window shown, the tempo window
    // and the transport window loaded hidden.
    void ArrangeToolWindows();
    void ShowAtStartUp();

    // Off during a run: the transport's record and play and its editor
    // scrolling box.
    void SetPlaybackControlsEnabled(bool Enabled);

    // File menu: "New" (the practice check, the save question, then "Create New
    // file..."), "Save as template...", "Change Pitch", "Change Speed" and
    // "Properties"; each dialog shown over the main window.
    void FileNew();
    void ShowSaveAsTemplate();
    void ShowSetPitch();
    void ShowSetSpeed();
    void ShowProperties();

    // Marks menu item Index: 0 "Select mark...", 1 "Select none", 3 and 4 the
    // recording area's start and end at the play position, 6 "Add/Save Mark...".
    void mnuMarks_Click(int Index);
    // The list of marks "Select mark..." (the chosen mark becomes the recording
    // area) and "Add/Save Mark..." (Save: the recording area becomes the chosen
    // mark, or a new mark with a typed name) show; its choice arrives as it closes.
    frmList* PickMark(bool Save);

    // Windows menu: shows or hides a window.
    void ToggleMarks();
    void ToggleTempo();
    void ToggleRecorder();

private:
    frmMain& main_;
    QPointer<frmRecorder> recorder_;
    QPointer<frmRecVUMeter> level_;
    QPointer<frmMarks> marks_;
    QPointer<frmTempo> tempo_;
};

}  // namespace mvr
