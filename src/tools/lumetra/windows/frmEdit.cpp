/*
 * Lets the user edit a script of timed events beside its video. Buttons change the script through
 * editor_, then UpdateList rebuilds the list and List1_Click hands the selection back to editor_
 * and fills the fields from the current line. Typing in the fields goes the other way, to the
 * event whose ID the current line holds. UpdatingList, FillingFields and SettingSlider mark
 * changes made by the code itself, so that the widgets' signals are not taken for user input. The
 * timeline can be null and is tested before use.
 */
#include "tools/lumetra/windows/frmEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "base/TextRoutines.h"
#include "base/Utilities.h"
#include "platform/files/PathUtil.h"
#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "tools/lumetra/EditorFiles.h"
#include "tools/lumetra/PlatformMovie.h"
#include "tools/lumetra/windows/ClockedTimer.h"
#include "tools/lumetra/windows/frmEdit_Lumetra.h"
#include "ui/controls/ControlSupport.h"
#include "ui/program/WindowRoutines.h"

namespace mvr::lumetra {
namespace {

constexpr int kWidth = 492;
constexpr int kHeight = 490;

// A button that notes whether Shift was held when it was clicked.
class ShiftButton final : public QPushButton {
public:
    using QPushButton::QPushButton;
    bool shiftHeld = false;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Noted before the base handler runs, because that handler emits clicked and the slots
        // read shiftHeld there.
        shiftHeld = (e->modifiers() & Qt::ShiftModifier) != 0;
        QPushButton::mouseReleaseEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        // Space activates a button on key release, so the keyboard route needs the same note
        // before clicked is emitted.
        shiftHeld = (e->modifiers() & Qt::ShiftModifier) != 0;
        QPushButton::keyReleaseEvent(e);
    }
};

enum class Glyph { Text, Pause, Resume, Skip, TextButton, Bookmark, Undo, Redo, Up, Down, Delete };

// The picture buttons' pictures, drawn.
QIcon DrawIcon(Glyph glyph) {
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents; without the fill, the area around the drawing would
    // show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Joins the points in order and closes the outline, so the last point need not repeat the
    // first.
    auto polygon = [&p](std::initializer_list<QPointF> points) {
        QPainterPath path;
        bool first = true;
        for (const QPointF& pt : points) {
            if (first) path.moveTo(pt);
            else path.lineTo(pt);
            first = false;
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    // Draws a bar 8 wide with a stem 2 wide under its middle. For x = 4 the bar spans 4 to 12 and
    // the stem 7 to 9, which centres the letter in the 16-pixel picture.
    auto letterT = [&p](qreal x) {
        p.drawRect(QRectF(x, 2, 8, 2));
        p.drawRect(QRectF(x + 3, 2, 2, 12));
    };
    switch (glyph) {
        case Glyph::Text: letterT(4); break;
        case Glyph::Pause:
            p.drawRect(4, 2, 3, 12);
            p.drawRect(9, 2, 3, 12);
            break;
        case Glyph::Resume: polygon({{4, 2}, {13, 8}, {4, 14}}); break;
        case Glyph::Skip:
            polygon({{1, 3}, {7, 8}, {1, 13}});
            polygon({{7, 3}, {13, 8}, {7, 13}});
            p.drawRect(13, 3, 2, 10);
            break;
        case Glyph::TextButton:
            letterT(1);
            p.setBrush(QColor(60, 120, 200));
            p.drawRect(10, 8, 5, 6);
            break;
        case Glyph::Bookmark:
            p.setBrush(QColor(200, 60, 60));
            polygon({{4, 1}, {12, 1}, {12, 15}, {8, 11}, {4, 15}});
            break;
        case Glyph::Undo:
            polygon({{1, 7}, {7, 2}, {7, 5}, {14, 5}, {14, 12}, {11, 12}, {11, 9}, {7, 9}, {7, 12}});
            break;
        case Glyph::Redo:
            polygon({{15, 7}, {9, 2}, {9, 5}, {2, 5}, {2, 12}, {5, 12}, {5, 9}, {9, 9}, {9, 12}});
            break;
        case Glyph::Up: polygon({{8, 2}, {14, 9}, {10, 9}, {10, 14}, {6, 14}, {6, 9}, {2, 9}}); break;
        case Glyph::Down: polygon({{8, 14}, {14, 7}, {10, 7}, {10, 2}, {6, 2}, {6, 7}, {2, 7}}); break;
        case Glyph::Delete:
            // The cross is made of lines, which need a pen; the other pictures are filled shapes
            // drawn with no pen.
            p.setPen(QPen(QColor(190, 30, 30), 3));
            p.drawLine(3, 3, 13, 13);
            p.drawLine(13, 3, 3, 13);
            break;
    }
    return QIcon(pm);
}

template <class T>
T* Named(T* w, const char* name, QRect place) {
    // The object name is also a lookup key: BuildControls finds three of its buttons again through
    // findChild, so renaming one there makes that lookup return null.
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(place);
    return w;
}

QToolButton* PictureButton(QWidget* parent, const char* name, Glyph glyph, QRect place, const char* tip) {
    auto* b = Named(new QToolButton(parent), name, place);
    b->setIcon(DrawIcon(glyph));
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, QRect place) {
    return Named(new QPushButton(QString::fromLatin1(text), parent), name, place);
}

ShiftButton* StepButton(QWidget* parent, const char* name, const char* text, QRect place) {
    return Named(new ShiftButton(QString::fromLatin1(text), parent), name, place);
}

// Sizes the label to its initial text. A label that starts empty must be widened by the caller
// before longer text is put in it.
QLabel* Label(QWidget* parent, const char* name, const char* text, QPoint at) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(at);
    l->adjustSize();
    return l;
}

QLineEdit* Box(QWidget* parent, const char* name, const char* text, QRect place, bool centred) {
    auto* t = Named(new QLineEdit(QString::fromLatin1(text), parent), name, place);
    if (centred) t->setAlignment(Qt::AlignCenter);
    return t;
}

std::string Std(const QString& s) { return s.toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The text box shows line breaks as "\n"; the script keeps them as CR LF.
std::string ScriptText(const QString& boxText) { return ReplaceAll(Std(boxText), "\n", "\r\n"); }
// The reverse of ScriptText: "a\r\nb" in the script is shown as "a\nb", and turns back into
// "a\r\nb" when edited.
QString BoxText(const std::string& scriptText) { return Q(ReplaceAll(scriptText, "\r\n", "\n")); }

}  // namespace

// The order of the steps matters: the controls come first, then the timers, then CreateNewFile,
// whose list update uses both.
frmEdit::frmEdit(ViewerState& state, frmEdit_Lumetra& player, TimelineFactory newTimeline, QWidget* parent)
    : QWidget(parent), state_(state), player_(player), newTimeline_(std::move(newTimeline)), editor_(state.Script) {
    setObjectName(QStringLiteral("frmEdit"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowSystemMenuHint);
    setFixedSize(kWidth, kHeight);
    // The controls' places were made for the 8.25-point "MS Sans Serif".
    FontDescription font;
    font.name = "MS Sans Serif";
    setFont(controls::ToQFont(font));
    BuildControls();
    // The timers are children of this window, so Qt deletes them with it. They must exist before
    // CreateNewFile, because List1_Click asks Text3UpdateList whether it is running. Timer1 alone
    // is started here; the other two wait for playback or for a time edit.
    Timer1 = new ClockedTimer(10, [this] { Timer1_Timer(); }, this);
    Timer2 = new ClockedTimer(1000, [this] { Timer2_Timer(); }, this);
    Text3UpdateList = new ClockedTimer(1500, [this] { Text3UpdateList_Timer(); }, this);
    Timer1->Start();

    // This also replaces the timeline that was in the state with one from newTimeline_.
    CreateNewFile();
    UpdateCaption();
    // Guarded so that emptying the box is not noted as a time edit by Text3_Change.
    FillingFields = true;
    Text3->clear();
    FillingFields = false;
    editor_.AddSampleEvents();
    UpdateList(NoEventID, false, false);
}

frmEdit::~frmEdit() = default;

void frmEdit::BuildControls() {
    struct FileButton {
        const char* name;
        const char* text;
        QRect place;
    };
    const FileButton files[4] = {{"Command14_0", "Save", {84, 0, 37, 33}},
                                 {"Command14_1", "Open", {44, 0, 37, 33}},
                                 {"Command14_2", "Save as...", {124, 0, 61, 33}},
                                 {"Command14_3", "New", {4, 0, 37, 33}}};
    // The index is the command number Command14_Click switches on, not the place on screen: New
    // stands leftmost but is 3. Reordering the table would change what the buttons do.
    for (int i = 0; i < 4; ++i) {
        auto* b = Named(new QToolButton(this), files[i].name, files[i].place);
        b->setText(QString::fromLatin1(files[i].text));
        connect(b, &QToolButton::clicked, this, [this, i] { Command14_Click(i); });
    }
    Label(this, "Label5", "Add Event:", {192, 10});
    struct AddButton {
        const char* name;
        Glyph glyph;
        QRect place;
        const char* tip;
    };
    // The row number is handed to AddEvent as the kind of event, so the rows must keep their
    // order; row 4 stands second on screen.
    const AddButton adds[6] = {{"Command2_0", Glyph::Text, {252, 4, 29, 25}, "Add text event"},
                               {"Command2_1", Glyph::Pause, {316, 4, 25, 25}, "Add Pause video event"},
                               {"Command2_2", Glyph::Resume, {344, 4, 25, 25}, "Add Resume video event"},
                               {"Command2_3", Glyph::Skip, {372, 4, 25, 25}, "Add skips secs"},
                               {"Command2_4", Glyph::TextButton, {284, 4, 29, 25}, "Add text event (Button)"},
                               {"Command2_5", Glyph::Bookmark, {400, 4, 25, 25}, "Add bookmark"}};
    for (int i = 0; i < 6; ++i) {
        auto* b = PictureButton(this, adds[i].name, adds[i].glyph, adds[i].place, adds[i].tip);
        connect(b, &QToolButton::clicked, this, [this, i] {
            // The current line's ID goes along with the kind, or nullopt when no line is current.
            editor_.AddEvent(i, CurrentLineID());
            Changed();
        });
    }
    auto* undo = PictureButton(this, "Command11_0", Glyph::Undo, {436, 4, 25, 25}, "Undo");
    auto* redo = PictureButton(this, "Command11_1", Glyph::Redo, {464, 4, 25, 25}, "Redo");
    connect(undo, &QToolButton::clicked, this, [this] {
        editor_.Undo();
        UpdateList(NoEventID, false, false);
    });
    connect(redo, &QToolButton::clicked, this, [this] {
        editor_.Redo();
        UpdateList(NoEventID, false, false);
    });

    // The frame of the video area.
    auto* shape = Named(new QFrame(this), "Shape1", {3, 43, 485, 89});
    shape->setFrameShape(QFrame::Box);
    shape->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 1px solid palette(dark); }"));
    auto* line = Named(new QFrame(this), "Line1", {4, 43, 485, 1});
    line->setStyleSheet(QStringLiteral("QFrame#Line1 { background: palette(light); }"));
    // The filled background hides the piece of frame running behind the caption: the label starts
    // at y = 36, the frame's top edge is at 43.
    Label(this, "Label10", "Original Video:", {24, 36})->setAutoFillBackground(true);
    Label(this, "Label9", "Video pos:", {16, 52});
    Label8 = Label(this, "Label8", "", {84, 52});
    // An empty label has no useful width of its own, so room is made here for the times written
    // into it later.
    Label8->resize(90, Label8->sizeHint().height());
    Label(this, "Label7", "Video length:", {184, 52});
    Label6 = Label(this, "Label6", "", {260, 52});
    Label6->resize(90, Label6->sizeHint().height());
    HScroll2 = Named(new QScrollBar(Qt::Horizontal, this), "HScroll2", {16, 68, 385, 17});
    // With no video there is nowhere to seek to; LoadVideoButton_Click raises the maximum to the
    // video's length in seconds.
    HScroll2->setRange(0, 0);
    HScroll2->setPageStep(10);
    connect(HScroll2, &QScrollBar::valueChanged, this, [this](int v) { HScroll2_Change(v); });
    connect(Button(this, "Command16", "Play/Pause", {408, 64, 69, 23}), &QPushButton::clicked, this,
            [this] { Command16_Click(); });
    Text5 = Box(this, "Text5", "", {16, 92, 361, 19}, false);
    connect(Button(this, "Command12", "...", {380, 92, 25, 21}), &QPushButton::clicked, this,
            [this] { Command12_Click(); });
    connect(Button(this, "LoadVideoButton", "Load", {408, 92, 69, 21}), &QPushButton::clicked, this,
            [this] { LoadVideoButton_Click(); });
    check_RelativePath = Named(new QCheckBox(QStringLiteral("Relative path"), this), "check_RelativePath",
                               {16, 116, 173, 13});

    List1 = Named(new QListWidget(this), "List1", {4, 136, 357, 251});
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Selection and current line can change separately, for instance when a further line is added
    // to the selection or the current row moves. Both signals lead to List1_Click, which can
    // therefore run twice for one click and must bear being repeated.
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] { List1_Click(); });
    connect(List1, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });

    auto* frame = Named(new QGroupBox(QStringLiteral("Selected"), this), "Frame1", {364, 148, 121, 73});
    auto* plus = Button(frame, "Command10_0", "+", {8, 20, 21, 21});
    auto* minus = Button(frame, "Command10_1", "-", {32, 20, 21, 21});
    Label(frame, "Label4", "Add Value:", {8, 48});
    Text4 = Box(frame, "Text4", "5", {68, 44, 37, 21}, true);
    connect(plus, &QPushButton::clicked, this, [this] {
        editor_.ShiftTimes(Std(Text4->text()), true);
        Changed();
    });
    connect(minus, &QPushButton::clicked, this, [this] {
        editor_.ShiftTimes(Std(Text4->text()), false);
        Changed();
    });

    // Reads the IDs from top to bottom at the moment of the click, so the move works on the order
    // then shown. The slots below capture this lambda by value because it is a local that ends
    // with BuildControls.
    const auto lineIDs = [this] {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < List1->count(); ++i) ids.push_back(List1->item(i)->data(Qt::UserRole).toInt());
        return ids;
    };
    connect(PictureButton(this, "Command1_0", Glyph::Up, {364, 228, 33, 25}, "Move events up"), &QToolButton::clicked,
            this, [this, lineIDs] {
                editor_.MoveSelected(lineIDs(), true);
                Changed();
            });
    connect(PictureButton(this, "Command1_1", Glyph::Down, {400, 228, 33, 25}, "Move events down"),
            &QToolButton::clicked, this, [this, lineIDs] {
                editor_.MoveSelected(lineIDs(), false);
                Changed();
            });
    connect(PictureButton(this, "Command3", Glyph::Delete, {460, 228, 25, 25}, "Delete event(s)"),
            &QToolButton::clicked, this, [this] {
                editor_.DeleteSelected();
                // The list is emptied and the selection forgotten, so no line or selection entry
                // is carried over from the deleted events.
                UpdateList(NoEventID, true, true);
            });
    connect(Button(this, "Command4", "Clear selection", {364, 272, 93, 25}), &QPushButton::clicked, this, [this] {
        UpdateList(NoEventID, false, true);
        UpdatingList = true;
        // UpdateList keeps the current line, so it is dropped separately here. The guard stops
        // List1_Click from running. With no current line CurrentLineID gives nullopt, and typing
        // in the fields changes no event until a line is chosen again.
        List1->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        UpdatingList = false;
    });
    connect(Button(this, "Command5", "Invert selection", {364, 300, 93, 25}), &QPushButton::clicked, this, [this] {
        editor_.InvertSelection();
        UpdateList(NoEventID, false, false);
    });
    connect(Button(this, "Command7", "Switch text mode", {364, 340, 93, 25}), &QPushButton::clicked, this, [this] {
        editor_.SwitchTextMode();
        Changed();
    });
    // A font wider than the design's keeps each caption of the column whole:
    // the three buttons grow alike, up to the frame's right edge above them.
    {
        const std::array<QPushButton*, 3> column = {findChild<QPushButton*>(QStringLiteral("Command4")),
                                                    findChild<QPushButton*>(QStringLiteral("Command5")),
                                                    findChild<QPushButton*>(QStringLiteral("Command7"))};
        int width = 93;
        for (QPushButton* b : column) width = std::max(width, WidthForText(b, b->text()));
        // 485 - 364 = 121 is the room from the column's left to the right edge of Frame1. A widest
        // caption needing 110 makes the three buttons 110 wide; one needing 140 is held to 121.
        for (QPushButton* b : column) b->resize(std::min(width, 485 - 364), b->height());
    }

    Text1 = Named(new QPlainTextEdit(QStringLiteral("Text"), this), "Text1", {4, 396, 485, 69});
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Connected after the box got its initial text, so that text does not arrive as an edit.
    connect(Text1, &QPlainTextEdit::textChanged, this, [this] { Text1_Change(); });

    Label(this, "Label3", "At (video pos):", {4, 471});
    Text3 = Box(this, "Text3", "", {76, 468, 53, 19}, true);
    connect(Text3, &QLineEdit::textChanged, this, [this] { Text3_Change(); });
    for (int i = 0; i < 2; ++i) {
        auto* b = StepButton(this, i == 0 ? "Command8_0" : "Command8_1", i == 0 ? "+" : "-",
                             {136 + 24 * i, 468, 21, 19});
        // The slot only rewrites the box. Since FillingFields is off, the new text takes the same
        // path through Text3_Change as typing does. Shift makes the step 5 instead of 1.
        connect(b, &QPushButton::clicked, this, [this, b, i] {
            const double step = b->shiftHeld ? 5 : 1;
            const double t = ParseTimeText(Std(Text3->text())) + (i == 0 ? step : -step);
            Text3->setText(Q(FormatTimeText(t, true)));
        });
    }
    // Takes the position Timer1 last read, and enters it as if it had been typed.
    connect(Button(this, "Command9", "Cursor", {200, 468, 41, 19}), &QPushButton::clicked, this,
            [this] { Text3->setText(Q(FormatTimeText(CurrentVideoPos, false))); });

    Label(this, "Label2", "Length (secs):", {256, 471});
    Text2 = Box(this, "Text2", "5", {328, 468, 37, 19}, true);
    connect(Text2, &QLineEdit::textChanged, this, [this] { Text2_Change(); });
    for (int i = 0; i < 2; ++i) {
        auto* b = StepButton(this, i == 0 ? "Command6_0" : "Command6_1", i == 0 ? "+" : "-",
                             {372 + 24 * i, 468, 21, 19});
        connect(b, &QPushButton::clicked, this, [this, b, i] {
            const double step = b->shiftHeld ? 3 : 1;
            // The number at the start of the text is stepped: from "5", minus gives 4, and with
            // Shift 2. Setting the text then runs Text2_Change, which stores the value.
            const double v = LeadingNumber(text::TrimBlanks(Std(Text2->text()))) + (i == 0 ? step : -step);
            Text2->setText(Q(ValueText(v)));
        });
    }
}

