// The events editor control's toolbar row and command surface: the 14 toolbar
// buttons with their pictures (drawn here), the zoom and marks boxes, the
// scroll bar's thumb, the overlay button, the shared default-length and grid
// menus, the overlay chooser and the Time Properties dialog.

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <array>

#include "ui/controls/CoolToolBar.h"
#include "ui/controls/LongScrollbar.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEvEd_TimePosProperties.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/TypedBoxes.h"
#include "ui/program/UnloadingDialog.h"
#include "ui/program/WindowRoutines.h"
#include "ui/support/frmContainer.h"

namespace mvr {

namespace {

// Index is the button's identity, used for its picture and its click; X is the left edge in
// pixels. The two orders differ: Undo is 12 but stands fourth. Buttons within a group are 22
// apart, leaving 2 pixels between them, and wider steps part the groups: from 24 to 54 leaves 10.
struct ButtonPlace {
    std::int32_t Index;
    std::int32_t X;
    const char* Tooltip;
};

// The buttons in screen order.
constexpr std::array<ButtonPlace, 14> kButtons{{
    {0, 2, "Add note (Right Click to change the default length)"},
    {1, 24, "Add Chord (Right Click to change the default length)"},
    {2, 54, "Time Properties"},
    {12, 84, "Undo"},
    {13, 106, "Redo"},
    {3, 136, "Cut"},
    {4, 158, "Copy"},
    {5, 180, "Paste"},
    {6, 210, "Delete selected events"},
    {7, 252, "Record"},
    {8, 274, "Play from current position"},
    {9, 296, "Stop"},
    {10, 330, "Align to grid"},
    {11, 356, "Help"},
}};
// Side of both the buttons and their pictures. The drawing code uses fixed coordinates within 0 to
// 20, so a new size does not scale the pictures.
constexpr int kButtonSize = 20;

// A key released in a box runs neither the main window's hot keys nor the editor's shortcuts.
class BoxKeys : public QObject {
public:
    BoxKeys(QObject* parent, std::function<void()> released) : QObject(parent), released_(std::move(released)) {}

protected:
    // Only watches: the event goes on to the base filter, which lets it through, so the box still
    // handles the key itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) RunGuarded(QStringLiteral("the events editor's boxes"), released_);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> released_;
};

// Draws a tilted oval centred on the given point, in the caller's pen and brush. The save and
// restore keep the shift and rotation from moving the stem drawn afterwards.
void NoteHead(QPainter& p, double cx, double cy) {
    p.save();
    p.translate(cx, cy);
    p.rotate(-25);
    p.drawEllipse(QRectF(-3.2, -2.3, 6.4, 4.6));
    p.restore();
}

// The two arcs mirror each other about x = 10, the middle of the picture: 15 pairs with 5, 17 with
// 3 and 8 with 12. A change to one must be mirrored in the other.
void Arrow(QPainter& p, bool left) {
    QPainterPath arc;
    // A half turn over the top with its head at the start side.
    if (left) {
        arc.moveTo(15, 15);
        arc.cubicTo(17, 6, 8, 3, 5, 9);
    } else {
        arc.moveTo(5, 15);
        arc.cubicTo(3, 6, 12, 3, 15, 9);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(20, 60, 150), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arc);
    QPainterPath head;
    // The arc ends at this x at height 9, and the head is laid over that end: its base lies at 7
    // and its tip at 13, pointing down.
    const double x = left ? 5 : 15;
    head.moveTo(x, 13);
    head.lineTo(x - 4, 7);
    head.lineTo(x + 4, 7);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 60, 150));
    p.drawPath(head);
}

}  // namespace

