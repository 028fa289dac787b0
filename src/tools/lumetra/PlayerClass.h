#pragma once
// The script player: plays the script over the video. A 10 ms timer of the
// player window runs its passes; each pass reads the timeline once, clears a
// caption whose time is over and fires the next event when it is due (a
// caption, a jump, or a paged caption that ends the run until Next is
// clicked). The windows' buttons act between passes, never inside one.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tools/lumetra/ViewerState.h"

namespace mvr::lumetra {

// What the player writes into the player window.
class PlayerView {
public:
    virtual ~PlayerView() = default;
    // The caption box's text.
    virtual void SetCaptionText(const std::string& text) = 0;
    virtual void SetNextButtonVisible(bool visible) = 0;
    // The "Auto Paused" notice.
    virtual void SetPauseNoticeVisible(bool visible) = 0;
    // Both highlight bars shown; they hide again 300 ms later.
    virtual void StartHighlightFlash() = 0;
    // A run has ended (stopped, paused for a paged caption, or at the end).
    virtual void PlaybackEnded() {}
};

// TextEndTime's value while no caption runs.
inline constexpr double kNoCaption = 2147483647;

// A caption as the caption box shows it: every line break followed by a blank
// becomes one blank.
std::string CaptionText(const std::string& text);
// The pages of a paged caption, last page first; an empty text has one empty page.
std::vector<std::string> CaptionPages(const std::string& text);

class PlayerClass {
public:
    PlayerClass(ViewerState& state, PlayerView& view) : state_(state), view_(view) {}

    // Set by the player window to end the running playback at the next pass.
    bool StopPlayback = false;

    // Checks the script's timeline (its warnings in a message box) and builds
    // the timeline's pause blocks and length.
    void LoadData();
    // Moves the timeline and the player to a script time.
    void JumpToPos(double newPos);
    // Starts a run; the passes then play it.
    void Play();
    enum class PassResult { Continue, Ended };
    // One pass of the run (with the passes a jump asks for at once).
    PassResult Pass();
    // Ends a running run at once (before the player is replaced or the script
    // is opened anew).
    void Stop();
    bool IsRunning() const { return running_; }

    double TextEndTime() const { return textEndTime_; }
    std::int32_t NextEventIndex() const { return nextEventIndex_; }

private:
    void ClearCaption();
    void ShowCaption(const std::string& text);
    void ShowPagedCaption(const std::string& text);
    void Finish();
    void SetNextEvent(std::int32_t index);
    // The first player event in script order due at `from` or later; -1 when none.
    std::int32_t FindNextEvent(double from, std::string* lastText);
    // Steps NextEventIndex on to the next player event that has a time.
    void AdvanceNextEvent();
    // Keeps NextEventIndex on a used slot of the current script: after the
    // script was replaced under a run it is found again from the time t.
    void CheckNextEvent(double t);

    ViewerState& state_;
    PlayerView& view_;
    bool running_ = false;
    double textEndTime_ = kNoCaption;
    std::int32_t nextEventIndex_ = -1;
    std::int32_t nextEventID_ = 0;  // the ID of the event NextEventIndex named when set
};

}  // namespace mvr::lumetra
