/*
 * Drives script playback: the buttons, three timers and a PlayerClass object work over one shared
 * ViewerState. Opening a script fills state_.Script, builds a new player from it and presses Play;
 * PassTimer then calls the player's Pass until the run has ended. The player answers through the
 * PlayerView overrides, which change the caption, the Next button, the pause notice and the Play
 * icon. player_ is null until button_UpdateVideo_Click has run and state_.VideoPos may be null
 * too, so the handlers test the pointer they need.
 */
#include "tools/lumetra/windows/frmEdit_Lumetra.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

#include "base/Utilities.h"
#include "platform/ui/Ui.h"
#include "tools/lumetra/EditorFiles.h"
#include "tools/lumetra/PlatformMovie.h"
#include "tools/lumetra/windows/ClockedTimer.h"

namespace mvr::lumetra {
namespace {

constexpr int kStartWidth = 891;
constexpr int kStartHeight = 621;

enum class Glyph { Open, Bookmarks, Play, Pause, Rewind, Back, Forward };

// The buttons' pictures, drawn.
QIcon DrawIcon(Glyph glyph) {
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents, so it is cleared first and only the shapes drawn below
    // show.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    // x is the left edge and w the width; the height is fixed, from 2 to 14 with the tip at 8.
    // Play's triangle(4, 9, true) has its base at 4 and its tip at 13.
    auto triangle = [&p](qreal x, qreal w, bool right) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, 2);
            path.lineTo(x + w, 8);
            path.lineTo(x, 14);
        } else {
            path.moveTo(x + w, 2);
            path.lineTo(x, 8);
            path.lineTo(x + w, 14);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (glyph) {
        case Glyph::Open:
            p.setBrush(QColor(230, 190, 80));
            // The body starts at row 4 and the tab covers rows 2 to 4, so they overlap by one row
            // and no gap shows between them.
            p.drawRect(1, 4, 14, 10);
            p.drawRect(1, 2, 6, 3);
            break;
        case Glyph::Bookmarks:
            p.drawRect(4, 1, 8, 14);
            break;
        case Glyph::Play: triangle(4, 9, true); break;
        case Glyph::Pause:
            p.drawRect(3, 2, 4, 12);
            p.drawRect(9, 2, 4, 12);
            break;
        case Glyph::Rewind:
            // The bar ends at x = 4, exactly where the tip of the left-pointing triangle begins.
            p.drawRect(2, 2, 2, 12);
            triangle(4, 10, false);
            break;
        case Glyph::Back:
            triangle(1, 7, false);
            triangle(8, 7, false);
            break;
        case Glyph::Forward:
            triangle(1, 7, true);
            triangle(8, 7, true);
            break;
    }
    return QIcon(pm);
}

QFont Font(const char* family, qreal points, bool bold) {
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QWidget* Panel(QWidget* parent, const char* name, QColor colour) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    // A plain child widget does not paint its palette's Window colour by itself; without this flag
    // the panel would show its parent's background.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    return w;
}

QToolButton* PictureButton(QWidget* parent, const char* name, Glyph glyph, QRect place, const char* tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(DrawIcon(glyph));
    b->setGeometry(place);
    if (tip != nullptr) b->setToolTip(QString::fromLatin1(tip));
    return b;
}

}  // namespace

frmEdit_Lumetra::frmEdit_Lumetra(ViewerState& state, ActiveMovieControl& media, QWidget* parent)
    : QWidget(parent), state_(state), media_(media) {
    setObjectName(QStringLiteral("frmEdit_Lumetra"));
    setWindowTitle(QString::fromLatin1(kLumetraTitle));
    BuildControls();
    // Only Timer3 runs from the start. StartHighlightFlash starts TextBackTimer, Play and Next
    // start PassTimer, and both of these stop themselves in their handlers. The timers come after
    // BuildControls because the handlers use the controls without testing them.
    Timer3 = new ClockedTimer(10, [this] { Timer3_Timer(); }, this);
    TextBackTimer = new ClockedTimer(300, [this] { TextBackTimer_Timer(); }, this);
    PassTimer = new ClockedTimer(10, [this] { PassTimer_Timer(); }, this);
    Timer3->Start();
    resize(kStartWidth, kStartHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The area's own origin is added because a primary screen need not start at 0,0. On a 1920
        // x 1080 screen at the origin the window goes to (1029 / 2, 459 / 2) = (514, 229).
        move(area.x() + (area.width() - kStartWidth) / 2, area.y() + (area.height() - kStartHeight) / 2);
    }
}

