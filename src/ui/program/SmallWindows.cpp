/*
 * Three windows that work independently: a mouse-button display, a welcome dialog and a form for
 * test data. The mouse display polls: an application-wide event filter keeps the state of the H
 * key, and a timer hands it with the mouse buttons to logic_, whose answer decides which frames
 * show and whether a click is sent. The welcome dialog redraws its picture in code on a resize.
 * The test form asks for a count, then sends notes to the model or pushes undo steps, and a
 * ModelError ends that run with a line in the console log.
 */
#include "ui/program/SmallWindows.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

#include <optional>
#include <string>

#include "base/TextRoutines.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoPush.h"
#include "model/ViewInterfaces.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

// --- Mouse -------------------------------------------------------------------------------

frmMouseStatus::frmMouseStatus(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmMouseStatus"));
    setWindowTitle(QStringLiteral("Mouse"));
    setFixedSize(TwipsToPixels(1005), TwipsToPixels(1500));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x30, 0x30, 0x38));
    setPalette(p);
    const char* names[2] = {"L", "R"};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(QString::fromLatin1(names[i]), this);
        label->setObjectName(QStringLiteral("Label%1").arg(names[i]));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; }"));
        // The labels start at x = 6 and x = 36, each 24 wide; the frames reach 2 pixels further on
        // every side, which still leaves a gap between them.
        label->setGeometry(6 + i * 30, 30, 24, 24);
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("Frame%1").arg(names[i]));
        frame->setStyleSheet(QStringLiteral("QFrame { border: 2px solid red; }"));
        frame->setGeometry(label->geometry().adjusted(-2, -2, 2, 2));
        frame->hide();
        frames_[i] = frame;
    }
    timer_.setInterval(10);
    ConnectCommand(&timer_, &QTimer::timeout, this, [this] {
        const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        Tick(hDown_, (buttons & Qt::LeftButton) != 0, (buttons & Qt::RightButton) != 0);
    });
    // The H key as any of the program's windows sees it.
    qApp->installEventFilter(this);
    // Tick uses both entries of frames_, so they are filled before the timer starts.
    timer_.start();
    SetTopMost(this);
}

// Events must stop coming here before hDown_, which the filter writes, is destroyed.
frmMouseStatus::~frmMouseStatus() { qApp->removeEventFilter(this); }

// Only watches: returning false lets the H key go on to the window it was meant for.
bool frmMouseStatus::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key repeat is skipped, since its releases would make a held H look let go.
        if (key->key() == Qt::Key_H && !key->isAutoRepeat()) hDown_ = event->type() == QEvent::KeyPress;
    }
    return false;
}

// logic_ carries the state from one tick to the next. A click is delivered synchronously, so its
// target's handlers have run before the frames are updated.
void frmMouseStatus::Tick(bool hDown, bool leftDown, bool rightDown) {
    const MouseStatusLogic::Tick t = logic_.Step(hDown, leftDown, rightDown);
    if (t.Click) ClickDaMouse();
    frames_[0]->setVisible(logic_.LeftShown);
    frames_[1]->setVisible(logic_.RightShown);
}

void frmMouseStatus::ClickDaMouse() {
    const QPoint global = QCursor::pos();
    QWidget* target = QApplication::widgetAt(global);
    // The pointer is over no widget of this program, so there is nothing to click.
    if (target == nullptr) return;
    const QPointF local = target->mapFromGlobal(QPointF(global));
    QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // The buttons argument is the state after the event: left for the press, none for the release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void frmMouseStatus::mouseDoubleClickEvent(QMouseEvent*) { SetTopMost(this); }

// --- Welcome -----------------------------------------------------------------------------

QPixmap WelcomePicture(const QSize& size) {
    // An empty size would give a null pixmap, which QPainter cannot paint on.
    QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
    QPainter p(&pixmap);
    QLinearGradient sky(0, 0, 0, pixmap.height());
    sky.setColorAt(0, QColor(0x1b, 0x2a, 0x49));
    sky.setColorAt(1, QColor(0x46, 0x6b, 0x8c));
    p.fillRect(pixmap.rect(), sky);
    // A keyboard of white and black keys along the bottom.
    const int keyW = std::max(8, pixmap.width() / 28);
    const int top = pixmap.height() * 2 / 3;
    for (int x = 0, k = 0; x < pixmap.width(); x += keyW, ++k) {
        // One pixel less than the key's width leaves the background showing as the line between
        // two white keys.
        p.fillRect(x, top, keyW - 1, pixmap.height() - top, QColor(0xf4, 0xf1, 0xea));
        // The pattern repeats every seven white keys, counted from C: none follows E (k = 2) or B
        // (k = 6), so k = 9 and 13 are skipped too.
        if (k % 7 != 2 && k % 7 != 6) p.fillRect(x + keyW * 2 / 3, top, keyW * 2 / 3, (pixmap.height() - top) * 3 / 5, Qt::black);
    }
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(20);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, pixmap.width(), top / 2 + 20), Qt::AlignCenter, QStringLiteral("Welcome to Melvora"));
    f.setPointSize(10);
    f.setBold(false);
    p.setFont(f);
    // The text's area ends where the keys begin: with a height of 270, top is 180 and the area
    // runs from 100 to 180.
    p.drawText(QRect(20, top / 2 + 10, pixmap.width() - 40, top / 2 - 10), Qt::AlignHCenter | Qt::TextWordWrap,
               QString::fromLatin1(kWelcomeText));
    return pixmap;
}

