// engine/src/forecasting/holt_winters_estimate.cc
// The joint estimate of the smoothing parameters and initial states of a Holt-Winters model.
#include <algorithm>
#include <cmath>
#include <limits>

#include "holt_winters_fit.h"
#include "tse/numeric/optimize.h"

namespace tse::forecasting::hw {

using namespace natural;

namespace {

constexpr size_t kFullBfgsSize = 40;
constexpr double kInf = std::numeric_limits<double>::infinity();

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }
double logit(double p) { return std::log(p / (1.0 - p)); }

// Where the values sit and how widely they spread: the units of the states in the search.
// Computed on y / max|y|, so that values near the double range do not overflow.
struct Spread {
    double mean = 0.0;
    double scale = 1.0;  // the standard deviation, or |mean| for a constant series, or 1
};

Spread spread_of(const std::vector<double> &y) {
    const double n = static_cast<double>(y.size());
    double largest = 0.0;
    for (double v : y) largest = std::max(largest, std::fabs(v));
    if (largest == 0.0) largest = 1.0;
    double mean = 0.0, spread = 0.0;
    for (double v : y) mean += v / largest;
    mean /= n;
    for (double v : y) spread += (v / largest - mean) * (v / largest - mean);
    Spread out;
    out.mean = mean * largest;
    spread = largest * std::sqrt(spread / n);
    out.scale = spread > 0.0 ? spread : (std::fabs(out.mean) > 0.0 ? std::fabs(out.mean) : 1.0);
    return out;
}

// The unconstrained vector the search moves: the logits of alpha (within [kLow, kHigh]), of
// beta / alpha and, with a season, of gamma / (1 - alpha); then, when the states are estimated
// too, the level, the trend and the s - 1 free seasonal indices as steps from their classical
// values. Each state steps in its own unit: the spread of the values for the level and the
// trend and for additive indices, but the spread relative to the level for multiplicative
// indices, which are dimensionless factors near 1 (in the values' unit a unit step would throw
// them far out of their domain once the level is high).
class Search {
  public:
    Search(const Fit &start, long long s, bool multiplicative, bool free_states, Spread spread)
        : s_(s), free_states_(free_states), state_unit_(spread.scale) {
        seasonal_unit_ = multiplicative && spread.mean != 0.0
                             ? spread.scale / std::fabs(spread.mean)
                             : spread.scale;
        base_.assign(natural_size(s), 0.0);
        base_[kLevel] = start.level;
        base_[kTrend] = start.trend;
        for (long long i = 0; i + 1 < s; ++i) base_[kSeasonal + i] = start.seasonal[i];
    }

    size_t size() const { return first_state() + (free_states_ ? 2 + free_indices() : 0); }

    // The point of the search that starts from these smoothing parameters and the classical
    // states.
    std::vector<double> start_at(double alpha, double beta, double gamma) const {
        std::vector<double> x(size(), 0.0);
        x[kXAlpha] = logit((alpha - kLow) / (kHigh - kLow));
        x[kXBeta] = logit(beta / alpha);
        if (seasonal()) x[kXGamma] = logit(gamma / (1.0 - alpha));
        return x;
    }

    void to_natural(const std::vector<double> &x, std::vector<double> &nat) const {
        nat = base_;
        nat[kAlpha] = kLow + (kHigh - kLow) * sigmoid(x[kXAlpha]);
        nat[kBeta] = nat[kAlpha] * sigmoid(x[kXBeta]);
        nat[kGamma] = seasonal() ? (1.0 - nat[kAlpha]) * sigmoid(x[kXGamma]) : 0.0;
        if (!free_states_) return;
        const size_t k = first_state();
        nat[kLevel] += state_unit_ * x[k];
        nat[kTrend] += state_unit_ * x[k + 1];
        for (size_t i = 0; i < free_indices(); ++i)
            nat[kSeasonal + i] += seasonal_unit_ * x[k + 2 + i];
    }

