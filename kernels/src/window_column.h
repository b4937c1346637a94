// kernels/src/window_column.h
// The state of one window column while its features are written: the values it shares
// between features (sorted values, changes, spectrum, fits), computed at the first feature
// that asks, and the buffers each family reuses from column to column. Each family's writer
// is defined in a header of its own that includes this one; window_features.h includes them
// all and dispatches to them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "window_covariance.h"
#include "window_dependence.h"
#include "window_entropies.h"
#include "window_feature_table.h"
#include "window_fits.h"
#include "window_numeric.h"
#include "window_recurrence.h"
#include "window_transforms.h"

namespace tse_kernels {

// Computes the features of one window column, reusing its buffers from column to column.
class ColumnFeatures {
  public:
    explicit ColumnFeatures(std::size_t length)
        : n_(length), dft_(length), details_(wavelet_levels(length)) {}

    // Writes the values of `plan` for the column `x` (n_ contiguous values) at `out`; returns
    // the position after the last value written.
    // The positions in `plan` of the features left to the per-call function (NaN in `out`)
    // are appended to `deferred`.
    double *compute(const std::vector<WindowFeature> &plan, const double *x, double *out,
                    std::vector<std::size_t> &deferred);

  private:
    void prepare(const double *x) {
        x_ = x;
        sorted_ready_ = false;
        diff_.resize(n_ - 1);
        abs_diff_.resize(n_ - 1);
        for (std::size_t i = 0; i + 1 < n_; ++i) {
            diff_[i] = x[i + 1] - x[i];
            abs_diff_[i] = std::fabs(diff_[i]);
        }
        mean_ = window_numeric::mean(x, n_);
        regression_ready_ = autocovariances_ready_ = dickey_fuller_ready_ = drift_ready_ = false;
        moduli_ready_ = groups_ready_ = false;
    }

    // the window's values in ascending order, sorted at the first feature that asks
    const std::vector<double> &sorted_values() {
        if (!sorted_ready_) {
            sorted_.assign(x_, x_ + n_);
            std::sort(sorted_.begin(), sorted_.end());
            sorted_ready_ = true;
        }
        return sorted_;
    }

    const std::vector<double> &moduli(const double *x) {
        if (!moduli_ready_) {
            moduli_.resize(dft_.size());
            dft_.moduli(x, moduli_.data());
            moduli_ready_ = true;
        }
        return moduli_;
    }

    const std::vector<std::pair<double, std::size_t>> &groups() {
        if (!groups_ready_) {
            window_recurrence::distinct_counts(sorted_values().data(), n_, groups_);
            groups_ready_ = true;
        }
        return groups_;
    }

    const window_dependence::Autocovariances &autocovariances(const double *x) {
        if (!autocovariances_ready_) {
            window_dependence::adjusted_autocovariances(x, n_, centred_, acov_);
            autocovariances_ready_ = true;
        }
        return acov_;
    }

    const window_fits::DickeyFuller &dickey_fuller(const double *x) {
        if (!dickey_fuller_ready_) {
            dickey_fuller_ = window_fits::dickey_fuller(x, n_, sorted_values().data());
            dickey_fuller_ready_ = true;
        }
        return dickey_fuller_;
    }

    const window_fits::Drift &drift(const double *x) {
        if (!drift_ready_) {
            drift_ = window_fits::drift_fit(x, n_, scratch_);
            drift_ready_ = true;
        }
        return drift_;
    }

    double answer(const window_fits::Answer &answer) {
        deferred_now_ = deferred_now_ || answer.deferred;
        return answer.value;
    }

    const std::pair<double, double> &line(const double *x) {
        if (!regression_ready_) {
            regression_ = window_numeric::regression(x, n_);
            regression_ready_ = true;
        }
        return regression_;
    }

    // Puts the feature's values at `out`: as many as its row's width says.
    void write(const WindowFeature &feature, const double *x, double *out);
    void write_summary(SummaryFeature feature, const double *x, double *out);
    void write_serial(SerialFeature feature, const double *x, double *out);
    void write_distribution(DistributionFeature feature, const double *x, double *out);
    void write_spread(SpreadFeature feature, const double *x, double *out);
    void write_shape(ShapeFeature feature, const double *x, double *out);
    void write_levels(LevelsFeature feature, const double *x, double *out);
    void write_complexity(ComplexityFeature feature, const double *x, double *out);
    void write_pandas(PandasFeature feature, const double *x, double *out);
    // steps of the summary and pandas families
    void write_wavelet(const double *x, double *out);
    double *write_band(const std::vector<double> &band, double *out);
    double last_extreme_location(const double *x, bool maximum) const;
    std::size_t count_beyond_mean(const double *x, bool above) const;
    double longest_strike(const double *x, bool above) const;
    double pandas_moment_ratio(const double *x, bool kurtosis);

    std::size_t n_;
    window_numeric::RealDft dft_;
    std::vector<std::vector<double>> details_;
    const double *x_ = nullptr;
    bool sorted_ready_ = false;
    std::vector<double> sorted_, diff_, abs_diff_, scratch_, second_, approx_, band_;
    std::vector<double> band_sorted_;
    std::vector<double> entropy_terms_;
    double mean_ = 0.0;
    bool regression_ready_ = false;
    std::pair<double, double> regression_;
    std::vector<double> centred_;
    window_dependence::Autocovariances acov_;
    window_dependence::LevinsonScratch levinson_;
    bool autocovariances_ready_ = false, dickey_fuller_ready_ = false, drift_ready_ = false;
    window_fits::DickeyFuller dickey_fuller_;
    window_fits::Drift drift_;
    bool deferred_now_ = false;
    std::vector<double> moduli_;
    std::vector<std::pair<double, std::size_t>> groups_;
    bool moduli_ready_ = false, groups_ready_ = false;
    // spread and flux percentiles
    std::vector<double> spread_;  // deviations from the mean or the median
    window_covariance::LagProducts lag_products_;
    // shape and outliers
    std::vector<double> shape_values_, shape_work_, shape_centres_;
    std::vector<std::ptrdiff_t> shape_bins_;
    // levels and transforms
    window_transforms::CosineTransform cosine_;
    std::vector<double> level_buffer_;
    // complexity and spectral entropy
    window_entropies::Scratch entropies_;
    std::vector<std::pair<double, std::size_t>> mode_slots_;
};

}  // namespace tse_kernels
