/*
 * Shows the marks of the song as a scrolling list of rows and turns clicks and edits in them into
 * program messages. Update_View reads MarksTable in list order, fills one row per mark and stores
 * the mark's slot as a tag on the row's frame; a row's handlers go back through that tag to find
 * their mark. Edits mostly leave through SendMsg, while SaveRecordingAreaToMark writes the table
 * itself and then refreshes the views. The window registers itself in Views().Marks, which is how
 * that function reaches it. Rows are added at the end of rows_ and reused, never removed, so a
 * row's index stays valid for its callbacks.
 */
#include "transport/windows/frmMarks.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <functional>

#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "program/windows/WindowRoutines.h"
#include "transport/SongListsLogic.h"
#include "transport/TransportCommands.h"
#include "program/windows/KeyPreview.h"
#include "transport/windows/SongWindowSupport.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"

namespace mvr {
namespace {

constexpr int kWidth = 250;
constexpr int kScrollWidth = 17;
constexpr int kButtonsHeight = 22;
// Wide enough for the four row buttons: the last starts at 2 + 3 * 19 = 59 and ends at 75.
constexpr int kToolBarWidth = 80;
constexpr int kButtonSize = 16;
constexpr const char* kTagProperty = "Tag";

// The colour box: a double-click opens the colour dialog.
class ColourBox final : public QFrame {
public:
    ColourBox(std::function<void()> dblClick, QWidget* parent) : QFrame(parent), dblClick_(std::move(dblClick)) {
        setFrameShape(QFrame::Box);
        // The box shows its colour through the palette's Window role, which Update_View sets;
        // without the auto fill that colour would not be painted.
        setAutoFillBackground(true);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && dblClick_) dblClick_();
    }

private:
    std::function<void()> dblClick_;
};

// An object without the tag gives an empty string, which SlotOfRow then rejects as not being a
// number.
QString Tag(const QObject* o) { return o->property(kTagProperty).toString(); }

}  // namespace

frmMarks::frmMarks(QWidget* parent) : QMdiSubWindow(parent) {
    setObjectName(QStringLiteral("frmMarks"));
    setWindowTitle(QStringLiteral("Marks"));
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("MarksContent"));
    setWidget(content_);

    // The container is the fixed viewport and clips picture1_, the taller child that carries the
    // rows. Scrolling moves picture1_ inside it.
    container_ = new QWidget(content_);
    container_->setObjectName(QStringLiteral("ContainerPicture"));
    container_->setAutoFillBackground(true);
    QPalette white = container_->palette();
    white.setColor(QPalette::Window, Qt::white);
    container_->setPalette(white);
    picture1_ = new QWidget(container_);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setGeometry(0, 0, 10, 0);
    vscroll_ = new QScrollBar(Qt::Vertical, content_);
    vscroll_->setObjectName(QStringLiteral("VScroll1"));
    vscroll_->setPageStep(6);
    vscroll_->setSingleStep(1);
    vscroll_->setRange(0, 0);
    vscroll_->setEnabled(false);
    // The scroll value is used directly as a pixel offset: at 30 the list stands 30 pixels above
    // the container's top.
    connect(vscroll_, &QScrollBar::valueChanged, this, [this](int v) { picture1_->move(0, -v); });

    const auto button = [this](const char* name, const char* caption, const char* tip) {
        auto* b = new controls::wbButton(content_);
        b->setObjectName(QString::fromLatin1(name));
        b->SetCaption(QString::fromLatin1(caption));
        b->SetToolTipTextLabel(QString::fromLatin1(tip));
        b->setFocusPolicy(Qt::ClickFocus);
        return b;
    };
    selectNone_ = button("wbSelectNone", "Select none", "Select none");
    addMark_ = button("wbAddMark", "Add new mark", "Adds a new mark using the current recording area");
    help_ = button("wbHelp", "?", "Help");
    connect(selectNone_, &controls::wbButton::Click, this, [this] { SelectNone_Click(); });
    connect(addMark_, &controls::wbButton::Click, this, [this] { AddNewMark_Click(); });
    connect(help_, &controls::wbButton::Click, this, [] { ShowHelpPage("info-marks"); });

    // LayoutContent touches the list, the scroll bar and all three buttons, so they must exist by
    // now. It also gives the container its width, which Update_View needs for the rows.
    SizeToDesign();
    keys_ = new KeyPreview(this);
    Update_View();
    // Registered last, so whoever finds the window through Views() meets one whose rows are
    // already built.
    Views().Marks = this;
}

frmMarks::~frmMarks() {
    // The entry is cleared only while it still points here, so another window registered since
    // then is not lost.
    if (Views().Marks == this) Views().Marks = nullptr;
}

