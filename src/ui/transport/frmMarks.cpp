/*
 * Lists the marks in use, one row each, and turns clicks and edits on a row into changes of its
 * mark. Update_View fills the rows from MarksTable and tags each with its table slot; the handlers
 * go back from row to slot through SlotOfRow. Adding, renaming, recolouring and deleting are sent
 * as messages, while saving the recording area writes to the table directly. The two free
 * functions at the end need no window, so other code can use them as well.
 */
#include "ui/transport/frmMarks.h"

#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <functional>

#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "ui/program/WindowRoutines.h"
#include "transport/SongListsLogic.h"
#include "transport/TransportCommands.h"
#include "ui/transport/SongWindowSupport.h"
#include "ui/controls/ControlSupport.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"
#include "ui/program/CommandGuard.h"

namespace mvr {
namespace {

constexpr int kWidth = 250;
constexpr int kToolBarWidth = 80;

// The colour box: a double-click opens the colour dialog.
class ColourBox final : public QFrame {
public:
    ColourBox(std::function<void()> dblClick, QWidget* parent) : QFrame(parent), dblClick_(std::move(dblClick)) {
        setFrameShape(QFrame::Box);
        // Without this the palette's Window colour, which carries the mark's colour, would not be
        // painted.
        setAutoFillBackground(true);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && dblClick_) dblClick_();
    }

private:
    std::function<void()> dblClick_;
};

}  // namespace

frmMarks::frmMarks(QWidget* parent)
    : SongListWindow(QStringLiteral("frmMarks"), QStringLiteral("Marks"), kWidth, "info-marks", parent) {
    selectNone_ = AddButton("wbSelectNone", "Select none", "Select none");
    addMark_ = AddButton("wbAddMark", "Add new mark", "Adds a new mark using the current recording area");
    ConnectCommand(selectNone_, &controls::wbButton::Click, this, [this] { SelectNone_Click(); });
    ConnectCommand(addMark_, &controls::wbButton::Click, this, [this] { AddNewMark_Click(); });

    // The buttons must exist by now, since the layout run from here places them. The window enters
    // itself in Views only after its first fill.
    SizeToDesign();
    Update_View();
    Views().Marks = this;
}

frmMarks::~frmMarks() {
    // The entry is cleared only if it still points here, so another window's registration
    // survives.
    if (Views().Marks == this) Views().Marks = nullptr;
}

void frmMarks::PlaceButtons(int, int Top) {
    selectNone_->setGeometry(2, Top, 84, kButtonsHeight);
    addMark_->setGeometry(90, Top, 100, kButtonsHeight);
}

void frmMarks::PlaceRow(std::int32_t r) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    // With a list 229 wide, the text box spans 26 to 145 and the toolbar 147 to 227. The text box
    // never gets narrower than 20.
    const int w = Picture1()->width();
    const int top = kSongListRowHeight * r;
    row.Shape1->setGeometry(0, top, w, kSongListRowHeight);
    row.Picture2->setGeometry(6, top + 7, 14, 14);
    row.Text1->setGeometry(26, top + 5, std::max(20, w - 30 - kToolBarWidth), 18);
    row.CoolToolBar1->setGeometry(w - kToolBarWidth - 2, top + 5, kToolBarWidth, 18);
}

// --- Rows --------------------------------------------------------------------------------------------

