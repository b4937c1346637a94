"""What every benchmark shares: best-of timing, sMAPE and the verdict line.

A benchmark prints its own table, then one verdict line per figure it is judged by:
``<name> ratio <value> target <= or >= <bound> met`` (or ``NOT met``).
"""

import time

import numpy as np


def timed(run, repeats=1):
    """What ``run()`` returns, and the shortest of ``repeats`` wall-clock runs in seconds.

    The machine is shared, so the best run is the one least disturbed by other work.
    """
    best, result = float("inf"), None
    for _ in range(repeats):
        start = time.perf_counter()
        result = run()
        best = min(best, time.perf_counter() - start)
    return result, best


def per_call(function, inputs, repeats=1):
    """Seconds per call of ``function`` over every input, the best of ``repeats`` passes."""

    def every():
        for x in inputs:
            function(x)

    return timed(every, repeats)[1] / len(inputs)


def smape(forecast, actual):
    """Symmetric mean absolute percentage error, in percent."""
    forecast, actual = np.asarray(forecast, float), np.asarray(actual, float)
    return 100.0 * np.mean(2.0 * np.abs(forecast - actual) / (np.abs(forecast) + np.abs(actual)))


def report(name, ratio, target, at_most=False):
    """Prints the verdict line of one figure and answers whether its target is met."""
    met = ratio <= target if at_most else ratio >= target
    shown = f"{ratio:.3g}" if ratio < 100 else f"{ratio:.0f}"
    print(f"{name} ratio {shown} target {'<=' if at_most else '>='} {target:g} " f"{'met' if met else 'NOT met'}")
    return met
