/*
 * Manages the plug-in windows inside the main window's MDI area and hands them out as ids instead
 * of pointers. Callers create a window, get its id and pass that to the other methods, which look
 * it up with Find and do nothing for an unknown one. There are two kinds, frmVSTHolder for a
 * plug-in's own editor and frmVSTGui for the generic one. Showing, moving or changing the state of
 * a window ends in KeepPluginWindowWhole, which brings it back into view. InstallVSTPluginWindows
 * must run before the program can reach these windows, and RemoveVSTPluginWindows undoes it.
 */
#include "ui/vst/VSTPluginWindows.h"

#include <QScreen>

#include <cmath>
#include <memory>

#include "ui/program/ProgramIcon.h"
#include "ui/vst/frmVSTGui.h"
#include "ui/vst/frmVSTHolder.h"
#include "vst/VSTLoading.h"
#include "vst/VSTPluginWindowsLogic.h"

namespace mvr {
namespace {

// An inch has 1440 twips, which at 96 pixels an inch makes 15 for each pixel.
constexpr double kTwipsPerPixel = 15.0;

// Owns the object; InstallVSTWindows is given a plain pointer to it.
std::unique_ptr<MdiVSTWindows> gWindows;
LoadedEffectWindows gEffectWindows;

PixelBox BoxOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

void Place(QMdiArea* frame, QMdiSubWindow* window) {
    if (frame != nullptr) frame->addSubWindow(window, window->windowFlags());
    // The explicit hide keeps Qt from showing the window together with its parent; it appears only
    // when asked for.
    window->hide();
}

}  // namespace

// Grows the main window if the plug-in window does not fit the viewport, then moves the plug-in
// window inside. Hidden, minimised and maximised windows are left alone. A main window that is
// itself hidden, maximised or full screen is not resized, but the move still happens.
void KeepPluginWindowWhole(QMdiSubWindow* Window) {
    if (Window == nullptr || Window->isHidden() || Window->isMinimized() || Window->isMaximized()) return;
    QMdiArea* area = Window->mdiArea();
    if (area == nullptr) return;
    const QWidget* viewport = area->viewport();
    const QSize need = Window->size();
    QWidget* main = area->window();
    const bool tooSmall = need.width() > viewport->width() || need.height() > viewport->height();
    if (tooSmall && main->isVisible() && !main->isMaximized() && !main->isFullScreen() && main->screen() != nullptr) {
        const QRect outer = main->frameGeometry();
        const PixelBox grown = GrowMainWindowFor(BoxOf(outer), viewport->width(), viewport->height(), need.width(),
                                                 need.height(), BoxOf(main->screen()->availableGeometry()));
        if (grown != BoxOf(outer)) {
            // The frame follows the main window's size at once (its layout answers the resize).
            main->resize(main->size() + QSize(grown.Width - outer.width(), grown.Height - outer.height()));
            main->move(grown.Left, grown.Top);
        }
    }
    // The viewport is measured again here, as the main window may have grown just before.
    const PixelBox placed = PlaceWholeInside(BoxOf(Window->geometry()), viewport->width(), viewport->height());
    if (placed.Left != Window->x() || placed.Top != Window->y()) Window->move(placed.Left, placed.Top);
}

VSTWindowId MdiVSTWindows::Add(QMdiSubWindow* Window) {
    const VSTWindowId id = next_++;
    windows_[id] = Window;
    return id;
}

QMdiSubWindow* MdiVSTWindows::Find(VSTWindowId Window) const {
    auto it = windows_.find(Window);
    return it == windows_.end() ? nullptr : it->second.data();
}

// qobject_cast gives null for a null pointer and for a window of another class, so callers can try
// Holder and Generic in turn without knowing the kind.
frmVSTHolder* MdiVSTWindows::Holder(VSTWindowId Window) const { return qobject_cast<frmVSTHolder*>(Find(Window)); }

frmVSTGui* MdiVSTWindows::Generic(VSTWindowId Window) const { return qobject_cast<frmVSTGui*>(Find(Window)); }

VSTWindowId MdiVSTWindows::CreateEditorWindow() {
    auto* window = new frmVSTHolder;
    Place(frame_, window);
    return Add(window);
}

// The generic window gets its plug-in at once, while an editor window gets it later through
// EmbedEditor.
VSTWindowId MdiVSTWindows::CreateGenericWindow(vst::PluginHandle Plugin) {
    auto* window = new frmVSTGui;
    Place(frame_, window);
    window->SetupGui(Plugin);
    return Add(window);
}

void MdiVSTWindows::SizeForEditor(VSTWindowId Window, std::int32_t EditorWidth, std::int32_t EditorHeight) {
    if (frmVSTHolder* w = Holder(Window)) w->SizeForEditor(EditorWidth, EditorHeight);  // it keeps itself whole
}

void MdiVSTWindows::SetCaption(VSTWindowId Window, const std::string& Caption) {
    if (QMdiSubWindow* w = Find(Window)) w->setWindowTitle(QString::fromStdString(Caption));
}

void MdiVSTWindows::SetIcon(VSTWindowId Window) {
    // The program's icon stands for the shared-menu form's.
    if (QMdiSubWindow* w = Find(Window)) SetProgramIcon(w);
}

void MdiVSTWindows::SetPresetsTarget(VSTWindowId Window, const std::string& Key) {
    if (frmVSTHolder* w = Holder(Window)) w->SetPresetsKey(Key);
    if (frmVSTGui* w = Generic(Window)) w->SetPresetsKey(Key);
}

void MdiVSTWindows::ShowWindow(VSTWindowId Window) {
    QMdiSubWindow* w = Find(Window);
    if (w == nullptr) return;
    // The window is shown first, because KeepPluginWindowWhole returns at once for a hidden one.
    w->show();
    w->raise();
    KeepPluginWindowWhole(w);
    if (frame_ != nullptr && !w->isMinimized()) frame_->setActiveSubWindow(w);
}

bool MdiVSTWindows::EmbedEditor(VSTWindowId Window, vst::PluginHandle Plugin) {
    frmVSTHolder* w = Holder(Window);
    return w != nullptr && w->EmbedEditor(Plugin);
}

void MdiVSTWindows::UpdateParamsValues(VSTWindowId Window) {
    if (frmVSTGui* w = Generic(Window)) w->UpdateParamsValues();
}

// The position is given in twips, the unit Move takes back: x = 20 becomes 300. WindowState is 0
// for normal, 1 for minimised and 2 for maximised, as in SetWindowState. An unknown id gives a
// default placement.
VSTWindowPlacement MdiVSTWindows::GetPlacement(VSTWindowId Window) {
    VSTWindowPlacement p;
    QMdiSubWindow* w = Find(Window);
    if (w == nullptr) return p;
    // A minimised window keeps the place it has while minimised.
    p.Left = w->x() * kTwipsPerPixel;
    p.Top = w->y() * kTwipsPerPixel;
    p.Visible = !w->isHidden();
    p.WindowState = w->isMinimized() ? 1 : (w->isMaximized() ? 2 : 0);
    if (frmVSTHolder* h = Holder(Window)) p.PresetCaption = h->PresetCaption();
    if (frmVSTGui* g = Generic(Window)) p.PresetCaption = g->PresetCaption();
    return p;
}

bool MdiVSTWindows::SetVisible(VSTWindowId Window, bool Visible) {
    QMdiSubWindow* w = Find(Window);
    if (w == nullptr) return false;
    w->setVisible(Visible);
    KeepPluginWindowWhole(w);
    return true;
}

bool MdiVSTWindows::SetWindowState(VSTWindowId Window, std::int32_t WindowState) {
    QMdiSubWindow* w = Find(Window);
    if (w == nullptr || WindowState < 0 || WindowState > 2) return false;
    // A hidden window takes its state without being shown.
    const bool hidden = w->isHidden();
    if (WindowState == 1)
        w->showMinimized();
    else if (WindowState == 2)
        w->showMaximized();
    else
        w->showNormal();
    if (hidden) w->hide();
    KeepPluginWindowWhole(w);
    return true;
}

bool MdiVSTWindows::Move(VSTWindowId Window, double Left, double Top) {
    QMdiSubWindow* w = Find(Window);
    // Infinite and NaN values are refused, since lround has no defined result for them.
    if (w == nullptr || !std::isfinite(Left) || !std::isfinite(Top)) return false;
    // Twips are rounded to the nearest pixel: 307 gives 20 and 308 gives 21. A hidden window may
    // stay outside the viewport until ShowWindow or SetVisible brings it inside.
    w->move(static_cast<int>(std::lround(Left / kTwipsPerPixel)), static_cast<int>(std::lround(Top / kTwipsPerPixel)));
    // A place kept from a larger screen or frame is taken back inside.
    KeepPluginWindowWhole(w);
    return true;
}

bool MdiVSTWindows::SetPresetCaption(VSTWindowId Window, const std::string& Caption) {
    if (frmVSTHolder* w = Holder(Window)) {
        w->SetPresetCaption(Caption);
        return true;
    }
    if (frmVSTGui* w = Generic(Window)) {
        w->SetPresetCaption(Caption);
        return true;
    }
    return false;
}

void MdiVSTWindows::CloseWindow(VSTWindowId Window) {
    if (frmVSTHolder* w = Holder(Window)) w->CloseForGood();
    if (frmVSTGui* w = Generic(Window)) w->CloseForGood();
    // The entry goes last, because Holder and Generic find the window through it. From then on the
    // id is unknown to every method.
    windows_.erase(Window);
}

void LoadedEffectWindows::ShowWindow(const std::string& Key) {
    if (LoadedVSTClass* o = FindLoadedVSTEffect(Key)) o->ShowWindow();
}

void InstallVSTPluginWindows(QMdiArea* Frame) {
    gWindows = std::make_unique<MdiVSTWindows>(Frame);
    InstallVSTWindows(gWindows.get());
    ChannelFxHooks().Windows = &gEffectWindows;
}

void RemoveVSTPluginWindows(QMdiArea* Frame) {
    // Only the frame whose windows are installed now may remove them, so an older frame leaves
    // those of a later one in place.
    if (!gWindows || InstalledVSTWindows() != gWindows.get() || gWindows->Frame() != Frame) return;
    InstallVSTWindows(nullptr);
    if (ChannelFxHooks().Windows == &gEffectWindows) ChannelFxHooks().Windows = nullptr;
    // The object is destroyed only after both places that could lead to it have been cleared.
    gWindows.reset();
}

MdiVSTWindows* InstalledMdiVSTWindows() {
    // Gives null when some other object has been installed in place of gWindows.
    return gWindows && InstalledVSTWindows() == gWindows.get() ? gWindows.get() : nullptr;
}

}  // namespace mvr