frmEdit_Lumetra::~frmEdit_Lumetra() = default;

// The places given here hold until resizeEvent moves the lower controls; it keeps their x, their
// fixed widths and the caption's height, so those numbers still count afterwards. New children lie
// above earlier siblings, which puts the pause notice over the video pane. Signals are connected
// last, so that setting up the volume bar does not call media_.
void frmEdit_Lumetra::BuildControls() {
    button_Open = PictureButton(this, "button_Open", Glyph::Open, {0, 0, 29, 25}, "Open");
    button_Bookmarks = PictureButton(this, "button_Bookmarks", Glyph::Bookmarks, {32, 0, 29, 25}, "Bookmarks");
    button_Bookmarks->hide();
    button_Play = PictureButton(this, "button_Play", Glyph::Play, {84, 0, 25, 25}, "Play");
    button_Rewind = PictureButton(this, "button_Rewind", Glyph::Rewind, {120, 0, 25, 25}, nullptr);
    button_Back = PictureButton(this, "button_Back", Glyph::Back, {148, 0, 25, 25}, nullptr);
    button_Forward = PictureButton(this, "button_Forward", Glyph::Forward, {176, 0, 25, 25}, nullptr);

    Picture_LCD = Panel(this, "Picture_LCD", QColor(224, 224, 224));
    Picture_LCD->setGeometry(210, 0, 153, 25);
    Label_LCD = new QLabel(QStringLiteral("00:00"), Picture_LCD);
    Label_LCD->setObjectName(QStringLiteral("Label_LCD"));
    Label_LCD->setGeometry(4, 4, 145, 17);
    Label_LCD->setAlignment(Qt::AlignCenter);
    Label_LCD->setFont(Font("Arial", 11.25, true));

    Label1_0 = new QLabel(QStringLiteral("Volume:"), this);
    Label1_0->setObjectName(QStringLiteral("Label1_0"));
    Label1_0->setFont(Font("Palatino Linotype", 9.75, true));
    Label1_0->move(376, 4);
    Label1_0->adjustSize();

    HScroll_Volume = new QScrollBar(Qt::Horizontal, this);
    HScroll_Volume->setObjectName(QStringLiteral("HScroll_Volume"));
    HScroll_Volume->setGeometry(432, 4, 65, 18);
    // The bar's value goes unchanged to SetMediaVolume, so this is the range that call receives,
    // with 0, the start value, at the right end.
    HScroll_Volume->setRange(-10000, 0);
    HScroll_Volume->setSingleStep(100);
    HScroll_Volume->setPageStep(1000);
    HScroll_Volume->setValue(0);

    button_UpdateVideo = new QPushButton(QStringLiteral("Update video"), this);
    button_UpdateVideo->setObjectName(QStringLiteral("button_UpdateVideo"));
    button_UpdateVideo->setGeometry(508, 0, 77, 25);
    button_UpdateVideo->hide();

    Picture_VideoOwner = new VideoHolderWidget(this);
    Picture_VideoOwner->setObjectName(QStringLiteral("Picture_VideoOwner"));
    Picture_VideoOwner->setAutoFillBackground(true);
    QPalette black = Picture_VideoOwner->palette();
    black.setColor(QPalette::Window, Qt::black);
    Picture_VideoOwner->setPalette(black);
    Picture_VideoOwner->setGeometry(0, 28, 413, 345);

    Picture_AutoPaused = Panel(this, "Picture_AutoPaused", QColor(192, 192, 192));
    Picture_AutoPaused->setGeometry(132, 160, 157, 41);
    for (auto [name, text, x, y] : {std::tuple{"Label1_2", "Auto Paused", 40, 4},
                                    std::tuple{"Label1_1", "Click next to resume", 12, 20}}) {
        auto* l = new QLabel(QString::fromLatin1(text), Picture_AutoPaused);
        l->setObjectName(QString::fromLatin1(name));
        QFont font = Font("Trebuchet MS", 9.75, true);
        l->setFont(font);
        l->move(x, y);
        l->adjustSize();
        // The font that stands in for Trebuchet may be wider: the notice keeps
        // its size, so its text gets smaller until it fits.
        while (x + l->width() > Picture_AutoPaused->width() && font.pointSizeF() > 6) {
            // The second label starts at 12 in a panel 157 wide, so it shrinks while it is wider
            // than 145. From 9.75 points the loop takes at most 15 steps down to 6, where it stops
            // even if the text is still too wide.
            font.setPointSizeF(font.pointSizeF() - 0.25);
            l->setFont(font);
            l->adjustSize();
        }
    }
    Picture_AutoPaused->hide();

    Text2 = new QPlainTextEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(0, 376, 377, 65);
    Text2->setReadOnly(true);
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->setFont(Font("Arial Black", 11.25, false));
    Text2->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));

    button_Next = new QPushButton(QStringLiteral("Next"), this);
    button_Next->setObjectName(QStringLiteral("button_Next"));
    button_Next->setGeometry(380, 380, 49, 61);
    button_Next->setFont(Font("Palatino Linotype", 11.25, true));
    button_Next->hide();

    // Two strips 5 pixels thick mark the left and the top edge of the caption box. They are
    // siblings of Text2, not its children, so resizeEvent has to move them along with it.
    Picture3_0 = Panel(this, "Picture3_0", QColor(255, 255, 0));
    Picture3_1 = Panel(this, "Picture3_1", QColor(255, 255, 0));
    Picture3_0->setGeometry(Text2->x(), Text2->y(), 5, Text2->height());
    Picture3_1->setGeometry(Text2->x(), Text2->y(), Text2->width(), 5);
    Picture3_0->hide();
    Picture3_1->hide();

    connect(button_Open, &QToolButton::clicked, this, [this] { button_Open_Click(); });
    connect(button_Play, &QToolButton::clicked, this, [this] { button_Play_Click(); });
    connect(button_Rewind, &QToolButton::clicked, this, [this] {
        if (player_) player_->JumpToPos(0);
    });
    connect(button_Back, &QToolButton::clicked, this, [this] { JumpBy(-5); });
    connect(button_Forward, &QToolButton::clicked, this, [this] { JumpBy(5); });
    connect(button_UpdateVideo, &QPushButton::clicked, this, [this] { button_UpdateVideo_Click(); });
    connect(button_Next, &QPushButton::clicked, this, [this] { button_Next_Click(); });
    connect(HScroll_Volume, &QScrollBar::valueChanged, this, [this](int v) { media_.SetMediaVolume(v); });
}

