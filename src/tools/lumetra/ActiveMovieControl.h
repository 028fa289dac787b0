#pragma once
// The one video of the program, as the timeline and the windows use it: open a
// file into a holder window, play, pause, seek, report position, duration and
// the end, set the volume. Every operation swallows the platform's errors; only
// OpenMedia reports failure (false). The platform's player implements it; tests
// use a fake with a position they move themselves.

#include <cstdint>
#include <optional>
#include <string>

namespace mvr::lumetra {

// The window a video is drawn in (the player window's video pane).
class VideoHolder {
public:
    virtual ~VideoHolder() = default;
    // Inner size in pixels.
    virtual int InnerWidth() const = 0;
    virtual int InnerHeight() const = 0;
};

class ActiveMovieControl {
public:
    virtual ~ActiveMovieControl() = default;

    // Closes the open video, then opens Path inside the holder, paused at 0
    // (or playing with autoPlay). False when the file cannot be played.
    virtual bool OpenMedia(const std::string& path, VideoHolder* holder, bool fullScreen, bool autoPlay) = 0;
    // Places the video window inside the holder (see FitVideoRect).
    virtual void FitVideoWindow(VideoHolder* holder) = 0;
    virtual void CloseMedia() = 0;
    // Plays from the current position; from the start when it stands before the
    // start or at the end (see PlayStartsOver).
    virtual void PlayMedia() = 0;
    virtual void PauseMedia() = 0;
    // Hundredths of a decibel: -10000 silent to 0 full; nothing without a video.
    virtual void SetMediaVolume(std::int32_t volume) = 0;
    // The duration noted at opening, to two decimals (see MediaDurationOf).
    virtual double GetMediaDuration() = 0;
    // The current position in seconds (the last known one when it cannot be read).
    virtual double GetMediaPosition() = 0;
    // Sets the position; a paused video shows the frame there. Then PollMediaEnd.
    virtual void SeekMedia(double pos) = 0;
    // Notices the end of the video: MediaPlaying becomes false.
    virtual void PollMediaEnd() = 0;
    // True from PlayMedia until PauseMedia, CloseMedia or the noticed end.
    virtual bool MediaPlaying() const = 0;
};

// The duration as the program keeps it: to two decimals, a half to the even digit.
double MediaDurationOf(double seconds);

// Whether PlayMedia first goes back to the start: the position, to the nearest
// whole second, lies before the start's, or equals the duration's (the video
// stands at its end).
bool PlayStartsOver(double position, double startPos, double duration);

struct VideoRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const VideoRect&) const = default;
};

// Where the video window goes in a holder of holderWidth x holderHeight: at its
// own size, centred, when it fits; otherwise scaled to fit, keeping its ratio,
// centred. Every value is taken to the nearest whole pixel (a half to even).
// nullopt leaves the window where it is: a video without picture (a side of 0)
// or a holder with no room.
std::optional<VideoRect> FitVideoRect(int holderWidth, int holderHeight, int nativeWidth, int nativeHeight);

}  // namespace mvr::lumetra
