"""Time per call of the dependence, spectrum and complexity features, and the C++ speed-up.

Every public feature of the family runs with its defaults on 200 series of 1,000 values
(the shape a windowed transformer feeds it); then approximate entropy on 2,000 values is
timed through the C++ kernel and through the pure-Python definition, and their ratio printed.
Run: scripts/python benchmarks/features_dependence.py
"""

import os
import time

# One thread per process: the per-call cost a windowed transformer pays, on a shared machine.
for _variable in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(_variable, "1")

import numpy as np  # noqa: E402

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


def mean_seconds(call, inputs):
    start = time.perf_counter()
    for x in inputs:
        call(x)
    return (time.perf_counter() - start) / len(inputs)


def main():
    rng = np.random.default_rng(0)
    series = [
        np.cumsum(rng.normal(size=LENGTH)) * 0.1 + rng.normal(size=LENGTH) for _ in range(N_SERIES)
    ]
    family_names = {name for family in FAMILIES for name in family.__all__}
    names = [name for name in functions.__all__ if name in family_names and not name.startswith("_")]
    print(f"{'feature':<36}{'mean ms/call':>14}   ({N_SERIES} series of {LENGTH} values)")
    total = 0.0
    for name in names:
        seconds = mean_seconds(getattr(functions, name), series)
        total += seconds
        print(f"{name:<36}{seconds * 1e3:>14.3f}")
    print(f"{'all ' + str(len(names)) + ' features, per series':<36}{total * 1e3:>14.3f}")

    x = rng.normal(size=APEN_LENGTH)
    kernel = min(mean_seconds(functions.approximate_entropy, [x]) for _ in range(5))
    start = time.perf_counter()
    reference_value = _entropy._approximate_entropy_reference(x, 1, 0.2)
    reference = time.perf_counter() - start
    assert abs(functions.approximate_entropy(x) - reference_value) < 1e-12
    ratio = reference / kernel
    print(
        f"\napproximate_entropy on {APEN_LENGTH} values: C++ kernel {kernel * 1e3:.2f} ms, "
        f"pure-Python definition {reference * 1e3:.0f} ms, ratio {ratio:.0f}x "
        f"(target >= {APEN_TARGET:.0f}x: {'met' if ratio >= APEN_TARGET else 'NOT met'})"
    )


if __name__ == "__main__":
    main()
