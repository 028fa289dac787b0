/*
 * Hosts a CoolToolBarModel in a widget: the model keeps the button records, geometry, hover and
 * press state, while the widget keeps the pictures and fonts and does the painting. Mouse events
 * are passed to the model and followed by update, and paintEvent then walks the model's stack from
 * bottom to top. Setters pass their value on and call Changed with the key under which the
 * property is stored. Button slots and pictures are separate arrays with separate limits, so an
 * index valid for one needs its own check for the other.
 */
#include "ui/controls/CoolToolBar.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace mvr::controls {
namespace {

// ReadProperties and WriteProperties share these defaults, so a colour left out on writing comes
// back as the same value.
constexpr std::int32_t kBackColor1Default = 0xFFFFFF;
constexpr std::int32_t kBackColor2Default = 0xE0E0E0;
constexpr std::int32_t kOverShapeShadowDefault = 0xF0F0F0;

// The position in this table selects the record field: 0 X, 1 Y, 2 Width, 3 Height, 4 Caption, 5
// Used, 6 Special. ReadProperties and WriteProperties use these positions as literals, so
// reordering the entries would mix up stored designs.
constexpr const char* kSlotPrefixes[7] = {"ButtonsDataA", "ButtonsDataB", "ButtonsDataC", "ButtonsDataD",
                                          "ButtonsDataE", "ButtonsDataF", "ButtonsDataG"};

// Prefix 4 with index 12 gives "ButtonsDataE12".
std::string SlotKey(int prefix, std::int32_t index) { return kSlotPrefixes[prefix] + std::to_string(index); }
std::string PictureKey(std::int32_t index) { return "zImg" + std::to_string(index); }

}  // namespace

