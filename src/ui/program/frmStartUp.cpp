/*
 * Draws the start-up splash with a painted picture and version text, and shows scan messages on
 * it. The constructor records the load time and registers the window in gSplash; once the timer
 * has been started, OnTimer closes the window after its time is up. Closing deletes it and clears
 * gSplash, after which ShowVSTScanStatus does nothing.
 */
#include "ui/program/frmStartUp.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include "platform/time/Clock.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/CommandGuard.h"

namespace mvr {
namespace {

QPointer<frmStartUp> gSplash;

QPixmap SplashPicture(const QSize& size) {
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0.0, QColor(0x20, 0x2a, 0x44));
    g.setColorAt(1.0, QColor(0x5a, 0x2f, 0x6b));
    p.fillRect(pm.rect(), g);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(size.height() / 3);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xf0, 0xe8, 0xd8));
    p.drawText(QRect(16, 8, size.width() - 32, size.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Melvora"));
    return pm;
}

QLabel* MakeVersionLabel(QWidget* parent, QRgb bgr, int x, int y) {
    auto* l = new QLabel(QString::fromLatin1(kVersionText), parent);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(14.25);
    f.setBold(true);
    l->setFont(f);
    // Colours are written as &HBBGGRR.
    const QColor c(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.name()));
    l->adjustSize();
    l->move(TwipsToPixels(x), TwipsToPixels(y));
    return l;
}

}  // namespace

frmStartUp::frmStartUp(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Melvora"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    loadTimeMs_ = clock::MonotonicMs();
    resize(TwipsToPixels(7500), TwipsToPixels(1785));
    picture_ = SplashPicture(size());
    version0_ = MakeVersionLabel(this, 0xF1ECE4, 5085, 750);
    // Lies one pixel right of and two below the light label (340, 52 against 339, 50). As the
    // later sibling it is drawn on top, so the light text shows as an edge.
    version1_ = MakeVersionLabel(this, 0x404040, 5100, 780);
    labelVST_ = new QLabel(QStringLiteral("Scanning VST: "), this);
    labelVST_->setStyleSheet(QStringLiteral("color: #e0e0e0; background: transparent;"));
    labelVST_->setGeometry(TwipsToPixels(120), TwipsToPixels(1440), TwipsToPixels(2775), TwipsToPixels(195) + 2);
    labelVST_->hide();
    // Sets the pace but does not start the timer; that is left to whoever uses Timer1().
    timer1_.setInterval(10);
    ConnectCommand(&timer1_, &QTimer::timeout, this, &frmStartUp::OnTimer);
    if (const QScreen* s = screen()) move(s->geometry().center() - rect().center());
    gSplash = this;
}

frmStartUp::~frmStartUp() {
    if (gSplash == this) gSplash = nullptr;
}

frmStartUp* frmStartUp::Instance() { return gSplash.data(); }

void frmStartUp::SetOwner(QWidget* owner) {
    // setParent hides the window, so its visibility is noted first and restored afterwards.
    const bool visible = isVisible();
    setParent(owner, windowFlags());
    if (visible) show();
}

void frmStartUp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), picture_);
}

void frmStartUp::OnTimer() {
    // Counted from construction, not from the timer's start: a timer started 3 seconds after
    // loading closes the splash at its first tick.
    if (clock::MonotonicMs() - loadTimeMs_ > 2000) {
        // Deletion on close is deferred to the event loop, so the timer is stopped first to
        // prevent further ticks.
        timer1_.stop();
        close();
    }
}

void ShowVSTScanStatus(const std::string& text) {
    if (frmStartUp* s = frmStartUp::Instance()) {
        s->LabelVST()->setText(QString::fromStdString(text));
        s->LabelVST()->show();
        // It names the file about to be probed: on the screen before the probe.
        PaintNow(s);
    }
}

}  // namespace mvr