// --- Layout --------------------------------------------------------------------------------------------

void frmMarks::LayoutContent() {
    // Worked for an inside of 250 by 201: the list is 229 wide and 201 - 22 - 11 = 168 high, the
    // scroll bar runs from x 231 to 248, and the buttons start at y 176. The max calls keep a very
    // small window from giving negative sizes.
    const int w = content_->width();
    const int h = content_->height();
    const int listHeight = std::max(0, h - kButtonsHeight - 11);
    container_->setGeometry(2, 2, std::max(0, w - 4 - kScrollWidth), listHeight);
    vscroll_->setGeometry(w - 2 - kScrollWidth, 2, kScrollWidth, listHeight);
    const int y = h - kButtonsHeight - 3;
    selectNone_->setGeometry(2, y, 84, kButtonsHeight);
    addMark_->setGeometry(90, y, 100, kButtonsHeight);
    help_->setGeometry(w - 2 - 26, y, 26, kButtonsHeight);
    // The width must be set before the rows are placed, because PlaceRow reads it from picture1_.
    // The height depends on the number of rows and is left to Update_View.
    picture1_->resize(container_->width(), picture1_->height());
    for (std::int32_t r = 0; r < static_cast<std::int32_t>(rows_.size()); ++r) PlaceRow(r);
    UpdateScrollBar();
}

void frmMarks::PlaceRow(std::int32_t r) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    const int w = picture1_->width();
    const int top = kSongListRowHeight * r;
    row.Shape1->setGeometry(0, top, w, kSongListRowHeight);
    row.Picture2->setGeometry(6, top + 7, 14, 14);
    // In a list 229 wide the name box runs from 26 to 145 and the toolbar from 147 to 227. In a
    // narrow window the name box stops shrinking at 20 pixels.
    row.Text1->setGeometry(26, top + 5, std::max(20, w - 30 - kToolBarWidth), 18);
    row.CoolToolBar1->setGeometry(w - kToolBarWidth - 2, top + 5, kToolBarWidth, 18);
}

void frmMarks::UpdateScrollBar() {
    const ListScroll s = ListScrollRange(rowsShown_, container_->height());
    if (!s.Enabled) {
        // Every row fits: the list goes back to its top.
        vscroll_->setValue(0);
        vscroll_->setEnabled(false);
        return;
    }
    // When the maximum drops below the current value, Qt lowers the value too, and the
    // valueChanged connection moves the list along with it.
    vscroll_->setMaximum(s.Max);
    vscroll_->setEnabled(true);
}

void frmMarks::SizeToDesign() {
    // The layout is also done directly, because Qt sends no resize event when the size does not
    // change.
    ResizeInside(this, content_, QSize(kWidth, kMaxInsideHeight));
    LayoutContent();
}

void frmMarks::showEvent(QShowEvent* event) {
    // In the frame the title bar may take another height than it did when the
    // window was made.
    if (!sized_) {
        // Done for the first showing only, so a size the user gave the window survives hiding and
        // showing it again.
        sized_ = true;
        SizeToDesign();
    }
    QMdiSubWindow::showEvent(event);
}

void frmMarks::resizeEvent(QResizeEvent* event) {
    // The base class goes first, since it gives content_ its new size, which is measured next.
    QMdiSubWindow::resizeEvent(event);
    const int excess = content_->height() - kMaxInsideHeight;
    if (excess > 0) {
        // The height limit applies to the inside, so the surplus is taken off the whole window: an
        // inside of 230 makes the window 29 lower. That resize brings its own event, which does
        // the layout, hence the return.
        resize(width(), height() - excess);
        return;
    }
    LayoutContent();
}

void frmMarks::closeEvent(QCloseEvent* event) {
    // The real close is let through only while the program ends; otherwise the window and its
    // entry in Views() live on.
    if (ProgramClosing()) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The user's close only hides the window.
    event->ignore();
    hide();
}

// --- Rows --------------------------------------------------------------------------------------------

