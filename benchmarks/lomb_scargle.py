"""The fast Lomb-Scargle periodogram of the light-curve features against astropy and the
step-by-step Python definition, on irregularly sampled sinusoids in noise.

Each method runs in a fresh process so that its peak memory (the growth of the resident set
over the run) is its own. Prints the best of a few runs, the peak frequency each finds and the
ratios to the kernel. 1,000 points use the features' grid (ofac 6, high-frequency factor 100:
300 frequencies per point); at 100,000 points that grid needs two complex arrays of 2**29
cells (17 GiB) in the Python definition and about as much in astropy, so the comparison there
runs at the average Nyquist frequency (factor 1). With --full-grid the kernel alone also runs
the features' grid at 100,000 points (30 million frequencies, about 2.5 GiB).
"""

import json
import resource
import subprocess
import sys

import numpy as np
from _harness import report, timed

REPEATS = 3
CASES = [  # (points, ofac, high-frequency factor, methods)
    (1_000, 6.0, 100.0, ("kernel", "astropy", "definition")),
    (100_000, 6.0, 1.0, ("kernel", "astropy", "definition")),
]
FULL_GRID = (100_000, 6.0, 100.0, ("kernel",))


def curve(n):
    rng = np.random.default_rng(n)
    t = np.sort(rng.uniform(0.0, 1000.0, n))
    df = 1.0 / ((t[-1] - t[0]) * 6.0)
    planted = 2357 * df  # on a bin of the grid, so that every method can find it exactly
    y = np.sin(2 * np.pi * planted * t) + rng.normal(0.0, 1.0, n)
    return t, y, planted


def peak_rss_bytes():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


def measure(method, n, ofac, hifac):
    """Runs in the child: returns best time, peak frequency and memory growth."""
    from astropy.timeseries import LombScargle

    from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import dyvelta
    from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries._lightcurve_periodogram import (
        _fasper_reference,
    )

    t, y, _ = curve(n)
    nout = int(0.5 * ofac * hifac * n)
    freqs = (1.0 / ((t.max() - t.min()) * ofac)) * (np.arange(nout) + 1.0)
    model = LombScargle(t, y, fit_mean=False, center_data=True)
    runs = {
        "kernel": lambda: dyvelta.__fasper__(t, y, ofac, hifac)[1],
        "astropy": lambda: model.power(freqs, method="fast"),
        "definition": lambda: _fasper_reference(t, y, ofac, hifac)[1],
    }
    baseline = peak_rss_bytes()
    power, best = timed(runs[method], 1 if method == "definition" else REPEATS)
    return {"seconds": best, "peak": float(freqs[np.argmax(power)]), "memory": peak_rss_bytes() - baseline}


def child_run(method, n, ofac, hifac):
    out = subprocess.run(
        [sys.executable, __file__, "--child", method, str(n), str(ofac), str(hifac)],
        check=True,
        capture_output=True,
        text=True,
    )
    return json.loads(out.stdout)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--child":
        method, n, ofac, hifac = sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
        print(json.dumps(measure(method, n, ofac, hifac)))
        return
    print("Fast Lomb-Scargle periodogram: kernel against astropy power(method='fast') and the Python definition")
    cases = CASES + ([FULL_GRID] if "--full-grid" in sys.argv else [])
    for n, ofac, hifac, methods in cases:
        planted = curve(n)[2]
        nout = int(0.5 * ofac * hifac * n)
        print(f"\n{n} irregular points, ofac {ofac}, hifac {hifac}: {nout} frequencies, planted {planted:.6f}")
        results = {method: child_run(method, n, ofac, hifac) for method in methods}
        kernel = results["kernel"]
        for method, r in results.items():
            print(
                f"  {method:<10} {r['seconds']:8.3f} s  x{r['seconds'] / kernel['seconds']:7.2f} of the kernel  "
                f"peak {r['peak']:.6f}{'' if r['peak'] == planted else ' (missed)'}  "
                f"memory {r['memory'] / 2**20:8.1f} MiB  x{r['memory'] / max(kernel['memory'], 1):6.2f}"
            )
        if "astropy" in results:
            report(
                f"Lomb-Scargle on {n} points, astropy time / kernel time",
                results["astropy"]["seconds"] / kernel["seconds"],
                1,
            )


if __name__ == "__main__":
    main()
