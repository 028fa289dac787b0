/*
 * Paints the texts and small marks of the part boxes from stored pictures, so that a repeated
 * caption skips font fitting and text layout. A draw call builds a key from what is shown and the
 * painter's pixel ratio, looks it up in a static map, paints and stores a picture on a miss, then
 * copies that picture to the painter. DrawText and DrawFittedText share one map, while DrawKept
 * and DrawKeptLook hold their own. The text and look maps are emptied when full, so no reference
 * to an entry may be held beyond the call that looked it up.
 */
#include "ui/musiccreator/parts/PartBoxPaint.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QString>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>

#include "base/DesignStore.h"
#include "ui/controls/ControlSupport.h"

namespace mvr::partpaint {

namespace {

// Beyond this many kept pictures the store starts afresh (a song shows a few
// dozen different captions; this only bounds a pathological one).
constexpr std::size_t kMostKept = 4096;

// A font made once with its metrics.
struct Face {
    QFont Font;
    QFontMetrics Metrics;
};

QFont MakeCaptionFont() {
    FontDescription d;
    d.name = "MS Sans Serif";
    d.size = 8.25;
    return controls::ToQFont(d);
}

QFont Underlined(QFont f) {
    f.setUnderline(true);
    return f;
}

// The faces in BoxFont order. Made on first use and never destroyed: fonts
// must not outlive the application's font caches by being torn down after
// them at exit.
const Face& FaceOf(BoxFont Which) {
    // The first call builds all three faces, and as fonts need the running application, it must
    // not come from a static initialiser. The array follows the enumerators of BoxFont, whose
    // value is the index below; a new enumerator needs a face at the same place.
    static const std::array<Face, 3>* faces = [] {
        const QFont caption = MakeCaptionFont();
        const QFont label = Underlined(caption);
        const QFont serif = controls::CaptionSerifFont();
        return new std::array<Face, 3>{Face{caption, QFontMetrics(caption)}, Face{label, QFontMetrics(label)},
                                       Face{serif, QFontMetrics(serif)}};
    }();
    return (*faces)[static_cast<std::size_t>(Which)];
}

// The pixel ratio in hundredths, as the keys hold it.
int RatioKey(qreal Ratio) { return static_cast<int>(std::lround(Ratio * 100)); }

qreal DeviceRatio(const QPainter& Painter) {
    // A painter that is not active has no device and counts as ratio 1.
    const QPaintDevice* d = Painter.device();
    return d != nullptr ? d->devicePixelRatio() : 1.0;
}

// A kept picture and where it goes relative to the point it is drawn for.
struct Kept {
    QImage Image;  // null: nothing shows
    QPoint Offset;
};

// Cuts the picture to the pixels that show, when whole box pixels allow it.
Kept Trimmed(const QImage& Image, qreal Ratio) {
    const int step = static_cast<int>(std::lround(Ratio));
    // The offset is held in whole box pixels, so only a whole ratio can be trimmed. At 1.5 the
    // step rounds to 2, differs by 0.5, and the picture is kept at full size with no offset.
    if (step < 1 || std::abs(Ratio - step) > 1e-6) return {Image, {}};
    // The bounds start inside out, so the first pixel that shows sets all four, and right stays -1
    // when none does.
    int left = Image.width(), right = -1, top = Image.height(), bottom = -1;
    for (int y = 0; y < Image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
        for (int x = 0; x < Image.width(); ++x)
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    // An empty Kept is still stored by the callers: a text of blanks is painted and scanned once,
    // and DrawKeptPicture then skips its null image.
    if (right < 0) return {};
    // Whole box pixels: round outwards to the pixel ratio.
    left = left / step * step;
    top = top / step * step;
    // At ratio 2, showing columns 5 to 8 become 4 to 9: left is 5 / 2 * 2 = 4 and right is (8 / 2
    // + 1) * 2 - 1 = 9. The offset below is then 4 / 2 = 2 box pixels.
    right = (right / step + 1) * step - 1;
    bottom = (bottom / step + 1) * step - 1;
    QImage cut = Image.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
    cut.setDevicePixelRatio(Ratio);
    return {cut, QPoint(left / step, top / step)};
}

void DrawKeptPicture(QPainter& Painter, const QPoint& At, const Kept& k) {
    if (!k.Image.isNull()) Painter.drawImage(At + k.Offset, k.Image);
}

struct TextKey {
    std::string Text;
    QRgb Colour;
    int Width, Height, Align, Ratio;
    BoxFont Font;
};
// The same fields as TextKey without owning the text, so a lookup that hits allocates no string. A
// field added to one must be added to the other, to Of and to TextEqual.
struct TextKeyView {
    std::string_view Text;
    QRgb Colour;
    int Width, Height, Align, Ratio;
    BoxFont Font;
};

struct TextHash {
    using is_transparent = void;
    // Both key forms hash through this one function, since a stored key and its view must give the
    // same value or the lookup would miss.
    static std::size_t Of(std::string_view t, QRgb c, int w, int h, int a, int r, BoxFont f) {
        return MixHash(std::hash<std::string_view>()(t), {std::size_t(c), std::size_t(w), std::size_t(h),
                                                           std::size_t(a), std::size_t(r), std::size_t(f)});
    }
    std::size_t operator()(const TextKey& k) const {
        return Of(k.Text, k.Colour, k.Width, k.Height, k.Align, k.Ratio, k.Font);
    }
    std::size_t operator()(const TextKeyView& k) const {
        return Of(k.Text, k.Colour, k.Width, k.Height, k.Align, k.Ratio, k.Font);
    }
};

struct TextEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        // The numbers are compared first and the text last, as it is the costliest part.
        return a.Colour == b.Colour && a.Width == b.Width && a.Height == b.Height && a.Align == b.Align &&
               a.Ratio == b.Ratio && a.Font == b.Font && std::string_view(a.Text) == std::string_view(b.Text);
    }
};

std::unordered_map<TextKey, Kept, TextHash, TextEqual>& KeptTexts() {
    static std::unordered_map<TextKey, Kept, TextHash, TextEqual> kept;
    return kept;
}

// Not an alignment of Qt's: the text is fitted into the room (DrawFittedText).
constexpr int kFitted = 1 << 30;

// The smallest size a fitted text is drawn at: its capitals stand about six
// pixels high.
constexpr qreal kSmallestFittedPoints = 6.0;

Kept PaintText(const QSize& Size, int Align, std::string_view Text, BoxFont Which, const QColor& Colour,
               qreal Ratio) {
    QImage image((QSizeF(Size) * Ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.setDevicePixelRatio(Ratio);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before Trimmed reads the pixels.
        QPainter p(&image);
        QString text = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
        QFont font = Font(Which);
        // The fitted font and text replace the plain ones here, and the flag is cleared because
        // QPainter must get nothing but Qt's own alignment bits.
        if (Align & kFitted) {
            FittedText fitted = FitText(Text, Which, Size.width());
            font = fitted.Font;
            text = std::move(fitted.Text);
            Align &= ~kFitted;
        }
        p.setFont(font);
        p.setPen(Colour);
        p.drawText(QRect(QPoint(0, 0), Size), Align, text);
    }
    return Trimmed(image, Ratio);
}

struct PictureKey {
    std::uint32_t Id;
    int Ratio;
    bool operator==(const PictureKey&) const = default;
};
struct PictureHash {
    std::size_t operator()(const PictureKey& k) const {
        // Id fills the upper 32 bits and the ratio the lower, so Id 3 at ratio key 150 hashes (3
        // << 32) + 150 and no two keys share the number that is hashed.
        return std::hash<std::uint64_t>()((std::uint64_t(k.Id) << 32) ^ std::uint32_t(k.Ratio));
    }
};

struct LookKey {
    std::string Key;
    int Ratio;
};
struct LookKeyView {
    std::string_view Key;
    int Ratio;
};
struct LookHash {
    using is_transparent = void;
    template <class K>
    std::size_t operator()(const K& k) const {
        return MixHash(std::hash<std::string_view>()(k.Key), {std::size_t(k.Ratio)});
    }
};
struct LookEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return a.Ratio == b.Ratio && std::string_view(a.Key) == std::string_view(b.Key);
    }
};

}  // namespace

