"""The batch path of window feature extraction: every window and column in one kernel call.

The kernel reproduces the per-window path (registry functions called on a window column and
pandas aggregations) for the names it knows; any other name, input type or window length
leaves the work to the per-window path.
"""

import numpy as np

try:
    from tessan_ts_libs import _kernels
except ImportError:  # the native part is not built: the per-window path does the work
    _kernels = None

# Integers up to this size keep every sum and square of a window exact in 64-bit floats.
_EXACT_INTEGER = 2 ** 26
_MIN_LOOKBACK = 4


def _covered(names, known):
    return names is None or all(isinstance(name, str) and name in known for name in names)


def _kernel_input(windows):
    if windows.ndim != 3 or windows.shape[1] < _MIN_LOOKBACK or windows.shape[0] == 0:
        return None
    if windows.dtype == np.float64:
        return windows
    if np.issubdtype(windows.dtype, np.integer) and np.abs(windows).max() < _EXACT_INTEGER:
        return windows.astype(np.float64)
    return None


def batch_features(windows, func_list, pd_func_list, n_jobs):
    """The feature table of ``windows`` (windows, lookback, columns), or None when not covered."""
    if _kernels is None or (pd_func_list is not None and len(pd_func_list) == 0):
        return None
    func_names, pd_names = _kernels.window_feature_names()
    if not (_covered(func_list, func_names) and _covered(pd_func_list, pd_names)):
        return None
    values = _kernel_input(windows)
    if values is None:
        return None
    return _kernels.window_features(
        np.ascontiguousarray(values), list(func_list or []), list(pd_func_list or []),
        max(1, int(n_jobs)))
