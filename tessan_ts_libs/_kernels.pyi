# tessan_ts_libs/_kernels.pyi
# Generated from the built module by scripts/native_stubs.py; run it again after changing a binding.
from typing import Any, overload

def approximate_entropy(x: Any, m: int, r: float) -> float:
    """Approximate entropy |Phi(m+1) - Phi(m)| of a float64 series with run length m >= 1 and absolute tolerance r; needs more than m values.
    Bound at kernels/src/entropy.cc:13."""
def lomb_scargle_fast(t: Any, y: Any, ofac: float, hifac: float, macc: int = ...) -> tuple:
    """Fast Lomb normalised periodogram of the float64 samples (t, y): returns (frequencies, powers, nout, jmax, prob) at the frequencies df * (1 .. nout).
    Bound at kernels/src/lomb_scargle.cc:42."""
def window_feature_names() -> tuple:
    """The pair (registry feature names, pandas aggregation names) that window_features computes.
    Bound at kernels/src/window_features.cc:78."""
def window_feature_widths(func_names: Any, pd_names: Any, length: int) -> Any:
    """Values per window column that each name of func_names, then of pd_names, gives for windows of length rows.
    Bound at kernels/src/window_features.cc:82."""
def window_features(windows: Any, func_names: Any, pd_names: Any, n_threads: int = ...) -> tuple:
    """(table, deferred): the feature table of float64 windows (windows, rows >= 4, columns), one row per window; per column the registry features of func_names (array results element by element), then the pandas aggregations of pd_names, computed on n_threads threads. deferred holds rows (window, column, position in func_names) of the values left NaN (every value of the feature) for the per-call function: fits whose answer rounding would decide, sums whose terms would leave the range of doubles there.
    Bound at kernels/src/window_features.cc:87."""
window_min_length: int

class KernelError(ValueError):
    """KernelError"""
