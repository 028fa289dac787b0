/*
 * Lists the song's tempo changes and turns the user's edits into messages. Update_View fills the
 * rows from TempoMap and stores the change's id as a tag on the row frame and the shown text as a
 * tag on each box. Edits go the other way: eventFilter notices a box being left or confirmed,
 * CommitBox compares its text with the tag, and the text is checked before a message is sent. The
 * window does not write to TempoMap itself.
 */
#include "ui/transport/frmTempo.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <functional>

#include "base/TextRoutines.h"
#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "ui/program/WindowRoutines.h"
#include "transport/SongListsLogic.h"
#include "ui/transport/SongWindowSupport.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/TypedBoxes.h"

namespace mvr {
namespace {

constexpr int kWidth = 230;
constexpr int kToolBarWidth = 62;

}  // namespace

frmTempo::frmTempo(QWidget* parent)
    : SongListWindow(QStringLiteral("frmTempo"), QStringLiteral("Tempo"), kWidth, "marks", parent) {
    addTempo_ = AddButton("wbAddTempoChange", "Add tempo change");
    ConnectCommand(addTempo_, &controls::wbButton::Click, this, [this] { AddTempoChange_Click(); });
    // The help button is kept hidden.
    HelpButton()->hide();

    SizeToDesign();
    // The rows are built before the window is registered, so a caller coming through Views().Tempo
    // finds them filled.
    Update_View();
    Views().Tempo = this;
}

frmTempo::~frmTempo() {
    if (Views().Tempo == this) Views().Tempo = nullptr;
}

void frmTempo::PlaceButtons(int, int Top) { addTempo_->setGeometry(2, Top, 140, kButtonsHeight); }

void frmTempo::PlaceRow(std::int32_t r) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    const int w = Picture1()->width();
    const int top = kSongListRowHeight * r;
    row.Shape1->setGeometry(0, top, w, kSongListRowHeight);
    row.Text1->setGeometry(6, top + 5, 62, 18);
    row.Label1->setGeometry(74, top + 6, 30, 16);
    row.Text2->setGeometry(104, top + 5, 38, 18);
    // The toolbar keeps to the right edge but never starts left of 146, since the tempo box ends
    // at 142. With a width of 230 it stands at 166; with 200 it would be at 136 and is held at
    // 146.
    row.CoolToolBar1->setGeometry(std::max(146, w - kToolBarWidth - 2), top + 5, kToolBarWidth, 18);
}

// --- Rows --------------------------------------------------------------------------------------------

void frmTempo::CreateRow(std::int32_t r) {
    // Appends one row, so r must equal the number of rows made so far; otherwise PlaceRow would
    // index the wrong row.
    Row row;
    const QString n = QString::number(r);
    row.Shape1 = NewRowFrame(r);
    const auto box = [this, &n](const char* name) {
        auto* t = new QLineEdit(Picture1());
        t->setObjectName(QString::fromLatin1(name) + n);
        t->setFrame(false);
        t->setAlignment(Qt::AlignCenter);
        // The boxes take the focus by mouse click only, not by Tab. The event filter on the next
        // line is what brings their focus loss and Enter key to the commit methods.
        t->setFocusPolicy(Qt::ClickFocus);
        t->installEventFilter(this);
        return t;
    };
    row.Text1 = box("Text1_");
    row.Label1 = new QLabel(QStringLiteral("Bpm:"), Picture1());
    row.Label1->setObjectName(QStringLiteral("Label1_") + n);
    row.Text2 = box("Text2_");
    TakeDigitsOnly(row.Text2);
    row.CoolToolBar1 = NewRowToolBar(r);
    // Buttons 0, 1 and 3; 2 is not shown.
    row.CoolToolBar1->SetzImg(0, ButtonPicture(ButtonGlyph::Plus, 12));
    row.CoolToolBar1->SetzImg(1, ButtonPicture(ButtonGlyph::Minus, 12));
    row.CoolToolBar1->SetzImg(3, ButtonPicture(ButtonGlyph::Delete, 12));
    row.CoolToolBar1->AddButton(0, 2, 1, kButtonSize, kButtonSize, "+", 0);
    row.CoolToolBar1->AddButton(1, 2 + (kButtonSize + 3), 1, kButtonSize, kButtonSize, "-", 0);
    row.CoolToolBar1->AddButton(3, 2 + 2 * (kButtonSize + 3), 1, kButtonSize, kButtonSize, "Delete", 0);
    // The row has to be in the list first, because PlaceRow looks it up there.
    rows_.push_back(row);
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
    // A row that was used before and is hidden now still carries its old id, so being made is not
    // enough: the row must also be within RowCount().
    if (r < 0 || r >= RowCount() || r >= RowsMade()) return std::nullopt;
    bool ok = false;
    const int id = Tag(rows_[static_cast<std::size_t>(r)].Shape1).toInt(&ok);
    if (!ok) return std::nullopt;
    return id;
}

