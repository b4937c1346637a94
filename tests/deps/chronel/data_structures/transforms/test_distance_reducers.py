"""Distance reducers against plain-Python references."""

import math

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.functions import reducers


def dtw_reference(a, b, cost=lambda p, q: abs(p - q), admissible=lambda i, j: True):
    n, m = len(a), len(b)
    d = [[math.inf] * (m + 1) for _ in range(n + 1)]
    d[0][0] = 0.0
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            if admissible(i - 1, j - 1):
                best = min(d[i - 1][j], d[i][j - 1], d[i - 1][j - 1])
                d[i][j] = best + cost(a[i - 1], b[j - 1])
    return d[n][m]


def osa_reference(a, b, same=lambda p, q: p == q):
    n, m = len(a), len(b)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (0 if same(a[i - 1], b[j - 1]) else 1))
            if i > 1 and j > 1 and same(a[i - 1], b[j - 2]) and same(a[i - 2], b[j - 1]):
                d[i][j] = min(d[i][j], d[i - 2][j - 2] + 1)
    return d[n][m]


def jaro_winkler_reference(a, b):
    if not a and not b:
        return 1.0
    window = max(max(len(a), len(b)) // 2 - 1, 0)
    ma, mb = [False] * len(a), [False] * len(b)
    matches = 0
    for i, ca in enumerate(a):
        for j in range(max(0, i - window), min(i + window + 1, len(b))):
            if not mb[j] and ca == b[j]:
                ma[i] = mb[j] = True
                matches += 1
                break
    if not matches:
        return 0.0
    sa = [c for c, k in zip(a, ma) if k]
    sb = [c for c, k in zip(b, mb) if k]
    t = sum(p != q for p, q in zip(sa, sb)) / 2
    jaro = (matches / len(a) + matches / len(b) + (matches - t) / matches) / 3
    prefix = 0
    while prefix < min(4, len(a), len(b)) and a[prefix] == b[prefix]:
        prefix += 1
    return jaro + prefix * 0.1 * (1 - jaro)


@pytest.fixture
def pair(rng):
    return rng.normal(size=23), rng.normal(size=17)


def test_dtw_and_its_bands_match_the_reference(series, pair):
    a, b = pair
    n, m = len(a), len(b)
    sa, sb = series(a), series(b)
    assert sa.reduce(sb, reducers.dtw(None)) == pytest.approx(dtw_reference(a, b))
    for r in (0.0, 2.0, 5.5):
        band = dtw_reference(a, b, admissible=lambda i, j, r=r: abs(i - j * n / m) <= r)
        assert sa.reduce(sb, reducers.sakoe_chiba_dtw(None, r)) == pytest.approx(band)
    for s, c in [(1.0, 0.0), (2.0, 0.0), (1.5, 10.0), (3.0, 25.0)]:

        def itakura(i, j, s=s, c=c / 100):
            u, v = i / (n - 1), j / (m - 1)
            eps = 1e-12
            return (
                u / s - c <= v + eps
                and v <= s * u + c + eps
                and s * (u - 1) + 1 - c <= v + eps
                and v <= (u - 1) / s + 1 + c + eps
            )

        expected = dtw_reference(a, b, admissible=itakura)
        got = sa.reduce(sb, reducers.itakura_parralelogram_dtw(None, s, c))
        assert got == pytest.approx(expected) or (math.isinf(got) and math.isinf(expected))


def test_a_python_cost_is_called_per_cell_and_matches_the_reference(series, pair):
    a, b = pair
    squared = lambda p, q: (p - q) ** 2  # noqa: E731
    assert series(a).reduce(series(b), reducers.dtw(squared)) == pytest.approx(dtw_reference(a, b, squared))
    c = a[:17]
    assert series(c).reduce(series(b), reducers.manhattan(squared)) == pytest.approx(np.sum((c - b) ** 2))
    assert series(c).reduce(series(b), reducers.manhattan(None)) == pytest.approx(np.sum(np.abs(c - b)))


def test_a_narrow_itakura_band_on_unequal_lengths_can_leave_no_path(series):
    a, b = series([1.0, 2.0, 3.0, 4.0]), series([1.0] * 12)
    assert math.isinf(a.reduce(b, reducers.itakura_parralelogram_dtw(None, 1.0, 0.0)))


@pytest.mark.parametrize(
    "a,b",
    [
        ("kitten", "sitting"),
        ("ca", "abc"),
        ("abcdef", "badcfe"),
        ("", "abc"),
        ("same", "same"),
    ],
)
def test_edit_distances_on_value_sequences(series, a, b):
    sa, sb = series(list(a)), series(list(b))
    assert sa.reduce(sb, reducers.dl()) == osa_reference(a, b)
    assert sa.reduce(sb, reducers.jaro_winkler()) == pytest.approx(1 - jaro_winkler_reference(a, b))


def test_dl_matches_with_the_given_function(series):
    loose = lambda p, q: abs(p - q) < 0.5  # noqa: E731
    a, b = [1.0, 2.0, 3.1, 4.0], [1.2, 3.0, 2.1, 4.4]
    assert series(a).reduce(series(b), reducers.dl(loose)) == osa_reference(a, b, loose) == 1
    assert series(a).reduce(series(b), reducers.dl()) == 4


def test_sbd_is_one_minus_the_best_normalised_cross_correlation(series, rng):
    x, y = rng.normal(size=30), rng.normal(size=21)
    expected = 1 - np.max(np.correlate(x, y, "full")) / (np.linalg.norm(x) * np.linalg.norm(y))
    assert series(x).reduce(series(y), reducers.sbd()) == pytest.approx(expected)
    assert series(x).reduce(series(np.roll(x, 0)), reducers.sbd()) == pytest.approx(0, abs=1e-12)
    assert math.isnan(series(x).reduce(series([0.0, 0.0]), reducers.sbd()))


def test_a_cost_function_error_reaches_the_caller_unchanged(series):
    class Boom(Exception):
        pass

    def cost(p, q):
        raise Boom("no")

    with pytest.raises(Boom):
        series([1.0, 2.0]).reduce(series([1.0]), reducers.dtw(cost))


@pytest.mark.parametrize(
    "make,message",
    [
        (lambda: reducers.sakoe_chiba_dtw(None, -1.0), "negative"),
        (lambda: reducers.itakura_parralelogram_dtw(None, 0.5, 0.0), "at least 1"),
    ],
)
def test_bad_band_settings_fail_when_built(make, message):
    with pytest.raises(EngineError, match=message):
        make()


def test_manhattan_needs_equal_lengths(series):
    with pytest.raises(EngineError, match="differ in length"):
        series([1.0, 2.0]).reduce(series([1.0]), reducers.manhattan(None))
