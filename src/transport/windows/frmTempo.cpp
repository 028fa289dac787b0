/*
 * Shows the tempo changes of the song as a scrolling list and lets the user move, retune, add and
 * delete them. Update_View walks TempoMap by index, fills one row per change and stores the
 * change's id as a tag on the row's frame, from which the handlers find their change again. The
 * map is not altered here: handlers read it, check the input and send a message. Both text boxes
 * commit through eventFilter, on Enter or on losing the focus, and a shared flag keeps one commit
 * from starting another. Rows are reused and never removed, so the row index held by a callback
 * stays valid.
 */
#include "transport/windows/frmTempo.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <functional>

#include "base/TextRoutines.h"
#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "program/windows/WindowRoutines.h"
#include "transport/SongListsLogic.h"
#include "program/windows/KeyPreview.h"
#include "transport/windows/SongWindowSupport.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"

namespace mvr {
namespace {

constexpr int kWidth = 230;
constexpr int kScrollWidth = 17;
constexpr int kButtonsHeight = 22;
// Holds three buttons: the last starts at 2 + 2 * 19 = 40 and ends at 56.
constexpr int kToolBarWidth = 62;
constexpr int kButtonSize = 16;
constexpr const char* kTagProperty = "Tag";

// Tags are compared and parsed as text; an object that has none yields an empty string.
QString Tag(const QObject* o) { return o->property(kTagProperty).toString(); }

}  // namespace

frmTempo::frmTempo(QWidget* parent) : QMdiSubWindow(parent) {
    setObjectName(QStringLiteral("frmTempo"));
    setWindowTitle(QStringLiteral("Tempo"));
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("TempoContent"));
    setWidget(content_);

    container_ = new QWidget(content_);
    container_->setObjectName(QStringLiteral("ContainerPicture"));
    container_->setAutoFillBackground(true);
    QPalette white = container_->palette();
    white.setColor(QPalette::Window, Qt::white);
    container_->setPalette(white);
    // This widget carries the rows and is moved inside the container, which cuts off what lies
    // outside it. Its height starts at 0 and grows in Update_View.
    picture1_ = new QWidget(container_);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setGeometry(0, 0, 10, 0);
    vscroll_ = new QScrollBar(Qt::Vertical, content_);
    vscroll_->setObjectName(QStringLiteral("VScroll1"));
    vscroll_->setPageStep(6);
    vscroll_->setRange(0, 0);
    vscroll_->setEnabled(false);
    // The value is a pixel offset, so scrolling down moves the list up by the same amount.
    connect(vscroll_, &QScrollBar::valueChanged, this, [this](int v) { picture1_->move(0, -v); });

    addTempo_ = new controls::wbButton(content_);
    addTempo_->setObjectName(QStringLiteral("wbAddTempoChange"));
    addTempo_->SetCaption(QStringLiteral("Add tempo change"));
    addTempo_->setFocusPolicy(Qt::ClickFocus);
    connect(addTempo_, &controls::wbButton::Click, this, [this] { AddTempoChange_Click(); });
    // The help button is kept hidden.
    help_ = new controls::wbButton(content_);
    help_->setObjectName(QStringLiteral("wbHelp"));
    help_->SetCaption(QStringLiteral("?"));
    help_->SetToolTipTextLabel(QStringLiteral("Help"));
    help_->hide();
    // The click is connected even though the button is hidden, and LayoutContent keeps placing it.
    connect(help_, &controls::wbButton::Click, this, [] { ShowHelpPage("marks"); });

    // The controls must exist before this call, which lays them out, and the container must have
    // its width before Update_View sizes the rows.
    SizeToDesign();
    keys_ = new KeyPreview(this);
    Update_View();
    // The window enters Views() after its first rows are built, so a refresh asked for through
    // that entry finds it complete.
    Views().Tempo = this;
}

frmTempo::~frmTempo() {
    // Another window may have taken the entry in the meantime; then it is left alone.
    if (Views().Tempo == this) Views().Tempo = nullptr;
}

// --- Layout --------------------------------------------------------------------------------------------