void frmEdit::UpdateCaption() {
    setWindowTitle(CurrentFile_.empty() ? QStringLiteral("Editor") : QStringLiteral("Editor - ") + Q(CurrentFile_));
}

// Gives the event's ID rather than the row, because rows shift when events are moved, added or
// deleted while the ID stays with its event.
std::optional<std::int32_t> frmEdit::CurrentLineID() const {
    const QListWidgetItem* item = List1->currentItem();
    if (item == nullptr || List1->currentRow() < 0) return std::nullopt;
    return item->data(Qt::UserRole).toInt();
}

void frmEdit::Changed() { UpdateList(NoEventID, false, false); }

// Works in two ways. Given an event ID, it refreshes that one line and ignores both flags. Given
// NoEventID, it rebuilds the list from the script, after emptying it or forgetting the selection
// where asked, and then refreshes the fields.
void frmEdit::UpdateList(std::int32_t UpdateSingleEvent, bool ClearList, bool ClearSelection) {
    // Read first, because clearing the list below would lose the current line.
    const std::optional<std::int32_t> remembered = CurrentLineID();
    UpdatingList = true;
    if (UpdateSingleEvent != NoEventID) {
        for (int i = 0; i < List1->count(); ++i) {
            QListWidgetItem* item = List1->item(i);
            if (item->data(Qt::UserRole).toInt() != UpdateSingleEvent) continue;
            const std::int32_t slot = state_.Script.FindEventIndex(UpdateSingleEvent);
            if (slot >= 0) item->setText(Q(EventLineText(state_.Script.Events[static_cast<std::size_t>(slot)])));
            // The event gets a selection entry if it has none, so that editor_ holds one for the
            // line being refreshed.
            if (editor_.FindSelectionEntry(UpdateSingleEvent) < 0) {
                const std::int32_t entry = editor_.AllocSelectionEntry();
                editor_.Selection[static_cast<std::size_t>(entry)].ID = UpdateSingleEvent;
            }
            item->setSelected(editor_.IsSelected(UpdateSingleEvent));
            break;
        }
        // Returns without List1_Click, so the fields are not refilled. This path serves typing in
        // Text1 and Text2, where a refill would replace the text under the user's cursor.
        UpdatingList = false;
        return;
    }
    if (ClearList) List1->clear();
    if (ClearSelection) editor_.ForgetSelection();
    const std::vector<ScriptEditor::Row> rows = editor_.BuildRows();
    // Stays -1 when the remembered event is no longer among the rows; the list then has no current
    // line and the fields keep what they show.
    int noted = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int line = static_cast<int>(i);
        // Existing lines are reused and only the difference is added or removed. With 5 lines and
        // 3 rows, three are rewritten and the last two deleted; takeItem hands over ownership,
        // hence the delete.
        if (line >= List1->count()) List1->addItem(Q(rows[i].Text));
        else List1->item(line)->setText(Q(rows[i].Text));
        QListWidgetItem* item = List1->item(line);
        item->setData(Qt::UserRole, rows[i].ID);
        if (remembered && *remembered == rows[i].ID) noted = line;
        item->setSelected(rows[i].Selected);
    }
    while (List1->count() > static_cast<int>(rows.size())) delete List1->takeItem(List1->count() - 1);
    // NoUpdate moves the current line alone; the default would also change the selection just
    // restored.
    List1->setCurrentRow(noted, QItemSelectionModel::NoUpdate);
    // Must be cleared before the call below, or List1_Click would return at once and leave the
    // fields stale.
    UpdatingList = false;
    List1_Click();
}

