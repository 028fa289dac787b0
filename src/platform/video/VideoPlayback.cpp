#include "platform/video/VideoPlayback.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLibraryInfo>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPainter>
#include <QPluginLoader>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/time/Clock.h"
#include "platform/video/FrameImage.h"

namespace mvr::video {
namespace {

// The backend we play with. Qt 6.4's default one crashes on the first file
// without its distribution's extra packages, and does not play WMV with them.
constexpr const char* kBackend = "ffmpeg";
constexpr const char* kBackendPlugin = "ffmpegmediaplugin";
// How long a seek while paused waits for its frame: as long as an open may
// take, since a loaded machine decodes a frame slowly too (the wait ends as soon
// as the frame is there).
constexpr int kSeekFrameWaitMs = kOpenWaitMs;
// The first wait before a seek is sent again; each further one is longer by as much.
constexpr int kSeekRetryStepMs = 500;
// A frame this close to a seek's target is the one the seek asked for.
constexpr qint64 kFrameNearUs = 250000;
// How close to the end a seek may find no frame after it (a frame lasts less).
constexpr double kLastFrameSpanSeconds = 0.25;

int g_waits = 0;

class WaitMark {
public:
    WaitMark() { ++g_waits; }
    ~WaitMark() { --g_waits; }
    WaitMark(const WaitMark&) = delete;
    WaitMark& operator=(const WaitMark&) = delete;
};

// Runs the backend's queued work until `done` holds or waitMs have passed.
// Input events wait; the program's timers see InsideVideoWait and do nothing.
bool WaitFor(const std::function<bool()>& done, int waitMs) {
    const WaitMark mark;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        const qint64 left = waitMs - elapsed.elapsed();
        if (left <= 0) return false;
        QEventLoop loop;
        QTimer tick;
        tick.setSingleShot(true);
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        tick.start(static_cast<int>(std::min<qint64>(left, 5)));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}


// The video window: draws the last frame over its whole area, asking for it
// only when it paints.
class FrameWindow final : public QWidget {
public:
    FrameWindow(QWidget* parent, std::function<const QImage&()> frame) : QWidget(parent), frame_(std::move(frame)) {
        setObjectName(QStringLiteral("VideoWindow"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QImage& image = frame_();
        if (image.isNull()) p.fillRect(rect(), Qt::black);
        else p.drawImage(rect(), image);
    }

private:
    std::function<const QImage&()> frame_;
};

QStringList BackendFolders() {
    QStringList folders;
    // A test names another folder to play a machine without the backend.
    if (const char* dir = std::getenv("MELVORA_VIDEO_BACKEND_DIR"); dir != nullptr && *dir != '\0') {
        folders << QString::fromLocal8Bit(dir);
        return folders;
    }
    for (const QString& base : QCoreApplication::libraryPaths()) folders << base + QStringLiteral("/multimedia");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/multimedia");
    return folders;
}

}  // namespace

void PrepareVideoBackend() { qputenv("QT_MEDIA_BACKEND", kBackend); }

bool VideoBackendAvailable() {
    for (const QString& folder : BackendFolders()) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({QStringLiteral("*%1*").arg(QLatin1String(kBackendPlugin))}, QDir::Files)) {
            QPluginLoader loader(dir.filePath(name));
            if (loader.load() && loader.instance() != nullptr) return true;
        }
    }
    return false;
}

bool InsideVideoWait() { return g_waits > 0; }

struct VideoPlayback::Impl {
    QMediaPlayer player;
    QVideoSink sink;
    QAudioOutput* audio = nullptr;  // owned by the player; none without an audio device
    QPointer<FrameWindow> window;
    // The last frame the backend gave, made an image only when it is asked for:
    // a frame that comes while the program is busy replaces the one before
    // unconverted, so a slow machine skips frames instead of falling behind.
    QVideoFrame latest;
    QImage frame;
    qint64 frameUs = -1;
    quint64 framesSeen = 0;
    bool open = false;
    bool playing = false;
    int nativeWidth = 0;
    int nativeHeight = 0;
    double duration = 0;
    double lastPos = 0;    // the position the backend reported last, or the one set
    double lastMove = 0;   // when it changed (monotonic seconds)
    // A file with neither a picture nor an audio device to play its sound on:
    // the backend has no clock to play on, so the file plays on ours.
    bool ownClock = false;
    // Playback ran to the end of the file (the backend's own end, seen while playing).
    bool ended = false;
    // The backend reported an error since the file was opened. Its own error
    // stays set after a failed file, also once another file is set, so it is
    // not read: each open starts clean.
    bool failed = false;

