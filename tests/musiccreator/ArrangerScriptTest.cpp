// Long scripts of random arranger operations (fixed seeds): adding lanes and
// events, inserting and removing bars, selecting, copying and pasting bars and
// events, deleting lanes and snapshot round trips, run on the song and on a
// plain reference written from the rules, compared after every step: the
// stored snapshot bytes, the bars in use, the next ID and the clipboard.

#include "ArrangerTestSupport.h"

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

namespace mvr::test::mc_arr {
namespace {

using namespace arranger;

// Little-endian bytes, written field by field.
class Out {
public:
    // Going through the unsigned type keeps the shifts free of sign bits, and the low byte goes
    // out first whatever the host's byte order: an int32 of -2 becomes FE FF FF FF.
    template <typename T>
    void Put(T v) {
        using U = std::make_unsigned_t<T>;
        const U u = static_cast<U>(v);
        for (std::size_t i = 0; i < sizeof(T); ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
    }
    // Floats are stored by their bit pattern, so the comparison is exact: a start time that
    // differs in its last bit, or 0.0 against -0.0, counts as a difference.
    void Put(float v) { Put(std::bit_cast<std::int32_t>(v)); }
    // Arrays go out without a length in front, since their size is fixed by the type. This
    // overload is more specialised than the plain template, which could not make an unsigned type
    // of an array.
    template <std::size_t N>
    void Put(const std::array<std::uint8_t, N>& a) {
        for (std::uint8_t b : a) Put(b);
    }
    template <std::size_t N>
    void Put(const std::array<char, N>& a) {
        for (char c : a) Put(static_cast<std::uint8_t>(c));
    }
    std::string s;
};

// The three record writers must follow the snapshot's field order and widths exactly, because
// their output is compared with MCSnapshotBytes byte for byte. A field added to a record needs its
// line here at the same place.
void Store(Out& o, const BarsData& b) {
    o.Put(b.ChordNote);
    o.Put(b.ChordType);
    o.Put(b.HasChord);
    o.Put(b.BarMoveFlag);
    o.Put(b.Selected);
}
void Store(Out& o, const MCData& d) {
    o.Put(d.Used);
    o.Put(d.StartTime);
    o.Put(d.Length);
    o.Put(d.Selected);
    o.Put(d.IsTemplate);
    o.Put(d.BarMoveFlag);
    o.Put(d.BarMoveStart);
    o.Put(d.BarMoveLength);
    o.Put(d.ChannelIndex);
    o.Put(d.PlayLength);
    o.Put(d.TrackID);
    o.Put(d.ID);
    o.Put(d.CtrlData);
}
void Store(Out& o, const MCChannelData& c) {
    o.Put(c.DisplayOrder);
    o.Put(c.TrackID);
    o.Put(c.ChannelID);
    o.Put(c.StyleName);
    o.Put(c.InstanceN);
    o.Put(c.Style);
    o.Put(c.Auto);
    o.Put(c.PlayerSlot);
    o.Put(c.Used);
    o.Put(c.Reserved);
}
// The number in front is the last index, not the count: 101 records are announced as 100 and an
// empty list as -1.
template <typename R>
void StoreAll(Out& o, const std::vector<R>& v) {
    o.Put(static_cast<std::int32_t>(v.size()) - 1);
    for (const R& r : v) Store(o, r);
}

// The arranger's song, kept the plain way: the rules applied one by one.
struct Reference {
    std::int32_t keyNote = 0, keyMode = 0;
    // The first comparison comes right after step 0, so these sizes must match a freshly set up
    // song. 101 records are indexes 0 to 100, and a last bar of 10 is also what Fit gives for a
    // song without events.
    std::vector<BarsData> bars = std::vector<BarsData>(101);
    std::vector<MCData> events = std::vector<MCData>(101);
    std::vector<MCChannelData> lanes = std::vector<MCChannelData>(6);
    std::int32_t lastBar = 10;
    // IDs start at the lowest int32 and count up. Deleting an event does not give its ID back.
    std::int32_t nextID = std::numeric_limits<std::int32_t>::min();
    // 0 is nothing copied yet, 1 is events, 2 is bars. The test therefore needs the arranger's
    // clipboard to be empty when it starts.
    std::int32_t clipKind = 0;
    std::vector<BarsData> clipBars;
    std::vector<MCData> clipEvents;

