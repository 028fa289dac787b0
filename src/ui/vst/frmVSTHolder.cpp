#include "ui/vst/frmVSTHolder.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>

#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"
#include "ui/transport/SongWindowSupport.h"
#include "ui/vst/VSTPluginWindows.h"
#include "ui/vst/vstPresetsCtrl.h"

namespace mvr {
namespace {

// The design, in twips.
constexpr int kDesignWidth = 5700;
constexpr int kDesignHeight = 3765;
constexpr int kBarWidth = 6855;
constexpr int kBarHeight = 375;
constexpr int kPictureTop = 360, kPictureWidth = 3795, kPictureHeight = 1875;

}  // namespace

frmVSTHolder::frmVSTHolder(QWidget* parent) : QMdiSubWindow(parent) {
    setObjectName(QStringLiteral("frmVSTHolder"));
    // A fixed border (the program sizes the window, the user does not), no maximise button.
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("frmVSTHolderContent"));
    setWidget(content_);
    content_->installEventFilter(this);

    presets_ = new vstPresetsCtrl(content_);
    presets_->setObjectName(QStringLiteral("vstPresetsCtrl1"));
    presets_->setGeometry(0, 0, TwipsToPixels(kBarWidth), TwipsToPixels(kBarHeight));

    picture1_ = new QWidget(content_);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setGeometry(0, TwipsToPixels(kPictureTop), TwipsToPixels(kPictureWidth), TwipsToPixels(kPictureHeight));
    picture1_->setAutoFillBackground(true);
    picture1_->setBackgroundRole(QPalette::Window);
    // Its own native window where the window system has them: the editor's
    // window becomes its child.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        picture1_->setAttribute(Qt::WA_NativeWindow);
        picture1_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    }

    resize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight));
}

frmVSTHolder::~frmVSTHolder() { CloseEditor(); }

int frmVSTHolder::PresetsBarHeight() const { return presets_->height(); }

void frmVSTHolder::SizeForEditor(std::int32_t Width, std::int32_t Height) {
    ResizeInside(this, content_, QSize(Width, Height + PresetsBarHeight()));
    FitPicture();
    KeepPluginWindowWhole(this);
}

bool frmVSTHolder::EmbedEditor(vst::PluginHandle VSTHandle) {
    CloseEditor();
    // Only X11 windows take a plug-in's editor.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    const auto window = static_cast<std::uintptr_t>(picture1_->winId());
    // An editor may ask for its size while it opens.
    vst::SetEditorSizeHook(VSTHandle, [this](int width, int height) {
        if (width > 0 && height > 0)
            RunGuarded(QStringLiteral("the plug-in editor's size"), [&] { SizeForEditor(width, height); });
    });
    if (!vst::EmbedEditor(VSTHandle, window)) {
        vst::SetEditorSizeHook(VSTHandle, nullptr);
        return false;
    }
    editor_ = VSTHandle;
    return true;
}

void frmVSTHolder::CloseEditor() {
    if (editor_ == 0) return;
    vst::SetEditorSizeHook(editor_, nullptr);
    vst::EmbedEditor(editor_, 0);
    editor_ = 0;
}

void frmVSTHolder::FitPicture() {
    // A minimised window leaves its editor area as it was.
    if (isMinimized()) return;
    picture1_->resize(content_->width(), std::max(0, content_->height() - PresetsBarHeight()));
}

bool frmVSTHolder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize) FitPicture();
    return QMdiSubWindow::eventFilter(watched, event);
}

void frmVSTHolder::SetPresetsKey(const std::string& Key) { presets_->SetVstKey(Key); }

std::string frmVSTHolder::PresetCaption() const { return presets_->PresetCaption(); }

void frmVSTHolder::SetPresetCaption(const std::string& Caption) { presets_->SetPresetCaption(Caption); }

void frmVSTHolder::CloseForGood() {
    CloseEditor();
    closingForGood_ = true;
    close();
}

void frmVSTHolder::closeEvent(QCloseEvent* event) {
    if (closingForGood_ || ProgramClosing()) {
        CloseEditor();
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The user's close only hides the window; the plug-in and its editor stay.
    event->ignore();
    hide();
}

}  // namespace mvr
