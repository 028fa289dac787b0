/*
 * Holds one stamper and its latest result per thread: installing one resets the stamp to 0 and
 * DueAt raises negative results to 0, so -1 only ever means no stamper.
 */
#include "output/DueStamp.h"

#include <algorithm>
#include <utility>

namespace mvr::stamp {

namespace {

thread_local FramesAheadOf tStamper;
thread_local std::int64_t tFramesAhead = -1;

}  // namespace

void SetStamper(FramesAheadOf stamper) {
    tStamper = std::move(stamper);
    tFramesAhead = tStamper ? 0 : -1;
}

void DueAt(double beat) {
    if (tStamper) tFramesAhead = std::max<std::int64_t>(0, tStamper(beat));
}

std::int64_t FramesAhead() { return tFramesAhead; }

}  // namespace mvr::stamp