QString frmEdit_Lumetra::CaptionFor(const std::string& scriptPath) {
    return QStringLiteral("Lumetra [") + QString::fromStdString(Get_PathNoExtension(scriptPath)) + QStringLiteral("]");
}

// The picture shows what a click will do, so it is Pause while the script plays. The showsPause
// property keeps the same state in a form that can be read back, which a drawn icon does not
// offer.
void frmEdit_Lumetra::ShowPlayIcon(bool playIcon) {
    button_Play->setIcon(DrawIcon(playIcon ? Glyph::Play : Glyph::Pause));
    button_Play->setProperty("showsPause", !playIcon);
}

// Without a timeline both functions give 0. The test in button_Next_Click then reads 0 < -0.5 and
// fails, so nothing is started.
double frmEdit_Lumetra::TimelinePos() const { return state_.VideoPos ? state_.VideoPos->GetCurTimePos() : 0; }
double frmEdit_Lumetra::TimelineLength() const { return state_.VideoPos ? state_.VideoPos->GetVideoLength() : 0; }

void frmEdit_Lumetra::button_Play_Click() {
    if (!player_ || !state_.VideoPos) return;
    // The last half second counts as the end: with a length of 60, a click at 59.6 goes back to 0,
    // while one at 59.4 carries on from there.
    if (TimelinePos() > TimelineLength() - 0.5) player_->JumpToPos(0);
    if (state_.VideoPos->IsPaused()) {
        ShowPlayIcon(false);
        Picture_AutoPaused->hide();
        // The callback is optional, and calling an empty std::function throws
        // std::bad_function_call.
        if (SwitchEditorTimers) SwitchEditorTimers(true);
        player_->Play();
        // Started after Play, because a tick that finds the player not running switches this timer
        // off again.
        PassTimer->Start();
    } else {
        // PassTimer is left on here: the player needs one more pass to end its run, and
        // PassTimer_Timer then stops the timer.
        ShowPlayIcon(true);
        // The next pass ends the run.
        player_->StopPlayback = true;
        if (SwitchEditorTimers) SwitchEditorTimers(false);
    }
}