void frmTempo::LayoutContent() {
    const int w = content_->width();
    const int h = content_->height();
    // With an inside of 230 by 201 the list is 209 wide and 168 high, and the button row starts at
    // y 176, which leaves 6 pixels between them.
    const int listHeight = std::max(0, h - kButtonsHeight - 11);
    container_->setGeometry(2, 2, std::max(0, w - 4 - kScrollWidth), listHeight);
    vscroll_->setGeometry(w - 2 - kScrollWidth, 2, kScrollWidth, listHeight);
    const int y = h - kButtonsHeight - 3;
    addTempo_->setGeometry(2, y, 140, kButtonsHeight);
    help_->setGeometry(w - 2 - 26, y, 26, kButtonsHeight);
    // PlaceRow takes its width from picture1_, so this must come before the loop. Only the width
    // changes, as the height follows from the number of rows.
    picture1_->resize(container_->width(), picture1_->height());
    for (std::int32_t r = 0; r < static_cast<std::int32_t>(rows_.size()); ++r) PlaceRow(r);
    UpdateScrollBar();
}

void frmTempo::PlaceRow(std::int32_t r) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    const int w = picture1_->width();
    const int top = kSongListRowHeight * r;
    row.Shape1->setGeometry(0, top, w, kSongListRowHeight);
    row.Text1->setGeometry(6, top + 5, 62, 18);
    row.Label1->setGeometry(74, top + 6, 30, 16);
    row.Text2->setGeometry(104, top + 5, 38, 18);
    // The tempo box ends at 142, so the toolbar never starts left of 146. In a list 209 wide the
    // right-aligned place would be 209 - 62 - 2 = 145, so 146 is used and the toolbar ends at 208.
    row.CoolToolBar1->setGeometry(std::max(146, w - kToolBarWidth - 2), top + 5, kToolBarWidth, 18);
}

void frmTempo::UpdateScrollBar() {
    // The range depends on the rows shown and on the container's height, so this runs after a
    // layout and after a rebuild of the list.
    const ListScroll s = ListScrollRange(rowsShown_, container_->height());
    if (!s.Enabled) {
        vscroll_->setValue(0);
        vscroll_->setEnabled(false);
        return;
    }
    vscroll_->setMaximum(s.Max);
    vscroll_->setEnabled(true);
}

void frmTempo::SizeToDesign() {
    ResizeInside(this, content_, QSize(kWidth, kMaxInsideHeight));
    // Called directly as well, since a resize to the size the window already has brings no resize
    // event.
    LayoutContent();
}

void frmTempo::showEvent(QShowEvent* event) {
    // In the frame the title bar may take another height than it did when the
    // window was made.
    if (!sized_) {
        // The flag limits this to the first showing, so later showings keep the size the user
        // chose.
        sized_ = true;
        SizeToDesign();
    }
    QMdiSubWindow::showEvent(event);
}

void frmTempo::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    // The inside is measured after the base class has resized it. If it is too high, the window
    // shrinks by the surplus and the event from that second resize does the layout.
    const int excess = content_->height() - kMaxInsideHeight;
    if (excess > 0) {
        resize(width(), height() - excess);
        return;
    }
    LayoutContent();
}

void frmTempo::closeEvent(QCloseEvent* event) {
    // Only the end of the program really closes the window. Otherwise it is hidden with its rows
    // kept, and Update_View can go on refreshing it.
    if (ProgramClosing()) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    event->ignore();
    hide();
}

// --- Rows --------------------------------------------------------------------------------------------

