/*
 * Translates the controls' own colours, fonts, pictures, mouse buttons and keys into Qt's types,
 * partly also back, and does painting that several controls can share. Colours enter through
 * ToQColor, which looks system colours up in the application palette and leaves the rest to
 * PlainQColor. The design fonts are sized in pixels, so they do not grow with the screen's
 * resolution. Most functions only compute from their arguments; ControlPicture::Stored caches its
 * encoded bytes, and SetOwnBack attaches one shared event filter to the controls.
 */
#include "ui/controls/ControlSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>

#include "platform/numeric/Rounding.h"
#include "platform/ui/VirtualKeys.h"

namespace mvr::controls {
namespace {

// The system colours the controls name, by number, as palette roles.
QColor SystemColour(std::int32_t index) {
    // Read anew on each call, so a changed application palette shows up at the next look-up.
    const QPalette pal = QApplication::palette();
    switch (index) {
        case 0: return pal.color(QPalette::Mid);                           // scroll bar
        case 1: return pal.color(QPalette::Dark);                          // desktop
        case 2: case 27: return pal.color(QPalette::Highlight);            // active caption
        case 3: case 28: return pal.color(QPalette::Inactive, QPalette::Highlight);
        case 4: case 30: return pal.color(QPalette::Window);               // menu
        case 5: return pal.color(QPalette::Base);                          // window background
        case 6: return pal.color(QPalette::Shadow);                        // window frame
        case 7: return pal.color(QPalette::WindowText);                    // menu text
        case 8: return pal.color(QPalette::Text);                          // window text
        case 9: return pal.color(QPalette::HighlightedText);               // caption text
        case 10: case 11: return pal.color(QPalette::Window);              // borders
        case 12: return pal.color(QPalette::Dark);                         // MDI background
        case 13: case 29: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);                       // button face
        case 16: return pal.color(QPalette::Dark);                         // button shadow
        case 17: return pal.color(QPalette::Disabled, QPalette::Text);     // grey text
        case 18: return pal.color(QPalette::ButtonText);                   // button text
        case 19: return pal.color(QPalette::Inactive, QPalette::HighlightedText);
        case 20: return pal.color(QPalette::Light);                        // button highlight
        case 21: return pal.color(QPalette::Shadow);                       // dark shadow
        case 22: return pal.color(QPalette::Midlight);                     // 3-D light
        case 23: return pal.color(QPalette::ToolTipText);
        case 24: return pal.color(QPalette::ToolTipBase);
        case 26: return pal.color(QPalette::Link);                         // hot-tracked item
        // Numbers without a case, such as 25, become black.
        default: return QColor(0, 0, 0);
    }
}

}  // namespace

QColor ToQColor(std::uint32_t colour) {
    // Tested first because a system colour names a palette entry; its bits are not red, green and
    // blue.
    if (IsSystemColor(colour)) return SystemColour(SystemColorIndex(colour));
    return PlainQColor(colour);
}