// Draws one button's picture by its index, not its place on the screen. An index without a case
// gives a fully transparent picture of the same size.
QImage EventsEditorCtrl::ToolbarPicture(std::int32_t Button) {
    QImage image(kButtonSize, kButtonSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn on it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(30, 30, 40);
    switch (Button) {
        case 0:  // a note
            p.setPen(QPen(ink, 1.4));
            p.setBrush(ink);
            NoteHead(p, 8, 15);
            // The stem starts at the head's right side, and the flag below starts from the stem's
            // top.
            p.drawLine(QPointF(11, 14), QPointF(11, 3));
            p.drawLine(QPointF(11, 3), QPointF(15, 7));
            break;
        case 1:  // three stacked notes
            p.setPen(QPen(QColor(0, 80, 140), 1.2));
            p.setBrush(QColor(0, 80, 140));
            NoteHead(p, 8, 16);
            NoteHead(p, 8, 11);
            NoteHead(p, 8, 6);
            p.drawLine(QPointF(11, 16), QPointF(11, 1));
            break;
        case 2:  // a clock
            p.setPen(QPen(ink, 1.4));
            p.setBrush(QColor(250, 250, 235));
            // Runs from 2.5 to 17.5, so its centre is (10, 10), where both hands start.
            p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
            p.drawLine(QPointF(10, 10), QPointF(10, 5));
            p.drawLine(QPointF(10, 10), QPointF(14, 12));
            break;
        case 3: {  // scissors
            p.setPen(QPen(ink, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(2.5, 12.5, 5, 5));
            p.drawEllipse(QRectF(12.5, 12.5, 5, 5));
            // The blades come after the grips in a lighter pen and cross above them.
            p.setPen(QPen(QColor(110, 110, 120), 1.6));
            p.drawLine(QPointF(6.5, 13), QPointF(14, 2));
            p.drawLine(QPointF(13.5, 13), QPointF(6, 2));
            break;
        }
        case 4:  // two pages
            p.setPen(QPen(ink, 1.0));
            p.setBrush(QColor(235, 235, 245));
            // The half-pixel edges are deliberate: a pen one pixel wide at 2.5 covers exactly 2 to
            // 3, where at 2 antialiasing would smear it over two pixels.
            p.drawRect(QRectF(2.5, 2.5, 9, 11));
            p.setBrush(Qt::white);
            // Drawn second and filled, so that it hides the corner of the page behind it.
            p.drawRect(QRectF(8.5, 6.5, 9, 11));
            break;
        case 5:  // a clipboard with a page
            p.setPen(QPen(QColor(90, 60, 20), 1.0));
            p.setBrush(QColor(200, 150, 80));
            p.drawRect(QRectF(3.5, 3.5, 11, 14));
            p.setBrush(QColor(120, 120, 130));
            p.drawRect(QRectF(6.5, 2, 5, 3));
            p.setPen(QPen(ink, 1.0));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9.5, 8.5, 8, 9));
            break;
        case 6:  // a red cross
            p.setPen(QPen(QColor(190, 20, 20), 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 4), QPointF(16, 16));
            p.drawLine(QPointF(16, 4), QPointF(4, 16));
            break;
        case 7:  // record
            p.setPen(QColor(120, 0, 0));
            p.setBrush(QColor(220, 20, 20));
            p.drawEllipse(QRectF(3.5, 3.5, 13, 13));
            break;
        case 8: {  // play from the current position: a line and a triangle
            p.setPen(QPen(QColor(0, 90, 0), 1.6));
            // The line has a thicker pen than the triangle's outline, so the pen is set again
            // before the triangle is drawn.
            p.drawLine(QPointF(3.5, 3), QPointF(3.5, 17));
            QPainterPath tri;
            tri.moveTo(6.5, 3.5);
            tri.lineTo(17, 10);
            tri.lineTo(6.5, 16.5);
            tri.closeSubpath();
            p.setPen(QColor(0, 90, 0));
            p.setBrush(QColor(20, 170, 20));
            p.drawPath(tri);
            break;
        }
        case 9:  // stop
            p.setPen(QColor(20, 20, 20));
            p.setBrush(QColor(70, 70, 90));
            p.drawRect(QRectF(4.5, 4.5, 11, 11));
            break;
        case 10:  // a grid with a note on it
            p.setPen(QPen(QColor(120, 120, 140), 1.0));
            // Strong lines every 6 pixels, with the paler ones below halfway between. The note
            // starts at 4.5 and is 6 wide, so it fills exactly one strong step, up to 10.5.
            for (double x : {4.5, 10.5, 16.5}) p.drawLine(QPointF(x, 2), QPointF(x, 18));
            p.setPen(QPen(QColor(180, 180, 195), 1.0));
            for (double x : {7.5, 13.5}) p.drawLine(QPointF(x, 2), QPointF(x, 18));
            p.setPen(QPen(QColor(0, 80, 140), 1.0));
            p.setBrush(QColor(100, 160, 220));
            p.drawRect(QRectF(4.5, 8.5, 6, 4));
            break;
        case 11: {  // help
            p.setPen(QPen(QColor(20, 60, 150), 1.2));
            p.setBrush(QColor(220, 230, 250));
            p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
            // The question mark drawn as strokes: no font to load for one sign.
            QPainterPath hook;
            hook.moveTo(7.5, 8);
            hook.cubicTo(7.5, 4.8, 12.5, 4.8, 12.5, 7.8);
            hook.cubicTo(12.5, 9.6, 10, 9.8, 10, 12.2);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(20, 60, 150), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(hook);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(20, 60, 150));
            p.drawEllipse(QPointF(10, 14.6), 1.1, 1.1);
            break;
        }
        case 12:
        case 13:
            // 12 is Undo, with its head on the left; 13 is Redo, its mirror image.
            Arrow(p, Button == 12);
            break;
        default: break;
    }
    return image;
}