void frmEdit_Lumetra::button_UpdateVideo_Click() {
    // The replaced player's run ends here, so that only one drives the timeline.
    if (player_) player_->Stop();
    // The new player is constructed while the old one still exists, since the assignment destroys
    // the old one only afterwards. That is why Stop has to come before this line.
    player_ = std::make_unique<PlayerClass>(state_, *this);
    player_->LoadData();
    player_->JumpToPos(0);
}

void frmEdit_Lumetra::JumpBy(double seconds) {
    // No limit is applied here: Back at 3 seconds passes -2 to JumpToPos, and Forward near the end
    // passes a time beyond the length.
    if (player_) player_->JumpToPos(TimelinePos() + seconds);
}

void frmEdit_Lumetra::button_Next_Click() {
    // TextPageIndex is the next page to show and counts down. With the index at 1, the first click
    // shows page 1, the second shows page 0 and leaves -1, and the third falls through to resume
    // playback.
    if (state_.TextPageIndex >= 0 && state_.TextPageIndex < static_cast<std::int32_t>(state_.TextPages.size())) {
        StartHighlightFlash();
        SetCaptionText(state_.TextPages[static_cast<std::size_t>(state_.TextPageIndex)]);
        --state_.TextPageIndex;
        return;
    }
    button_Next->hide();
    Picture_AutoPaused->hide();
    if (SwitchEditorTimers) SwitchEditorTimers(true);
    // In the last half second there is nothing left to resume, so the icon and the player stay as
    // they are.
    if (player_ && TimelinePos() < TimelineLength() - 0.5) {
        ShowPlayIcon(false);
        player_->Play();
        PassTimer->Start();
    }
}

std::string frmEdit_Lumetra::OpenFileDialog(const std::string& typeName, const std::string& extension) {
    // The qualifier is needed: inside the class the plain name finds this two-argument member,
    // which hides the free function.
    return lumetra::OpenFileDialog(typeName, extension, std::string());
}

void frmEdit_Lumetra::button_Open_Click() {
    // When the editor takes the request it returns true, and this window must not ask for a file a
    // second time.
    if (OpenInEditor && OpenInEditor()) return;
    const std::string path = OpenFileDialog("Video Demonstration file", "videodemo");
    if (path.empty()) return;
    // Stopped only after a file was chosen, so cancelling the dialog leaves playback alone, but
    // before loading, which replaces the script the player works on. If loading fails, the player
    // stays stopped and the old title remains.
    if (player_) player_->Stop();
    if (!LoadVideoDemo(path, state_.Script, loader_)) return;
    setWindowTitle(CaptionFor(path));
    // The rebuild must come before Play, which does nothing without a player and would otherwise
    // drive the one made for the previous script.
    button_UpdateVideo_Click();
    button_Play_Click();
}

