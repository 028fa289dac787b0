/*
 * Shows the curve editor's model as a Qt widget: it paints the model's item lists, copies its
 * values into the child controls and hands mouse, menu, box and timer events back to it.
 * PanVolCtrl is both the widget and the model, so the model's notifications arrive as method calls
 * on the same object. An event changes the model, and ItemsChanged then copies the new state to
 * the controls and asks for a repaint. While that copy runs, mirroring_ keeps the scroll bar's
 * signals from going back to the model as user input. Drawing positions count from the top of the
 * drawing area, which lies kAreaTop below the top of the widget.
 */
#include "ui/editors/automation/PanVolCtrl.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QVarLengthArray>
#include <unordered_map>

#include "model/GlobalChannelsManager.h"
#include "ui/controls/LongScrollbar.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/TypedBoxes.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

QColor Q(Rgb c) { return QColor(c.R, c.G, c.B); }

// Mouse codes: buttons 1 left, 2 right; shift state 1 Shift, 2 Ctrl, 4 Alt.
std::int32_t ShiftOf(Qt::KeyboardModifiers m) {
    // The codes add up: Shift with Ctrl gives 3.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}
// For a single press or release; every button that is neither left nor right counts as 4.
std::int32_t ButtonOf(Qt::MouseButton b) { return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : 4; }
std::int32_t ButtonsOf(Qt::MouseButtons b) {
    // For moves, where several buttons may be held: left and right together give 3, none gives 0.
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

// Key releases in the boxes stop the main window's pending hot key.
class ComboKeys : public QObject {
public:
    ComboKeys(QObject* parent, PanVolCtrl* ctrl) : QObject(parent), ctrl_(ctrl) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyRelease) RunGuarded(QStringLiteral("the curve editor's boxes"), [this] { ctrl_->ComboKeyUp(); });
        // The event is only watched; the box still has to receive it.
        return false;
    }

private:
    PanVolCtrl* ctrl_;
};

// Captions laid out once for the painter's font: the rule's bar numbers and the
// two captions come back on every paint. Bounded, as scrolling through a long
// song meets many bar numbers. Main thread only.
class CaptionTexts {
public:
    // The reference stays good until the texts are next cleared, so the caller should draw with it
    // at once and not keep it.
    const QStaticText& Get(const QFont& font, const std::string& caption) {
        // Each layout is prepared for one font, so a new font makes all of them useless. The limit
        // is tested before the lookup: with 1024 texts held, the next call starts from an empty
        // map, even for a caption that was in it.
        if (!(font == font_) || texts_.size() >= kMaxTexts) {
            texts_.clear();
            font_ = font;
        }
        auto it = texts_.find(caption);
        if (it == texts_.end()) {
            QStaticText text(QString::fromStdString(caption));
            // Otherwise Qt would guess the format, and a caption that looks like markup could be
            // drawn as rich text.
            text.setTextFormat(Qt::PlainText);
            text.prepare(QTransform(), font);
            it = texts_.emplace(caption, std::move(text)).first;
        }
        return it->second;
    }

private:
    static constexpr std::size_t kMaxTexts = 1024;
    QFont font_;
    std::unordered_map<std::string, QStaticText> texts_;
};

CaptionTexts& Captions() {
    // One store for the rule and the drawing area, kept between paints and created at the first
    // use.
    static CaptionTexts texts;
    return texts;
}

// Paints the items in order, setting the pen and brush only where they change
// and handing runs of lines with the same pen to the engine in one call.
class ItemPainter {
public:
    // Remembers the pen and brush it set itself, so nothing else may change them on the painter
    // while this object is in use. A new object assumes nothing and sets both at first need.
    explicit ItemPainter(QPainter& p) : p_(p) {}

