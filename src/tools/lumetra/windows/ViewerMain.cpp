#include "tools/lumetra/windows/ViewerMain.h"

#include <QCoreApplication>

#include "base/TextRoutines.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "tools/lumetra/windows/ClockedTimer.h"

namespace mvr::lumetra {

void PaneVideoLoader::LoadVideo(const std::string& path) {
    if (!state_.VideoPos) return;
    if (!state_.VideoPos->Media_LoadFile(path, window_.VideoOwner()))
        ui::MsgBox("Error loading video", ui::Buttons::OK, ui::Icon::Error, kLumetraTitle);
}

frmTestVideoWrapper& Viewer::DebugWindow() {
    if (!debug) {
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
    viewer->state.VideoPos = std::make_unique<VideoPosWrapperClass>(viewer->state.Script, *viewer->movie,
                                                                     [] { return TimerClock::NowSeconds(); },
                                                                     viewer.get());
    viewer->player = std::make_unique<frmEdit_Lumetra>(viewer->state, *viewer->movie);
    viewer->loader = std::make_unique<PaneVideoLoader>(viewer->state, *viewer->player);
    viewer->player->SetScriptLoader(viewer->loader.get());
    viewer->player->onUserClose = [] { QCoreApplication::exit(0); };
    viewer->player->show();

    const std::string trimmed = text::TrimBlanks(commandLine);
    viewer->editMode = text::ToLower(trimmed) == "-edit";
    if (viewer->editMode) {
        viewer->DebugWindow().show();
        viewer->player->move(10, 30);
        viewer->player->findChild<QWidget*>(QStringLiteral("button_UpdateVideo"))->show();
    }
    if (viewer->editMode || trimmed.empty()) return viewer;

    const std::string path = ReplaceAll(trimmed, "\"", "");
    if (!fs::Exists(path)) return viewer;
    if (!LoadVideoDemo(path, viewer->state.Script, viewer->loader.get())) return viewer;
    viewer->player->setWindowTitle(frmEdit_Lumetra::CaptionFor(path));
    viewer->player->button_UpdateVideo_Click();
    viewer->player->button_Play_Click();
    return viewer;
}

}  // namespace mvr::lumetra