void frmEdit::List1_Click() {
    if (UpdatingList) return;
    std::vector<std::pair<std::int32_t, bool>> lines;
    for (int i = 0; i < List1->count(); ++i)
        lines.emplace_back(List1->item(i)->data(Qt::UserRole).toInt(), List1->item(i)->isSelected());
    // The list's selection is copied to editor_ whole, line by line, because the editing commands
    // act on what editor_ holds and not on the widget.
    editor_.StoreListSelection(lines);
    // A time still waiting to be applied is applied now, before the fields are filled, or moving
    // to another line would leave it pending. The handler stops the timer first, so when its
    // UpdateList comes back here the timer is no longer running and the recursion ends.
    if (Text3UpdateList->Running()) Text3UpdateList_Timer();
    if (const std::optional<std::int32_t> id = CurrentLineID()) FillFields(*id);
}

void frmEdit::FillFields(std::int32_t id) {
    const std::int32_t slot = state_.Script.FindEventIndex(id);
    // The line's event may be gone from the script; the fields are then left as they are.
    if (slot < 0) return;
    const ScriptEvent& e = state_.Script.Events[static_cast<std::size_t>(slot)];
    // Each setText below emits a change signal; without the flag, showing an event would write it
    // back as an edit.
    FillingFields = true;
    const auto value = [&] {
        Text2->setText(Q(ValueText(e.Value)));
        Text2->setEnabled(true);
    };
    // The kind decides which fields can be edited: pause and skip have a value only, resume
    // neither text nor value, a bookmark a name only, and text events both. A field that does not
    // apply is disabled but keeps its former contents.
    switch (e.EventType) {
        case PauseVideo:
        case SkipSeconds:
            Text1->setEnabled(false);
            value();
            break;
        case ResumeVideo:
            Text1->setEnabled(false);
            Text2->setEnabled(false);
            break;
        case Bookmark:
            Text1->setPlainText(BoxText(e.BookmarkName));
            Text1->setEnabled(true);
            Text2->setEnabled(false);
            break;
        case TextEvent:
        case TextWithNext:
            Text1->setPlainText(BoxText(e.Text));
            Text1->setEnabled(true);
            value();
            break;
        default: break;
    }
    Text3->setText(Q(FormatTimeText(e.Time, true)));
    FillingFields = false;
}