// Polls the timeline instead of being told of changes, so a jump from any source shows up at the
// next tick.
void frmEdit_Lumetra::Timer3_Timer() {
    if (!state_.VideoPos) {
        Label_LCD->setText(QStringLiteral("--"));
        return;
    }
    Label_LCD->setText(QString::fromStdString(FormatTimeText(TimelinePos(), false) + "/" +
                                              FormatTimeText(TimelineLength(), false)));
}

void frmEdit_Lumetra::TextBackTimer_Timer() {
    Picture3_0->hide();
    Picture3_1->hide();
    TextBackTimer->Stop();
}

void frmEdit_Lumetra::PassTimer_Timer() {
    // Catches a run that was ended outside a pass, as button_Open_Click does with Stop; a run that
    // ends within a pass is reported by the result below.
    if (!player_ || !player_->IsRunning()) {
        PassTimer->Stop();
        return;
    }
    if (player_->Pass() == PlayerClass::PassResult::Ended) PassTimer->Stop();
}

void frmEdit_Lumetra::SetCaptionText(const std::string& text) {
    // The text is read as UTF-8. Each CR LF pair becomes one line feed; a lone CR is left as it
    // is.
    Text2->setPlainText(QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void frmEdit_Lumetra::SetNextButtonVisible(bool visible) { button_Next->setVisible(visible); }
void frmEdit_Lumetra::SetPauseNoticeVisible(bool visible) { Picture_AutoPaused->setVisible(visible); }

void frmEdit_Lumetra::StartHighlightFlash() {
    Picture3_0->show();
    Picture3_1->show();
    // Raised because the strips share their parent with Text2 and have to lie above it to be seen.
    Picture3_0->raise();
    Picture3_1->raise();
    TextBackTimer->Start();
}

// Only the icon changes here; the pass timer is stopped by PassTimer_Timer.
void frmEdit_Lumetra::PlaybackEnded() { ShowPlayIcon(true); }

void frmEdit_Lumetra::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // A smaller window keeps its last layout. The caption's 65 and the top row's 28 pixels would
    // leave the video pane no height at 93 and a negative one below that.
    if (h <= 300 || w <= 100) return;
    // The caption box goes to the bottom first, because the lines below take their places from it.
    // At 891 x 621 it lands at y = 556, the pane becomes 891 x 528, the caption 891 - 53 = 838
    // wide, and Next starts at 842, 4 pixels further on.
    Text2->move(Text2->x(), h - Text2->height());
    Picture_VideoOwner->resize(w, Text2->y() - Picture_VideoOwner->y());
    Text2->resize(Picture_VideoOwner->width() - (button_Next->width() + 4), Text2->height());
    button_Next->setGeometry(w - button_Next->width(), Text2->y(), button_Next->width(), Text2->height());
    Picture3_0->setGeometry(Picture3_0->x(), Text2->y(), Picture3_0->width(), Text2->height());
    Picture3_1->setGeometry(Picture3_1->x(), Text2->y(), Text2->width(), Picture3_1->height());
    Picture_AutoPaused->move(Picture_VideoOwner->width() / 2 - Picture_AutoPaused->width() / 2,
                             Picture_VideoOwner->height() / 2 - Picture_AutoPaused->height() / 2);
    // Comes last, so that the video is fitted to the pane's new size.
    media_.FitVideoWindow(Picture_VideoOwner);
}

void frmEdit_Lumetra::closeEvent(QCloseEvent* event) {
    event->accept();
    if (onUserClose) onUserClose();
}

}  // namespace mvr::lumetra
