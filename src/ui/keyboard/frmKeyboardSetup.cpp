/*
 * Shows a PC keyboard whose labels tell what each key plays, lets the user change a key, and edits
 * the style settings of a channel beside it. A click on a label passes through eventFilter and
 * stores the key in SelectedKeyN; menus and editors answer later through callbacks that write to
 * that key and then call UpdateLayout. UpdateChannelStyle sets mode, which selects the visible
 * panel and steers saving, generating and preview. The second half of the work is placement:
 * KeyboardHolder scrolls the window inside its MDI frame, and FitFrame sizes that frame from its
 * right and bottom edges.
 */
#include "ui/keyboard/frmKeyboardSetup.h"

#include <QCheckBox>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QCoreApplication>
#include <QLayout>

#include "input/KeyMap.h"
#include "input/KeyboardSetupLogic.h"
#include "ui/input/SharedPopupMenus.h"
#include "ui/support/frmContainer.h"
#include "ui/input/frmPianoLayout.h"
#include "ui/input/frmQChordConfig.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "program/ChannelTemplateWriter.h"
#include "ui/program/WindowRoutines.h"
#include "transport/RunServices.h"
#include "transport/TransportCommands.h"
#include "ui/controls/wbButton.h"
#include "ui/program/CommandGuard.h"
#include "ui/support/SubWindowTitle.h"
#include "ui/channels/frmChannelProperties.h"

