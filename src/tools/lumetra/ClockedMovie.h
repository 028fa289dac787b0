#pragma once
// A video without a file or a picture: it plays on a clock the caller moves,
// stops at its end and keeps the program's rules for the duration and for
// playing from the end. The fuzz target and the tests play scripts over it.

#include <functional>
#include <string>

#include "tools/lumetra/ActiveMovieControl.h"

namespace mvr::lumetra {

class ClockedMovie : public ActiveMovieControl {
public:
    // Seconds of the clock the video plays on.
    using Clock = std::function<double()>;
    ClockedMovie(Clock clock, double duration) : clock_(std::move(clock)), length_(duration) {}

    // Whether OpenMedia succeeds.
    bool openSucceeds = true;
    std::string openedPath;
    std::int32_t volume = 0;
    int seeks = 0;

    bool OpenMedia(const std::string& path, VideoHolder*, bool, bool autoPlay) override {
        CloseMedia();
        if (!openSucceeds) return false;
        openedPath = path;
        open_ = true;
        duration_ = MediaDurationOf(length_);
        position_ = 0;
        if (autoPlay) PlayMedia();
        return true;
    }
    void FitVideoWindow(VideoHolder*) override {}
    void CloseMedia() override {
        playing_ = false;
        open_ = false;
    }
    void PlayMedia() override {
        if (!open_) return;
        if (PlayStartsOver(Now(), 0, duration_)) position_ = 0;
        else position_ = Now();
        since_ = clock_();
        playing_ = true;
    }
    void PauseMedia() override {
        if (!playing_) return;
        position_ = Now();
        playing_ = false;
    }
    void SetMediaVolume(std::int32_t v) override {
        if (open_) volume = v;
    }
    double GetMediaDuration() override { return duration_; }
    double GetMediaPosition() override { return Now(); }
    void SeekMedia(double pos) override {
        if (!open_) return;
        ++seeks;
        position_ = pos < 0 ? 0 : (pos > length_ ? length_ : pos);
        since_ = clock_();
        PollMediaEnd();
    }
    void PollMediaEnd() override {
        if (playing_ && Now() >= length_) {
            position_ = length_;
            playing_ = false;
        }
    }
    bool MediaPlaying() const override { return playing_; }

private:
    double Now() const {
        if (!playing_) return position_;
        const double p = position_ + (clock_() - since_);
        return p > length_ ? length_ : p;
    }

    Clock clock_;
    double length_;
    double duration_ = 0;
    double position_ = 0;
    double since_ = 0;
    bool open_ = false;
    bool playing_ = false;
};

}  // namespace mvr::lumetra