// Red is in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255. The top byte is
// ignored.
QColor PlainQColor(std::uint32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

QFont CaptionSerifFont() {
    QFont f(QStringLiteral("Times New Roman"));
    // The hint lets Qt choose another serif face where Times New Roman is not installed.
    f.setStyleHint(QFont::Serif, QFont::PreferMatch);
    // 9.75 points at 96 dots per inch are 13 pixels.
    f.setPixelSize(Nearest(9.75 * 96.0 / 72.0));
    f.setBold(true);
    return f;
}

namespace {

// Tries the families in order and fixes the size in pixels at 96 dots per inch: 8.25 points become
// 11 pixels, 9.75 become 13.
QFont DesignFace(const QStringList& families, QFont::StyleHint hint, double points, bool bold) {
    QFont f(families.front());
    f.setFamilies(families);
    f.setStyleHint(hint, QFont::PreferMatch);
    f.setPixelSize(Nearest(points * 96.0 / 72.0));
    f.setBold(bold);
    return f;
}

// Liberation Sans and Arimo have the letter widths of Arial, as Liberation Serif and Tinos have
// those of Times New Roman, so texts keep their length when a substitute is used.
const QStringList& SansFaces() {
    static const QStringList faces{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                   QStringLiteral("sans-serif")};
    return faces;
}

const QStringList& SerifFaces() {
    static const QStringList faces{QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                                   QStringLiteral("Tinos"), QStringLiteral("serif")};
    return faces;
}

}  // namespace

QFont LabelSansFont() { return DesignFace(SansFaces(), QFont::SansSerif, 8.25, false); }

QFont BoldLabelSansFont() { return DesignFace(SansFaces(), QFont::SansSerif, 8.25, true); }

QFont MarkSerifFont() { return DesignFace(SerifFaces(), QFont::Serif, 9.75, false); }

QFont DefaultControlFont() { return QApplication::font(); }

QFont HostFont(const QWidget* control) {
    // The parent's font is taken, not the control's own; a control without a parent gets the
    // application font.
    return control->parentWidget() ? control->parentWidget()->font() : DefaultControlFont();
}

// Shrinks the font step by step until Fits accepts it or the next step would fall below Smallest
// points. The caller must allow for a result that still does not fit. With Smallest = 8, a font of
// 13 pixels can go down to 11 (8.25 points), as 10 would be 7.5.
QFont FittedFont(QFont Font, const std::function<bool(const QFont&)>& Fits, qreal Smallest) {
    // Qt reports a point size of -1 for a font that was sized in pixels.
    const bool inPixels = Font.pointSizeF() <= 0;
    while (!Fits(Font)) {
        if (inPixels) {
            // A pixel is three quarters of a point at 96 dots per inch.
            if (Font.pixelSize() <= 1 || (Font.pixelSize() - 1) * 0.75 < Smallest) break;
            Font.setPixelSize(Font.pixelSize() - 1);
        } else {
            if (Font.pointSizeF() - 0.25 < Smallest) break;
            Font.setPointSizeF(Font.pointSizeF() - 0.25);
        }
    }
    return Font;
}

QFont ToQFont(const FontDescription& d) {
    QFont f(QString::fromStdString(d.name));
    // A missing or negative size falls back to 8.25 points.
    f.setPointSizeF(d.size > 0 ? d.size : 8.25);
    f.setWeight(d.bold ? QFont::Bold : QFont::Normal);
    // The bold flag wins over the weight. Other weights count only from 1 to 1000, the range that
    // Qt accepts; outside it the font stays normal.
    if (!d.bold && d.weight > 0 && d.weight <= 1000) f.setWeight(static_cast<QFont::Weight>(d.weight));
    f.setItalic(d.italic);
    f.setUnderline(d.underline);
    f.setStrikeOut(d.strikethrough);
    return f;
}

FontDescription ToFontDescription(const QFont& f) {
    FontDescription d;
    d.name = f.family().toStdString();
    // A font sized in pixels is converted at 96 dots per inch: 13 pixels give 9.75 points.
    d.size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
    d.weight = f.weight();
    // Derived from the weight just read: 400 is not bold, 500 is.
    d.bold = d.weight > 400;
    d.italic = f.italic();
    d.underline = f.underline();
    d.strikethrough = f.strikeOut();
    return d;
}

ControlPicture PictureFromDesign(const DesignPicture& stored) {
    ControlPicture p;
    p.stored_ = stored;
    // Marks the bytes as present, so Stored() returns the design's own bytes and does not encode
    // the image again as PNG.
    p.encoded_ = true;
    p.image.loadFromData(stored.bytes.data(), static_cast<int>(stored.bytes.size()));
    // Bytes that Qt cannot read are dropped, so that a picture with no image also has nothing
    // stored.
    if (p.image.isNull()) p.stored_.bytes.clear();
    return p;
}

void DrawControlPicture(QPainter& painter, const QPoint& at, const QImage& picture, bool enabled) {
    if (enabled) {
        painter.drawImage(at, picture);
        return;
    }
    constexpr double kDisabledOpacity = 0.45;
    // Works on a copy in a format with 32 bits per pixel, which lets each line be read as QRgb and
    // leaves the caller's picture unchanged.
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            // Alpha is kept, so transparent parts stay transparent. Pure red turns into grey 87.
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    const double opacity = painter.opacity();
    // Multiplied with the painter's present opacity, so a painter at 0.5 draws this at 0.225; the
    // old value is put back afterwards.
    painter.setOpacity(opacity * kDisabledOpacity);
    painter.drawImage(at, grey);
    painter.setOpacity(opacity);
}

ControlPicture PictureFromImage(const QImage& image) {
    ControlPicture p;
    // No encoding happens here; Stored() makes the PNG when it is first asked for.
    p.image = image;
    return p;
}

// Encodes on the first call and returns the same bytes from then on, so image should have its
// final content before that call. A null image adds no bytes.
const DesignPicture& ControlPicture::Stored() const {
    if (!encoded_) {
        encoded_ = true;
        if (!image.isNull()) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            stored_.bytes.assign(bytes.begin(), bytes.end());
        }
    }
    return stored_;
}