void frmMarks::CreateRow(std::int32_t r) {
    // r must be the next free index, as the row is appended. The row holds plain pointers; its
    // widgets belong to the list widget, their parent.
    Row row;
    const QString n = QString::number(r);
    row.Shape1 = NewRowFrame(r);
    row.Picture2 = new ColourBox([this, r] { Picture2_DblClick(r); }, Picture1());
    row.Picture2->setObjectName(QStringLiteral("Picture2_") + n);
    row.Text1 = new QLineEdit(Picture1());
    row.Text1->setObjectName(QStringLiteral("Text1_") + n);
    row.Text1->setFrame(false);
    row.Text1->setFocusPolicy(Qt::ClickFocus);
    // Lets eventFilter see when the box loses the focus, which is what sends a rename.
    row.Text1->installEventFilter(this);
    row.CoolToolBar1 = NewRowToolBar(r);
    const char* tips[4] = {"Play", "Load", "Save", "Delete"};
    const ButtonGlyph glyphs[4] = {ButtonGlyph::Play, ButtonGlyph::Load, ButtonGlyph::Save, ButtonGlyph::Delete};
    for (int i = 0; i < 4; ++i) {
        row.CoolToolBar1->SetzImg(i, ButtonPicture(glyphs[i], 12));
        // The buttons stand at x = 2, 21, 40 and 59, the last ending at 75 within the toolbar's
        // 80. Their order must match the cases in CoolToolBar1_ButtonClicked.
        row.CoolToolBar1->AddButton(i, 2 + i * (kButtonSize + 3), 1, kButtonSize, kButtonSize, tips[i], 0);
    }
    rows_.push_back(row);
    // Only after the append, because PlaceRow looks the row up in rows_.
    PlaceRow(r);
}

void frmMarks::ShowRow(std::int32_t r, bool visible) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    row.Shape1->setVisible(visible);
    row.Text1->setVisible(visible);
    row.Picture2->setVisible(visible);
    row.CoolToolBar1->setVisible(visible);
}

// Gives -1 for a row that is not listed, a tag that is no number, or a slot that is out of range
// or no longer in use. Handlers check for this, so a click on an outdated row does nothing.
std::int32_t frmMarks::SlotOfRow(std::int32_t r) const {
    if (r < 0 || r >= RowCount() || r >= RowsMade()) return -1;
    bool ok = false;
    const int slot = Tag(rows_[static_cast<std::size_t>(r)].Shape1).toInt(&ok);
    if (!ok || slot < 0 || slot >= kMarksSlots || MarksTable[static_cast<std::size_t>(slot)].InUse == 0) return -1;
    return slot;
}

// Keeps one entry per listed row, so a row whose mark has gone appears as -1.
std::vector<std::int32_t> frmMarks::ListedSlots() const {
    std::vector<std::int32_t> listed;
    for (std::int32_t r = 0; r < RowCount(); ++r) listed.push_back(SlotOfRow(r));
    return listed;
}

void frmMarks::Update_View() {
    // Row numbers follow this order, not the slots: an order of 4, 0 tags row 0 with "4" and row 1
    // with "0". Existing rows are reused and new ones made only when the list outgrows them.
    const std::vector<std::int32_t> order = MarksListOrder(MarksTable);
    const auto n = static_cast<std::int32_t>(order.size());
    for (std::int32_t r = 0; r < n; ++r) {
        if (r >= RowsMade()) CreateRow(r);
        const MarkRecord& m = MarksTable[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])];
        Row& row = rows_[static_cast<std::size_t>(r)];
        const QString name = QString::fromStdString(m.Name);
        row.Text1->setText(name);
        // The tag keeps the name as last filled in, for Text1_LostFocus to compare with. Text
        // typed but not yet sent is replaced by a refill.
        row.Text1->setProperty(kTagProperty, name);
        QPalette p = row.Picture2->palette();
        p.setColor(QPalette::Window, controls::PlainQColor(static_cast<std::uint32_t>(m.Colour)));
        row.Picture2->setPalette(p);
        row.Shape1->setProperty(kTagProperty, QString::number(order[static_cast<std::size_t>(r)]));
        ShowRow(r, true);
    }
    ShowRows(n);
}

// --- What the user does --------------------------------------------------------------------------------

