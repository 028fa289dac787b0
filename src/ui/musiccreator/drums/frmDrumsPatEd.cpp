/*
 * Builds the pattern editor window around the drum grid and connects its controls to logic_, which
 * holds the state and works on the grid's model. An edit in a control writes its value to logic_;
 * commands change logic_ and ShowState then copies the state back, with showing_ set so that this
 * copy is not taken for an edit. A one millisecond timer drives the preview through Tick until the
 * preview ends or Stop is called. ShowDrumsPatEd keeps one window and brings it forward on later
 * calls.
 */
#include "ui/musiccreator/drums/frmDrumsPatEd.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ui/controls/ControlSupport.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"
#include "ui/musiccreator/drums/DrumsEdCtrl.h"
#include "ui/musiccreator/drums/frmDrumsSoundSelection.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/TypedBoxes.h"
#include "ui/program/WindowRoutines.h"
#include "ui/transport/SongWindowSupport.h"

namespace mvr {

namespace {

constexpr std::uint32_t kWindowBackColor = 0xDFD2D0;
constexpr std::uint32_t kGridBackColor = 0xF0F0F0;
// Base measures in pixels, before BuildControls and PlaceGroupChecks add what wider text or check
// boxes need.
constexpr int kWindowWidth = 483;
constexpr int kWindowHeight = 189;
constexpr int kNameWidth = 40;  // the rows' name boxes
constexpr int kTitleLeft = 404;  // the group titles' boxes
constexpr int kTitleWidth = 61;
constexpr int kCheckLeft = 468;  // their check boxes, 3 pixels after them
// The widest a title's box grows; a longer title scrolls in it.
constexpr int kWidestTitleBox = 200;
// The steps are 21, 21, 20, 20 and 21, so a row's top must be looked up and cannot be computed
// from its number.
constexpr int kRowY[kDrumRows] = {44, 65, 86, 106, 126, 147};
constexpr int kGroupY[kDrumOptionalGroups] = {48, 72, 96, 120, 144};

// Toolbar buttons: index and x.
enum ToolbarButton : std::int32_t { kLoad = 0, kSave = 1, kDelete = 2, kPlay = 3, kStop = 4, kNew = 5 };
struct ToolbarPlace {
    std::int32_t Index;
    std::int32_t X;
    const char* Caption;
};
constexpr ToolbarPlace kToolbar[] = {{kNew, 0, "New"},     {kLoad, 26, "Load"}, {kSave, 48, "Save"},
                                     {kDelete, 70, "Delete"}, {kPlay, 106, "Play"}, {kStop, 128, "Stop"}};

// The lowest byte is red: 0xDFD2D0 gives red 208, green 210 and blue 223.
QColor FromBgr(std::uint32_t Bgr) { return QColor(Bgr & 0xFF, (Bgr >> 8) & 0xFF, (Bgr >> 16) & 0xFF); }

// "New": a blank page with its corner folded.
QImage NewPagePicture() {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(Qt::white);
    const QPoint page[] = {{4, 2}, {12, 2}, {16, 6}, {16, 17}, {4, 17}};
    p.drawPolygon(page, 5);
    p.drawPolyline(std::array<QPoint, 3>{QPoint(12, 2), QPoint(12, 6), QPoint(16, 6)}.data(), 3);
    return image;
}

QImage ToolbarPicture(std::int32_t Index) {
    switch (Index) {
    case kLoad: return ButtonPicture(ButtonGlyph::Load, 20);
    case kSave: return ButtonPicture(ButtonGlyph::Save, 20);
    case kDelete: return ButtonPicture(ButtonGlyph::Delete, 20);
    case kPlay: return ButtonPicture(ButtonGlyph::Play, 20);
    case kStop: return ButtonPicture(ButtonGlyph::Stop, 20);
    // Serves kNew, which has no glyph of its own here.
    default: return NewPagePicture();
    }
}

// Sets both roles because text boxes fill their field with Base, while plain widgets use Window.
// Without the automatic fill a bare frame would show its parent's colour.
void SetBack(QWidget* Widget, std::uint32_t Bgr) {
    QPalette pal = Widget->palette();
    pal.setColor(QPalette::Window, FromBgr(Bgr));
    pal.setColor(QPalette::Base, FromBgr(Bgr));
    Widget->setPalette(pal);
    Widget->setAutoFillBackground(true);
}

QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text, int X, int Y, bool Underlined = false) {
    auto* label = new QLabel(Text, Parent);
    label->setObjectName(QString::fromLatin1(Name));
    QFont font = label->font();
    font.setUnderline(Underlined);
    label->setFont(font);
    label->move(X, Y);
    // Must follow the font and the text, since callers place neighbours by the label's right edge.
    label->adjustSize();
    return label;
}

// Becomes null by itself when the window is destroyed, so the next ShowDrumsPatEd makes a new one.
QPointer<frmDrumsPatEd> gWindow;

// How close (ms) the next hit of the preview must be for a pass to wait for
// it, and the sleeps the wait is made of.
constexpr std::int64_t kPreviewWaitMs = 2;
constexpr std::chrono::microseconds kPreviewWaitStep{100};

}  // namespace

