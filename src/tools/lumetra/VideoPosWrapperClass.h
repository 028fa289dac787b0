#pragma once
// The script's timeline over the video. Pause events make pause blocks: while
// one runs the video stands still and script time runs on by the clock. The
// class keeps the blocks, converts video time to script time across them,
// enters and leaves blocks as playback reaches them, and moves the timeline to
// any script time. It drives the video only through ActiveMovieControl.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/lumetra/ActiveMovieControl.h"
#include "tools/lumetra/ScriptModel.h"

namespace mvr::lumetra {

struct PauseBlock {
    double ScriptStart = 0;  // script time the block begins
    double ScriptEnd = 0;    // script time it ends
    double VideoAt = 0;      // video time the video stands at during the block
    double PauseTotal = 0;   // all blocks' length up to this one's end
    std::int16_t Passed = 0; // -1 once entered or jumped over in this run
};

// Where the timeline's trace lines go (the timeline debug window's two logs).
class TimelineDebugLog {
public:
    virtual ~TimelineDebugLog() = default;
    virtual void DebugLog(const std::string& line) = 0;   // entering, leaving, jumps
    virtual void DebugLog2(const std::string& line) = 0;  // the blocks built
};

class VideoPosWrapperClass {
public:
    // Seconds of a monotonic clock.
    using Clock = std::function<double()>;

    // `clock` empty: the program's monotonic clock. `log` may be null.
    VideoPosWrapperClass(const ScriptModel& script, ActiveMovieControl& media, Clock clock = {},
                         TimelineDebugLog* log = nullptr);

    bool IsPaused() const { return Paused; }
    void dbg_SetVideoLength(double newLength) { DebugVideoLength = newLength; }

    double Media_GetVideoLength() { return media_.GetMediaDuration(); }
    double Media_GetTimePos() { return media_.GetMediaPosition(); }
    bool Media_IsPlaying() const { return media_.MediaPlaying(); }
    void Media_SetTimePos(double timePos) { media_.SeekMedia(timePos); }
    // Opens the video paused inside the holder; FilePath is empty when it failed.
    bool Media_LoadFile(const std::string& fileName, VideoHolder* holder);
    const std::string& Media_GetFilePath() const { return FilePath; }
    void Media_PauseAtPos(double timePos);
    void Media_Pause() { media_.PauseMedia(); }
    void Media_Resume() { media_.PlayMedia(); }

    double GetVideoLength() const { return ScriptLength; }
    // Builds the pause blocks and the script's length from the script.
    void UpdateVideoLength();
    // Moves the timeline to a script time (kept between 0 and the length; not a
    // number counts as 0).
    void JumpToPos(double newPos);
    // The current script time; enters and leaves blocks on the way.
    double GetCurTimePos();
    void Pause();
    void Play();
    // Whether the video has reached its end while it should be playing (the
    // timeline not paused and no block running).
    bool VideoEnded();

    const std::vector<PauseBlock>& PauseBlocks() const { return blocks_; }
    std::int32_t LastBlock() const { return lastBlock_; }
    bool InBlock() const { return inBlock_; }
    std::int32_t ActiveBlock() const { return activeBlock_; }
    double DebugVideoLength = 0;

private:
    void ClearPassedFlags();
    void Log(const std::string& line);
    void Log2(const std::string& line);
    // Starts running block b with `elapsed` seconds of it gone.
    void EnterBlock(std::int32_t b, double elapsed);
    // Lets the video play on from where it stands, a block's point or a jump's
    // target, unless that is its end.
    void PlayOnFrom(double videoTime);

    const ScriptModel& script_;
    ActiveMovieControl& media_;
    Clock clock_;
    TimelineDebugLog* log_;

    std::vector<PauseBlock> blocks_;
    std::int32_t lastBlock_ = -1;
    double ScriptLength = 0;
    double CurPos = 0;
    bool Paused = true;
    bool inBlock_ = false;
    double BlockClockStart = 0;
    std::int32_t activeBlock_ = 0;
    double BlockScriptStart = 0;
    double BlockDuration = 0;
    double BlockElapsed = 0;
    std::string FilePath;
};

// A number as the trace lines write it: two decimals, at least one digit before the point.
std::string TraceNumber(double value);

}  // namespace mvr::lumetra
