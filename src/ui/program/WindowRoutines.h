#pragma once
// Routines every dialog shares as it opens and closes, and thin window utilities:
// update locking, topmost placement, menu colours and pictures.

#include <QPixmap>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QKeyEvent;
class QMainWindow;
class QMenu;
class QTimer;
class QWidget;

namespace mvr {

// Twips (the program's layout unit) to pixels at the design resolution of 96 DPI.
constexpr int TwipsToPixels(int twips) { return twips / 15; }

// The windows these routines act on register themselves as they load.
void RegisterMainWindow(QWidget* mainWindow, QWidget* keyboardPane, QTimer* hotKeyTimer);
void RegisterMusicCreatorWindow(QWidget* window);
QWidget* MainWindowWidget();

// Centres Window over Owner (where it is without one), shows it above Owner's
// window (a window without a parent too) and gives it the focus.
void ShowCentredOver(QWidget* Window, QWidget* Owner);

void DisableMainWindows();
// Enables the main window and the Music Creator window; with Focus, the main
// window takes the focus.
void EnableMainWindows(bool Focus = true);
// Enables the Music Creator window, when it is registered, and gives it the focus.
void EnableMusicCreatorWindow();
void MarkDialogClosed();
// A key released in a window becomes the pending hot-key request (its virtual-key
// code, the mask of the modifiers held while it was down, entry -1: looked up
// by key) and starts the main window's hot-key timer, which runs it on its next
// tick. A key that an input control took (ControlKeys.h) stops the timer
// instead. Nothing is posted for the release of a key whose press a window
// shortcut took, of a key that played in a run, or of Shift, Ctrl or Alt while
// another key's request is pending (so a modifier let go a moment after its key
// leaves that key's request; one let go a moment before is replaced by the
// key's). At: the widget whose handler has the release.
void PostHotKeyRequest(const QKeyEvent* event, const QWidget* at = nullptr);
// Whether the key of this release played a note, a QChord or a style part in a
// run (input/KeyAccessTable.h): its release is the performance's.
bool KeyPlayedInRun(const QKeyEvent* event);
// A key released in a text or combo box: the pending request does not run.
void StopHotKeyTimer();
// Starts the main window's hot-key timer, which runs the pending request.
void StartHotKeyTimer();
void FocusMainPane();
void ShowHelpPage(const std::string& page);

// Set while the program unloads its windows: a tool window that hides on the
// user's close then closes for real.
bool ProgramClosing();
void SetProgramClosing(bool closing);

// Stops (window) or resumes (nullptr) drawing of a window; 0 when the window is
// already the locked one, else 1.
int LockUpdate(QWidget* window);
QWidget* LockedWindow();
void SetTopMost(QWidget* window);
void SetNotTopMost(QWidget* window);
// Puts a shown window's present look on the screen before the caller blocks
// (a plug-in probe, a wait for the scanner program): lets the window system
// expose the window (waiting a second at most for a window just shown), paints
// it at once and hands the picture over. Only events other than the user's
// input run meanwhile, and none inside a run of pending events.
void PaintNow(QWidget* window);
// The width Control needs to show Text whole at its font, within its style's
// frame and margins: a label, a line edit, a combo box's edit field or a push
// button (any other widget: the text's own width). The program's windows keep
// the sizes they were designed with, where the font that stands in for the
// design's is wider they give their texts this much room.
int WidthForText(const QWidget* Control, const QString& Text);
// The width Window needs for the window manager to draw its title whole in
// the frame: the title in the title bar's font (bold, as desktops draw titles,
// where the platform names no font of its own) and room for the frame's icon
// and buttons.
int WidthForTitle(const QWidget* Window);
// Widens Window, where it is narrower, to the width its title needs (a window
// of a fixed size stays fixed at the new width); its height stays.
void FitWidthToTitle(QWidget* Window);

// Colours are 0x00BBGGRR as the program stores them.
void SetMenuBackColor(QMenu* menu, std::uint32_t color);
void SetMenuItemBitmap(QMainWindow* window, const std::vector<int>& positionPath, const QPixmap& picture,
                       std::uint32_t backColor);

}  // namespace mvr