// logic_ keeps to the grid's own model, so the grid must be constructed before it.
frmDrumsPatEd::frmDrumsPatEd(QWidget* Owner, DrumPatternEditorLogic::Clock Clock,
                             DrumPatternEditorLogic::NoteSender Send)
    : QWidget(Owner, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      grid_(new DrumsEdCtrl(this)),
      logic_(grid_->Model(), std::move(Clock), std::move(Send)) {
    setObjectName(QStringLiteral("frmDrumsPatEd"));
    setWindowTitle(QStringLiteral("Pattern Editor"));
    SetBack(this, kWindowBackColor);
    // Must come before ShowState, which writes into these controls without testing that they
    // exist.
    BuildControls();

    // The timer is a member and also a child. Members are destroyed before QObject deletes its
    // children, and the timer then leaves the child list, so it is not deleted twice.
    previewTimer_.setParent(this);
    previewTimer_.setObjectName(QStringLiteral("PreviewTimer"));
    previewTimer_.setInterval(1);
    ConnectCommand(&previewTimer_, &QTimer::timeout, this, [this] { Tick(); });

    // The window's load.
    logic_.Load();
    ShowState();
}

frmDrumsPatEd::~frmDrumsPatEd() = default;

// Places the controls at their base spots and shifts them where the font needs more room. Handlers
// of editable controls do nothing while showing_ is set.
void frmDrumsPatEd::BuildControls() {
    Combo1_ = new QComboBox(this);
    Combo1_->setObjectName(QStringLiteral("Combo1"));
    Combo1_->setEditable(true);
    // Keeps a typed name out of the list when Enter is pressed; the entries come from PatternList
    // alone.
    Combo1_->setInsertPolicy(QComboBox::NoInsert);
    Combo1_->setGeometry(0, 0, 165, 21);
    ConnectCommand(Combo1_, &QComboBox::currentTextChanged, this, [this](const QString& Text) {
        // Without this test, clearing the list in ShowState would write an empty name back to the
        // logic.
        if (!showing_) logic_.NameText = Text.toStdString();
    });

    toolbar_ = new controls::CoolToolBar(this);
    toolbar_->setObjectName(QStringLiteral("CoolToolBar1"));
    toolbar_->setGeometry(168, 0, 149, 23);
    for (const ToolbarPlace& b : kToolbar) {
        toolbar_->SetzImg(b.Index, controls::PictureFromImage(ToolbarPicture(b.Index)));
        toolbar_->AddButton(b.Index, b.X, 1, 20, 20, b.Caption, 0);
    }
    ConnectCommand(toolbar_, &controls::CoolToolBar::ButtonClicked, this,
                   [this](std::int32_t Index) { ToolbarClicked(Index); });

    QLabel* bpm = MakeLabel(this, "Label3", QStringLiteral("BPM:"), 320, 4);
    Text3_ = new QLineEdit(QString::fromStdString(logic_.TempoText), this);
    Text3_->setObjectName(QStringLiteral("Text3"));
    // The tempo box holds the widest tempo whole, after its whole label; the
    // "+" and "-" move right by what it grows.
    const int tempoLeft = std::max(352, bpm->geometry().right() + 2);
    const int tempoWidth = std::max(25, WidthForText(Text3_, QString::number(kHighestPreviewTempo)));
    Text3_->setGeometry(tempoLeft, 2, tempoWidth, 19);
    // Growth past the base right edge of 377: a label ending at 355 puts the box at 357, and with
    // the base width of 25 this gives 357 + 25 - 377 = 5.
    const int tempoGrow = tempoLeft + tempoWidth - (352 + 25);
    TakeDigitsOnly(Text3_);
    ConnectCommand(Text3_, &QLineEdit::textChanged, this, [this](const QString& Text) {
        if (!showing_) logic_.TempoText = Text.toStdString();
    });
    for (int i = 0; i < 2; ++i) {
        auto* b = new controls::wbButton(this);
        b->setObjectName(QStringLiteral("wbButton1_%1").arg(i));
        b->SetCaption(i == 0 ? QStringLiteral("+") : QStringLiteral("-"));
        b->setGeometry((i == 0 ? 380 : 400) + tempoGrow, 3, 17, 17);
        ConnectCommand(b, &controls::wbButton::Click, this, [this, i] {
            if (i == 0) logic_.TempoUp();
            else logic_.TempoDown();
            // The buttons change the logic alone; the tempo box shows the new value after this.
            ShowState();
        });
        tempoButtons_[static_cast<std::size_t>(i)] = b;
    }

    // A grey line under the top bar; short black lines between the row buttons.
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("Line1"));
    // Kept because PlaceGroupChecks must stretch the line whenever the window gets wider.
    line1_ = top;
    SetBack(top, 0x808080);
    for (int r = 0; r < kDrumRows; ++r) {
        const std::size_t i = static_cast<std::size_t>(r);
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Command1_%1").arg(r));
        button->setGeometry(0, kRowY[r], 24, 20);
        button->setAutoDefault(false);
        ConnectCommand(button, &QPushButton::clicked, this, [this, r] { PickRowSound(r, true); });
        Command1_[i] = button;

        auto* name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("Text2_%1").arg(r));
        name->setGeometry(24, kRowY[r], kNameWidth, 20);
        name->setReadOnly(true);
        name->setFrame(false);
        name->setAlignment(Qt::AlignCenter);
        SetBack(name, RowColors[i]);
        // A line edit has no click signal, so eventFilter watches these boxes to play or pick the
        // row's sound.
        name->installEventFilter(this);
        Text2_[i] = name;

        if (r > 0) {
            auto* line = new QFrame(this);
            line->setObjectName(QStringLiteral("Line2_%1").arg(r));
            // One pixel above the row's button: row 1 gives y = 64, just below button 0, which
            // ends at 63. Where the step is 20, as at row 4, the line at 125 covers the last pixel
            // row of the button above.
            line->setGeometry(0, kRowY[r] - 1, 24, 1);
            SetBack(line, 0x000000);
        }
    }

    // The name boxes hold the widest name a row can take, in the font in use;
    // wider names push the grid and the optional groups to the right, and the
    // window grows by as much.
    int nameWidth = kNameWidth;
    for (std::int32_t note = kLowestDrumRowNote; note <= kHighestDrumRowNote; ++note)
        nameWidth = std::max(nameWidth, WidthForText(Text2_[0], QString::fromStdString(DrumSoundName(note))));
    // A widest name of 52 pixels gives 12, which moves the grid from 64 to 76.
    const int grow = nameWidth - kNameWidth;
    // Needed again whenever titles change, because their growth is added on top of this one.
    nameGrow_ = grow;
    for (QLineEdit* name : Text2_) name->resize(nameWidth, name->height());
    setFixedSize(kWindowWidth + grow, kWindowHeight);
    // Reads the width just set, so it must come after setFixedSize.
    top->setGeometry(0, 24, width(), 1);
    grid_->setObjectName(QStringLiteral("DrumsEdCtrl1"));
    // 64 is the row button's 24 plus the base name width of 40, so the grid starts where the name
    // boxes end.
    grid_->setGeometry(64 + grow, 24, kDrumGridWidth, kDrumGridHeight);
    grid_->ReadProperties(kGridBackColor, 0x000000, true);

    MakeLabel(this, "Label1", QStringLiteral("Optional hits:"), 392 + grow, 28, true);
    for (int g = 0; g < kDrumOptionalGroups; ++g) {
        const std::size_t i = static_cast<std::size_t>(g);
        const std::string labelName = "Label4_" + std::to_string(g);
        MakeLabel(this, labelName.c_str(), QStringLiteral("%1-").arg(g + 1), 392 + grow, kGroupY[g] + 4);
        auto* title = new QLineEdit(this);
        title->setObjectName(QStringLiteral("Text4_%1").arg(g));
        title->setGeometry(kTitleLeft + grow, kGroupY[g], kTitleWidth, 19);
        ConnectCommand(title, &QLineEdit::textChanged, this, [this, i](const QString& Text) {
            if (!showing_) logic_.TitleTexts[i] = Text.toStdString();
        });
        Text4_[i] = title;
        auto* check = new QCheckBox(this);
        check->setObjectName(QStringLiteral("Check1_%1").arg(g));
        // At least as large as the style draws its box; placed across with the
        // others below.
        const QSize box = check->sizeHint().expandedTo(QSize(13, 13));
        // The left edge is provisional; PlaceGroupChecks sets it once every box exists.
        check->setGeometry(0, kGroupY[g] + 4, box.width(), box.height());
        ConnectCommand(check, &QCheckBox::toggled, this, [this, i](bool On) {
            if (!showing_) logic_.GroupChecked[i] = On;
        });
        Check1_[i] = check;
    }
    // No title has grown yet. The call lines up the check boxes and widens the window if their
    // style makes them large.
    PlaceGroupChecks(0);

    // Each option at its place, or after the whole "Align:" label or the option
    // before it where the font in use makes them wider.
    QLabel* align = MakeLabel(this, "Label2", QStringLiteral("Align:"), 4, 171, true);
    // right() is the last pixel inside, so + 3 leaves two free: a label ending at 40 moves "None"
    // from 36 to 43.
    int nextLeft = align->geometry().right() + 3;
    const struct {
        int Index;
        const char* Caption;
        int X;
    } options[] = {{kAlignNone, "None", 36}, {kAlignQuarter, "1/4", 88}, {kAlignSixteenth, "1/16", 128}};
    for (const auto& o : options) {
        auto* option = new QRadioButton(QString::fromLatin1(o.Caption), this);
        option->setObjectName(QStringLiteral("Option1_%1").arg(o.Index));
        option->adjustSize();
        option->move(std::max(o.X, nextLeft), 172);
        nextLeft = option->geometry().right() + 3;
        const int index = o.Index;
        ConnectCommand(option, &QRadioButton::toggled, this, [this, index](bool On) {
            // The option being switched off sends toggled as well; testing On makes one choice
            // call ChooseAlign once.
            if (On && !showing_) logic_.ChooseAlign(index);
        });
        Option1_[static_cast<std::size_t>(o.Index)] = option;
    }
}

