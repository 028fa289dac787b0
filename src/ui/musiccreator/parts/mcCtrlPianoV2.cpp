/*
 * Lays out and paints the piano box and runs the actions of its chord button, octave selector and
 * play button. The PianoBoxLogic handed to the base at construction holds the choices: painting
 * reads them through Kind(), and the menu callbacks store the new ones there.
 */
#include "ui/musiccreator/parts/mcCtrlPianoV2.h"

#include <QPainter>

namespace mvr {

namespace {

const QColor kBody(255, 224, 192);
const QColor kBorder(128, 64, 64);
const QColor kBrown(128, 64, 0);

// The lambda runs once, on the first call, so the look can be adjusted after SelectorAt and then
// stay constant. The field covers x 32 to 52 and y 49 to 63.
const SelectorLook& OctaveLook() {
    static const SelectorLook look = [] {
        SelectorLook s = PartBoxWidget::SelectorAt(16, 48, 38, kBorder, kBrown, kBrown);
        s.SecondColour = QColor(192, 192, 192);
        s.Field = QRect(32, 49, 21, 15);
        return s;
    }();
    return look;
}

}  // namespace

mcCtrlPianoV2::mcCtrlPianoV2(QWidget* Parent)
    : PartBoxWidget(std::make_unique<PianoBoxLogic>(), kBody, kBorder, kBorder, Parent) {
    setObjectName(QStringLiteral("mcCtrlPianoV2"));
    resize(97, 97);
}

void mcCtrlPianoV2::PaintItems(QPainter& p, PaintLayer Layer) {
    PaintRaisedButton(p, Layer, PianoBoxLogic::kChordButton, RootButtonLook(), Kind().ChordCaption(),
                      Kind().CaptionCentred());
    PaintLabel(p, Layer, QPoint(4, 28), QStringLiteral("Octave:"), kBorder);
    PaintSelector(p, Layer, PianoBoxLogic::kOctaveSelector, OctaveLook(), Kind().OctaveField());
    PaintRaisedButton(p, Layer, PianoBoxLogic::kPlayButton, PlayButtonLook(72), {});
}

void mcCtrlPianoV2::RunItemAction(std::int32_t Code) {
    switch (Code) {
        case PianoBoxLogic::kChordButton:
            // Done anew each time the menu opens rather than once at construction, as the song's
            // key may have changed in between.
            Kind().LoadChordsInKey();
            PopupChordMenu([this](std::int32_t Note, std::int32_t Type) { Kind().ChooseChord(Note, Type); });
            break;
        case PianoBoxLogic::kOctaveSelector:
            PopupListMenu(PianoBoxLogic::OctaveMenuCaptions(), [this](std::int32_t I) { Kind().ChooseOctave(I); });
            break;
        case PianoBoxLogic::kPlayButton: Play(); break;
        default: break;
    }
}

QString mcCtrlPianoV2::ToolTipAt(const QPoint& At) const {
    if (RootButtonLook().Caption.contains(At)) return QString::fromStdString(Kind().ChordCaption());
    return CutValueTip(At, {{ValueArea(OctaveLook()), Kind().OctaveField()}});
}

}  // namespace mvr