    // The gradient in x from the gradient in the natural parameters `nat` = to_natural(x).
    void chain(const std::vector<double> &x, const std::vector<double> &nat,
               const std::vector<double> &grad_nat, std::vector<double> &grad) const {
        const double sa = sigmoid(x[kXAlpha]), sb = sigmoid(x[kXBeta]);
        const double dalpha = (kHigh - kLow) * sa * (1.0 - sa);
        grad[kXAlpha] = grad_nat[kAlpha] * dalpha + grad_nat[kBeta] * sb * dalpha;
        grad[kXBeta] = grad_nat[kBeta] * nat[kAlpha] * sb * (1.0 - sb);
        if (seasonal()) {
            const double sg = sigmoid(x[kXGamma]);
            grad[kXAlpha] -= grad_nat[kGamma] * sg * dalpha;
            grad[kXGamma] = grad_nat[kGamma] * (1.0 - nat[kAlpha]) * sg * (1.0 - sg);
        }
        if (!free_states_) return;
        const size_t k = first_state();
        grad[k] = grad_nat[kLevel] * state_unit_;
        grad[k + 1] = grad_nat[kTrend] * state_unit_;
        for (size_t i = 0; i < free_indices(); ++i)
            grad[k + 2 + i] = grad_nat[kSeasonal + i] * seasonal_unit_;
    }

  private:
    static constexpr size_t kXAlpha = 0, kXBeta = 1, kXGamma = 2;

    bool seasonal() const { return s_ > 1; }
    size_t free_indices() const { return seasonal() ? static_cast<size_t>(s_ - 1) : 0; }
    size_t first_state() const { return seasonal() ? 3 : 2; }  // x index of the level

    long long s_;
    bool free_states_;
    double state_unit_, seasonal_unit_;
    std::vector<double> base_;  // classical natural parameters: the offsets of the states
};

// The best point found from the usual start (0.3, 0.1, 0.1) and from smaller smoothing
// parameters where these already do better.
std::vector<double> minimise(const numeric::ObjectiveWithGradient &objective, const Search &search,
                             const Fit &start) {
    numeric::BfgsOptions options;
    options.max_iterations = 200;
    options.gradient_tolerance = 1e-10;
    // Full BFGS converges in fewer steps; its O(p^2) steps only pay off for short seasons.
    auto run = [&](const std::vector<double> &x0) {
        return x0.size() <= kFullBfgsSize ? numeric::bfgs(objective, x0, options)
                                          : numeric::lbfgs(objective, x0, options);
    };
    auto best = run(search.start_at(start.alpha, start.beta, start.gamma));
    // On a long window that start can make the recursion unstable (errors that grow without
    // bound, e.g. s = 50 over 100000 values) and the search stalls there. Smaller smoothing
    // parameters damp it: a search also begins at each that is already better.
    std::vector<double> unused(search.size());
    for (double alpha : {0.1, 0.01}) {
        auto x0 = search.start_at(alpha, alpha / 10.0, alpha / 10.0);
        if (!(objective(x0, unused) < best.value)) continue;
        auto found = run(x0);
        if (found.value < best.value) best = std::move(found);
    }
    return best.x;
}

}  // namespace

Fit estimate(const std::vector<double> &y, long long s, long long seasons, bool multiplicative) {
    const Fit start = classical_states(y, s, seasons, multiplicative);
    const size_t n = y.size();
    const Spread spread = spread_of(y);
    const bool free_states = Search(start, s, multiplicative, true, spread).size() < n;
    const Search search(start, s, multiplicative, free_states, spread);
    const double norm = 1.0 / (spread.scale * spread.scale * static_cast<double>(n));

    std::vector<double> nat, grad_nat;
    auto objective = [&](const std::vector<double> &x, std::vector<double> &grad) {
        search.to_natural(x, nat);
        double sse = one_step_sse(y, s, multiplicative, nat, grad_nat);
        if (!std::isfinite(sse)) return kInf;
        search.chain(x, nat, grad_nat, grad);
        for (double &g : grad) {
            g *= norm;
            if (!std::isfinite(g)) return kInf;
        }
        return sse * norm;
    };
    const auto best = minimise(objective, search, start);

    search.to_natural(best, nat);
    Fit fit;
    fit.alpha = nat[kAlpha];
    fit.beta = nat[kBeta];
    fit.gamma = nat[kGamma];
    fit.level = nat[kLevel];
    fit.trend = nat[kTrend];
    fit.seasonal = seasonal_indices(nat, s, multiplicative);
    return fit;
}

}  // namespace tse::forecasting::hw