const QFont& Font(BoxFont Which) { return FaceOf(Which).Font; }

const QFontMetrics& Metrics(BoxFont Which) { return FaceOf(Which).Metrics; }

void DrawText(QPainter& Painter, const QRect& Rect, int Align, std::string_view Text, BoxFont Which,
              const QColor& Colour) {
    if (Text.empty() || Rect.isEmpty()) return;
    const qreal ratio = DeviceRatio(Painter);
    auto& kept = KeptTexts();
    // The key holds the size of Rect but not its position, so one picture serves boxes wherever
    // they draw the caption.
    const TextKeyView view{Text, Colour.rgba(), Rect.width(), Rect.height(), Align, RatioKey(ratio), Which};
    auto it = kept.find(view);
    if (it == kept.end()) {
        if (kept.size() >= kMostKept) kept.clear();
        it = kept.emplace(TextKey{std::string(Text), view.Colour, view.Width, view.Height, Align, view.Ratio, Which},
                          PaintText(Rect.size(), Align, Text, Which, Colour, ratio))
                 .first;
    }
    DrawKeptPicture(Painter, Rect.topLeft(), it->second);
}

void DrawFittedText(QPainter& Painter, const QRect& Rect, std::string_view Text, BoxFont Which, const QColor& Colour,
                    int Align) {
    // The flag travels in Align and so becomes part of the key: a caption drawn both plain and
    // fitted keeps two separate pictures.
    DrawText(Painter, Rect, Align | kFitted, Text, Which, Colour);
}

