/*
 * Runs a script of timed events against the video timeline. Play starts a run, and repeated calls
 * of Pass compare the current time with the one pending event, carry it out and move on to the
 * next. The pending event is kept as a slot index with its ID, so that a script changed meanwhile
 * is noticed and searched again. JumpToPos rebuilds caption and pending event for a new position,
 * and Finish ends a run by pausing the video and telling the view.
 */
#include "tools/lumetra/PlayerClass.h"

#include <cmath>

#include "base/TextRoutines.h"
#include "platform/ui/Ui.h"

namespace mvr::lumetra {

std::string CaptionText(const std::string& text) { return ReplaceAll(text, "\r\n ", " "); }

// Splits at ">>" and returns the pages in reverse, so the first page to show is at the back:
// "a>>b>>c" gives c, b, a. Text without a separator gives one page.
std::vector<std::string> CaptionPages(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(">>", from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    std::vector<std::string> pages(parts.rbegin(), parts.rend());
    for (std::string& page : pages) {
        page = CaptionText(page);
        // A line break straight after ">>" would otherwise leave an empty first line on the page.
        if (page.rfind("\r\n", 0) == 0) page.erase(0, 2);
    }
    return pages;
}

void PlayerClass::LoadData() {
    const std::string warnings = state_.Script.ValidateTimeline();
    if (!warnings.empty()) ui::MsgBox(warnings, ui::Buttons::OK, ui::Icon::None, kLumetraTitle);
    if (state_.VideoPos) state_.VideoPos->UpdateVideoLength();
}

void PlayerClass::ClearCaption() {
    view_.SetCaptionText({});
    view_.SetNextButtonVisible(false);
    textEndTime_ = kNoCaption;
}

void PlayerClass::ShowCaption(const std::string& text) {
    view_.StartHighlightFlash();
    view_.SetCaptionText(CaptionText(text));
}

void PlayerClass::ShowPagedCaption(const std::string& text) {
    state_.TextPages = CaptionPages(text);
    const auto last = static_cast<std::int32_t>(state_.TextPages.size()) - 1;
    // The last element is shown now, so the index points at the page after it: 1 for three pages,
    // -1 when there is no further page.
    state_.TextPageIndex = last - 1;
    view_.StartHighlightFlash();
    view_.SetCaptionText(state_.TextPages.back());
    view_.SetPauseNoticeVisible(true);
    view_.SetNextButtonVisible(true);
}

void PlayerClass::SetNextEvent(std::int32_t index) {
    nextEventIndex_ = index;
    nextEventID_ = index >= 0 ? state_.Script.Events[static_cast<std::size_t>(index)].ID : 0;
}

// Returns the first player event at or after `from` in timeline order, or -1. With lastText it
// also collects the text events passed on the way, and sets textEndTime_ when one still runs: a
// text at 10 lasting 5 ends at 15, so from 12 it is still due. Without lastText the caption's end
// stays untouched.
std::int32_t PlayerClass::FindNextEvent(double from, std::string* lastText) {
    const ScriptModel& script = state_.Script;
    for (const std::int32_t slot : script.OrderedSlots()) {
        const ScriptEvent& e = script.Events[static_cast<std::size_t>(slot)];
        if (!IsPlayerEvent(e.EventType) || e.AbsTime == -1) continue;
        if (e.AbsTime >= from) return slot;
        if (lastText && e.EventType == TextEvent) {
            const double end = e.AbsTime + e.Value;
            *lastText = e.Text;
            if (from < end) textEndTime_ = end;
        }
    }
    return -1;
}

void PlayerClass::JumpToPos(double newPos) {
    VideoPosWrapperClass* timeline = state_.VideoPos.get();
    const double length = timeline ? timeline->GetVideoLength() : 0;
    // Written as a negation so that NaN also becomes 0.
    if (!(newPos >= 0)) newPos = 0;
    if (newPos > length) newPos = length;
    if (timeline) timeline->JumpToPos(newPos);
    // Has to come before FindNextEvent, which sets textEndTime_ again only if a caption covers the
    // new position; a leftover end time would bring back a caption wrongly.
    ClearCaption();
    state_.Script.ClearShownFlags();
    std::string lastText;
    const std::int32_t next = FindNextEvent(newPos, &lastText);
    if (textEndTime_ != kNoCaption && newPos < textEndTime_) ShowCaption(lastText);
    SetNextEvent(next);
}

void PlayerClass::AdvanceNextEvent() {
    const ScriptModel& script = state_.Script;
    std::int32_t at = nextEventIndex_;
    // The step limit ends the walk even if the chain of next indexes never reached its end.
    for (std::size_t steps = 0; steps <= script.Events.size(); ++steps) {
        at = script.NextIndex(at);
        if (at < 0) break;
        const ScriptEvent& e = script.Events[static_cast<std::size_t>(at)];
        if (IsPlayerEvent(e.EventType) && e.AbsTime != -1) break;
    }
    SetNextEvent(at);
}

void PlayerClass::CheckNextEvent(double t) {
    if (nextEventIndex_ < 0) return;
    const auto& events = state_.Script.Events;
    const auto i = static_cast<std::size_t>(nextEventIndex_);
    // The ID is compared as well as the slot, because a slot in use may by now hold a different
    // event.
    if (i < events.size() && events[i].Used != 0 && events[i].ID == nextEventID_) return;
    SetNextEvent(FindNextEvent(t, nullptr));
}

void PlayerClass::Play() {
    if (state_.VideoPos) state_.VideoPos->Play();
    StopPlayback = false;
    running_ = true;
}

void PlayerClass::Finish() {
    running_ = false;
    if (state_.VideoPos) state_.VideoPos->Pause();
    view_.PlaybackEnded();
}

void PlayerClass::Stop() {
    if (running_) Finish();
}

PlayerClass::PassResult PlayerClass::Pass() {
    if (!running_) return PassResult::Ended;
    // A jump runs the next pass at once. Every jump lands beyond the skip that
    // made it, so the passes in a row are at most one per event.
    for (std::size_t passes = 0; passes <= state_.Script.Events.size() + 1; ++passes) {
        VideoPosWrapperClass* timeline = state_.VideoPos.get();
        if (StopPlayback || !timeline) {
            Finish();
            return PassResult::Ended;
        }
        const double t = timeline->GetCurTimePos();
        if (t > timeline->GetVideoLength() || timeline->VideoEnded()) {
            Finish();
            return PassResult::Ended;
        }
        // Expiry is handled before the pending event, so a caption starting at this very time is
        // not cleared by the old one's end.
        if (t >= textEndTime_) ClearCaption();
        CheckNextEvent(t);
        if (nextEventIndex_ < 0) return PassResult::Continue;
        ScriptEvent& e = state_.Script.Events[static_cast<std::size_t>(nextEventIndex_)];
        if (!(t >= e.AbsTime)) return PassResult::Continue;
        switch (e.EventType) {
            case TextEvent:
                ShowCaption(e.Text);
                textEndTime_ = t + e.Value;
                break;
            case SkipSeconds: {
                // A skip that would not get past itself (of 0 seconds or less, or
                // at the very end) jumps nowhere; the next event follows.
                const double target = std::fmin(e.AbsTime + e.Value, timeline->GetVideoLength());
                // The target is capped at the video's length: a skip of 5 at 10 in a video of 12
                // lands on 12, but the same skip at 12 goes nowhere.
                if (target > e.AbsTime) {
                    JumpToPos(e.AbsTime + e.Value);
                    continue;
                }
                break;
            }
            case TextWithNext:
                // The first arrival shows the pages and ends the run without advancing. After the
                // next Play the same event is still pending, but its Shown flag lets it pass;
                // JumpToPos clears the flags, so the event can stop playback again.
                if (e.Shown == 0) {
                    ShowPagedCaption(e.Text);
                    // The time stands still while paused, so the caption goes half a second after
                    // playback resumes.
                    textEndTime_ = t + 0.5;
                    e.Shown = -1;
                    Finish();
                    return PassResult::Ended;
                }
                break;
            default:
                break;
        }
        // One event is carried out per pass; a second one due at the same time waits for the next
        // call.
        AdvanceNextEvent();
        return PassResult::Continue;
    }
    return PassResult::Continue;
}

}  // namespace mvr::lumetra
