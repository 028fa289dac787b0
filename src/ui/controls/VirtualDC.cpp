/*
 * Keeps a heap-allocated RGB32 image together with the text colours, background mode and font used
 * to write on it. Create must come first: it allocates the image and takes its starting state from
 * the parent, and without an image the drawing calls and state setters do nothing. Drawing calls
 * work on the image directly, and copies out to a device go through BlitTo. A font is held as a
 * description plus a cell height in pixels; the QFont is built from them when DrawingFont is next
 * asked for.
 */
#include "ui/controls/VirtualDC.h"

#include <QApplication>
#include <algorithm>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "ui/controls/ControlSupport.h"

namespace mvr::controls {
namespace {

// Face names hold at most 31 single-byte characters and their terminator.
std::string FitFaceName(const std::string& name) {
    // Cutting the single-byte form counts characters and cannot split a UTF-8 sequence; a
    // 40-character name loses its last 9.
    std::string ansi = text::Utf8ToCp1252(name);
    if (ansi.size() > 31) ansi.resize(31);
    return text::Cp1252ToUtf8(ansi);
}

// System colours are looked up when they are set, so the stored value is a plain RGB that the
// drawing code uses without another lookup.
std::int32_t ResolvedColour(std::uint32_t colour) {
    const QColor c = ToQColor(colour);
    return ComposeRGB(c.red(), c.green(), c.blue());
}

// The largest pixel size whose line height fits the cell (the cell includes the leading).
QFont FontForCell(const FontDescription& d, std::int32_t cell) {
    QFont f(QString::fromStdString(d.name));
    // A weight of 0 or less counts as normal, 400; the clamp keeps the rest in the 1 to 1000 that
    // QFont accepts.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(d.weight <= 0 ? 400 : d.weight, 1, 1000)));
    f.setItalic(d.italic);
    f.setUnderline(d.underline);
    f.setStrikeOut(d.strikethrough);
    // QFont needs a pixel size above zero, so a cell of 0 still gives a 1-pixel font.
    int px = std::max(cell, 1);
    f.setPixelSize(px);
    while (px > 1 && QFontMetrics(f).height() > cell) f.setPixelSize(--px);
    return f;
}

}  // namespace

std::int32_t FontCellHeight(double points, std::int32_t dpi) {
    // For example, 8.25 points at 96 dpi round to 8, and 8 * 96 / 72 = 10.67 gives a cell of 11.
    return MulDiv(ClampToLong(RoundHalfEven(points)), dpi, 72);
}

double FontPointsOfCell(std::int32_t cellHeight, std::int32_t dpi) {
    return dpi > 0 ? cellHeight * 72.0 / dpi : 0.0;
}

QImage* VirtualDC::Create(QPaintDevice* hParentDC, std::int32_t PixelWidth, std::int32_t PixelHeight) {
    if (surface_) Destroy();
    // Stored before the size is checked, so Width and Height report the requested size even when
    // no surface results. The parent is not owned; Paint uses it when it gets no target.
    parent_ = hParentDC;
    width_ = PixelWidth;
    height_ = PixelHeight;
    if (PixelWidth <= 0 || PixelHeight <= 0) return nullptr;
    auto* image = new QImage(PixelWidth, PixelHeight, QImage::Format_RGB32);
    if (image->isNull()) {  // the memory for the bitmap was refused
        delete image;
        return nullptr;
    }
    // A new QImage has uninitialised pixels.
    image->fill(Qt::white);
    surface_ = image;

    // The parent's colours, background mode, resolution and font.
    QFont parentFont = QApplication::font();
    // Black on opaque white at 96 dpi stays in force when the parent is null or is not a widget.
    textColour_ = 0;
    backColour_ = 0xFFFFFF;
    backMode_ = 2;
    dpi_ = 96;
    if (auto* w = dynamic_cast<QWidget*>(hParentDC)) {
        const QColor fg = w->palette().color(QPalette::WindowText);
        const QColor bg = w->palette().color(QPalette::Window);
        textColour_ = ComposeRGB(fg.red(), fg.green(), fg.blue());
        backColour_ = ComposeRGB(bg.red(), bg.green(), bg.blue());
        parentFont = w->font();
        if (w->logicalDpiY() > 0) dpi_ = w->logicalDpiY();
    }
    FontDescription d = ToFontDescription(parentFont);
    // SetFont turns the size back into a cell height, so the parent's line height is passed as
    // points. At 96 dpi a height of 17 becomes 12.75 points, which round to 13 and give 17 again;
    // since whole points are used, other heights can shift by a pixel.
    d.size = FontPointsOfCell(QFontMetrics(parentFont).height(), dpi_);
    fontDescription_ = {};
    cellHeight_ = 0;
    // Comes last because SetFont needs both the surface and dpi_.
    SetFont(d);
    return surface_;
}

void VirtualDC::Destroy() {
    // A second call does nothing. The size, dpi and last-copy record outlive the image.
    if (!surface_) return;
    delete surface_;
    surface_ = nullptr;
    cellHeight_ = 0;
}

// ---- drawing ------------------------------------------------------------------------------------

void VirtualDC::Cls() {
    if (!surface_) return;
    QPainter p(surface_);
    p.fillRect(0, 0, width_, height_, PlainQColor(static_cast<std::uint32_t>(backColour_)));
}

void VirtualDC::FillArea(std::int32_t LeftX, std::int32_t TopY, std::int32_t rightX, std::int32_t bottomY,
                         std::uint32_t RGBColor) {
    // The right and bottom edges are excluded: 10 to 13 fills columns 10, 11 and 12. Swapped
    // corners draw nothing here, whereas DrawRect sorts them.
    if (!surface_ || rightX <= LeftX || bottomY <= TopY) return;
    QPainter p(surface_);
    p.fillRect(QRect(LeftX, TopY, rightX - LeftX, bottomY - TopY), ToQColor(RGBColor));
}

void VirtualDC::DRAWLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::uint32_t rgbCol) {
    if (!surface_) return;
    const QRgb c = PlainQColor(rgbCol).rgb();
    // Each pixel is checked because setPixel does not accept coordinates outside the image; a line
    // that is partly outside keeps its visible part.
    for (const Pixel& px : LinePixels(X1, Y1, X2, Y2)) {
        if (px.x >= 0 && px.y >= 0 && px.x < width_ && px.y < height_) surface_->setPixel(px.x, px.y, c);
    }
}