    void Paint(const CurveItemList& items) {
        for (const CurveItem& it : items) {
            switch (it.Kind) {
                case CurveItemKind::Handle:
                    // Waiting lines come earlier in the list and must be drawn before this item,
                    // or they would end up on top of it.
                    Flush();
                    UsePen(it.Border, 1);
                    UseBrush(it.Colour);
                    // A one-pixel outline makes drawRect cover one pixel more than its width and
                    // height. With W = 7 it is given 6 and covers exactly 7.
                    p_.drawRect(it.X, it.Y, it.W - 1, it.H - 1);
                    break;
                case CurveItemKind::EndPanel:
                    Flush();
                    p_.fillRect(it.X, it.Y, it.W, it.H, Q(it.Colour));
                    break;
                case CurveItemKind::RubberBand:
                    Flush();
                    UsePen(it.Border, 1);
                    UseNoBrush();
                    p_.drawRect(it.X, it.Y, it.W, it.H);
                    break;
                case CurveItemKind::Caption:
                case CurveItemKind::RuleNumber:
                    Flush();
                    UsePen(it.Colour, 1);
                    DrawCaption(it);
                    break;
                default:
                    // All remaining kinds are lines. Three red lines followed by a blue one make
                    // two calls: the blue one finds the colour changed, sends off the three, then
                    // starts a new run.
                    if (!lines_.empty() && (it.Colour != lineColour_ || it.LineWidth != lineWidth_)) Flush();
                    lineColour_ = it.Colour;
                    lineWidth_ = it.LineWidth;
                    lines_.append(QLine(it.X, it.Y, it.X2, it.Y2));
                    break;
            }
        }
        // The last run has no following item to send it off.
        Flush();
    }

private:
    void Flush() {
        if (lines_.empty()) return;
        UsePen(lineColour_, lineWidth_);
        p_.drawLines(lines_.constData(), static_cast<int>(lines_.size()));
        lines_.clear();
    }
    void UsePen(Rgb colour, std::int32_t width) {
        // Before the first call penColour_ and penWidth_ describe no real pen, so havePen_ forces
        // that one through.
        if (havePen_ && colour == penColour_ && width == penWidth_) return;
        p_.setPen(QPen(Q(colour), width));
        havePen_ = true;
        penColour_ = colour;
        penWidth_ = width;
    }
    void UseBrush(Rgb colour) {
        if (brush_ == Brush::Colour && colour == brushColour_) return;
        p_.setBrush(Q(colour));
        brush_ = Brush::Colour;
        brushColour_ = colour;
    }
    void UseNoBrush() {
        if (brush_ == Brush::None) return;
        p_.setBrush(Qt::NoBrush);
        brush_ = Brush::None;
    }
    // Left and top in a 200 x 16 box, clipped to it as drawText clips.
    void DrawCaption(const CurveItem& it) {
        const QRect box(it.X, it.Y, 200, 16);
        const QStaticText& text = Captions().Get(p_.font(), it.Caption);
        const QSizeF size = text.size();
        // drawStaticText does not clip to a box, so it is used only where the text fits. A caption
        // 240 pixels wide goes to drawText below instead.
        if (size.width() <= box.width() && size.height() <= box.height()) {
            p_.drawStaticText(box.topLeft(), text);
            return;
        }
        p_.drawText(box, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(it.Caption));
    }

    // Unknown differs from None so that the first UseNoBrush really clears whatever brush the
    // painter came with.
    enum class Brush : std::uint8_t { Unknown, None, Colour };
    QPainter& p_;
    bool havePen_ = false;
    Rgb penColour_{};
    std::int32_t penWidth_ = 0;
    Brush brush_ = Brush::Unknown;
    Rgb brushColour_{};
    // Up to 512 lines wait here without a heap allocation; longer runs still work.
    QVarLengthArray<QLine, 512> lines_;
    Rgb lineColour_{};
    std::int32_t lineWidth_ = 0;
};

}  // namespace

// Paints the rule and then the drawing area, each clipped to its own rectangle so that items
// reaching past an edge do not spill into the other. The painter gets its clip, pen and origin
// back at the end.
void PaintPanVol(QPainter& p, const PanVolEditorModel& m) {
    p.save();
    const QRect rule(0, 0, m.RuleWidth, PanVolEditorModel::kRuleHeight);
    p.fillRect(rule, Q(PanVolEditorModel::kRuleBackground));
    p.setClipRect(rule);
    ItemPainter(p).Paint(m.RuleItems);
    const QRect area(0, PanVolEditorModel::kAreaTop, m.AreaWidth, PanVolEditorModel::kAreaHeight);
    p.setClipRect(area);
    p.fillRect(area, Q(m.AreaBackground));
    // The area's items count from its top, while the clip and background above use widget
    // positions. Moving the origin any earlier would shift those two as well.
    p.translate(0, PanVolEditorModel::kAreaTop);
    ItemPainter(p).Paint(m.AreaItems);
    p.restore();
}

