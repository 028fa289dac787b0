// The vector kernels of the overview sums against the plain one: random blocks
// of every length near the vector widths, full-scale runs long enough to hand the
// 32-bit lanes on several times, and blocks starting anywhere in memory.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "audio/OverviewSums.h"

namespace mvr::overview {
namespace {

using Kernel = void (*)(const std::int16_t*, std::size_t, ParitySums&);

void ExpectSame(const ParitySums& a, const ParitySums& b) {
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(a.Sum[p], b.Sum[p]);
        EXPECT_EQ(a.BelowZero[p], b.BelowZero[p]);
        EXPECT_EQ(a.Negative[p], b.Negative[p]);
    }
}

TEST(OverviewSumsTest, VectorKernelsAgreeWithPlainSums) {
    std::vector<std::pair<const char*, Kernel>> kernels = {{"chosen", &AddSamples}};
#if defined(__x86_64__)
    kernels.push_back({"SSE2", &AddSamplesSse2});
    if (HasAvx2()) kernels.push_back({"AVX2", &AddSamplesAvx2});
#endif
    std::mt19937 random(33);
    std::vector<std::int16_t> samples(400000);
    for (auto& v : samples) v = static_cast<std::int16_t>(random());
    // Runs of the extremes, past the point where the lanes are handed on.
    std::vector<std::int16_t> lowest(300001, -32768), highest(300001, 32767);
    std::vector<std::int16_t> alternating(300001);
    for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 == 0 ? -32768 : 32767;

    for (const auto& [name, kernel] : kernels) {
        SCOPED_TRACE(name);
        for (std::size_t n = 0; n <= 70; ++n) {
            for (std::size_t offset : {0u, 1u, 3u, 8u}) {
                ParitySums plain, vector;
                AddSamplesPlain(samples.data() + offset, n, plain);
                kernel(samples.data() + offset, n, vector);
                ExpectSame(plain, vector);
            }
        }
        for (const std::vector<std::int16_t>* run : {&samples, &lowest, &highest, &alternating}) {
            ParitySums plain, vector;
            AddSamplesPlain(run->data(), run->size(), plain);
            kernel(run->data(), run->size(), vector);
            ExpectSame(plain, vector);
        }
    }
    ParitySums all;
    AddSamplesPlain(lowest.data(), lowest.size(), all);
    EXPECT_EQ(all.BelowZero[0], -32768LL * 150001);
    EXPECT_EQ(all.Negative[1], 150000);
}

}  // namespace
}  // namespace mvr::overview
