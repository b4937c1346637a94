// engine/src/reducers/distance.cc
#include "tse/reducers/distance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tse/core/error.h"
#include "tse/numeric/scaling.h"
#include "tse/reducers/math.h"
#include "tse/transforms/expressions.h"

namespace tse::reducers::distance {

using transforms::numbers;

namespace {

// Builds reducers that turn two series into one distance: an edit distance, a Jaro-Winkler
// distance, a cross-correlation distance, dynamic time warping and a summed pointwise cost. Each
// factory captures its options in a function that reads both collections when the reducer is
// called. The warping variants share dtw_with, which joins a Band of admissible cells to the cost
// supplied by with_cost; manhattan uses with_cost too. Options are checked in the factory, while
// series lengths are checked on each call.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<Value> values_of(const ObservationCollection &c) {
    std::vector<Value> v;
    v.reserve(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) v.push_back(c.value(i));
    return v;
}

// The admissible cells of a DTW: all, a Sakoe-Chiba band or an Itakura parallelogram.
struct Band {
    enum class Kind { Full, SakoeChiba, Itakura } kind = Kind::Full;
    double first = 0.0, second = 0.0;  // radius; or slope and centre offset (a share)

    bool admits(std::size_t n, std::size_t m, std::size_t i, std::size_t j) const {
        switch (kind) {
            case Kind::Full:
                return true;
            case Kind::SakoeChiba:
                // Scales j by n / m so that the band follows the diagonal of an unequal grid. With
                // n = 4, m = 8 and j = 6 the centre is 3, and a radius of 1 admits rows 2 and 3.
                return std::fabs(static_cast<double>(i) - static_cast<double>(j) *
                                                              static_cast<double>(n) /
                                                              static_cast<double>(m)) <= first;
            case Kind::Itakura: {
                // Positions become shares from 0 to 1; a series of one element gets 0 instead of 0
                // / 0.
                const double u = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
                const double v = m > 1 ? static_cast<double>(j) / static_cast<double>(m - 1) : 0.0;
                const double s = first, c = second, eps = 1e-12;
                // Two edges start at the corner (0, 0) and two end at (1, 1), each pair with
                // slopes s and 1 / s. With s = 2, c = 0 and u = 0.5, v may run from 0.25 to 0.75.
                // The eps keeps cells lying exactly on an edge from being lost to rounding.
                return u / s - c <= v + eps && v <= s * u + c + eps &&
                       s * (u - 1) + 1 - c <= v + eps && v <= (u - 1) / s + 1 + c + eps;
            }
        }
        return false;
    }
};

// Calls `run(cost)` with the pairwise cost of positions (i, j): |x_i - y_j| on the numeric
// fast path, or the user's function of the two values.
template <class Run>
double with_cost(const ObservationCollection &l, const ObservationCollection &r,
                 const std::shared_ptr<Function> &f, const char *operation, Run &&run) {
    if (!f) {
        std::vector<double> scratch_x, scratch_y;
        const auto &x = numbers(l, operation, scratch_x);
        const auto &y = numbers(r, operation, scratch_y);
        // The cost holds x and y by reference, so it must not be kept beyond the call of run.
        return run([&](std::size_t i, std::size_t j) { return std::fabs(x[i] - y[j]); });
    }
    const auto a = values_of(l), b = values_of(r);
    return run([&](std::size_t i, std::size_t j) {
        return transforms::number((*f)({a[i], b[j]}), 0, operation);
    });
}

Binary dtw_with(const char *operation, std::shared_ptr<Function> f, Band band) {
    return std::make_shared<FunctionBinaryReducer>([=](const ObservationCollection &l,
                                                       const ObservationCollection &r) {
        const std::size_t n = l.size(), m = r.size();
        // Two empty series are at distance 0, while an empty one against a non-empty one is
        // infinitely far, as no path can pair them.
        if (n == 0 || m == 0) return Value(n == m ? 0.0 : kInf);
        return Value(with_cost(l, r, f, operation, [&](auto &&cost) {
            // The full grid gets a constant predicate of its own, which spares a band test per
            // cell.
            if (band.kind == Band::Kind::Full)
                return dtw_cost(n, m, cost, [](std::size_t, std::size_t) { return true; });
            return dtw_cost(n, m, cost,
                            [&](std::size_t i, std::size_t j) { return band.admits(n, m, i, j); });
        }));
    });
}

}  // namespace

// Fills the edit table row by row, with cost 1 for an insertion, deletion, substitution or swap of
// neighbours. A swapped pair is not edited further, so CA to ABC costs 3. Without a matches
// function, elements are compared with ==.
Binary damerau_levenshtein(std::shared_ptr<Function> matches) {
    return std::make_shared<FunctionBinaryReducer>(
        [matches](const ObservationCollection &l, const ObservationCollection &r) {
            const auto a = values_of(l), b = values_of(r);
            auto same = [&](const Value &x, const Value &y) {
                return matches ? transforms::truth((*matches)({x, y})) : x == y;
            };
            const std::size_t n = a.size(), m = b.size();
            // Three rows: the two before the current one, for the transposition step.
            std::vector<long long> two(m + 1), one(m + 1), cur(m + 1);
            // Row 0: reaching j elements from none takes j insertions.
            for (std::size_t j = 0; j <= m; ++j) one[j] = static_cast<long long>(j);
            for (std::size_t i = 1; i <= n; ++i) {
                cur[0] = static_cast<long long>(i);
                for (std::size_t j = 1; j <= m; ++j) {
                    const long long change = same(a[i - 1], b[j - 1]) ? 0 : 1;
                    cur[j] = std::min({one[j] + 1, cur[j - 1] + 1, one[j - 1] + change});
                    // The guards keep the indices valid and ensure that two holds row i - 2. For
                    // AB against BA this gives two[0] + 1 = 1 instead of 2.
                    if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                        cur[j] = std::min(cur[j], two[j - 2] + 1);
                }
                // The swaps rotate the rows without copying: the finished row ends up in one, and
                // cur receives the oldest row to overwrite. The answer is therefore read from one,
                // also when n is 0.
                std::swap(two, one);
                std::swap(one, cur);
            }
            return Value(one[m]);
        });
}

