// engine/tests/core/huge_pages_test.cc
#include "tse/core/huge_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// The hint must never touch the values: an advice that discards pages would zero them.
TEST(HugePages, TheHintKeepsWrittenValuesAndLargeVectorsStartAtZero) {
    // Ten doubles fill 80 bytes, less than a page, while 3 << 20 of them take 24 MiB.
    for (std::size_t n : {std::size_t{10}, std::size_t{3} << 20}) {
        std::vector<double> x(n);
        for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i % 977) + 0.5;
        // Starting one element in hands over a range that need not begin on a page boundary; the
        // length drops by one element too, so it still ends with the vector.
        tse::prefer_huge_pages(x.data() + 1, (n - 1) * sizeof(double));
        std::size_t changed = 0;
        for (std::size_t i = 0; i < n; ++i) changed += x[i] != static_cast<double>(i % 977) + 0.5;
        EXPECT_EQ(changed, 0u) << n;

        const auto fresh = tse::large_vector<double>(n);
        ASSERT_EQ(fresh.size(), n);
        std::size_t nonzero = 0;
        for (double v : fresh) nonzero += v != 0.0;
        EXPECT_EQ(nonzero, 0u) << n;
    }
}

}  // namespace
