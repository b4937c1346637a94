"""Matrix profiles and k-shape clustering through the engine, against NumPy.

STOMP on 100,000 points (m = 100) with one thread and with every thread: distance cells per
second (one cell is one window pair i < j, outside the trivial-match zone), checked to give
the same profile on both; a NumPy brute force (z-normalised windows, one matrix product per
block of rows) on 5,000 points for the ratio, and again on those points shifted by 1e9, which
must leave the profile as it is; and the machine's arithmetic limit for the
O(n^2) work, estimated from a NumPy matrix product (which reaches the FMA units on every core)
at the six floating-point operations STOMP spends per cell. Then k-shape on 1,000 series of
256 points against a NumPy reference of the same algorithm (SBD by FFT, shape extraction by
eigen-decomposition, the same iteration). Peak memory is read from the process's resident set.
Against stumpy, on 20,000 points, the process pinned to one CPU so that both sides run on the
same core: STOMP with one thread on both sides (stumpy's numba threads set to one), and FLUSS
from the same profile index with the same ideal arc curve, each side given the index in the
form its function takes (the engine a Python list, stumpy an array); both answers are checked
against each other. FLUSS answers a new list of Python floats, and making those floats is most
of its call: its ratio is printed for information, beside the cost of that list.
"""

import os
import resource
import time

import numpy as np
from _harness import report
from _harness import timed as best_of
from numpy.lib.stride_tricks import sliding_window_view

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.multi_tidelane.MultiTimeSeries import Factory as MultiFactory
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.java_collections import ListConverter
from tessan_ts_libs.deps.chronel.ml import drenova
from tessan_ts_libs.deps.chronel.ml.clustering import kovalint

N, M = 100_000, 100
N_NUMPY = 5_000
N_STUMPY = 20_000
FLOPS_PER_CELL = 6
SERIES, LENGTH, K = 1_000, 256, 4


def timed(fn):
    start = time.perf_counter()
    out = fn()
    return time.perf_counter() - start, out


