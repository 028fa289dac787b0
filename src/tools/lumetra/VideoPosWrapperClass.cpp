#include "tools/lumetra/VideoPosWrapperClass.h"

#include <cmath>

#include "base/TextRoutines.h"
#include "platform/time/Clock.h"

namespace mvr::lumetra {
namespace {

// The VideoAt and ScriptStart of the block after the last one, which no video reaches.
constexpr double kBeyondEveryBlock = 10000000;

}  // namespace

std::string TraceNumber(double value) {
    // A jump asked for with no number is traced as the 0 it goes to.
    return FormatDecimals(std::isfinite(value) ? value : 0, 2, 2);
}

VideoPosWrapperClass::VideoPosWrapperClass(const ScriptModel& script, ActiveMovieControl& media, Clock clock,
                                           TimelineDebugLog* log)
    : script_(script), media_(media), clock_(std::move(clock)), log_(log) {
    if (!clock_) clock_ = [] { return clock::MonotonicSeconds(); };
}

bool VideoPosWrapperClass::Media_LoadFile(const std::string& fileName, VideoHolder* holder) {
    const bool ok = media_.OpenMedia(fileName, holder, false, false);
    FilePath = ok ? fileName : std::string();
    return ok;
}

void VideoPosWrapperClass::Media_PauseAtPos(double timePos) {
    media_.PauseMedia();
    media_.SeekMedia(timePos);
}

void VideoPosWrapperClass::Log(const std::string& line) {
    if (log_) log_->DebugLog(line);
}

void VideoPosWrapperClass::Log2(const std::string& line) {
    if (log_) log_->DebugLog2(line);
}

void VideoPosWrapperClass::ClearPassedFlags() {
    for (PauseBlock& b : blocks_) b.Passed = 0;
}

void VideoPosWrapperClass::UpdateVideoLength() {
    blocks_.clear();
    double total = 0;
    PauseBlock b;
    bool waiting = false;  // b waits for its resume
    double openLen = 0;
    for (const std::int32_t slot : script_.OrderedSlots()) {
        const ScriptEvent& e = script_.Events[static_cast<std::size_t>(slot)];
        if (waiting) {
            if (e.EventType != ResumeVideo) {
                openLen += e.Value > 0 ? e.Value : 1;
                continue;
            }
            b.ScriptEnd = b.ScriptStart + openLen;
            total += openLen;
            waiting = false;
        } else {
            if (e.EventType != PauseVideo) continue;
            b = PauseBlock{};
            b.VideoAt = e.Time;
            b.ScriptStart = total + e.Time;
            if (PauseWaitsForResume(e)) {
                waiting = true;
                openLen = 0;
                continue;
            }
            b.ScriptEnd = b.ScriptStart + e.Value;
            total += e.Value;
        }
        b.PauseTotal = total;
        Log2("Pause: Video pos [" + TraceNumber(b.VideoAt) + "]");
        Log2("       Timer STime: [" + TraceNumber(b.ScriptStart) + "]");
        Log2("       Timer EndTime: [" + TraceNumber(b.ScriptEnd) + "]");
        blocks_.push_back(b);
    }
    lastBlock_ = static_cast<std::int32_t>(blocks_.size()) - 1;
    // After the last block, one that no video reaches closes the search for the
    // block playback stands in; two spare ones follow it.
    PauseBlock beyond;
    beyond.ScriptStart = kBeyondEveryBlock;
    beyond.VideoAt = kBeyondEveryBlock;
    blocks_.push_back(beyond);
    blocks_.resize(blocks_.size() + 2);
    ScriptLength = Media_GetVideoLength() + total;
}

void VideoPosWrapperClass::EnterBlock(std::int32_t b, double elapsed) {
    PauseBlock& block = blocks_[static_cast<std::size_t>(b)];
    inBlock_ = true;
    Media_PauseAtPos(block.VideoAt);
    BlockElapsed = elapsed;
    BlockClockStart = clock_() - elapsed;
    BlockDuration = block.ScriptEnd - block.ScriptStart;
    BlockScriptStart = block.ScriptStart;
    activeBlock_ = b;
    block.Passed = -1;
}

double VideoPosWrapperClass::GetCurTimePos() {
    if (Paused) return CurPos;
    if (inBlock_) {
        const double now = clock_();
        if (now - BlockClockStart > BlockDuration) {
            inBlock_ = false;
            PlayOnFrom(blocks_[static_cast<std::size_t>(activeBlock_)].VideoAt);
            Log("Pause exit");
            CurPos = blocks_[static_cast<std::size_t>(activeBlock_)].ScriptEnd;
        } else {
            CurPos = now - BlockClockStart + BlockScriptStart;
        }
        return CurPos;
    }
    const double v = Media_GetTimePos();
    double t = v;
    for (std::int32_t c = 0; c <= lastBlock_; ++c) {
        const PauseBlock& b = blocks_[static_cast<std::size_t>(c)];
        if (!(b.VideoAt <= v && v < blocks_[static_cast<std::size_t>(c) + 1].VideoAt)) continue;
        if (b.Passed != 0) {
            t = v + b.PauseTotal;
        } else {
            // Playback has just reached the block's pause point.
            EnterBlock(c, 0);
            Log("Pause Entered: " + TraceNumber(v));
            t = b.ScriptStart;
        }
        break;
    }
    CurPos = t;
    return CurPos;
}

void VideoPosWrapperClass::JumpToPos(double newPos) {
    Log("Jump to pos: " + TraceNumber(newPos));
    if (newPos > ScriptLength) newPos = ScriptLength;
    if (!(newPos >= 0)) newPos = 0;
    ClearPassedFlags();
    CurPos = newPos;
    inBlock_ = false;
    double shift = 0;
    for (std::int32_t b = 0; b <= lastBlock_; ++b) {
        PauseBlock& block = blocks_[static_cast<std::size_t>(b)];
        if (block.ScriptStart > newPos) break;
        if (newPos > block.ScriptEnd) {
            block.Passed = -1;
            shift = block.ScriptEnd - block.VideoAt;
        } else {
            EnterBlock(b, newPos - block.ScriptStart);
            return;
        }
    }
    const double videoTime = newPos - shift;
    Media_SetTimePos(videoTime);
    if (Paused) {
        Media_Pause();
    } else if (!Media_IsPlaying()) {
        // Leaving a block by a jump: the video was standing at the block's point,
        // and a playing timeline plays on from the new place.
        PlayOnFrom(videoTime);
    }
}

void VideoPosWrapperClass::PlayOnFrom(double videoTime) {
    // At the video's end playing would start it again from 0: it stays at its
    // end, and the player notices that the video has ended.
    if (!PlayStartsOver(videoTime, 0, Media_GetVideoLength())) Media_Resume();
}

void VideoPosWrapperClass::Pause() {
    if (Paused) return;
    Paused = true;
    if (inBlock_) BlockElapsed = clock_() - BlockClockStart;
    Media_Pause();
}

void VideoPosWrapperClass::Play() {
    if (!Paused) return;
    if (inBlock_) BlockClockStart = clock_() - BlockElapsed;
    else Media_Resume();
    Paused = false;
}

bool VideoPosWrapperClass::VideoEnded() {
    if (Paused || inBlock_) return false;
    media_.PollMediaEnd();
    return !media_.MediaPlaying();
}

}  // namespace mvr::lumetra
