"""Time per call of the dependence, spectrum and complexity features, and the C++ speed-up.

Every public feature of the family runs with its defaults on 200 series of 1,000 values
(the shape a windowed transformer feeds it); then approximate entropy on 2,000 values is
timed through the C++ kernel and through the pure-Python definition, and their ratio printed.
Run: scripts/python benchmarks/features_dependence.py
"""

import os

# One thread per process: the per-call cost a windowed transformer pays, on a shared machine.
for _variable in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(_variable, "1")

import numpy as np  # noqa: E402
from _harness import per_call, report, timed  # noqa: E402

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import (  # noqa: E402
    _autocorrelation,
    _autoregressive,
    _entropy,
    _fractal,
    _lag,
    _langevin,
    _spectral,
    functions,
)

FAMILIES = (_entropy, _autocorrelation, _lag, _autoregressive, _spectral, _langevin, _fractal)

N_SERIES, LENGTH, APEN_LENGTH, APEN_TARGET = 200, 1_000, 2_000, 100.0


def main():
    rng = np.random.default_rng(0)
    series = [np.cumsum(rng.normal(size=LENGTH)) * 0.1 + rng.normal(size=LENGTH) for _ in range(N_SERIES)]
    family_names = {name for family in FAMILIES for name in family.__all__}
    names = [name for name in functions.__all__ if name in family_names and not name.startswith("_")]
    print(f"{'feature':<36}{'mean ms/call':>14}   ({N_SERIES} series of {LENGTH} values)")
    total = 0.0
    for name in names:
        seconds = per_call(getattr(functions, name), series)
        total += seconds
        print(f"{name:<36}{seconds * 1e3:>14.3f}")
    print(f"{'all ' + str(len(names)) + ' features, per series':<36}{total * 1e3:>14.3f}")

    x = rng.normal(size=APEN_LENGTH)
    kernel = per_call(functions.approximate_entropy, [x], repeats=5)
    reference_value, reference = timed(lambda: _entropy._approximate_entropy_reference(x, 1, 0.2))
    assert abs(functions.approximate_entropy(x) - reference_value) < 1e-12
    ratio = reference / kernel
    print(
        f"\napproximate_entropy on {APEN_LENGTH} values: C++ kernel {kernel * 1e3:.2f} ms, "
        f"pure-Python definition {reference * 1e3:.0f} ms"
    )
    report("approximate_entropy speed-up (pure Python / C++ kernel)", ratio, APEN_TARGET)


if __name__ == "__main__":
    main()