void frmTempo::CreateRow(std::int32_t r) {
    // r has to be the next free index, rows_.size(), because the row is appended and the toolbar's
    // callback keeps r for good.
    Row row;
    const QString n = QString::number(r);
    row.Shape1 = new QFrame(picture1_);
    row.Shape1->setObjectName(QStringLiteral("Shape1_") + n);
    row.Shape1->setFrameShape(QFrame::Box);
    row.Shape1->setFrameShadow(QFrame::Plain);
    // Makes both text boxes alike, including the event filter through which their commits arrive.
    // It holds n by reference, so it must not outlive this call.
    const auto box = [this, &n](const char* name) {
        auto* t = new QLineEdit(picture1_);
        t->setObjectName(QString::fromLatin1(name) + n);
        t->setFrame(false);
        t->setAlignment(Qt::AlignCenter);
        t->setFocusPolicy(Qt::ClickFocus);
        t->installEventFilter(this);
        return t;
    };
    row.Text1 = box("Text1_");
    row.Label1 = new QLabel(QStringLiteral("Bpm:"), picture1_);
    row.Label1->setObjectName(QStringLiteral("Label1_") + n);
    row.Text2 = box("Text2_");
    row.CoolToolBar1 = new controls::CoolToolBar(picture1_);
    row.CoolToolBar1->setObjectName(QStringLiteral("CoolToolBar1_") + n);
    // Buttons 0, 1 and 3; 2 is not shown.
    row.CoolToolBar1->SetzImg(0, ButtonPicture(ButtonGlyph::Plus, 12));
    row.CoolToolBar1->SetzImg(1, ButtonPicture(ButtonGlyph::Minus, 12));
    row.CoolToolBar1->SetzImg(3, ButtonPicture(ButtonGlyph::Delete, 12));
    row.CoolToolBar1->AddButton(0, 2, 1, kButtonSize, kButtonSize, "+", 0);
    row.CoolToolBar1->AddButton(1, 2 + (kButtonSize + 3), 1, kButtonSize, kButtonSize, "-", 0);
    // Button 3 takes the third place, at x 40, so no gap shows for the missing number 2. The
    // number is what CoolToolBar1_ButtonClicked switches on.
    row.CoolToolBar1->AddButton(3, 2 + 2 * (kButtonSize + 3), 1, kButtonSize, kButtonSize, "Delete", 0);
    connect(row.CoolToolBar1, &controls::CoolToolBar::ButtonClicked, this,
            [this, r](std::int32_t button) { CoolToolBar1_ButtonClicked(r, button); });
    rows_.push_back(row);
    for (QWidget* w : {static_cast<QWidget*>(row.Shape1), static_cast<QWidget*>(row.Text1),
                       static_cast<QWidget*>(row.Label1), static_cast<QWidget*>(row.Text2),
                       static_cast<QWidget*>(row.CoolToolBar1)})
    PlaceRow(r);
}

void frmTempo::ShowRow(std::int32_t r, bool visible) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    row.Shape1->setVisible(visible);
    row.Text1->setVisible(visible);
    row.Label1->setVisible(visible);
    row.Text2->setVisible(visible);
    row.CoolToolBar1->setVisible(visible);
}

std::optional<std::int32_t> frmTempo::IdOfRow(std::int32_t r) const {
    // A hidden row still carries the id it showed last, so the check against rowsShown_ is what
    // keeps that id from being used.
    if (r < 0 || r >= rowsShown_ || r >= static_cast<std::int32_t>(rows_.size())) return std::nullopt;
    bool ok = false;
    const int id = Tag(rows_[static_cast<std::size_t>(r)].Shape1).toInt(&ok);
    if (!ok) return std::nullopt;
    // The id is not looked up in the map here; the toolbar handler does that for itself.
    return id;
}

void frmTempo::Update_View() {
    std::int32_t n = 0;
    std::int32_t id = 0;
    double beat = 0.0;
    std::int32_t bpm = 0;
    // GetTempoChange fills id, beat and bpm for index n, and its false result ends the loop, so n
    // is then the number of changes. An empty map gives n = 0 and every existing row is hidden.
    while (TempoMap.GetTempoChange(n, id, beat, bpm)) {
        if (n >= static_cast<std::int32_t>(rows_.size())) CreateRow(n);
        Row& row = rows_[static_cast<std::size_t>(n)];
        PlaceRow(n);
        const QString position = QString::fromStdString(BeatsToBarBeatText(beat, 0));
        row.Text1->setText(position);
        // Text and tag get the same string, so a commit sees an edit as any difference between
        // them. Text not yet committed is replaced here.
        row.Text1->setProperty(kTagProperty, position);
        const QString tempo = QString::number(bpm);
        row.Text2->setText(tempo);
        row.Text2->setProperty(kTagProperty, tempo);
        row.Shape1->setProperty(kTagProperty, QString::number(id));
        // Keeps the frame beneath the boxes and the toolbar, so that it does not cover them.
        row.Shape1->lower();
        ShowRow(n, true);
        ++n;
    }
    for (std::int32_t r = n; r < static_cast<std::int32_t>(rows_.size()); ++r) ShowRow(r, false);
    rowsShown_ = n;
    // The height follows the row count and must be set whenever the count changes, or rows at the
    // end would be cut off.
    picture1_->resize(container_->width(), kSongListRowHeight * n);
    UpdateScrollBar();
}

// --- What the user does --------------------------------------------------------------------------------

