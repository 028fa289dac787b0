/*
 * Puts the audio editor's model on screen as Qt widgets and brings the user's input back to it.
 * The model holds the state of elements, layout, scroll bars and zoom; its hooks, overridden here,
 * usually let the model act first and then copy that state into the matching widgets. Signals and
 * filtered mouse events go the other way, into the model's handlers, with blockers and a flag that
 * keep copied values from returning as input. Editor and frame window point at each other, and
 * whichever is destroyed first cuts both pointers before the other goes. The factory at the end
 * joins the two.
 */
#include "ui/audio/frmAudioEditor.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "model/GlobalChannelsManager.h"
#include "ui/audio/AudioEditorPictures.h"
#include "ui/audio/WavViewCtrl.h"
#include "ui/channels/frmSetVol.h"
#include "ui/controls/ControlSupport.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/TypedBoxes.h"
#include "ui/program/UnloadingDialog.h"
#include "ui/program/WindowRoutines.h"
#include "ui/support/frmContainer.h"
#include "ui/support/SubWindowTitle.h"

namespace mvr {

namespace {

constexpr std::uint32_t kWindowBack = ColourRGB(212, 208, 208);
constexpr std::uint32_t kToolbarBack2 = ColourRGB(224, 224, 229);
constexpr std::uint32_t kLine5 = ColourRGB(128, 128, 128);
constexpr std::uint32_t kLine1 = ColourRGB(64, 64, 64);
constexpr std::uint32_t kChordRulerBack = ColourRGB(192, 192, 192);
constexpr std::uint32_t kBarRulerBack = ColourRGB(224, 224, 224);
constexpr std::uint32_t kLaneBack = ColourRGB(224, 224, 227);
constexpr std::uint32_t kMarksStripBack = ColourRGB(208, 210, 223);
constexpr int kComboHeight = 21;

QColor Q(std::uint32_t colour) { return controls::PlainQColor(colour); }

// A plain child widget paints no background of its own, so the palette colour shows only with
// auto-fill switched on.
void SetBackground(QWidget* w, std::uint32_t colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Q(colour));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Decides which widget class an element gets and how its Width and Height are read. Label means an
// ElementLabel, the other two an ElementShape; MirrorElement casts on this basis without a check,
// so it and ElementLoaded must both go by LookOf.
enum class Look { Label, Line, Shape };

// The play cursor counts as a Shape, so its width is taken as given, although ElementShape paints
// it like a line. A kind not listed becomes a Shape.
Look LookOf(AudioElement Kind) {
    switch (Kind) {
        case AudioElement::TakeLabel:
        case AudioElement::Label3:
        case AudioElement::Label2:
        case AudioElement::TempoLabel:
        case AudioElement::MarkAreaLabel: return Look::Label;
        case AudioElement::TakeLine1:
        case AudioElement::TakeLine2:
        case AudioElement::BarLine:
        case AudioElement::BeatLine:
        case AudioElement::Line3:
        case AudioElement::Line4:
        case AudioElement::TempoLine: return Look::Line;
        default: return Look::Shape;
    }
}

// Indexed by the number of the AudioElement, so the entries must stay in the order of that enum.
// The names become the widgets' object names.
constexpr std::array<const char*, kAudioElementKinds> kElementNames = {
    "TakeLabel",     "TakeLine1",      "TakeLine2",     "BarLine",     "BeatLine",     "Line3",        "Label3",
    "Line4",         "Label2",         "TempoLabel",    "TempoLine",   "MarkAreaShape", "MarkAreaShape2",
    "MarkAreaLabel", "MoveEvShape",    "PlayCursor",    "SelTakeShape", "RecStartTimeShape", "RecEndTimeShape"};

// Kinds of which there is a single element; their object name carries no index.
bool IsSingle(AudioElement Kind) {
    return Kind == AudioElement::PlayCursor || Kind == AudioElement::SelTakeShape ||
           Kind == AudioElement::RecStartTimeShape || Kind == AudioElement::RecEndTimeShape;
}

// A line, a shape or a strip drawn in its colours: lines and the play cursor
// fill their rectangle, the others draw as their kind looks.
class ElementShape : public QWidget {
public:
    ElementShape(AudioElement kind, QWidget* parent) : QWidget(parent), kind_(kind) {
        // Clicks pass through to what lies beneath, so a bar line or the play cursor does not keep
        // the mouse from the lanes and clips.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Mirroring calls this at every change of an element, even a mere move, so equal colours
    // return without a repaint.
    void SetColours(std::uint32_t fill, std::uint32_t border) {
        if (fill == fill_ && border == border_) return;
        fill_ = fill;
        border_ = border;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect();
        const QColor fill = Q(fill_), border = Q(border_);
        // The border colour alone counts here; the fill colour of a line or of the play cursor is
        // never seen.
        if (LookOf(kind_) == Look::Line || kind_ == AudioElement::PlayCursor) {
            p.fillRect(r, border);
            return;
        }
        switch (kind_) {
            case AudioElement::SelTakeShape: p.fillRect(r, fill); return;
            case AudioElement::MoveEvShape:
                // A pen two wide straddles its path, so the frame is drawn one pixel in. With a
                // widget 10 wide the edges run at 1 and 9 and cover 0 to 2 and 8 to 10, which just
                // fits.
                p.setPen(QPen(border, 2));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r.adjusted(1, 1, -1, -1));
                return;
            case AudioElement::MarkAreaShape:
                // Over the clips an area lets them show through; a point mark is a line.
                if (r.width() <= 2) {
                    p.fillRect(r, fill);
                    return;
                }
                // An alpha of 70 out of 255 leaves about a quarter of the colour over the clips.
                p.fillRect(r, QColor(fill.red(), fill.green(), fill.blue(), 70));
                break;
            case AudioElement::RecStartTimeShape:
            case AudioElement::RecEndTimeShape: p.fillRect(r, QBrush(fill, Qt::DiagCrossPattern)); break;
            default: p.fillRect(r, fill); break;
        }
        // Reached by the kinds that break out of the switch; those that return have no thin
        // border.
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle's size, so without the -1
        // its right and bottom sides would fall outside the widget.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }

private:
    AudioElement kind_;
    std::uint32_t fill_ = 0, border_ = 0;
};

// A caption; only a take label takes clicks.
class ElementLabel : public QLabel {
public:
    ElementLabel(QWidget* parent, std::function<void()> clicked) : QLabel(parent), clicked_(std::move(clicked)) {
        // Without a callback the label lets the mouse through, as the shapes do.
        if (!clicked_) setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Accepting the press keeps it from travelling up to the parent, where the lanes' event
        // filter would take it for a press on the lanes.
        if (clicked_) event->accept();
        else QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!clicked_) {
            QLabel::mouseReleaseEvent(event);
            return;
        }
        event->accept();
        // As with a button, letting go outside the label cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            RunGuarded(QStringLiteral("a take label"), clicked_);
    }

private:
    std::function<void()> clicked_;
};

// The strip of a line control that the design places (Line1, Line2, Line5).
QWidget* DesignLine(QWidget* parent, const char* name, std::uint32_t colour, const QRect& place) {
    // The kind serves merely to get the look of a line, a rectangle filled with the border colour;
    // the strip is no element of the model and is in none of the element lists.
    auto* line = new ElementShape(AudioElement::TakeLine1, parent);
    line->setObjectName(QString::fromLatin1(name));
    line->SetColours(colour, colour);
    line->setGeometry(place);
    return line;
}

// The clip views' names: WavView_n.
QString WavViewName(std::int32_t N) { return QStringLiteral("WavView_%1").arg(N); }

}  // namespace

// --- The frame window ------------------------------------------------------------------------------

frmAudioEditorFrame::frmAudioEditorFrame(QWidget* parent) : QMdiSubWindow(parent) {
    setObjectName(QStringLiteral("frmAudioEditorFrame"));
}

// Runs with editor_ still set when Qt destroys the window before the channel has let go of its
// editor. In the opposite order the editor's destructor has already cleared editor_, and there is
// nothing to do.
frmAudioEditorFrame::~frmAudioEditorFrame() {
    if (!editor_) return;
    // The frame goes first (with the main frame): the channel keeps no editor
    // that is about to go with it.
    frmAudioEditor* editor = editor_;
    // Both pointers are cut first, so that the editor's destructor, which runs later as this
    // window's children are deleted, finds no frame to delete again.
    editor_ = nullptr;
    editor->frame_ = nullptr;
    // The editor is a child widget of this window and is deleted with it. The channel's pointer
    // therefore gives it up with release(); a reset() would delete it here and leave the channel's
    // cleanup tangled with Qt's.
    for (ChannelObjectsEntry& o : ChannelObjects)
        if (o.AudioEditor.get() == static_cast<AudioEditorView*>(editor)) (void)o.AudioEditor.release();
}

// While the program closes, the event takes its normal course. At any other time it is refused, so
// the same editor can be brought back by ShowEditor.
void frmAudioEditorFrame::closeEvent(QCloseEvent* event) {
    if (ProgramClosing()) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The user's close only hides the window; the editor keeps its state.
    event->ignore();
    hide();
    if (editor_) editor_->Visible = false;
}

// --- The window ------------------------------------------------------------------------------------

frmAudioEditor::frmAudioEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmAudioEditor"));
    setWindowTitle(QString::fromStdString(Caption));
    SetBackground(this, kWindowBack);
    setFont(controls::LabelSansFont());
    setFocusPolicy(Qt::StrongFocus);
    // Must come before Form_Load: hooks such as LayoutChanged and ScrollBarsChanged use the
    // controls without testing for null.
    BuildControls();
    BuildToolbar();
    resize(kClientWidth, kClientHeight);
    Form_Load();
}