namespace mvr {

namespace {

constexpr int kMargin = 4;
constexpr int kPresetRowHeight = 26;
constexpr int kPictureTop = kMargin + kPresetRowHeight;
constexpr int kWidthWithoutPanel = 484;  // 7260 twips
constexpr int kWidthWithPanel = 589;     // 8835 twips
// What remains of the wide window after the left margin, the picture, a gap of 7 and 3 pixels at
// the right: 575 minus the picture's width.
constexpr int kPanelWidth = kWidthWithPanel - (kMargin + kKeyboardPictureWidth + 7) - 3;
constexpr int kPracticeTimerMs = 5;
constexpr int kPreviewTimerMs = 10;
constexpr const char* kLabelToolTip = "Dbl click to configure the Note/Qchord, right click to select the function";

constexpr int kPanelGap = 3;  // between the frame and the channel properties panel on its left

QString Q(const std::string& s) { return QString::fromStdString(s); }
// The lowest byte is red and the third is blue, so 0x0000FF is pure red.
QColor FromBgr(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The red outline round a selected key's labels, drawn by itself: a style sheet
// on each of the keyboard's marks would give every one a style of its own.
class KeyMark final : public QFrame {
public:
    explicit KeyMark(QWidget* parent) : QFrame(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0xE0, 0x00, 0x00), 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 pixels wide and centred on the line; moving the line in by 1 pixel keeps
        // the whole outline inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
};

// The key labels are coloured again whenever a key changes: a label whose colour
// stays is left alone (a new palette makes Qt resolve and repaint it).
void SetTextColour(QLabel* label, std::uint32_t bgr) {
    const QColor colour = FromBgr(bgr);
    const QPalette& now = label->palette();
    // All three colour groups are compared because setColor below, given no group, sets all three.
    // After one change the next call with the same colour therefore returns here.
    if (now.color(QPalette::Active, QPalette::WindowText) == colour &&
        now.color(QPalette::Inactive, QPalette::WindowText) == colour &&
        now.color(QPalette::Disabled, QPalette::WindowText) == colour)
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// The picture of a PC keyboard the key labels stand on: a cap for every
// labelled key and the keys around them. The sixty caps come in a few widths at
// a few quarter-column places: each kind is drawn once, with its antialiased
// edge, and laid over every place it stands (an antialiased rounded outline is
// slow to draw; two close caps share the pixel between them).
QPixmap KeyboardPicture() {
    const QColor back(200, 200, 204);
    QImage picture(kKeyboardPictureWidth, kKeyboardPictureHeight, QImage::Format_RGB32);
    picture.fill(back);
    QPainter out(&picture);
    std::map<std::pair<long, long>, QImage> kinds;
    const auto cap = [&](double column, int row, double units) {
        // One unit is 31 pixels, with a gap of 2 between caps. Backspace, at column 13 and 2 units
        // wide, starts at 3 + 403 = 406 and is 60 wide.
        const QRectF box(3 + column * 31, 3 + row * 31, units * 31 - 2, 29);
        // The pixels the outline, half a pixel either side of the box, touches.
        const int left = static_cast<int>(std::floor(box.left() - 0.5));
        const int top = static_cast<int>(std::floor(box.top() - 0.5));
        const int right = static_cast<int>(std::ceil(box.right() + 0.5));
        const int bottom = static_cast<int>(std::ceil(box.bottom() + 0.5));
        const QRectF placed = box.translated(-left, -top);
        // A kind is identified by its width and the fraction of a pixel at which it starts, both
        // in quarters. A cap at column 1.25 begins at 41.75, is drawn from pixel 41 and so gets
        // the placement 0.75, stored as 3. Rows begin on whole pixels, so the vertical place need
        // not be part of the key.
        QImage& kind = kinds[{std::lround(units * 4), std::lround(placed.left() * 4)}];
        if (kind.isNull()) {
            kind = QImage(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
            kind.fill(Qt::transparent);
            QPainter p(&kind);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QColor(120, 120, 126));
            p.setBrush(QColor(236, 236, 240));
            p.drawRoundedRect(placed, 3, 3);
        }
        out.drawImage(left, top, kind);
    };
    for (const KeyLabelDef& d : KeyLabelDefs()) {
        if (d.KeyN == kHiddenLabelKey) continue;
        // Divided as a floating-point number so that the exact left edge survives: the cap starts
        // 3 pixels left of its label. The row below uses integer division on purpose, so a Top of
        // 35 gives row 1.
        const double column = (d.Left - 6) / 31.0;
        cap(column, (d.Top - 4) / 31, d.KeyN == 57 ? 6.0 : 1.0);
    }
    cap(0, 0, 1);         // the grave accent
    cap(13, 0, 2);        // backspace
    cap(0, 1, 1.5);       // tab
    cap(0, 2, 1.75);      // caps lock
    cap(0, 3, 1.25);      // shift
    cap(12.25, 3, 2.75);  // shift
    for (int i = 0; i < 3; ++i) cap(i * 1.25, 4, 1.25);          // ctrl, win, alt
    for (int i = 0; i < 4; ++i) cap(10 + i * 1.25, 4, 1.25);     // alt gr, win, menu, ctrl
    // Painting is ended before the image is turned into a pixmap, so that no painter is still
    // active on it.
    out.end();
    return QPixmap::fromImage(picture);
}

// What the keyboard window's frame holds: the window at its own size, and,
// when the frame is narrower than the window, a scroll bar under it that moves
// the window sideways (the frame is then as much taller, so that the bar covers
// none of the window). The user's close of the frame is the keyboard window's
// close (which only hides it).
class KeyboardHolder final : public QWidget {
public:
    explicit KeyboardHolder(frmKeyboardSetup* Keyboard) : keyboard_(Keyboard) {
        setObjectName(QStringLiteral("KeyboardHolder"));
        setWindowTitle(Keyboard->windowTitle());
        // The holder becomes the parent and thereby the owner of the keyboard window.
        Keyboard->setParent(this);
        Keyboard->move(0, 0);
        // The keyboard window changes its own width when a style panel appears; the filter tells
        // the holder, which has to work out its scroll range again.
        Keyboard->installEventFilter(this);
        bar_ = new QScrollBar(Qt::Horizontal, this);
        bar_->setObjectName(QStringLiteral("KeyboardScrollBar"));
        bar_->setFocusPolicy(Qt::NoFocus);
        bar_->hide();
        QObject::connect(bar_, &QScrollBar::valueChanged, this, [this](int v) { keyboard_->move(-v, 0); });
    }
    QSize sizeHint() const override { return keyboard_->size(); }
    // The height that shows the window whole at Width: with the scroll bar's
    // under it where Width is too narrow for the window.
    int HeightFor(int Width) const {
        return keyboard_->height() + (Width < keyboard_->width() ? bar_->sizeHint().height() : 0);
    }
    // The frame may become much narrower than the keyboard, as the bar then reaches the rest, but
    // not lower than the keyboard.
    QSize minimumSizeHint() const override { return {bar_->sizeHint().width(), keyboard_->height()}; }

protected:
    void resizeEvent(QResizeEvent*) override { Fit(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == keyboard_ && event->type() == QEvent::Resize) {
            updateGeometry();
            Fit();
        }
        return QWidget::eventFilter(watched, event);
    }
    void wheelEvent(QWheelEvent* event) override {
        if (bar_->isVisible()) QCoreApplication::sendEvent(bar_, event);
    }
    void closeEvent(QCloseEvent* event) override {
        // close() runs frmKeyboardSetup::closeEvent, which hides the frame and ignores the event.
        // It therefore returns false and the holder's close is refused as well, which keeps the
        // window alive.
        if (!keyboard_->close()) event->ignore();
    }

private:
    void Fit() {
        // The part that does not fit is the scroll range: a window of 484 in a holder of 400
        // leaves 84 pixels to scroll.
        const int hidden = std::max(0, keyboard_->width() - width());
        bar_->setRange(0, hidden);
        bar_->setPageStep(std::max(1, width()));
        bar_->setSingleStep(20);
        const int h = bar_->sizeHint().height();
        bar_->setGeometry(0, height() - h, width(), h);
        bar_->setVisible(hidden > 0);
        bar_->raise();
        // Set here as well as by valueChanged, because a new range that leaves the value unchanged
        // emits no signal.
        keyboard_->move(-bar_->value(), 0);
    }

    frmKeyboardSetup* keyboard_;
    QScrollBar* bar_ = nullptr;
};

// Keeps the keyboard window's frame as far from the main window's client area's
// right and bottom edges as it stands (the start-up places it in that corner)
// when the area's size changes: the main window maximised gives it the room
// beside it, and it shows whole where that room allows.
class FollowsTheClientArea final : public QObject {
public:
    // The area is the parent, so this object goes when the area does; the keyboard window may go
    // earlier and is held by a QPointer.
    FollowsTheClientArea(QWidget* Area, frmKeyboardSetup* Keyboard) : QObject(Area), keyboard_(Keyboard) {
        Area->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Resize) return QObject::eventFilter(watched, event);
        const auto* resize = static_cast<QResizeEvent*>(event);
        const QSize change = resize->size() - resize->oldSize();
        // The first resize has no valid old size and gives no distance to keep, so it moves
        // nothing.
        if (!keyboard_ || resize->oldSize().isEmpty() || change.isNull()) return false;
        const QRect frame = keyboard_->Frame()->geometry();
        // Both edges move by as much as the area grew. When it goes from 1000 by 700 to 1200 by
        // 800, the frame's right edge moves by 200 and its bottom edge by 100. The event itself is
        // passed on.
        keyboard_->FitFrame(frame.x() + frame.width() + change.width(), frame.y() + frame.height() + change.height());
        return false;
    }

private:
    QPointer<frmKeyboardSetup> keyboard_;
};

}  // namespace

frmKeyboardSetup::frmKeyboardSetup(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmKeyboardSetup"));
    setWindowTitle(QStringLiteral("Keyboard"));
    // The three parts are built before anything is registered, since the hooks set further down
    // can call into the controls, and UpdateLayout at the end needs the labels.
    BuildPresetRow();
    BuildKeyboard();
    BuildStylePanels();
    setFixedSize(kWidthWithoutPanel, kPictureTop + kKeyboardPictureHeight + 2);

    // Choices from the shared function menu arrive here, long after ShowFunctionMenu has returned.
    OurMsgClass.SetListener([this](std::int32_t Par1, std::int32_t Par2, const std::string& Par3) {
        OurMsgClass_MsgReceived(Par1, Par2, Par3);
    });
    practiceModeTimer_.setObjectName(QStringLiteral("PracticeModeTimer"));
    practiceModeTimer_.setInterval(kPracticeTimerMs);
    ConnectCommand(&practiceModeTimer_, &QTimer::timeout, this, [this] { PracticeModeTimer_Timer(); });
    mcPlayTimer_.setObjectName(QStringLiteral("MCPlayTimer"));
    mcPlayTimer_.setInterval(kPreviewTimerMs);
    ConnectCommand(&mcPlayTimer_, &QTimer::timeout, this, [this] { MCPlayTimer_Timer(); });

    // The window as the key map's, the poller's and the channel messages' view,
    // and as the runs' style-key generator and practice timer.
    LayoutView() = this;
    InputHooks().Labels = this;
    Views().KeyboardSetup = this;
    RunViews().GenerateMCEventsData = [this] { GenerateMCEventsData(); };
    RunViews().StartPracticeTimer = [this] { practiceModeTimer_.start(); };
    UpdateLayout();
}

frmKeyboardSetup::~frmKeyboardSetup() {
    practiceModeTimer_.stop();
    mcPlayTimer_.stop();
    preview_.Stop();
    // Each registration is withdrawn only if it still points to this window, so a later window's
    // registration stays in place.
    if (LayoutView() == this) LayoutView() = nullptr;
    if (InputHooks().Labels == this) InputHooks().Labels = nullptr;
    if (Views().KeyboardSetup == this) {
        Views().KeyboardSetup = nullptr;
        // Both functions captured this window and would call into a deleted object if they stayed.
        RunViews().GenerateMCEventsData = nullptr;
        RunViews().StartPracticeTimer = nullptr;
    }
    // The menu is shared and outlives this window, while the receiver it points to is a member of
    // the window.
    if (FunctionSelectMenu::Instance().mnuFunctionSelect_MsgClass == &OurMsgClass)
        FunctionSelectMenu::Instance().mnuFunctionSelect_MsgClass = nullptr;
    delete pianoLayoutObj_;
    delete frmQChordConfigOBJ_;
}

// ---- building -----------------------------------------------------------------------------------

void frmKeyboardSetup::BuildPresetRow() {
    auto* label1 = new QLabel(QStringLiteral("Preset:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(kMargin, kMargin + 3, 40, 18);
    combo1_ = new QComboBox(this);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setEditable(true);
    // Pressing Enter on a typed name must not add it to the list; entries come from
    // ShowLayoutList.
    combo1_->setInsertPolicy(QComboBox::NoInsert);
    combo1_->setGeometry(kMargin + 42, kMargin, 108, 22);
    combo1_->installEventFilter(this);
    // Both the box and its inner line edit are watched, because a key release can reach either of
    // them and must not run a hot key.
    combo1_->lineEdit()->installEventFilter(this);
    const char* captions[5] = {"Load", "Save", "Delete", "Practice", "?"};
    const int widths[5] = {36, 36, 44, 52, 20};
    int x = kMargin + 154;
    for (int i = 0; i < 5; ++i) {
        auto* b = new controls::wbButton(this);
        b->setObjectName(QStringLiteral("wbButton%1").arg(i + 1));
        b->setGeometry(x, kMargin, widths[i], 22);
        b->SetCaption(QString::fromLatin1(captions[i]));
        x += widths[i] + 3;
        wbButton_[static_cast<std::size_t>(i)] = b;
    }
    ConnectCommand(wbButton_[0], &controls::wbButton::Click, this, [this] { wbButton1_Click(); });
    ConnectCommand(wbButton_[1], &controls::wbButton::Click, this, [this] { wbButton2_Click(); });
    ConnectCommand(wbButton_[2], &controls::wbButton::Click, this, [this] { wbButton3_Click(); });
    ConnectCommand(wbButton_[3], &controls::wbButton::Click, this, [this] { wbButton4_Click(); });
    ConnectCommand(wbButton_[4], &controls::wbButton::Click, this, [this] { wbButton5_Click(); });
    command3_ = new QPushButton(QStringLiteral("Save as template"), this);
    command3_->setObjectName(QStringLiteral("Command3"));
    // The five buttons leave x at 361, so this one starts at 362; its width is chosen so that it
    // ends exactly at the right edge of the keyboard picture.
    command3_->setGeometry(x + 1, kMargin, kMargin + kKeyboardPictureWidth - x - 1, 22);
    ConnectCommand(command3_, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

void frmKeyboardSetup::BuildKeyboard() {
    picture3_ = new QWidget(this);
    picture3_->setObjectName(QStringLiteral("Picture3"));
    picture3_->setGeometry(kMargin, kPictureTop, kKeyboardPictureWidth, kKeyboardPictureHeight);
    picture3_->setToolTip(QStringLiteral("Double click on a key to config."));
    // A click on the picture takes the focus out of the text boxes. Key releases the picture does
    // not handle then travel up to keyReleaseEvent.
    picture3_->setFocusPolicy(Qt::ClickFocus);
    image1_ = new QLabel(picture3_);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setScaledContents(true);
    image1_->setPixmap(KeyboardPicture());
    image1_->setGeometry(0, 0, kKeyboardPictureWidth, kKeyboardPictureHeight);
    // The picture must lie beneath the marks and labels, which are its siblings.
    image1_->lower();

    QFont nameFont(QStringLiteral("MS Sans Serif"));
    nameFont.setPointSize(8);
    QFont playsFont(QStringLiteral("Times New Roman"));
    playsFont.setPointSize(8);
    for (const KeyLabelDef& d : KeyLabelDefs()) {
        // The definition's Index, not the loop position, is the slot in the three arrays, so a
        // number without a definition leaves an empty slot that readers have to check for.
        const auto i = static_cast<std::size_t>(d.Index);
        auto* mark = new KeyMark(picture3_);
        mark->setObjectName(QStringLiteral("Shape2_%1").arg(d.Index));
        // The outline spans both lines of text, the key's name and what it plays, with 3 pixels to
        // spare on either side.
        mark->setGeometry(d.Left - 3, d.Top - 1, d.Width + 6, 2 * kKeyLabelHeight + 1);
        // The mark covers the labels when shown; clicks have to fall through it to reach them.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->hide();
        shape2_[i] = mark;
        auto* name = new QLabel(QString::fromLatin1(d.Caption), picture3_);
        name->setObjectName(QStringLiteral("Label2_%1").arg(d.Index));
        name->setAlignment(Qt::AlignCenter);
        name->setFont(nameFont);
        name->setGeometry(d.Left, d.Top, d.Width, kKeyLabelHeight);
        auto* plays = new QLabel(picture3_);
        plays->setObjectName(QStringLiteral("Label4_%1").arg(d.Index));
        plays->setAlignment(Qt::AlignCenter);
        plays->setFont(playsFont);
        plays->setGeometry(d.Left - 3, d.Top + kKeyLabelHeight, d.Width + 6, kKeyLabelHeight);
        plays->hide();
        for (QLabel* l : {name, plays}) {
            // eventFilter recognises a key label by its Index property, and Tag carries the key's
            // number as text. A label created without them would not react to clicks.
            l->setProperty("Index", d.Index);
            l->setProperty("Tag", QString::number(d.KeyN));
            l->setToolTip(QString::fromLatin1(kLabelToolTip));
            l->installEventFilter(this);
        }
        label2_[i] = name;
        label4_[i] = plays;
        // The grave accent's labels are drawn but never shown.
        if (d.KeyN == kHiddenLabelKey) name->hide();
    }
}

void frmKeyboardSetup::BuildStylePanels() {
    label3_ = new QLabel(QStringLiteral("Style settings:"), this);
    label3_->setObjectName(QStringLiteral("Label3"));
    label3_->setGeometry(kMargin + kKeyboardPictureWidth + 7, kPictureTop, kPanelWidth, 16);
    label3_->hide();
    const auto label = [](const char* caption, QWidget* parent, int y) {
        auto* l = new QLabel(QString::fromLatin1(caption), parent);
        l->setGeometry(2, y, kPanelWidth - 4, 15);
        return l;
    };
    // All three Play buttons run the same handler, which takes the style from mode and not from
    // the button pressed.
    const auto play = [this](QWidget* parent, int index, int y) {
        auto* b = new QPushButton(QStringLiteral("Play"), parent);
        b->setObjectName(QStringLiteral("Command2_%1").arg(index));
        b->setGeometry(2, y, 50, 22);
        ConnectCommand(b, &QPushButton::clicked, this, [this] { Command2_Click(); });
    };
    const auto combo = [this](const char* name, QWidget* parent, int y) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(2, y, kPanelWidth - 6, 22);
        c->installEventFilter(this);
        return c;
    };
    // The panels are numbered 1 to 3 so that mode can be used directly as the index; slot 0 has no
    // panel.
    for (int i = 1; i <= 3; ++i) {
        auto* panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("stylePicture_%1").arg(i));
        panel->setGeometry(label3_->x(), label3_->y() + label3_->height() + 3, kPanelWidth,
                           kKeyboardPictureHeight - 19);
        panel->hide();
        stylePicture_[static_cast<std::size_t>(i)] = panel;
    }
    // Clean guitar.
    QWidget* clean = stylePicture_[1];
    label("Pick pattern:", clean, 0);
    text1_ = new QLineEdit(QString::fromLatin1(kDefaultPickPattern), clean);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(2, 16, kPanelWidth - 30, 22);
    text1_->installEventFilter(this);
    auto* command1 = new QPushButton(QStringLiteral("..."), clean);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setToolTip(QStringLiteral("Selects the pattern"));
    command1->setGeometry(kPanelWidth - 26, 16, 24, 22);
    ConnectCommand(command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    label("Speed:", clean, 42);
    combo6_ = combo("Combo6", clean, 58);
    // The speeds are filled in once. The riff, pre and fill lists stay empty until
    // UpdateChannelStyle fills them for a channel.
    for (const std::string& s : SpeedListEntries()) combo6_->addItem(Q(s));
    check1_ = new QCheckBox(QStringLiteral("Repeat"), clean);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setGeometry(2, 84, kPanelWidth - 4, 20);
    // Not visible to the user: it carries the fingerpick flag between the stored settings, the
    // pattern menu and PanelValues, with the number beside it in check2Tag_.
    check2_ = new QCheckBox(clean);
    check2_->setObjectName(QStringLiteral("Check2"));
    check2_->hide();
    play(clean, 2, 112);
    // Distorted guitar.
    QWidget* dist = stylePicture_[2];
    label("Riff:", dist, 0);
    combo4_ = combo("Combo4", dist, 16);
    label("Octave:", dist, 42);
    combo5_ = combo("Combo5", dist, 58);
    for (const std::string& s : OctaveListEntries()) combo5_->addItem(Q(s));
    play(dist, 1, 112);
    // Bass.
    QWidget* bass = stylePicture_[3];
    label("Pre:", bass, 0);
    combo2_ = combo("Combo2", bass, 16);
    label("Fill:", bass, 42);
    combo3_ = combo("Combo3", bass, 58);
    play(bass, 0, 112);
}

// ---- the key labels -----------------------------------------------------------------------------

void frmKeyboardSetup::UpdateLayout() {
    for (std::int32_t index = 0; index < kKeyLabels; ++index) {
        QLabel* name = label2_[static_cast<std::size_t>(index)];
        if (!name) continue;  // 13 and 14 do not exist
        const std::int32_t k = name->property("Tag").toString().toInt();
        // A tag above 1000 ends the whole loop, not just this step, so labels with a higher index
        // are not refreshed either.
        if (k > 1000) break;
        const KeyLabelLook look = LookOfKey(k);
        QLabel* plays = label4_[static_cast<std::size_t>(index)];
        SetTextColour(name, look.NameColour);
        // Text and colour are optional in the look: where one is absent, the label keeps what it
        // had.
        if (look.PlaysText) plays->setText(Q(*look.PlaysText));
        if (look.PlaysColour) SetTextColour(plays, *look.PlaysColour);
        plays->setVisible(look.PlaysVisible && k != kHiddenLabelKey);
    }
}

std::string frmKeyboardSetup::LabelCaption(std::int32_t Index) const {
    // An index out of range and a slot without a label both give an empty string; LabelTag follows
    // the same rule.
    if (Index < 0 || Index >= kKeyLabels || !label2_[static_cast<std::size_t>(Index)]) return {};
    return label2_[static_cast<std::size_t>(Index)]->text().toStdString();
}

std::string frmKeyboardSetup::LabelTag(std::int32_t Index) const {
    if (Index < 0 || Index >= kKeyLabels || !label2_[static_cast<std::size_t>(Index)]) return {};
    return label2_[static_cast<std::size_t>(Index)]->property("Tag").toString().toStdString();
}

void frmKeyboardSetup::ShowKeyMark(std::int32_t Index) {
    if (Index >= 0 && Index < kKeyLabels && shape2_[static_cast<std::size_t>(Index)])
        shape2_[static_cast<std::size_t>(Index)]->show();
}

void frmKeyboardSetup::HideKeyMark(std::int32_t Index) {
    if (Index >= 0 && Index < kKeyLabels && shape2_[static_cast<std::size_t>(Index)])
        shape2_[static_cast<std::size_t>(Index)]->hide();
}

void frmKeyboardSetup::KeyLabel_Click(std::int32_t Index, Qt::MouseButton Button, const QPoint& At) {
    // The button is recorded as 1 for left, 2 for right and 4 for anything else.
    LastMouseButton = Button == Qt::RightButton ? 2 : Button == Qt::LeftButton ? 1 : 4;
    picture3_->setFocus();
    // Any button but the right one only moves the focus to the picture; the selected key stays as
    // it was.
    if (Button != Qt::RightButton) return;
    // The tag is the label's key number, and GetKeyEventI turns it into the number under which the
    // key map functions are asked. SelectedKeyN must be set before the menu opens, as the menu's
    // answer does not name the key.
    SelectedKeyN = KeyboardClass::GetKeyEventI(QString::fromStdString(LabelTag(Index)).toInt());
    ShowFunctionMenu(At);
}

void frmKeyboardSetup::KeyLabel_DblClick(std::int32_t Index, const QPoint& At) {
    picture3_->setFocus();
    SelectedKeyN = KeyboardClass::GetKeyEventI(QString::fromStdString(LabelTag(Index)).toInt());
    // What the key does now decides the editor: a free key first has to be given a function, and a
    // special key has nothing to edit.
    switch (KeyKindOf(SelectedKeyN)) {
        case KeyKind::Free: ShowFunctionMenu(At); break;
        case KeyKind::Note: OpenNoteEditor(); break;
        case KeyKind::QChord: OpenQChordEditor(); break;
        case KeyKind::Style: ShowStyleChordMenu(At); break;
        case KeyKind::Special: break;
    }
}

void frmKeyboardSetup::ShowFunctionMenu(const QPoint& At) {
    FunctionSelectMenu& menu = FunctionSelectMenu::Instance();
    // Set before each popup, since the menu is a single shared instance and another user of it may
    // have put its own receiver there.
    menu.mnuFunctionSelect_MsgClass = &OurMsgClass;
    menu.Popup(At);
}

void frmKeyboardSetup::OurMsgClass_MsgReceived(std::int32_t Par1, std::int32_t, const std::string&) {
    // Only the first parameter, the chosen function, is used; the key is the one remembered when
    // the menu was opened.
    ChooseKeyFunction(SelectedKeyN, Par1);
    UpdateLayout();
}

void frmKeyboardSetup::DisableMainWindow() {
    if (QWidget* main = MainWindowWidget()) main->setEnabled(false);
}

void frmKeyboardSetup::EnableMainWindow() {
    // The frame view is preferred because it also gives the focus back; without one the main
    // window is simply enabled again.
    if (MainFrameView* frame = Views().Frame)
        frame->Enable_And_SetFocus();
    else if (QWidget* main = MainWindowWidget())
        main->setEnabled(true);
}

void frmKeyboardSetup::OpenNoteEditor() {
    const NoteKeyEdit edit = NoteKeyEditOf(SelectedKeyN);
    // The editor belongs to the main window where there is one, otherwise to the window this
    // widget stands in.
    QWidget* owner = MainWindowWidget() ? MainWindowWidget() : window();
    pianoLayoutObj_ = new frmPianoLayout(owner);
    if (edit.VariableOctave) pianoLayoutObj_->Check1()->setChecked(true);
    pianoLayoutObj_->TestOutputChannel = GetChannelIndex(CurrentPropertiesChannelID());
    pianoLayoutObj_->SetVolume(edit.Velocity);
    pianoLayoutObj_->SetMode(PianoLayoutLogic::kSingleNoteMode);
    // The chord array starts with its number of notes, here 1, followed by the note. Clamping
    // comes before the cast because a negative note would wrap: -1 becomes 0 here and not 255.
    const std::uint8_t chord[2] = {1, static_cast<std::uint8_t>(std::clamp(edit.Note, 0, 255))};
    pianoLayoutObj_->SetChord(chord);
    ConnectCommand(pianoLayoutObj_, &frmPianoLayout::Closed, this,
            [this](std::int32_t exitValue, std::int32_t variable) { PianoLayoutObj_Closed(exitValue, variable); });
    pianoLayoutObj_->Show();
    // Disabled only after the editor is on the screen. PianoLayoutObj_Closed enables it again for
    // every exit value, so the editor behaves like a modal dialog without blocking this function.
    DisableMainWindow();
}

void frmKeyboardSetup::PianoLayoutObj_Closed(std::int32_t ExitValue, std::int32_t VariableOctave) {
    // Comes first, so that the main window is usable again whether the edit was taken over or
    // cancelled.
    EnableMainWindow();
    if (ExitValue == 1 && pianoLayoutObj_) {
        PianoLayoutLogic::ChordArray chord{};
        pianoLayoutObj_->GetChord(chord);
        // The first element is the count of notes: an edit confirmed with no note selected leaves
        // the key unchanged.
        if (chord[0] >= 1) StoreNoteKeyEdit(SelectedKeyN, chord[1], pianoLayoutObj_->GetVolume(), VariableOctave == 1);
    }
    UpdateLayout();
}

void frmKeyboardSetup::OpenQChordEditor() {
    const std::int32_t d = KeyDataEntry(SelectedKeyN);
    // A negative entry means that the key has no place in KeyQChords, and using it as an index
    // would read outside the array.
    if (d < 0) return;
    QWidget* owner = MainWindowWidget() ? MainWindowWidget() : window();
    frmQChordConfigOBJ_ = new frmQChordConfig(owner);
    frmQChordConfigOBJ_->TestOutputChannel = GetChannelIndex(CurrentPropertiesChannelID());
    frmQChordConfigOBJ_->SetAllowVariableOctave(true);
    frmQChordConfigOBJ_->Load_WorkStruct(KeyQChords[static_cast<std::size_t>(d)]);
    ConnectCommand(frmQChordConfigOBJ_, &frmQChordConfig::Closed, this,
            [this](std::int32_t exitValue) { frmQChordConfigOBJ_Closed(exitValue); });
    frmQChordConfigOBJ_->Show();
    DisableMainWindow();
}

void frmKeyboardSetup::frmQChordConfigOBJ_Closed(std::int32_t ExitValue) {
    EnableMainWindow();
    if (ExitValue == 1 && frmQChordConfigOBJ_) {
        QChordData chord{};
        // The record is copied out inside the Closed handler, while the editor still exists, and
        // then stored under the key that was double-clicked.
        frmQChordConfigOBJ_->Get_WorkStruct(chord);
        StoreQChordKeyEdit(SelectedKeyN, chord);
    }
    UpdateLayout();
}

void frmKeyboardSetup::ShowStyleChordMenu(const QPoint& At) {
    const auto chords = ChordsInKey(MCSong.KeyNote, MCSong.KeyMode);
    ChordSelectionMenu& menu = ChordSelectionMenu::Instance();
    // Both are reset because the menu is shared and would otherwise still hold the previous
    // choice, which the callback could take for a new one.
    menu.mnu_SelectedNote = -1;
    menu.mnu_SelectedChordType = -1;
    for (std::size_t i = 0; i < chords.size(); ++i)
        menu.Item(static_cast<std::int32_t>(i))->setText(Q(StyleChordText(chords[i].first, chords[i].second)));
    menu.SetRootCaptions();
    const std::int32_t key = SelectedKeyN;
    // The key and the chord list are captured by value: the callback runs after this function has
    // returned, and the selected key or the song's key may have changed by then.
    menu.Popup(At, [this, key, chords] {
        ChordSelectionMenu& m = ChordSelectionMenu::Instance();
        if (m.mnu_SelectedNote < 0) return;
        // A note without a chord type means one of the chords of the song's key was picked, and
        // the note is its position in the list: 4 takes the fifth chord. With a type present, the
        // note itself is the root.
        if (m.mnu_SelectedChordType < 0) {
            const auto& chord = chords[static_cast<std::size_t>(std::clamp(m.mnu_SelectedNote, 0, 6))];
            StoreStyleKeyChord(key, chord.first, chord.second);
        } else {
            StoreStyleKeyChord(key, m.mnu_SelectedNote, m.mnu_SelectedChordType);
        }
        UpdateLayout();
    });
}

// ---- the layout buttons -------------------------------------------------------------------------

void frmKeyboardSetup::ShowLayoutList(const std::vector<std::string>& Names) {
    combo1_->clear();
    for (const std::string& n : Names) combo1_->addItem(Q(n));
    // Adding the first item to an empty combo box selects it, so selection and text are cleared
    // afterwards to avoid showing a layout that was not loaded.
    combo1_->setCurrentIndex(-1);
    combo1_->setEditText(QString());
}

void frmKeyboardSetup::SelectLayoutEntry(const std::string& Name) {
    // This match ignores upper and lower case. A name that is not in the list leaves the current
    // selection alone.
    const int index = combo1_->findText(Q(Name), Qt::MatchFixedString);
    if (index >= 0) combo1_->setCurrentIndex(index);
}

// The mvr:: qualifier is needed: without it the name would find this member, which would then call
// itself without end.
void frmKeyboardSetup::LoadKeyboardSettings(const std::string& FileName) { mvr::LoadKeyboardSettings(FileName); }

void frmKeyboardSetup::wbButton1_Click() {
    const std::string name = LayoutNameOf(combo1_->currentText().toStdString());
    if (!name.empty()) mvr::LoadKeyboardSettings(name);
}

void frmKeyboardSetup::wbButton2_Click() {
    const std::string name = LayoutNameOf(combo1_->currentText().toStdString());
    if (name.empty()) return;
    const std::int32_t index = SaveLayoutAs(name);
    // A negative index from SaveLayoutAs selects nothing.
    if (index >= 0) combo1_->setCurrentIndex(index);
}

void frmKeyboardSetup::wbButton3_Click() {
    const std::string name = LayoutNameOf(combo1_->currentText().toStdString());
    if (!name.empty()) DeleteLayout(name);
}

void frmKeyboardSetup::wbButton4_Click() { StartPractice(); }

void frmKeyboardSetup::wbButton5_Click() { ShowHelpPage("window-keyboard setup"); }

void frmKeyboardSetup::Command3_Click() {
    const std::int32_t id = CurrentPropertiesChannelID();
    if (id == Const_NoValue) return;
    const std::optional<std::string> name = ui::InputBox("Filename");
    // Called before the answer is looked at, so that it happens after a cancelled input too.
    MarkDialogClosed();
    if (!name || name->empty()) return;
    // The layout name shown in the preset box is saved along with the channel's template.
    Save_ChannelTemplate(id, *name, combo1_->currentText().toStdString());
}

void frmKeyboardSetup::PracticeModeTimer_Timer() {
    // The timer is started through the RunViews hook and runs until a tick reports that there is
    // nothing left to do.
    if (!PracticeTimer_Tick()) practiceModeTimer_.stop();
}

// ---- the style panels ---------------------------------------------------------------------------

void frmKeyboardSetup::UpdateChannelStyle(std::int32_t StyleN, std::int32_t ChannelID, bool IncludeExtraChannels) {
    std::int32_t slot = 0;
    // Without a channel the style passed in is dropped and counts as 0; slot then keeps its value
    // 0, which only serves to give the reference below a valid element.
    if (ChannelID == Const_NoValue)
        StyleN = 0;
    else
        slot = GetChannelIndexEx(ChannelID, IncludeExtraChannels);
    mode = StyleN;
    if (slot < 0) return;
    const ChannelStyleSettings& s = ChannelTable[static_cast<std::size_t>(slot)].StyleSettings;
    const auto fill = [](QComboBox* combo, const std::vector<std::string>& entries, const std::string& stored) {
        combo->clear();
        for (const std::string& e : entries) combo->addItem(Q(e));
        // The list is rebuilt first and the stored name looked up in the same entries, so that the
        // index fits the new list.
        combo->setCurrentIndex(ListIndexOf(entries, stored));
    };
    switch (mode) {
        case kPanelGuitarClean: {
            // The three lists stay empty because this panel takes just the pattern, speed, repeat
            // and fingerpick values from the result.
            const StylePanelValues v = PanelFromSettings(mode, s, {}, {}, {});
            text1_->setText(Q(v.PatternText));
            combo6_->setCurrentIndex(v.SpeedIndex);
            check1_->setChecked(v.Repeat);
            check2_->setChecked(v.Fingerpick);
            check2Tag_ = v.FingerpickNumber;
            break;
        }
        case kPanelGuitarDist:
            fill(combo4_, RiffPatternNames(), s.String1);
            fill(combo5_, OctaveListEntries(), s.String2);
            break;
        case kPanelBass: {
            // The entry for no pattern stands first, ahead of the real patterns. PanelValues falls
            // back on the same text while the list is empty.
            std::vector<std::string> pres{kNoPrePattern};
            for (std::string& n : BassPrePatternNames()) pres.push_back(std::move(n));
            fill(combo2_, pres, s.String1);
            fill(combo3_, BassFillPatternNames(), s.String2);
            break;
        }
        default:
            break;
    }
    PlaceStylePanel(StyleHasPanel(mode));
}

QWidget* frmKeyboardSetup::Frame() {
    // Climbs through the holder to the MDI sub-window. While the window stands in no such frame it
    // counts as its own frame, which callers test for by comparing with this.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    return this;
}

// Right and Bottom are the wanted edges in the area's coordinates, counted as position plus size.
// They stay fixed while left and top are worked out from the space that is free. Without a holder
// in an MDI area nothing is done.
void frmKeyboardSetup::FitFrame(int Right, int Bottom) {
    auto* sub = qobject_cast<QMdiSubWindow*>(Frame());
    const auto* holder = sub ? dynamic_cast<const KeyboardHolder*>(sub->widget()) : nullptr;
    if (!holder || !sub->mdiArea()) return;
    // A pending layout is carried out first; otherwise the holder's size could be out of date and
    // the decoration below would come out wrong.
    if (sub->layout()) sub->layout()->activate();
    // The frame's title and borders around what it holds.
    const QSize decoration = sub->size() - holder->size();
    const QSize area = sub->mdiArea()->viewport()->size();
    Right = std::clamp(Right, 0, area.width());
    Bottom = std::clamp(Bottom, 0, area.height());
    // The leftmost edge needed to show the window whole. With Right at 1190, a window of 484 and a
    // decoration of 8, it is 698; if there is too little room it stops at 0.
    int left = std::max(0, Right - width() - decoration.width());
    if (const auto* panel = sub->mdiArea()->findChild<frmChannelProperties*>()) {
        // Beside the panel as high as the frame may come (with its scroll bar).
        const int top = std::max(0, Bottom - holder->HeightFor(0) - decoration.height());
        const QRect p = panel->geometry();
        const bool besideIt = !panel->isHidden() && p.top() < Bottom && p.bottom() >= top;
        // right() is the panel's last column, hence the added 1 before the gap. A panel ending at
        // column 719 moves left from 698 to 723, which leaves a frame of 467 up to 1190.
        if (besideIt && p.right() < Right) left = std::max(left, p.right() + 1 + kPanelGap);
    }
    const int frameWidth = std::max(Right - left, sub->minimumSizeHint().width());
    // The height is computed after the width because a narrow frame needs the scroll bar: 467 less
    // a decoration of 8 gives 459, below 484, so the bar's height is added.
    const int frameHeight = holder->HeightFor(frameWidth - decoration.width()) + decoration.height();
    sub->setGeometry(left, std::max(0, Bottom - frameHeight), frameWidth, frameHeight);
}

void frmKeyboardSetup::PlaceStylePanel(bool HasPanel) {
    label3_->move(picture3_->x() + picture3_->width() + 7, picture3_->y());
    // Starts at 1 because slot 0 holds no panel and would be a null pointer.
    for (std::size_t i = 1; i < stylePicture_.size(); ++i) {
        stylePicture_[i]->hide();
        stylePicture_[i]->move(label3_->x(), label3_->y() + label3_->height() + 3);
    }
    label3_->setVisible(HasPanel);
    if (HasPanel) stylePicture_[static_cast<std::size_t>(mode)]->show();
    const int width = HasPanel ? kWidthWithPanel : kWidthWithoutPanel;
    // The frame is fitted again only when the width really changes, so switching between two
    // styles with panels leaves a frame the user has moved where it is.
    if (width == this->width()) return;
    // The keyboard keeps its place on the screen: the window grows or shrinks at
    // its left, in its frame as far as the room beside it allows.
    const int left = x() - (width - this->width());
    // The left edge was worked out from the old width just before, so this must come after it.
    // Going from 484 to 589 moves the left edge 105 pixels to the left.
    setFixedSize(width, height());
    QWidget* frame = Frame();
    if (frame == this)
        move(left, y());
    else
        FitFrame(frame->x() + frame->width(), frame->y() + frame->height());
}

void frmKeyboardSetup::SelectFirstEntries() const {
    // Lists with nothing chosen get their first entry, so the panel shows what is about to be
    // played or generated. PanelValues makes the same choice when reading but does not change the
    // controls.
    for (QComboBox* c : {combo6_, combo4_, combo5_, combo2_, combo3_})
        if (c->currentIndex() < 0 && c->count() > 0) c->setCurrentIndex(0);
}

StylePanelValues frmKeyboardSetup::PanelValues() const {
    const auto text = [](QComboBox* c) {
        if (c->currentIndex() < 0) return c->count() > 0 ? c->itemText(0).toStdString() : std::string();
        return c->currentText().toStdString();
    };
    StylePanelValues v;
    v.PatternText = text1_->text().toStdString();
    // An index of -1, nothing chosen, is read as the first entry.
    v.SpeedIndex = std::max(combo6_->currentIndex(), 0);
    v.Repeat = check1_->isChecked();
    v.Fingerpick = check2_->isChecked();
    v.FingerpickNumber = check2Tag_;
    v.Riff = text(combo4_);
    v.OctaveIndex = std::max(combo5_->currentIndex(), 0);
    v.Pre = combo2_->count() > 0 ? text(combo2_) : std::string(kNoPrePattern);
    v.Fill = text(combo3_);
    return v;
}

ChannelStyleSettings frmKeyboardSetup::StylePanelSettings() const {
    ChannelStyleSettings s;
    // Starts from default settings and not from those of a channel, so nothing here depends on or
    // changes the channel table.
    StorePanelSettings(mode, PanelValues(), s);
    return s;
}

void frmKeyboardSetup::SaveStyleSettings(std::int32_t ChannelID) {
    if (ChannelID == Const_NoValue) return;
    const std::int32_t slot = GetChannelIndex(ChannelID);
    if (slot < 0) return;
    // The panel is read according to mode, the style last given to UpdateChannelStyle, and not
    // according to the channel's own style. The panel must therefore still belong to ChannelID
    // when this is called.
    StorePanelSettings(mode, PanelValues(), ChannelTable[static_cast<std::size_t>(slot)].StyleSettings);
}

void frmKeyboardSetup::GenerateMCEventsData() {
    // Called through the RunViews hook. The first entries are selected before the values are read,
    // so that the panel and the generated data agree.
    SelectFirstEntries();
    GenerateStyleKeyData(mode, PanelValues());
}

void frmKeyboardSetup::Command2_Click() {
    const std::int32_t id = CurrentPropertiesChannelID();
    // No current channel and a channel without a slot both end as -1, and no preview is started.
    const std::int32_t slot = id == Const_NoValue ? -1 : GetChannelIndex(id);
    if (slot < 0) return;
    SelectFirstEntries();
    // The result decides whether ticks are needed: true starts the timer, false stops one that may
    // still be running from an earlier press.
    if (preview_.Start(mode, PanelValues(), slot))
        mcPlayTimer_.start();
    else
        mcPlayTimer_.stop();
}

void frmKeyboardSetup::MCPlayTimer_Timer() {
    if (!preview_.Tick()) mcPlayTimer_.stop();
}

void frmKeyboardSetup::Command1_Click() {
    SharedPatternMenu& menu = SharedPatternMenu::Instance();
    menu.BuildPickingPatternMenu(text1_->text().toStdString(), 0);
    // Reset before the popup, so that the callback can tell a closed menu from a click.
    menu.mnu_SharedSubGrp_ClickedI = -1;
    // The button is not kept in a member and is found by its object name; if that name changes,
    // the menu opens at the mouse pointer instead.
    const QWidget* button = stylePicture_[1]->findChild<QPushButton*>(QStringLiteral("Command1"));
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    menu.Popup(at, [this] {
        SharedPatternMenu& m = SharedPatternMenu::Instance();
        if (m.mnu_SharedSubGrp_ClickedI == -1) return;
        text1_->setText(Q(m.mnu_SharedSubGrp_ClickedCaption));
        // Patterns from group 10 set the hidden fingerpick flag and keep the entry's number. Any
        // other pattern must clear the flag, or the earlier fingerpick choice would still be saved
        // with the new text.
        if (m.mnu_SharedSubGrp_ClickedGroup == 10) {
            check2_->setChecked(true);
            check2Tag_ = m.mnu_SharedSubGrp_ClickedTAG;
        } else {
            check2_->setChecked(false);
        }
    });
}

// ---- events -------------------------------------------------------------------------------------

void frmKeyboardSetup::closeEvent(QCloseEvent* event) {
    // The user's close hides the window; it lives as long as the program.
    event->ignore();
    // The whole frame is hidden, not just this window, since an empty frame would otherwise stay
    // on the screen.
    Frame()->hide();
}

void frmKeyboardSetup::keyReleaseEvent(QKeyEvent* event) {
    // Reached by key releases that no child has consumed; those in text and combo boxes are
    // stopped in eventFilter.
    PostHotKeyRequest(event, this);
    QWidget::keyReleaseEvent(event);
}

bool frmKeyboardSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease &&
        (qobject_cast<QComboBox*>(watched) || qobject_cast<QLineEdit*>(watched))) {
        // Typing in a text or combo box runs no hot key.
        StopHotKeyTimer();
        return true;
    }
    // Only the clicks on the key labels are theirs; every other event (each label
    // is painted, polished and moved) goes on without its label being looked at.
    if (event->type() != QEvent::MouseButtonDblClick && event->type() != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* label = qobject_cast<QLabel*>(watched);
    const QVariant indexProperty = label ? label->property("Index") : QVariant();
    // Labels without the Index property, and other watched controls, go on to the normal handling.
    if (!indexProperty.isValid()) return QWidget::eventFilter(watched, event);
    const std::int32_t index = indexProperty.toInt();
    if (event->type() == QEvent::MouseButtonDblClick) {
        KeyLabel_DblClick(index, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The label that was pressed also receives the release, wherever the mouse is by then.
        // Letting go outside it does not count as a click, but the event is consumed all the same.
        if (label->rect().contains(mouse->position().toPoint()))
            KeyLabel_Click(index, mouse->button(), mouse->globalPosition().toPoint());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the main window's side ---------------------------------------------------------------------

frmKeyboardSetup* InstallKeyboardSetupWindow(QMainWindow* Main, QMdiArea* Frame) {
    auto* window = new frmKeyboardSetup();
    // The holder takes over the window, and the sub-window created below takes over the holder, so
    // neither needs to be deleted separately.
    auto* holder = new KeyboardHolder(window);
    QMdiSubWindow* sub = nullptr;
    {
        // The sub-window takes the title of the window it holds.
        TitleGivenLast title(holder);
        sub = Frame->addSubWindow(holder, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowCloseButtonHint);
        sub->setObjectName(QStringLiteral("frmKeyboardSetupFrame"));
        sub->setOption(QMdiSubWindow::RubberBandResize, false);
        sub->resize(sub->sizeHint().expandedTo(sub->minimumSizeHint()));
        // The frame stays hidden until ArrangeKeyboardSetupWindow or the menu item shows it.
        sub->hide();
    }
    new FollowsTheClientArea(Frame->viewport(), window);

    // "Keyboard setup" of the Windows menu shows and hides it.
    QMenuBar* bar = Main->menuBar();
    // The object name must match the menu's spelling exactly; otherwise a second menu would be
    // added.
    QMenu* windows = Main->findChild<QMenu*>(QStringLiteral("mnuWintdowsTop"));
    if (!windows) {
        windows = new QMenu(QStringLiteral("&Windows"), bar);
        windows->setObjectName(QStringLiteral("mnuWintdowsTop"));
        // Stays null when there is no Help menu, and insertMenu then appends the new menu at the
        // end of the bar.
        QAction* before = nullptr;
        for (QAction* a : bar->actions())
            if (a->text() == QStringLiteral("&Help")) before = a;
        bar->insertMenu(before, windows);
    }
    // The main window's menu has the item and shows the window itself; else the
    // item comes first in the menu.
    if (windows->findChild<QAction*>(QStringLiteral("mnuWindows_1"))) return window;
    QAction* item = new QAction(QStringLiteral("Keyboard setup"), windows);
    item->setObjectName(QStringLiteral("mnuWindows_1"));
    // With an empty menu the position is null, which makes insertAction append the item.
    windows->insertAction(windows->actions().isEmpty() ? nullptr : windows->actions().first(), item);
    // The window is the connection's context, so the item stops calling the function once the
    // window is deleted.
    ConnectCommand(item, &QAction::triggered, window, [window] {
        QWidget* frame = window->Frame();
        frame->setVisible(!frame->isVisible());
        if (frame->isVisible()) frame->raise();
    });
    return window;
}

int ArrangeKeyboardSetupWindow(QMdiArea* Frame) {
    const QSize area = Frame->viewport()->size();
    frmKeyboardSetup* Window = Frame->findChild<frmKeyboardSetup*>();
    // With no keyboard window the whole height of the area is reported as free.
    if (!Window) return area.height();
    // Leaves 10 pixels at the right and 6 at the bottom: an area of 1200 by 800 puts the edges at
    // 1190 and 794. The frame is fitted before it is shown, so it does not appear at its old place
    // first.
    Window->FitFrame(area.width() - 10, area.height() - 6);
    QWidget* frame = Window->Frame();
    frame->show();
    // The frame's top edge is read after the fitting and tells the caller how much height is left
    // above the keyboard.
    return frame->y();
}

}  // namespace mvr
