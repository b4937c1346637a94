// engine/src/ml/kshape/shape.cc
#include <Eigen/Dense>

#include "tse/ml/kshape.h"

namespace tse::ml::kshape {

Series extract_shape(const std::vector<const Series *> &members, const Series &centroid,
                     bool use_eigen) {
    const std::size_t m = centroid.size();
    if (members.empty()) return Series(m, 0.0);
    bool zero = true;
    for (double v : centroid) zero = zero && v == 0;

    Eigen::MatrixXd aligned(members.size(), m);
    for (std::size_t r = 0; r < members.size(); ++r) {
        const Series &row = zero ? *members[r] : sbd_aligned(centroid, *members[r]).second;
        for (std::size_t t = 0; t < m; ++t) aligned(r, t) = row[t];
    }
    Series shape(m);
    if (use_eigen) {
        const Eigen::MatrixXd q = Eigen::MatrixXd::Identity(m, m) -
                                  Eigen::MatrixXd::Constant(m, m, 1.0 / double(m));
        const Eigen::MatrixXd s = q.transpose() * (aligned.transpose() * aligned) * q;
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(s);
        Eigen::VectorXd c = solver.eigenvectors().col(static_cast<Eigen::Index>(m) - 1);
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
