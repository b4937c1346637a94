"""Sliding standard deviations, sums and averages of values near the ends of the double range,
where plain squares or sums underflow or overflow: exact answers from `fractions.Fraction` on
the same doubles, and answers at 2^k times the values that are exactly 2^k times the answers at
scale 1, which only the one-pass update (the reducer from scratch sums in another order) gives."""

from fractions import Fraction
from itertools import accumulate

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.Rivolet import Rivolet
from tessan_ts_libs.deps.chronel.functions import reducers

N, WINDOW = 600, 200
_rng = np.random.default_rng(3)
# A wandering level, whose windows' squares cancel against their means; and zero-mean noise,
# whose sums cancel and stay finite at 1e305 (its largest magnitude times the window does not).
LEVEL = 1000.0 + np.cumsum(_rng.normal(size=N)) + 0.1 * _rng.normal(size=N)
NOISE = np.clip(_rng.normal(size=N), -3.5, 3.5)
# A few ulps apart just above 2^-480: their distances square into the subnormals.
ULPS = np.ldexp(1.0 + _rng.integers(0, 5, N) * 2.0**-52, -479)


def _sliding(values, make, window=WINDOW, step=1):
    tsc = get_or_create()
    timeseries = tsc._jvm.com.qelmar.dovrane.time_series.core.timeseries.TimeSeries
    series = timeseries.list(_engine.java_list(values.tolist()))
    reducer = make()
    batches = Rivolet(tsc, series.toStream()).segment(window, step)
    return np.concatenate([batch.transform(reducer).to_numpy()[1] for batch in batches])


def _exact(values, statistic, window=WINDOW):
    """Each window's exact sum, average or variance (ddof 1), from exact prefix sums."""
    x = [Fraction(v) for v in values.tolist()]
    sums = [Fraction(0), *accumulate(x)]
    squares = [Fraction(0), *accumulate(v * v for v in x)]
    out = []
    for i in range(len(x) - window + 1):
        s, q = sums[i + window] - sums[i], squares[i + window] - squares[i]
        out.append({"sum": s, "average": s / window, "variance": (q - s * s / window) / (window - 1)}[statistic])
    return out


CASES = [
    # (name, values, reducer, exact statistic, scales)
    ("deviation", LEVEL, reducers.standard_deviation, "variance", (1.0, 1e-150, 1e160, 1e305)),
    ("sum", NOISE, reducers.sum, "sum", (1.0, 1e-150, 1e160, 1e305)),
    ("average", NOISE, reducers.average, "average", (1.0, 1e-150, 1e160, 1e305)),
    ("deviation-ulps-2^-479", ULPS, reducers.standard_deviation, "variance", (1.0,)),
]


# Tumbling windows, each summed once, start from plain sums wherever they hold.
@pytest.mark.parametrize("step", [1, WINDOW], ids=["sliding", "tumbling"])
@pytest.mark.parametrize(
    "values, make, statistic, scale",
    [pytest.param(v, m, s, scale, id=f"{name}-x{scale:g}") for name, v, m, s, scales in CASES for scale in scales],
)
def test_sliding_reductions_are_exact_at_every_scale(values, make, statistic, scale, step):
    scaled = values * scale
    got = _sliding(scaled, make, step=step)
    exact = _exact(scaled, statistic)[::step]
    assert len(got) == len(exact)
    assert np.all(np.isfinite(got))
    if statistic == "variance":
        # The square of the deviation against the exact variance: twice its relative error.
        errors = [abs(Fraction(g) ** 2 / e - 1) for g, e in zip(got.tolist(), exact)]
        assert max(errors) <= 2e-14
    else:
        # Against the same statistic of the magnitudes: the sums of zero-mean noise cancel, and
        # a few roundings of that size are all the compensated sums may cost.
        magnitude = _exact(np.abs(scaled), statistic)[::step]
        errors = [abs(Fraction(g) - e) / m for g, e, m in zip(got.tolist(), exact, magnitude)]
        assert max(errors) <= 5e-16


@pytest.mark.parametrize(
    "values, make, k",
    [
        pytest.param(LEVEL, reducers.standard_deviation, -1000, id="deviation-squares-underflow-2^-1000"),
        pytest.param(LEVEL, reducers.standard_deviation, -500, id="deviation-squares-underflow-2^-500"),
        pytest.param(LEVEL, reducers.standard_deviation, 500, id="deviation-squares-overflow-2^500"),
        pytest.param(LEVEL, reducers.standard_deviation, 1000, id="deviation-squares-overflow-2^1000"),
        # The largest magnitude times the window overflows; the sums themselves do not.
        pytest.param(NOISE, reducers.sum, 1016, id="sum-2^1016"),
        pytest.param(NOISE, reducers.average, 1016, id="average-2^1016"),
        pytest.param(NOISE, reducers.sum, -1000, id="sum-2^-1000"),
    ],
)
def test_sliding_reductions_at_power_of_two_scales_are_the_scaled_answers(values, make, k):
    at_one = _sliding(values, make)
    scaled = np.ldexp(values, k)
    assert np.array_equal(np.ldexp(scaled, -k), values)  # the scaled values are exact
    np.testing.assert_array_equal(_sliding(scaled, make), np.ldexp(at_one, k))
