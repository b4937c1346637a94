// engine/src/ml/kshape/spectrum.h
#pragma once

#include <complex>
#include <utility>
#include <vector>

#include "tse/ml/kshape.h"

namespace tse::ml::kshape {

// A series with what every SBD against it needs, computed once: its norm and, for series long
// enough to correlate by FFT, its zero-padded transform.
struct Spectrum {
    const Series *values = nullptr;
    std::vector<std::complex<double>> transform;  // empty for short series (direct sums)
    double norm = 0;
};

Spectrum spectrum_of(const Series &values);
std::vector<Spectrum> spectra_of(const std::vector<Series> &series);

// SBD of y against x, and the lag that aligns y to x (ties to the smallest shift).
std::pair<double, long long> sbd_lag(const Spectrum &x, const Spectrum &y);
// y moved by `lag`, zero-filled.
Series shifted(const Series &y, long long lag);

// The z-normalised shape of a cluster: members aligned to `centroid` (left as they are when
// it is all zeros), then the leading eigenvector of Q'X'XQ (sign towards the members) or, with
// use_eigen false, their mean.
Series extract_shape_of(const std::vector<const Spectrum *> &members, const Series &centroid,
                        bool use_eigen);

}  // namespace tse::ml::kshape