FittedText FitText(std::string_view Text, BoxFont Which, int Width) {
    // A pixel is left clear on each side, so a width of 30 gives the text 28.
    const int Room = Width - 2;
    FittedText shown;
    shown.Text = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())).trimmed();
    const auto fits = [&](const QFont& f) { return QFontMetrics(f).horizontalAdvance(shown.Text) <= Room; };
    shown.Font = controls::FittedFont(Font(Which), fits, kSmallestFittedPoints);
    // The smallest permitted size may still be too wide, so the result is measured again before it
    // is accepted.
    if (fits(shown.Font)) return shown;
    // Goes back to the full-size font before cutting: a text is either shrunk or cut, not both.
    shown.Font = Font(Which);
    shown.Text = Metrics(Which).elidedText(shown.Text, Qt::ElideRight, Room);
    shown.Cut = true;
    return shown;
}

// Size is not part of the key, so an Id must come with the same Size and Paint on each call;
// otherwise the picture of the first call is shown. The map has no limit, which suits a small
// fixed set of Ids.
void DrawKept(QPainter& Painter, const QPoint& At, std::uint32_t Id, const QSize& Size, void (*Paint)(QPainter&)) {
    static std::unordered_map<PictureKey, Kept, PictureHash> kept;
    const qreal ratio = DeviceRatio(Painter);
    const PictureKey key{Id, RatioKey(ratio)};
    auto it = kept.find(key);
    if (it == kept.end()) {
        QImage image((QSizeF(Size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            Paint(p);
        }
        it = kept.emplace(key, Kept{image, {}}).first;
    }
    DrawKeptPicture(Painter, At, it->second);
}

void DrawKeptLook(QPainter& Painter, const QPoint& At, std::string_view Key, const QSize& Size,
                  const std::function<void(QPainter&)>& Paint) {
    if (Size.isEmpty()) return;
    const qreal ratio = DeviceRatio(Painter);
    // With a ratio of 1.25 a side of 17 box pixels would need 21.25 image pixels, which no image
    // can have, so the strokes go straight to the painter, moved to At and with its state restored
    // afterwards.
    if (std::abs(ratio - std::round(ratio)) > 1e-6) {
        Painter.save();
        Painter.translate(At);
        Paint(Painter);
        Painter.restore();
        return;
    }
    static std::unordered_map<LookKey, QImage, LookHash, LookEqual> kept;
    const LookKeyView view{Key, RatioKey(ratio)};
    auto it = kept.find(view);
    if (it == kept.end()) {
        if (kept.size() >= kMostKept) kept.clear();
        QImage image((QSizeF(Size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            Paint(p);
        }
        it = kept.emplace(LookKey{std::string(Key), view.Ratio}, std::move(image)).first;
    }
    Painter.drawImage(At, it->second);
}

}  // namespace mvr::partpaint
