"""Features under a change of level or scale of the series, where the answer is mathematically
unchanged (or moves with the series): fits and moments whose powers leave the double range, or
whose designs lose their digits to a level, must not.

The features run in a fresh interpreter under a deadline: some of the faults this pins never
returned (a solver meeting NaN), and LAPACK's complaints reach the process's own output.
"""

import json
import math

import pytest

from tests._isolated import run_python

_SCALES = (1e-300, 1e-150, 1e-110, 1e-90, 1e80, 1e200, 1e300)
_LEVEL = 1e9

_FEATURES_UNDER_CHANGES = r"""
import json, sys
import numpy as np
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions as F

# multiples of 2**-10 below 2**6: the series plus the level is exact in doubles
walk = np.round(np.random.default_rng(5).normal(size=40).cumsum() * 1024) / 1024
features = {
    "friedrich_coefficients": F.friedrich_coefficients,
    "max_langevin_fixed_point": F.max_langevin_fixed_point,
    "ar_coefficient_1": lambda x: F.ar_coefficient(x, 1, 3),
    "ar_coefficient_2": lambda x: F.ar_coefficient(x, 2, 3),
    "ar_coefficient_3": lambda x: F.ar_coefficient(x, 3, 3),
    "skew": F.skew,
    "kurtosis": F.kurtosis,
}
changes = {"scale " + s: (lambda x, s=float(s): x * s) for s in sys.argv[2:]}
changes["level " + sys.argv[1]] = lambda x: x + float(sys.argv[1])
answers = {
    name: {"": float(f(walk)), **{change: float(f(apply(walk))) for change, apply in changes.items()}}
    for name, f in features.items()
}
print(json.dumps(answers))
"""


@pytest.fixture(scope="module")
def answers():
    done = run_python(_FEATURES_UNDER_CHANGES, 300, args=(_LEVEL, *_SCALES))
    assert done.returncode == 0, done.stderr[-2000:]
    assert "illegal value" not in done.stdout + done.stderr  # no complaint of LAPACK printed
    return json.loads(done.stdout)


_INVARIANT = ("friedrich_coefficients", "ar_coefficient_1", "ar_coefficient_2", "ar_coefficient_3", "skew", "kurtosis")
# (feature, change, the answer mapped back to the unchanged series' units, tolerance)
_CASES = (
    [(name, f"scale {s}", lambda v, s=s: v, 1e-9) for name in _INVARIANT for s in _SCALES]
    + [("max_langevin_fixed_point", f"scale {s}", lambda v, s=s: v / s, 1e-9) for s in _SCALES]
    # the level costs the mean its last digits: a centred moment keeps them only to ~1e-8
    + [(name, f"level {_LEVEL}", lambda v: v, 1e-6) for name in _INVARIANT if name != "friedrich_coefficients"]
)


@pytest.mark.parametrize("name, change, back, rel", _CASES, ids=[f"{n}-{c}" for n, c, _, _ in _CASES])
def test_answer_is_unchanged_by_a_level_or_a_scale(answers, name, change, back, rel):
    unchanged = answers[name][""]
    assert math.isfinite(unchanged)
    assert back(answers[name][change]) == pytest.approx(unchanged, rel=rel)