// Builds the child controls, menus and connections first, and lets the model report changes only
// when all of them exist.
PanVolCtrl::PanVolCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PV_Ctrl1"));
    setMouseTracking(true);
    help_ = new QToolButton(this);
    help_->setObjectName(QStringLiteral("wbButton5"));
    help_->setText(QStringLiteral("?"));
    help_->setToolTip(QStringLiteral("Help"));
    help_->resize(15, 21);
    label4_ = new QLabel(this);
    label4_->setObjectName(QStringLiteral("Label4"));
    label5_ = new QLabel(this);
    label5_->setObjectName(QStringLiteral("Label5"));
    combo2_ = new QComboBox(this);
    combo2_->setObjectName(QStringLiteral("Combo2"));
    combo2_->setEditable(true);
    MakeMarksBox(combo2_);
    combo2_->resize(81, 21);
    combo1_ = new QComboBox(this);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    for (const PanVolZoomEntry& z : ZoomTable) combo1_->addItem(QString::fromStdString(z.ZoomText));
    // The texts of the top row whole at the font in use: the value readout (in
    // bold over a point) ends before the marks box, which starts 2 pixels after
    // it, and the zoom box shows its widest entry. Where that needs more than
    // the design's places and 57 pixels, the rule gives up the difference.
    QFont bold = label5_->font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    // Takes the widest of some sample readouts in both modes, so the label does not have to change
    // size as the value changes.
    for (const std::int32_t mode : {0, 1})
        for (const std::int32_t value : {0, 1, 64, 127})
            readoutWidth_ = std::max(readoutWidth_,
                                     boldMetrics.horizontalAdvance(QString::fromStdString(ValueReadout(mode, value))));
    // PlaceControls puts the readout at 76 and the marks box at 106 from the same origin. A
    // readout 40 wide ends at 116, so the box has to start at 118 and the shift is 12; up to a
    // width of 28 it is 0.
    boxesShift_ = std::max(0, 76 + readoutWidth_ + 2 - 106);
    int zoomWidth = 57;
    for (int i = 0; i < combo1_->count(); ++i) zoomWidth = std::max(zoomWidth, WidthForText(combo1_, combo1_->itemText(i)));
    combo1_->resize(zoomWidth, 21);
    // With a shift of 12 and a zoom box 65 wide, the row needs 12 + 65 - 57 = 20 pixels more than
    // designed.
    ExtraControlsWidth = boxesShift_ + zoomWidth - 57;
    hscroll_ = new controls::LongScrollbar(this);
    hscroll_->setObjectName(QStringLiteral("HScroll1"));
    hscroll_->SetSmallChange(kSmallChange);
    hscroll_->SetLargeChange(kLargeChange);
    // The control is given twice: as the parent that deletes the filter, and as the target of its
    // calls.
    auto* keys = new ComboKeys(this, this);
    combo1_->installEventFilter(keys);
    combo2_->installEventFilter(keys);

    pointMenu_ = new QMenu(this);
    pointMenu_->setObjectName(QStringLiteral("PopMnu_PointClick"));
    areaMenu_ = new QMenu(this);
    areaMenu_->setObjectName(QStringLiteral("PopMnu_FreeAreaClick"));
    auto fill = [this](QMenu* menu, const std::vector<std::string>& captions, bool points) {
        for (std::size_t i = 0; i < captions.size(); ++i) {
            if (captions[i] == "-") {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(QString::fromStdString(captions[i]));
            // Separators count too, so the index is the place in the caption list: after two
            // entries and a separator the next entry is 3. The menu click methods have to number
            // their commands the same way.
            const auto index = static_cast<std::int32_t>(i);
            ConnectCommand(a, &QAction::triggered, this, [this, index, points] {
                if (points) PointMenuClick(index);
                else AreaMenuClick(index);
                update();
            });
        }
    };
    fill(pointMenu_, PointMenuCaptions(), true);
    fill(areaMenu_, AreaMenuCaptions(), false);

    ConnectCommand(hscroll_, &controls::LongScrollbar::Change, this, [this] {
        // Mirror is setting the bar from the model, so the value is not news to it.
        if (mirroring_) return;
        HScroll_Change(hscroll_->Value());
    });
    ConnectCommand(hscroll_, &controls::LongScrollbar::Scroll, this, [this] {
        if (mirroring_) return;
        HScroll_Change(hscroll_->Value());
    });
    // Unlike the scroll bar, the boxes need no test of mirroring_: Qt sends activated only when
    // the user picks an entry, not when code sets the index.
    ConnectCommand(combo1_, &QComboBox::activated, this, [this](int i) { ZoomClick(i); });
    ConnectCommand(combo2_, &QComboBox::activated, this, [this](int i) { MarksClick(i); });
    ConnectCommand(help_, &QToolButton::clicked, this, [this] { HelpClick(); });
    scrollTimer_.setObjectName(QStringLiteral("ScrollTimer"));
    scrollTimer_.setInterval(kScrollTimerMs);
    ConnectCommand(&scrollTimer_, &QTimer::timeout, this, [this] { ScrollTimer_Timer(); });
    // From here on ItemsChanged may reach the controls through Mirror.
    built_ = true;
    resize(540, kControlHeight);
    // Qt holds back the resize event of a widget that is not yet shown, so the model is told its
    // width directly.
    Resize(540);
    PlaceControls();
}