void VirtualDC::DrawRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::uint32_t rgbCol) {
    if (!surface_) return;
    // Outline and inside have one colour: the rectangle's pixels, right and bottom edges excluded.
    const QRect r = QRect(QPoint(std::min(X1, X2), std::min(Y1, Y2)), QPoint(std::max(X1, X2) - 1, std::max(Y1, Y2) - 1));
    // QRect's two-point form includes both corners, hence the -1 above. X1 = 10 and X2 = 4 cover
    // columns 4 to 9, and equal coordinates leave the rectangle empty.
    if (r.isEmpty()) return;
    QPainter p(surface_);
    p.fillRect(r, PlainQColor(rgbCol));
}

void VirtualDC::DrawPoint(std::int32_t X, std::int32_t Y, std::uint32_t rgbCol) {
    if (!surface_ || X < 0 || Y < 0 || X >= width_ || Y >= height_) return;
    surface_->setPixel(X, Y, PlainQColor(rgbCol).rgb());
}

void VirtualDC::PrintText(const std::string& textIn, std::int32_t LeftX, std::int32_t TopY, std::int32_t rightX,
                          std::int32_t bottomY, std::uint32_t dtFlags) {
    // A request that only measures draws nothing.
    if (!surface_ || (dtFlags & dt::kCalcRect)) return;
    // Drawn through the single-byte code page: what it cannot hold shows as '?'.
    QString s = QString::fromStdString(text::Cp1252ToUtf8(text::Utf8ToCp1252(textIn)));
    const QRect r(QPoint(LeftX, TopY), QPoint(rightX - 1, bottomY - 1));
    int flags = (dtFlags & dt::kCenter) ? Qt::AlignHCenter : (dtFlags & dt::kRight) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical alignment counts only for single-line text; other text starts at the top and may
    // wrap.
    if (dtFlags & dt::kSingleLine) {
        flags |= Qt::TextSingleLine;
        flags |= (dtFlags & dt::kVCenter) ? Qt::AlignVCenter : (dtFlags & dt::kBottom) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (dtFlags & dt::kWordBreak) flags |= Qt::TextWordWrap;
    }
    if (dtFlags & dt::kExpandTabs) flags |= Qt::TextExpandTabs;
    // Unless kNoPrefix is set, an ampersand is not drawn but underlines the letter after it.
    if (!(dtFlags & dt::kNoPrefix)) flags |= Qt::TextShowMnemonic;
    QPainter p(surface_);
    // The order matters from here on: boundingRect measures with the painter's font and the
    // already shortened text, the clip also limits the background, and the background must be down
    // before the letters.
    p.setFont(DrawingFont());
    if (dtFlags & dt::kEndEllipsis) s = QFontMetrics(DrawingFont()).elidedText(s, Qt::ElideRight, r.width());
    if (!(dtFlags & dt::kNoClip)) p.setClipRect(r);
    if (backMode_ == 2) p.fillRect(p.boundingRect(r, flags, s), PlainQColor(static_cast<std::uint32_t>(backColour_)));
    p.setPen(PlainQColor(static_cast<std::uint32_t>(textColour_)));
    p.drawText(r, flags, s);
}

