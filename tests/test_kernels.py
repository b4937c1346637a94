"""The toolkit kernels refuse bad input through their one error type, a ValueError."""

import numpy as np
import pytest

from tessan_ts_libs import _kernels


@pytest.mark.parametrize(
    "call, message",
    [
        pytest.param(lambda: _kernels.approximate_entropy(np.zeros((2, 2)), 1, 0.2), "ndim=2", id="entropy-shape"),
        pytest.param(lambda: _kernels.approximate_entropy(np.arange(5.0), 0, 0.2), "m=0", id="entropy-m"),
        pytest.param(
            lambda: _kernels.lomb_scargle_fast(np.arange(5.0), np.ones(4), 4.0, 1.0), "same length", id="lomb"
        ),
        pytest.param(
            lambda: _kernels.lomb_scargle_fast(np.ones(5), np.ones(5), 4.0, 1.0), "lomb_scargle", id="lomb-span"
        ),
        pytest.param(lambda: _kernels.window_features(np.zeros((1, 5, 1)), ["mean"], [], 0), "n_threads", id="threads"),
        pytest.param(lambda: _kernels.window_features(np.zeros((1, 2, 1)), [], ["mean"], 1), "at least", id="short"),
        pytest.param(
            lambda: _kernels.window_features(np.zeros((1, 5, 1)), ["no_such"], [], 1), "no_such", id="unknown"
        ),
        pytest.param(lambda: _kernels.window_feature_widths([], ["no_such"], 5), "no_such", id="unknown-width"),
    ],
)
def test_every_kernel_refuses_bad_input_with_its_error(call, message):
    with pytest.raises(_kernels.KernelError, match=message):
        call()
    assert issubclass(_kernels.KernelError, ValueError)