void frmTempo::CoolToolBar1_ButtonClicked(std::int32_t Row, std::int32_t Button) {
    const std::optional<std::int32_t> id = IdOfRow(Row);
    if (!id) return;
    double beat = 0.0;
    // Starts negative so that a lookup that sets no tempo can be recognised below.
    std::int32_t bpm = -1;
    TempoMap.GetTempoChange_byID(*id, beat, bpm);
    if (bpm < 0) return;  // the change is gone
    switch (Button) {
        case 0:
        case 1:
            // Button 0 steps up and button 1 steps down by the same amount. TempoStep may give no
            // value, and then no message is sent.
            if (const std::optional<std::int32_t> next = TempoStep(bpm, Button == 0 ? kTempoStepBPM : -kTempoStepBPM))
                SendMsg(Msg_SetTempoChangeBPM, *id, *next);
            break;
        case 3: SendMsg(Msg_DeleteTempoChange, *id); break;
        default: break;
    }
}

void frmTempo::RefuseValue(QLineEdit* Box) {
    // The box shows its value again before the message, so the focus the
    // message takes finds nothing left to commit.
    Box->setText(Tag(Box));
    ui::MsgBox(kInvalidValueMessage, ui::Buttons::OK, ui::Icon::Error);
    MarkDialogClosed();
}

void frmTempo::Text1_Commit(std::int32_t Row) {
    // A message or a message box sent from a commit can take the focus from the box, and that
    // focus loss would call a commit again. The flag, shared by both boxes, turns such a nested
    // call away.
    if (committing_ || Row < 0 || Row >= static_cast<std::int32_t>(rows_.size())) return;
    const std::optional<std::int32_t> id = IdOfRow(Row);
    if (!id) return;
    QLineEdit* box = rows_[static_cast<std::size_t>(Row)].Text1;
    // Without a change nothing is parsed or sent, so clicking through the boxes has no effect.
    if (box->text() == Tag(box)) return;
    committing_ = true;
    // The id goes along so that the position is judged for this change; AddTempoChange_Click
    // passes Const_NoValue there, as it has no change yet.
    if (const std::optional<double> beat = TempoChangePosition(TempoMap, box->text().toStdString(), *id))
        SendMsg(Msg_MoveTempoChange, *id, *beat);
    else
        RefuseValue(box);
    // Reached after a sent message and after a refusal alike; left set, the flag would block later
    // commits in both boxes.
    committing_ = false;
}

void frmTempo::Text2_Commit(std::int32_t Row) {
    if (committing_ || Row < 0 || Row >= static_cast<std::int32_t>(rows_.size())) return;
    const std::optional<std::int32_t> id = IdOfRow(Row);
    if (!id) return;
    QLineEdit* box = rows_[static_cast<std::size_t>(Row)].Text2;
    if (box->text() == Tag(box)) return;
    committing_ = true;
    // The tempo box follows the same steps as the position box, with TempoFromText as the check.
    // Text it gives no value for is refused, and the box returns to its tagged text.
    if (const std::optional<std::int32_t> bpm = TempoFromText(box->text().toStdString()))
        SendMsg(Msg_SetTempoChangeBPM, *id, *bpm);
    else
        RefuseValue(box);
    committing_ = false;
}

void frmTempo::AddTempoChange_Click() {
    // The play position is offered as the default, written in the same bar and beat form as the
    // rows.
    const std::optional<std::string> answer =
        ui::InputBox("Position:", ui::kProgramTitle, BeatsToBarBeatText(PlayPos, 0));
    MarkDialogClosed();
    // No answer and an empty answer both end here without adding a change.
    if (!answer || answer->empty()) return;
    if (const std::optional<double> beat = TempoChangePosition(TempoMap, *answer, Const_NoValue))
        SendMsg(Msg_AddTempoChange, *beat, kNewTempoChangeBPM);
}

bool frmTempo::eventFilter(QObject* watched, QEvent* event) {
    const bool focusOut = event->type() == QEvent::FocusOut;
    // The type is tested first, because the cast to QKeyEvent is valid only for a key event. Both
    // the main Enter key and the one on the number pad count.
    const bool enter = event->type() == QEvent::KeyPress &&
                       (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    if (focusOut || enter) {
        for (std::int32_t r = 0; r < static_cast<std::int32_t>(rows_.size()); ++r) {
            const Row& row = rows_[static_cast<std::size_t>(r)];
            if (row.Text1 == watched) {
                Text1_Commit(r);
                // Enter is consumed by returning true, so the box does not see it. For a focus
                // loss this returns false, and the box goes on to handle the event itself.
                return enter;
            }
            if (row.Text2 == watched) {
                Text2_Commit(r);
                return enter;
            }
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

}  // namespace mvr
