#pragma once
// What the part boxes share to paint a box anew for little: their fonts, made
// once with their metrics, and pictures of captions and small marks kept by
// what they show. A caption many boxes show ("C", "4", "1/8", "--") is laid out
// and drawn into a picture once; after that, showing it is one copy of its
// pixels. Main thread only.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

class QPainter;

namespace mvr::partpaint {

// 8.25-point "MS Sans Serif" (Caption), the same underlined (Label), and the
// bold 9.75-point "Times New Roman" of values (Serif).
enum class BoxFont : std::uint8_t { Caption, Label, Serif };

const QFont& Font(BoxFont Which);
const QFontMetrics& Metrics(BoxFont Which);

// Draws Text as QPainter::drawText(Rect, Align, Text) does in the font and
// colour (laid out in Rect, cut at its edges), from a kept picture.
void DrawText(QPainter& Painter, const QRect& Rect, int Align, std::string_view Text, BoxFont Which,
              const QColor& Colour);

// How a text (a title, a field's value) shows in an area Width pixels wide, a
// pixel clear of each side: its blanks trimmed at both ends and kept whole
// between its words, at the font or, where it is wider than the room, at a
// smaller size that holds it, never below a legible one; a text wider still is
// shown at the font, its end cut to "…" (Cut). For the titles, fields and
// captions of the boxes, whose room keeps its size whatever the font that
// stands in for the design's makes of their texts.
struct FittedText {
    QFont Font;
    QString Text;
    bool Cut = false;
};
FittedText FitText(std::string_view Text, BoxFont Which, int Width);

// Draws Text in Rect as FitText shows it in Rect's width, placed by Align
// (centred unless told).
void DrawFittedText(QPainter& Painter, const QRect& Rect, std::string_view Text, BoxFont Which, const QColor& Colour,
                    int Align = Qt::AlignCenter);

// Draws at At the picture Paint draws on a transparent Size (box pixels),
// painted once for each Id and pixel ratio. Id names one drawing for good.
void DrawKept(QPainter& Painter, const QPoint& At, std::uint32_t Id, const QSize& Size, void (*Paint)(QPainter&));

// Draws at At the look Paint draws in a Size (box pixels), from a picture kept
// by Key and the pixel ratio: for an item of a few strokes and a caption that
// many boxes show alike. Paint draws with the area's top-left corner at its
// origin, onto transparent pixels, and never a translucent pixel over another,
// so that the picture shows as the strokes would. At a pixel ratio that is not
// whole it draws straight onto Painter. Key names one look for good.
void DrawKeptLook(QPainter& Painter, const QPoint& At, std::string_view Key, const QSize& Size,
                  const std::function<void(QPainter&)>& Paint);

// Seed with Values mixed in, one after the other: the hash of a kept picture's key.
inline std::size_t MixHash(std::size_t Seed, std::initializer_list<std::size_t> Values) {
    for (const std::size_t v : Values) Seed ^= v + 0x9e3779b97f4a7c15ULL + (Seed << 6) + (Seed >> 2);
    return Seed;
}

}  // namespace mvr::partpaint