void frmEdit::Text1_Change() {
    if (FillingFields) return;
    const std::optional<std::int32_t> id = CurrentLineID();
    // The line is refreshed only if EditText reports true, and then just that one line, so the box
    // keeps its cursor.
    if (id && editor_.EditText(*id, ScriptText(Text1->toPlainText()))) UpdateList(*id, false, false);
}

void frmEdit::Text2_Change() {
    if (FillingFields) return;
    const std::optional<std::int32_t> id = CurrentLineID();
    if (id && editor_.EditValue(*id, Std(Text2->text()))) UpdateList(*id, false, false);
}

void frmEdit::Text3_Change() {
    if (FillingFields) return;
    const std::optional<std::int32_t> id = CurrentLineID();
    // When editor_ declines the edit, or no line is current, no wait is started.
    if (!id || !editor_.NoteTimeEdit(*id)) return;
    // ID and text are kept as they are now, because the current line may be another one by the
    // time they are applied.
    PendingTimeID = *id;
    PendingTimeText = Std(Text3->text());
    // Each edit begins the wait of 1.5 seconds anew, so a half-typed time is not applied. Edits at
    // 0 and at 1 second lead to one change, at 2.5 seconds.
    Text3UpdateList->Stop();
    Text3UpdateList->Start();
}

