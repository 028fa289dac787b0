#pragma once
// Lumetra's start: the video platform checked, the script and the timeline
// made, the player window shown, then by the command line an idle viewer, the
// editing mode, or a script loaded and played at once.

#include <memory>
#include <string>

#include "tools/lumetra/PlatformMovie.h"
#include "tools/lumetra/VideoDemoFile.h"
#include "tools/lumetra/ViewerState.h"
#include "tools/lumetra/windows/frmEdit_Lumetra.h"
#include "tools/lumetra/windows/frmTestVideoWrapper.h"

namespace mvr::lumetra {

// Loads a script's video into the player window's pane while no script editor
// is there to do it; a video that cannot be opened says "Error loading video".
class PaneVideoLoader final : public ScriptLoadEditor {
public:
    PaneVideoLoader(ViewerState& state, frmEdit_Lumetra& window) : state_(state), window_(window) {}
    void ScriptReplaced() override {}
    void SetRelativePath(bool) override {}
    void LoadVideo(const std::string& path) override;

private:
    ViewerState& state_;
    frmEdit_Lumetra& window_;
};

// The program once started: its state and its windows.
struct Viewer : TimelineDebugLog {
    ViewerState state;
    std::unique_ptr<PlatformMovie> movie;
    std::unique_ptr<frmEdit_Lumetra> player;
    std::unique_ptr<PaneVideoLoader> loader;
    std::unique_ptr<frmTestVideoWrapper> debug;
    bool editMode = false;

    // The debug window, made hidden when first needed.
    frmTestVideoWrapper& DebugWindow();
    // The timelines' trace lines go to the debug window.
    void DebugLog(const std::string& line) override { DebugWindow().DebugLog(line); }
    void DebugLog2(const std::string& line) override { DebugWindow().DebugLog2(line); }
};

// The message when the video platform is missing.
inline constexpr const char* kNoVideoPlatformMessage = "Could not open Active movie object\r\nThe program will now exit";

// Start-up for a command line (the arguments joined with single blanks).
// nullptr when the program must end at once (no video platform). The
// application object must exist.
std::unique_ptr<Viewer> ViewerMain(const std::string& commandLine);

}  // namespace mvr::lumetra
