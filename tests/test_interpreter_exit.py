"""The interpreter exits with the script's own status while engine and kernel work is still
under way: threads blocked in a stream or running a kernel, and partitioned streams whose
threads are still busy, never abort the process at shutdown."""

import textwrap

import pytest

from tests._isolated import run_python

_PRELUDE = """
import queue, signal, sys, threading
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane import queue as single_queue
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane import queue as keyed_queue

# Set once the engine has polled a watched queue: a thread is then inside the engine's wait.
polled = threading.Event()

class Watched(queue.Queue):
    def qsize(self):
        polled.set()
        return super().qsize()

def in_daemon_thread(blocking_call, under_way=polled):
    threading.Thread(target=blocking_call, daemon=True).start()
    assert under_way.wait(60)

def keyed_backlog(n):
    q = queue.Queue()
    for t in range(n):
        q.put((str(t % 5), Observation(get_or_create(), t, float(t))))
    return q
"""

# (what is under way at exit, the script's end); the script's status is 3 when it calls
# sys.exit(3), and 0 when it ends normally.
_SCRIPTS = {
    "single-series poll": """
        stream = single_queue(Watched())
        in_daemon_thread(lambda: stream.poll(10))
        sys.exit(3)
    """,
    "single-series poll in a map that releases the GIL": """
        import time
        q = Watched()
        for t in range(2000):
            q.put(Observation(get_or_create(), t, float(t)))
        stream = single_queue(q).map(lambda v: time.sleep(0.001) or v)
        in_daemon_thread(lambda: stream.poll(10))
        sys.exit(3)
    """,
    "keyed poll": """
        stream = keyed_queue(Watched())
        in_daemon_thread(lambda: stream.poll(10))
    """,
    "keyed next": """
        stream = keyed_queue(Watched())
        in_daemon_thread(lambda: next(stream))
        sys.exit(3)
    """,
    "per-tick poll": """
        stream = keyed_queue(Watched()).to_multi_observation_stream()
        in_daemon_thread(lambda: stream.poll(10))
        sys.exit(3)
    """,
    "per-tick next": """
        stream = keyed_queue(Watched()).to_multi_observation_stream()
        in_daemon_thread(lambda: next(stream))
    """,
    "partitioned stream with a backlog, at a normal end": """
        stream = keyed_queue(keyed_backlog(500)).map(lambda v: v + 1).partition(4, 1)
        stream.poll(1)
    """,
    "partitioned stream with a backlog, at sys.exit": """
        stream = keyed_queue(keyed_backlog(500)).map(lambda v: v + 1).partition(4, 1)
        stream.poll(1)
        sys.exit(3)
    """,
    "partitioned stream after a caught Ctrl-C": """
        # Python leaves SIGINT ignored when it starts with it ignored (a background job, nohup).
        signal.signal(signal.SIGINT, signal.default_int_handler)
        def interrupt(v):
            signal.raise_signal(signal.SIGINT)
            return v
        stream = keyed_queue(keyed_backlog(1)).map(interrupt).partition(2, 1).filter(lambda v: False)
        try:
            stream.poll(10)
        except KeyboardInterrupt:
            sys.exit(3)
    """,
    "finite partitioned stream polled once": """
        from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.Fenwicket import Factory
        import time
        class Finite:
            def start(self, emitter):
                for t in range(2000):
                    emitter.emit((str(t % 3), Observation(get_or_create(), t, float(t))))
                emitter.end()
        def slow(v):
            time.sleep(0.001)
            return v
        stream = Factory(get_or_create()).reader(Finite()).map(slow).partition(3, 1)
        stream.poll(1)
        sys.exit(3)
    """,
    "periodogram kernel loop": """
        import numpy as np
        from tessan_ts_libs import _kernels
        t = np.linspace(0.0, 1000.0, 20000)
        y = np.sin(t)
        entered = threading.Event()
        def loop():
            while True:
                _kernels.lomb_scargle_fast(t, y, 4.0, 4.0, 4)
                entered.set()
        in_daemon_thread(loop, entered)
        sys.exit(3)
    """,
}


@pytest.mark.parametrize("under_way", sorted(_SCRIPTS))
def test_the_interpreter_exits_with_the_scripts_status(under_way):
    body = textwrap.dedent(_SCRIPTS[under_way])
    done = run_python(_PRELUDE + body, 120)
    status = 3 if "sys.exit(3)" in body else 0
    assert (done.returncode, done.stderr[-2000:]) == (status, "")
