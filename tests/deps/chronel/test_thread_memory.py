"""Threads meeting memory that has run out: a new Python thread's first calls into the engine or
the kernels, after it took every block malloc could still give it, and engine threads that the
system cannot start. Each ends in an answer or an error naming the shortage, never in a process
the loader ends for want of a thread's thread-local storage. Every run is a child interpreter
under an address-space cap, so that a crash fails its test alone."""

import struct
import textwrap
from pathlib import Path

import pytest

import tessan_ts_libs
from tests._isolated import run_python

PRELUDE = """
import ctypes, gc, resource, threading
import numpy as np
from tessan_ts_libs import _kernels
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining import SSMFactory
from tessan_ts_libs.deps.chronel.exceptions import EngineError

ctx = get_or_create()
sequences = SSMFactory.Factory(ctx)
mining = ctx._jvm.com.qelmar.dovrane.time_series.ml.sequence_mining.SequenceMining
series = sequences.multi_series([[list(range(12))]] * 2)
windows = np.arange(40.0).reshape(2, 20, 1) % 7

libc = ctypes.CDLL(None)
libc.malloc.restype, libc.malloc.argtypes = ctypes.c_void_p, [ctypes.c_size_t]
libc.free.argtypes = [ctypes.c_void_p]
SIZES = [1 << k for k in range(36, -1, -1)]


# Caps the address space headroom_mb above its size now.
def cap(headroom_mb):
    with open("/proc/self/status") as status:
        size = next(int(line.split()[1]) for line in status if line.startswith("VmSize:")) << 10
    hard = resource.getrlimit(resource.RLIMIT_AS)[1]
    resource.setrlimit(resource.RLIMIT_AS, (size + (headroom_mb << 20), hard))


def describe(outcome):
    if isinstance(outcome, EngineError):
        return f"{outcome.kind}: {outcome.engine_message}"
    if isinstance(outcome, BaseException):
        return type(outcome).__name__
    return f"answer {outcome}"


# Runs call() on a new thread once that thread has taken every block malloc still gives it
# (from its own arena, then the main one, then fresh mappings up to the cap), so that any
# allocation of its own fails; gives the large blocks back after the call. Nothing runs beside
# it and the collector is off, so that no memory comes free in between. Whether malloc was
# indeed dry at the call, and what the call gave.
def after_exhausting(call):
    outcome = [None, None]

    def body():
        large, n = (ctypes.c_void_p * 500)(), 0
        for size in SIZES:
            while True:
                try:
                    block = libc.malloc(size)
                except MemoryError:
                    break
                if not block:
                    break
                if size >= 4096 and n < len(large):  # the small ones stay taken
                    large[n], n = block, n + 1
        outcome[0] = not libc.malloc(1)
        try:
            outcome[1] = call()
        except BaseException as e:
            outcome[1] = e
        for k in range(n):
            libc.free(large[k])

    gc.disable()
    thread = threading.Thread(target=body)
    thread.start()
    thread.join()
    gc.enable()
    return f"dry {outcome[0]}: {describe(outcome[1])}"
"""


def run_child(body):
    """The lines the child prints; it must end normally."""
    run = run_python(PRELUDE + textwrap.dedent(body), timeout=300)
    assert run.returncode == 0, f"exit {run.returncode}: {run.stderr[-2000:]}"
    return run.stdout.splitlines()


@pytest.mark.parametrize(
    "call, outcomes",
    [
        # The gateway's own per-thread setting, read on a thread that never called the engine.
        pytest.param("mining.getThreads", ["answer 0"], id="engine-setting"),
        # A C++ exception thrown on a thread that never threw one: the runtime's per-thread
        # record of it must already be there.
        pytest.param(
            "lambda: _kernels.window_features(windows[:, :2], ['mean'], [], 1)",
            ["KernelError", "MemoryError"],
            id="runtime-exception",
        ),
        # Mining, on a thread the engine's helper threads cannot join.
        pytest.param(
            "lambda: mining.frequent(series._j_mts, 1.0, 3)",
            ["answer ", "OutOfMemory: out of memory while ", "MemoryError"],
            id="mining",
        ),
    ],
)
def test_a_new_threads_first_call_with_no_memory_left_ends_in_an_answer_or_an_error(call, outcomes):
    lines = run_child(
        f"""
        cap(256)
        print(after_exhausting({call}))
        """
    )
    assert len(lines) == 1 and lines[0].startswith("dry True: "), lines
    assert lines[0].removeprefix("dry True: ").startswith(tuple(outcomes)), lines


def test_engine_threads_that_cannot_start_leave_the_work_to_the_caller_or_name_the_shortage():
    lines = run_child(
        """
        import queue
        from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation
        from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane import queue as keyed_queue

        q = queue.Queue()
        q.put_nowait(("k", Observation(ctx, 0, 1.0)))
        partitioned = iter(keyed_queue(q).partition(2, 1))
        def answers(threads):
            mining.setThreads(threads)
            yield lambda: len(sequences.frequent(series, 1.0, 3).sequences)
            yield lambda: _kernels.window_features(windows, ["partial_auto_correlation"], [], threads)[0].tolist()

        # On the caller alone first: no thread has ended, so none left a stack to reuse.
        for call in answers(1):
            print(describe(call()))
        cap(4)  # room for the work, none for a thread's stack
        for call in [*answers(4), lambda: next(partitioned)]:
            try:
                print(describe(call()))
            except BaseException as e:
                print(describe(e))
        """
    )
    assert len(lines) == 5, lines
    # The helpers' share falls to the caller: the same answers.
    assert lines[2:4] == lines[:2] and all(line.startswith("answer") for line in lines[:2]), lines
    # A stream's partitions need their threads, each one.
    assert lines[4].startswith("OutOfMemory: could not start a thread"), lines


def _tls_segments(path):
    """How many thread-local segments the ELF shared object at ``path`` has."""
    data = path.read_bytes()
    assert data[:6] == b"\x7fELF\x02\x01", f"{path.name}: not a 64-bit little-endian ELF object"
    (phoff,) = struct.unpack_from("<Q", data, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", data, 0x36)
    pt_tls = 7
    return sum(struct.unpack_from("<I", data, phoff + k * phentsize)[0] == pt_tls for k in range(phnum))


def test_the_native_modules_keep_no_thread_local_storage():
    # The loader allocates a loaded module's thread-locals at each thread's first use and ends
    # the process when it cannot.
    modules = sorted(Path(tessan_ts_libs.__file__).parent.rglob("*.so"))
    assert modules
    assert {m.name: _tls_segments(m) for m in modules} == {m.name: 0 for m in modules}