// Creates the toolbar and connects the controls to the logic. The two boxes, the scroll bar and
// the overlay button must exist already, because they are used here without a check.
void EventsEditorCtrl::BuildToolbar() {
    coolToolBar_ = new controls::CoolToolBar(this);
    coolToolBar_->setObjectName(QStringLiteral("CoolToolBar1"));
    // The width has to cover the last button, which starts at 356 and ends at 376.
    coolToolBar_->setGeometry(0, 0, 384, kToolbarHeight);
    toolbar_ = coolToolBar_;
    // The pictures (and the image files a design keeps of them) are the same for
    // every editor: drawn and encoded once.
    static const std::array<controls::ControlPicture, 14> pictures = [] {
        std::array<controls::ControlPicture, 14> all;
        // Fills the array by button index, which is why the loop below looks a picture up by
        // b.Index and not by its place in kButtons.
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(all.size()); ++i)
            all[static_cast<std::size_t>(i)] = controls::PictureFromImage(ToolbarPicture(i));
        return all;
    }();
    for (const ButtonPlace& b : kButtons) {
        coolToolBar_->SetzImg(b.Index, pictures.at(static_cast<std::size_t>(b.Index)));
        coolToolBar_->AddButton(b.Index, b.X, 1, kButtonSize, kButtonSize, b.Tooltip, 0);
    }
    // The signal carries the index alone, so the mouse button is asked of the toolbar while the
    // click is being handled. The logic needs it to tell a right click on the two add buttons from
    // a left one.
    ConnectCommand(coolToolBar_, &controls::CoolToolBar::ButtonClicked, this, [this](std::int32_t index) {
        CoolToolBar1_ButtonClicked(index, coolToolBar_->ButtonClicked_MouseButton());
        update();
    });

    // The boxes: a chosen entry reaches the logic, a key released in them stops the key timers.
    ConnectCommand(combo1_, &QComboBox::activated, this, [this](int entry) {
        Combo1_Click(entry);
        // Choosing an entry has already put its text into the box, while the logic may now hold
        // another; mirroring brings the box back in line.
        MirrorBoxes();
        update();
    });
    // activated comes from the user's choices only, so entries and texts set by the program do not
    // come back as clicks.
    ConnectCommand(combo2_, &QComboBox::activated, this, [this](int entry) {
        Combo2_Click(entry);
        MirrorBoxes();
        update();
    });
    for (int i = 0; i < 2; ++i) {
        QComboBox* box = i == 0 ? combo1_ : combo2_;
        auto* keys = new BoxKeys(box, [this] {
            StopHotKeyTimer();
            StopKeyTimers();
        });
        box->installEventFilter(keys);
        // Kept for ReadyBoxes, which puts the same filter on the box's line edit once there is
        // one.
        boxKeys_[i] = keys;
    }
    ConnectCommand(hscroll_, &controls::LongScrollbar::Scroll, this, [this] {
        // While mirroring_ is set the movement does not come from the user, and passing it on
        // would send the position back to the logic.
        if (mirroring_) return;
        HScroll1_Scroll(hscroll_->Value());
        update();
    });
    ConnectCommand(command1_, &QToolButton::clicked, this, [this] { Command1_Click(); });
    // Has an effect only once ReadyBoxes has run; until then MirrorBoxes returns at its first
    // line.
    MirrorBoxes();
}

