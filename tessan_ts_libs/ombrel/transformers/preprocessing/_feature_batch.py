"""The batch path of window feature extraction: every window and column in one kernel call.

The kernel reproduces the per-window path (registry functions called on a window column and
pandas aggregations) for the names it knows. A list may also hold names it does not know:
those are computed window by window and their values put in place between the kernel's.
Windows the kernel cannot take (too short, or of another element type) leave the whole work
to the per-window path. The kernel also leaves some features of some windows to the per-call
function: fits so ill-conditioned that rounding decides their digits, which only the same
solver reproduces, and sums whose terms would leave the range of doubles there.
"""

import numpy as np
import pandas as pd

from tessan_ts_libs import _kernels
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.tabrino import mapper

# Integers up to this size keep every sum and square of a window exact in 64-bit floats.
_EXACT_INTEGER = 2**26
# Element types that float64 holds value for value: such windows are widened before either path
# sees them, so that both compute on the same values and the kernel can take them.
_HELD_EXACTLY = (np.dtype(np.float32), np.dtype(np.float16), np.dtype(np.bool_))


def exact_float64(windows):
    """``windows`` as float64 when that changes no value, otherwise unchanged."""
    return windows.astype(np.float64) if windows.dtype in _HELD_EXACTLY else windows


def _kernel_input(windows):
    if windows.ndim != 3 or windows.shape[1] < _kernels.window_min_length or windows.shape[0] == 0:
        return None
    if windows.dtype == np.float64:
        return windows
    if np.issubdtype(windows.dtype, np.integer) and np.abs(windows).max() < _EXACT_INTEGER:
        return windows.astype(np.float64)
    return None


def _block_widths(columns, prefix, names):
    """Values per name in one column's part of a per-window row, from the row's labels."""
    widths, position = [], 0
    for name in names:
        if position < len(columns) and columns[position] == prefix + name:
            width = 1
        else:
            width = 0
            while position + width < len(columns) and columns[position + width] == f"{prefix}{name}_{width}":
                width += 1
        widths.append(width)
        position += width
    return widths


class BatchPlan:
    """Which names of the two lists the kernel computes, and how to join the two tables."""

    def __init__(self, windows, values, func_list, pd_func_list, known_functions, known_aggregations):
        self.windows = windows
        self.values = values
        # only None stands for no list: any other value is iterated, as the per-window path does
        self.names = [(name, False) for name in ([] if func_list is None else func_list)]
        self.names += [(name, True) for name in ([] if pd_func_list is None else pd_func_list)]
        self.covered = [
            isinstance(name, str) and name in (known_aggregations if pandas else known_functions)
            for name, pandas in self.names
        ]

    def _names(self, covered, pandas):
        return [
            name
            for (name, is_pandas), kernel in zip(self.names, self.covered)
            if kernel == covered and is_pandas == pandas
        ]

    @property
    def rest(self):
        """The (function names, aggregation names) left to the per-window path, None if empty."""
        return self._names(False, False) or None, self._names(False, True) or None

    def kernel_table(self, n_jobs):
        functions, aggregations = self._names(True, False), self._names(True, True)
        return kernel_features(self.windows, self.values, functions, aggregations, n_jobs)

    def join(self, kernel_table, rest_table, rest_columns):
        """Interleaves the two tables in list order, column block by column block."""
        n_columns = self.values.shape[2]
        kernel_widths = _kernels.window_feature_widths(
            self._names(True, False), self._names(True, True), self.values.shape[1]
        )
        rest_names = [name for (name, _), kernel in zip(self.names, self.covered) if not kernel]
        kernel_at = rest_at = 0
        pieces = []
        for column in range(n_columns):
            # a feature may give another number of values for another column
            rest_widths = _block_widths(rest_columns[rest_at:], f"c{column}_", rest_names)
            kernel_iter, rest_iter = iter(kernel_widths), iter(rest_widths)
            for kernel in self.covered:
                if kernel:
                    width = next(kernel_iter)
                    pieces.append(kernel_table[:, kernel_at : kernel_at + width])
                    kernel_at += width
                else:
                    width = next(rest_iter)
                    pieces.append(rest_table[:, rest_at : rest_at + width])
                    rest_at += width
        return np.hstack(pieces)


def kernel_features(windows, values, functions, aggregations, n_jobs):
    """The kernel's table of ``values`` (float64 ``windows``), with the values it leaves to the
    per-call function computed by that function on the column of ``windows``."""
    table, deferred = _kernels.window_features(values, functions, aggregations, max(1, int(n_jobs)))
    if len(deferred):
        widths = _kernels.window_feature_widths(functions, aggregations, values.shape[1])
        offsets = np.concatenate([[0], np.cumsum(widths)])
        for window, column, feature in deferred:
            value = mapper(functions[feature])(pd.Series(windows[window, :, column]))
            start = column * offsets[-1] + offsets[feature]
            table[window, start : start + widths[feature]] = value
    return table


def batch_plan(windows, func_list, pd_func_list):
    """The plan for ``windows`` (windows, lookback, columns), or None if the kernel cannot help."""
    # the tests set the module to None to run the per-window path alone, as their reference
    if _kernels is None or (pd_func_list is not None and len(pd_func_list) == 0):
        return None
    values = _kernel_input(windows)
    if values is None:
        return None
    plan = BatchPlan(windows, np.ascontiguousarray(values), func_list, pd_func_list, *_kernels.window_feature_names())
    return plan if any(plan.covered) else None