// The way out when the channel deletes its editor. The timers and the dialog are silenced first,
// so nothing calls into a half-destroyed editor.
frmAudioEditor::~frmAudioEditor() {
    scrollTimer_.stop();
    updateViewTimer_.stop();
    if (volumeDialog_) volumeDialog_->disconnect(this);
    // Released by the channel: the frame goes with it.
    if (frmAudioEditorFrame* frame = frame_) {
        // With editor_ cleared the frame's destructor returns at once. setWidget(nullptr) then
        // takes this widget out of the frame, for otherwise deleting the frame would delete its
        // child, which is already being destroyed.
        frame_ = nullptr;
        frame->editor_ = nullptr;
        frame->setWidget(nullptr);
        frame->hide();
        delete frame;
    }
}

// Creates the fixed controls, their first geometry taken from the model's Layout, and connects
// them. LayoutChanged later repeats the parts that depend on the window's size, so a change to a
// place here often needs the same change there.
void frmAudioEditor::BuildControls() {
    line5_ = DesignLine(this, "Line5", kLine5, QRect(424, 0, 1, 33));

    combo3_ = new QComboBox(this);
    combo3_->setObjectName(QStringLiteral("Combo3"));
    combo3_->setEditable(true);
    MakeMarksBox(combo3_);
    combo3_->setGeometry(428, 0, 81, kComboHeight);
    combo3_->setEditText(QStringLiteral("Marks"));

    label1_ = new QLabel(QStringLiteral("H. Zoom:"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->move(512, 4);
    label1_->adjustSize();
    combo1_ = new QComboBox(this);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setEditable(true);
    MakeZoomBox(combo1_);
    combo1_->setGeometry(564, 0, 53, kComboHeight);
    combo1_->setEditText(QStringLiteral("100 %"));

    label4_ = new QLabel(QStringLiteral("V. Zoom:"), this);
    label4_->setObjectName(QStringLiteral("Label4"));
    label4_->move(624, 4);
    label4_->adjustSize();
    combo2_ = new QComboBox(this);
    combo2_->setObjectName(QStringLiteral("Combo2"));
    combo2_->setEditable(true);
    MakeZoomBox(combo2_);
    combo2_->setGeometry(672, 0, 53, kComboHeight);
    combo2_->setEditText(QStringLiteral("100 %"));
    // A font wider than the design's: each label keeps its whole caption and
    // each box shows its widest entry, a box following its label and a label
    // its box where the design's places leave too little room.
    int boxWidth = 53;
    for (const char* caption : kZoomCaptions) boxWidth = std::max(boxWidth, WidthForText(combo1_, caption));
    // Places are taken from left to right, since each follows from the one before. With boxes 53
    // wide Combo1 ends at 616 and Label4 keeps its 624; with boxes 70 wide Combo1 ends at 633,
    // Label4 moves to 638, and Combo2 follows if the label then reaches beyond 669.
    combo1_->setGeometry(std::max(564, label1_->geometry().right() + 3), 0, boxWidth, kComboHeight);
    label4_->move(std::max(624, combo1_->geometry().right() + 5), 4);
    combo2_->setGeometry(std::max(672, label4_->geometry().right() + 3), 0, boxWidth, kComboHeight);

    // Line1X2 is the last pixel of the line, hence one more for the width.
    line1_ = DesignLine(this, "Line1", kLine1, QRect(0, 23, Layout.Line1X2 + 1, 1));

    picture2_ = new QWidget(this);
    picture2_->setObjectName(QStringLiteral("Picture2"));
    picture2_->setToolTip(QStringLiteral("Time Rule"));
    SetBackground(picture2_, kChordRulerBack);
    picture2_->setGeometry(2, 24, Layout.Picture2Width, 17);
    line2_ = DesignLine(picture2_, "Line2", ColourRGB(0, 0, 0), QRect(0, 16, Layout.Picture2Width, 1));

    picture3_ = new QWidget(this);
    picture3_->setObjectName(QStringLiteral("Picture3"));
    picture3_->setToolTip(QStringLiteral("Bar Rule"));
    SetBackground(picture3_, kBarRulerBack);
    picture3_->setGeometry(2, 40, Layout.Picture3Width, 13);

    picture1_ = new QFrame(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setFrameStyle(QFrame::Box | QFrame::Plain);
    picture1_->setLineWidth(1);
    picture1_->setGeometry(Layout.Picture1Left, Layout.Picture1Top, Layout.Picture1Width, Layout.Picture1Height);
    // Clips what lies inside the one-pixel frame. Picture4 is 10000 high and slides up and down in
    // here, and Picture5 lies over it as a strip that does not scroll along.
    viewport_ = new QWidget(picture1_);
    viewport_->setObjectName(QStringLiteral("Picture1Inside"));
    viewport_->setGeometry(1, 1, Layout.InnerWidth(), Layout.InnerHeight());

    picture4_ = new QWidget(viewport_);
    picture4_->setObjectName(QStringLiteral("Picture4"));
    SetBackground(picture4_, kLaneBack);
    picture4_->setGeometry(0, Picture4Top, Layout.Picture4Width, 10000);
    // Picture4 is a plain QWidget with no handlers of its own; eventFilter picks up its presses
    // and releases.
    picture4_->installEventFilter(this);

    picture5_ = new QWidget(viewport_);
    picture5_->setObjectName(QStringLiteral("Picture5"));
    SetBackground(picture5_, kMarksStripBack);
    picture5_->setGeometry(0, Layout.Picture5Top, Layout.Picture5Width, 15);
    picture5_->raise();

    vscroll_ = new QScrollBar(Qt::Vertical, this);
    vscroll_->setObjectName(QStringLiteral("VScroll1"));
    vscroll_->setGeometry(Layout.VScroll1Left, 52, 17, Layout.VScroll1Height);
    hscroll_ = new QScrollBar(Qt::Horizontal, this);
    hscroll_->setObjectName(QStringLiteral("HScroll1"));
    hscroll_->setGeometry(0, Layout.HScroll1Top, Layout.HScroll1Width, 17);
    // The design's steps: the lanes by 20 and 100 pixels, the beats one by one.
    VScroll1.SmallChange = 20;
    VScroll1.LargeChange = 100;
    HScroll1.SmallChange = HScroll1.LargeChange = 1;
    MirrorScrollBar(vscroll_, VScroll1);
    MirrorScrollBar(hscroll_, HScroll1);
    // setValue raises valueChanged too. The flag is up while MirrorScrollBar writes the model's
    // values, so these do not come back as if the user had scrolled.
    ConnectCommand(hscroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!mirroring_) HScroll1_Change(v);
    });
    ConnectCommand(vscroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!mirroring_) VScroll1_Change(v);
    });

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the boxes in code triggers no command.
    ConnectCommand(combo1_, &QComboBox::activated, this, [this](int i) { Combo1_Click(i); });
    ConnectCommand(combo2_, &QComboBox::activated, this, [this](int i) { Combo2_Click(i); });
    ConnectCommand(combo3_, &QComboBox::activated, this, [this](int i) { Combo3_Click(i); });

    scrollTimer_.setObjectName(QStringLiteral("ScrollTimer"));
    // A member and a child at once. Members are destroyed before the QWidget base deletes its
    // children, and a destroyed timer leaves the child list by itself, so it is not deleted twice.
    // The same goes for the timer below.
    scrollTimer_.setParent(this);
    scrollTimer_.setInterval(500);
    ConnectCommand(&scrollTimer_, &QTimer::timeout, this, [this] { ScrollTimer_Timer(); });
    updateViewTimer_.setObjectName(QStringLiteral("UpdateViewTimer"));
    updateViewTimer_.setParent(this);
    updateViewTimer_.setInterval(500);
    ConnectCommand(&updateViewTimer_, &QTimer::timeout, this, [this] { UpdateViewTimer_Timer(); });

}