// Copies the logic's state into the controls and the grid. Call it after a command that changes
// logic_, or the window goes on showing old values.
void frmDrumsPatEd::ShowState() {
    showing_ = true;
    const QString name = QString::fromStdString(logic_.NameText);
    Combo1_->clear();
    for (const std::string& entry : logic_.PatternList) Combo1_->addItem(QString::fromStdString(entry));
    // Put back after the list is filled, because adding the first entry to an empty combo box also
    // puts that entry in its text.
    Combo1_->setEditText(name);
    Text3_->setText(QString::fromStdString(logic_.TempoText));
    for (std::size_t r = 0; r < kDrumRows; ++r) {
        Command1_[r]->setText(QString::fromStdString(logic_.RowCaptions[r]));
        Text2_[r]->setText(QString::fromStdString(logic_.RowNames[r]));
        Text2_[r]->setCursorPosition(0);  // a long name shows from its start
    }
    for (std::size_t g = 0; g < kDrumOptionalGroups; ++g) {
        Text4_[g]->setText(QString::fromStdString(logic_.TitleTexts[g]));
        Text4_[g]->setCursorPosition(0);  // a long title shows from its start
        Check1_[g]->setChecked(logic_.GroupChecked[g]);
    }
    FitTitleBoxes();
    // AlignOption is used directly as an index, so it must be one of the three option values. A
    // null entry leaves the present choice as it is.
    if (QRadioButton* option = Option1_[static_cast<std::size_t>(logic_.AlignOption)]) option->setChecked(true);
    // The model does not repaint the grid by itself, and a command may have changed its hits.
    grid_->Refresh();
    showing_ = false;
}

