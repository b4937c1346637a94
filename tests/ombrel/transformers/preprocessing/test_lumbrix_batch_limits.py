"""The batch kernel at its limits: values near the double range, windows of every magnitude,
and Ctrl-C during a batch.

Each runs in a fresh interpreter under a deadline: the faults they pin looped, grew memory
without bound, crashed the interpreter or ignored the interrupt.
"""

import json
import pathlib

import pytest

from tests._isolated import run_python

_ROOT = pathlib.Path(__file__).parents[4]

_WAVELET_NEAR_THE_DOUBLE_RANGE = r"""
import resource
resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))
import numpy as np
from tessan_ts_libs.ombrel.transformers.preprocessing import _feature_batch
from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import WaveletFeatures

big = np.finfo(float).max
rng = np.random.default_rng(3)
tables = [np.array([[big], [big], [-big], [-big], [3.0], [4.0]]),
          rng.choice([-1.0, 1.0], size=(40, 1)) * big * rng.uniform(0.6, 1.0, size=(40, 1))]
cases = [(tables[0], 4), (tables[1], 4), (tables[1], 7), (tables[1], 16)]
made = [WaveletFeatures([0], [0], lookback_win=w, pred_win=1, n_jobs=1).fit(X) for X, w in cases]
batches = [t.transform(X)[0] for t, (X, _) in zip(made, cases)]
_feature_batch._kernels = None  # the per-window path from here on
for t, (X, _), batch in zip(made, cases, batches):
    np.testing.assert_allclose(batch, t.transform(X)[0], rtol=1e-12, atol=0)
print("equal")
"""


def test_wavelet_bands_of_values_near_the_double_range_equal_the_per_window_path():
    # the Haar sums overflow to inf, then NaN in the deeper bands
    done = run_python(_WAVELET_NEAR_THE_DOUBLE_RANGE, 300, cwd=_ROOT)
    assert done.returncode == 0, done.stderr[-2000:]
    assert done.stdout.split() == ["equal"]


# The main thread keeps the GIL (a switch interval far longer than the test) until the batch
# releases it; only then can the helper thread run and send the interrupt, so the interrupt
# always arrives while the batch computes. A profile function is the first Python code to run
# once the batch returns: an interrupt handled in its frame waited for the whole batch, one
# handled in the script's own frame was handled by the batch itself.
_INTERRUPT_DURING_A_BATCH = r"""
import signal, sys, threading, _thread
import numpy as np
from tessan_ts_libs import _kernels

windows = np.random.default_rng(0).normal(size=(3000, 2048, 1))
handled_in = []


def profile(frame, event, arg):
    pass


def on_interrupt(signum, frame):
    handled_in.append(frame.f_code.co_name)
    raise KeyboardInterrupt


def interrupt():
    with gate:
        _thread.interrupt_main()


signal.signal(signal.SIGINT, on_interrupt)
sys.setswitchinterval(10000.0)
gate = threading.Lock()
gate.acquire()
threading.Thread(target=interrupt).start()
sys.setprofile(profile)
try:
    gate.release()
    _kernels.window_features(windows, ["fft_coefficient_real"], [], int(sys.argv[1]))
except KeyboardInterrupt:
    pass
sys.setprofile(None)
print(handled_in)
"""


@pytest.mark.parametrize("n_threads", [1, 2])
def test_an_interrupt_during_a_batch_stops_it(n_threads):
    done = run_python(_INTERRUPT_DURING_A_BATCH, 600, args=(n_threads,), cwd=_ROOT)
    assert done.returncode == 0, done.stderr[-2000:]
    assert done.stdout.split() == ["['<module>']"]


_MAGNITUDES = (1e-300, 1e-200, 1e-150, 1e-110, 1e-90, 1e-30, 1.0, 1e30, 1e80, 1e150, 1e200, 1e300)

# Every name the kernel knows, at every magnitude, against the per-window path: the names whose
# values differ beyond the comparison of the batch tests, per magnitude. The kernel's values
# left to the per-call function are filled in as the transformers fill them.
_EVERY_NAME_AT_MAGNITUDES = r"""
import json, sys
import numpy as np
from tessan_ts_libs.ombrel.transformers.preprocessing import _feature_batch
from tests.ombrel.transformers.preprocessing.test_lumbrix_batch import (
    FUNCTION_NAMES, PANDAS_NAMES, _FITTED, _per_window, _tolerances, _windows)

base = np.random.default_rng(11).normal(size=(12, 2))
mismatches = {}
for magnitude in sys.argv[1:]:
    windows = _windows(base * float(magnitude), 8)
    batch = _feature_batch.kernel_features(windows, windows, FUNCTION_NAMES, PANDAS_NAMES, 1)
    reference, columns = _per_window(windows, FUNCTION_NAMES, PANDAS_NAMES)
    atol = _tolerances(columns, windows, reference)
    rtol = np.array([1e-9 if any(f in c for f in _FITTED) else 1e-12 for c in columns])
    with np.errstate(invalid="ignore", over="ignore"):
        close = (batch == reference) | (np.abs(batch - reference) <= atol + rtol * np.abs(reference))
    wrong = ~(close | (np.isnan(batch) & np.isnan(reference)))
    mismatches[magnitude] = sorted({columns[j][3:] for j in np.nonzero(wrong.any(axis=0))[0]})
print(json.dumps(mismatches))
"""


@pytest.fixture(scope="module")
def every_name_at_magnitudes():
    # a fresh interpreter: the fault this pins killed it (SIGSEGV in the drift fit)
    return run_python(_EVERY_NAME_AT_MAGNITUDES, 600, args=_MAGNITUDES, cwd=_ROOT)


@pytest.mark.parametrize("magnitude", _MAGNITUDES)
def test_every_name_of_the_kernel_equals_the_per_window_path_at_every_magnitude(every_name_at_magnitudes, magnitude):
    done = every_name_at_magnitudes
    assert done.returncode == 0, done.stderr[-2000:]
    assert json.loads(done.stdout)[str(magnitude)] == []


def test_no_feature_prints_a_complaint_of_the_linear_algebra_at_any_magnitude(every_name_at_magnitudes):
    # LAPACK writes "On entry to DLASCL parameter number 4 had an illegal value" to the
    # process's own output, past Python's streams, when a fit meets inf or NaN
    done = every_name_at_magnitudes
    assert done.returncode == 0, done.stderr[-2000:]
    assert "illegal value" not in done.stdout + done.stderr