frmVideoFirstTime::frmVideoFirstTime(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmVideoFirstTime"));
    setWindowTitle(QStringLiteral("Welcome"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog deletes itself when closed, so it must be created with new and not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    Image1_ = new QLabel(this);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setScaledContents(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Command1"));
    // The local button named close hides the method of that name, hence the explicit this.
    ConnectCommand(close, &QPushButton::clicked, this, [this] { this->close(); });
    setFixedSize(TwipsToPixels(7620), TwipsToPixels(4005));
    // Needs the fixed size set above, as the button is placed from the dialog's right and bottom
    // edges.
    close->move(width() - close->sizeHint().width() - 10, height() - close->sizeHint().height() - 10);
    close->resize(close->sizeHint());
    // The picture fills the whole dialog, so it has to stay beneath the button.
    Image1_->lower();
}

void frmVideoFirstTime::resizeEvent(QResizeEvent* event) {
    Image1_->setGeometry(rect());
    // Drawn at the new size, so that the label's scaling does not have to stretch it.
    Image1_->setPixmap(WelcomePicture(event->size()));
    QDialog::resizeEvent(event);
}

// --- Test Form ---------------------------------------------------------------------------

frmTestMisc::frmTestMisc(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmTestMisc"));
    setWindowTitle(QStringLiteral("Test Form"));
    setFixedSize(TwipsToPixels(5205), TwipsToPixels(3720));
    auto* add = new QPushButton(QStringLiteral("Add notes to current channel"), this);
    add->setObjectName(QStringLiteral("Command1"));
    auto* undo = new QPushButton(QStringLiteral("Do Undo"), this);
    undo->setObjectName(QStringLiteral("Command2"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(add);
    layout->addWidget(undo);
    layout->addStretch();
    ConnectCommand(add, &QPushButton::clicked, this, [this] { AddNotes(); });
    ConnectCommand(undo, &QPushButton::clicked, this, [this] { DoUndo(); });
}

namespace {

// The count an input box gave: nothing when it was cancelled or is not a whole
// number from 0 up.
std::optional<std::int32_t> CountFrom(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    try {
        std::size_t used = 0;
        const long n = std::stol(*text, &used);
        // used is where the parse stopped: "12x" gives 2 of 3 characters and is refused. Counts
        // above 1000000 are refused as well.
        if (used != text->size() || n < 0 || n > 1000000) return std::nullopt;
        return static_cast<std::int32_t>(n);
    } catch (const std::exception&) {
        // std::stol throws for a text without a number, such as an empty one, and for a number too
        // large for long.
        return std::nullopt;
    }
}

}  // namespace

void frmTestMisc::AddNotes() {
    const auto n = CountFrom(ui::InputBox("Total notes:", "Add notes", "1000"));
    const std::int32_t channel = CurrentPropertiesChannelID();
    // The channel is looked up after the box closes; without one the count is dropped silently.
    if (!n || channel == Const_NoValue) return;
    // A negative play position counts as the start, 0.
    const float from = PlayPos < 0 ? 0.0f : static_cast<float>(PlayPos);
    for (std::int32_t c = 1; c <= *n; ++c) {
        NoteData note;
        // Cycles through three pitches: c = 1, 2, 3 give 62, 64, 60.
        note.Note = static_cast<std::uint8_t>(60 + 2 * (c % 3));
        note.Velocity = 120;
        note.Length = 0.5;
        try {
            // The first note lies 0.5 after the start position, and each next one begins where the
            // one before ends, as the step equals the length.
            SendMsg(Msg_AddEvent, channel, EventType_Note, static_cast<double>(from) + c * 0.5, &note);
            // Sent after every single note, not once for the whole run.
            SendMsg(Msg_AddEventsDone);
        } catch (const ModelError& e) {
            // Notes added before the failure stay; only the rest of the run is given up.
            ConsoleLog(std::string("Adding test notes failed: ") + e.what());
            return;
        }
    }
}

// Undoes nothing, despite its name: it pushes ChannelEvents undo steps, each with its index as
// text, and stops early once UndoPush returns false.
void frmTestMisc::DoUndo() {
    const auto n = CountFrom(ui::InputBox("Total undo:", "Add undo", "300"));
    if (!n) return;
    try {
        for (std::int32_t i = 0; i <= *n; ++i)
            if (!UndoPush(UndoPushKind::ChannelEvents, std::to_string(i), 0)) break;
    } catch (const ModelError& e) {
        ConsoleLog(std::string("Adding test undo steps failed: ") + e.what());
    }
}

}  // namespace mvr