    // The last bar in use, the next ID and the clipboard are not part of these bytes, so the test
    // compares them separately.
    std::string Bytes() const {
        Out o;
        o.Put(keyNote);
        o.Put(keyMode);
        StoreAll(o, bars);
        StoreAll(o, events);
        StoreAll(o, lanes);
        return o.s;
    }

    // Moves the last bar in use. Bars that come into use lose their chord flag and selection but
    // keep the old ChordNote and ChordType, which still show in the bytes. When the song shrinks,
    // the bars left behind stay untouched until they come into use again, and the array keeps its
    // size.
    void SetLast(std::int32_t n) {
        while (static_cast<std::int32_t>(bars.size()) < n + 1) bars.resize(bars.size() + 100);
        for (std::int32_t b = lastBar + 1; b <= n; ++b) {
            bars[static_cast<std::size_t>(b)].HasChord = 0;
            bars[static_cast<std::size_t>(b)].Selected = 0;
        }
        lastBar = n;
    }
    // Sets the last bar from the latest event end: rounded to a beat, divided by 4, rounded again,
    // plus 10. An end at beat 31 gives 7.75, so 8, so bar 18. Halves go to the even number in the
    // default rounding mode: an end at 10 gives 2.5, so 2, so bar 12.
    void Fit() {
        float end = 0.0f;
        for (const MCData& d : events)
            if (d.Used) end = std::max(end, d.StartTime + d.Length);
        const double length = std::nearbyint(end);
        const auto n = static_cast<std::int32_t>(std::nearbyint(length / 4.0)) + 10;
        if (n != lastBar || static_cast<std::int32_t>(bars.size()) <= n) SetLast(n);
    }
    // Lanes are found by TrackID among the records in use. -1 means the lane was deleted, and
    // pasting then drops the copy.
    std::int32_t LaneOf(std::int16_t track) const {
        for (std::size_t i = 0; i < lanes.size(); ++i)
            if (lanes[i].Used && lanes[i].TrackID == track) return static_cast<std::int32_t>(i);
        return -1;
    }
    // Takes the first free slot, or grows the array by 41 when there is none (101 becomes 142).
    // Fields not set here, such as PlayLength and the BarMove ones, keep what the slot's former
    // event left, and the byte comparison sees that too.
    std::int32_t Add(std::int32_t lane, float start, float length) {
        std::size_t slot = 0;
        while (slot < events.size() && events[slot].Used) ++slot;
        if (slot == events.size()) events.resize(events.size() + 41);
        const std::int16_t track = lanes[static_cast<std::size_t>(lane)].TrackID;
        MCData& d = events[slot];
        d.Used = -1;
        d.StartTime = std::max(start, 0.0f);
        d.Length = length;
        d.Selected = 0;
        d.IsTemplate = 0;
        d.TrackID = track;
        d.ID = nextID++;
        d.CtrlData = {};
        // A new event takes over the control data of its lane's template, the first one in slot
        // order. Without a template the data stays zeroed.
        for (const MCData& t : events)
            if (&t != &d && t.Used && t.TrackID == track && t.IsTemplate) {
                d.CtrlData = t.CtrlData;
                break;
            }
        Fit();
        return static_cast<std::int32_t>(slot);
    }
    // Inserting 3 bars at bar 2 moves events starting at beat 8 or later by 12 beats. An event
    // that starts earlier and reaches past beat 8 is neither moved nor split. The last bar simply
    // grows by n, without a Fit.
    bool Insert(std::int32_t at, std::int32_t n) {
        if (at < 0 || n < 1 || at > lastBar) return false;
        for (MCData& d : events)
            if (d.Used && d.StartTime >= 4.0f * static_cast<float>(at)) d.StartTime += 4.0f * static_cast<float>(n);
        // This must come before the bars are moved: it grows the array to hold the new last bar,
        // so the n records that drop off the array's end lie beyond the bars that were in use.
        SetLast(lastBar + n);
        // The bars from `at` on move up by n; the n new bars keep their bytes without a chord.
        std::vector<BarsData> moved(bars.begin() + at, bars.end() - n);
        for (std::int32_t i = 0; i < n; ++i) bars[static_cast<std::size_t>(at + i)].HasChord = 0;
        std::copy(moved.begin(), moved.end(), bars.begin() + at + n);
        return true;
    }
    // Removing 2 bars at bar 2 covers beats 8 to 16: events starting in there go, and those from
    // beat 16 on move back by 8. The last bar in use is left as it was, since nothing is fitted
    // here.
    bool Remove(std::int32_t at, std::int32_t n) {
        if (at < 0 || n < 1 || at > lastBar || at >= static_cast<std::int32_t>(bars.size())) return false;
        n = std::min<std::int32_t>(n, static_cast<std::int32_t>(bars.size()) - at);
        const float c = 4.0f * static_cast<float>(at), shift = 4.0f * static_cast<float>(n), e = c + shift;
        for (MCData& d : events) {
            if (!d.Used) continue;
            if (d.StartTime >= c && d.StartTime < e) d.Used = 0;
            else if (d.StartTime >= e) d.StartTime -= shift;
        }
        // An event reaching over the cut now ends at it, even if it went on past the removed bars.
        // From beat 6 it keeps 2 beats; from 7.5 only half a beat would be left, so it is deleted.
        // Events moved back in the first pass start at the cut or later and are not touched again.
        for (MCData& d : events)
            if (d.Used && d.StartTime < c && c < d.StartTime + d.Length) {
                if (c - d.StartTime < 1.0f) d.Used = 0;
                else d.Length = c - d.StartTime;
            }
        // The removed bars leave; the array's last n bars stay as they were, without a chord.
        std::vector<BarsData> tail(bars.end() - n, bars.end());
        // The tail has to be copied before this erase, which shifts or drops those records. With
        // 101 bars and n = 2, bars 99 and 100 move to 97 and 98, and their copies fill 99 and 100
        // again.
        bars.erase(bars.begin() + at, bars.begin() + at + n);
        for (BarsData& b : tail) b.HasChord = 0;
        bars.insert(bars.end(), tail.begin(), tail.end());
        return true;
    }
    // The selected run, or nothing for none or a gap.
    std::optional<std::pair<std::int32_t, std::int32_t>> Run() const {
        // The whole array is searched, so a gap counts even past the last bar in use. The run is
        // cut to the last bar only afterwards: 9 to 12 selected with last bar 10 gives 9 to 10.
        std::vector<std::int32_t> selected;
        for (std::size_t b = 0; b < bars.size(); ++b)
            if (bars[b].Selected) selected.push_back(static_cast<std::int32_t>(b));
        for (std::size_t k = 1; k < selected.size(); ++k)
            if (selected[k] != selected[k - 1] + 1) return std::nullopt;
        if (selected.empty() || selected.front() > lastBar) return std::nullopt;
        return std::make_pair(selected.front(), std::min(selected.back(), lastBar));
    }
    // Without a valid run the old clipboard stays whole. Events belong to the run by their start
    // alone: for bars 1 and 2, beats 4 to 12, an event at 8.5 is kept as 4.5, while one at 12, or
    // one reaching in from beat 3, is left out.
    void CopyBars() {
        const auto run = Run();
        if (!run) return;
        clipKind = 2;
        clipBars.assign(bars.begin() + run->first, bars.begin() + run->second + 1);
        clipEvents.clear();
        const float from = 4.0f * static_cast<float>(run->first), to = 4.0f * static_cast<float>(run->second) + 4.0f;
        for (const MCData& d : events)
            if (d.Used && d.StartTime >= from && d.StartTime < to) {
                clipEvents.push_back(d);
                clipEvents.back().StartTime -= from;
            }
    }
    void CopyEvents() {
        std::vector<MCData> copied;
        for (const MCData& d : events)
            if (d.Used && d.Selected == -1) copied.push_back(d);
        if (copied.empty()) return;
        float m = 9000000.0f;
        for (const MCData& d : copied) m = std::min(m, d.StartTime);
        // The earliest start is rounded to a beat before its bar is taken, so 7.6 counts as beat
        // 8, bar 2, and is stored as -0.4. PasteEvents limits the resulting start to beat 0 for
        // this reason.
        const auto k = static_cast<std::int32_t>(std::nearbyint(m));
        for (MCData& d : copied) d.StartTime -= 4.0f * static_cast<float>(k / 4);
        // clipBars keeps the bars of an earlier copy here, so they mean something only while the
        // kind is 2.
        clipKind = 1;
        clipEvents = copied;
    }
    // Works for both clipboard kinds, so copied bars can also have just their events pasted.
    // Copies go in one by one, and each is checked against those already pasted as well as the
    // older events.
    void PasteEvents(std::int32_t bar) {
        if (bar < 0 || clipKind == 0) return;
        for (const MCData& c : clipEvents) {
            const float s = std::max(4.0f * static_cast<float>(bar) + c.StartTime, 0.0f), t = s + c.Length;
            bool paste = true;
            for (MCData& m : events) {
                if (!m.Used || m.TrackID != c.TrackID) continue;
                const float S = m.StartTime, E = S + m.Length;
                // The copy is dropped if an event of its track covers it entirely or starts within
                // it. With a copy from beat 8 to 12, events at 7 to 13, 8 to 9 and 9 to 10 all
                // block it; one starting at 12 does not.
                if ((S <= s && t <= E) || (s <= S && S < t)) {
                    paste = false;
                    break;
                }
                if (S < s && s < E && E < t) {
                    // What remains is an event running into the copy's start. Ending at 8.25
                    // against a copy at 8 it is shortened to end at 8; ending at 8.5 it blocks the
                    // copy. A shortening stays even if a later event in the scan drops the copy.
                    if (static_cast<double>(E - s) > 0.3) {
                        paste = false;
                        break;
                    }
                    m.Length = s - S;
                }
            }
            const std::int32_t lane = LaneOf(c.TrackID);
            if (!paste || lane < 0) continue;
            // Add supplies the slot and a fresh ID, then the copied record overwrites the slot, so
            // the ID is saved first and put back. The copy brings its own control data and
            // selection, but not the template mark, so a lane does not gain a second template.
            MCData& d = events[static_cast<std::size_t>(Add(lane, s, c.Length))];
            const std::int32_t id = d.ID;
            d = c;
            d.Used = -1;
            d.IsTemplate = 0;
            d.ID = id;
            d.StartTime = s;
        }
        Fit();
    }
    void PasteBars(std::int32_t bar) {
        if (clipKind != 2 || clipBars.empty()) return;
        // The insertion makes the room, moving events from this bar on out of the way. An event
        // reaching over the bar line from before can still block or be shortened by the pasted
        // ones.
        if (!Insert(bar, static_cast<std::int32_t>(clipBars.size()))) return;
        std::copy(clipBars.begin(), clipBars.end(), bars.begin() + bar);
        PasteEvents(bar);
    }
    void AddLane(std::uint8_t style, std::int32_t channelID) {
        std::size_t record = 0;
        while (record < lanes.size() && lanes[record].Used) ++record;
        // The array grows before the lane can be refused, so a refused lane may still leave it 10
        // records longer.
        if (record == lanes.size()) lanes.resize(lanes.size() + 10);
        std::int32_t used = 0;
        bool drums = false;
        for (const MCChannelData& c : lanes) {
            used += c.Used ? 1 : 0;
            drums = drums || (c.Used && c.Style == 0);
        }
        // Style 0 can be in use once, and 51 lanes is the limit. The values 0 to 50 searched below
        // therefore have a free one for any lane that gets this far.
        if ((style == 0 && drums) || used >= 51) return;
        // Finds the lowest value no lane in use has taken: instances 0 and 2 of a style give 1.
        // The new record is not yet marked as used, so its leftover values do not count.
        const auto smallest = [&](auto taken) {
            for (std::int32_t v = 0; v <= 50; ++v) {
                bool free = true;
                for (const MCChannelData& c : lanes) free = free && !(c.Used && taken(c, v));
                if (free) return v;
            }
            return 0;
        };
        MCChannelData& l = lanes[record];
        // 90 is above any order the renumbering below gives out, so the new lane sorts last.
        // Renumbering also closes gaps left by deleted lanes: 0, 2, 90 becomes 0, 1, 2.
        l.DisplayOrder = 90;
        l.StyleName.fill(' ');
        const std::string name = StyleDisplayNames[style];
        std::copy(name.begin(), name.end(), l.StyleName.begin());
        l.InstanceN = static_cast<std::uint8_t>(smallest([&](const MCChannelData& c, std::int32_t v) { return c.Style == style && c.InstanceN == v; }));
        l.ChannelID = channelID;
        l.Style = style;
        l.TrackID = static_cast<std::int16_t>(smallest([](const MCChannelData& c, std::int32_t v) { return c.TrackID == v; }));
        l.Used = -1;
        l.Auto = -1;
        std::vector<std::pair<std::int32_t, std::size_t>> order;
        for (std::size_t i = 0; i < lanes.size(); ++i)
            if (lanes[i].Used) order.emplace_back(lanes[i].DisplayOrder, i);
        std::sort(order.begin(), order.end());
        for (std::size_t p = 0; p < order.size(); ++p) lanes[order[p].second].DisplayOrder = static_cast<std::uint8_t>(p);
    }
};

// Sends of a new lane that only make a plain MIDI channel.
LaneSends PlainChannelSends() {
    LaneSends s;
    // Creates the channel under a free ID and reports that ID back, or Const_NoValue when it could
    // not be added.
    s.AddChannel = [](std::uint8_t) {
        const std::int32_t id = GetFreeChannelID();
        return AddChannel(id, false, -1, true, "") >= 0 ? id : Const_NoValue;
    };
    s.SetPatch = [](std::int32_t, std::int32_t) {};
    s.SetPan = [](std::int32_t, std::int32_t) {};
    return s;
}

std::string ClipboardBytes(std::int32_t kind, const std::vector<BarsData>& bars, const std::vector<MCData>& events) {
    Out o;
    o.Put(kind);
    StoreAll(o, bars);
    StoreAll(o, events);
    return o.s;
}

class ScriptTest : public ArrangerTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(ScriptTest, TheSongFollowsThePlainReference) {
    std::mt19937 rng(GetParam());
    // A seed repeats its script exactly with the same standard library. The distribution's
    // algorithm is left to the implementation, so another library may draw a different script from
    // the same seed.
    const auto pick = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
    Reference ref;
    const LaneSends sends = PlainChannelSends();
    // Starts lie on quarter beats, so these lengths reach both paste rules: 2.25 from beat 6 ends
    // 0.25 into a copy at beat 8, while 3.9 ends off the grid.
    const float lengths[] = {0.5f, 1.0f, 2.0f, 2.25f, 3.9f, 4.0f, 6.0f, 9.5f};

