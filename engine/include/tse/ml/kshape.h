// engine/include/tse/ml/kshape.h
// Implemented in src/ml/kshape/: kshape.cc (run, explore), model.cc and model_text.cc (Model
// and its text), sbd.cc (z_normalised, sbd), shape.cc (cluster shapes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tse/core/value.h"

namespace tse::ml::kshape {

using Series = std::vector<double>;

enum class Init { Random, Zero, PlusPlus };
const char *init_name(Init init);

// Mean 0 and standard deviation 1; a constant series becomes zeros.
Series z_normalised(const Series &values);

// Shape-based distance 1 - max_w NCC_w(x, y), in [0, 2]; 1 when either series is all zeros.
double sbd(const Series &x, const Series &y);
// The distance and y shifted (zero-filled) by the best lag, aligned to x.
std::pair<double, Series> sbd_aligned(const Series &x, const Series &y);

// A finished clustering. It keeps the z-normalised training series for its metrics.
class Model final : public Object {
  public:
    std::size_t k = 0, m = 0;
    bool use_eigen = true;
    Init init = Init::PlusPlus;
    std::uint64_t seed = 0;  // the restart kept
    std::vector<Record::Key> keys;
    std::vector<Series> series;
    std::vector<Series> centroids;
    std::vector<std::size_t> assignments;
    double sum_squares = 0;

    // SBD from the z-normalised values (length m) to each centroid.
    std::vector<double> score(const Series &values) const;
    // The scores and the simplified silhouette (b - a) / max(a, b) of the two nearest.
    std::pair<std::vector<double>, double> score_with_silhouette(const Series &values) const;
    // Mean member-to-centroid SBD per cluster; NaN for an empty cluster.
    std::vector<double> intra_cluster_distances() const;
    std::vector<std::vector<double>> inter_cluster_distances() const;
    // Per training series over the pairwise SBD matrix; 0 in a singleton cluster.
    std::vector<double> silhouette_coefficients() const;
    std::string text() const override;
};

struct Settings {
    std::size_t k = 2;
    std::size_t runs = 1;
    bool use_eigen = true;
    Init init = Init::PlusPlus;
    unsigned threads = 0;  // 0: one per hardware thread; the answer does not depend on it
};

// `runs` restarts (run r seeded with salt r), keeping the lowest sum of squared distances.
Model run(std::vector<Record::Key> keys, const std::vector<Series> &series,
          const Settings &settings);
// k from min(k_a, k_b) to max(k_a, k_b); the model with the highest mean silhouette, ties to
// the smaller k.
Model explore(std::vector<Record::Key> keys, const std::vector<Series> &series, Settings settings,
              long long k_a, long long k_b);

// The versioned JSON text of a model, and back; a damaged text is a Format error.
std::string to_text(const Model &model);
Model from_text(std::string_view text);

}  // namespace tse::ml::kshape
