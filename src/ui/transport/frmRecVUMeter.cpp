/*
 * Shows the input level of a recording as coloured bars in a small tool window. A level arriving
 * through UpdateView is turned into bars by logic_, drawn on the off-screen surface_, and reaches
 * the screen when the picture widget repaints from that surface. Closing the window stops the
 * transport, while HideView only hides it and stops nothing. The constructor registers the window
 * in RunViews() and the destructor takes it out again.
 */
#include "ui/transport/frmRecVUMeter.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <functional>

#include "model/ModelGlobals.h"
#include "transport/TransportCommands.h"
#include "ui/program/CommandGuard.h"

namespace mvr {
namespace {

constexpr int kPictureWidth = 301;  // 100 bars, the last one on the last column
constexpr int kPictureHeight = 22;

// The bar picture: shows the surface's last copy.
class LevelPicture final : public QWidget {
public:
    LevelPicture(controls::VirtualDC& surface, std::function<void()> resized, QWidget* parent)
        : QWidget(parent), surface_(surface), resized_(std::move(resized)) {
        setObjectName(QStringLiteral("Picture1"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        {
            // Qt allows one active painter per widget, so this one ends with its block before the
            // surface copies itself here. The fill covers the whole widget, because
            // WA_OpaquePaintEvent tells Qt not to clear it first.
            QPainter p(this);
            p.fillRect(rect(), QColor(0x40, 0x40, 0x40));
        }
        surface_.CopyLastArea(this);
    }
    void resizeEvent(QResizeEvent*) override {
        if (resized_) resized_();
    }

private:
    controls::VirtualDC& surface_;
    std::function<void()> resized_;
};

}  // namespace

frmRecVUMeter::frmRecVUMeter(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmRecVUMeter"));
    setWindowTitle(QStringLiteral("Recording [Channel 1]"));
    setFixedSize(kPictureWidth + 16, kPictureHeight + 48);
    picture_ = new LevelPicture(surface_, [this] { PictureResized(); }, this);
    picture_->setGeometry(8, 8, kPictureWidth, kPictureHeight);
    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->hide();
    command1_ = new QPushButton(QStringLiteral("Stop"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    // The window is 317 wide, so the button starts at 158 - 40 = 118.
    command1_->setGeometry(width() / 2 - 40, kPictureHeight + 16, 80, 24);
    ConnectCommand(command1_, &QPushButton::clicked, this, [this] { close(); });
    // Qt holds back the resize event of a widget that is not shown yet, so this call makes the
    // first surface.
    PictureResized();
    RunViews().RecordingLevel = this;
}

frmRecVUMeter::~frmRecVUMeter() {
    // A window that has registered itself since then keeps its place.
    if (RunViews().RecordingLevel == this) RunViews().RecordingLevel = nullptr;
}

void frmRecVUMeter::PictureResized() {
    logic_.Resize(picture_->width(), picture_->height());
    surface_.Create(picture_, picture_->width(), picture_->height());
    surface_.SetBackColor(LevelMeterLogic::kBackColour);
    surface_.Cls();
}

void frmRecVUMeter::ShowFor(const std::string& Caption) {
    setWindowTitle(QString::fromStdString(Caption));
    if (QWidget* owner = parentWidget()) {
        const QRect o = owner->frameGeometry();
        move(o.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

void frmRecVUMeter::HideView() { hide(); }

void frmRecVUMeter::UpdateView(std::int32_t Curvalue, std::int32_t ShowValue) {
    // Const_NoValue leaves the label's text as it was; the bars are drawn either way.
    if (ShowValue != Const_NoValue) label1_->setText(QString::number(ShowValue));
    if (!surface_.IsCreated()) return;
    // Bars of the previous level would stay on the surface without this.
    surface_.Cls();
    for (const LevelBar& b : logic_.Bars(Curvalue))
        surface_.DrawRect(b.X1, b.Y1, b.X2, b.Y2, static_cast<std::uint32_t>(b.Colour));
    // The picture copies the surface when it paints.
    surface_.CopyEntireAreaToHDC(nullptr);
    picture_->update();
}

void frmRecVUMeter::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmRecVUMeter::closeEvent(QCloseEvent* event) {
    // However the window goes, the recording stops first.
    Transport_Stop();
    event->accept();
}

}  // namespace mvr
