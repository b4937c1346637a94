// engine/src/ml/mp/profile_search.cc
// FLUSS segmentation, motifs and discords over a finished profile.
#include "tse/ml/profile_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tse/core/error.h"
#include "windows.h"

namespace tse::ml {

namespace {

// Each arc from i to its neighbour j crosses the points in [min(i, j), max(i, j)). The arcs'
// ends are counted first; a running sum of them then gives each point's crossings. Answers
// whether some neighbour lies past the profile's end, leaving the counting loop without a
// failure path. `Count` is the narrowest type that holds the count, so that the counts, read at
// random, stay in cache.
template <class Count>
bool count_arc_ends(const long long *to, Count count, Count *ends) {
    const auto limit = static_cast<unsigned long long>(count);
    bool outside = false;
    for (Count i = 0; i < count; ++i) {
        const long long j = to[i];
        if (static_cast<unsigned long long>(j) < limit) {
            ends[std::min<long long>(i, j)] += 1;
            ends[std::max<long long>(i, j)] -= 1;
        } else {
            outside |= j >= 0;  // a negative neighbour means none
        }
    }
    return outside;
}

// The curve of crossings over the ideal count 2k(n - k)/n, which is 0 only at k = 0, whose value
// stays 1. Divided in its own loop, which the compiler vectorises.
template <class Count>
void divide_by_ideal(Count count, double *curve) {
    const double length = double(count);
    if (count > 0) curve[0] = 1.0;
    for (Count k = 1; k < count; ++k) {
        const double ideal = 2.0 * double(k) * (length - double(k)) / length;
        curve[k] = std::min(curve[k] / ideal, 1.0);
    }
}

template <class Count>
void arc_curve(const long long *to, Count count, double *curve) {
    std::vector<Count> ends(static_cast<std::size_t>(count), 0);
    if (count_arc_ends(to, count, ends.data())) {
        for (Count i = 0; i < count; ++i) {
            if (to[i] >= count) {
                fail(ErrorKind::IllegalArgument, "PythonConnector.fluss: index[", i, "]=", to[i],
                     " is outside the profile (length ", count, ")");
            }
        }
    }
    Count crossing = 0;
    for (Count k = 0; k < count; ++k) {
        crossing += ends[k];
        curve[k] = double(crossing);
    }
    divide_by_ideal(count, curve);
}

}  // namespace

std::vector<double> fluss(const std::vector<long long> &index, long long m) {
    if (m == 0 || m < -1)
        fail(ErrorKind::IllegalArgument, "PythonConnector.fluss: m=", m, " must be positive or -1");
    std::vector<double> curve(index.size());
    if (index.size() <= std::numeric_limits<std::int32_t>::max())
        arc_curve(index.data(), static_cast<std::int32_t>(index.size()), curve.data());
    else
        arc_curve(index.data(), static_cast<long long>(index.size()), curve.data());
    if (m > 0) {
        // m is capped first: 5m itself can pass the largest long.
        const std::size_t size = curve.size();
        const std::size_t edge = std::min(size, 5 * std::min(size, static_cast<std::size_t>(m)));
        std::fill(curve.begin(), curve.begin() + edge, 1.0);
        std::fill(curve.end() - edge, curve.end(), 1.0);
    }
    return curve;
}

std::size_t exclusion_width(double exclusion_zone, std::size_t m) {
    if (std::isnan(exclusion_zone))
        fail(ErrorKind::IllegalArgument, "PythonConnector: exclusionZone must be a number");
    if (exclusion_zone >= 0) return static_cast<std::size_t>(std::min(exclusion_zone, 1e15));
    return (m + 3) / 4;
}

namespace {

// The window length a profile of `count` values implies for a series of n values.
std::size_t implied_window(std::size_t n, std::size_t count, const char *operation) {
    if (count == 0 || count > n) {
        fail(ErrorKind::IllegalArgument, operation, ": a profile of ", count,
             " values cannot belong to a series of ", n);
    }
    return n - count + 1;
}

// Windows within the exclusion width of a chosen one; the chosen one itself always.
struct Exclusions {
    Exclusions(std::size_t count, std::size_t width)
        : taken(count, false), width(std::max<std::size_t>(1, width)) {}
    bool near_taken(std::size_t i) const { return taken[i]; }
    void take(std::size_t c) {
        const std::size_t lo = c + 1 > width ? c + 1 - width : 0;
        const std::size_t hi = std::min(taken.size(), c + width);
        std::fill(taken.begin() + lo, taken.begin() + hi, true);
    }
    std::vector<bool> taken;
    std::size_t width;
};

}  // namespace

Motifs motifs(const std::vector<double> &values, const std::vector<double> &profile,
              const std::vector<long long> &index, long long max_motifs, double radius,
              long long n_neighbors, double exclusion_zone) {
    const char *op = "PythonConnector.motifs";
    const std::size_t m = implied_window(values.size(), profile.size(), op);
    checked_window(double(m), values.size(), op);
    if (index.size() != profile.size()) {
        fail(ErrorKind::IllegalArgument, op, ": the profile has ", profile.size(),
             " values but the index ", index.size());
    }
    if (!(radius >= 0)) fail(ErrorKind::IllegalArgument, op, ": radius=", radius, " must be >= 0");
    if (n_neighbors < -1)
        fail(ErrorKind::IllegalArgument, op, ": nNeighbors=", n_neighbors, " must be >= -1");
    const std::size_t count = profile.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (index[i] < -1 || index[i] >= static_cast<long long>(count))
            fail(ErrorKind::IllegalArgument, op, ": index[", i, "]=", index[i],
                 " is outside the profile");
    }
    const mp::Windows w(values, m);
    const mp::RowCorrelator rows(w);
    Exclusions used(count, exclusion_width(exclusion_zone, m));
    Motifs out;
    for (long long found = 0; found < max_motifs; ++found) {
        std::size_t best = count;
        for (std::size_t i = 0; i < count; ++i) {
            if (!used.near_taken(i) && std::isfinite(profile[i]) && index[i] >= 0 &&
                (best == count || profile[i] < profile[best]))
                best = i;
        }
        if (best == count) break;
        const double d = profile[best];
        const auto pair = static_cast<std::size_t>(index[best]);
        std::vector<long long> members{static_cast<long long>(best), index[best]};
        Exclusions near_member(count, used.width);
        near_member.take(best);
        near_member.take(pair);

        const auto c = rows.cov_row(best);
        std::vector<std::pair<double, std::size_t>> candidates;
        for (std::size_t j = 0; j < count; ++j) {
            const double r = w.rho(best, j, c[j]);
            if (r == mp::Windows::kNoMatch) continue;
            const double dist = std::sqrt(std::max(0.0, 2.0 * double(m) * (1.0 - r)));
            if (dist <= radius * d) candidates.emplace_back(dist, j);
        }
        std::sort(candidates.begin(), candidates.end());
        long long extra = 0;
        for (const auto &[dist, j] : candidates) {
            if (n_neighbors >= 0 && extra >= n_neighbors) break;
            if (near_member.near_taken(j)) continue;
            members.push_back(static_cast<long long>(j));
            near_member.take(j);
            ++extra;
        }
        for (long long member : members) used.take(static_cast<std::size_t>(member));
        out.members.push_back(std::move(members));
        out.distances.push_back(d);
    }
    return out;
}

std::vector<std::size_t> discords(std::size_t n, const std::vector<double> &profile,
                                  double exclusion_zone, long long k) {
    const char *op = "PythonConnector.discords";
    const std::size_t m = implied_window(n, profile.size(), op);
    Exclusions taken(profile.size(), exclusion_width(exclusion_zone, m));
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < profile.size(); ++i)
        if (std::isfinite(profile[i])) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return profile[a] > profile[b]; });
    std::vector<std::size_t> out;
    for (std::size_t i : order) {
        if (static_cast<long long>(out.size()) >= k) break;
        if (taken.near_taken(i)) continue;
        out.push_back(i);
        taken.take(i);
    }
    return out;
}

}  // namespace tse::ml