void DrawShape(QPainter& painter, std::int32_t kind, const Rect& element, const QColor& border, const QColor& fill) {
    const Rect r = ShapeBounds(kind, element);
    // A shape without width or height draws nothing, not even its border.
    if (r.width <= 0 || r.height <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(border);
    pen.setWidth(0);  // cosmetic, one pixel
    painter.setPen(pen);
    // An invalid fill colour stands for no fill: only the outline is drawn.
    painter.setBrush(fill.isValid() ? QBrush(fill) : Qt::NoBrush);
    // A pen of one pixel draws along the pixels x .. x + w - 1 when the path is one less.
    const QRect q(r.x, r.y, r.width - 1, r.height - 1);
    switch (kind) {
        case kShapeOval:
        case kShapeCircle:
            // Only filled ovals are smoothed; a bare outline keeps its hard one-pixel line.
            if (fill.isValid()) painter.setRenderHint(QPainter::Antialiasing, true);
            painter.drawEllipse(q);
            break;
        case kShapeRoundedRectangle:
        case kShapeRoundedSquare: {
            // A quarter of the shorter side, but at least 1: 40 by 20 gives 5, and 3 by 3 gives 1
            // instead of 0.
            const int radius = std::max(1, std::min(r.width, r.height) / 4);
            painter.drawRoundedRect(q, radius, radius);
            break;
        }
        default:
            painter.drawRect(q);
    }
    painter.restore();
}

std::int16_t ButtonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return kLeftButton;
        case Qt::RightButton: return kRightButton;
        case Qt::MiddleButton: return kMiddleButton;
        default: return 0;
    }
}

// Buttons held together are combined as bits, so left and right give kLeftButton | kRightButton;
// buttons other than these three add nothing.
std::int16_t ButtonsCode(Qt::MouseButtons buttons) {
    std::int16_t code = 0;
    if (buttons & Qt::LeftButton) code |= kLeftButton;
    if (buttons & Qt::RightButton) code |= kRightButton;
    if (buttons & Qt::MiddleButton) code |= kMiddleButton;
    return code;
}

std::int16_t ShiftCode(Qt::KeyboardModifiers modifiers) {
    return static_cast<std::int16_t>(ui::ShiftMaskFromQtModifiers(static_cast<int>(modifiers)));
}

std::int16_t KeyCodeOf(int key) { return static_cast<std::int16_t>(ui::VirtualKeyFromQtKey(key, false)); }

namespace {

// Paints the ground of the controls given SetOwnBack, before their own painting.
class OwnBackPainter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            // The painter lives only inside this block: it must have ended before the control
            // opens its own on the same widget.
            QPainter p(w);
            p.fillRect(w->rect(), w->palette().color(QPalette::Window));
        }
        // Lets the paint event go on to the control, which then draws over the filled ground.
        return false;
    }
};

}  // namespace

void SetOwnBack(QWidget* control, const QColor& c) {
    // One filter serves all controls, since it reads the colour from each control's palette as it
    // paints. It is never deleted, so it outlives them all.
    static OwnBackPainter* const painter = new OwnBackPainter;
    QPalette pal = control->palette();
    // Setting a palette sends change events and repaints, so a colour that is already in place is
    // left alone.
    if (pal.color(QPalette::Window) != c) {
        pal.setColor(QPalette::Window, c);
        control->setPalette(pal);
    }
    if (control->autoFillBackground()) control->setAutoFillBackground(false);
    // Installing the same filter again only moves it to the front: it paints once.
    control->installEventFilter(painter);
}

}  // namespace mvr::controls
