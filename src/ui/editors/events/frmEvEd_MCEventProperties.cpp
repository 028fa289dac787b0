/*
 * Shows a small window for one event's chord or note, with the part box that displays its control
 * data and a preview that plays it. The constructor builds the window; Set_Properties must follow
 * to load the event and create the box, which some styles lack, so later code tests box_ first.
 * logic_ keeps the chord and the close mode, the box keeps the control block, and ApplyChord
 * changes both together. The box gets its mouse input through the event filter on the part area.
 * Closing stops the preview and hands the result out through Closed.
 */
#include "ui/editors/events/frmEvEd_MCEventProperties.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <algorithm>

#include "base/VGetTickCount.h"
#include "model/ModelGlobals.h"
#include "output/PartPlayers.h"
#include "ui/controls/ControlSupport.h"
#include "ui/input/SharedPopupMenus.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "ui/support/MCPartBox.h"

namespace mvr {

namespace {

// Red sits in the lowest byte: D0 is 208, D2 is 210 and DF is 223. It must match the colour
// painted on the part area, or the box would stand out from it.
constexpr std::uint32_t kPartBackColour = 0x00DFD2D0;  // (208, 210, 223)
// Used for placing the box, for its tips and for the mouse, which must agree: the part area's top
// row is the box's row 22.
constexpr int kBoxTop = -22;  // the box's first pixels lie above the part area

// A child widget does not paint its palette's background by itself; autoFillBackground makes the
// colour show.
void Paint(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace

frmEvEd_MCEventProperties::frmEvEd_MCEventProperties(QWidget* owner)
    : UnloadingDialog(owner), ChannelI(logic_.ChannelI) {
    setObjectName(QStringLiteral("frmEvEd_MCEventProperties"));
    setWindowTitle(QStringLiteral("Properties"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(124, 167);
    Paint(this, QColor(224, 224, 224));

    label1_ = new QLabel(QStringLiteral("Chord/Note:"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    // A font wider than the label's 60 pixels widens the window by the rest,
    // the chord button moving right with it, so that the caption shows whole.
    const int wider = std::max(0, label1_->fontMetrics().horizontalAdvance(label1_->text()) + 2 - 60);
    // With a caption 71 pixels wide, wider is 71 + 2 - 60 = 13: the window becomes 137 wide and
    // the chord button moves from 66 to 79.
    setFixedSize(124 + wider, 167);
    // Wide enough for the window manager to draw the title whole.
    FitWidthToTitle(this);
    label1_->setGeometry(4, 5, 60 + wider, 16);
    command1_ = new QPushButton(QStringLiteral("--"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(66 + wider, 2, 54, 21);
    // An auto-default button can take Enter when it has the focus, which would open the menu or
    // cancel instead of running "Set"; so all three have it off.
    command1_->setAutoDefault(false);
    picture1_ = new QWidget(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setGeometry(3, 26, 117, 117);
    Paint(picture1_, QColor(208, 210, 223));
    // The box's hover follows the pointer without a button held.
    picture1_->setMouseTracking(true);
    picture1_->installEventFilter(this);
    command2_ = new QPushButton(QStringLiteral("Set"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    command2_->setGeometry(3, 145, 57, 20);
    command2_->setAutoDefault(false);
    command3_ = new QPushButton(QStringLiteral("Cancel"), this);
    command3_->setObjectName(QStringLiteral("Command3"));
    command3_->setGeometry(63, 145, 57, 20);
    command3_->setAutoDefault(false);
    playTimer_.setObjectName(QStringLiteral("PlayTimer"));
    playTimer_.setInterval(10);

    ConnectCommand(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // The mode is set before close(), because Closing reads it on the way out. Cancel leaves it
    // untouched.
    const auto set = [this] {
        logic_.CloseMode = 1;
        close();
    };
    ConnectCommand(command2_, &QPushButton::clicked, this, set);
    ConnectCommand(command3_, &QPushButton::clicked, this, [this] { close(); });
    // Enter is "Set", Esc "Cancel", on whichever control has the focus.
    new KeyPreview(this, set, [this] { close(); });
    ConnectCommand(&playTimer_, &QTimer::timeout, this, [this] { PlayTimer_Timer(); });
}

// Covers a window destroyed without being closed. After a normal close the player is already gone
// and this changes nothing more.
frmEvEd_MCEventProperties::~frmEvEd_MCEventProperties() { EndPreview(); }

void frmEvEd_MCEventProperties::Set_Properties(std::int32_t StyleN, std::int32_t Note, std::int32_t ChordType,
                                               const MCCtrlBlock& Block) {
    logic_.Set_Properties(StyleN, Note, ChordType);
    // The box stays null when the style has none or no maker for it is set. The window then edits
    // the chord alone.
    if (MCEventPropertiesLogic::StyleHasBox(StyleN) && MCPartBoxes()) box_ = MCPartBoxes()(StyleN, picture1_);
    if (box_) {
        QWidget* w = box_->Widget();
        w->move(0, kBoxTop);
        w->resize(picture1_->width(), w->height());
        box_->special_CCEventPropertiesMode = true;
        box_->LoadData(Block);
        // Taller than the part area, which clips it: of the box's rows, 22 to 138 show in the 117
        // pixels.
        w->resize(w->width(), 300);
        box_->special_CCEvent_BackColor = kPartBackColour;
        box_->UpdateView();
        // The part area takes the mouse and hands it on in the box's pixels.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->show();
        box_->ctrlPlayClicked = [this] { RunGuarded(QStringLiteral("the part preview"), [this] { StartPreview(); }); };
    }
    command1_->setText(QString::fromStdString(logic_.ButtonCaption()));
}

void frmEvEd_MCEventProperties::Command1_Click() { PopupChordMenu(QCursor::pos()); }

void frmEvEd_MCEventProperties::PopupChordMenu(const QPoint& At) {
    // The key's chords are loaded first, since the captions and the choice below are worked out by
    // the same logic.
    logic_.LoadChordsInKey();
    if (logic_.NoteMode == 1) {
        NoteSelectionMenu& menu = NoteSelectionMenu::Instance();
        // The menu is a single shared instance that keeps its last choice, so both fields are
        // cleared to mark "nothing chosen" before it opens.
        menu.mnu_SelectedNote = -1;
        menu.mnu_SelectedChordType = -1;
        const auto captions = logic_.NoteMenuCaptions();
        for (std::int32_t i = 0; i < 7; ++i)
            menu.Item(i)->setText(QString::fromStdString(captions[static_cast<std::size_t>(i)]));
        menu.SetNoteCaptions();
        QPointer<frmEvEd_MCEventProperties> self(this);
        menu.Popup(At, [self, &menu] {
            if (!self) return;
            // An empty result means there is no valid choice, and the chord, the box and the
            // caption stay as they were.
            if (auto chord = self->logic_.NoteMenuChoice(menu.mnu_SelectedNote, menu.mnu_SelectedChordType))
                self->ApplyChord(chord->first, chord->second);
        });
        return;
    }
    // Chord mode follows the same steps with its own menu and captions: clear, caption, open, then
    // apply.
    ChordSelectionMenu& menu = ChordSelectionMenu::Instance();
    menu.mnu_SelectedNote = -1;
    menu.mnu_SelectedChordType = -1;
    const auto captions = logic_.ChordMenuCaptions();
    for (std::int32_t i = 0; i < 7; ++i)
        menu.Item(i)->setText(QString::fromStdString(captions[static_cast<std::size_t>(i)]));
    menu.SetRootCaptions();
    QPointer<frmEvEd_MCEventProperties> self(this);
    menu.Popup(At, [self, &menu] {
        if (!self) return;
        if (auto chord = self->logic_.ChordMenuChoice(menu.mnu_SelectedNote, menu.mnu_SelectedChordType))
            self->ApplyChord(chord->first, chord->second);
    });
}

void frmEvEd_MCEventProperties::ApplyChord(std::int32_t Note, std::int32_t ChordType) {
    if (box_) {
        // A copy, so the logic changes the block outside the box, and the box takes it over as a
        // whole through LoadData.
        MCCtrlBlock block = box_->GetDataOffset();
        logic_.ApplyChord(Note, ChordType, &block);
        box_->LoadData(block);
        box_->UpdateView();
    } else {
        // Without a box there is no control data to adjust, but the chord still changes.
        logic_.ApplyChord(Note, ChordType, nullptr);
    }
    command1_->setText(QString::fromStdString(logic_.ButtonCaption()));
}

void frmEvEd_MCEventProperties::EndPreview() {
    // Stopped first, so no tick can reach a player that is about to go.
    playTimer_.stop();
    // A preview still sounding ends its notes before its player goes.
    if (previewPlayer_) previewPlayer_->MuteActiveNotes();
    previewPlayer_.reset();
}

void frmEvEd_MCEventProperties::StartPreview() {
    // A second press on play starts again from the beginning instead of sounding over the first.
    EndPreview();
    if (!box_ || !PartPlayers().NewMCPart) return;
    previewPlayer_ = PartPlayers().NewMCPart();
    if (!previewPlayer_) return;
    // The clock is made at the first preview and kept for later ones; the tempo is set anew each
    // time, so a changed song tempo is followed.
    if (!previewClock_)
        previewClock_ = std::make_unique<VGetTickCount>(PreviewMs, nullptr,
                                                        [](float, std::int32_t, double, std::int32_t, double) {});
    previewClock_->CurBPM = SongBPM;
    previewPlayer_->PlayBassPreEvent = true;
    previewPlayer_->AutoAddPreLength = true;
    previewPlayer_->SetStyle(logic_.StyleN);
    previewPlayer_->SetClassParams(0.0, 5.0, logic_.ChannelI, false);
    // The player takes a longer buffer than the box's block, so the block fills the front and the
    // rest stays zero. The block must not be longer than 201 bytes.
    std::array<std::uint8_t, 201> data{};
    const MCCtrlBlock& block = box_->GetDataOffset();
    std::copy(block.begin(), block.end(), data.begin());
    previewPlayer_->LoadData(data);
    playTimer_.start();
    // Still ahead of the first tick, as the timer fires only from the event loop, so playing
    // starts at time zero.
    previewClock_->Reset();
}

void frmEvEd_MCEventProperties::PlayTimer_Timer() {
    if (!previewPlayer_ || !previewClock_) {
        playTimer_.stop();
        return;
    }
    // A false result ends the preview. The player itself stays until the next EndPreview, with its
    // notes silenced.
    if (!previewPlayer_->Play(previewClock_->GetTime())) {
        previewPlayer_->MuteActiveNotes();
        playTimer_.stop();
    }
}

bool frmEvEd_MCEventProperties::eventFilter(QObject* watched, QEvent* event) {
    if (watched != picture1_ || !box_) return UnloadingDialog::eventFilter(watched, event);
    const QEvent::Type t = event->type();
    // The box takes no pointer events of its own: it learns from the part
    // area that the pointer left, and shows its tips for the area.
    if (t == QEvent::Leave) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(box_->Widget(), &leave);
        return false;
    }
    if (t == QEvent::ToolTip) {
        // A tooltip event that a widget does not take climbs to its parent, which for the box is
        // this part area. A forwarded one can thus arrive here again, and Busy breaks the circle.
        if (tipRelay_.Busy()) {
            event->accept();  // the box has no tip there
            return true;
        }
        tipRelay_.Forward(*box_, *static_cast<QHelpEvent*>(event), QPoint(0, kBoxTop));
        return true;
    }
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return UnloadingDialog::eventFilter(watched, event);
    auto* e = static_cast<QMouseEvent*>(event);
    RunGuarded(QStringLiteral("the part box"), [&] {
        const QPoint p = e->position().toPoint();
        const std::int32_t shift = controls::ShiftCode(e->modifiers());
        // From the part area's pixels to the box's: a press at (10, 5) becomes (10, 27).
        const std::int32_t x = p.x(), y = p.y() - kBoxTop;
        if (t == QEvent::MouseButtonPress) {
            box_->UserControl_MouseDown(controls::ButtonCode(e->button()), shift, x, y);
        } else if (t == QEvent::MouseMove) {
            box_->UserControl_MouseMove(controls::ButtonsCode(e->buttons()), shift, x, y);
        } else {
            box_->UserControl_MouseUp(controls::ButtonCode(e->button()), shift, x, y);
            // A release outside the area ends the press without a click, as with an ordinary
            // button. The click follows the MouseUp, and box_ is tested again after that call.
            if (box_ && picture1_->rect().contains(p)) box_->UserControl_Click();
        }
    });
    return true;
}

void frmEvEd_MCEventProperties::Closing() {
    // The sound ends before Closed goes out, so nothing plays on while the receiver works. The
    // values go out after a cancel too, so the receiver has to go by the close mode.
    EndPreview();
    Q_EMIT Closed(logic_.CloseMode, logic_.Note, logic_.ChordType, box_ ? &box_->GetDataOffset() : nullptr);
}

}  // namespace mvr