CoolToolBar::CoolToolBar(QWidget* parent) : QWidget(parent), font_(HostFont(this)), captionFont_(CaptionSerifFont()) {
    // Without tracking, Qt sends moves only while a button is held, and hovering would have no
    // effect.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The model has no font of its own, so it measures captions through this callback. It uses
    // captionFont_, the font paintEvent draws them with; with another font the measured size would
    // not fit the drawn text.
    model_.SetTextMeasure([this](const std::string& text) {
        const QFontMetrics fm(captionFont_);
        return CoolToolBarModel::Size{fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
    });
}

// A slot is stored under seven keys, so a change to it is announced seven times, once per key.
void CoolToolBar::SlotChanged(std::int32_t Index) {
    for (int p = 0; p < 7; ++p) Changed(QString::fromStdString(SlotKey(p, Index)));
}

void CoolToolBar::AddButton(std::int32_t Index, std::int32_t X, std::int32_t Y, std::int32_t Width,
                            std::int32_t Height, const std::string& Caption, std::int32_t Special) {
    // Const_Max_Buttons is itself a valid index, so there is one slot more than its value. The
    // check comes before the notices and the model call, so a bad index leaves the bar as it was.
    if (Index < 0 || Index > Const_Max_Buttons) throw ToolBarIndexError();
    SlotChanged(Index);
    model_.AddButton(Index, X, Y, Width, Height, Caption, Special);
    update();
}

void CoolToolBar::DeleteButton(std::int32_t Index) {
    if (Index < 0 || Index > Const_Max_Buttons) throw ToolBarIndexError();
    SlotChanged(Index);
    model_.DeleteButton(Index);
    // The slot index may lie beyond the picture array, hence the second test. Clearing the entry
    // keeps a button added later in this slot from inheriting the old picture.
    if (Index < CoolToolBarModel::kPictures) pictures_[Index] = {};
    update();
}

void CoolToolBar::ShowSelectedShape(std::int32_t Index, std::int32_t BorderColor, std::int32_t FillColor) {
    model_.ShowSelectedShape(Index, BorderColor, FillColor);
    update();
}

// Calls no Changed, in contrast to AddButton: WriteProperties has no key for a button's enabled
// state, so it is not part of the stored design.
void CoolToolBar::SetButtonEnabled(std::int32_t Index, bool Enabled) {
    if (Index < 0 || Index > Const_Max_Buttons) throw ToolBarIndexError();
    model_.SetButtonEnabled(Index, Enabled);
    update();
}

// paintEvent does not read this field, so the setter asks for no repaint. The same goes for the
// fore colour, enabled flag, font, back style and border style below.
void CoolToolBar::SetBackColor(std::int32_t v) {
    backColor_ = v;
    Changed("BackColor");
}

void CoolToolBar::SetForeColor(std::int32_t v) {
    foreColor_ = v;
    Changed("ForeColor");
}

void CoolToolBar::SetEnabled(bool v) {
    // Only the bar's own flag is set; the widget stays enabled in Qt's sense, and each button is
    // drawn by its own state in the model.
    enabled_ = v;
    Changed("Enabled");
}

void CoolToolBar::SetFont(const QFont& f) {
    font_ = f;
    Changed("Font");
}

void CoolToolBar::SetBackStyle(std::int16_t v) {
    backStyle_ = v;
    Changed("BackStyle");
}

void CoolToolBar::SetBorderStyle(std::int16_t v) {
    borderStyle_ = v;
    Changed("BorderStyle");
}

void CoolToolBar::SetBackColor1(std::int32_t v) {
    // The two background colours live in the model, which computes the gradient rows from them at
    // the next paint.
    model_.BackColor1 = v;
    Changed("BackColor1");
    update();
}

void CoolToolBar::SetBackColor2(std::int32_t v) {
    model_.BackColor2 = v;
    Changed("BackColor2");
    update();
}

QImage CoolToolBar::zImg(std::int32_t i) const {
    // An index outside the picture array gives a null image rather than an exception.
    if (i < 0 || i >= CoolToolBarModel::kPictures) return {};
    return pictures_[i].image;
}

void CoolToolBar::SetzImg(std::int32_t i, const QImage& picture) { SetzImg(i, PictureFromImage(picture)); }

void CoolToolBar::SetzImg(std::int32_t i, const ControlPicture& picture) {
    // Ignored without a notice, whereas AddButton throws for a bad index.
    if (i < 0 || i >= CoolToolBarModel::kPictures) return;
    pictures_[i] = picture;
    // The model knows a picture only by its size, and it needs the new size before
    // CenterButtonContent can place the content.
    model_.SetPictureSize(i, {picture.image.width(), picture.image.height()});
    model_.CenterButtonContent(i);
    Changed(QString::fromStdString(PictureKey(i)));
    update();
}

void CoolToolBar::SetButtonsBorder(std::int32_t v) {
    model_.SetButtonsBorder(v);
    Changed("ButtonsBorder");
    update();
}

void CoolToolBar::SetButtonsShape(std::int32_t v) {
    model_.SetButtonsShape(v);
    Changed("ButtonsShape");
    update();
}

void CoolToolBar::SetMouseOver_BorderColor(std::int32_t v) {
    model_.SetMouseOver_BorderColor(v);
    Changed("MouseOver_BorderColor");
    update();
}

void CoolToolBar::SetMouseOver_BackColor(std::int32_t v) {
    model_.SetMouseOver_BackColor(v);
    Changed("MouseOver_BackColor");
    update();
}

void CoolToolBar::SetOverShapeShadowColor(std::int32_t v) {
    model_.SetOverShapeShadowColor(v);
    Changed("OverShapeShadowColor");
    update();
}

void CoolToolBar::SetUse2ImgsPerButton(bool v) {
    model_.Use2ImgsPerButton = v;
    Changed("Use2ImgsPerButton");
}

// ---- design -------------------------------------------------------------------------------------

void CoolToolBar::InitProperties() {
    // These values equal the fallbacks in ReadProperties, so a new bar and one read from an empty
    // store agree on them. The hover and shadow colours are not touched here.
    backColor_ = 0;
    foreColor_ = 0;
    enabled_ = false;
    font_ = HostFont(this);
    backStyle_ = 0;
    borderStyle_ = 0;
    model_.BackColor1 = kBackColor1Default;
    model_.BackColor2 = kBackColor2Default;
    model_.SetButtonsBorder(0);
    model_.SetButtonsShape(kShapeRoundedRectangle);
    update();
}

void CoolToolBar::ReadProperties(const DesignStore& s) {
    backColor_ = s.ReadLong("BackColor", 0);
    foreColor_ = s.ReadLong("ForeColor", 0);
    enabled_ = s.ReadBool("Enabled", false);
    const auto f = s.ReadFont("Font");
    // With no stored font the bar takes the host's, just as WriteProperties compares against the
    // host's font at the time of writing.
    font_ = f ? ToQFont(*f) : HostFont(this);
    backStyle_ = static_cast<std::int16_t>(s.ReadLong("BackStyle", 0));
    borderStyle_ = static_cast<std::int16_t>(s.ReadLong("BorderStyle", 0));
    model_.BackColor1 = s.ReadLong("BackColor1", kBackColor1Default);
    model_.BackColor2 = s.ReadLong("BackColor2", kBackColor2Default);
    model_.HighlightedStyle = s.ReadBool("HighlightedStyle", false);

    // Every slot is loaded, including those the store does not mention; these become unused
    // records with zero geometry, which clears whatever the slot held before.
    for (std::int32_t i = 0; i <= Const_Max_Buttons; ++i) {
        ToolBarButtonRecord r;
        // Records hold 16-bit numbers, so the cast keeps the low 16 bits: a stored 70000 would
        // arrive as 4464.
        r.X = static_cast<std::int16_t>(s.ReadLong(SlotKey(0, i), 0));
        r.Y = static_cast<std::int16_t>(s.ReadLong(SlotKey(1, i), 0));
        r.Width = static_cast<std::int16_t>(s.ReadLong(SlotKey(2, i), 0));
        r.Height = static_cast<std::int16_t>(s.ReadLong(SlotKey(3, i), 0));
        r.Caption = s.ReadText(SlotKey(4, i), "0");  // an absent caption reads as the number 0
        r.Used = s.ReadBool(SlotKey(5, i), false);
        r.Special = static_cast<std::int16_t>(s.ReadLong(SlotKey(6, i), 0));
        model_.LoadSlot(i, r);
    }
    for (std::int32_t i = 0; i <= Const_Max_Buttons; ++i) {
        // A copy, where WriteProperties takes a reference: AddButton receives the caption by
        // reference while it works on this same slot, and the copy keeps the text independent of
        // it.
        const ToolBarButtonRecord r = model_.Slot(i);
        // Going through AddButton builds the button from its record and also announces its seven
        // keys, so reading a design calls Changed too.
        if (r.Used) AddButton(i, r.X, r.Y, r.Width, r.Height, r.Caption, r.Special);
    }
    // Pictures follow the buttons because SetzImg centres the content, which needs the button's
    // geometry in place.
    for (std::int32_t i = 0; i < CoolToolBarModel::kPictures; ++i) {
        if (auto p = s.ReadPicture(PictureKey(i))) SetzImg(i, PictureFromDesign(*p));
    }
    model_.SetButtonsBorder(s.ReadLong("ButtonsBorder", 0));
    // The one stored shape serves the button faces and the hover mark alike.
    const std::int32_t shape = s.ReadLong("ButtonsShape", kShapeRoundedRectangle);
    model_.SetButtonsShape(shape);
    model_.SetHoverMarkKind(shape);
    model_.SetMouseOver_BorderColor(s.ReadLong("MouseOver_BorderColor", kSysWindowText));
    model_.SetMouseOver_BackColor(s.ReadLong("MouseOver_BackColor", kSysWindow));
    model_.Use2ImgsPerButton = s.ReadBool("Use2ImgsPerButton", false);
    SetOverShapeShadowColor(s.ReadLong("OverShapeShadowColor", kOverShapeShadowDefault));
    // Comes last, once the buttons, their shape and the shadow colour are set.
    model_.CreateShadows();
    update();
}

void CoolToolBar::WriteProperties(DesignStore& s) const {
    s.WriteUnlessDefault("BackColor", backColor_, std::int32_t{0});
    s.WriteUnlessDefault("ForeColor", foreColor_, std::int32_t{0});
    s.WriteUnlessDefault("Enabled", enabled_, false);
    // The default is the host's present font, not a fixed one.
    s.WriteUnlessDefault("Font", ToFontDescription(font_), ToFontDescription(HostFont(this)));
    s.WriteUnlessDefault("BackStyle", std::int32_t{backStyle_}, std::int32_t{0});
    s.WriteUnlessDefault("BorderStyle", std::int32_t{borderStyle_}, std::int32_t{0});
    s.WriteUnlessDefault("BackColor1", model_.BackColor1, kBackColor1Default);
    s.WriteUnlessDefault("BackColor2", model_.BackColor2, kBackColor2Default);
    s.WriteUnlessDefault("HighlightedStyle", model_.HighlightedStyle, false);
    // Slots are written in full, used or not, without comparing to defaults. An absent caption
    // would read back as "0", so leaving one out would not be neutral.
    for (std::int32_t i = 0; i <= Const_Max_Buttons; ++i) {
        const ToolBarButtonRecord& r = model_.Slot(i);
        s.Write(SlotKey(0, i), std::int32_t{r.X});
        s.Write(SlotKey(1, i), std::int32_t{r.Y});
        s.Write(SlotKey(2, i), std::int32_t{r.Width});
        s.Write(SlotKey(3, i), std::int32_t{r.Height});
        s.Write(SlotKey(4, i), r.Caption);
        s.Write(SlotKey(5, i), r.Used);
        s.Write(SlotKey(6, i), std::int32_t{r.Special});
    }
    for (std::int32_t i = 0; i < CoolToolBarModel::kPictures; ++i) {
        if (!pictures_[i].IsNull()) s.Write(PictureKey(i), pictures_[i].Stored());
        else s.Remove(PictureKey(i));
    }
    s.WriteUnlessDefault("ButtonsBorder", model_.ButtonsBorder(), std::int32_t{0});
    s.WriteUnlessDefault("ButtonsShape", model_.ButtonsShape(), std::int32_t{kShapeRoundedRectangle});
    s.WriteUnlessDefault("MouseOver_BorderColor", model_.MouseOver_BorderColor(), kSysWindowText);
    s.WriteUnlessDefault("MouseOver_BackColor", model_.MouseOver_BackColor(), kSysWindow);
    s.WriteUnlessDefault("OverShapeShadowColor", model_.OverShapeShadowColor(), kOverShapeShadowDefault);
    s.WriteUnlessDefault("Use2ImgsPerButton", model_.Use2ImgsPerButton, false);
}

// ---- drawing and mouse --------------------------------------------------------------------------

void CoolToolBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto rows = model_.BackgroundRows(height());
    for (std::size_t y = 0; y < rows.size(); ++y) {
        p.setPen(ToQColor(rows[y]));
        // The line is simply longer than the bar needs; Qt clips it at the widget's edge.
        p.drawLine(0, static_cast<int>(y), 10000, static_cast<int>(y));
    }
    using Kind = CoolToolBarModel::Kind;
    auto shape = [&](const CoolToolBarModel::Shape& s) {
        if (!s.visible) return;
        // An unfilled shape is passed an invalid QColor, so that only its border is asked for.
        DrawShape(p, s.kind, s.rect, ToQColor(static_cast<std::uint32_t>(s.border)),
                  s.filled ? ToQColor(static_cast<std::uint32_t>(s.fill)) : QColor());
    };
    // The stack runs from bottom to top, so later entries cover earlier ones. The kinds are drawn
    // as they come, and the order is entirely the model's.
    for (const auto& e : model_.Stack()) {
        switch (e.kind) {
            case Kind::Shadow: shape(model_.ShadowShape(e.index)); break;
            case Kind::Face: shape(model_.FaceShape(e.index)); break;
            case Kind::Outline: shape(model_.Outline(e.index)); break;
            case Kind::OverShape: shape(model_.OverShape()); break;
            case Kind::Selected: shape(model_.SelectedShape()); break;
            case Kind::Picture: {
                const auto& at = model_.PictureAt(e.index);
                // The picture's index can differ from the button's, so the position and enabled
                // state are looked up by button and the image by shown. A negative result means
                // there is none, and it must be tested before indexing pictures_.
                const std::int32_t shown = model_.ShownPicture(e.index);
                if (at.visible && shown >= 0 && !pictures_[shown].IsNull()) {
                    DrawControlPicture(p, QPoint(at.x, at.y), pictures_[shown].image, model_.ButtonEnabled(e.index));
                }
                break;
            }
            case Kind::Caption: {
                const auto& at = model_.CaptionAt(e.index);
                if (!at.visible) break;
                // The size comes from the measuring callback set in the constructor, so the
                // rectangle fits the text in captionFont_.
                const auto size = model_.CaptionSize(e.index);
                p.setFont(captionFont_);
                p.setPen(ToQColor(static_cast<std::uint32_t>(model_.ButtonEnabled(e.index) ? kSysButtonText
                                                                                          : kSysGrayText)));
                p.drawText(QRect(at.x, at.y, size.width, size.height), Qt::AlignLeft | Qt::AlignTop,
                           QString::fromStdString(model_.Slot(e.index).Caption));
                break;
            }
        }
    }
}

void CoolToolBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    model_.HoverAt(pt.x(), pt.y());
    update();
}

void CoolToolBar::mousePressEvent(QMouseEvent* event) {
    // A bar shown under a pointer that has not moved since gets no move before the press: the press itself
    // says which button is under the pointer, so the click is not lost.
    const QPoint pt = event->position().toPoint();
    // HoverAt has to come before Press, which takes no position and relies on the button found
    // here.
    model_.HoverAt(pt.x(), pt.y());
    model_.Press();
    update();
}

void CoolToolBar::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    // Release gets the button and the position and returns an index only if this completes a
    // click; a press let go elsewhere yields nothing to report.
    const auto clicked = model_.Release(ButtonCode(event->button()), pt.x(), pt.y());
    update();
    // Emitted last, when the model has finished the release, so a slot may change the buttons from
    // here.
    if (clicked) Q_EMIT ButtonClicked(*clicked);
}

void CoolToolBar::leaveEvent(QEvent*) {
    // Qt reports the pointer leaving the toolbar: no need to poll the pointer for it.
    model_.PointerLeft();
    update();
}

bool CoolToolBar::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        // The topmost picture under the pointer shows its button's caption.
        const auto& stack = model_.Stack();
        // Walks the stack backwards, from the top down, so where pictures overlap the one drawn
        // last wins.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (it->kind != CoolToolBarModel::Kind::Picture) continue;
            const auto& at = model_.PictureAt(it->index);
            const std::int32_t shown = model_.ShownPicture(it->index);
            // The same conditions as in paintEvent, so a picture that is not drawn gives no tip.
            if (!at.visible || shown < 0 || pictures_[shown].IsNull()) continue;
            // The hit area is the image's own size at its drawn position, not the button's
            // rectangle: a 16 by 16 picture at 10, 4 answers for x 10 to 25 and y 4 to 19.
            const QRect r(at.x, at.y, pictures_[shown].image.width(), pictures_[shown].image.height());
            if (r.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), QString::fromStdString(model_.Slot(it->index).Caption), this);
                return true;
            }
        }
        QToolTip::hideText();
        // Returning true skips QWidget's own handling, while the ignored event lets Qt offer the
        // tip request to the parent widget.
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

}  // namespace mvr::controls
