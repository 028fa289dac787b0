#include "platform/video/FrameImage.h"

#include <QVideoFrameFormat>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define MVR_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MVR_THREAD_SANITIZER 1
#endif
#endif

#if defined(MVR_THREAD_SANITIZER)
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#endif

namespace mvr::video {
namespace {

// Copies a plane of a frame the decoder wrote on its own thread and Qt handed
// over to this one. ThreadSanitizer cannot see that hand-off (it happens inside
// the libraries), so it takes every such copy for a race with the decoder's
// write: the report is suppressed, but only after the sanitizer has symbolized
// both stacks under its global lock, which on a busy machine costs seconds a
// frame and kept the user-interface thread painting frames for as long as a
// video played (its timers, the script's passes among them, never ran). The
// copy's reads are left unchecked; nothing of ours writes a frame's planes.
void CopyHandedOver(void* to, const void* from, std::size_t bytes) {
#if defined(MVR_THREAD_SANITIZER)
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
#endif
    std::memcpy(to, from, bytes);
#if defined(MVR_THREAD_SANITIZER)
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
}

// Fixed-point factors (16 fractional bits) from 8-bit Y'CbCr to R'G'B'.
struct YuvFactors {
    int Y0 = 16;   // the luma of black
    int Ys = 0;    // luma scale
    int CrR = 0, CbG = 0, CrG = 0, CbB = 0;
};

YuvFactors FactorsFor(const QVideoFrameFormat& format, int height) {
    // The matrix's luma weights; a frame that names none is BT.601 up to
    // standard definition and BT.709 above, as players commonly assume.
    double kr = 0.299, kb = 0.114;
    switch (format.colorSpace()) {
    case QVideoFrameFormat::ColorSpace_BT709:
        kr = 0.2126, kb = 0.0722;
        break;
    case QVideoFrameFormat::ColorSpace_BT2020:
        kr = 0.2627, kb = 0.0593;
        break;
    case QVideoFrameFormat::ColorSpace_BT601:
        break;
    default:
        if (height > 576) kr = 0.2126, kb = 0.0722;
        break;
    }
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    const double ys = full ? 1.0 : 255.0 / 219.0;
    const double cs = full ? 1.0 : 255.0 / 224.0;
    const double kg = 1.0 - kr - kb;
    const auto fixed = [](double v) { return static_cast<int>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); };
    YuvFactors f;
    f.Y0 = full ? 0 : 16;
    f.Ys = fixed(ys);
    f.CrR = fixed(2.0 * (1.0 - kr) * cs);
    f.CbB = fixed(2.0 * (1.0 - kb) * cs);
    f.CbG = fixed(-2.0 * (1.0 - kb) * kb / kg * cs);
    f.CrG = fixed(-2.0 * (1.0 - kr) * kr / kg * cs);
    return f;
}

inline std::uint32_t Pixel(const YuvFactors& f, int y, int cb, int cr) {
    const int l = (y - f.Y0) * f.Ys + 32768;
    cb -= 128;
    cr -= 128;
    const int r = std::clamp((l + f.CrR * cr) >> 16, 0, 255);
    const int g = std::clamp((l + f.CbG * cb + f.CrG * cr) >> 16, 0, 255);
    const int b = std::clamp((l + f.CbB * cb) >> 16, 0, 255);
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

// Where each pixel's chroma lies: plane and step for Cb and Cr, and the chroma
// rows' sharing (2 for 4:2:0, 1 for 4:2:2).
struct ChromaLayout {
    int CbPlane = 1, CrPlane = 2;
    int CbOffset = 0, CrOffset = 0;  // bytes into a chroma sample
    int Step = 1;                    // bytes from one chroma sample to the next
    int RowShare = 2;
};

// The 8-bit YUV layouts read directly: Cb plane, Cr plane, offsets, step, row sharing.
struct LayoutRow {
    QVideoFrameFormat::PixelFormat Format;
    ChromaLayout Layout;
};
constexpr LayoutRow kLayouts[] = {
    {QVideoFrameFormat::Format_YUV420P, {1, 2, 0, 0, 1, 2}}, {QVideoFrameFormat::Format_YV12, {2, 1, 0, 0, 1, 2}},
    {QVideoFrameFormat::Format_YUV422P, {1, 2, 0, 0, 1, 1}}, {QVideoFrameFormat::Format_NV12, {1, 1, 0, 1, 2, 2}},
    {QVideoFrameFormat::Format_NV21, {1, 1, 1, 0, 2, 2}},
};

bool LayoutOf(QVideoFrameFormat::PixelFormat format, ChromaLayout& out) {
    for (const LayoutRow& row : kLayouts)
        if (row.Format == format) {
            out = row.Layout;
            return true;
        }
    return false;
}

QImage FromYuv(const QVideoFrame& frame, const ChromaLayout& layout) {
    const int w = frame.width(), h = frame.height();
    const YuvFactors f = FactorsFor(frame.surfaceFormat(), h);
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull()) return image;
    const uchar* luma = frame.bits(0);
    const uchar* cbPlane = frame.bits(layout.CbPlane);
    const uchar* crPlane = frame.bits(layout.CrPlane);
    const int lumaStride = frame.bytesPerLine(0);
    const int cbStride = frame.bytesPerLine(layout.CbPlane);
    const int crStride = frame.bytesPerLine(layout.CrPlane);
    if (!luma || !cbPlane || !crPlane) return {};
    // Every row the loops read must lie inside its mapped plane.
    const int chromaRows = (h + layout.RowShare - 1) / layout.RowShare;
    const int chromaBytes = ((w + 1) / 2 - 1) * layout.Step + std::max(layout.CbOffset, layout.CrOffset) + 1;
    const auto fits = [&](int plane, int stride, int rows, int rowBytes) {
        return stride >= rowBytes && static_cast<qint64>(stride) * (rows - 1) + rowBytes <= frame.mappedBytes(plane);
    };
    if (!fits(0, lumaStride, h, w) || !fits(layout.CbPlane, cbStride, chromaRows, chromaBytes) ||
        !fits(layout.CrPlane, crStride, chromaRows, chromaBytes))
        return {};
    // Each plane is copied out in one block before the conversion reads it byte by byte: the decoder wrote
    // the bytes on its own thread and Qt handed them over, a hand-off ThreadSanitizer cannot see, so a
    // conversion reading the mapped bytes themselves would be checked (and slowed) at every byte.
    std::vector<uchar> copies[3];
    const auto copied = [&copies](int plane, const uchar* bits, int stride, int rows, int rowBytes) {
        std::vector<uchar>& bytes = copies[plane];
        if (bytes.empty()) {
            bytes.resize(static_cast<std::size_t>(stride) * (rows - 1) + rowBytes);
            CopyHandedOver(bytes.data(), bits, bytes.size());
        }
        return static_cast<const uchar*>(bytes.data());
    };
    luma = copied(0, luma, lumaStride, h, w);
    cbPlane = copied(layout.CbPlane, cbPlane, cbStride, chromaRows, chromaBytes);
    crPlane = copied(layout.CrPlane, crPlane, crStride, chromaRows, chromaBytes);
    for (int y = 0; y < h; ++y) {
        const uchar* yl = luma + static_cast<qint64>(y) * lumaStride;
        const uchar* cbl = cbPlane + static_cast<qint64>(y / layout.RowShare) * cbStride + layout.CbOffset;
        const uchar* crl = crPlane + static_cast<qint64>(y / layout.RowShare) * crStride + layout.CrOffset;
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int c = (x / 2) * layout.Step;
            out[x] = Pixel(f, yl[x], cbl[c], crl[c]);
        }
    }
    return image;
}

}  // namespace

QImage FrameImage(const QVideoFrame& source) {
    if (!source.isValid()) return {};
    QVideoFrame frame(source);
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    ChromaLayout layout;
    const bool yuv = LayoutOf(format, layout);
    const QImage::Format packed = QVideoFrameFormat::imageFormatFromPixelFormat(format);
    if (!yuv && packed == QImage::Format_Invalid) return frame.toImage();
    if (!frame.map(QVideoFrame::ReadOnly)) return {};
    QImage image;
    if (yuv) {
        image = FromYuv(frame, layout);
    } else if (static_cast<qint64>(frame.bytesPerLine(0)) * frame.height() <= frame.mappedBytes(0)) {
        // A packed RGB frame: wrap its bytes, then copy them out in one format.
        image = QImage(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), packed)
                    .convertToFormat(QImage::Format_RGB32);
    }
    frame.unmap();
    return image;
}

}  // namespace mvr::video
