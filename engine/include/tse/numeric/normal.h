// engine/include/tse/numeric/normal.h
#pragma once

namespace tse::numeric {

// Inverse of the standard normal distribution function, Wichura's AS241 (about 1e-16
// relative accuracy). p outside (0, 1) gives -inf at 0, +inf at 1 and NaN otherwise.
double normal_quantile(double p);

}  // namespace tse::numeric
