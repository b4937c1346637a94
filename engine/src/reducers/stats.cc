// engine/src/reducers/stats.cc
#include <cmath>
#include <optional>

#include "tse/core/error.h"
#include "tse/reducers/general.h"
#include "tse/transforms/stat_tests.h"

namespace tse::reducers::stats {

namespace tests = transforms::stats;

namespace {

// Builds reducers that run a statistical test over one collection (adf) or over a pair (granger).
// Arguments are checked while the reducer is being built, so a bad threshold or lag fails before
// data is read. The lambdas capture the checked values, extract the numbers at call time and wrap
// the test result in a record.
std::shared_ptr<UnaryReducer> adf_with(std::optional<long long> lag, double threshold) {
    tests::check_threshold(threshold, "adf");
    if (lag && *lag < 0)
        fail(ErrorKind::IllegalArgument, "adf: the lag must not be negative, got ", *lag);
    return std::make_shared<FunctionReducer>([lag, threshold](const ObservationCollection &c) {
        const auto x = transforms::numbers(c, "adf");
        // Without a given lag, the floor of the cube root of n - 1 is used: 30 values give
        // cbrt(29) = 3.07, so 3. The size test keeps the unsigned subtraction from wrapping on an
        // empty collection.
        const long long l =
            lag ? *lag
                : static_cast<long long>(
                      std::floor(std::cbrt(static_cast<double>(x.size() > 0 ? x.size() - 1 : 0))));
        return tests::adf_record(tests::adf(x, l), threshold);
    });
}

}  // namespace

std::shared_ptr<UnaryReducer> adf(double threshold) { return adf_with(std::nullopt, threshold); }
std::shared_ptr<UnaryReducer> adf(long long lag, double threshold) {
    return adf_with(lag, threshold);
}

std::shared_ptr<BinaryReducer> granger(long long lag) {
    transforms::at_least_one(lag, "granger: the lag");
    return std::make_shared<FunctionBinaryReducer>(
        [lag](const ObservationCollection &self, const ObservationCollection &other) {
            return tests::granger_record(tests::granger(
                transforms::numbers(self, "granger"), transforms::numbers(other, "granger"), lag));
        });
}

}  // namespace tse::reducers::stats