PanVolCtrl::~PanVolCtrl() {
    // Changes reported from now on must no longer touch the controls.
    built_ = false;
    scrollTimer_.stop();
    if (host_.Released) {
        // The callback is moved out and host_ emptied before the call, so whatever the callback
        // sets off finds no hook to call and cannot release a second time.
        auto released = std::move(host_.Released);
        host_ = Host{};
        released();
    }
}

void PanVolCtrl::SetCaption(const std::string& Caption) {
    PanVolEditorModel::SetCaption(Caption);
    // A host with its own window shows the caption there; without one the control's own window
    // title takes it.
    if (host_.SetCaption) host_.SetCaption(Caption);
    else setWindowTitle(QString::fromStdString(Caption));
}

void PanVolCtrl::ShowEditor() {
    PanVolEditorModel::ShowEditor();
    if (host_.Show) host_.Show();
    else show();
}

void PanVolCtrl::ItemsChanged() {
    if (!built_) return;
    Mirror();
    update();
}

// Copies the model's values into the child controls, in one direction only.
void PanVolCtrl::Mirror() {
    mirroring_ = true;
    hscroll_->SetMax(std::max(HScrollMax, 0));
    // A negative maximum counts as 0, which also keeps the bounds of the clamp in order. With a
    // maximum of 300 a ScrollX of 500 shows as 300.
    hscroll_->SetValue(std::clamp(ScrollX, 0, std::max(HScrollMax, 0)));
    hscroll_->SetEnabled(HScrollEnabled);
    if (combo1_->currentIndex() != ZoomIndex) combo1_->setCurrentIndex(ZoomIndex);
    QStringList marks;
    for (const std::string& s : MarksComboItems) marks << QString::fromStdString(s);
    QStringList have;
    for (int i = 0; i < combo2_->count(); ++i) have << combo2_->itemText(i);
    // The list is rebuilt only when an entry differs, as this runs at every change of the model.
    if (have != marks) {
        combo2_->clear();
        combo2_->addItems(marks);
    }
    // Filling an empty box makes Qt select its first entry, and changing the index also changes
    // the edit text, so the text is set last.
    combo2_->setCurrentIndex(-1);
    combo2_->setEditText(QString::fromStdString(MarksComboText));
    label4_->setText(QString::fromStdString(PositionReadout));
    label5_->setText(QString::fromStdString(ValueReadoutText));
    QFont f = label5_->font();
    f.setBold(ValueReadoutBold);
    label5_->setFont(f);
    QPalette pal = label5_->palette();
    pal.setColor(QPalette::WindowText, Q(ReadoutColour));
    label5_->setPalette(pal);
    mirroring_ = false;
}

