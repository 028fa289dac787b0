#pragma once
// The widget every Music Creator part box is: one widget that paints the whole
// box (body, border, buttons, selectors and captions) from its kind's logic, so
// that hundreds of boxes stay cheap. A box is painted in two layers: the still
// look (body, border, labels and the items at rest), which depends only on the
// kind, the size and the frame's state and is kept once for all boxes that
// share it, and over it the live layer (the values and captions the settings
// give, the hovered or pressed item). It implements the part-box interface the
// hosts see, feeds the logic the pointer (the box's own events or the host's
// forwarded ones), ends the hover on Qt's leave event, runs the 50 ms button
// timer and hands the kinds' menus their answers. Main thread only.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "musiccreator/parts/PartBoxLogic.h"
#include "ui/support/MCPartBox.h"

class QPainter;

namespace mvr {

class MCSharedMenus;

// The shared menus the boxes pop up (the Music Creator window's chord, note and
// list menus and their result variables). The window installs its own; until
// then one made on first use. Tests answer the menus with key presses.
MCSharedMenus& PartBoxMenus();
void SetPartBoxMenus(MCSharedMenus* Menus);

// Where the raised buttons and selectors of a kind lie (box pixels).
struct RaisedButtonLook {
    QRect Face;        // the face (also the item's hit area)
    QRect HoverFrame;  // the blue rounded outline shown while hovered
    QLine Highlight;   // white at rest
    QLine Shadow;      // RGB(192, 192, 192) at rest
    QRect Caption;     // caption area (empty: the play picture at Picture)
    QPoint Picture;
};
struct SelectorLook {
    QRect Outline;        // the outline (also the item's hit area)
    QRect SecondOutline;  // empty: none
    QColor OutlineColour;
    QColor SecondColour;
    QColor ArrowOutline;  // the arrow square's outline
    QColor Triangle;      // the down-pointing triangle's lines
    QPoint TriangleAt;    // its top-left corner (the triangle is 8 wide, 7 high)
    QColor Divider;
    QRect Field;          // the value field
};

// Which part of a box's look a paint call draws: the still look kept for all
// boxes alike (items at rest, fixed captions), the live layer over it (values,
// the hovered or pressed item), or an item whole in its present state.
enum class PaintLayer : std::uint8_t { Still, Live, Whole };

class PartBoxWidget : public QWidget, public MCPartBox {
    Q_OBJECT
public:
    // Body and border colours of the kind.
    // The box owns its kind's logic.
    PartBoxWidget(std::unique_ptr<PartBoxLogic> Logic, QColor Body, QColor Border, QColor FillOutline,
                  QWidget* Parent);
    ~PartBoxWidget() override;

    QWidget* Widget() override { return this; }
    void ctrlSelect() override;
    void ctrlUnSelect() override;
    void UserControl_Click() override;
    void UserControl_MouseDown(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) override;
    void UserControl_MouseMove(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) override;
    void UserControl_MouseUp(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) override;
    void LoadData(const MCCtrlBlock& Block) override;
    const MCCtrlBlock& GetDataOffset() const override;
    void UpdateView() override;
    void SetKey(std::int32_t Root, std::int32_t Mode) override;
    void KeyChanged(std::int32_t Root, std::int32_t Mode) override;
    void LoadChordsInKey() override;
    void IsTemplate(bool Template) override;

    PartBoxLogic& Logic() { return *logic_; }
    const PartBoxLogic& Logic() const { return *logic_; }
    // The body colour in use (white while selected).
    QColor BodyColour() const;

    // The chord or root button every kind but drums has at the top left.
    static const RaisedButtonLook& RootButtonLook();
    // The play button with its face's top-left corner at (4, Top); Inset: its
    // highlight line starts one pixel in.
    static RaisedButtonLook PlayButtonLook(int Top, bool Inset = true);
    // A selector of the kinds' shape: outline at (Left, Top), Width wide, the
    // value field from the divider at Left + 16 to the outline's right edge.
    static SelectorLook SelectorAt(int Left, int Top, int Width, QColor Outline, QColor Arrow, QColor Triangle);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // A right click is the box's own (ctrlRightClicked): it never reaches the host.
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

