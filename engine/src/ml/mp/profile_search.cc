// engine/src/ml/mp/profile_search.cc
// FLUSS segmentation, motifs and discords over a finished profile.
#include "tse/ml/profile_search.h"

#include <algorithm>
#include <cmath>

#include "tse/core/error.h"
#include "windows.h"

namespace tse::ml {

std::vector<double> fluss(const std::vector<long long> &index, long long m) {
    if (m == 0 || m < -1)
        fail(ErrorKind::IllegalArgument, "PythonConnector.fluss: m=", m, " must be positive or -1");
    const auto count = static_cast<long long>(index.size());
    const long long *to = index.data();
    // Checked before counting, so that the counting loop holds no failure path.
    for (long long i = 0; i < count; ++i) {
        if (to[i] >= count) {
            fail(ErrorKind::IllegalArgument, "PythonConnector.fluss: index[", i, "]=", to[i],
                 " is outside the profile (length ", count, ")");
        }
    }
    std::vector<long long> arcs(index.size() + 1, 0);
    long long *arc = arcs.data();
    for (long long i = 0; i < count; ++i) {
        const long long j = to[i];
        if (j < 0) continue;
        arc[std::min(i, j)] += 1;
        arc[std::max(i, j)] -= 1;
    }
    std::vector<double> curve(index.size(), 1.0);
    // The ideal count 2k(n - k)/n is 0 only at k = 0, whose value stays 1.
    long long crossing = count > 0 ? arc[0] : 0;
    const double length = double(count);
    for (long long k = 1; k < count; ++k) {
        crossing += arc[k];
        const double ideal = 2.0 * double(k) * (length - double(k)) / length;
        curve[k] = std::min(double(crossing) / ideal, 1.0);
    }
    if (m > 0) {
        const std::size_t edge =
            std::min<std::size_t>(curve.size(), static_cast<std::size_t>(5 * m));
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