void frmEdit::Text3UpdateList_Timer() {
    // A ClockedTimer repeats until stopped, so this stop makes it fire once per wait. It also ends
    // the recursion when List1_Click calls this handler directly.
    Text3UpdateList->Stop();
    if (List1->count() == 0) return;
    if (editor_.ApplyTime(PendingTimeID, PendingTimeText)) UpdateList(NoEventID, false, false);
}

// Carries out the file command with the given number: 0 saves, 1 opens, 2 saves under a chosen
// name, 3 starts a new script. The player also reaches Open through here, by way of its
// OpenInEditor callback.
void frmEdit::Command14_Click(int Index) {
    switch (Index) {
        case 0:
            // A script that has no file yet goes through the dialog instead, which also gives it
            // its name for later saves.
            if (CurrentFile_.empty()) SaveAs();
            else SaveVideoDemo(CurrentFile_, state_.Script, check_RelativePath->isChecked(),
                               state_.VideoPos ? state_.VideoPos->Media_GetFilePath() : std::string());
            break;
        case 1: {
            const std::string path = OpenFileDialog("Video Demonstration file", "videodemo", std::string());
            if (path.empty()) return;
            // The running playback belongs to the script being replaced.
            StopPlayer();
            // After a failed load, CurrentFile_ and the caption still name the earlier file,
            // though playback has already been stopped.
            if (!LoadVideoDemo(path, state_.Script, this)) return;
            CurrentFile_ = path;
            UpdateCaption();
            player_.setWindowTitle(frmEdit_Lumetra::CaptionFor(path));
            player_.button_UpdateVideo_Click();
            break;
        }
        case 2: SaveAs(); break;
        case 3:
            CreateNewFile();
            CurrentFile_.clear();
            UpdateCaption();
            // CreateNewFile has already refreshed the lines; this second pass also forgets the
            // selection belonging to the old script.
            UpdateList(NoEventID, true, true);
            break;
        default: break;
    }
}

