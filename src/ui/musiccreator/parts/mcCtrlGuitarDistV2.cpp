/*
 * Lays out and paints the distorted-guitar box and turns an item's code into a menu or playback.
 * The base widget is given a GuitarDistBoxLogic at construction; painting and tool tips read its
 * captions and fields through Kind(), and the menu callbacks write the choice back to it, so no
 * musical state is kept here.
 */
#include "ui/musiccreator/parts/mcCtrlGuitarDistV2.h"

#include <QPainter>

namespace mvr {

namespace {

const QColor kBody(172, 198, 181);
const QColor kBorder(0, 64, 0);

// Made on the first call and shared by all boxes of this kind; painting and the tool tip both use
// it, so the drawn field and the area with a tip stay the same.
const SelectorLook& RiffLook() {
    static const SelectorLook look = PartBoxWidget::SelectorAt(16, 40, GuitarDistBoxLogic::kRiffSelectorWidth, kBorder,
                                                               kBorder, QColor(64, 64, 64));
    return look;
}

const SelectorLook& OctaveLook() {
    static const SelectorLook look = PartBoxWidget::SelectorAt(16, 76, 54, kBorder, kBorder, QColor(64, 64, 64));
    return look;
}

}  // namespace

mcCtrlGuitarDistV2::mcCtrlGuitarDistV2(QWidget* Parent)
    : PartBoxWidget(std::make_unique<GuitarDistBoxLogic>(), kBody, kBorder, kBorder, Parent) {
    setObjectName(QStringLiteral("mcCtrlGuitarDistV2"));
    resize(97, 120);
}

void mcCtrlGuitarDistV2::PaintItems(QPainter& p, PaintLayer Layer) {
    PaintRaisedButton(p, Layer, GuitarDistBoxLogic::kRootButton, RootButtonLook(), Kind().RootCaption(),
                      Kind().CaptionCentred());
    PaintLabel(p, Layer, QPoint(4, 24), QStringLiteral("Riff:"), QColor(0, 0, 0));
    PaintSelector(p, Layer, GuitarDistBoxLogic::kRiffSelector, RiffLook(), Kind().RiffField());
    PaintLabel(p, Layer, QPoint(4, 59), QStringLiteral("Octave:"), QColor(0, 0, 0));
    PaintSelector(p, Layer, GuitarDistBoxLogic::kOctaveSelector, OctaveLook(), Kind().OctaveField());
    PaintRaisedButton(p, Layer, GuitarDistBoxLogic::kPlayButton, PlayButtonLook(96), {});
}

void mcCtrlGuitarDistV2::RunItemAction(std::int32_t Code) {
    switch (Code) {
        case GuitarDistBoxLogic::kRootButton:
            Kind().LoadChordsInKey();
            PopupNoteMenu([this](std::int32_t Note, std::int32_t Type) { Kind().ChooseRoot(Note, Type); });
            break;
        case GuitarDistBoxLogic::kRiffSelector: {
            std::vector<std::string> captions = GuitarDistBoxLogic::RiffMenuCaptions();
            PopupListMenu(captions, [this, captions](std::int32_t I) { Kind().ChooseRiff(I, captions); });
            break;
        }
        case GuitarDistBoxLogic::kOctaveSelector:
            PopupListMenu(GuitarDistBoxLogic::OctaveMenuCaptions(),
                          [this](std::int32_t I) { Kind().ChooseOctave(I); });
            break;
        case GuitarDistBoxLogic::kPlayButton: Play(); break;
        default: break;
    }
}

QString mcCtrlGuitarDistV2::ToolTipAt(const QPoint& At) const {
    // The root button gives its whole caption as the tip, cut or not; the two value fields are
    // left to CutValueTip.
    if (RootButtonLook().Caption.contains(At)) return QString::fromStdString(Kind().RootCaption());
    return CutValueTip(At,
                       {{ValueArea(RiffLook()), Kind().RiffField()}, {ValueArea(OctaveLook()), Kind().OctaveField()}});
}

}  // namespace mvr