// Turns the plain boxes into editable ones, once. If a box is still missing it returns without
// setting the flag, so a later call can do the work.
void EventsEditorCtrl::ReadyBoxes() {
    if (boxesReady_ || !combo1_ || !combo2_) return;
    boxesReady_ = true;
    for (int i = 0; i < 2; ++i) {
        QComboBox* box = i == 0 ? combo1_ : combo2_;
        // Holds back the signals that setting up the box would raise, until the end of this round
        // of the loop.
        const QSignalBlocker quiet(box);
        box->setEditable(true);
        if (i == 0) MakeZoomBox(box);
        else MakeMarksBox(box);
        box->setEditText(i == 0 ? QStringLiteral("Zoom") : QStringLiteral("Marks"));
        // The line edit comes into being with setEditable, so the filter cannot be put on it any
        // earlier.
        if (box->lineEdit() && boxKeys_[i]) box->lineEdit()->installEventFilter(boxKeys_[i]);
    }
    // The zoom box shows each of its entries whole: the design's 69 pixels, or
    // as many more as the widest needs at the font in use.
    int zoomWidth = 69;
    // The widest entry decides, and the box never gets narrower than 69: entries needing 40 and 84
    // give 84, entries needing 40 and 60 leave it at 69.
    for (const std::string& entry : ZoomComboItems)
        zoomWidth = std::max(zoomWidth, WidthForText(combo1_, QString::fromStdString(entry)));
    combo1_->resize(zoomWidth, combo1_->height());
    // Comes after the resize so that the placing sees the new width.
    PlaceControls();
    MirrorBoxes();
}

// Copies one way, from the logic to the boxes, with signals blocked so that nothing written here
// returns as a user's choice.
void EventsEditorCtrl::MirrorBoxes() {
    if (!boxesReady_ || !combo1_ || !combo2_) return;
    // The box is filled again only when its list differs from the logic's. What
    // was written last is kept, so that the many calls that change neither list
    // (one or two per added event) compare strings of the logic's own and convert
    // nothing; a box whose count changed behind it is compared item by item.
    const auto fill = [](QComboBox* box, BoxMirror& last, const std::vector<std::string>& items,
                         const std::string& text) {
        if (!last.Valid || last.Count != box->count() || last.Items != items) {
            // The counts are compared first, so the loop cannot read past the end of items; it
            // stops at the first entry that differs.
            bool same = box->count() == static_cast<int>(items.size());
            for (int i = 0; same && i < box->count(); ++i)
                same = box->itemText(i).toStdString() == items[static_cast<std::size_t>(i)];
            const QSignalBlocker quiet(box);
            if (!same) {
                // Refilling also disturbs the text shown in the box. The text check further down
                // runs afterwards and puts it right.
                box->clear();
                for (const std::string& item : items) box->addItem(QString::fromStdString(item));
            }
            // Remembered even when the box already matched, so that the next call is settled by
            // the quick test above.
            last.Items = items;
            last.Count = box->count();
            last.Valid = true;
        }
        if (!last.TextValid || last.Text != text) {
            last.Text = text;
            last.QText = QString::fromStdString(text);
            last.TextValid = true;
        }
        // Compares with the box and not with the remembered text, so a text changed in the box
        // alone is also replaced by the logic's. An equal text is left alone, since writing it
        // again would move the cursor.
        if (box->currentText() != last.QText) {
            const QSignalBlocker quiet(box);
            box->setEditText(last.QText);
        }
    };
    fill(combo1_, combo1Mirror_, ZoomComboItems, ZoomComboText);
    fill(combo2_, combo2Mirror_, MarksComboItems, MarksComboText);
}

// --- The logic's menus and dialogs ---------------------------------------------------------------

