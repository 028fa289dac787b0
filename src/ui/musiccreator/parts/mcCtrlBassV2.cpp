/*
 * Lays out and paints the bass part box and answers its items, while BassBoxLogic holds the
 * choices and the shown text. PaintItems draws through the shared widget's helpers, and
 * RunItemAction opens the note menu or a list menu whose answer goes back to the logic. The ground
 * behind the two captions is the box's own state: selecting changes it, and StillState reports it
 * to the kept still look.
 */
#include "ui/musiccreator/parts/mcCtrlBassV2.h"

#include <QPainter>

namespace mvr {

namespace {

const QColor kBody(220, 235, 248);
const QColor kBorder(0, 0, 64);
const QColor kLabelGround(191, 204, 213);

const SelectorLook& PreLook() {
    static const SelectorLook look =
        PartBoxWidget::SelectorAt(8, 38, 70, QColor(124, 146, 175), QColor(99, 105, 114), QColor(0, 0, 128));
    return look;
}

const SelectorLook& FillLook() {
    static const SelectorLook look =
        PartBoxWidget::SelectorAt(8, 76, 70, QColor(124, 146, 175), QColor(99, 105, 114), QColor(0, 0, 128));
    return look;
}

}  // namespace

mcCtrlBassV2::mcCtrlBassV2(QWidget* Parent)
    : PartBoxWidget(std::make_unique<BassBoxLogic>(), kBody, kBorder, QColor(0, 0, 0), Parent),
      labelGround_(kLabelGround) {
    setObjectName(QStringLiteral("mcCtrlBassV2"));
    resize(97, 120);
}

void mcCtrlBassV2::ctrlSelect() {
    // The base runs first because Selected() is read after it; the captions whiten only if the box
    // really ended up selected.
    PartBoxWidget::ctrlSelect();
    if (Kind().Selected()) labelGround_ = QColor(255, 255, 255);
}

void mcCtrlBassV2::ctrlUnSelect() {
    PartBoxWidget::ctrlUnSelect();
    labelGround_ = kBody;
}

void mcCtrlBassV2::PaintItems(QPainter& p, PaintLayer Layer) {
    PaintRaisedButton(p, Layer, BassBoxLogic::kRootButton, RootButtonLook(), Kind().RootCaption(),
                      Kind().CaptionCentred());
    // In the flat look the captions follow the body colour in use, so labelGround_ counts only
    // outside it.
    const QColor ground = Kind().FlatLook() ? BodyColour() : labelGround_;
    PaintLabel(p, Layer, QPoint(8, 22), QStringLiteral("Pre:"), QColor(0, 0, 0), ground);
    PaintSelector(p, Layer, BassBoxLogic::kPreSelector, PreLook(), Kind().PreField());
    PaintLabel(p, Layer, QPoint(8, 60), QStringLiteral("Fill:"), QColor(0, 0, 0), ground);
    PaintSelector(p, Layer, BassBoxLogic::kFillSelector, FillLook(), Kind().FillField());
    PaintRaisedButton(p, Layer, BassBoxLogic::kPlayButton, PlayButtonLook(100, false), {});
}

// The captions' ground is painted into the still look that boxes share, so it must be reported
// here; otherwise a box with white captions could get the picture of one without.
QRgb mcCtrlBassV2::StillState() const { return labelGround_.rgba(); }

void mcCtrlBassV2::RunItemAction(std::int32_t Code) {
    switch (Code) {
        case BassBoxLogic::kRootButton:
            // The in-key chords are loaded before the note menu opens, as it offers the in-key
            // roots.
            Kind().LoadChordsInKey();
            PopupNoteMenu([this](std::int32_t Note, std::int32_t Type) { Kind().ChooseRoot(Note, Type); });
            break;
        case BassBoxLogic::kPreSelector: {
            std::vector<std::string> captions = BassBoxLogic::PreMenuCaptions();
            // The captions are captured by copy, so the index is read against the very list the
            // menu showed.
            PopupListMenu(captions, [this, captions](std::int32_t I) { Kind().ChoosePre(I, captions); });
            break;
        }
        case BassBoxLogic::kFillSelector: {
            std::vector<std::string> captions = BassBoxLogic::FillMenuCaptions();
            PopupListMenu(captions, [this, captions](std::int32_t I) { Kind().ChooseFill(I, captions); });
            break;
        }
        case BassBoxLogic::kPlayButton: Play(); break;
        default: break;
    }
}

QString mcCtrlBassV2::ToolTipAt(const QPoint& At) const {
    if (RootButtonLook().Caption.contains(At)) return QString::fromStdString(Kind().RootCaption());
    return CutValueTip(At, {{ValueArea(PreLook()), Kind().PreField()}, {ValueArea(FillLook()), Kind().FillField()}});
}

}  // namespace mvr
