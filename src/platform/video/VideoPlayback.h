#pragma once
// One video file played into a window: open (waiting until the file is read),
// play, pause, seek, position, duration, end, volume, and a video window placed
// inside a holder window. Backed by Qt Multimedia's FFmpeg backend; nothing of
// Qt shows here but the holder's type, which is only passed through.
//
// Only the user-interface thread calls it. Errors never leave it: Open says
// false, the rest does what it can.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace mvr::video {

// Chooses the backend. Call it before the application object exists.
void PrepareVideoBackend();
// Whether the backend can be loaded. Without it no player may be made.
bool VideoBackendAvailable();
// Whether an Open, a seek or a close is waiting for the backend; timers of the
// program skip their work meanwhile, so none of its commands runs inside a wait.
bool InsideVideoWait();

// How long Open waits for the file to be read.
inline constexpr int kOpenWaitMs = 5000;

class VideoPlayback {
public:
    VideoPlayback();
    ~VideoPlayback();
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    // Closes the open file, then opens `path` paused at 0. False when the file
    // cannot be played or is not read within waitMs.
    bool Open(const std::string& path, int waitMs = kOpenWaitMs);
    // Stops, hides and detaches the video window, and forgets the file.
    void Close();
    bool IsOpen() const;

    // The picture's own size in pixels; 0 x 0 for a file without picture.
    int NativeWidth() const;
    int NativeHeight() const;
    double DurationSeconds() const;
    // The position in seconds. While playing it runs on between the backend's
    // steps (one per frame), never past the duration.
    double PositionSeconds() const;

    void Play();
    void Pause();
    bool Playing() const;
    // Sets the position; while paused the window shows the frame there.
    void Seek(double seconds);
    // Whether playback has run to the end of the file.
    bool AtEnd() const;
    // Linear volume, 0 silent to 1 full. Nothing happens without an audio device.
    void SetVolume(double linear);
    bool HasAudioOutput() const;

    // The video window: made a child of `holder` (shown) on Attach, moved and
    // sized in the holder's pixels, hidden and detached on Detach.
    void AttachWindow(QWidget* holder);
    void PlaceWindow(int left, int top, int width, int height);
    void DetachWindow();
    QWidget* Window() const;

    // The colour (0xRRGGBB) at a point of the last frame the window was given;
    // nullopt before the first frame or outside it.
    std::optional<std::uint32_t> FramePixel(int x, int y) const;
    // The start of the last frame given, in seconds; -1 before the first.
    double FrameTimeSeconds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mvr::video
