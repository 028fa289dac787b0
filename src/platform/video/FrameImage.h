#pragma once
// A decoded video frame as an image, converted on the CPU. Qt's own conversion
// renders through OpenGL, which on a machine without a graphics card is a
// software rasteriser: it can take longer than a frame lasts, and the frames
// then queue up in front of everything else the program has to do.

#include <QImage>
#include <QVideoFrame>

namespace mvr::video {

// The frame as a 32-bit RGB image: planar and semi-planar 8-bit YUV and the
// packed RGB formats directly, any other format through Qt's conversion. A
// frame that cannot be read gives a null image.
QImage FrameImage(const QVideoFrame& frame);

}  // namespace mvr::video