    // The kind's items and captions of a layer: the still layer between the
    // body and the border, reading only what StillState and the frame's state
    // give; the live layer over the kept still look.
    virtual void PaintItems(QPainter& Painter, PaintLayer Layer) = 0;
    // What else the kind's still layer shows (0: nothing else).
    virtual QRgb StillState() const { return 0; }
    // The kind's action for an item (menus, play).
    virtual void RunItemAction(std::int32_t Code) = 0;
    // The tooltip at a box point (empty: none).
    virtual QString ToolTipAt(const QPoint& /*At*/) const { return {}; }

    // Shared looks, by the logic's hover and press state. The still layer has
    // the item at rest, with its caption when FixedCaption; the live layer the
    // item when hovered or pressed, and the caption or value that changes.
    void PaintRaisedButton(QPainter& Painter, PaintLayer Layer, std::int32_t Code, const RaisedButtonLook& Look,
                           std::string_view Caption, bool CaptionCentred = true, bool FixedCaption = false);
    void PaintSelector(QPainter& Painter, PaintLayer Layer, std::int32_t Code, const SelectorLook& Look,
                       std::string_view Value);
    // Where a selector's value is drawn: its value field right of the divider.
    static QRect ValueArea(const SelectorLook& Look) { return Look.Field.adjusted(1, 0, 0, 0); }
    // A selector's value in the part of Area (box pixels) that the box shows,
    // short of its border, as partpaint::DrawFittedText fits it there; a
    // live-layer item.
    void PaintValue(QPainter& Painter, const QRect& Area, std::string_view Value);
    // For the tooltip at At: the whole value of the field At lies on, where
    // PaintValue shows it cut (a field as the box shows it); else empty.
    struct ValueField {
        QRect Area;
        std::string_view Value;
    };
    QString CutValueTip(const QPoint& At, std::initializer_list<ValueField> Fields) const;
    // An underlined 8.25-point "MS Sans Serif" caption at At, in Colour, on
    // Ground (invalid: transparent); a still-layer item.
    void PaintLabel(QPainter& Painter, PaintLayer Layer, const QPoint& At, const QString& Text, const QColor& Colour,
                    const QColor& Ground = QColor());
    // Whether an item is hovered or pressed (drawn whole in the live layer).
    bool ItemActive(std::int32_t Code) const;
    static const QFont& CaptionFont();
    static const QFont& LabelFont();

    // Menus: the chord menu with the in-key chords, the note menu with the
    // in-key roots, a list menu of Captions. Answered runs once the menu has
    // closed, with its result variables, unless the box is gone by then.
    void PopupChordMenu(std::function<void(std::int32_t Note, std::int32_t ChordType)> Answered);
    void PopupNoteMenu(std::function<void(std::int32_t Note, std::int32_t ChordType)> Answered);
    void PopupListMenu(const std::vector<std::string>& Captions, std::function<void(std::int32_t Index)> Answered);
    // The grouped pattern menu as BuildPickingPatternMenu last filled it;
    // Answered gets its item index (-1: dismissed), group, caption and tag.
    void PopupPatternMenu(
        std::function<void(std::int32_t Index, std::int32_t Group, const std::string& Caption, std::int32_t Tag)>
            Answered);
    // Raises ctrlPlayClicked.
    void Play();

private:
    struct StillLook;
    void Wire();
    // The kept still look for the box's state at Width (at most the still width).
    const StillLook& StillLookAt(int Width, qreal Ratio);
    void PaintStill(QPainter& Painter, const QRect& Box);
    // The part of Area inside the box's border.
    QRect ShownPart(const QRect& Area) const;

    std::unique_ptr<PartBoxLogic> logic_;
    QColor body_;
    QColor border_;
    QColor fillOutline_;
    QTimer buttonClickedTimer_;
    bool sizingCursor_ = false;  // the west-east sizing pointer is set
};

// The box of a style (0 drums .. 4 piano) inside Parent; nullptr for a style
// without one.
PartBoxWidget* MakePartBox(std::int32_t StyleN, QWidget* Parent);

}  // namespace mvr