void EventsEditorCtrl::OpenNoteLengthMenu(const std::array<bool, 7>& Checked) {
    EventsEditorModel::OpenNoteLengthMenu(Checked);
    frmContainer& host = frmContainer::Instance();
    // The menu is shared through frmContainer, so its checks are set on each opening and do not
    // rely on what an earlier one left. Entries that are not found are skipped.
    for (std::size_t i = 0; i < Checked.size(); ++i) {
        if (QAction* item = host.Item(QStringLiteral("mnu_SetUpAddNoteLength_%1").arg(i))) {
            item->setCheckable(true);
            item->setChecked(Checked[i]);
        }
    }
    // Reset before the menu opens, so that an index left by an earlier choice cannot pass for a
    // new one. If no entry writes it, NoteLengthMenu_Chosen receives -1.
    Shared_mnuEventClick_ClickedI = -1;
    QPointer<EventsEditorCtrl> self(this);
    host.Popup(frmContainer::SharedMenu::SetUpAddNoteLength, QCursor::pos(), [self] {
        if (self) self->NoteLengthMenu_Chosen(Shared_mnuEventClick_ClickedI);
    });
}

void EventsEditorCtrl::OpenGridMenu(std::int32_t CheckedIndex) {
    EventsEditorModel::OpenGridMenu(CheckedIndex);
    frmContainer& host = frmContainer::Instance();
    for (int i = 0; i <= 6; ++i) {
        if (QAction* item = host.Item(QStringLiteral("Mnu_AlignToGridEvEd_%1").arg(i))) {
            // A separator uses up a number but takes no check, so the entries after it keep their
            // own numbers and still match CheckedIndex.
            if (item->isSeparator()) continue;
            item->setCheckable(true);
            // Clears the other entries as well as setting the one; a CheckedIndex outside 0 to 6
            // leaves the menu without a check.
            item->setChecked(i == CheckedIndex);
        }
    }
    // Shares its variable with the length menu, so it needs the same reset before opening.
    Shared_mnuEventClick_ClickedI = -1;
    QPointer<EventsEditorCtrl> self(this);
    host.Popup(frmContainer::SharedMenu::AlignToGrid, QCursor::pos(), [self] {
        if (self) self->GridMenu_Chosen(Shared_mnuEventClick_ClickedI);
    });
}

// One opener for all editors, built on the first call. It is returned by reference so that other
// code can assign it, which keeps this control from having to know the chooser's window.
EventsEditorCtrl::OverlayChooserOpener& EventsEditorCtrl::OverlayChooser() {
    static OverlayChooserOpener opener;
    return opener;
}

void EventsEditorCtrl::OpenOverlayChooser(const std::vector<std::int32_t>& Marked) {
    EventsEditorModel::OpenOverlayChooser(Marked);
    // With no opener assigned nothing appears, but the model's part above has still run.
    if (!OverlayChooser()) return;
    QPointer<EventsEditorCtrl> self(this);
    overlayChooser_ = OverlayChooser()(
        EventsEditorView::ChannelID, Marked,
        [self](std::int32_t Exitvalue, const std::vector<std::int32_t>& Chosen) {
            // The chooser may answer after the editor is gone, and the answer is then dropped.
            if (!self) return;
            self->frmSelChannelsViewOBJ_Closed(Exitvalue, Chosen);
            self->update();
        });
}

void EventsEditorCtrl::OpenTimePropertiesDialog(double Length, double StartTime) {
    EventsEditorModel::OpenTimePropertiesDialog(Length, StartTime);
    auto* dialog = new frmEvEd_TimePosProperties(MainWindowWidget());
    timeProperties_ = dialog;
    QPointer<EventsEditorCtrl> self(this);
    // Connected before the values are set and the dialog is shown, so the answer has a receiver
    // from the start.
    ConnectCommand(dialog, &frmEvEd_TimePosProperties::Closed, this,
                   [self](std::int32_t CloseMode, double Value, std::int32_t AddMode, std::int32_t PropertyI) {
                       if (!self) return;
                       self->frmTimePropertiesOBJ_Closed(CloseMode, Value, AddMode, PropertyI);
                       self->update();
                   });
    // Both values go in before the dialog is shown, so it opens with the event's own length and
    // start.
    dialog->Set_LengthValue(Length);
    dialog->Set_StartValue(StartTime);
    dialog->ShowApplicationModal();
}

// The logic's request to free the main window, carried out on the real windows after the model's
// own part.
void EventsEditorCtrl::EnableMainWindow() {
    EventsEditorModel::EnableMainWindow();
    ReturnToMainWindows();
}

void EventsEditorCtrl::ShowHelp(const std::string& Page) {
    EventsEditorModel::ShowHelp(Page);
    ShowHelpPage(Page);
}

}  // namespace mvr
