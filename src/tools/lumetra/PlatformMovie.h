#pragma once
// The program's video over the platform's video layer: the rules of opening,
// playing from the end, the duration to two decimals, the volume in hundredths
// of a decibel and the end noticed by a poll, on a real file in a real window.

#include <QWidget>

#include "platform/video/VideoPlayback.h"
#include "tools/lumetra/ActiveMovieControl.h"

namespace mvr::lumetra {

// A window a video can be drawn in: the player window's video pane.
class VideoHolderWidget : public QWidget, public VideoHolder {
public:
    explicit VideoHolderWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    int InnerWidth() const override { return width(); }
    int InnerHeight() const override { return height(); }
};

// Whether the video platform is there (the program cannot run without it).
bool TestDirectShow();

// The linear volume of a volume in hundredths of a decibel: 10^(v/2000); -10000
// and below are silence.
double LinearVolume(std::int32_t volume);

class PlatformMovie final : public ActiveMovieControl {
public:
    bool OpenMedia(const std::string& path, VideoHolder* holder, bool fullScreen, bool autoPlay) override;
    void FitVideoWindow(VideoHolder* holder) override;
    void CloseMedia() override;
    void PlayMedia() override;
    void PauseMedia() override;
    void SetMediaVolume(std::int32_t volume) override;
    double GetMediaDuration() override { return MediaDuration; }
    double GetMediaPosition() override;
    void SeekMedia(double pos) override;
    void PollMediaEnd() override;
    bool MediaPlaying() const override { return Playing; }

    const std::string& MediaPath() const { return Path; }
    int NativeWidth() const { return Native.width(); }
    int NativeHeight() const { return Native.height(); }
    // The video window, when a file with a picture is open.
    QWidget* VideoWindow() const { return HasWindow ? Video.Window() : nullptr; }
    video::VideoPlayback& Playback() { return Video; }

private:
    video::VideoPlayback Video;
    std::string Path;
    QSize Native;
    bool HasWindow = false;
    bool Playing = false;
    double MediaDuration = 0;
    double MediaStartPos = 0;
    double MediaLastPos = 0;
};

}  // namespace mvr::lumetra