// Lays the top row out from the right end of the rule. The position label starts at t + 17, just
// where the 15 pixel help button at t + 2 ends. Both boxes move by boxesShift_, which keeps the
// gap between them.
void PanVolCtrl::PlaceControls() {
    const int t = RuleWidth, u = t + 10;
    help_->move(t + 2, 2);
    label4_->move(u + 7, 5);
    label4_->resize(68, 16);
    label5_->move(u + 76, 5);
    label5_->resize(readoutWidth_, 16);
    combo2_->move(u + 106 + boxesShift_, 1);
    combo1_->move(u + 194 + boxesShift_, 1);
    hscroll_->setGeometry(0, kScrollTop, AreaWidth, kScrollHeight);
}

void PanVolCtrl::ShowPointMenu() {
    PanVolEditorModel::ShowPointMenu();
    // popup returns at once; the choice arrives later through the triggered connection made in the
    // constructor.
    pointMenu_->popup(QCursor::pos());
}

void PanVolCtrl::ShowAreaMenu() {
    PanVolEditorModel::ShowAreaMenu();
    areaMenu_->popup(QCursor::pos());
}

void PanVolCtrl::ShowHelp() {
    PanVolEditorModel::ShowHelp();
    ShowHelpPage(kHelpPage);
}

void PanVolCtrl::StopHotKeyTimer() {
    PanVolEditorModel::StopHotKeyTimer();
    // The qualifier is needed: without it the name would mean this method, and the call would
    // never end.
    mvr::StopHotKeyTimer();
}

void PanVolCtrl::ScrollTimerChanged() {
    // With realTimers_ off the model's flag still changes, but no timer runs to act on it.
    if (ScrollTimerOn && realTimers_) scrollTimer_.start();
    else scrollTimer_.stop();
}

QRect PanVolCtrl::AreaRect() const { return QRect(0, kAreaTop, AreaWidth, kAreaHeight); }

// Gives widget coordinates, hence kAreaTop; the mouse handlers subtract the same amount on the way
// in.
QPoint PanVolCtrl::PointOf(const MapViewPoint& p) const {
    return QPoint(TimeToX(p.TimePos), kAreaTop + ValueToY(p.Value));
}

void PanVolCtrl::paintEvent(QPaintEvent*) {
    RunGuarded(QStringLiteral("the curve editor"), [this] {
        QPainter p(this);
        p.fillRect(rect(), Q(kControlBackground));
        PaintPanVol(p, *this);
    });
}

void PanVolCtrl::resizeEvent(QResizeEvent*) {
    RunGuarded(QStringLiteral("the curve editor"), [this] {
        // PlaceControls reads RuleWidth and AreaWidth, so the model has to take the new width
        // first.
        Resize(width());
        PlaceControls();
    });
}

void PanVolCtrl::mousePressEvent(QMouseEvent* e) {
    // Presses on the rule or between the controls are ignored. Moves and releases are not filtered
    // this way, because Qt keeps sending them here while a button is held, and a drag that leaves
    // the area must still go on and end.
    if (!AreaRect().contains(e->position().toPoint())) return;
    const QPointF a = e->position() - QPointF(0, kAreaTop);
    RunGuarded(QStringLiteral("the curve editor"), [&] { MouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers()), a.x(), a.y()); });
}

void PanVolCtrl::mouseMoveEvent(QMouseEvent* e) {
    // The position may lie outside the area: a pointer above it gives a negative y.
    const QPointF a = e->position() - QPointF(0, kAreaTop);
    RunGuarded(QStringLiteral("the curve editor"), [&] { MouseMove(ButtonsOf(e->buttons()), ShiftOf(e->modifiers()), a.x(), a.y()); });
}

void PanVolCtrl::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF a = e->position() - QPointF(0, kAreaTop);
    RunGuarded(QStringLiteral("the curve editor"), [&] {
        MouseUp(ButtonOf(e->button()), ShiftOf(e->modifiers()), a.x(), a.y());
        // The click follows the release over the drawing area.
        if (AreaRect().contains(e->position().toPoint())) Click();
        // Cleared after every release, even one outside the area where no Click ran, so that it
        // cannot carry over to the next press.
        ClickValid = false;
    });
}

}  // namespace mvr