void frmAudioEditor::BuildToolbar() {
    toolbar_ = new controls::CoolToolBar(this);
    toolbar_->setObjectName(QStringLiteral("CoolToolBar1"));
    toolbar_->setGeometry(0, 0, 424, 23);
    toolbar_->SetBackColor2(static_cast<std::int32_t>(kToolbarBack2));
    toolbar_->SetFont(controls::LabelSansFont());
    // Painted once, when the first editor is built, and shared by the editors that follow. The
    // array's size, the loop and the test below must all agree on 16.
    static const std::array<controls::ControlPicture, 16> pictures = [] {
        std::array<controls::ControlPicture, 16> all;
        for (std::int32_t i = 0; i < 16; ++i)
            all[static_cast<std::size_t>(i)] = controls::PictureFromImage(AudioEditorToolbarPicture(i));
        return all;
    }();
    for (const ToolbarButton& b : kToolbarButtons) {
        // Entries without a caption get no button. The range test also guards the access to the
        // picture array.
        if (!b.Caption || b.Index < 0 || b.Index >= 16) continue;
        toolbar_->SetzImg(b.Index, pictures[static_cast<std::size_t>(b.Index)]);
        toolbar_->AddButton(b.Index, b.Left, 1, 20, 20, b.Caption, 0);
    }
    ConnectCommand(toolbar_, &controls::CoolToolBar::ButtonClicked, this,
                   [this](std::int32_t index) { CoolToolBar1_ButtonClicked(index); });
}