    // Operations by weight: events are added most, so the arrays grow.
    const std::vector<std::int32_t> ops = {0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 4, 5, 5, 6, 7, 8, 9, 9, 9, 10, 11};
    // Places are drawn from the first bars (and just past the last in use) so
    // that pastes do not push the song ever further out.
    const auto place = [&] { return pick(0, 3) == 0 ? pick(-1, ref.lastBar + 2) : pick(-1, std::min(ref.lastBar + 1, 40)); };
    for (int step = 0; step < 500; ++step) {
        // The first four steps add lanes, since events need one to go on.
        const std::int32_t op = step < 4 ? 0 : ops[static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(ops.size()) - 1))];
        std::string what;
        switch (op) {
            case 0: {  // a lane
                const auto style = static_cast<std::uint8_t>(pick(0, 4));
                what = "add lane " + std::to_string(style);
                // The song picks the channel ID outside the arranger's rules, so the reference
                // takes it over instead of working it out.
                ref.AddLane(style, AddMCChannel(style, sends).ChannelID);
                break;
            }
            case 1:
            case 2: {  // an event on a lane in use
                std::vector<std::int32_t> used;
                for (std::size_t i = 0; i < ref.lanes.size(); ++i)
                    if (ref.lanes[i].Used) used.push_back(static_cast<std::int32_t>(i));
                // pick needs a range that is not empty; an empty list would ask it for 0 to -1.
                if (used.empty()) break;
                const std::int32_t lane = used[static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(used.size()) - 1))];
                // -1 gives a start of -0.25, which must end up as 0. The upper end is the beat
                // after the last bar: with last bar 10, 176 quarters or beat 44.
                const float start = 0.25f * static_cast<float>(pick(-1, 4 * 4 * std::min(ref.lastBar + 1, 40)));
                const float length = lengths[pick(0, 7)];
                what = "add event";
                const std::int32_t a = AddMCEvent(lane, start, length);
                const std::int32_t b = ref.Add(lane, start, length);
                ASSERT_EQ(a, b);
                if (pick(0, 9) == 0) {  // now and then the lane's template
                    // The lane's old template is cleared on both sides first, so a track has at
                    // most one. The fill starts at 1 so that inherited data differs from the zeros
                    // of an event without a template.
                    ClearTrackTemplates(MCSong.Events[static_cast<std::size_t>(a)].TrackID);
                    for (MCData& d : ref.events)
                        if (d.Used && d.TrackID == ref.events[static_cast<std::size_t>(b)].TrackID) d.IsTemplate = 0;
                    const auto fill = static_cast<std::uint8_t>(pick(1, 255));
                    for (MCData* d : {&MCSong.Events[static_cast<std::size_t>(a)], &ref.events[static_cast<std::size_t>(b)]}) {
                        d->IsTemplate = -1;
                        d->CtrlData.fill(fill);
                    }
                }
                break;
            }
            case 3: {
                // The ranges include bar -1, bars past the last in use and counts below 1, so
                // refusals are compared as well as successes.
                const std::int32_t at = place(), n = pick(-1, 3);
                what = "insert " + std::to_string(at) + "," + std::to_string(n);
                ASSERT_EQ(Bars_InsertFree(at, n), ref.Insert(at, n)) << what;
                break;
            }
            case 4: {
                const std::int32_t at = place(), n = pick(-1, 2);
                what = "remove " + std::to_string(at) + "," + std::to_string(n);
                ASSERT_EQ(Bars_Remove(at, n), ref.Remove(at, n)) << what;
                break;
            }
            case 5: {  // a run of bars selected, sometimes with a gap
                what = "select bars";
                const std::int32_t a = std::max(place(), 0), b = std::min(a + pick(0, 4), ref.lastBar + 2);
                const bool gap = pick(0, 4) == 0;
                for (std::size_t i = 0; i < ref.bars.size(); ++i) {
                    const auto bar = static_cast<std::int32_t>(i);
                    // The second bar is left out only if the run goes on after it. With just two
                    // bars, leaving it out would make a shorter run instead of a gap.
                    const std::int16_t sel = (bar >= a && bar <= b && !(gap && bar == a + 1 && b > a + 1)) ? -1 : 0;
                    ref.bars[i].Selected = sel;
                    MCSong.Bars[i].Selected = sel;
                }
                break;
            }
            case 6: {  // some events selected
                what = "select events";
                for (std::size_t i = 0; i < ref.events.size(); ++i) {
                    const std::int16_t sel = pick(0, 15) == 0 ? -1 : 0;
                    ref.events[i].Selected = sel;
                    MCSong.Events[i].Selected = sel;
                }
                break;
            }
            case 7:
                what = "copy bars";
                CopySelectedBars();
                ref.CopyBars();
                break;
            case 8:
                what = "copy events";
                CopySelectedEvents();
                ref.CopyEvents();
                break;
            case 9: {
                if (UsedEvents() > 300) break;  // the song stays small enough to compare at every step
                // Pasting events has no upper limit of its own as inserting bars has, so the place
                // is held to the last bar in use. -1 can still be drawn and must do nothing.
                const std::int32_t at = std::min(place(), ref.lastBar);
                what = "paste at " + std::to_string(at);
                if (ref.clipKind == 2 && pick(0, 1) == 0) {
                    PasteBars(at);
                    ref.PasteBars(at);
                } else {
                    arranger::PasteEvents(at);
                    ref.PasteEvents(at);
                }
                break;
            }
            case 10: {  // a lane deleted with its events
                std::vector<std::size_t> used;
                for (std::size_t i = 0; i < ref.lanes.size(); ++i)
                    if (ref.lanes[i].Used) used.push_back(i);
                // At least two lanes stay in use, so later steps still have somewhere to put
                // events.
                if (used.size() < 3) break;
                const std::size_t lane = used[static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(used.size()) - 1))];
                what = "delete lane";
                for (auto* song : {&MCSong.Channels, &ref.lanes}) (*song)[lane].Used = 0;
                // The freed track number can go to a lane added later, and copies still in the
                // clipboard under that number are then pasted onto the new lane.
                const std::int16_t track = ref.lanes[lane].TrackID;
                for (auto* song : {&MCSong.Events, &ref.events})
                    for (MCData& d : *song)
                        if (d.Used && d.TrackID == track) d.Used = 0;
                break;
            }
            case 11: {  // a snapshot, the song changed, the snapshot restored
                what = "snapshot";
                const std::string bytes = MCSnapshotBytes();
                MCSong.KeyNote = pick(0, 11);
                for (BarsData& b : MCSong.Bars) b.HasChord = static_cast<std::int16_t>(-pick(0, 1));
                for (MCData& d : MCSong.Events) d.Used = 0;
                ASSERT_TRUE(RestoreMCSnapshot(bytes));
                EXPECT_EQ(MCSnapshotBytes(), bytes);
                // Restoring brings the events back but the last bar has to be worked out from
                // them, so bars added by an earlier insertion may fall out of use. The next ID
                // stays as it was.
                ref.Fit();
                break;
            }
        }
        // Checking at every step makes the failure name the first operation that differs. Later
        // draws depend on the reference's state, so going on after a difference would say little.
        ASSERT_EQ(MCSnapshotBytes(), ref.Bytes()) << "step " << step << ": " << what;
        ASSERT_EQ(MCSong.pvUbound_BarsData, ref.lastBar) << "step " << step << ": " << what;
        ASSERT_EQ(MCSong.IDCounter, ref.nextID) << "step " << step << ": " << what;
        const ArrangerClipboardData& clip = ArrangerClipboard();
        // Bars are compared for kind 2 alone; under the other kinds both sides pass an empty list,
        // and leftovers of an earlier copy do not matter.
        ASSERT_EQ(ClipboardBytes(clip.ClipboardKind, clip.ClipboardKind == 2 ? clip.ClipboardBars : std::vector<BarsData>{},
                                 clip.ClipboardEvents),
                  ClipboardBytes(ref.clipKind, ref.clipKind == 2 ? ref.clipBars : std::vector<BarsData>{}, ref.clipEvents))
            << "step " << step << ": " << what;
        ASSERT_EQ(clip.ClipboardLastEvent + 1, static_cast<std::int32_t>(clip.ClipboardEvents.size()));
    }
}

// Each seed runs as a test of its own, with its own song, reference and 500 steps.
INSTANTIATE_TEST_SUITE_P(Seeds, ScriptTest, ::testing::Values(37u, 2026u, 90210u));

}  // namespace
}  // namespace mvr::test::mc_arr