// Gives the boxes one common width, that of the widest title held between 61 and 200. A title
// needing 90 gives a growth of 29. ShowState calls this, so the boxes do not change size during
// typing.
void frmDrumsPatEd::FitTitleBoxes() {
    int titleWidth = kTitleWidth;
    for (const QLineEdit* title : Text4_) titleWidth = std::max(titleWidth, WidthForText(title, title->text()));
    titleWidth = std::min(titleWidth, kWidestTitleBox);
    // The boxes share one width, so the first speaks for the rest, and an unchanged width spares
    // resizing the window.
    if (Text4_[0]->width() == titleWidth) return;
    for (QLineEdit* title : Text4_) title->resize(titleWidth, title->height());
    PlaceGroupChecks(titleWidth - kTitleWidth);
}

// Lines up the check boxes after the title boxes and sets the window's width. The gap is 468 -
// (404 + 61) = 3. With no growth, check boxes 20 wide have their right edge at 488, so the window
// becomes 491 wide instead of 483.
void frmDrumsPatEd::PlaceGroupChecks(int TitleGrow) {
    const int left = kCheckLeft + nameGrow_ + TitleGrow;
    const int gap = kCheckLeft - (kTitleLeft + kTitleWidth);
    int right = 0;
    for (QCheckBox* check : Check1_) {
        check->move(left, check->y());
        right = std::max(right, check->x() + check->width());
    }
    setFixedSize(std::max(kWindowWidth + nameGrow_ + TitleGrow, right + gap), kWindowHeight);
    // Must follow setFixedSize, since it reads the new width.
    line1_->resize(width(), line1_->height());
}