// ---- copies -------------------------------------------------------------------------------------

void VirtualDC::BlitTo(QPaintDevice* dest, std::int32_t destX, std::int32_t destY, std::int32_t srcX,
                       std::int32_t srcY, std::int32_t w, std::int32_t h) const {
    // drawImage takes a width or height of 0 or less as "up to the image's edge", so such sizes
    // are turned away first.
    if (!surface_ || !dest || w <= 0 || h <= 0) return;
    QPainter p(dest);
    // Painting cannot begin on a widget outside its paint event, for instance; the copy is then
    // skipped.
    if (!p.isActive()) return;
    // Replaces the target's pixels instead of blending with them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(destX, destY, *surface_, srcX, srcY, w, h);
}

void VirtualDC::Paint(QPaintDevice* TargetDC, std::int32_t X, std::int32_t Y, std::int32_t TargetWidth,
                      std::int32_t TargetHeight, std::int32_t OffsetX, std::int32_t OffsetY) {
    if (!surface_) return;
    // Only negative sizes stand for the whole surface; 0 copies nothing. This copy is not recorded
    // for CopyLastArea.
    BlitTo(TargetDC ? TargetDC : parent_, X, Y, OffsetX, OffsetY, TargetWidth < 0 ? width_ : TargetWidth,
           TargetHeight < 0 ? height_ : TargetHeight);
}

void VirtualDC::CopyEntireAreaToHDC(QPaintDevice* DestHDC) {
    // Recorded before the copy is tried, so the record holds even if nothing could be drawn.
    last_ = {true, 0, 0, 0, 0, width_, height_};
    BlitTo(DestHDC, 0, 0, 0, 0, width_, height_);
}

void VirtualDC::CopyAreaToHDC(QPaintDevice* DestHDC, std::int32_t DestX, std::int32_t DestY, std::int32_t SrcX,
                              std::int32_t SrcY, std::int32_t SrcWitdh, std::int32_t SrcHeight) {
    // The record lists the source before the destination, the reverse of the parameters.
    last_ = {true, SrcX, SrcY, DestX, DestY, SrcWitdh, SrcHeight};
    BlitTo(DestHDC, DestX, DestY, SrcX, SrcY, SrcWitdh, SrcHeight);
}

