#pragma once
// Lumetra's start: the video platform checked, the script and the timeline
// made, the player window shown, then by the command line an idle viewer, the
// editing mode, or a script loaded and played at once.

#include <memory>
#include <string>

#include "tools/lumetra/PlatformMovie.h"
#include "tools/lumetra/VideoDemoFile.h"
#include "tools/lumetra/ViewerState.h"
#include "tools/lumetra/windows/frmEdit.h"
#include "tools/lumetra/windows/frmEdit_Lumetra.h"
#include "tools/lumetra/windows/frmTestVideoWrapper.h"

namespace mvr::lumetra {

// The program once started: its state and its windows.
struct Viewer : TimelineDebugLog {
    ViewerState state;
    std::unique_ptr<PlatformMovie> movie;
    std::unique_ptr<frmEdit_Lumetra> player;
    // The script editor: shown in the editing mode, hidden otherwise; it loads
    // every script's video in both.
    std::unique_ptr<frmEdit> editor;
    std::unique_ptr<frmTestVideoWrapper> debug;
    bool editMode = false;

    // A new timeline over the script and the video, tracing to the debug window.
    std::unique_ptr<VideoPosWrapperClass> NewTimeline();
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