    Impl() {
        // Without an audio device the backend's audio thread fails: the video
        // then plays silently on its own clock.
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (!device.isNull()) {
            audio = new QAudioOutput(device, &player);
            player.setAudioOutput(audio);
        }
        player.setVideoOutput(&sink);
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [this](const QVideoFrame& f) { TakeFrame(f); });
        // While paused the position is the one set: a report or an end that comes
        // then is left over from the short play a paused seek makes (see Seek),
        // which on a loaded machine can run on to the end before the pause.
        QObject::connect(&player, &QMediaPlayer::positionChanged, &player, [this](qint64 ms) {
            if (ownClock || !playing) return;
            lastPos = static_cast<double>(ms) / 1000.0;
            lastMove = clock::MonotonicSeconds();
        });
        QObject::connect(&player, &QMediaPlayer::errorOccurred, &player,
                         [this](QMediaPlayer::Error error, const QString&) {
                             if (error != QMediaPlayer::NoError) failed = true;
                         });
        QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &player, [this](QMediaPlayer::MediaStatus s) {
            if (s != QMediaPlayer::EndOfMedia || !open || !playing) return;
            StopAtTheEnd();
        });
    }

    void StopAtTheEnd() {
        playing = false;
        ended = true;
        lastPos = duration;
    }

    void TakeFrame(const QVideoFrame& f) {
        if (!f.isValid()) return;
        latest = f;
        frameUs = f.startTime();
        ++framesSeen;
        if (window) window->update();
    }
    const QImage& Image() {
        if (latest.isValid()) {
            frame = FrameImage(latest);
            latest = QVideoFrame();
        }
        return frame;
    }

    bool Loaded() const {
        const auto s = player.mediaStatus();
        return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::EndOfMedia;
    }
    double RunningPosition() const {
        double pos = lastPos;
        if (playing) pos += clock::MonotonicSeconds() - lastMove;
        return std::clamp(pos, 0.0, duration);
    }
    bool Ended() const {
        if (!open) return false;
        if (ownClock) return playing && RunningPosition() >= duration;
        return ended;
    }

    bool Failed() const { return failed || player.mediaStatus() == QMediaPlayer::InvalidMedia; }
};

VideoPlayback::VideoPlayback() : impl_(std::make_unique<Impl>()) {}

VideoPlayback::~VideoPlayback() {
    Close();
    if (impl_->window) delete impl_->window.data();
}

bool VideoPlayback::Open(const std::string& path, int waitMs) {
    Close();
    Impl& d = *impl_;
    d.failed = false;
    d.player.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    const bool ready = WaitFor([&d] { return d.Loaded() || d.Failed(); }, waitMs);
    if (!ready || d.Failed() || !d.Loaded()) {
        d.player.setSource(QUrl());
        return false;
    }
    d.open = true;
    d.duration = static_cast<double>(d.player.duration()) / 1000.0;
    d.nativeWidth = d.nativeHeight = 0;
    if (d.player.hasVideo()) {
        QSize size = d.player.metaData().value(QMediaMetaData::Resolution).toSize();
        const QList<QMediaMetaData> tracks = d.player.videoTracks();
        if (!size.isValid() && !tracks.isEmpty()) size = tracks.front().value(QMediaMetaData::Resolution).toSize();
        if (size.isValid()) {
            d.nativeWidth = size.width();
            d.nativeHeight = size.height();
        }
    }
    d.ownClock = !d.player.hasVideo() && d.audio == nullptr;
    d.ended = false;
    d.lastPos = 0;
    d.lastMove = clock::MonotonicSeconds();
    return true;
}

void VideoPlayback::Close() {
    Impl& d = *impl_;
    d.playing = false;
    if (d.open) d.player.stop();
    d.player.setSource(QUrl());
    DetachWindow();
    d.open = false;
    d.latest = QVideoFrame();
    d.frame = QImage();
    d.frameUs = -1;
    d.duration = 0;
    d.ended = false;
    d.lastPos = 0;
    d.nativeWidth = d.nativeHeight = 0;
}

bool VideoPlayback::IsOpen() const { return impl_->open; }
int VideoPlayback::NativeWidth() const { return impl_->nativeWidth; }
int VideoPlayback::NativeHeight() const { return impl_->nativeHeight; }
double VideoPlayback::DurationSeconds() const { return impl_->duration; }

double VideoPlayback::PositionSeconds() const {
    const Impl& d = *impl_;
    if (!d.open) return 0;
    if (d.Ended()) return d.duration;
    return d.RunningPosition();
}

