#pragma once
// An off-screen drawing surface: an image of a fixed pixel size that a window
// draws into (filled rectangles, lines, points, text) and then copies to itself in
// one block, so it never shows a half-drawn picture. It remembers its last copy to
// a window, so a repaint can repeat that copy without drawing again.
//
// "Device contexts" are Qt paint devices here: the parent is the window the
// surface is made for (its colours, font and resolution are taken over), copies go
// to any paint device, and copies from another surface read an image.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <cstdint>
#include <optional>
#include <string>

#include "base/DesignStore.h"

namespace mvr::controls {

// Text format flags of PrintText, in the platform's numbering.
namespace dt {
inline constexpr std::uint32_t kCenter = 0x1;
inline constexpr std::uint32_t kRight = 0x2;
inline constexpr std::uint32_t kVCenter = 0x4;
inline constexpr std::uint32_t kBottom = 0x8;
inline constexpr std::uint32_t kWordBreak = 0x10;
inline constexpr std::uint32_t kSingleLine = 0x20;
inline constexpr std::uint32_t kExpandTabs = 0x40;
inline constexpr std::uint32_t kNoClip = 0x100;
inline constexpr std::uint32_t kCalcRect = 0x400;
inline constexpr std::uint32_t kNoPrefix = 0x800;
inline constexpr std::uint32_t kEndEllipsis = 0x8000;
}  // namespace dt

// The cell height in pixels of a font of `points` at `dpi`: the size rounded to whole
// points (halves to even), times dpi / 72 rounded (halves away from zero).
std::int32_t FontCellHeight(double points, std::int32_t dpi);
// The size in points of a font whose cell is `cellHeight` pixels at `dpi`.
double FontPointsOfCell(std::int32_t cellHeight, std::int32_t dpi);

class VirtualDC {
public:
    struct LastCopy {
        bool valid = false;
        std::int32_t srcX = 0, srcY = 0, destX = 0, destY = 0, width = 0, height = 0;
    };

    VirtualDC() = default;
    ~VirtualDC() { Destroy(); }
    VirtualDC(const VirtualDC&) = delete;
    VirtualDC& operator=(const VirtualDC&) = delete;

    bool IsCreated() const { return surface_ != nullptr; }
    // Makes the surface (freeing one that exists first); the surface, or nullptr when
    // no surface of that size can be made.
    QImage* Create(QPaintDevice* hParentDC, std::int32_t PixelWidth, std::int32_t PixelHeight);
    void Destroy();
    QImage* hdc() const { return surface_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

    // Drawing. Colours are 0x00BBGGRR; FillArea and the colour properties look up system
    // colours (0x800000nn), DRAWLine, DrawRect and DrawPoint take the value as it is.
    void Cls();
    void FillArea(std::int32_t LeftX, std::int32_t TopY, std::int32_t rightX, std::int32_t bottomY,
                  std::uint32_t RGBColor);
    void DRAWLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::uint32_t rgbCol);
    void DrawRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::uint32_t rgbCol);
    void DrawPoint(std::int32_t X, std::int32_t Y, std::uint32_t rgbCol);
    void PrintText(const std::string& text, std::int32_t LeftX, std::int32_t TopY, std::int32_t rightX,
                   std::int32_t bottomY, std::uint32_t dtFlags);

    // Copies. A null TargetDC stands for the parent; a negative width or height for the surface's.
    void Paint(QPaintDevice* TargetDC, std::int32_t X, std::int32_t Y, std::int32_t TargetWidth,
               std::int32_t TargetHeight, std::int32_t OffsetX, std::int32_t OffsetY);
    void CopyEntireAreaToHDC(QPaintDevice* DestHDC);
    void CopyAreaToHDC(QPaintDevice* DestHDC, std::int32_t DestX, std::int32_t DestY, std::int32_t SrcX,
                       std::int32_t SrcY, std::int32_t SrcWitdh, std::int32_t SrcHeight);
    void CopyAreaFromHDC(const QImage& SourceHDC, std::int32_t SrcX, std::int32_t SrcY, std::int32_t DestX,
                         std::int32_t DestY, std::int32_t SrcWitdh, std::int32_t SrcHeight);
    void CopyLastArea(QPaintDevice* DestHDC);
    const LastCopy& LastCopyRecord() const { return last_; }

    // Text, colour and font state; writes without a surface are ignored, reads give 0.
    std::int32_t ForeColor() const { return surface_ ? textColour_ : 0; }
    void SetForeColor(std::uint32_t colour);
    std::int32_t BackColor() const { return surface_ ? backColour_ : 0; }
    void SetBackColor(std::uint32_t colour);
    // 1 transparent, 2 opaque; written as 0 (transparent) or 1 (opaque).
    std::int32_t BackStyle() const { return surface_ ? backMode_ : 0; }
    void SetBackStyle(std::int32_t style);
    // A new description of the surface's font; none without a surface.
    std::optional<FontDescription> font() const;
    void SetFont(const FontDescription& NewFont);
    bool FontBold() const;
    void SetFontBold(bool v);
    bool FontItalic() const;
    void SetFontItalic(bool v);
    bool FontUnderline() const;
    void SetFontUnderline(bool v);
    bool FontStrikethru() const;
    void SetFontStrikethru(bool v);
    std::int32_t FontHeight() const { return surface_ ? cellHeight_ : 0; }
    void SetFontAttributes(bool Bold, bool Italic, bool Strikethru, bool Underline);

    std::int32_t Dpi() const { return dpi_; }
    // The font text is drawn in: made at the first text after a font change (a
    // surface that never writes loads no font).
    const QFont& DrawingFont() const;

private:
    void BlitTo(QPaintDevice* dest, std::int32_t destX, std::int32_t destY, std::int32_t srcX, std::int32_t srcY,
                std::int32_t w, std::int32_t h) const;
    template <typename Change>
    void ChangeFont(Change change);

    QImage* surface_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    QPaintDevice* parent_ = nullptr;
    std::int32_t dpi_ = 96;
    std::int32_t textColour_ = 0;
    std::int32_t backColour_ = 0xFFFFFF;
    std::int32_t backMode_ = 2;
    FontDescription fontDescription_;
    std::int32_t cellHeight_ = 0;
    mutable QFont qfont_;
    mutable bool qfontStale_ = false;
    LastCopy last_;
};

}  // namespace mvr::controls
