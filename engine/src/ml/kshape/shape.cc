// engine/src/ml/kshape/shape.cc
#include <Eigen/Dense>

#include "spectrum.h"

namespace tse::ml::kshape {

namespace {

// The unit eigenvector of the largest eigenvalue of a symmetric positive semi-definite matrix:
// power iteration from `start` (the previous centroid is close, so a few steps do), and the full
// symmetric eigen-decomposition when that does not settle.
Eigen::VectorXd leading_eigenvector(const Eigen::MatrixXd &s, Eigen::VectorXd start) {
    constexpr int kSteps = 500;
    if (start.norm() > 0) {
        Eigen::VectorXd v = start.normalized();
        for (int step = 0; step < kSteps; ++step) {
            Eigen::VectorXd next = s * v;
            const double norm = next.norm();
            if (!(norm > 0)) break;
            next /= norm;
            const double change = (next - v).norm();
            v = std::move(next);
            if (change < 1e-13) return v;
        }
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(s);
    return solver.eigenvectors().col(s.cols() - 1);
}

}  // namespace

Series extract_shape_of(const std::vector<const Spectrum *> &members, const Series &centroid,
                        bool use_eigen) {
    const std::size_t m = centroid.size();
    if (members.empty()) return Series(m, 0.0);
    bool zero = true;
    for (double v : centroid) zero = zero && v == 0;
    const Spectrum target = spectrum_of(centroid);

    Eigen::MatrixXd aligned(members.size(), m);
    for (std::size_t r = 0; r < members.size(); ++r) {
        const Series &own = *members[r]->values;
        const Series row = zero ? own : shifted(own, sbd_lag(target, *members[r]).second);
        for (std::size_t t = 0; t < m; ++t) aligned(r, t) = row[t];
    }
    Series shape(m);
    if (use_eigen) {
        // Q'X'XQ is the scatter of the members with each one centred on its own mean.
        const Eigen::MatrixXd centred = aligned.colwise() - aligned.rowwise().mean();
        const Eigen::MatrixXd scatter = centred.transpose() * centred;
        Eigen::VectorXd c = leading_eigenvector(
            scatter, zero ? centred.colwise().sum().transpose()
                          : Eigen::Map<const Eigen::VectorXd>(centroid.data(), m).eval());
        // Of c and -c, the one nearer the members: sum ||x - c||^2 is smaller when sum x.c >= 0.
        if ((aligned * c).sum() < 0) c = -c;
        for (std::size_t t = 0; t < m; ++t) shape[t] = c(static_cast<Eigen::Index>(t));
    } else {
        const Eigen::VectorXd mean = aligned.colwise().mean();
        for (std::size_t t = 0; t < m; ++t) shape[t] = mean(static_cast<Eigen::Index>(t));
    }
    return z_normalised(shape);
}

}  // namespace tse::ml::kshape