// Sets the name alone and loads nothing; showing_ keeps the combo box from reporting the text back
// as an edit.
void frmDrumsPatEd::SetPatternName(const std::string& Name) {
    logic_.NameText = Name;
    showing_ = true;
    Combo1_->setEditText(QString::fromStdString(Name));
    showing_ = false;
}

bool frmDrumsPatEd::LoadFile(std::int32_t SelectFile) {
    const bool loaded = logic_.LoadFile(SelectFile);
    // Runs after a failed load as well, so the controls agree with whatever the logic then holds.
    ShowState();
    return loaded;
}

void frmDrumsPatEd::InitNewFile() {
    logic_.InitNewFile();
    ShowState();
}

bool frmDrumsPatEd::SaveFile() {
    const bool saved = logic_.SaveFile();
    ShowState();
    return saved;
}

// Commands that go through LoadFile, SaveFile or InitNewFile get their ShowState there; deleting
// calls the logic directly and so needs its own.
void frmDrumsPatEd::ToolbarClicked(std::int32_t Index) {
    switch (Index) {
    case kLoad: LoadFile(-1); break;
    case kSave: SaveFile(); break;
    case kDelete:
        logic_.DeleteFile();
        ShowState();
        break;
    case kPlay: Play(); break;
    case kStop: Stop(); break;
    case kNew: InitNewFile(); break;
    default: break;
    }
}

// The timer starts only when the logic accepts the start, after the state has been shown.
void frmDrumsPatEd::Play() {
    if (!logic_.Play()) return;
    ShowState();
    previewTimer_.start();
}

