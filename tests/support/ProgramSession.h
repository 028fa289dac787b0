#pragma once
// The whole program started in process on a private X server (Qt's xcb
// platform), for tests that drive it as a user does: a program folder of the
// test's own with the shipped keyboard data, the settings of a program that has
// run once and a small system sound font, user folders of its own (an empty
// plug-in folder among them); no sound device. The main window is
// closed and the program's state reset after each test. A test program built
// on it has RunProgramTests as its main.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/MidiReadout.h"
#include "support/PrivateXServer.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/UserClicks.h"
#include "ui/main/frmMain.h"

namespace mvr::test {

// The X server the tests run on; nullptr where none could be started.
PrivateXServer* ProgramX();

// The main of a test program on a private X server: the server started
// (unless the tests are only listed), then the application, then the tests.
int RunProgramTests(int argc, char** argv);

class ProgramSession : public ::testing::Test {
protected:
    TempDir dir;
    UserFolders user{dir};
    ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    RecordingUi ui;
    std::unique_ptr<frmMain> main;

    // Writes the program folder and resets the program's settings; skips the
    // test where there is no X server.
    void SetUp() override;
    // Stops playback and recording, closes open popups and the main window.
    void TearDown() override;

    // Whether the main recorder is recording.
    static bool Recording();

    // Copies a file the build ships beside the program (a path inside the program
    // folder, such as "videos/first-steps.xml") into the test's program folder.
    void CopyShipped(const std::string& path);
    // Copies a template the build ships (a file name such as "default.mvr") into the program folder's templates.
    void CopyShippedTemplate(const std::string& name) { CopyShipped("templates/" + name); }
    // Runs the program with this command line; a failure when it gives no main window.
    void Launch(const std::string& commandLine);
    // Runs the program, shows its main window and forgets the start-up's messages.
    void Start();
    // The same on a desktop: a window manager (where openbox is installed) and
    // a desktop's key repeat (DesktopKeyRepeat) for the rest of the test.
    void StartOnDesktop();

    // File > the save item of this object name, answered with the path (its
    // folder made first); waits until the file is there and the project saved.
    void SaveWith(const char* item, const std::string& path);
    // File > Export to > "Midi file...", answered with the path; waits until the
    // file is there and the program idle, then reads it back with the MIDI
    // reader script `reader` (a failure when the reader does not end well).
    void ExportMidi(const std::string& path, const std::string& reader, MidiReadout& read);
    // File > New, a click on the dialog's first template, then its OK button.
    void NewFromFirstTemplate();

    // A piano channel ("Piano style (default)") added from the channel list's
    // menu, and selected; its ID (Const_NoValue, and a failure, without it).
    std::int32_t AddPianoChannel();
    // Presses the key of an X keysym on the program's X server, holds it Ms
    // (events run meanwhile) and lets it go.
    static void HoldKey(unsigned long keysym, int Ms);
    // HoldKey until Done holds, at most five times, waiting two seconds for Done
    // after each: a short press that a run's poll of the keyboard missed (on a
    // slow run, or before its first poll) is pressed again. Whether Done holds.
    static bool HoldKeyUntil(unsigned long keysym, int Ms, const std::function<bool()>& Done);
    // `xdotool key <Keys>` on the program's X server ("Return", "ctrl+p"), as a
    // desktop's scripts type keys; events run while it does. A failure when
    // xdotool is missing or fails.
    static void XdotoolKey(const std::string& Keys);
    // Whether the window holds the keyboard focus itself (a window counts as
    // active while a window it owns has the focus).
    static bool HasFocus(const QWidget* window);
    // Gives the program's active window (else `fallback`) the X server's
    // keyboard focus as well, and waits until the program keeps it. With no
    // window manager the focus of a closed dialog goes back to the root window:
    // the program, which has already made the dialog's owner active, hears a
    // moment later that none of its windows is, and closes the popup menu a
    // test opened meanwhile.
    static void SettleFocus(QWidget& fallback);
    // The same for `window`, whichever window the program has active: a window
    // made active a moment before (the arranger, as a dialog over it closed)
    // may take the activation back from the next dialog opened over it.
    static void SettleFocusOn(QWidget& window);

    // Whether the window manager draws the window's title whole in its frame:
    // the title it draws is as wide at the window's width as with the window
    // 400 pixels wider (a title cut short, "FX Setup…istortion]", is narrower).
    // The window is moved near the screen's top left corner for it, and gets
    // its width back.
    static ::testing::AssertionResult TitleShownWhole(QWidget& window);

    // The menu bar's item of this object name.
    QAction* Item(const char* name) const;
    // Opens the menu bar's menu and each submenu down the chain with clicks, then clicks the item.
    void Choose(const std::vector<QMenu*>& chain, QAction* item);

private:
    std::unique_ptr<XWindowManager> windowManager_;
    std::unique_ptr<DesktopKeyRepeat> keyRepeat_;
};

}  // namespace mvr::test
