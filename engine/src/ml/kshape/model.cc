// engine/src/ml/kshape/model.cc
// What a finished clustering answers about itself and new observations.
#include <algorithm>
#include <cmath>
#include <limits>

#include "tse/core/error.h"
#include "tse/ml/kshape.h"

namespace tse::ml::kshape {

// Answers questions about a finished clustering using SBD alone: how far new observations lie from
// each centroid, how tight and how separate the clusters are, and how well each series fits its
// own. The methods only read the model and rely on each assignment being below k and on there
// being one per series. New values must have the model's length and be finite, and are
// z-normalised like the stored series before they are compared.
std::vector<double> Model::score(const Series &values) const {
    if (values.size() != m) {
        fail(ErrorKind::IllegalArgument, "Formadel.score: ", values.size(),
             " observations given, the model's series have ", m);
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!std::isfinite(values[i]))
            fail(ErrorKind::IllegalArgument, "Formadel.score: observation ", i, " is not finite");
    const Series z = z_normalised(values);
    std::vector<double> out;
    for (const auto &c : centroids) out.push_back(sbd(c, z));
    return out;
}

std::pair<std::vector<double>, double> Model::score_with_silhouette(const Series &values) const {
    auto scores = score(values);
    // With a single centroid there is no second distance to compare with, so the silhouette is 0.
    if (scores.size() < 2) return {scores, 0.0};
    auto sorted = scores;
    // Only the two smallest distances are needed, and scores itself keeps its centroid order.
    // Distances 0.5, 0.2, 0.9 give a=0.2, b=0.5 and (0.5 - 0.2) / 0.5 = 0.6.
    std::partial_sort(sorted.begin(), sorted.begin() + 2, sorted.end());
    const double a = sorted[0], b = sorted[1], top = std::max(a, b);
    return {scores, top > 0 ? (b - a) / top : 0.0};
}

std::vector<double> Model::intra_cluster_distances() const {
    std::vector<double> sum(k, 0.0);
    std::vector<std::size_t> size(k, 0);
    for (std::size_t i = 0; i < series.size(); ++i) {
        sum[assignments[i]] += sbd(centroids[assignments[i]], series[i]);
        ++size[assignments[i]];
    }
    // A cluster without members has no mean distance and reports NaN rather than 0, which would
    // read as perfectly tight.
    for (std::size_t c = 0; c < k; ++c)
        sum[c] = size[c] ? sum[c] / double(size[c]) : std::numeric_limits<double>::quiet_NaN();
    return sum;
}

std::vector<std::vector<double>> Model::inter_cluster_distances() const {
    std::vector<std::vector<double>> out(k, std::vector<double>(k, 0.0));
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = 0; b < k; ++b) out[a][b] = sbd(centroids[a], centroids[b]);
    return out;
}

// Measured between the series themselves, not against centroids, so time and memory grow with the
// square of n.
std::vector<double> Model::silhouette_coefficients() const {
    const std::size_t n = series.size();
    std::vector<std::vector<double>> d(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) d[i][j] = d[j][i] = sbd(series[i], series[j]);
    std::vector<std::size_t> size(k, 0);
    for (std::size_t a : assignments) ++size[a];
    std::vector<double> out(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t own = assignments[i];
        // A series alone in its cluster keeps the value 0.
        if (size[own] < 2) continue;
        std::vector<double> total(k, 0.0);
        for (std::size_t j = 0; j < n; ++j) total[assignments[j]] += d[i][j];
        // The total includes the zero distance of the series to itself, hence the division by one
        // less: 0.4 over 3 members gives a=0.2.
        const double a = total[own] / double(size[own] - 1);
        double b = std::numeric_limits<double>::infinity();
        for (std::size_t c = 0; c < k; ++c)
            if (c != own && size[c] > 0) b = std::min(b, total[c] / double(size[c]));
        // No other cluster has members, so the value stays 0.
        if (!std::isfinite(b)) continue;
        const double top = std::max(a, b);
        out[i] = top > 0 ? (b - a) / top : 0.0;
    }
    return out;
}

std::string Model::text() const {
    return "KShapeModel(k=" + std::to_string(k) + ", m=" + std::to_string(m) + ")";
}

}  // namespace tse::ml::kshape
