/*
 * Builds the viewer's objects in the order of their dependencies, joins them with callbacks, then
 * acts on the command line. The timeline needs the script and the movie, the player needs the
 * timeline's state, and the editor needs the player. With "-edit" the three windows are laid out
 * side by side; another non-empty argument is taken as a script path, loaded and played.
 */
#include "tools/lumetra/windows/ViewerMain.h"

#include <QCoreApplication>

#include "base/TextRoutines.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "tools/lumetra/EditorFiles.h"
#include "tools/lumetra/windows/ClockedTimer.h"

namespace mvr::lumetra {

std::unique_ptr<VideoPosWrapperClass> Viewer::NewTimeline() {
    return std::make_unique<VideoPosWrapperClass>(state.Script, *movie, [] { return TimerClock::NowSeconds(); },
                                                  this);
}

frmTestVideoWrapper& Viewer::DebugWindow() {
    if (!debug) {
        // Made once and then reused; callers that want it on screen must call show themselves.
        debug = std::make_unique<frmTestVideoWrapper>(state.Script, *movie);
        debug->onUserClose = [] { QCoreApplication::exit(0); };
    }
    return *debug;
}

std::unique_ptr<Viewer> ViewerMain(const std::string& commandLine) {
    // A second viewer is not refused: nothing would ever look at a mark of the
    // first, so none is made.
    if (!TestDirectShow()) {
        ui::MsgBox(kNoVideoPlatformMessage, ui::Buttons::OK, ui::Icon::Warning, kLumetraTitle);
        return nullptr;
    }
    auto viewer = std::make_unique<Viewer>();
    viewer->state.Script.Reset(StartSlots);
    viewer->movie = std::make_unique<PlatformMovie>();
    // NewTimeline dereferences movie, so the movie must exist by now. The editor's constructor
    // later replaces this timeline with another from the same function.
    viewer->state.VideoPos = viewer->NewTimeline();
    viewer->player = std::make_unique<frmEdit_Lumetra>(viewer->state, *viewer->movie);
    viewer->player->onUserClose = [] { QCoreApplication::exit(0); };
    viewer->player->show();

    // The editor is made in both modes: its load starts a new script of its own,
    // and it loads every script's video.
    Viewer* v = viewer.get();
    viewer->editor = std::make_unique<frmEdit>(viewer->state, *viewer->player, [v] { return v->NewTimeline(); });
    viewer->editor->onUserClose = [] { QCoreApplication::exit(0); };
    viewer->player->SetScriptLoader(viewer->editor.get());
    viewer->player->OpenInEditor = [v] {
        // With the editor hidden, false tells the caller that nothing was opened. Index 1 is the
        // editor's Open command.
        if (!v->editor->isVisible()) return false;
        v->editor->Command14_Click(1);
        return true;
    };
    viewer->player->SwitchEditorTimers = [v](bool on) { v->editor->SwitchPositionTimers(on); };

    RememberScriptsFolder();
    const std::string trimmed = text::TrimBlanks(commandLine);
    viewer->editMode = text::ToLower(trimmed) == "-edit";
    if (viewer->editMode) {
        frmTestVideoWrapper& debug = viewer->DebugWindow();
        debug.show();
        viewer->player->move(10, 30);
        const QRect player = viewer->player->frameGeometry();
        // right() is the last pixel inside the frame, so 1 is added before the gap of 10. A player
        // frame 300 wide at x = 10 ends at 309, and the editor goes to 320.
        viewer->editor->move(player.right() + 1 + 10, player.top());
        viewer->editor->show();
        const QRect editor = viewer->editor->frameGeometry();
        debug.move(editor.left(), editor.bottom() + 1 + 4);
        viewer->player->findChild<QWidget*>(QStringLiteral("button_UpdateVideo"))->show();
        viewer->editor->LoadLRUFile();
    }
    if (viewer->editMode || trimmed.empty()) return viewer;

    const std::string path = ReplaceAll(trimmed, "\"", "");
    if (!fs::Exists(path)) {
        // Asked for a script that is not there: the viewer stays idle, and says why.
        TellCannotOpen(path);
        return viewer;
    }
    // The editor is passed along to load the script's video. When loading fails, the viewer is
    // still returned, idle.
    if (!LoadVideoDemo(path, viewer->state.Script, viewer->editor.get())) return viewer;
    viewer->player->setWindowTitle(frmEdit_Lumetra::CaptionFor(path));
    viewer->player->button_UpdateVideo_Click();
    viewer->player->button_Play_Click();
    return viewer;
}

}  // namespace mvr::lumetra