def cells(n, m):
    count = n - m + 1
    excl = -(-m // 4)
    diagonals = count - excl
    return diagonals * (diagonals + 1) // 2


def peak_rss_mb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def numpy_profile(x, m, rows=512):
    w = sliding_window_view(x, m)
    z = (w - w.mean(axis=1, keepdims=True)) / w.std(axis=1, keepdims=True)
    count, excl = len(z), -(-m // 4)
    profile = np.empty(count)
    for start in range(0, count, rows):
        corr = z[start : start + rows] @ z.T / m
        i = np.arange(start, min(start + rows, count))[:, None]
        corr[np.abs(i - np.arange(count)[None, :]) < excl] = -np.inf
        profile[start : start + rows] = np.sqrt(np.maximum(2 * m * (1 - corr.max(axis=1)), 0))
    return profile


def arithmetic_limit():
    a = np.random.default_rng(0).normal(size=(2048, 2048))
    a @ a
    seconds, _ = timed(lambda: a @ a)
    return 2 * 2048**3 / seconds / FLOPS_PER_CELL


def stomp_section():
    ctx = get_or_create()
    rng = np.random.default_rng(1)
    x = rng.normal(size=N).cumsum()
    ts = Kronvale.Factory(ctx).list(x.tolist())
    before = peak_rss_mb()
    one_s, one = timed(lambda: drenova.stamp(ts, M, 1.0, num_threads=1))
    all_s, every = timed(lambda: drenova.stomp(ts, M))
    grown = peak_rss_mb() - before
    work = cells(N, M)
    print(f"STOMP n={N:,} m={M}: {work / 1e9:.2f} G cells")
    print(f"  1 thread:          {one_s:7.2f} s  {work / one_s / 1e6:8.0f} M cells/s")
    print(
        f"  {os.cpu_count()} threads:         {all_s:7.2f} s  {work / all_s / 1e6:8.0f} M cells/s"
        f"  (speed-up {one_s / all_s:.1f}x)"
    )
    print(f"  same profile for 1 and all threads: {one == every}")
    print(f"  peak resident memory grew by {grown:.0f} MB ({grown * 2**20 / N:.0f} bytes per point)")

    small = x[:N_NUMPY]
    small_ts = Kronvale.Factory(ctx).list(small.tolist())
    numpy_s, expected = timed(lambda: numpy_profile(small, M))
    engine_s, (profile, _) = timed(lambda: drenova.stomp(small_ts, M))
    small_work = cells(N_NUMPY, M)
    print(
        f"NumPy brute force n={N_NUMPY:,}: {numpy_s:.3f} s ({small_work / numpy_s / 1e6:.0f} M cells/s); "
        f"engine {engine_s:.3f} s; ratio {numpy_s / engine_s:.1f}x; "
        f"largest difference {np.max(np.abs(expected - profile)):.1e}"
    )
    limit = arithmetic_limit()
    print(
        f"Arithmetic limit (NumPy matrix product, {FLOPS_PER_CELL} flops per cell): {limit / 1e6:.0f} M cells/s; "
        f"STOMP reaches {work / all_s / limit:.0%} of it"
    )


def shifted_section(level=1e9, repeats=5):
    """The same walk far from zero (as GPS degrees x 1e7 lie): its profile, against the NumPy
    brute force of the shifted walk and against the engine's profile of the walk itself."""
    ctx = get_or_create()
    x = np.random.default_rng(1).normal(size=N_NUMPY).cumsum()
    shifted = x + level
    plain_ts, shifted_ts = (Kronvale.Factory(ctx).list(v.tolist()) for v in (x, shifted))
    numpy_s = engine_s = float("inf")
    for _ in range(repeats):  # interleaved, so that both sides meet the same load
        expected, seconds = best_of(lambda: numpy_profile(shifted, M))
        numpy_s = min(numpy_s, seconds)
        (profile, _), seconds = best_of(lambda: drenova.stomp(shifted_ts, M))
        engine_s = min(engine_s, seconds)
    plain, _ = drenova.stomp(plain_ts, M)
    print(
        f"Shifted by {level:g}, n={N_NUMPY:,}: NumPy brute force {numpy_s:.3f} s, engine {engine_s:.3f} s; "
        f"ratio {numpy_s / engine_s:.1f}x; largest difference from NumPy "
        f"{np.max(np.abs(expected - profile)):.1e}, from the unshifted profile "
        f"{np.max(np.abs(np.asarray(plain) - profile)):.1e}; profile max {np.max(profile):.2f}, "
        f"discord at {int(np.argmax(profile))} (unshifted {int(np.argmax(plain))})"
    )


def on_one_cpu(run):
    """``run()`` with this process pinned to one of its CPUs, then unpinned."""
    allowed = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {min(allowed)})
    try:
        return run()
    finally:
        os.sched_setaffinity(0, allowed)


def stumpy_section(repeats=5):
    """STOMP with one thread and FLUSS, engine against stumpy (numba warmed up first)."""
    import numba
    import stumpy

    numba.set_num_threads(1)
    # stumpy leaves out |i - j| <= ceil(m / denominator), the engine |i - j| < ceil(m / 4): one
    # diagonal fewer on stumpy's side makes the two zones the same.
    stumpy.config.STUMPY_EXCL_ZONE_DENOM = M / (-(-M // 4) - 1.5)
    x = np.random.default_rng(3).normal(size=N_STUMPY).cumsum()
    ts = Kronvale.Factory(get_or_create()).list(x.tolist())
    stumpy.stump(x[:1_000], M)
    engine_s = stumpy_s = float("inf")
    for _ in range(repeats):  # interleaved, so that both sides meet the same load
        (profile, index), seconds = best_of(lambda: drenova.stamp(ts, M, 1.0, num_threads=1))
        engine_s = min(engine_s, seconds)
        peer, seconds = best_of(lambda: stumpy.stump(x, M))
        stumpy_s = min(stumpy_s, seconds)
    numba.set_num_threads(numba.config.NUMBA_NUM_THREADS)
    difference = np.max(np.abs(np.asarray(profile) - peer[:, 0].astype(float)))
    print(
        f"STOMP n={N_STUMPY:,} m={M}, one thread: engine {engine_s:.3f} s, stumpy {stumpy_s:.3f} s; "
        f"largest profile difference {difference:.1e}"
    )
    assert difference < 1e-6, "the engine's profile differs from stumpy's"
    report("STOMP one thread engine/stumpy", engine_s / stumpy_s, 0.5, at_most=True)

    count = len(index)
    ideal = np.array([2.0 * k * (count - k) / count for k in range(count)])
    peer_index = np.asarray(index)
    stumpy.fluss(peer_index, M, 1, 5, custom_iac=ideal)
    # The engine's answer alone, to show what copying it into a new list of Python floats costs.
    tsc = get_or_create()
    connector = tsc._jvm.com.qelmar.dovrane.time_series.ml.matrix_profile.PythonConnector
    answer = connector.fluss(ListConverter().convert(index, tsc._gateway._gateway_client), M)
    engine_s = stumpy_s = copy_s = float("inf")
    for _ in range(4 * repeats):  # a call takes under a millisecond: more rounds, steadier minima
        curve, seconds = best_of(lambda: drenova.fluss(index, M), 20)
        engine_s = min(engine_s, seconds)
        (peer_curve, _), seconds = best_of(lambda: stumpy.fluss(peer_index, M, 1, 5, custom_iac=ideal), 20)
        stumpy_s = min(stumpy_s, seconds)
        copy_s = min(copy_s, best_of(lambda: list(answer), 20)[1])
    difference = np.max(np.abs(np.asarray(curve) - peer_curve))
    print(
        f"FLUSS n={count:,}: engine {engine_s * 1e3:.2f} ms (of which the list of floats "
        f"{copy_s * 1e3:.2f} ms), stumpy {stumpy_s * 1e3:.2f} ms; largest curve difference {difference:.1e}"
    )
    assert difference < 1e-12, "the engine's arc curve differs from stumpy's"
    print(f"FLUSS engine/stumpy ratio {engine_s / stumpy_s:.3g} (information, no target)")


def z_rows(x):
    sd = x.std(axis=1, keepdims=True)
    return np.where(sd > 0, (x - x.mean(axis=1, keepdims=True)) / np.where(sd > 0, sd, 1), 0.0)


def ncc_max(spectrum_x, y, size, m):
    """max over lags of the cross-correlation of each row of x with y, and the best lags."""
    cc = np.fft.irfft(spectrum_x * np.conj(np.fft.rfft(y, size)), size)
    cc = np.concatenate([cc[:, -(m - 1) :], cc[:, :m]], axis=1)
    return cc.max(axis=1), cc.argmax(axis=1) - (m - 1)


def numpy_kshape(x, k, seed=0, iterations=100):
    """The same k-shape: zero centroids, a random assignment, eigen shape extraction."""
    n, m = x.shape
    size = 1 << (2 * m - 1).bit_length()
    spectrum = np.fft.rfft(x, size)
    norms = np.linalg.norm(x, axis=1)
    labels = np.random.default_rng(seed).integers(0, k, n)
    centroids = np.zeros((k, m))
    q = np.eye(m) - 1.0 / m
    for _ in range(iterations):
        for c in range(k):
            members = x[labels == c]
            if not len(members):
                continue
            if np.any(centroids[c]):
                _, lags = ncc_max(np.fft.rfft(members, size), centroids[c], size, m)
                members = np.array([np.roll(r, -lag) * _kept(m, -lag) for r, lag in zip(members, lags)])
            s = q @ (members.T @ members) @ q
            vec = np.linalg.eigh(s)[1][:, -1]
            if (members @ vec).sum() < 0:
                vec = -vec
            centroids[c] = z_rows(vec[None, :])[0]
        distances = np.empty((n, k))
        for c in range(k):
            best, _ = ncc_max(spectrum, centroids[c], size, m)
            scale = norms * np.linalg.norm(centroids[c])
            distances[:, c] = 1 - np.divide(best, scale, out=np.zeros(n), where=scale > 0)
        new = distances.argmin(axis=1)
        if np.array_equal(new, labels):
            break
        labels = new
    return labels


def _kept(m, shift):
    mask = np.ones(m)
    if shift > 0:
        mask[:shift] = 0
    elif shift < 0:
        mask[shift:] = 0
    return mask


def kshape_section():
    rng = np.random.default_rng(2)
    t = np.arange(LENGTH) / LENGTH
    shapes = [np.sin(4 * np.pi * t), np.sign(np.sin(6 * np.pi * t)), (2 * t) % 1, np.exp(-(((t - 0.5) / 0.05) ** 2))]
    truth = rng.integers(0, K, SERIES)
    x = np.array(
        [
            np.roll(shapes[c], rng.integers(0, LENGTH // 10)) * rng.uniform(1, 3)
            + rng.uniform(-5, 5)
            + 0.1 * rng.normal(size=LENGTH)
            for c in truth
        ]
    )
    ctx = get_or_create()
    lists = Kronvale.Factory(ctx)
    multi = MultiFactory(ctx).dict({i: lists.list(r.tolist()) for i, r in enumerate(x)})
    engine_s, model = timed(lambda: kovalint.fit(multi, K, 1, True, "zero"))
    numpy_s, labels = timed(lambda: numpy_kshape(z_rows(x), K))
    from sklearn.metrics import adjusted_rand_score

    engine_labels = np.argmin(np.array([list(model.score(_collection(ctx, r))) for r in x]), axis=1)
    print(
        f"k-shape {SERIES:,} series x {LENGTH} points, k={K}, one run: engine {engine_s:.2f} s, "
        f"NumPy reference {numpy_s:.2f} s, ratio {numpy_s / engine_s:.1f}x; adjusted Rand index "
        f"engine {adjusted_rand_score(truth, engine_labels):.3f}, NumPy {adjusted_rand_score(truth, labels):.3f}"
    )


def _collection(ctx, values):
    from tessan_ts_libs.deps.chronel import others
    from tessan_ts_libs.deps.chronel.data_structures.observations import Tollabrin

    return Tollabrin.Factory(ctx).of(*(others.observation(i, float(v)) for i, v in enumerate(values)))


if __name__ == "__main__":
    print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    stomp_section()
    shifted_section()
    on_one_cpu(stumpy_section)
    kshape_section()
