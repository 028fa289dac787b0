#pragma once
// The windows of loaded plug-ins as the plug-in host drives them: the editor
// holder window (the plug-in's own editor embedded above its presets bar) and
// the generic parameter window for plug-ins without an editor. The windows are
// built by the GUI, which installs one VSTWindows object at start-up; until it
// does, plug-ins load and run without a window. Tests install recording fakes.
// Main thread only.

#include <cstdint>
#include <string>

#include "platform/vst/PluginHost.h"

namespace mvr {

// A plug-in window as the host names it; 0 is no window.
using VSTWindowId = std::int32_t;

// What a saved plug-in keeps of its window.
struct VSTWindowPlacement {
    double Left = 0;    // twips
    double Top = 0;     // twips
    bool Visible = false;
    std::int32_t WindowState = 0;  // 0 normal, 1 minimised, 2 maximised
    std::string PresetCaption;     // the preset name on its presets bar
};

class VSTWindows {
public:
    virtual ~VSTWindows() = default;

    // Creates an editor holder window (not shown yet); 0 when none could be made.
    virtual VSTWindowId CreateEditorWindow() = 0;
    // Creates a generic parameter window with a row per parameter of the plug-in
    // (not shown yet); 0 when none could be made.
    virtual VSTWindowId CreateGenericWindow(vst::PluginHandle Plugin) = 0;
    // Sizes an editor holder window so that its inner area holds an editor of
    // this many pixels above its presets bar.
    virtual void SizeForEditor(VSTWindowId Window, std::int32_t EditorWidth, std::int32_t EditorHeight) = 0;
    virtual void SetCaption(VSTWindowId Window, const std::string& Caption) = 0;
    // Gives the window the icon of the program's shared menus' form (effects).
    virtual void SetIcon(VSTWindowId Window) = 0;
    // Points the window's presets bar at the loaded plug-in with this key.
    virtual void SetPresetsTarget(VSTWindowId Window, const std::string& Key) = 0;
    // Shows the window modeless and brings it to the front.
    virtual void ShowWindow(VSTWindowId Window) = 0;
    // Embeds the plug-in's editor into the holder window's editor area.
    virtual bool EmbedEditor(VSTWindowId Window, vst::PluginHandle Plugin) = 0;
    // Refreshes the generic window's values from the plug-in.
    virtual void UpdateParamsValues(VSTWindowId Window) = 0;

    // Placement: read whole, restored step by step (each step false when the
    // window refuses it).
    virtual VSTWindowPlacement GetPlacement(VSTWindowId Window) = 0;
    virtual bool SetVisible(VSTWindowId Window, bool Visible) = 0;
    virtual bool SetWindowState(VSTWindowId Window, std::int32_t WindowState) = 0;
    virtual bool Move(VSTWindowId Window, double Left, double Top) = 0;
    virtual bool SetPresetCaption(VSTWindowId Window, const std::string& Caption) = 0;

    // Closes the window for good (its editor first).
    virtual void CloseWindow(VSTWindowId Window) = 0;
};

// Installs the plug-in windows (not owned; nullptr for none). Returns the previous one.
VSTWindows* InstallVSTWindows(VSTWindows* windows);
VSTWindows* InstalledVSTWindows();

}  // namespace mvr