// --- Window calls ----------------------------------------------------------------------------------

void frmAudioEditor::SetCaption(const std::string& NewCaption) {
    AudioEditorModel::SetCaption(NewCaption);
    const QString title = QString::fromStdString(NewCaption);
    setWindowTitle(title);
    // There is no frame yet while the constructor runs; the factory copies the title over once it
    // has joined the two.
    if (frame_) frame_->setWindowTitle(title);
}

// Shows the frame when there is one, otherwise the editor as a window by itself. The focus goes to
// the editor in both cases, so that keys arrive here.
void frmAudioEditor::ShowEditor() {
    AudioEditorModel::ShowEditor();
    if (!frame_) {
        showNormal();
        activateWindow();
        setFocus(Qt::OtherFocusReason);
        return;
    }
    frame_->showNormal();
    if (QMdiArea* area = frame_->mdiArea()) area->setActiveSubWindow(frame_);
    frame_->raise();
    setFocus(Qt::OtherFocusReason);
}

void frmAudioEditor::UpdateView() {
    ++UpdateViewCalls;
    AudioEditorModel::UpdateView();
}

// --- Elements --------------------------------------------------------------------------------------

QString frmAudioEditor::ElementName(AudioElement Kind, std::int32_t I) {
    // BarLine with index 3 gives "BarLine_3", while the play cursor is plainly "PlayCursor".
    const QString name = QString::fromLatin1(kElementNames[static_cast<std::size_t>(Kind)]);
    return IsSingle(Kind) ? name : QStringLiteral("%1_%2").arg(name).arg(I);
}

// Gives null for a negative index and for an element that has no widget yet, which callers have to
// test.
QWidget* frmAudioEditor::ElementWidget(AudioElement Kind, std::int32_t I) const {
    const auto& list = widgets_[static_cast<std::size_t>(Kind)];
    return I >= 0 && static_cast<std::size_t>(I) < list.size() ? list[static_cast<std::size_t>(I)] : nullptr;
}

WavViewCtrl* frmAudioEditor::WavViewWidget(std::int32_t N) const {
    return N >= 0 && static_cast<std::size_t>(N) < wavWidgets_.size() ? wavWidgets_[static_cast<std::size_t>(N)]
                                                                       : nullptr;
}

// An element's coordinates are relative to the widget returned here. Those on Picture4 scroll with
// it without being touched one by one, while those on the rulers and the marks strip stay at their
// height.
QWidget* frmAudioEditor::ParentOf(AudioElement Kind) const {
    switch (Kind) {
        case AudioElement::Line3:
        case AudioElement::Label3: return picture2_;
        case AudioElement::Line4:
        case AudioElement::Label2:
        case AudioElement::TempoLabel:
        case AudioElement::TempoLine: return picture3_;
        case AudioElement::MarkAreaShape2:
        case AudioElement::MarkAreaLabel: return picture5_;
        default: return picture4_;
    }
}

