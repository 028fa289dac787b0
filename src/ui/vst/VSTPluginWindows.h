#pragma once
// The plug-in windows as child windows of the main window's frame: the editor
// holder and the generic parameter window, driven by the plug-in host through
// the VSTWindows interface, and the channel dialogs' way to show an effect's
// window. The main window installs them as it loads and takes them away as it
// goes.

#include <QMdiArea>
#include <QPointer>
#include <map>

#include "vst/ChannelFxChains.h"
#include "vst/VSTWindows.h"

namespace mvr {

class frmVSTGui;
class frmVSTHolder;

class MdiVSTWindows final : public VSTWindows {
public:
    explicit MdiVSTWindows(QMdiArea* Frame) : frame_(Frame) {}

    VSTWindowId CreateEditorWindow() override;
    VSTWindowId CreateGenericWindow(vst::PluginHandle Plugin) override;
    void SizeForEditor(VSTWindowId Window, std::int32_t EditorWidth, std::int32_t EditorHeight) override;
    void SetCaption(VSTWindowId Window, const std::string& Caption) override;
    void SetIcon(VSTWindowId Window) override;
    void SetPresetsTarget(VSTWindowId Window, const std::string& Key) override;
    void ShowWindow(VSTWindowId Window) override;
    bool EmbedEditor(VSTWindowId Window, vst::PluginHandle Plugin) override;
    void UpdateParamsValues(VSTWindowId Window) override;
    VSTWindowPlacement GetPlacement(VSTWindowId Window) override;
    bool SetVisible(VSTWindowId Window, bool Visible) override;
    bool SetWindowState(VSTWindowId Window, std::int32_t WindowState) override;
    bool Move(VSTWindowId Window, double Left, double Top) override;
    bool SetPresetCaption(VSTWindowId Window, const std::string& Caption) override;
    void CloseWindow(VSTWindowId Window) override;

    // The window under an id; nullptr when it is gone (or is of the other kind).
    QMdiSubWindow* Find(VSTWindowId Window) const;
    frmVSTHolder* Holder(VSTWindowId Window) const;
    frmVSTGui* Generic(VSTWindowId Window) const;
    QMdiArea* Frame() const { return frame_; }

private:
    VSTWindowId Add(QMdiSubWindow* Window);

    QPointer<QMdiArea> frame_;
    std::map<VSTWindowId, QPointer<QMdiSubWindow>> windows_;
    VSTWindowId next_ = 1;
};

// Shows the window of the loaded effect under a key (the channel dialogs' effect list).
class LoadedEffectWindows final : public PluginWindowHost {
public:
    void ShowWindow(const std::string& Key) override;
};

// Keeps a shown plug-in window whole inside its frame: the main window grows
// first, as far as the screen that holds it allows, when the frame is too small
// for it; then the window moves just inside (to the frame's top left on a side
// where it is larger still). Run whenever a window shows, moves or grows.
void KeepPluginWindowWhole(QMdiSubWindow* Window);

// Installs the plug-in windows over the frame (and the effect windows' host);
// RemoveVSTPluginWindows takes them away again when they are still the installed ones.
void InstallVSTPluginWindows(QMdiArea* Frame);
void RemoveVSTPluginWindows(QMdiArea* Frame);
// The installed windows over a frame; nullptr when none.
MdiVSTWindows* InstalledMdiVSTWindows();

}  // namespace mvr