void VirtualDC::CopyAreaFromHDC(const QImage& SourceHDC, std::int32_t SrcX, std::int32_t SrcY, std::int32_t DestX,
                                std::int32_t DestY, std::int32_t SrcWitdh, std::int32_t SrcHeight) {
    if (!surface_ || SourceHDC.isNull() || SrcWitdh <= 0 || SrcHeight <= 0) return;
    QPainter p(surface_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(DestX, DestY, SourceHDC, SrcX, SrcY, SrcWitdh, SrcHeight);
}

void VirtualDC::CopyLastArea(QPaintDevice* DestHDC) {
    if (!last_.valid) return;
    BlitTo(DestHDC, last_.destX, last_.destY, last_.srcX, last_.srcY, last_.width, last_.height);
}

// ---- colours and fonts --------------------------------------------------------------------------

void VirtualDC::SetForeColor(std::uint32_t colour) {
    if (surface_) textColour_ = ResolvedColour(colour);
}

void VirtualDC::SetBackColor(std::uint32_t colour) {
    if (surface_) backColour_ = ResolvedColour(colour);
}

void VirtualDC::SetBackStyle(std::int32_t style) {
    // The mode is the value plus one; values that name no mode leave it as it is.
    if (surface_ && (style == 0 || style == 1)) backMode_ = style + 1;
}

std::optional<FontDescription> VirtualDC::font() const {
    if (!surface_) return std::nullopt;
    FontDescription d = fontDescription_;
    // The size comes from the cell, not from what was set: 10 points at 96 dpi make a cell of 13,
    // which reads back as 9.75.
    d.size = FontPointsOfCell(cellHeight_, dpi_);
    d.bold = d.weight > 400;
    return d;
}

void VirtualDC::SetFont(const FontDescription& NewFont) {
    if (!surface_) return;
    FontDescription d = NewFont;
    d.name = FitFaceName(NewFont.name);
    // Bold and the weight go together, as in the platform's font object.
    if (d.bold && d.weight <= 400) d.weight = 700;
    // The bold flag wins over the weight: 700 without bold drops to 400, while lighter weights
    // such as 300 stay.
    if (!d.bold && d.weight > 400) d.weight = 400;
    const std::int32_t cell = FontCellHeight(NewFont.size, dpi_);
    cellHeight_ = cell < 0 ? 0 : cell;
    fontDescription_ = d;
    // Any change to the description or cell must set this, or text goes on using the old QFont.
    qfontStale_ = true;
}

const QFont& VirtualDC::DrawingFont() const {
    // Finding the size may measure several candidates, so the result is kept until the next
    // SetFont. The returned reference is to the kept font, which a later rebuild overwrites.
    if (qfontStale_) {
        qfont_ = FontForCell(fontDescription_, cellHeight_);
        qfontStale_ = false;
    }
    return qfont_;
}

// Reads the font, lets the caller alter the copy and sets it again. The cell survives the trip
// through points: at 96 dpi, 13 reads as 9.75, rounds to 10 and gives 13.
template <typename Change>
void VirtualDC::ChangeFont(Change change) {
    auto d = font();
    if (!d) return;
    change(*d);
    SetFont(*d);
}

// Without a surface these four readers answer from a default FontDescription.
bool VirtualDC::FontBold() const { return font().value_or(FontDescription{}).bold; }
bool VirtualDC::FontItalic() const { return font().value_or(FontDescription{}).italic; }
bool VirtualDC::FontUnderline() const { return font().value_or(FontDescription{}).underline; }
bool VirtualDC::FontStrikethru() const { return font().value_or(FontDescription{}).strikethrough; }

void VirtualDC::SetFontBold(bool v) {
    ChangeFont([v](FontDescription& d) {
        d.bold = v;
        // Setting the weight too makes it exactly 700 or 400; with the flag alone, a weight of 300
        // or 900 could remain.
        d.weight = v ? 700 : 400;
    });
}
void VirtualDC::SetFontItalic(bool v) { ChangeFont([v](FontDescription& d) { d.italic = v; }); }
void VirtualDC::SetFontUnderline(bool v) { ChangeFont([v](FontDescription& d) { d.underline = v; }); }
void VirtualDC::SetFontStrikethru(bool v) { ChangeFont([v](FontDescription& d) { d.strikethrough = v; }); }

void VirtualDC::SetFontAttributes(bool Bold, bool Italic, bool Strikethru, bool Underline) {
    // All four attributes go through a single SetFont.
    ChangeFont([&](FontDescription& d) {
        d.bold = Bold;
        d.weight = Bold ? 700 : 400;
        d.italic = Italic;
        d.strikethrough = Strikethru;
        d.underline = Underline;
    });
}

}  // namespace mvr::controls