void frmAudioEditor::ElementLoaded(AudioElement Kind, std::int32_t I) {
    AudioEditorModel::ElementLoaded(Kind, I);
    auto& list = widgets_[static_cast<std::size_t>(Kind)];
    auto& orders = zorders_[static_cast<std::size_t>(Kind)];
    // Widgets are appended, so the elements of a kind must be loaded in order, without gaps. With
    // widgets 0 to 2 present, loading 3 appends it and loading 2 again ends here.
    if (static_cast<std::int32_t>(list.size()) > I) return;
    QWidget* parent = ParentOf(Kind);
    // The design's look of the array's elements, which a new element takes.
    ElementState& s = Element(Kind, I);
    QWidget* w = nullptr;
    if (LookOf(Kind) == Look::Label) {
        std::function<void()> clicked;
        // The index is captured by value and stays with the label for good. Other labels get an
        // empty callback and so take no clicks.
        if (Kind == AudioElement::TakeLabel) clicked = [this, I] { TakeLabel_Click(I); };
        auto* label = new ElementLabel(parent, std::move(clicked));
        QPalette pal = label->palette();
        switch (Kind) {
            case AudioElement::Label3: label->setAlignment(Qt::AlignCenter); break;
            case AudioElement::Label2: pal.setColor(QPalette::WindowText, Q(ColourRGB(0, 64, 0))); break;
            case AudioElement::TempoLabel:
                label->setFont(controls::BoldLabelSansFont());
                pal.setColor(QPalette::WindowText, Q(ColourRGB(128, 0, 0)));
                label->setToolTip(QStringLiteral("Tempo Change"));
                // Without a callback ElementLabel has just made itself transparent to the mouse,
                // which would also keep the tool tip from showing.
                label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
                break;
            case AudioElement::MarkAreaLabel:
                label->setFont(controls::MarkSerifFont());
                pal.setColor(QPalette::WindowText, Qt::black);
                pal.setColor(QPalette::Window, Qt::white);
                label->setAutoFillBackground(true);
                break;
            default: break;
        }
        label->setPalette(pal);
        w = label;
    } else {
        // The colours go into the model's state and not into the widget, because MirrorElement
        // below copies them from there and would overwrite anything set directly. Kinds not listed
        // keep the colours their state already has.
        switch (Kind) {
            case AudioElement::TakeLine1: s.BorderColour = ColourRGB(124, 146, 175); break;
            case AudioElement::TakeLine2:
            case AudioElement::BarLine: s.BorderColour = ColourRGB(99, 105, 114); break;
            case AudioElement::BeatLine: s.BorderColour = ColourRGB(192, 192, 195); break;
            case AudioElement::Line3: s.BorderColour = ColourRGB(64, 64, 64); break;
            case AudioElement::Line4: s.BorderColour = ColourRGB(128, 128, 128); break;
            case AudioElement::TempoLine: s.BorderColour = ColourRGB(255, 128, 0); break;
            case AudioElement::PlayCursor: s.FillColour = s.BorderColour = ColourRGB(0, 0, 255); break;
            case AudioElement::SelTakeShape: s.FillColour = s.BorderColour = ColourRGB(172, 198, 181); break;
            case AudioElement::RecStartTimeShape:
                s.BorderColour = ColourRGB(0, 64, 0);
                s.FillColour = ColourRGB(0, 192, 0);
                break;
            case AudioElement::RecEndTimeShape:
                s.BorderColour = ColourRGB(0, 0, 192);
                s.FillColour = ColourRGB(128, 128, 255);
                break;
            default: break;
        }
        w = new ElementShape(Kind, parent);
    }
    w->setObjectName(ElementName(Kind, I));
    // Hidden explicitly, or showing the parent would show the new widget too. MirrorElement makes
    // it visible if the state says so.
    w->hide();
    list.push_back(w);
    // Records the present order as already applied, so the first mirroring neither raises nor
    // lowers the widget. It must precede MirrorElement, which reads this entry.
    orders.push_back(s.ZOrder);
    MirrorElement(Kind, I);
}

void frmAudioEditor::ElementChanged(AudioElement Kind, std::int32_t I) {
    AudioEditorModel::ElementChanged(Kind, I);
    MirrorElement(Kind, I);
}