void frmEdit::SaveAs() {
    const std::string path = ShowSaveScriptDialog();
    if (path.empty()) return;
    if (!SaveVideoDemo(path, state_.Script, check_RelativePath->isChecked(),
                       state_.VideoPos ? state_.VideoPos->Media_GetFilePath() : std::string()))
        return;
    // The new name is taken over only after a successful save. If the dialog is left empty or the
    // save fails, Save keeps writing to the earlier file.
    CurrentFile_ = path;
    UpdateCaption();
}

void frmEdit::StopPlayer() {
    // The player window may have no player yet, in which case there is nothing to stop.
    if (PlayerClass* p = player_.Player()) p->Stop();
}

void frmEdit::CreateNewFile() {
    // The timeline is replaced under a running playback otherwise.
    StopPlayer();
    // The script is emptied before the new timeline is made over it, so the timeline does not
    // start from the old events.
    editor_.NewScript();
    UpdateList(NoEventID, false, false);
    // Assigning destroys the old timeline, so raw pointers or references to it are invalid from
    // here on. Without a factory the existing one stays.
    if (newTimeline_) state_.VideoPos = newTimeline_();
}

void frmEdit::SetRelativePath(bool relative) { check_RelativePath->setChecked(relative); }

// Goes through the text box so that the box shows the path in use and the load follows the same
// steps as the button.
void frmEdit::LoadVideo(const std::string& path) {
    Text5->setText(Q(path));
    LoadVideoButton_Click();
}