void VideoPlayback::Play() {
    Impl& d = *impl_;
    if (!d.open) return;
    // A backend that still holds its end (a paused seek met it) would start over
    // from 0: it is first sought to where the video stands. Where no frame lies
    // after that point the play is at its end at once.
    if (!d.ownClock && !d.playing && d.player.mediaStatus() == QMediaPlayer::EndOfMedia && d.lastPos < d.duration) {
        Seek(d.lastPos);
        if (d.player.mediaStatus() == QMediaPlayer::EndOfMedia) {
            d.StopAtTheEnd();
            return;
        }
    }
    d.lastPos = PositionSeconds();
    d.lastMove = clock::MonotonicSeconds();
    d.playing = true;
    d.ended = false;
    if (!d.ownClock) d.player.play();
}

void VideoPlayback::Pause() {
    Impl& d = *impl_;
    if (!d.open) return;
    d.lastPos = PositionSeconds();
    d.playing = false;
    if (!d.ownClock) d.player.pause();
}

bool VideoPlayback::Playing() const { return impl_->playing; }

void VideoPlayback::Seek(double seconds) {
    Impl& d = *impl_;
    if (!d.open) return;
    seconds = std::clamp(seconds, 0.0, d.duration);
    const auto ms = static_cast<qint64>(seconds * 1000.0 + 0.5);
    d.ended = false;
    if (d.playing || d.ownClock) {
        if (!d.ownClock) d.player.setPosition(ms);
        d.lastPos = seconds;
        d.lastMove = clock::MonotonicSeconds();
        return;
    }
    // The backend redraws only the first seek after a pause: a play and a pause
    // just before the seek make every one show its frame. On a loaded machine
    // the backend now and then drops the position that follows the play and
    // decodes on from where it was, so a seek whose frame does not come is sent
    // again, with a longer wait each time.
    const quint64 seen = d.framesSeen;
    const qint64 target = ms * 1000;
    // A point within the last frame's span may lie after every frame's start:
    // the backend then meets its end and gives no frame.
    const bool nearTheEnd = seconds >= d.duration - kLastFrameSpanSeconds;
    const auto arrived = [&d, seen, target, nearTheEnd] {
        if (nearTheEnd && d.player.mediaStatus() == QMediaPlayer::EndOfMedia) return true;
        return d.framesSeen > seen && d.frameUs >= 0 && std::llabs(d.frameUs - target) <= kFrameNearUs;
    };
    int waited = 0;
    for (int attempt = 1; waited < kSeekFrameWaitMs; ++attempt) {
        d.player.play();
        d.player.pause();
        d.player.setPosition(ms);
        d.lastPos = seconds;
        d.lastMove = clock::MonotonicSeconds();
        if (!d.player.hasVideo()) return;
        const int wait = std::min(kSeekRetryStepMs * attempt, kSeekFrameWaitMs - waited);
        if (WaitFor(arrived, wait)) break;
        waited += wait;
    }
    d.lastPos = seconds;
}

bool VideoPlayback::AtEnd() const { return impl_->Ended(); }

void VideoPlayback::SetVolume(double linear) {
    if (impl_->audio != nullptr) impl_->audio->setVolume(static_cast<float>(std::clamp(linear, 0.0, 1.0)));
}

bool VideoPlayback::HasAudioOutput() const { return impl_->audio != nullptr; }

void VideoPlayback::AttachWindow(QWidget* holder) {
    Impl& d = *impl_;
    if (holder == nullptr) return;
    if (!d.window) d.window = new FrameWindow(holder, [&d]() -> const QImage& { return d.Image(); });
    else d.window->setParent(holder);
    d.window->update();
    d.window->show();
}

void VideoPlayback::PlaceWindow(int left, int top, int width, int height) {
    if (impl_->window) impl_->window->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

void VideoPlayback::DetachWindow() {
    Impl& d = *impl_;
    if (!d.window) return;
    d.window->hide();
    d.window->setParent(nullptr);
}

QWidget* VideoPlayback::Window() const { return impl_->window.data(); }

std::optional<std::uint32_t> VideoPlayback::FramePixel(int x, int y) const {
    const QImage& f = impl_->Image();
    if (f.isNull() || !f.valid(x, y)) return std::nullopt;
    return static_cast<std::uint32_t>(f.pixel(x, y) & 0xFFFFFFu);
}

double VideoPlayback::FrameTimeSeconds() const {
    return impl_->frameUs < 0 ? -1.0 : static_cast<double>(impl_->frameUs) / 1e6;
}

}  // namespace mvr::video