// Copies one element's whole state to its widget: place, text or colours, stacking and visibility.
// It can be called at any time; an element lacking its widget or its state is left alone.
void frmAudioEditor::MirrorElement(AudioElement Kind, std::int32_t I) {
    QWidget* w = ElementWidget(Kind, I);
    const ElementState* s = FindElement(Kind, I);
    if (!w || !s) return;
    const Look look = LookOf(Kind);
    if (look == Look::Label) {
        auto* label = static_cast<QLabel*>(w);
        const QString text = QString::fromStdString(s->Caption);
        if (label->text() != text) label->setText(text);
        const QSize hint = label->sizeHint();
        // A width or height of zero or less means that the label takes the size its text needs.
        w->setGeometry(s->Left, s->Top, s->Width > 0 ? s->Width : hint.width(),
                       s->Height > 0 ? s->Height : hint.height());
    } else if (look == Look::Line) {
        // The ends (Left, Top) and (Left + Width, Top + Height); a vertical or
        // horizontal line, pen wide.
        const int pen = Kind == AudioElement::TempoLine ? 2 : 1;
        const int x1 = s->Left, y1 = s->Top, x2 = s->Left + s->Width, y2 = s->Top + s->Height;
        // A bar line at Left 100, Top 0 with Width 0 and Height 50 becomes 1 wide and 51 high,
        // since both ends belong to it. Negative sizes work too, as the smaller end is taken as
        // the origin. A line of no length falls to the second branch and stays a dot, and a
        // slanted one fills its whole bounding rectangle.
        if (std::abs(s->Width) <= 1 && std::abs(s->Height) > 1)
            w->setGeometry(x1, std::min(y1, y2), pen, std::abs(y2 - y1) + 1);
        else if (std::abs(s->Height) <= 1)
            w->setGeometry(std::min(x1, x2), y1, std::abs(x2 - x1) + 1, pen);
        else
            w->setGeometry(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
        static_cast<ElementShape*>(w)->SetColours(s->FillColour, s->BorderColour);
    } else {
        // At least one pixel each way, so an area without length, such as a point mark, remains
        // visible.
        w->setGeometry(s->Left, s->Top, std::max(s->Width, 1), std::max(s->Height, 1));
        static_cast<ElementShape*>(w)->SetColours(s->FillColour, s->BorderColour);
    }
    std::uint64_t& order = zorders_[static_cast<std::size_t>(Kind)][static_cast<std::size_t>(I)];
    // Compared with the element's own last order, not with its neighbours: going from 5 to 9 puts
    // the widget on top, going from 5 to 2 puts it at the bottom. The stacking among widgets
    // therefore follows from the sequence in which the changes arrive.
    if (s->ZOrder != order) {
        if (s->ZOrder > order) w->raise();
        else w->lower();
        order = s->ZOrder;
    }
    // isVisibleTo gives the widget's own setting even while the window is hidden. isVisible would
    // be false then and make each change look like a difference.
    if (w->isVisibleTo(w->parentWidget()) != s->Visible) w->setVisible(s->Visible);
}

// Makes the widget behind clip view N and hands it to the model as its WavViewLogic. Qt's parent
// Picture4 deletes it. Views must be requested in order from 0, because the widget is appended and
// WavViewWidget later finds it by position, while N is fixed in the connections.
WavViewLogic* frmAudioEditor::NewWavView(std::int32_t N) {
    auto* view = new WavViewCtrl(picture4_);
    view->setObjectName(WavViewName(N));
    view->hide();
    ConnectCommand(view, &WavViewCtrl::MouseDown, this,
                   [this, N](int b, int s, double x, double y) { WavView_MouseDown(N, b, s, x, y); });
    ConnectCommand(view, &WavViewCtrl::MouseMove, this,
                   [this, N](int b, int s, double x, double y) { WavView_MouseMove(N, b, s, x, y); });
    ConnectCommand(view, &WavViewCtrl::MouseUp, this,
                   [this, N](int b, int s, double x, double y) { WavView_MouseUp(N, b, s, x, y); });
    ConnectCommand(view, &WavViewCtrl::Click, this, [this, N] { WavView_Click(N); });
    ConnectCommand(view, &WavViewCtrl::DblClick, this, [this, N] { WavView_DblClick(N); });
    wavWidgets_.push_back(view);
    return view;
}

// --- Boxes, scroll bars and layout ------------------------------------------------------------------

void frmAudioEditor::ZoomBoxesChanged() {
    AudioEditorModel::ZoomBoxesChanged();
    // Refilling and selecting below would otherwise send out index and text changes that nobody
    // chose.
    const QSignalBlocker quiet1(combo1_), quiet2(combo2_);
    // Both boxes list the entries of the zoom list (the same captions for both).
    for (QComboBox* box : {combo1_, combo2_}) {
        bool same = box->count() == static_cast<int>(ZoomList.size());
        for (int i = 0; same && i < box->count(); ++i)
            same = box->itemText(i).toStdString() == ZoomList[static_cast<std::size_t>(i)].Caption;
        // An unchanged list is not rebuilt, since clear() would also drop the selection and the
        // text in the box.
        if (same) continue;
        box->clear();
        for (const AudioZoomEntry& entry : ZoomList) box->addItem(QString::fromStdString(entry.Caption));
    }
    // A negative index means no entry of the list fits, and the box keeps what it shows.
    if (HZoomIndex >= 0 && combo1_->currentIndex() != HZoomIndex) combo1_->setCurrentIndex(HZoomIndex);
    if (VZoomIndex >= 0 && combo2_->currentIndex() != VZoomIndex) combo2_->setCurrentIndex(VZoomIndex);
    // The narrow boxes show their text from its start ("100 %", not its end).
    for (QComboBox* box : {combo1_, combo2_})
        if (box->lineEdit()) box->lineEdit()->setCursorPosition(0);
}

void frmAudioEditor::MarksBoxChanged() {
    AudioEditorModel::MarksBoxChanged();
    const QSignalBlocker quiet(combo3_);
    bool same = combo3_->count() == static_cast<int>(MarksItems.size());
    for (int i = 0; same && i < combo3_->count(); ++i)
        same = combo3_->itemText(i).toStdString() == MarksItems[static_cast<std::size_t>(i)].first &&
               combo3_->itemData(i).toInt() == MarksItems[static_cast<std::size_t>(i)].second;
    if (!same) {
        combo3_->clear();
        for (const auto& [name, index] : MarksItems) combo3_->addItem(QString::fromStdString(name), index);
    }
    // Adding to an empty box selects its first entry, so the selection is taken back here. The
    // text has to be set afterwards, because setCurrentIndex(-1) empties the edit field.
    combo3_->setCurrentIndex(-1);
    combo3_->setEditText(QString::fromStdString(MarksText));
}

void frmAudioEditor::MirrorScrollBar(QScrollBar* bar, const EditorScrollBar& state) {
    // The former value is put back at the end instead of false, so that a call made during another
    // mirroring does not lift the guard too early.
    const bool was = mirroring_;
    mirroring_ = true;
    // The range comes before the value, because setValue limits it to the range in force: with an
    // old maximum of 10 a new value of 40 would end up as 10. A negative maximum counts as 0.
    bar->setRange(0, std::max(state.Max, 0));
    bar->setSingleStep(state.SmallChange);
    bar->setPageStep(state.LargeChange);
    bar->setValue(state.Value);
    bar->setEnabled(state.Enabled);
    mirroring_ = was;
}

void frmAudioEditor::ScrollBarsChanged() {
    AudioEditorModel::ScrollBarsChanged();
    MirrorScrollBar(hscroll_, HScroll1);
    MirrorScrollBar(vscroll_, VScroll1);
}

void frmAudioEditor::LayoutChanged() {
    AudioEditorModel::LayoutChanged();
    // Heights and positions that do not depend on the window are read back from the widgets, so
    // they remain as BuildControls set them; Picture4 keeps its 10000 that way.
    const AudioEditorLayout& l = Layout;
    line1_->setGeometry(0, 23, l.Line1X2 + 1, 1);
    hscroll_->setGeometry(0, l.HScroll1Top, l.HScroll1Width, 17);
    picture1_->setGeometry(l.Picture1Left, l.Picture1Top, l.Picture1Width, l.Picture1Height);
    viewport_->setGeometry(1, 1, l.InnerWidth(), l.InnerHeight());
    vscroll_->setGeometry(l.VScroll1Left, vscroll_->y(), 17, l.VScroll1Height);
    picture2_->resize(l.Picture2Width, picture2_->height());
    line2_->resize(l.Picture2Width, 1);
    picture3_->resize(l.Picture3Width, picture3_->height());
    picture4_->resize(l.Picture4Width, picture4_->height());
    picture5_->setGeometry(0, l.Picture5Top, l.Picture5Width, picture5_->height());
}

void frmAudioEditor::Picture4Moved() {
    AudioEditorModel::Picture4Moved();
    // A negative top scrolls the lanes up. The clip views and lines on it move along as its
    // children.
    picture4_->move(0, Picture4Top);
}

void frmAudioEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RunGuarded(QStringLiteral("the audio editor's resize"), [this] { Form_Resize(width(), height()); });
}