void frmEdit::LoadVideoButton_Click() {
    const QString caption = windowTitle();
    setWindowTitle(QStringLiteral("Loading video..."));
    // Lets the window repaint its title before the load, which holds up the event loop until it
    // returns.
    ui::DoEvents();
    if (!state_.VideoPos || !state_.VideoPos->Media_LoadFile(Std(Text5->text()), player_.VideoOwner()))
        ui::MsgBox("Error loading video", ui::Buttons::OK, ui::Icon::Error, kLumetraTitle);
    // Reached after success and failure alike, so the loading title does not remain.
    setWindowTitle(caption);
    const double length = state_.VideoPos ? state_.VideoPos->Media_GetVideoLength() : 0;
    Label6->setText(Q(FormatTimeText(length, false)));
    // Halves go to the even second: 12.5 becomes 12 and 13.5 becomes 14.
    const double seconds = RoundHalfEven(length);
    // Lowering the maximum can force the slider's value down and emit valueChanged, which would
    // seek in the video without the guard.
    SettingSlider = true;
    // The bounds are tested before the cast because converting a double outside int's range is
    // undefined. 61.4 seconds give a maximum of 61; zero, negative and NaN lengths give 0.
    HScroll2->setMaximum(seconds >= INT_MAX ? INT_MAX : seconds > 0 ? static_cast<int>(seconds) : 0);
    SettingSlider = false;
}

