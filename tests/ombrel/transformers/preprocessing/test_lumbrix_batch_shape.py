"""Shape features of the batch kernel where the order of the additions shows in the last bits."""

import numpy as np
import pytest
from numpy.lib.stride_tricks import sliding_window_view
from scipy.stats import trim_mean

from tessan_ts_libs import _kernels as kernels


def _series(kind, rows=420):
    rng = np.random.default_rng(11)
    if kind == "normal":
        return rng.normal(size=rows) * 1e3
    # a falling series drives median-of-3 selection into its median-of-medians fallback
    return -np.arange(rows) * 1.1 + rng.uniform(0.0, 0.5, size=rows)


@pytest.mark.parametrize("kind", ["normal", "falling"])
@pytest.mark.parametrize("lookback", [9, 10, 33, 100, 300])
def test_trimmed_mean_adds_in_the_order_of_numpys_partition(kind, lookback):
    windows = np.ascontiguousarray(sliding_window_view(_series(kind), lookback)[:, :, None])
    batch, deferred = kernels.window_features(windows, ["trimmed_mean"], [], 1)
    expected = [trim_mean(w[:, 0], 0.1) for w in windows]
    assert not len(deferred)
    np.testing.assert_array_equal(batch[:, 0], expected)
