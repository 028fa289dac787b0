/*
 * Drives one platform video and keeps beside it the playing flag, the duration and the last known
 * position. Opening closes the former video first, then places the window and notes the duration
 * before any automatic play, since PlayMedia compares the position with that duration. The end is
 * noticed only when PollMediaEnd runs, directly or through SeekMedia.
 */
#include "tools/lumetra/PlatformMovie.h"

#include <cmath>

namespace mvr::lumetra {

bool TestDirectShow() { return video::VideoBackendAvailable(); }

double LinearVolume(std::int32_t volume) {
    if (volume <= -10000) return 0;
    if (volume >= 0) return 1;
    // 2000 units are a factor of ten: -2000 gives 0.1 and -4000 gives 0.01.
    return std::pow(10.0, static_cast<double>(volume) / 2000.0);
}

bool PlatformMovie::OpenMedia(const std::string& path, VideoHolder* holder, bool, bool autoPlay) {
    CloseMedia();
    Path = path;
    if (!Video.Open(path)) return false;
    Video.SetVolume(1);
    Native = QSize(Video.NativeWidth(), Video.NativeHeight());
    // A file without picture plays its sound and places no window.
    auto* owner = dynamic_cast<QWidget*>(holder);
    // A holder that is not a QWidget gives a null owner, and the video then opens without a
    // window.
    HasWindow = owner != nullptr && !Native.isEmpty();
    if (HasWindow) {
        Video.AttachWindow(owner);
        // The native size is set first because FitVideoWindow leaves the window as it is when the
        // holder has no room.
        Video.PlaceWindow(0, 0, Native.width(), Native.height());
        FitVideoWindow(holder);
    }
    MediaDuration = MediaDurationOf(Video.DurationSeconds());
    MediaStartPos = 0;
    MediaLastPos = 0;
    if (autoPlay) PlayMedia();
    return true;
}

void PlatformMovie::FitVideoWindow(VideoHolder* holder) {
    if (!HasWindow || holder == nullptr) return;
    const auto r = FitVideoRect(holder->InnerWidth(), holder->InnerHeight(), Native.width(), Native.height());
    if (r) Video.PlaceWindow(r->left, r->top, r->width, r->height);
}

void PlatformMovie::CloseMedia() {
    Playing = false;
    Video.Close();
    HasWindow = false;
}

void PlatformMovie::PlayMedia() {
    if (!Video.IsOpen()) return;
    if (PlayStartsOver(GetMediaPosition(), MediaStartPos, MediaDuration)) Video.Seek(MediaStartPos);
    Playing = true;
    Video.Play();
}

void PlatformMovie::PauseMedia() {
    if (!Playing) return;
    Video.Pause();
    Playing = false;
}

void PlatformMovie::SetMediaVolume(std::int32_t volume) {
    if (Video.IsOpen()) Video.SetVolume(LinearVolume(volume));
}

double PlatformMovie::GetMediaPosition() {
    if (Video.IsOpen()) MediaLastPos = Video.PositionSeconds();
    return MediaLastPos;
}

void PlatformMovie::SeekMedia(double pos) {
    // NaN and infinity never reach the player; the end is still polled.
    if (std::isfinite(pos)) Video.Seek(pos);
    PollMediaEnd();
}

void PlatformMovie::PollMediaEnd() {
    if (!Playing) return;
    if (Video.AtEnd()) Playing = false;
    MediaLastPos = Video.PositionSeconds();
}

}  // namespace mvr::lumetra