void frmEdit::LoadLRUFile() {
    const std::string path = ReadLruFile();
    // With no remembered path, or one that is not a file now, the script already in the editor
    // stays and no message appears.
    if (path.empty() || !fs::IsFile(path)) return;
    if (!LoadVideoDemo(path, state_.Script, this)) return;
    CurrentFile_ = path;
    UpdateCaption();
}

void frmEdit::Command12_Click() {
    // Beside the video named, where it is named from the root.
    const std::string video = Std(Text5->text());
    const bool whole = !video.empty() && video.front() == '/';
    Text5->setText(Q(OpenFileDialog("Windows media video", "wmv", whole ? Get_PathDir(video) : std::string())));
}

void frmEdit::HScroll2_Change(int value) {
    // During playback the slider only follows the video, so moving it then does not seek; Timer2
    // puts it back at its next tick.
    if (SettingSlider || !state_.VideoPos || state_.VideoPos->Media_IsPlaying()) return;
    state_.VideoPos->Media_SetTimePos(value);
    // Timer2 may be stopped while the video is paused, so the slider is set at once to the
    // position the video really took.
    Timer2_Timer();
}

// Toggles playback by the timeline's own state rather than a flag here, so it stays right when
// playback was started or paused elsewhere. Timer2 runs along with it, since a paused video needs
// no slider updates.
void frmEdit::Command16_Click() {
    if (!state_.VideoPos) return;
    if (state_.VideoPos->Media_IsPlaying()) {
        state_.VideoPos->Media_Pause();
        Timer2->Stop();
    } else {
        state_.VideoPos->Media_Resume();
        Timer2->Start();
    }
}

void frmEdit::Timer1_Timer() {
    if (!state_.VideoPos) return;
    // Kept in the member for the Cursor button as well as shown in Label8.
    CurrentVideoPos = state_.VideoPos->Media_GetTimePos();
    Label8->setText(Q(FormatTimeText(CurrentVideoPos, false)));
}

void frmEdit::Timer2_Timer() {
    if (!state_.VideoPos) return;
    // Rounded down so the slider changes only when a full second has passed: at 12.9 it still
    // shows 12. The guard below keeps the move from being taken for a seek.
    const double pos = std::floor(state_.VideoPos->Media_GetTimePos());
    SettingSlider = true;
    HScroll2->setValue(pos >= INT_MAX ? INT_MAX : static_cast<int>(pos));
    SettingSlider = false;
}

// Switches the two timers that read the video position. Text3UpdateList is left alone, so a time
// edit still waiting is applied even while these are off.
void frmEdit::SwitchPositionTimers(bool on) {
    for (ClockedTimer* t : {Timer1, Timer2}) {
        if (on) t->Start();
        else t->Stop();
    }
}

void frmEdit::closeEvent(QCloseEvent* event) {
    // Written before the callback, which may end the program. CurrentFile_ is empty if the script
    // was never saved or opened from a file, and that empty path is what gets written.
    WriteLruFile(CurrentFile_);
    event->accept();
    if (onUserClose) onUserClose();
}

}  // namespace mvr::lumetra
