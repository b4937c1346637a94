// engine/src/forecasting/season_selector.cc
#include "tse/forecasting/season_selector.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/forecasting/arima.h"
#include "tse/numeric/fft.h"
#include "tse/numeric/gaps.h"

namespace tse::forecasting {

namespace {

struct Candidate {
    long long period;
    double strength;
};

// Non-finite entries interpolated between finite neighbours, nearest finite value at the ends.
// Empty when fewer than 6 values are finite.
std::vector<double> finite_series(const std::vector<double> &values) {
    std::vector<double> y = values;
    if (numeric::fill_gaps(y) < 6) return {};
    return y;
}

// Scales y by a power of two so that its largest magnitude lies in [0.5, 1): the periodogram
// and the autocorrelation square the values, which would overflow near 1e300 and underflow
// near 1e-300, while the answer must not depend on the scale.
void normalise(std::vector<double> &y) {
    double largest = 0.0;
    for (double v : y) largest = std::max(largest, std::fabs(v));
    if (largest == 0.0 || !std::isfinite(largest)) return;
    int exponent = 0;
    std::frexp(largest, &exponent);
    for (double &v : y) v = std::ldexp(v, -exponent);
}

// Whether the level wanders: the KPSS statistic of the detrended series (lags as the
// differencing test of ARIMA takes them) beyond its 1 % point. The low frequencies of such a
// series pass any peak threshold and its autocorrelation confirms any lag, so seasons are
// judged on its changes instead. Differencing weighs a season of length P by 4 sin^2(pi/P):
// there a short season dominates the autocorrelation at the lag of a longer one, so the
// longer one is confirmed by its mean profile instead.
bool level_wanders(const std::vector<double> &detrended) {
    constexpr double kTrendKpss1Percent = 0.216;
    return kpss_level_statistic(detrended) > kTrendKpss1Percent;
}

void remove_line(std::vector<double> &y) {
    const double n = static_cast<double>(y.size());
    const double t_mean = (n - 1.0) / 2.0;
    double y_mean = 0.0;
    for (double v : y) y_mean += v;
    y_mean /= n;
    double sxy = 0.0, sxx = 0.0;
    for (size_t t = 0; t < y.size(); ++t) {
        double dt = static_cast<double>(t) - t_mean;
        sxy += dt * (y[t] - y_mean);
        sxx += dt * dt;
    }
    double slope = sxx > 0 ? sxy / sxx : 0.0;
    for (size_t t = 0; t < y.size(); ++t)
        y[t] -= y_mean + slope * (static_cast<double>(t) - t_mean);
}

// The autocorrelation at `lag` of y, less the share of its power in the bins `removed`
// (1 <= k <= n/2, `power` as |DFT_k|^2 / n) in the lagged sum: another season's share would
// otherwise pull it down, as a season of 7 does at lag 24 (cos(2 pi 24/7) = -0.9), and hide a
// season that is plainly there. The removed share is that of a circular sum, scaled to the
// n - lag terms; the whole variance stays the divisor, so weak and red-noise peaks stay weak.
double autocorrelation_without(const std::vector<double> &y, long long lag,
                               const std::vector<double> &power,
                               const std::vector<std::size_t> &removed) {
    const size_t n = y.size();
    if (lag <= 0 || static_cast<size_t>(lag) >= n) return -std::numeric_limits<double>::infinity();
    double mean = 0.0;
    for (double v : y) mean += v;
    mean /= static_cast<double>(n);
    double denominator = 0.0, numerator = 0.0;
    for (size_t t = 0; t < n; ++t) denominator += (y[t] - mean) * (y[t] - mean);
    for (size_t t = 0; t + lag < n; ++t) numerator += (y[t] - mean) * (y[t + lag] - mean);
    const double nd = static_cast<double>(n), overlap = (nd - static_cast<double>(lag)) / nd;
    for (std::size_t k : removed) {
        const double share = (2 * k == n ? 1.0 : 2.0) * power[k];  // with its mirror bin
        numerator -= overlap * share *
                     std::cos(2.0 * M_PI * static_cast<double>(k) * static_cast<double>(lag) / nd);
    }
    return denominator > 0 ? numerator / denominator : -std::numeric_limits<double>::infinity();
}

// The factor |1 - exp(-2 pi i k / n)|^2 by which differencing scales the power at frequency
// k / n: the strengths of seasons found on the changes are divided by it, so that they rank
// as on the series itself.
double difference_gain(size_t k, size_t n) {
    const double s = std::sin(M_PI * static_cast<double>(k) / static_cast<double>(n));
    return 4.0 * s * s;
}

// The share of the variance of y that its mean profile over `period` phases explains, less
// the share such a profile takes from noise alone (period / n). Seasons whose length does not
// divide `period` average out of the profile.
double profile_strength(const std::vector<double> &y, long long period) {
    const size_t n = y.size();
    if (period <= 0 || static_cast<size_t>(period) >= n) return 0.0;
    double mean = 0.0;
    for (double v : y) mean += v;
    mean /= static_cast<double>(n);
    std::vector<double> sum(static_cast<size_t>(period), 0.0), count(sum.size(), 0.0);
    double total = 0.0;
    for (size_t t = 0; t < n; ++t) {
        const double d = y[t] - mean;
        sum[t % period] += d;
        count[t % period] += 1.0;
        total += d * d;
    }
    double explained = 0.0;
    for (size_t j = 0; j < sum.size(); ++j) explained += sum[j] * sum[j] / count[j];
    return total > 0.0 ? explained / total - static_cast<double>(period) / static_cast<double>(n)
                       : 0.0;
}

double power_at(const std::vector<double> &y, long long period) {
    std::complex<double> total = 0.0;
    const double step = 2.0 * M_PI / static_cast<double>(period);
    for (size_t t = 0; t < y.size(); ++t) {
        double angle = step * static_cast<double>(static_cast<long long>(t) % period);
        total += y[t] * std::complex<double>(std::cos(angle), -std::sin(angle));
    }
    return std::norm(total);
}

bool suppressed(long long p, long long q, double delta) {
    if (std::fabs(static_cast<double>(p - q)) <= std::max(1.0, delta * static_cast<double>(q)))
        return true;
    for (long long j = 2; j <= q; ++j) {
        double sub = static_cast<double>(q) / static_cast<double>(j);
        if (std::fabs(static_cast<double>(p) - sub) <= delta * sub) return true;
    }
    return false;
}

}  // namespace

SeasonSelector::SeasonSelector(double sub_season_percent_delta,
                               std::optional<long long> max_season_length)
    : delta_(sub_season_percent_delta), max_length_(max_season_length) {
    if (!(delta_ >= 0.0) || !std::isfinite(delta_)) {
        fail(ErrorKind::IllegalArgument,
             "SeasonSelector: sub_season_percent_delta=", format_double(delta_),
             " must be a finite number >= 0");
    }
}

std::vector<long long> SeasonSelector::multi_season_length(
    long long count, const std::vector<double> &values) const {
    if (count < 0)
        fail(ErrorKind::IllegalArgument, "getMultiSeasonLength: count=", count, " must be >= 0");
    std::vector<double> y = finite_series(values);
    std::vector<long long> kept;
    if (y.empty() || count == 0) return kept;
    normalise(y);
    remove_line(y);
    const long long longest =
        std::min<long long>(max_length_.value_or(static_cast<long long>(y.size() / 2)),
                            static_cast<long long>(y.size() / 2));
    const bool differenced = level_wanders(y);
    if (differenced) {
        y = difference(y, 1);
        normalise(y);
        remove_line(y);
    }
    const size_t n = y.size();

    std::vector<std::complex<double>> signal(y.begin(), y.end());
    auto spectrum = numeric::dft(signal);
    const size_t half = n / 2;
    std::vector<double> power(half + 1);
    double mean = 0.0;
    for (size_t k = 0; k <= half; ++k) {
        power[k] = std::norm(spectrum[k]) / static_cast<double>(n);
        if (k >= 1) mean += power[k];
    }
    mean /= static_cast<double>(half);

    // Peaks first, then each confirmed on its own, without the other peaks' power.
    struct Peak {
        size_t k;
        long long period;
    };
    std::vector<Peak> peaks;
    for (size_t k = 1; k <= half; ++k) {
        check_cancelled();
        bool peak = power[k] > power[k - 1] && (k == half || power[k] >= power[k + 1]);
        if (!peak || !(power[k] >= 6.0 * mean) || !(power[k] > 0.0)) continue;
        // The Fourier grid is coarse for long periods: refine to the integer period with the
        // most power at its own frequency (the autocorrelation would be pulled off by other
        // seasons).
        double ratio = static_cast<double>(n) / static_cast<double>(k);
        long long best = -1;
        double best_power = -1.0;
        for (long long p = std::max<long long>(2, static_cast<long long>(std::floor(ratio)) - 1);
             p <= static_cast<long long>(std::ceil(ratio)) + 1; ++p) {
            double r = power_at(y, p);
            if (r > best_power) {
                best_power = r;
                best = p;
            }
        }
        if (best >= 2 && best <= longest) peaks.push_back({k, best});
    }
    std::vector<Candidate> candidates;
    for (const Peak &peak : peaks) {
        check_cancelled();
        double confirmation;
        if (differenced) {
            confirmation = profile_strength(y, peak.period);
        } else {
            // Each other peak's bin and its two neighbours, which hold most of its power.
            std::vector<std::size_t> removed;
            for (const Peak &other : peaks) {
                for (size_t k = other.k - 1; k <= std::min(half, other.k + 1); ++k) {
                    const size_t gap = k > peak.k ? k - peak.k : peak.k - k;
                    if (k >= 1 && gap > 1 && (removed.empty() || removed.back() < k))
                        removed.push_back(k);
                }
            }
            confirmation = autocorrelation_without(y, peak.period, power, removed);
        }
        if (confirmation >= 0.1) {
            candidates.push_back({peak.period, differenced
                                                   ? power[peak.k] / difference_gain(peak.k, n)
                                                   : power[peak.k]});
        }
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate &a, const Candidate &b) { return a.strength > b.strength; });
    for (const auto &c : candidates) {
        bool drop = false;
        for (long long q : kept) drop = drop || suppressed(c.period, q, delta_);
        if (!drop) kept.push_back(c.period);
        if (static_cast<long long>(kept.size()) == count) break;
    }
    return kept;
}

long long SeasonSelector::season_length(const std::vector<double> &values) const {
    auto periods = multi_season_length(1, values);
    return periods.empty() ? -1 : periods.front();
}

}  // namespace tse::forecasting
