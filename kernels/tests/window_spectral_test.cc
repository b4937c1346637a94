// kernels/tests/window_spectral_test.cc
#include "window_spectral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "window_recurrence.h"

namespace ws = tse_kernels::window_spectral;
namespace wr = tse_kernels::window_recurrence;

TEST(WindowSpectral, MomentsOfHandWorkedSpectra) {
    // weights 1, 0, 1 on bins 0, 1, 2: centroid 1, variance 1, skew 0, kurtosis 1
    const std::vector<double> y = {1.0, 0.0, 1.0};
    // Bins 0 and 2 carry equal weight at distance 1 from the centroid, so these moments are small
    // whole numbers and can be compared exactly.
    EXPECT_EQ(ws::spectral_moment(y, ws::SpectralMoment::Centroid), 1.0);
    EXPECT_EQ(ws::spectral_moment(y, ws::SpectralMoment::Variance), 1.0);
    EXPECT_EQ(ws::spectral_moment(y, ws::SpectralMoment::Skew), 0.0);
    // The mean fourth power 1 over the squared variance 1 gives 1: this is plain kurtosis, without
    // 3 subtracted.
    EXPECT_EQ(ws::spectral_moment(y, ws::SpectralMoment::Kurtosis), 1.0);
    // a spread below half a bin has no shape
    const std::vector<double> narrow = {1.0, 1.0};
    EXPECT_EQ(ws::spectral_moment(narrow, ws::SpectralMoment::Variance), 0.25);
    // The weights are symmetric about 0.5, so a plain skew formula would give 0; NaN shows that
    // the narrow-spread rule applies, while the variance is still returned.
    EXPECT_TRUE(std::isnan(ws::spectral_moment(narrow, ws::SpectralMoment::Skew)));
}

TEST(WindowSpectral, EnergyRatioAndIndexMassOfHandWorkedWindows) {
    // One buffer serves windows of 10, 12 and 4 values, so no result may depend on what an earlier
    // call left in it.
    std::vector<double> scratch;
    // ten values: ten chunks of one, chunk 1 holds 2, the squares sum to 385
    const std::vector<double> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_DOUBLE_EQ(ws::energy_ratio(ten.data(), ten.size(), scratch), 4.0 / 385.0);
    // twelve values: two chunks of two first, so chunk 1 is values 3 and 4
    const std::vector<double> twelve(12, 1.0);
    // If the two spare values went to the last chunks instead, chunk 1 would hold one value and
    // the ratio would be 1/12.
    EXPECT_DOUBLE_EQ(ws::energy_ratio(twelve.data(), twelve.size(), scratch), 2.0 / 12.0);
    const std::vector<double> flat = {1.0, -1.0, 1.0, -1.0};
    // Mass is the absolute value, as the signed sum is zero here. The running share reaches 2/4 at
    // index 1, and reaching half is enough, giving (1 + 1) / 4.
    EXPECT_EQ(ws::index_mass_median(flat.data(), flat.size(), scratch), 0.5);
    const std::vector<double> late = {0.0, 0.0, 0.0, 2.0};
    EXPECT_EQ(ws::index_mass_median(late.data(), late.size(), scratch), 1.0);
    const std::vector<double> zeros(4, 0.0);
    // With no mass, there is no position where half is reached.
    EXPECT_TRUE(std::isnan(ws::index_mass_median(zeros.data(), zeros.size(), scratch)));
}

TEST(WindowRecurrence, CountsOfHandWorkedWindows) {
    std::vector<std::pair<double, std::size_t>> groups;
    std::vector<double> terms;
    using R = wr::Recurrence;
    // (sorted values, feature, expected)
    const std::vector<double> recurring = {1, 1, 2, 3, 3, 3}, distinct = {-1, 2, 3};
    // The recurring window groups as 1 twice, 2 once, 3 three times: recurring distinct values sum
    // to 1 + 3, their occurrences to 2 + 9.
    const struct {
        const std::vector<double> *sorted;
        R feature;
        double expected;
    } cases[] = {
        {&recurring, R::ShareOfRecurringDistinct, 2.0 / 3.0},
        {&recurring, R::ShareOfRecurringValues, 5.0 / 6.0},
        {&recurring, R::SumOfRecurringDistinct, 4.0},
        {&recurring, R::SumOfRecurringValues, 11.0},
        {&recurring, R::RatioOfDistinct, 0.5},
        {&recurring, R::HasDuplicate, 1.0},
        {&recurring, R::HasDuplicateMax, 1.0},
        {&recurring, R::HasDuplicateMin, 1.0},
        {&distinct, R::ShareOfRecurringDistinct, 0.0},
        {&distinct, R::SumOfRecurringValues, 0.0},
        {&distinct, R::RatioOfDistinct, 1.0},
        {&distinct, R::HasDuplicate, 0.0},
        {&distinct, R::HasDuplicateMax, 0.0},
        {&distinct, R::HasDuplicateMin, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.feature));
        // The groups must be rebuilt before each evaluation, replacing those of the previous case.
        wr::distinct_counts(c.sorted->data(), c.sorted->size(), groups);
        EXPECT_DOUBLE_EQ(wr::recurrence(groups, c.sorted->size(), c.feature, terms), c.expected);
    }
}