// Also called by Tick when the preview ends by itself, and by closeEvent whether or not one is
// running, so it must do no harm when idle.
void frmDrumsPatEd::Stop() {
    previewTimer_.stop();
    logic_.Stop();
    grid_->Refresh();
}

// Runs one pass of the preview. The play line's place is noted first, so that the grid is
// refreshed only when the line has moved by a pixel and not on each millisecond.
void frmDrumsPatEd::Tick() {
    const std::int32_t x = grid_->Model().PlayLineX();
    logic_.PreviewTick();
    // The timer wakes at some point of a millisecond, so a hit due just after a
    // pass would wait up to a period more. On the machine's clock a pass that
    // finds the next hit due within kPreviewWaitMs waits for it here, in short
    // sleeps rather than spinning, and plays it on the millisecond.
    if (logic_.OnRealClock()) {
        // At most two waits, so that the pass returns to the event loop. If the time is 1000 and
        // hits are due at 1002, 1003 and 1005, the first two are waited for here and the third is
        // left to the timer.
        for (int waits = 0; waits < 2 && logic_.Previewing(); ++waits) {
            const std::int64_t at = logic_.NextPreviewWorkMs();
            // Work already due gives a zero or negative difference, so it is played at once
            // without a sleep.
            if (at - logic_.Now() > kPreviewWaitMs) break;
            while (logic_.Now() < at) std::this_thread::sleep_for(kPreviewWaitStep);
            logic_.PreviewTick();
        }
    }
    // The preview can end inside PreviewTick, and the timer must then be stopped from here.
    if (!logic_.Previewing()) {
        Stop();
        return;
    }
    if (grid_->Model().PlayLineX() != x) grid_->Refresh();
}

// The row is noted in the logic because the picker later reports just a note. With SelectCurrent
// the picker is given the row's present note, otherwise 0; the row buttons use the first way, a
// double click on a name the second.
void frmDrumsPatEd::PickRowSound(std::int32_t Row, bool SelectCurrent) {
    logic_.RowBeingPicked = Row;
    // A new pick replaces the picker still open.
    if (picker_ != nullptr) picker_->close();
    frmDrumsSoundSelection* picker = ShowDrumsSoundSelection(SelectCurrent ? logic_.RowNote(Row) : 0);
    picker_ = picker;
    ConnectCommand(picker, &frmDrumsSoundSelection::Closed, this, [this](int Note) {
        logic_.frmSoundSel_Closed(Note);
        ShowState();
    });
    connect(picker, &QObject::destroyed, this, [this, picker] {
        // An old picker may be destroyed after a new one has opened; the comparison keeps it from
        // clearing the newer pointer.
        if (picker_ == picker) picker_ = nullptr;
    });
}

frmDrumsSoundSelection* frmDrumsPatEd::SoundPicker() const { return picker_; }

// Qt sends a press before a double click, so double clicking a name first plays the row's sound
// and then opens the picker. The events are only observed and still go on to the box.
bool frmDrumsPatEd::eventFilter(QObject* Watched, QEvent* Event) {
    for (std::int32_t r = 0; r < kDrumRows; ++r) {
        if (Watched != Text2_[static_cast<std::size_t>(r)]) continue;
        if (Event->type() == QEvent::MouseButtonPress) logic_.PlayRowSound(r);
        if (Event->type() == QEvent::MouseButtonDblClick) PickRowSound(r, false);
    }
    return QWidget::eventFilter(Watched, Event);
}

void frmDrumsPatEd::closeEvent(QCloseEvent* Event) {
    // Closing a window normally just hides it, so without this the preview would play on unseen.
    Stop();
    QWidget::closeEvent(Event);
}

// The window is centred on its first showing only; later calls leave it where the user put it and
// do not use Owner.
frmDrumsPatEd* ShowDrumsPatEd(QWidget* Owner) {
    const bool first = gWindow.isNull();
    if (first) gWindow = new frmDrumsPatEd(Owner);
    if (first) ShowCentredOver(gWindow, Owner);
    else {
        gWindow->show();
        gWindow->raise();
        gWindow->activateWindow();
    }
    return gWindow;
}

}  // namespace mvr
