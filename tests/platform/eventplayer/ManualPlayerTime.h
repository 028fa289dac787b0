#pragma once
// The stepped time source for tests: every move checks that the player thread
// caught up, and moves can be made by an amount or to the player's next wake-up.

#include <gtest/gtest.h>

#include <cstdint>

#include "SteppedPlayerTime.h"

namespace mvr::test {

class ManualPlayerTime final : public SteppedPlayerTime {
public:
    using SteppedPlayerTime::SteppedPlayerTime;

    // Sets the time and lets the player catch up with it.
    void AdvanceTo(std::int64_t us) {
        EXPECT_TRUE(SteppedPlayerTime::AdvanceTo(us)) << "the player thread did not go back to sleep";
    }
    void AdvanceBy(std::int64_t us) { AdvanceTo(NowUs() + us); }
    // Lets the player handle what the last calls asked of it, without moving time.
    void Settle() { AdvanceTo(NowUs()); }

    // Moves to the moment the player asked to be woken at; false when it asked
    // for none (nothing left to play, or stopped).
    bool RunToNextDeadline() {
        const std::int64_t deadline = NextDeadline();
        if (deadline == corvane::kNoDeadline) return false;
        AdvanceTo(deadline);
        return true;
    }
};

}  // namespace mvr::test