void frmMarks::CreateRow(std::int32_t r) {
    // r must equal rows_.size(), because the row is appended and then placed by that index. The
    // frame is made first so that the row's other widgets, created later under the same parent,
    // lie above it.
    Row row;
    const QString n = QString::number(r);
    row.Shape1 = new QFrame(picture1_);
    row.Shape1->setObjectName(QStringLiteral("Shape1_") + n);
    row.Shape1->setFrameShape(QFrame::Box);
    row.Shape1->setFrameShadow(QFrame::Plain);
    // The callbacks keep the row index and not the slot, since the same row shows different marks
    // over time; the slot is looked up when the click comes.
    row.Picture2 = new ColourBox([this, r] { Picture2_DblClick(r); }, picture1_);
    row.Picture2->setObjectName(QStringLiteral("Picture2_") + n);
    row.Text1 = new QLineEdit(picture1_);
    row.Text1->setObjectName(QStringLiteral("Text1_") + n);
    row.Text1->setFrame(false);
    row.Text1->setFocusPolicy(Qt::ClickFocus);
    // The focus loss of the name box arrives in eventFilter, which hands it to Text1_LostFocus.
    row.Text1->installEventFilter(this);
    row.CoolToolBar1 = new controls::CoolToolBar(picture1_);
    row.CoolToolBar1->setObjectName(QStringLiteral("CoolToolBar1_") + n);
    const char* tips[4] = {"Play", "Load", "Save", "Delete"};
    const ButtonGlyph glyphs[4] = {ButtonGlyph::Play, ButtonGlyph::Load, ButtonGlyph::Save, ButtonGlyph::Delete};
    for (int i = 0; i < 4; ++i) {
        row.CoolToolBar1->SetzImg(i, ButtonPicture(glyphs[i], 12));
        // The buttons start at x 2, 21, 40 and 59. Their index i is the number
        // CoolToolBar1_ButtonClicked switches on, so the order of the tips and glyphs must match
        // its cases.
        row.CoolToolBar1->AddButton(i, 2 + i * (kButtonSize + 3), 1, kButtonSize, kButtonSize, tips[i], 0);
    }
    connect(row.CoolToolBar1, &controls::CoolToolBar::ButtonClicked, this,
            [this, r](std::int32_t button) { CoolToolBar1_ButtonClicked(r, button); });
    rows_.push_back(row);
    PlaceRow(r);
}

void frmMarks::ShowRow(std::int32_t r, bool visible) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    row.Shape1->setVisible(visible);
    row.Text1->setVisible(visible);
    row.Picture2->setVisible(visible);
    row.CoolToolBar1->setVisible(visible);
}

std::int32_t frmMarks::SlotOfRow(std::int32_t r) const {
    // Hidden rows keep their old tag, so a row past rowsShown_ must be turned away before its tag
    // is read.
    if (r < 0 || r >= rowsShown_ || r >= static_cast<std::int32_t>(rows_.size())) return -1;
    bool ok = false;
    const int slot = Tag(rows_[static_cast<std::size_t>(r)].Shape1).toInt(&ok);
    // The slot may have been freed since the rows were last built, so the table is asked again
    // instead of relying on the tag.
    if (!ok || slot < 0 || slot >= kMarksSlots || MarksTable[static_cast<std::size_t>(slot)].InUse == 0) return -1;
    return slot;
}

std::vector<std::int32_t> frmMarks::ListedSlots() const {
    std::vector<std::int32_t> listed;
    // A row whose mark is gone stays in the result as -1, so the positions still match the rows.
    for (std::int32_t r = 0; r < rowsShown_; ++r) listed.push_back(SlotOfRow(r));
    return listed;
}

void frmMarks::Update_View() {
    // The order holds slots, not marks: with {4, 0, 2}, row 0 shows slot 4 and gets the tag "4".
    // Since r grows by one, CreateRow is called with exactly the next free index.
    const std::vector<std::int32_t> order = MarksListOrder(MarksTable);
    const auto n = static_cast<std::int32_t>(order.size());
    for (std::int32_t r = 0; r < n; ++r) {
        if (r >= static_cast<std::int32_t>(rows_.size())) CreateRow(r);
        const MarkRecord& m = MarksTable[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])];
        Row& row = rows_[static_cast<std::size_t>(r)];
        PlaceRow(r);
        const QString name = QString::fromStdString(m.Name);
        row.Text1->setText(name);
        // The tag keeps the name as it was loaded, so Text1_LostFocus can tell an edit from an
        // untouched box. Text typed but not yet committed is overwritten here.
        row.Text1->setProperty(kTagProperty, name);
        QPalette p = row.Picture2->palette();
        p.setColor(QPalette::Window, ColourOf(m.Colour));
        row.Picture2->setPalette(p);
        row.Shape1->setProperty(kTagProperty, QString::number(order[static_cast<std::size_t>(r)]));
        ShowRow(r, true);
    }
    // Surplus rows are hidden and kept for a later, longer list.
    for (std::int32_t r = n; r < static_cast<std::int32_t>(rows_.size()); ++r) ShowRow(r, false);
    rowsShown_ = n;
    picture1_->resize(container_->width(), kSongListRowHeight * n);
    UpdateScrollBar();
}

// --- What the user does --------------------------------------------------------------------------------