// n is both the index in the tempo map and the row number, and it grows by one, so at most one row
// is missing at each step. With 3 changes and 5 rows made, rows 0 to 2 are filled again and
// ShowRows gets 3.
void frmTempo::Update_View() {
    std::int32_t n = 0;
    std::int32_t id = 0;
    double beat = 0.0;
    std::int32_t bpm = 0;
    while (TempoMap.GetTempoChange(n, id, beat, bpm)) {
        if (n >= RowsMade()) CreateRow(n);
        Row& row = rows_[static_cast<std::size_t>(n)];
        const QString position = QString::fromStdString(BeatsToBarBeatText(beat, 0));
        row.Text1->setText(position);
        // Text and tag are set together. If they differed, CommitBox would take the box for edited
        // by the user.
        row.Text1->setProperty(kTagProperty, position);
        const QString tempo = QString::number(bpm);
        row.Text2->setText(tempo);
        row.Text2->setProperty(kTagProperty, tempo);
        row.Shape1->setProperty(kTagProperty, QString::number(id));
        // The frame spans the whole row and is a sibling of the boxes, so it must lie beneath
        // them.
        row.Shape1->lower();
        ShowRow(n, true);
        ++n;
    }
    ShowRows(n);
}

// --- What the user does --------------------------------------------------------------------------------

void frmTempo::CoolToolBar1_ButtonClicked(std::int32_t Row, std::int32_t Button) {
    const std::optional<std::int32_t> id = IdOfRow(Row);
    if (!id) return;
    double beat = 0.0;
    // The -1 stays when the lookup finds nothing to fill in, which the test below relies on.
    std::int32_t bpm = -1;
    TempoMap.GetTempoChange_byID(*id, beat, bpm);
    if (bpm < 0) return;  // the change is gone
    switch (Button) {
        case 0:
        case 1:
            // When TempoStep gives no value, nothing is sent and the tempo stays.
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

// Box is a pointer to member that picks Text1 or Text2, so both boxes share these steps.
// committing_ blocks a second commit while one runs, for instance when the message box takes the
// focus and causes another focus-out event. A text equal to the tag was not edited and sends
// nothing.
void frmTempo::CommitBox(std::int32_t r, QLineEdit* Row::*Box,
                         const std::function<bool(std::int32_t Id, const std::string& Text)>& Send) {
    if (committing_ || r < 0 || r >= RowsMade()) return;
    const std::optional<std::int32_t> id = IdOfRow(r);
    if (!id) return;
    // The widget pointer is kept rather than a reference to the row, because rows_ may grow during
    // Send and move its elements.
    QLineEdit* box = rows_[static_cast<std::size_t>(r)].*Box;
    if (box->text() == Tag(box)) return;
    // A box's commit is a command of its own: it comes back from a failure
    // ready for the next one, and a change the dispatcher refused (its undo
    // step could not be recorded) shows the value the map kept.
    committing_ = true;
    // An earlier failure is cleared, so LastMsgFailure() below speaks of this Send only.
    ResetMsgFailure();
    RunGuarded(QStringLiteral("the tempo window"), [&] {
        if (!Send(*id, box->text().toStdString())) RefuseValue(box);
        else if (LastMsgFailure()) box->setText(Tag(box));
    });
    // If the flag stayed set, no box in the window could commit again.
    committing_ = false;
}

void frmTempo::Text1_Commit(std::int32_t r) {
    CommitBox(r, &Row::Text1, [](std::int32_t id, const std::string& text) {
        const std::optional<double> beat = TempoChangePosition(TempoMap, text, id);
        if (beat) SendMsg(Msg_MoveTempoChange, id, *beat);
        // True means only that the text was a valid position. Whether the message succeeded is
        // checked afterwards by CommitBox through LastMsgFailure().
        return beat.has_value();
    });
}

void frmTempo::Text2_Commit(std::int32_t r) {
    CommitBox(r, &Row::Text2, [](std::int32_t id, const std::string& text) {
        const std::optional<std::int32_t> bpm = TempoFromText(text);
        if (bpm) SendMsg(Msg_SetTempoChangeBPM, id, *bpm);
        return bpm.has_value();
    });
}

void frmTempo::AddTempoChange_Click() {
    const std::optional<std::string> answer =
        ui::InputBox("Position:", ui::kProgramTitle, BeatsToBarBeatText(PlayPos, 0));
    MarkDialogClosed();
    // Cancel gives no answer at all and OK on an empty box gives an empty one; both end here.
    if (!answer || answer->empty()) return;
    // Const_NoValue stands where Text1_Commit passes an id, since no existing change is being
    // moved.
    if (const std::optional<double> beat = TempoChangePosition(TempoMap, *answer, Const_NoValue))
        SendMsg(Msg_AddTempoChange, *beat, kNewTempoChangeBPM);
}

bool frmTempo::eventFilter(QObject* watched, QEvent* event) {
    const bool focusOut = event->type() == QEvent::FocusOut;
    // The type is tested before the cast, as only a key event may be read as QKeyEvent.
    const bool enter = event->type() == QEvent::KeyPress &&
                       (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    if (focusOut || enter) {
        for (std::int32_t r = 0; r < RowsMade(); ++r) {
            const Row& row = rows_[static_cast<std::size_t>(r)];
            if (row.Text1 == watched) {
                Text1_Commit(r);
                // Enter is used up here, while a focus-out goes on to the box, which needs it for
                // its own state. Returning at once also matters because the commit may have added
                // rows, and the reference row may no longer be valid.
                return enter;
            }
            if (row.Text2 == watched) {
                Text2_Commit(r);
                return enter;
            }
        }
    }
    return SongListWindow::eventFilter(watched, event);
}

}  // namespace mvr
