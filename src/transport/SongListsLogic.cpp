/*
 * Answers what the marks and tempo lists need to know before anything changes: row order, scroll
 * range, and whether a step or typed value is acceptable. The functions keep no state of their own
 * and store nothing; only MarksTableHasRoom reads a shared value, MarksCount. Callers apply the
 * results themselves, and a refused tempo or position comes back as nullopt.
 */
#include "transport/SongListsLogic.h"

#include <algorithm>
#include <cmath>

#include "base/TextRoutines.h"
#include "model/ModelGlobals.h"

namespace mvr {
namespace {

// Tempo changes at this beat or later are not listed.
constexpr double kListedBeatLimit = 99000000.0;
constexpr double kMinScrollPixels = 10.0;
constexpr double kPlayLeadIn = 0.1;

}  // namespace

ListScroll ListScrollRange(std::int32_t Rows, double InnerHeight) {
    // Rounding comes before the limit test: 12 rows take 336 pixels, so a height of 326.4 leaves
    // 9.6, which becomes 10 and turns the bar on. Rows that fit give a negative value and fall
    // under the limit.
    const double h = std::nearbyint(static_cast<double>(kSongListRowHeight) * Rows - InnerHeight);
    if (h < kMinScrollPixels) return {};
    return {true, static_cast<std::int32_t>(h)};
}

std::vector<std::int32_t> MarksListOrder(const std::array<MarkRecord, kMarksSlots>& Marks) {
    std::array<bool, kMarksSlots> listed{};
    std::vector<std::int32_t> order;
    // Each pass picks the lowest start not yet listed; the pass that finds none ends the loop, so
    // an empty table gives an empty order.
    while (true) {
        double lowest = 0.0;
        std::int32_t found = -1;
        for (std::int32_t j = 0; j < kMarksSlots; ++j) {
            const MarkRecord& m = Marks[static_cast<std::size_t>(j)];
            if (m.InUse == 0 || listed[static_cast<std::size_t>(j)]) continue;
            // Only a strictly smaller start replaces the candidate, so equal starts
            // come in slot order.
            if (found < 0 || m.StartPos < lowest) {
                lowest = m.StartPos;
                found = j;
            }
        }
        if (found < 0) return order;
        listed[static_cast<std::size_t>(found)] = true;
        order.push_back(found);
    }
}

double MarkPlayFrom(double Start) { return std::max(0.0, Start - kPlayLeadIn); }

bool MarksTableHasRoom() { return MarksCount >= 0 && MarksCount < kMarksSlots; }

std::optional<std::int32_t> TempoStep(std::int32_t BPM, std::int32_t Delta) {
    // 248 plus 5 gives 250; another plus gives 250 again, which counts as no change.
    const std::int32_t next = std::clamp(BPM + Delta, kTempoWindowMinBPM, kTempoWindowMaxBPM);
    if (next == BPM) return std::nullopt;
    return next;
}

std::optional<std::int32_t> TempoFromText(const std::string& Text) {
    return TypedWholeNumber(Text, kTempoWindowMinBPM, kTempoWindowMaxBPM);
}

std::optional<double> TempoChangePosition(const TempoChangeClass& Map, const std::string& Text,
                                          std::int32_t MovingID) {
    bool valid = false;
    const double beat = BarBeatTextToBeats(Text, valid);
    if (!valid || !std::isfinite(beat) || beat < 0.0 || beat >= kListedBeatLimit) return std::nullopt;
    for (const TempoChangeRecord& r : Map.Slots())
        if (r.Used != 0 && r.BeatN == beat && (MovingID == Const_NoValue || r.ID != MovingID)) return std::nullopt;
    return beat;
}

}  // namespace mvr
