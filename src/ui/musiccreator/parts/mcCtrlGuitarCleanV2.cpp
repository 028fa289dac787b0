/*
 * Lays out and paints the clean guitar part box and passes its items' actions to
 * CleanGuitarBoxLogic. Fixed shapes and captions go into the still layer; the chord, pattern,
 * speed, Repeat mark and Repeat caption are painted live from the logic's present values. Chord
 * and pattern come from shared menus that answer after closing, while speed and Repeat change the
 * logic at once. The same fixed rectangles serve painting and the cut-text tooltip, so they have
 * to change together.
 */
#include "ui/musiccreator/parts/mcCtrlGuitarCleanV2.h"

#include <QCursor>
#include <QFontMetrics>
#include <QPainter>

#include "input/NotesStuff.h"
#include "ui/controls/ControlSupport.h"
#include "ui/musiccreator/parts/PartBoxPaint.h"
#include "ui/input/SharedPopupMenus.h"
#include "ui/musiccreator/window/MCSharedMenus.h"

namespace mvr {

namespace {

using Box = CleanGuitarBoxLogic;

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7; a higher byte is ignored
// and the colour is opaque.
QColor FromRgb(std::uint32_t rgb) { return QColor((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255); }

const QPoint kRepeatCaption(32, 82);
const QRect kRepeatBox(12, 82, 15, 14);
// The mark lies 2 pixels inside kRepeatBox on every side, so the box's outline stays visible round
// it.
const QRect kRepeatMark(14, 84, 11, 10);

const RaisedButtonLook kChordLook{QRect(7, 4, 41, 17), QRect(6, 4, 43, 17), QLine(8, 5, 46, 5), QLine(7, 19, 46, 19),
                                  QRect(9, 6, 37, 13), QPoint()};
const RaisedButtonLook kPlayLook{QRect(8, 100, 25, 17), QRect(7, 100, 27, 17), QLine(9, 101, 32, 101),
                                 QLine(8, 115, 32, 115), QRect(), QPoint(12, 100)};
const RaisedButtonLook kFasterLook{QRect(45, 64, 17, 14), QRect(44, 64, 19, 14), QLine(46, 65, 61, 65),
                                   QLine(46, 76, 61, 76), QRect(47, 64, 13, 13), QPoint()};
// This is kFasterLook moved 20 pixels right. The hover frames end at x 62 and start at x 64, so a
// single pixel keeps them apart.
const RaisedButtonLook kSlowerLook{QRect(65, 64, 17, 14), QRect(64, 64, 19, 14), QLine(66, 65, 81, 65),
                                   QLine(66, 76, 81, 76), QRect(67, 64, 13, 13), QPoint()};
// The value field, x 25 to 80 and y 25 to 39, stays a pixel inside the outline, so filling it with
// a ground colour leaves the outline whole.
const SelectorLook kPatternLook{QRect(8, 24, 74, 17), QRect(9, 25, 74, 17), QColor(0, 0, 128),
                                QColor(192, 192, 192), QColor(0, 0, 128), QColor(64, 64, 64),
                                QPoint(12, 29), QColor(128, 64, 0), QRect(25, 25, 56, 15)};
const QRect kSpeedValue(53, 47, 24, 13);

// The kept picture of the Repeat mark.
constexpr std::uint32_t kRepeatMarkPicture = 0x434C0001;

std::int32_t RepeatCaptionWidth() {
    // Measured on the first call and then kept: font metrics need the running Qt application,
    // which a file-level constant would come too early for. The logic and the painting share this
    // one width.
    static const std::int32_t width =
        partpaint::Metrics(partpaint::BoxFont::Caption).horizontalAdvance(QStringLiteral("Repeat"));
    return width;
}

}  // namespace

mcCtrlGuitarCleanV2::mcCtrlGuitarCleanV2(QWidget* Parent)
    : PartBoxWidget(std::make_unique<CleanGuitarBoxLogic>(RepeatCaptionWidth()), QColor(177, 183, 220),
                    QColor(0, 0, 128), QColor(0, 0, 128), Parent) {
    setObjectName(QStringLiteral("mcCtrlGuitarCleanV2"));
    resize(90, 122);
}

void mcCtrlGuitarCleanV2::PaintItems(QPainter& Painter, PaintLayer Layer) {
    const Box& k = Kind();
    const bool still = Layer == PaintLayer::Still;
    PaintRaisedButton(Painter, Layer, Box::kChordButton, kChordLook, k.ChordCaption(), k.CaptionCentred());
    PaintSelector(Painter, Layer, Box::kPatternSelector, kPatternLook, {});
    // The pattern field's ground is the marker's colour (white while hovered).
    const std::uint32_t ground = still ? Box::kFieldColour : k.PatternFieldGround();
    // The kept still look already has the field in kFieldColour, so the live layer fills it only
    // for another ground, or when PaintSelector has just drawn the active selector over it. The
    // fill comes after the selector and before the value, which it would otherwise hide.
    if (still || Layer == PaintLayer::Whole || ground != Box::kFieldColour || ItemActive(Box::kPatternSelector))
        Painter.fillRect(kPatternLook.Field, FromRgb(ground));
    PaintLabel(Painter, Layer, QPoint(8, 48), QStringLiteral("Speed:"), Qt::black);
    PaintRaisedButton(Painter, Layer, Box::kFaster, kFasterLook, "+", true, true);
    PaintRaisedButton(Painter, Layer, Box::kSlower, kSlowerLook, "-", true, true);
    if (still || Layer == PaintLayer::Whole) {
        Painter.setPen(QColor(99, 105, 114));
        Painter.setBrush(QColor(124, 146, 175));
        Painter.drawRoundedRect(kRepeatBox.adjusted(0, 0, -1, -1), 2, 2);
        Painter.setBrush(Qt::NoBrush);
    }
    PaintRaisedButton(Painter, Layer, Box::kPlayButton, kPlayLook, {});
    // What follows depends on the settings or the hover, so it must stay out of the look that
    // boxes share.
    if (still) return;

    PaintValue(Painter, kPatternLook.Field, k.PatternField());
    partpaint::DrawText(Painter, kSpeedValue, Qt::AlignCenter, k.SpeedCaption(), partpaint::BoxFont::Serif, Qt::black);
    if (k.RepeatShown())
        partpaint::DrawKept(Painter, kRepeatMark.topLeft(), kRepeatMarkPicture, kRepeatMark.size(), [](QPainter& p) {
            p.setPen(QColor(0, 64, 64));
            p.setBrush(QColor(128, 128, 255));
            p.drawRoundedRect(QRect(QPoint(0, 0), kRepeatMark.size()).adjusted(0, 0, -1, -1), 2, 2);
        });
    // The caption is live although its text is fixed, because hovering turns it blue.
    const QColor repeatColour = k.HoverItem() == Box::kRepeat ? QColor(0, 0, 255) : QColor(Qt::black);
    partpaint::DrawText(Painter, QRect(kRepeatCaption, QSize(RepeatCaptionWidth(), 14)),
                        Qt::AlignLeft | Qt::AlignVCenter, "Repeat", partpaint::BoxFont::Caption, repeatColour);
}

QString mcCtrlGuitarCleanV2::ToolTipAt(const QPoint& At) const {
    const std::int32_t item = Kind().HitTest(At.x(), At.y());
    if (item == Box::kChordButton) return QString::fromStdString(Kind().ChordCaption());
    if (item != Box::kPatternSelector) return {};
    // The pattern shown cut, whole, above the field's own tooltip.
    QString tip = CutValueTip(At, {{kPatternLook.Field, Kind().PatternField()}});
    const std::string& own = Kind().PatternTooltip();
    // The line break is added only between two texts; with one of them empty the other stands
    // alone, and with both empty there is no tooltip.
    if (!tip.isEmpty() && !own.empty()) tip += QLatin1Char('\n');
    return tip + QString::fromStdString(own);
}

void mcCtrlGuitarCleanV2::RunItemAction(std::int32_t Code) {
    switch (Code) {
        case Box::kChordButton:
            // Loaded before the menu opens, so that it offers the chords of the present key.
            Kind().LoadChordsInKey();
            PopupChordMenu([this](std::int32_t Note, std::int32_t ChordType) { Kind().ChooseChord(Note, ChordType); });
            break;
        case Box::kPatternSelector: OpenPatternMenu(); break;
        case Box::kPlayButton: Play(); break;
        case Box::kFaster: Kind().Faster(); break;
        case Box::kSlower: Kind().Slower(); break;
        case Box::kRepeat: Kind().ToggleRepeat(); break;
        default: break;
    }
    update();
}

void mcCtrlGuitarCleanV2::OpenPatternMenu() {
    // The menu is shared and pops up as it was last filled, so it is rebuilt for this box's
    // pattern and chord type right before it is shown.
    PartBoxMenus().PatternMenu.BuildPickingPatternMenu(Kind().PatternField(), Kind().ChordType());
    PopupPatternMenu([this](std::int32_t Index, std::int32_t Group, const std::string& Caption, std::int32_t Tag) {
        // A dismissed menu arrives here too, with Index -1, and is left to the logic.
        // ChoosePattern takes the caption before the group, unlike the menu's answer.
        Kind().ChoosePattern(Index, Caption, Group, Tag);
        update();
    });
}

}  // namespace mvr