Binary jaro_winkler() {
    return std::make_shared<FunctionBinaryReducer>([](const ObservationCollection &l,
                                                      const ObservationCollection &r) {
        const auto a = values_of(l), b = values_of(r);
        if (a.empty() && b.empty()) return Value(0.0);
        if (a.empty() || b.empty()) return Value(1.0);
        // Equal elements match only within this distance: a longer length of 6 gives 2. The inner
        // maximum stops the unsigned subtraction from wrapping at length 1.
        const std::size_t window = std::max<std::size_t>(std::max(a.size(), b.size()) / 2, 1) - 1;
        std::vector<bool> ma(a.size(), false), mb(b.size(), false);
        double matches = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::size_t lo = i > window ? i - window : 0,
                              hi = std::min(i + window + 1, b.size());
            for (std::size_t j = lo; j < hi; ++j)
                if (!mb[j] && a[i] == b[j]) {
                    // Marking both sides lets each element be matched once at most, to the first
                    // free equal one.
                    ma[i] = mb[j] = true;
                    ++matches;
                    break;
                }
        }
        // Also keeps the division by matches below away from zero.
        if (matches == 0) return Value(1.0);
        double transpositions = 0;
        // Pairs the matched elements of both series in order. Both sides carry equally many marks,
        // so the search for the next one in mb stays within bounds.
        for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
            if (!ma[i]) continue;
            while (!mb[j]) ++j;
            if (a[i] != b[j]) ++transpositions;
            ++j;
        }
        const double jaro =
            (matches / a.size() + matches / b.size() + (matches - transpositions / 2) / matches) /
            3.0;
        std::size_t prefix = 0;
        while (prefix < 4 && prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
            ++prefix;
        // Up to four equal leading elements lift the similarity. MARTHA against MARHTA has 6
        // matches and 2 out of order, so jaro is about 0.944; the prefix of 3 raises it to 0.961
        // and the distance is about 0.039.
        return Value(1.0 - (jaro + static_cast<double>(prefix) * 0.1 * (1.0 - jaro)));
    });
}

Binary shape_based() {
    return std::make_shared<FunctionBinaryReducer>([](const ObservationCollection &l,
                                                      const ObservationCollection &r) {
        // Unchanged by scaling either series, which keeps the norms in range.
        return Value(numeric::rescaled(
            numbers(l, "sbd"), numbers(r, "sbd"), 0,
            [](const std::vector<double> &x, const std::vector<double> &y) {
                double nx = 0, ny = 0;
                for (double v : x) nx += v * v;
                for (double v : y) ny += v * v;
                // The negated tests catch NaN as well as empty or all-zero series, which have no
                // norm to divide by.
                if (!(nx > 0) || !(ny > 0)) return kNaN;
                // Convolving with the reversed y gives the cross-correlation at every shift of one
                // series against the other.
                const auto cc = math::convolve_full(x, std::vector<double>(y.rbegin(), y.rend()));
                const double best = *std::max_element(cc.begin(), cc.end());
                // For 1, 2 against 2, 4 the best shift gives 10 and the norms give sqrt(5 * 20) =
                // 10, so the distance is 0.
                return 1.0 - best / std::sqrt(nx * ny);
            }));
    });
}

Binary dtw(std::shared_ptr<Function> cost) { return dtw_with("dtw", std::move(cost), Band{}); }

Binary sakoe_chiba_dtw(std::shared_ptr<Function> cost, double radius) {
    // The negated form rejects NaN too. An infinite radius passes and admits every cell.
    if (!(radius >= 0.0))
        fail(ErrorKind::IllegalArgument, "sakoeChibaDtw: the radius must not be negative, got ",
             radius);
    return dtw_with("sakoeChibaDtw", std::move(cost), Band{Band::Kind::SakoeChiba, radius, 0.0});
}

Binary itakura_parallelogram_dtw(std::shared_ptr<Function> cost, double slope,
                                 double center_offset_percentage) {
    // Below 1 the edge of slope 1 / s would lie above the edge of slope s, turning the
    // parallelogram inside out.
    if (!(slope >= 1.0))
        fail(ErrorKind::IllegalArgument,
             "itakuraParallelogramDtw: the slope must be at least 1, got ", slope);
    if (std::isnan(center_offset_percentage))
        fail(ErrorKind::IllegalArgument, "itakuraParallelogramDtw: the centre offset is NaN");
    // The offset arrives in percent and Band takes a share, so 10 becomes 0.1.
    return dtw_with("itakuraParallelogramDtw", std::move(cost),
                    Band{Band::Kind::Itakura, slope, center_offset_percentage / 100.0});
}

Binary manhattan(std::shared_ptr<Function> cost) {
    return std::make_shared<FunctionBinaryReducer>(
        [cost](const ObservationCollection &l, const ObservationCollection &r) {
            // Elements are paired by equal index, so the lengths have to agree before any cost is
            // taken.
            if (l.size() != r.size())
                fail(ErrorKind::IllegalArgument, "manhattan: the series differ in length (",
                     l.size(), " and ", r.size(), ")");
            return Value(with_cost(l, r, cost, "manhattan", [&](auto &&c) {
                double s = 0.0;
                for (std::size_t i = 0; i < l.size(); ++i) s += c(i, i);
                return s;
            }));
        });
}

}  // namespace tse::reducers::distance