std::int32_t frmAudioEditor::TextWidth(AudioEditorFont Font, const std::string& Text) const {
    // These are the fonts ElementLoaded gives to the tempo and mark labels, the first one being
    // the window's own. Changing a font there without changing it here would make the measured
    // widths differ from the drawn text.
    static const QFont ruler = controls::LabelSansFont();
    static const QFont tempo = controls::BoldLabelSansFont();
    static const QFont mark = controls::MarkSerifFont();
    const QFont& font = Font == AudioEditorFont::Tempo ? tempo : Font == AudioEditorFont::Mark ? mark : ruler;
    return QFontMetrics(font).horizontalAdvance(QString::fromStdString(Text));
}

// --- Timers ----------------------------------------------------------------------------------------

void frmAudioEditor::StartScrollTimer() {
    AudioEditorModel::StartScrollTimer();
    // A running timer is left alone. Starting it again would reset its half second, and frequent
    // calls could put off the tick for ever.
    if (!scrollTimer_.isActive()) scrollTimer_.start();
}

void frmAudioEditor::StopScrollTimer() {
    AudioEditorModel::StopScrollTimer();
    scrollTimer_.stop();
}

void frmAudioEditor::RestartUpdateViewTimer() {
    AudioEditorModel::RestartUpdateViewTimer();
    // Here the wait does begin anew with each call. Calls at 0, 200 and 400 ms lead to a first
    // tick at 900 ms, half a second after the last.
    updateViewTimer_.stop();
    updateViewTimer_.start();
}

void frmAudioEditor::StopUpdateViewTimer() {
    AudioEditorModel::StopUpdateViewTimer();
    updateViewTimer_.stop();
}

// --- Mouse and keys --------------------------------------------------------------------------------

