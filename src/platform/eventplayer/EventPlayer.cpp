/*
 * Plays lists of timed notes and patch changes into sinks, from a thread that sleeps until the
 * next event is due. BuildList checks and sorts the caller's records before the lock is taken; the
 * result is then swapped in under mutex_, which guards the state shared with the thread. The
 * thread turns the clock into a beat, merges the lists by their cursors and sends events through
 * their output's route. Lists record the notes they hold and keyCount_ adds these up, so a stop,
 * seek, mute or swap ends just the notes concerned. Calls that change what is due next wake the
 * thread through cv_.
 */
#include "platform/eventplayer/EventPlayer.h"

#include <algorithm>
#include <bitset>
#include <cmath>

#include "platform/numeric/Rounding.h"
#include "platform/process/RealTimeHints.h"

namespace mvr::corvane {
namespace {

// Beats compared against the clock allow for the rounding of a moment to whole
// microseconds and back.
constexpr double kBeatEpsilon = 1e-9;

// Packs output and note into one index: output 2, note 60 gives 316. ReleaseKeyLocked undoes it
// with / 128 and % 128, so the note must stay within 0 to 127.
std::uint16_t KeyOf(int output, int note) { return static_cast<std::uint16_t>(output * 128 + note); }

}  // namespace

EventPlayer::EventPlayer(PlayerTimeSource& time) : time_(time) {
    slotFactor_.fill(1.0f);
    // No lock is needed yet, as the thread starts only on the next line; starting it last lets it
    // find the factors and routes ready.
    RebuildRoutesLocked();
    thread_ = std::thread([this] { ThreadMain(); });
}

EventPlayer::~EventPlayer() {
    {
        std::lock_guard lock(mutex_);
        // A paused player has no notes to end, since Player_Stop and Init_Buffers release them
        // when they pause it.
        if (playing_) {
            playing_ = false;
            EndAllNotesLocked(time_.NowUs());
        }
        // Set under the mutex, so the thread either sees it in its loop test or is already waiting
        // when the notify comes.
        quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

// ---------------------------------------------------------------- outputs

void EventPlayer::SetSynthSink(PlayerSink* sink) {
    std::lock_guard lock(mutex_);
    // Notes end before the route changes, so their note-offs reach the sink and target that got
    // the note-ons. The other setters that rebuild routes keep the same order.
    EndAllNotesLocked(time_.NowUs());
    synthSink_ = sink ? sink : &builtInSynth_;
    RebuildRoutesLocked();
}

void EventPlayer::SetInstrumentSink(PlayerSink* sink) {
    std::lock_guard lock(mutex_);
    EndAllNotesLocked(time_.NowUs());
    instrumentSink_ = sink;
    RebuildRoutesLocked();
}

void EventPlayer::Init_SetOutput(std::int32_t Mode, const OutputHandles& Handles) {
    std::lock_guard lock(mutex_);
    EndAllNotesLocked(time_.NowUs());
    mode_ = Mode;
    handles_ = Handles;
    RebuildRoutesLocked();
}

void EventPlayer::Init_BassStreamData(const StreamTable& Entries) {
    std::lock_guard lock(mutex_);
    EndAllNotesLocked(time_.NowUs());
    streams_ = Entries;
    RebuildRoutesLocked();
}

// Derives each output's sink and target from the mode, handles, stream table and sinks, so it must
// run again whenever one of these changes.
void EventPlayer::RebuildRoutesLocked() {
    for (int o = 0; o < kPlayerOutputs; ++o) {
        Route& r = routes_[static_cast<std::size_t>(o)];
        r = {};
        if (mode_ == kOutputModeMidi) {
            r.sink = &midiSink_;
            // In this mode all outputs share the first handle and differ only by channel: output 5
            // plays on channel 5, and numbers from 16 up wrap round.
            r.target = {handles_[0], static_cast<std::uint8_t>(o % 16)};
        } else if (mode_ == kOutputModeSynth) {
            const StreamEntry& s = streams_[static_cast<std::size_t>(o)];
            if (s.IsVSTi == 1) {
                r.sink = instrumentSink_;
                r.target = {static_cast<std::uint32_t>(s.Handle), static_cast<std::uint8_t>(s.MidiChannel & 0x0F)};
            } else {
                r.sink = synthSink_;
                // An entry without a handle of its own falls back to the one Init_SetOutput gave
                // for this output.
                const auto stream = s.Handle != 0 ? static_cast<std::uint32_t>(s.Handle) : handles_[static_cast<std::size_t>(o)];
                r.target = {stream, 0};
            }
        }
    }
}

void EventPlayer::Deliver(int output, const SinkEvent& event, std::int64_t dueUs) {
    const Route& r = routes_[static_cast<std::size_t>(output)];
    // An output without a sink drops its events, yet the note counts go on as if they had been
    // played.
    if (r.sink) r.sink->Deliver(r.target, event, dueUs);
}

// ---------------------------------------------------------------- lists

bool EventPlayer::BuildList(const RenderEvent* records, std::int32_t lastIndex, PlayList& out) {
    // lastIndex is the index of the closing record, not a count: 5 means a header, four events and
    // the close, and 1 is a valid list with no events.
    if (!records || lastIndex < 1 || lastIndex > kMaxListRecords) return false;
    const RenderEvent& header = records[0];
    if (!IsListHeader(header) || header.Value < 0 || header.Value > kMaxListSlot) return false;
    if (!IsClosingRecord(records[lastIndex])) return false;

    out = {};
    out.present = true;
    out.slot = header.Value;
    out.events.reserve(static_cast<std::size_t>(lastIndex - 1));

    // For each key, the times of the note-ons not yet paired with an off, so that
    // an off at the very time of its on can be kept after it.
    std::vector<std::vector<double>> pendingOns(kPlayerOutputs * 128);
    std::bitset<kPlayerOutputs * 128> onKeys;
    for (std::int32_t i = 1; i < lastIndex; ++i) {
        const RenderEvent& r = records[i];
        // A bad record is skipped without refusing the list. A NaN time in particular would break
        // the ordering that the sort below relies on.
        if (!std::isfinite(r.Time) || r.Channel < 0 || r.Channel >= kPlayerOutputs) continue;
        PlayEvent e;
        e.time = r.Time;
        e.output = static_cast<std::uint8_t>(r.Channel);
        if (r.Note == RenderNote_PatchChange) {
            // Bank and program share one value: 0x0105 is bank 1, program 5, while 0x0285 is
            // skipped because its program, 133, is above 127.
            const int bank = r.Value >> 8;
            const int program = r.Value & 0xFF;
            if (r.Value < 0 || bank > 127 || program > 127) continue;
            e.rank = kPatch;
            e.bank = static_cast<std::uint8_t>(bank);
            e.program = static_cast<std::uint8_t>(program);
        } else if (r.Note >= 0 && r.Note <= 127) {
            if (r.Value < 0 || r.Value > 127) continue;
            e.note = static_cast<std::uint8_t>(r.Note);
            auto& ons = pendingOns[KeyOf(r.Channel, r.Note)];
            if (r.Value > 0) {
                e.rank = kOn;
                e.value = static_cast<std::uint8_t>(r.Value);
                ons.push_back(r.Time);
                onKeys.set(KeyOf(r.Channel, r.Note));
            } else {
                e.rank = kOff;
                if (!ons.empty()) {
                    // An off pairs with the latest open on of its key, in record order. With an on
                    // at beat 4, an off at 4 becomes kLateOff, while an off at 5 stays a plain
                    // kOff.
                    if (ons.back() == r.Time) e.rank = kLateOff;
                    ons.pop_back();
                }
            }
        } else {
            continue;  // a second header, a note out of range
        }
        out.events.push_back(e);
    }
    // ResumeCursorLocked's binary searches and the merge in DispatchDueLocked both need this time
    // order. Being stable, the sort leaves events of equal time and rank in record order.
    std::stable_sort(out.events.begin(), out.events.end(), [](const PlayEvent& a, const PlayEvent& b) {
        if (a.time != b.time) return a.time < b.time;
        return a.rank < b.rank;
    });
    // The list only ever holds keys it starts, so the player thread never grows it.
    out.held.reserve(onKeys.count());
    return true;
}

std::int16_t EventPlayer::Init_Buffers(std::int32_t LastListIndex, std::int32_t LongestList) {
    // The first argument is a last index, so 3 makes four lists and -1 makes none.
    if (LastListIndex < -1 || LastListIndex >= kMaxLists || LongestList < 0 || LongestList > kMaxListRecords)
        return 0;
    std::lock_guard lock(mutex_);
    if (playing_) {
        playing_ = false;
        cv_.notify_all();
    }
    // Must come before the lists are replaced: they hold the record of sounding notes, and without
    // it keyCount_ would never come back down.
    EndAllNotesLocked(time_.NowUs());
    lists_.assign(static_cast<std::size_t>(LastListIndex + 1), PlayList{});
    buffersReady_ = true;
    // Until Player_SetPos is called, no event counts as lying before the start.
    startBeat_ = -std::numeric_limits<double>::infinity();
    anyHandedOver_ = false;
    return 1;
}

bool EventPlayer::AddEvents(std::int32_t ListNumber, const RenderEvent* Records, std::int32_t LastIndex) {
    PlayList list;
    if (!BuildList(Records, LastIndex, list)) return false;  // built outside the lock
    PlayList retired;  // freed after the lock is released
    std::lock_guard lock(mutex_);
    if (!buffersReady_ || ListNumber < 0 || ListNumber >= static_cast<std::int32_t>(lists_.size())) return false;
    retired = ReplaceListLocked(static_cast<std::size_t>(ListNumber), std::move(list));
    // The new list may hold an event earlier than the one the thread is sleeping towards.
    cv_.notify_all();
    return true;
}

bool EventPlayer::Channel_UpdateModded(std::int32_t ListNumber, const RenderEvent* Records, std::int32_t LastIndex) {
    PlayList list;
    if (!BuildList(Records, LastIndex, list)) return false;
    PlayList retired;  // freed after the lock is released
    std::lock_guard lock(mutex_);
    // The list count stands for "not found". ListNumber is taken only if the list there has the
    // new list's slot; otherwise the first present list with that slot is replaced, and without
    // one the update is refused.
    std::size_t target = lists_.size();
    if (ListNumber >= 0 && ListNumber < static_cast<std::int32_t>(lists_.size()) &&
        lists_[static_cast<std::size_t>(ListNumber)].present &&
        lists_[static_cast<std::size_t>(ListNumber)].slot == list.slot) {
        target = static_cast<std::size_t>(ListNumber);
    } else {
        for (std::size_t i = 0; i < lists_.size(); ++i)
            if (lists_[i].present && lists_[i].slot == list.slot) {
                target = i;
                break;
            }
    }
    if (target == lists_.size()) return false;
    retired = ReplaceListLocked(target, std::move(list));
    cv_.notify_all();
    return true;
}

// Answers the index of the first event still to play, the later of two limits. An event exactly on
// the start beat plays, but one exactly on the handed-over beat does not: with start 4 and handed
// through 6.5, play resumes after 6.5.
std::size_t EventPlayer::ResumeCursorLocked(const PlayList& list) const {
    const auto& ev = list.events;
    // Events before the start position never play.
    const auto fromStart = static_cast<std::size_t>(
        std::lower_bound(ev.begin(), ev.end(), startBeat_, [](const PlayEvent& e, double b) { return e.time < b; }) -
        ev.begin());
    if (!anyHandedOver_) return fromStart;
    // Nor do those at or before the moment already handed over.
    const double through = handedThrough_ + kBeatEpsilon;
    const auto afterHanded = static_cast<std::size_t>(
        std::upper_bound(ev.begin(), ev.end(), through, [](double b, const PlayEvent& e) { return b < e.time; }) -
        ev.begin());
    return std::max(fromStart, afterHanded);
}

// Swaps in a new list without cutting notes that both versions have sounding, and returns the old
// one for the caller to free outside the lock. The caller must have checked the index.
EventPlayer::PlayList EventPlayer::ReplaceListLocked(std::size_t index, PlayList&& list) {
    const std::int64_t now = time_.NowUs();
    PlayList& old = lists_[index];
    // Set first, because the scan below reads the events up to the cursor.
    list.cursor = ResumeCursorLocked(list);

    // Notes of the new list sounding at the resume point: ons before the cursor
    // not yet matched by an off before it.
    std::vector<Held> spanning;
    // With a muted slot nothing is collected here, so all notes the old list held are released.
    if (old.present && !old.held.empty() && !SlotMuted(list.slot)) {
        for (std::size_t i = 0; i < list.cursor; ++i) {
            const PlayEvent& e = list.events[i];
            if (e.rank == kPatch) continue;
            const auto key = KeyOf(e.output, e.note);
            auto it = std::find_if(spanning.begin(), spanning.end(), [&](const Held& h) { return h.key == key; });
            if (e.rank == kOn) {
                if (it == spanning.end()) spanning.push_back({key, 1});
                else ++it->count;
            } else if (it != spanning.end() && it->count > 0) {
                --it->count;
            }
        }
    }

    if (old.present) {
        for (const Held& h : old.held) {
            auto it = std::find_if(spanning.begin(), spanning.end(), [&](const Held& s) { return s.key == h.key; });
            // Holds common to both lists carry on without a new note-on. If the old list holds a
            // key twice and the new one spans it once, one hold is kept and one released.
            const std::uint16_t keep = it == spanning.end() ? 0 : std::min(h.count, it->count);
            if (keep > 0) list.held.push_back({h.key, keep});
            if (h.count > keep) ReleaseKeyLocked(h.key, static_cast<std::uint16_t>(h.count - keep), now);
        }
    }
    // The list handed back still names its old holds, but they are already settled above and must
    // not be released again.
    std::swap(old, list);
    return std::move(list);
}

void EventPlayer::Player_SetPos(double Beat) {
    if (!std::isfinite(Beat)) return;
    std::lock_guard lock(mutex_);
    EndAllNotesLocked(time_.NowUs());
    startBeat_ = Beat;
    // Cleared before the cursors are set, so that ResumeCursorLocked goes by the start beat alone;
    // otherwise a jump backwards would skip all that had been handed over.
    anyHandedOver_ = false;
    for (auto& list : lists_)
        if (list.present) list.cursor = ResumeCursorLocked(list);
    cv_.notify_all();
}

// ---------------------------------------------------------------- channels

void EventPlayer::Channel_SetVolFactor(std::int32_t Slot, float Factor) {
    if (Slot < 0 || Slot > kMaxListSlot || std::isnan(Factor)) return;
    std::lock_guard lock(mutex_);
    // A negative factor becomes 0, which silences the slot. The factor is applied when a note-on
    // is dispatched, so notes already sounding keep their velocity.
    slotFactor_[static_cast<std::size_t>(Slot)] = std::max(0.0f, Factor);
}

void EventPlayer::Channel_SetMute(std::int32_t Slot, std::int32_t Muted) {
    if (Slot < 0 || Slot > kMaxListSlot) return;
    std::lock_guard lock(mutex_);
    const bool muted = Muted != 0;
    slotMuted_[static_cast<std::size_t>(Slot)] = muted;
    // Unmuting starts nothing by itself: the cursor moved on during the mute, so the slot is heard
    // again from its next note-on.
    if (!muted) return;
    const std::int64_t now = time_.NowUs();
    for (auto& list : lists_)
        if (list.present && list.slot == Slot) EndListNotesLocked(list, now);
}

void EventPlayer::Player_SetRecChannelI(std::int32_t Slot) {
    std::lock_guard lock(mutex_);
    // No range check is needed, as the value is only compared with list slots; one that matches
    // none turns the live-note handling off.
    recSlot_ = Slot;
}

void EventPlayer::Player_CopyRecActiveNotes(const LiveNoteTable& Counts) {
    std::lock_guard lock(mutex_);
    live_ = Counts;
}

// ---------------------------------------------------------------- clock

void EventPlayer::clock_SetPars(float Factor, std::int32_t BPM, double BaseMS, std::int32_t SegStartMS,
                                double SegStartBeat) {
    {
        std::lock_guard lock(mutex_);
        pars_ = {Factor, BPM, BaseMS, SegStartMS, SegStartBeat};
    }
    // The thread's deadline was worked out from the old parameters and has to be computed afresh.
    cv_.notify_all();
}

std::int32_t EventPlayer::clock_CheckValid(double StartBeat) {
    std::lock_guard lock(mutex_);
    if (!ClockParsUsable(pars_) || !std::isfinite(StartBeat)) return 1;
    const double nowMs = static_cast<double>(time_.NowUs()) / 1000.0;
    // Accepts with 0 when the moment the parameters give for StartBeat lies within the tolerance
    // of now, on either side.
    return std::abs(MomentOf(pars_, StartBeat) - nowMs) <= kClockToleranceMs ? 0 : 1;
}

double EventPlayer::PositionAtUs(std::int64_t us) const {
    std::lock_guard lock(mutex_);
    return PositionAt(pars_, static_cast<double>(us) / 1000.0);
}

std::int64_t EventPlayer::MomentUsLocked(double beat) const {
    // Rounded up so that the moment is not before the beat: 1.0002 ms gives 1001 microseconds. The
    // limits below avoid a cast that would overflow, and the negated test also catches NaN.
    const double us = std::ceil(MomentOf(pars_, beat) * 1000.0);
    if (!(us < 9.0e18)) return kNoDeadline - 1;
    if (us < -9.0e18) return -kNoDeadline;
    return static_cast<std::int64_t>(us);
}

// ---------------------------------------------------------------- run state

void EventPlayer::Player_Start() {
    {
        std::lock_guard lock(mutex_);
        if (playing_ || !ClockParsUsable(pars_)) return;
        // The largest lead among the routed sinks counts for all outputs and stays fixed until the
        // next start.
        std::int64_t lead = 0;
        for (const Route& r : routes_)
            if (r.sink) lead = std::max(lead, r.sink->LeadUs());
        leadUs_ = lead;
        playing_ = true;
    }
    cv_.notify_all();
}

void EventPlayer::Player_Stop() {
    {
        std::lock_guard lock(mutex_);
        if (!playing_) return;
        playing_ = false;
        EndAllNotesLocked(time_.NowUs());
    }
    cv_.notify_all();
}

std::int16_t EventPlayer::Player_IsPaused() {
    std::lock_guard lock(mutex_);
    return playing_ ? 0 : 1;
}

float EventPlayer::ChannelVolFactor(std::int32_t Slot) const {
    if (Slot < 0 || Slot > kMaxListSlot) return 1.0f;
    std::lock_guard lock(mutex_);
    return slotFactor_[static_cast<std::size_t>(Slot)];
}

int EventPlayer::SoundingNoteCount() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Counts sounding keys, not holds: a key held by two lists counts once.
    for (auto c : keyCount_) n += c > 0 ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- notes

void EventPlayer::ReleaseKeyLocked(std::uint16_t key, std::uint16_t count, std::int64_t dueUs) {
    // The count covers the holds of all lists, and only the last one to go sends the note-off.
    // With two holds, releasing one leaves the key sounding.
    auto& held = keyCount_[key];
    held = held > count ? static_cast<std::uint16_t>(held - count) : 0;
    if (held > 0) return;
    SinkEvent off;
    off.kind = SinkEvent::Kind::NoteOff;
    off.output = static_cast<std::uint8_t>(key / 128);
    off.note = static_cast<std::uint8_t>(key % 128);
    // Never before the on that a sink rendering ahead may still have queued.
    Deliver(off.output, off, std::max(dueUs, keyOnDue_[key]));
    keyOnDue_[key] = 0;
}

void EventPlayer::EndListNotesLocked(PlayList& list, std::int64_t nowUs) {
    for (const Held& h : list.held) ReleaseKeyLocked(h.key, h.count, nowUs);
    // Clearing keeps the capacity BuildList reserved, so later note-ons still need no allocation.
    list.held.clear();
}

void EventPlayer::EndAllNotesLocked(std::int64_t nowUs) {
    for (auto& list : lists_)
        if (list.present) EndListNotesLocked(list, nowUs);
}

void EventPlayer::DispatchLocked(PlayList& list, const PlayEvent& e) {
    // The sink gets the event's own moment, not the time of dispatch, so a late wake does not
    // shift the timestamp.
    const std::int64_t due = MomentUsLocked(e.time);
    if (e.rank == kPatch) {
        SinkEvent patch;
        patch.kind = SinkEvent::Kind::Patch;
        patch.output = e.output;
        patch.bank = e.bank;
        patch.program = e.program;
        Deliver(e.output, patch, due);
        return;
    }
    const std::uint16_t key = KeyOf(e.output, e.note);
    // Applies only to lists of the recording slot, and goes by note number whatever the output.
    const bool liveHeld = list.slot == recSlot_ && live_[e.note] > 0;
    auto held = std::find_if(list.held.begin(), list.held.end(), [&](const Held& h) { return h.key == key; });

    if (e.rank == kOn) {
        // No hold is recorded for a skipped note-on, so its note-off later finds nothing and is
        // dropped as well.
        if (SlotMuted(list.slot) || liveHeld) return;
        // Velocity 100 at factor 0.5 gives 50, and at factor 2 it is capped at 127. Velocity 1 at
        // 0.25 rounds to 0 and is dropped, since MIDI reads a note-on of velocity 0 as a note-off.
        const double scaled = RoundHalfEven(static_cast<double>(e.value) * slotFactor_[static_cast<std::size_t>(list.slot)]);
        if (!(scaled >= 1.0)) return;  // scaled to silence
        const auto velocity = static_cast<std::uint8_t>(std::min(127.0, scaled));
        constexpr std::uint16_t kMaxHolds = 0xFFFF;
        // One more hold would wrap the 16-bit count to 0, so the note-on is dropped instead.
        if (keyCount_[key] == kMaxHolds || (held != list.held.end() && held->count == kMaxHolds)) return;
        if (held == list.held.end()) list.held.push_back({key, 1});
        else ++held->count;
        ++keyCount_[key];
        // Keeps the latest on's moment, which ReleaseKeyLocked uses as the earliest time for the
        // note-off.
        keyOnDue_[key] = std::max(keyOnDue_[key], due);
        SinkEvent on;
        on.kind = SinkEvent::Kind::NoteOn;
        on.output = e.output;
        on.note = e.note;
        on.velocity = velocity;
        Deliver(e.output, on, due);
        return;
    }

    // A note-off ends only a note this list holds.
    if (held == list.held.end()) return;
    if (--held->count == 0) list.held.erase(held);
    if (liveHeld) {
        // The key is held live: the player lets go of it without a note-off.
        auto& count = keyCount_[key];
        if (count > 0) --count;
        if (count == 0) keyOnDue_[key] = 0;
        return;
    }
    ReleaseKeyLocked(key, 1, due);
}

// Hands over every event up to now plus the lead, then answers when the thread should wake for the
// next one.
std::int64_t EventPlayer::DispatchDueLocked(std::int64_t nowUs) {
    // Parameters that give no position hold everything until usable ones come.
    if (!ClockParsUsable(pars_)) return kNoDeadline;
    const std::int64_t horizonUs = nowUs + leadUs_;
    const double horizonBeat = PositionAt(pars_, static_cast<double>(horizonUs) / 1000.0) + kBeatEpsilon;
    for (;;) {
        PlayList* best = nullptr;
        // Picks the earliest event over all lists. At the same beat the lower rank goes first, and
        // at equal rank the list with the lower index.
        for (auto& list : lists_) {
            if (!list.present || list.cursor >= list.events.size()) continue;
            const PlayEvent& e = list.events[list.cursor];
            if (e.time > horizonBeat) continue;
            if (!best) {
                best = &list;
                continue;
            }
            const PlayEvent& b = best->events[best->cursor];
            if (e.time < b.time || (e.time == b.time && e.rank < b.rank)) best = &list;
        }
        if (!best) break;
        const PlayEvent e = best->events[best->cursor++];
        DispatchLocked(*best, e);
    }
    const double through = horizonBeat - kBeatEpsilon;
    // Never moves back within a run, even if new clock parameters put the position earlier, so a
    // list swapped in then does not repeat events already handed over.
    handedThrough_ = anyHandedOver_ ? std::max(handedThrough_, through) : through;
    anyHandedOver_ = true;

    double next = std::numeric_limits<double>::infinity();
    for (const auto& list : lists_)
        if (list.present && list.cursor < list.events.size()) next = std::min(next, list.events[list.cursor].time);
    if (!std::isfinite(next)) return kNoDeadline;
    // An event due at 5,000,000 microseconds with a lead of 20,000 wakes the thread at 4,980,000.
    // Rounding may put that at or before now, and the minimum of one microsecond ahead keeps the
    // loop from spinning.
    const std::int64_t wake = MomentUsLocked(next) - leadUs_;
    return std::max(wake, nowUs + 1);
}

void EventPlayer::ThreadMain() {
    process::SetRealTimeHints("mvr-player");
    std::unique_lock lock(mutex_);
    while (!quit_) {
        // A paused player waits without a deadline until it is notified. Waking early does no
        // harm, as each pass works out afresh what is due.
        std::int64_t deadline = kNoDeadline;
        if (playing_) deadline = DispatchDueLocked(time_.NowUs());
        time_.WaitUntil(cv_, lock, deadline);
    }
}

}  // namespace mvr::corvane