void frmMarks::CoolToolBar1_ButtonClicked(std::int32_t Row, std::int32_t Button) {
    const std::int32_t slot = SlotOfRow(Row);
    if (slot < 0) return;
    MarkRecord& m = MarksTable[static_cast<std::size_t>(slot)];
    switch (Button) {
        case 0:  // "Play"
            // The position is sent before playback is started, so that play begins from the mark.
            SendMsg(Msg_SetPlayPos, MarkPlayFrom(m.StartPos));
            Transport_Play(false);
            break;
        case 1:  // "Load": the mark becomes the recording area
            Marks_SelectMark(slot);
            break;
        case 2:  // "Save": the recording area becomes the mark
            SaveRecordingAreaToMark(slot);
            break;
        case 3: {  // "Delete"
            const ui::Answer a =
                ui::MsgBox("Delete mark: " + m.Name + " ?", ui::Buttons::YesNo, ui::Icon::Question);
            // Called whatever the answer, and before the deletion is sent.
            MarkDialogClosed();
            if (a != ui::Answer::No) SendMsg(Msg_DeleteMark, slot);
            break;
        }
        default: break;
    }
}

void frmMarks::Text1_LostFocus(std::int32_t Row) {
    if (Row < 0 || Row >= RowsMade()) return;
    const std::int32_t slot = SlotOfRow(Row);
    if (slot < 0) return;
    QLineEdit* box = rows_[static_cast<std::size_t>(Row)].Text1;
    // Leaving the box without a change sends nothing, so merely clicking through the rows renames
    // no mark.
    if (box->text() == Tag(box)) return;
    SendMsg(Msg_RenameMark, slot, box->text().toStdString());
}

void frmMarks::Picture2_DblClick(std::int32_t Row) {
    const std::int32_t slot = SlotOfRow(Row);
    if (slot < 0) return;
    const ui::ColorDialogResult chosen =
        ui::ShowColorDialog(static_cast<std::uint32_t>(MarksTable[static_cast<std::size_t>(slot)].Colour));
    // Runs for a cancelled dialog too, so it has to stay above the return.
    MarkDialogClosed();
    if (chosen.Cancelled) return;
    SendMsg(Msg_SetMarkColor, slot, static_cast<std::int32_t>(chosen.Color));
}

void frmMarks::AddNewMark_Click() { AddMarkAtRecordingArea(kNewMarkName); }

bool AddMarkAtRecordingArea(const std::string& Name) {
    // A start of -1.0 stands for no recording area. That case returns false silently, whereas a
    // full table also shows a message.
    if (RecStartPos == -1.0) return false;
    if (!MarksTableHasRoom()) {
        ui::MsgBox(kMarksFullMessage, ui::Buttons::OK, ui::Icon::Warning);
        MarkDialogClosed();
        return false;
    }
    SendMsg(Msg_AddMark, RecStartPos, RecEndPos, Name);
    return true;
}

// Moves the mark's start and end to the recording area; its name and colour stay. It returns false
// and changes nothing without a recording area or for a slot that is out of range or unused.
bool SaveRecordingAreaToMark(std::int32_t Slot) {
    if (RecStartPos == -1.0 || Slot < 0 || Slot >= kMarksSlots) return false;
    MarkRecord& m = MarksTable[static_cast<std::size_t>(Slot)];
    if (m.InUse == 0) return false;
    m.StartPos = RecStartPos;
    m.EndPos = RecEndPos;
    // The change is kept with the project, so the project has changed.
    ProjectChanged = true;
    // The table was written here without a message, so the views have to be told from here.
    MarksViews_Refresh();
    return true;
}

void frmMarks::SelectNone_Click() { Marks_SelectNone(); }

bool frmMarks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        for (std::int32_t r = 0; r < RowsMade(); ++r) {
            if (rows_[static_cast<std::size_t>(r)].Text1 == watched) {
                Text1_LostFocus(r);
                break;
            }
        }
    }
    // The event is passed on rather than consumed, so the text box still handles its own loss of
    // focus.
    return SongListWindow::eventFilter(watched, event);
}

}  // namespace mvr