bool frmAudioEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture4_) {
        if (event->type() == QEvent::MouseButtonPress) {
            lanePressed_ = true;
            // Accepted and filtered, the press goes neither to Picture4 nor on to the editor
            // behind it.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            RunGuarded(QStringLiteral("the audio editor's lanes"),
                       [&] { LaneMouseRelease(static_cast<QMouseEvent*>(event)); });
            return true;
        }
        // Qt sends this in place of the second press. Without the flag the release that follows
        // would not count as a click.
        if (event->type() == QEvent::MouseButtonDblClick) {
            // The second press of a double click on the lanes.
            lanePressed_ = true;
            return true;
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void frmAudioEditor::LaneMouseRelease(QMouseEvent* event) {
    const bool click = lanePressed_ && picture4_->rect().contains(event->position().toPoint());
    // Cleared before the handlers run, so that one which opens a menu or a dialog does not leave a
    // stale press behind. Picture4_MouseUp comes before Picture4_Click, the same order the clip
    // views use.
    lanePressed_ = false;
    Picture4_MouseUp(controls::ButtonCode(event->button()), controls::ShiftCode(event->modifiers()),
                     event->position().x(), event->position().y());
    if (click) Picture4_Click();
}

// --- Menus and dialogs ------------------------------------------------------------------------------

void frmAudioEditor::PopupShared(int Which, void (AudioEditorModel::*Chosen)(std::int32_t)) {
    // The menus live in one shared frmContainer and the choice comes back through the global
    // Shared_mnuEventClick_ClickedI. It is set to -1 before the menu opens, so an old choice
    // cannot be delivered again.
    frmContainer& host = frmContainer::Instance();
    const auto which = static_cast<frmContainer::SharedMenu>(Which);
    QMenu* menu = host.Menu(which);
    Shared_mnuEventClick_ClickedI = -1;
    // The choice arrives once: from the item's handler, or -1 after the menu
    // closed without one (its hiding comes before a chosen item's handler, so
    // the dismissal is told only once the events of the close have run).
    auto delivered = std::make_shared<bool>(false);
    QPointer<frmAudioEditor> self(this);
    // Held by both the popup call and the hide connection. They share one flag through the
    // shared_ptr, so whichever comes second does nothing, and the QPointer covers an editor
    // deleted in the meantime.
    auto deliver = [self, delivered, Chosen] {
        if (*delivered) return;
        *delivered = true;
        if (self) RunGuarded(QStringLiteral("the audio editor's menu"), [&] { ((*self).*Chosen)(Shared_mnuEventClick_ClickedI); });
    };
    // Single-shot because the menu object outlives this popup; a lasting connection would add
    // another handler each time the menu is opened.
    QObject::connect(
        menu, &QMenu::aboutToHide, this, [this, deliver] { QTimer::singleShot(0, this, deliver); },
        Qt::SingleShotConnection);
    host.Popup(which, QCursor::pos(), deliver);
}

void frmAudioEditor::PopupLaneMenu(const std::string& TakeCaption, bool TakeChecked) {
    AudioEditorModel::PopupLaneMenu(TakeCaption, TakeChecked);
    // The item belongs to the shared menu, so its text and check mark are set afresh before each
    // popup.
    if (QAction* take = frmContainer::Instance().Item(QStringLiteral("mnuWav_PictureClick_2"))) {
        take->setText(QString::fromStdString(TakeCaption));
        take->setCheckable(true);
        take->setChecked(TakeChecked);
    }
    PopupShared(static_cast<int>(frmContainer::SharedMenu::Wav_PictureClick_Top), &AudioEditorModel::LaneMenuChosen);
}

void frmAudioEditor::PopupAlignMenu(std::int32_t CheckedItem) {
    AudioEditorModel::PopupAlignMenu(CheckedItem);
    frmContainer& host = frmContainer::Instance();
    // A CheckedItem outside 0 to 2 leaves none of the items checked.
    for (int i = 0; i <= 2; ++i)
        if (QAction* item = host.Item(QStringLiteral("mnuAlign_%1").arg(i)); item && !item->isSeparator()) {
            item->setCheckable(true);
            item->setChecked(i == CheckedItem);
        }
    PopupShared(static_cast<int>(frmContainer::SharedMenu::AlignTop), &AudioEditorModel::AlignMenuChosen);
}

void frmAudioEditor::PopupClipMenu() {
    AudioEditorModel::PopupClipMenu();
    PopupShared(static_cast<int>(frmContainer::SharedMenu::EventClick_Top), &AudioEditorModel::ClipMenuChosen);
}

void frmAudioEditor::OpenVolumeDialog(std::int32_t ScreenX, std::int32_t ScreenY) {
    AudioEditorModel::OpenVolumeDialog(ScreenX, ScreenY);
    // A new dialog replaces the reference; the old one (if any) answers no more.
    if (volumeDialog_) volumeDialog_->disconnect(this);
    auto* dialog = new frmSetVol(MainWindowWidget());
    volumeDialog_ = dialog;
    dialog->SetMaximum(200);
    dialog->SetValue(100);
    dialog->move(ScreenX, ScreenY);
    // The dialog may be gone by the time Closed is handled; the value passed on is then -1.
    QPointer<frmSetVol> from(dialog);
    ConnectCommand(dialog, &frmSetVol::Closed, this, [this, from](int Exitvalue) {
        const std::int32_t value = from ? from->Curvalue() : -1;
        VolumeDialog_Closed(Exitvalue, value);
    });
    // The main windows take no input while it is open: the dialog is
    // application-modal (a disabled owner would disable the dialog too).
    dialog->ShowApplicationModal();
}

frmSetVol* frmAudioEditor::VolumeDialog() const { return volumeDialog_.data(); }

void frmAudioEditor::EnableMainWindowsAfterDialog() {
    AudioEditorModel::EnableMainWindowsAfterDialog();
    ReturnToMainWindows();
}

std::pair<std::int32_t, std::int32_t> frmAudioEditor::PointerOnScreen() const {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void frmAudioEditor::DialogClosed() {
    AudioEditorModel::DialogClosed();
    MarkDialogClosed();
}

// The preview is kept by the shared container and not by this window, so its own timer routine is
// called to end it.
void frmAudioEditor::EndPreview() { frmContainer::Instance().AudPlayWav_Timer_Timer(); }

void frmAudioEditor::StartPreview(std::uint32_t Stream, std::int32_t LengthMs) {
    frmContainer::Instance().StartWavPreview(Stream, LengthMs);
}

// --- The factory -----------------------------------------------------------------------------------

std::unique_ptr<AudioEditorView> CreateAudioEditorWindow(QMdiArea* Frame, bool Hidden) {
    auto* frame = new frmAudioEditorFrame;
    auto* editor = new frmAudioEditor;
    // The two are joined before anything is shown, so that SetCaption, ShowEditor and a close
    // event already find their partner.
    frame->editor_ = editor;
    editor->frame_ = frame;
    // The frame becomes the editor's Qt parent, while the pointer returned at the end makes the
    // channel its owner as well. The two destructors settle which side deletes.
    frame->setWidget(editor);
    frame->setWindowTitle(editor->windowTitle());
    // Keys released anywhere in it become the main window's hot keys; Esc ends
    // a drag.
    new KeyPreview(frame, nullptr, [editor] { editor->Form_KeyPress(27); }, true);
    {
        TitleGivenLast title(frame);
        // Without an area the frame stays a window of its own, and ShowEditor allows for that.
        if (Frame) Frame->addSubWindow(frame);
        frame->resize(frame->sizeHint());
    }
    // A hidden editor leaves the model's Visible flag as it is; the flag is set here only together
    // with showing the frame.
    if (Hidden) frame->hide();
    else {
        frame->show();
        editor->Visible = true;
    }
    return std::unique_ptr<AudioEditorView>(editor);
}

}  // namespace mvr