void frmMarks::CoolToolBar1_ButtonClicked(std::int32_t Row, std::int32_t Button) {
    const std::int32_t slot = SlotOfRow(Row);
    if (slot < 0) return;
    MarkRecord& m = MarksTable[static_cast<std::size_t>(slot)];
    switch (Button) {
        case 0:  // "Play"
            // The position is set before playing starts, so that playback begins from the mark.
            SendMsg(Msg_SetPlayPos, MarkPlayFrom(m.StartPos));
            Transport_Play(false);
            break;
        case 1: {  // "Load": the mark becomes the recording area
            // The end is copied before the first message goes out, so the handling of that message
            // cannot change which end is sent.
            const double end = m.EndPos;
            SendMsg(Msg_SetRecStart, m.StartPos);
            SendMsg(Msg_SetRecEnd, end);
            break;
        }
        case 2:  // "Save": the recording area becomes the mark
            SaveRecordingAreaToMark(slot);
            break;
        case 3: {  // "Delete"
            const ui::Answer a =
                ui::MsgBox("Delete mark: " + m.Name + " ?", ui::Buttons::YesNo, ui::Icon::Question);
            MarkDialogClosed();
            if (a != ui::Answer::No) SendMsg(Msg_DeleteMark, slot);
            break;
        }
        default: break;
    }
}

void frmMarks::Text1_LostFocus(std::int32_t Row) {
    if (Row < 0 || Row >= static_cast<std::int32_t>(rows_.size())) return;
    const std::int32_t slot = SlotOfRow(Row);
    if (slot < 0) return;
    QLineEdit* box = rows_[static_cast<std::size_t>(Row)].Text1;
    // Leaving the box without a change sends no rename.
    if (box->text() == Tag(box)) return;
    SendMsg(Msg_RenameMark, slot, box->text().toStdString());
}

void frmMarks::Picture2_DblClick(std::int32_t Row) {
    const std::int32_t slot = SlotOfRow(Row);
    if (slot < 0) return;
    const ui::ColorDialogResult chosen =
        ui::ShowColorDialog(static_cast<std::uint32_t>(MarksTable[static_cast<std::size_t>(slot)].Colour));
    MarkDialogClosed();
    // A cancelled dialog leaves the colour as it was.
    if (chosen.Cancelled) return;
    SendMsg(Msg_SetMarkColor, slot, static_cast<std::int32_t>(chosen.Color));
}

void frmMarks::AddNewMark_Click() { AddMarkAtRecordingArea(kNewMarkName); }

bool AddMarkAtRecordingArea(const std::string& Name) {
    // A start of -1.0 means there is no recording area; SelectNone_Click sends that same value.
    if (RecStartPos == -1.0) return false;
    if (!MarksTableHasRoom()) {
        ui::MsgBox(kMarksFullMessage, ui::Buttons::OK, ui::Icon::Warning);
        MarkDialogClosed();
        return false;
    }
    SendMsg(Msg_AddMark, RecStartPos, RecEndPos, Name);
    return true;
}

bool SaveRecordingAreaToMark(std::int32_t Slot) {
    if (RecStartPos == -1.0 || Slot < 0 || Slot >= kMarksSlots) return false;
    MarkRecord& m = MarksTable[static_cast<std::size_t>(Slot)];
    if (m.InUse == 0) return false;
    // The table is written directly here, not through a message, so the changed flag and the
    // refreshes below have to be done by this function. They come after the write so that the
    // views read the new positions.
    m.StartPos = RecStartPos;
    m.EndPos = RecEndPos;
    // The change is kept with the project, so the project has changed.
    ProjectChanged = true;
    Editors_LoadMarks();
    PanVolEditors_LoadMarks();
    if (MusicCreatorView* mc = Views().MusicCreator) mc->View_UpdateMarks();
    // The list is rebuilt and not just repainted, because a new start can move the mark to another
    // row.
    if (MarksView* marks = Views().Marks) marks->Update_View();
    return true;
}

void frmMarks::SelectNone_Click() {
    SendMsg(Msg_SetRecStart, -1.0);
    SendMsg(Msg_SetRecEnd, -1.0);
}

bool frmMarks::eventFilter(QObject* watched, QEvent* event) {
    // The event is only watched, not consumed: it goes on to the base class, so the line edit
    // still handles its own focus loss.
    if (event->type() == QEvent::FocusOut) {
        for (std::int32_t r = 0; r < static_cast<std::int32_t>(rows_.size()); ++r) {
            if (rows_[static_cast<std::size_t>(r)].Text1 == watched) {
                Text1_LostFocus(r);
                break;
            }
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

}  // namespace mvr
